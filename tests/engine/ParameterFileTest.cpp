/*
 * Pins down the bytes of a parameter file and the verdict on files that are damaged, short or out
 * of range. Encode supplies a good file, which the tests cut or change before handing it to
 * Decode, so the refusals rest on the layout that the first test fixes. OutOfRangeFields is
 * checked separately on contents that never were a file. The last test goes through the file
 * system and checks that Load opens only what it should and reads no more than it needs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/document/ParameterFile.h"
#include "tests/support/FileFaults.h"

using zorvi::ParameterFile;
using Status = ParameterFile::Status;
using Bytes = std::vector<std::uint8_t>;

TEST(ParameterFile, WritesTheTwentyNineBytesOfVersionTwo) {
    ParameterFile::Contents c;  // N = 25, p = 0.5, bond, colour 1, seed 0, square
    // Written out by hand because a round trip alone would still pass if Encode and Decode changed
    // their layout together, and files already saved would then no longer load.
    const Bytes expected = {0x02, 0x00, 0xCD, 0xAB, 0x19, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, 0x01, 0x00, 0x00, 0x00,
                            0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(ParameterFile::Encode(c), expected);
}

TEST(ParameterFile, RoundTripKeepsEveryBitOfTheProbability) {
    ParameterFile::Contents c;
    // The probability has no exact binary form, so any detour through text or float would show.
    // The seed has its top bit set and would turn negative if read as signed. Size, colour and
    // lattice are at the upper ends of their ranges.
    c.size = 10000, c.prob = 0.59274621, c.mode = 0, c.nextColour = 126, c.seed = 0xFFFFFFFEu,
    c.latticeType = 3;
    const auto parsed = ParameterFile::Decode(ParameterFile::Encode(c));
    ASSERT_EQ(parsed.status, Status::Ok);
    EXPECT_EQ(parsed.contents.prob, 0.59274621);
    EXPECT_EQ(parsed.contents.size, 10000);
    EXPECT_EQ(parsed.contents.seed, 0xFFFFFFFEu);
    EXPECT_EQ(parsed.contents.latticeType, 3);
    EXPECT_EQ(parsed.contents.nextColour, 126);
}

TEST(ParameterFile, RefusedAndShortFiles) {
    Bytes v2 = ParameterFile::Encode({});
    // Version 1 is the same layout without the lattice, which takes the last four of the 29 bytes.
    Bytes v1(v2.begin(), v2.begin() + 25);
    v1[0] = 1;
    struct Case {
        const char* what;
        Bytes bytes;
        Status status;
        // The fields held complete in the bytes, not counting version and tag.
        int fields;
    };
    Bytes v3 = v2;
    v3[0] = 3;
    Bytes wrongTag = v2;
    wrongTag[3] = 0xAC;
    Bytes hugeSize = v2;
    // Numbers are stored low byte first. Size starts at byte 4 with 0x19 (25), so 0x7F in byte 6
    // makes it 8 323 097, far above 10000.
    hugeSize[6] = 0x7F;  // Size 0x7F0019
    Bytes zeroSize = v2;
    zeroSize[4] = 0;
    Bytes badKind = v2;
    // The kinds run from 0 to 3, so 4 is the first value outside.
    badKind[25] = 4;
    // Encode writes any probability unchecked, which is what lets these files be made; the range
    // is judged when reading.
    auto withProb = [&](double p) {
        ParameterFile::Contents c;
        c.prob = p;
        return ParameterFile::Encode(c);
    };
    const Bytes nanProb = withProb(std::nan(""));
    // Fourteen bytes hold the size but only six of the probability's eight, so one field counts.
    // Twenty-seven end halfway through the lattice and count five. The last case holds a complete
    // NaN probability and is also cut short: the bad value must win over the missing bytes.
    const std::vector<Case> cases = {
        {"version 1", v1, Status::Ok, 5},
        {"empty", {}, Status::Empty, 0},
        {"tag and ten bytes", Bytes(v2.begin(), v2.begin() + 14), Status::Truncated, 1},
        {"three bytes", Bytes(v2.begin(), v2.begin() + 3), Status::Truncated, 0},
        {"version 2 without lattice", Bytes(v2.begin(), v2.begin() + 27), Status::Truncated, 5},
        {"version 3", v3, Status::WrongVersion, 0},
        {"wrong tag", wrongTag, Status::WrongFormat, 0},
        {"size out of range", hugeSize, Status::OutOfRange, 6},
        {"size zero", zeroSize, Status::OutOfRange, 6},
        {"lattice out of range", badKind, Status::OutOfRange, 6},
        {"probability 0", withProb(0.0), Status::Ok, 6},
        {"probability 1", withProb(1.0), Status::Ok, 6},
        {"probability -0.1", withProb(-0.1), Status::OutOfRange, 6},
        {"probability 1.5", withProb(1.5), Status::OutOfRange, 6},
        {"probability NaN", withProb(std::nan("")), Status::OutOfRange, 6},
        {"probability +inf", withProb(std::numeric_limits<double>::infinity()), Status::OutOfRange,
         6},
        {"probability -inf", withProb(-std::numeric_limits<double>::infinity()), Status::OutOfRange,
         6},
        {"NaN probability in a short file", Bytes(nanProb.begin(), nanProb.begin() + 18),
         Status::OutOfRange, 2},
    };
    for (const auto& c : cases) {
        const auto parsed = ParameterFile::Decode(c.bytes);
        EXPECT_EQ(parsed.status, c.status) << c.what;
        // For the other verdicts the count is not compared, so the numbers in those rows are not
        // checked.
        if (c.status == Status::Ok || c.status == Status::Truncated) {
            EXPECT_EQ(parsed.fieldsRead, c.fields) << c.what;
        }
    }
    EXPECT_EQ(ParameterFile::Message(Status::WrongFormat), "ファイル形式が異なります。");
    EXPECT_EQ(ParameterFile::Message(Status::WrongVersion), "ファイルのバージョンが一致しません。");
}

TEST(ParameterFile, OutOfRangeFieldsAreNamedWithTheirValues) {
    ParameterFile::Contents c;
    EXPECT_TRUE(ParameterFile::OutOfRangeFields(c).empty());
    // Every field but the seed is out of range. The expected list shows two grades: size,
    // probability and lattice are refused, while mode and next colour are only reported.
    c.size = 0, c.prob = 1.5, c.mode = 7, c.nextColour = 200, c.latticeType = -1;
    std::vector<std::string> seen;
    for (const auto& f : ParameterFile::OutOfRangeFields(c))
        seen.push_back(f.name + " " + f.value + " (" + f.allowed + ")" +
                       (f.refused ? " refused" : ""));
    EXPECT_EQ(seen,
              (std::vector<std::string>{"size 0 (1 to 10000) refused", "prob 1.5 (0 to 1) refused",
                                        "mode 7 (1 bond, 0 site)", "next_colour 200 (1 to 126)",
                                        "lattice -1 (0 to 3) refused"}));
    // Only the fields a short file held are judged.
    EXPECT_EQ(ParameterFile::OutOfRangeFields(c, 1).size(), 1u);
}

// Only a regular file is read, and only its first 29 bytes (plus one to see that it is longer).
TEST(ParameterFile, LoadReadsBoundedFromRegularFilesOnly) {
    namespace fs = std::filesystem;
    char name[] = "/tmp/zorvi-load-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path dir = name;
    const Bytes good = ParameterFile::Encode({});
    zorvi::test::WriteAll(dir / "good", std::string(good.begin(), good.end()));
    // Starts with the same 29 bytes as the good file, so it must load just as well and differ only
    // in being marked as longer.
    zorvi::test::WriteAll(dir / "padded", std::string(good.begin(), good.end()));
    fs::resize_file(dir / "padded", 1ull << 30);  // sparse: a gigabyte costs no disk
    // Opening a pipe for reading normally waits for a writer. Load must turn it down without
    // waiting, or this test would hang.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string path;
        bool ok;
        const char* error;
        std::size_t bytes;
        bool longer;
    } cases[] = {
        {"version 2 file", (dir / "good").string(), true, "", 29, false},
        {"padded to 1 GiB", (dir / "padded").string(), true, "", 29, true},
        {"folder", dir.string(), false, "Is a directory", 0, false},
        {"pipe without a writer", (dir / "fifo").string(), false, "Not a regular file", 0, false},
        {"endless device", "/dev/zero", false, "Not a regular file", 0, false},
        {"missing", (dir / "missing").string(), false, "No such file or directory", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New for each case, so that bytes or an error from the one before cannot pass for this
        // one's result.
        ParameterFile::Loaded loaded;
        std::string error;
        EXPECT_EQ(ParameterFile::Load(c.path, loaded, error), c.ok);
        EXPECT_EQ(error, c.error);
        // A refused path must leave no bytes behind, and the 1 GiB file must give no more than 29.
        EXPECT_EQ(loaded.bytes.size(), c.bytes);
        EXPECT_EQ(loaded.longer, c.longer);
    }
    fs::remove_all(dir);
}
