/*
 * Checks the text form of a lattice against the records it is written from. Each test builds a run
 * with a fixed seed, gathers what LatticeTable::Write hands to its sink, and compares it with the
 * bonds or sites read straight from the document. Two further tests look at how the text travels:
 * its chunks, the progress it reports, a sink that refuses, and a file write cut short by a size
 * limit. The file test takes the in-memory text as its reference, so it relies on the row test
 * having shown that text to be right.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/document/CZorviDoc.h"
#include "engine/document/LatticeTable.h"
#include "engine/system/MemorySettingsStore.h"
#include "tests/support/FileFaults.h"
#include "tests/support/MemoryOverride.h"
#include "tests/support/RecordingStatus.h"
#include "tests/support/TestDocs.h"

using namespace zorvi;
namespace fs = std::filesystem;

namespace {

// A finished run with seed 7. The budget is held from before the run, so that other programs
// on the machine cannot make these small lattices refuse to run.
struct HeldBudget {
    // The cast comes before the shift because 4 << 30 does not fit a 32-bit int.
    zorvi::testing::MemoryOverride budget{std::uint64_t{4} << 30};
};
// Bases are constructed in the order listed, so HeldBudget has to stay first: the override is then
// in force while TestDoc is constructed, and it is released only after the document is gone. As a
// plain member it would come after both bases, too late for the run.
struct Finished : private HeldBudget, zorvi::testing::TestDoc {
    Finished(LatticeKind kind, Percolation elements, int n, double p)
        : TestDoc(kind, elements, n, p, 7) {}
};

// Empty fields in the middle are kept, so "a,,b" gives three, but getline yields nothing after a
// trailing separator: "a,b," gives two. Comparing the field lists alone would therefore miss a
// separator at the end of a row.
std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, sep);) fields.push_back(f);
    return fields;
}

std::string Table(const CZorviDoc& doc, char sep) {
    std::string text;
    // Returning true from the sink asks for the next chunk. The null last argument means that no
    // progress is reported.
    LatticeTable::Write(
        doc, sep,
        [&](std::string_view chunk) {
            text.append(chunk);
            return true;
        },
        nullptr);
    return text;
}

std::string Num(double v) {
    char buf[40];
    // 17 significant digits are enough to bring any double back exactly. The longest result, with
    // sign, point and a three-digit exponent, is 24 characters, so 40 leave room.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

}  // namespace

// Every row holds the record it stands for, in array order, under the right header.
TEST(LatticeTable, RowsAreTheRecordsOfEveryLattice) {
    struct Case {
        const char* what;
        LatticeKind kind;
        Percolation mode;
    } cases[] = {
        {"square bonds", kSquare, Percolation::Bond},
        {"carpet sites", kCarpet, Percolation::Site},
        {"triangle bonds", kTriangular, Percolation::Bond},
        {"honeycomb sites", kHoneycomb, Percolation::Site},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Finished run(c.kind, c.mode, 9, 0.5);
        const CZorviDoc& doc = *run.doc;
        std::stringstream in(Table(doc, ','));
        std::string line;
        std::getline(in, line);
        const bool bonds = c.mode == Percolation::Bond;
        EXPECT_EQ(line,
                  bonds ? "index,x1,y1,x2,y2,open,colour,value" : "index,x,y,open,colour,value");
        std::int64_t i = 0;
        int holes = 0;
        for (; std::getline(in, line); ++i) {
            // Stops at a surplus row before the index runs past the end of the record arrays.
            ASSERT_LT(i, doc.elementCount);
            const auto f = Split(line, ',');
            std::vector<std::string> want{std::to_string(i)};
            double value;
            if (bonds) {
                const BondRecord b = doc.bonds[i];
                // The order of this list is the column order of the header. The flag is written as
                // 1 or 0, and the colour is widened to int so that it appears as a number and not
                // as a character.
                for (int v :
                     {b.end1.x, b.end1.y, b.end2.x, b.end2.y, b.open ? 1 : 0, int{b.colour}})
                    want.push_back(std::to_string(v));
                value = b.value;
            } else {
                const SiteRecord s = doc.sites[i];
                for (int v : {s.x, s.y, s.open ? 1 : 0, int{s.colour}})
                    want.push_back(std::to_string(v));
                value = s.value;
            }
            holes += value == Lattice::kHoleValue;
            // A hole is written in the short form 1.1, whereas %.17g would turn the double 1.1
            // into 1.1000000000000001.
            want.push_back(value == Lattice::kHoleValue ? "1.1" : Num(value));
            ASSERT_EQ(f, want) << line;
            // Full precision: the text reads back as the very value.
            if (value != Lattice::kHoleValue) {
                // The comparison is exact, without a tolerance, because a lost last digit is just
                // what it looks for.
                EXPECT_EQ(std::stod(f.back()), value);
            }
        }
        // Catches a table that ends early; the check at the top of the loop catches one that is
        // too long.
        EXPECT_EQ(i, doc.elementCount);
        // Makes sure that the 1.1 branch above was really taken, as it would otherwise pass
        // without being tried.
        if (c.kind == 1) {
            EXPECT_GT(holes, 0);  // the carpet's removed sites read 1.1
        }
    }
}

// The separator is the only difference between the dump and the CSV.
TEST(LatticeTable, SeparatorIsTheOnlyDifference) {
    Finished run(kSquare, Percolation::Site, 6, 0.6);
    std::string tabbed = Table(*run.doc, '\t');
    for (char& ch : tabbed)
        if (ch == '\t') ch = ',';
    EXPECT_EQ(tabbed, Table(*run.doc, ','));
}

TEST(LatticeTable, BigTableMovesTheProgressBarAndComesInChunks) {
    // The count is 2 * 400 * 401: 400 bonds along each of 401 rows and as many across.
    Finished run(kSquare, Percolation::Bond, 400, 0.5);  // 320 800 bonds, some 20 MB of text
    zorvi::testing::RecordingStatus status;
    int chunks = 0;
    std::size_t bytes = 0;
    bool ok = LatticeTable::Write(
        *run.doc, ',',
        [&](std::string_view chunk) {
            ++chunks;
            bytes += chunk.size();
            return true;
        },
        &status);
    EXPECT_TRUE(ok);
    EXPECT_EQ(status.position, 100);
    EXPECT_GT(chunks, 5);
    EXPECT_GT(bytes, std::size_t{10} << 20);
    // A sink that fails stops the writing.
    chunks = 0;
    // The sink accepts the first chunk (1 < 2) and refuses the second (2 < 2 is false). A count of
    // exactly 2 afterwards shows that no third call was made.
    ok = LatticeTable::Write(
        *run.doc, ',', [&](std::string_view) { return ++chunks < 2; }, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(chunks, 2);
}

TEST(LatticeTable, FailedFileKeepsTheOldOneAndSaysWhy) {
    char name[] = "/tmp/zorvi-table-XXXXXX";
    // mkdtemp replaces the X's in place, so the name must be a writable array and is only usable
    // as a path after this call.
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path dir = name;
    const fs::path path = dir / "lattice.csv";
    test::WriteAll(path, "old\n");
    Finished run(kSquare, Percolation::Bond, 200, 0.5);
    std::string error;
    {
        // The table has 2 * 200 * 201 = 80 400 rows, which pass 65 536 bytes even at one byte a
        // row, so the write has to fail partway. The braces end the limit before the same table is
        // written successfully below.
        test::FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(LatticeTable::WriteFile(*run.doc, ',', path.string(), nullptr, &error));
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(test::ReadAll(path), "old\n");
    // The old file must be the only name left, so a partly written temporary file beside it would
    // fail here.
    EXPECT_EQ(test::Names(dir), std::vector<std::string>{"lattice.csv"});

    EXPECT_FALSE(LatticeTable::WriteFile(*run.doc, ',', (dir / "missing" / "x.csv").string(),
                                         nullptr, &error));
    // The string still held the reason of the first failure, so the text looked for is one that
    // only a missing folder explains.
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;

    ASSERT_TRUE(LatticeTable::WriteFile(*run.doc, ',', path.string(), nullptr, &error));
    EXPECT_EQ(test::ReadAll(path), Table(*run.doc, ','));
    fs::remove_all(dir);
}
