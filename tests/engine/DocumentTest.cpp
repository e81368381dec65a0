/*
 * Drives the document through its public calls: new runs, parameter changes, saving, opening and
 * replaying files. Each test gets its own folder, an in-memory settings store, recording doubles
 * for host and status, and a counting seed source, so host calls, store writes and seeds can be
 * compared exactly. Input files come from the document's own save or from its serialised bytes
 * with single bytes patched. Several checks compare against the run before, so the order of the
 * calls within a test matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document/CZorviDoc.h"
#include "engine/document/ChangeFlags.h"
#include "engine/document/LatticeTable.h"
#include "engine/system/MemorySettingsStore.h"
#include "tests/support/FileFaults.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/RecordingStatus.h"

using namespace zorvi;
namespace fs = std::filesystem;

namespace {

class Document : public ::testing::Test {
  protected:
    void SetUp() override {
        // Test names are unique within the fixture, so two of its tests never share a folder, even
        // when they run at the same time.
        dir = fs::temp_directory_path() /
              ("zorvi-doc-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // The increment comes first, so the first seed drawn is 101. A test can read the member to
        // see how many seeds were taken.
        doc.SetSeedSource([this] { return ++seeds; });
    }
    // GoogleTest also calls this after a failed ASSERT in the test body, so the folder goes away
    // then too.
    void TearDown() override { fs::remove_all(dir); }
    std::string File(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = (dir / name).string();
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Starts from a copy of the document's current parameters, so a flag from ApplyParameters can
    // only come from p or the size.
    SimulationParameters With(double p, int n) {
        SimulationParameters c = doc.params;
        c.Prob.SetReal(nullptr, p);
        c.Size.SetInt(n);
        return c;
    }

    fs::path dir;
    std::uint32_t seeds = 100;
    MemorySettingsStore store;
    zorvi::testing::RecordingHost host;
    zorvi::testing::RecordingStatus status;
    // Declared last so that the store, host and status it is given are constructed before it and
    // destroyed after it.
    CZorviDoc doc{store, &host, &status};
};

}  // namespace

// OnNewDocument succeeds either way, but without an initialised host it only updates the info and
// leaves the seed at 0. The 101 after the second call shows that the first took nothing from the
// seed source, which would otherwise be at 102.
TEST_F(Document, NoRunUntilTheMainFrameIsInitialised) {
    host.initialised = false;
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(host.calls, std::vector<std::string>{"info"});
    EXPECT_EQ(doc.elementCount, 0);
    EXPECT_EQ(doc.seed, 0u);
    host.initialised = true;
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.seed, 101u);
    EXPECT_TRUE(doc.HasPicture());
    EXPECT_EQ(host.calls.back(), "views");
}

// Each call is compared with the parameters the call before left behind. The second repeats p =
// 0.4, so only the size counts as changed. The log therefore holds Prob from the first change,
// Size from the second, and both from the third.
TEST_F(Document, ApplyParametersFlagsAndWritesOnlyWhatChanged) {
    ASSERT_TRUE(doc.OnNewDocument());
    store.ClearWriteLog();
    EXPECT_EQ(doc.ApplyParameters(doc.params, false), 0);
    EXPECT_TRUE(store.WriteLog().empty());
    EXPECT_EQ(doc.ApplyParameters(With(0.4, 25), false), CHG_PROBABILITY);
    EXPECT_EQ(doc.ApplyParameters(With(0.4, 30), false), CHG_STRUCTURE);
    EXPECT_EQ(doc.ApplyParameters(With(0.7, 40), false), CHG_STRUCTURE | CHG_PROBABILITY);
    EXPECT_EQ(store.WriteLog(), (std::vector<std::string>{"Prob", "Size", "Prob", "Size"}));
}

TEST_F(Document, AProbabilityChangeAloneRelabelsTheSameRandomNumbers) {
    doc.params.Prob.SetReal(nullptr, 0.6);
    ASSERT_TRUE(doc.OnNewDocument());
    const std::uint32_t seed = doc.seed;
    const double before = doc.bonds[17].value;
    const auto colourBefore = doc.nextColour;
    host.calls.clear();
    EXPECT_EQ(doc.ApplyParameters(With(0.4, 25), true), CHG_PROBABILITY);
    EXPECT_EQ(doc.seed, seed);
    EXPECT_EQ(doc.bonds[17].value, before);
    // An element is open when its number is at most p, so the unchanged number is simply judged
    // again against 0.4.
    EXPECT_EQ(doc.bonds[17].open, before <= 0.4);
    EXPECT_NE(doc.nextColour, colourBefore);  // colours continue instead of restarting
    EXPECT_EQ(host.calls, (std::vector<std::string>{"refresh", "info", "views"}));

    // Size and probability together: nothing is relabelled until the next run, and a later
    // change of p alone relabels nothing either.
    host.calls.clear();
    EXPECT_EQ(doc.ApplyParameters(With(0.5, 30), true), CHG_STRUCTURE | CHG_PROBABILITY);
    EXPECT_EQ(doc.ApplyParameters(With(0.55, 30), true), CHG_PROBABILITY);
    // Still judged against 0.4, although the parameters already say 0.55: the lattice on screen
    // belongs to the old size until a run replaces it.
    EXPECT_EQ(doc.bonds[17].open, before <= 0.4);
    // Neither call asks for the views to be redrawn, because the picture has not changed.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"refresh", "info", "refresh", "info"}));
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.params.N(), 30);
    EXPECT_FALSE(doc.structureChanged);
}

TEST_F(Document, SaveAndOpenRunWithTheFileValuesAndAFreshSeed) {
    doc.params.Size.SetInt(12);
    doc.params.LatticeType.SetInt(kHoneycomb);
    doc.params.Prob.SetReal(nullptr, 0.123456789);
    ASSERT_TRUE(doc.OnNewDocument());
    const auto path = (dir / "params").string();
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_EQ(fs::file_size(path), 29u);
    EXPECT_FALSE(fs::exists(path + ".part"));

    // Other values than the saved ones, so that the checks after opening can only pass with what
    // the file holds.
    doc.params.Size.SetInt(5);
    doc.params.LatticeType.SetInt(kSquare);
    const std::uint32_t savedSeed = doc.seed;
    EXPECT_EQ(doc.OnOpenDocument(path), CZorviDoc::OpenResult::Opened);
    EXPECT_EQ(doc.params.N(), 12);
    EXPECT_EQ(doc.params.Kind(), kHoneycomb);
    EXPECT_EQ(doc.params.P(), 0.123456789);
    EXPECT_NE(doc.seed, savedSeed);
    ASSERT_FALSE(host.infoSeeds.empty());
    EXPECT_EQ(host.infoSeeds.back(), doc.seed);  // the status bar shows the run's seed
    EXPECT_TRUE(doc.HasPicture());
    EXPECT_EQ(doc.Title(), "params");
    EXPECT_TRUE(store.Values().empty());  // reading a file writes nothing to the settings
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.Title(), "Untitled");
}

// Three outcomes are kept apart: a refused file leaves the parameters alone and a run follows, a
// short file keeps the values read so far and a run follows, and a file that cannot be opened
// changes nothing. The patched offsets rely on the layout: tag in bytes 0 to 3, Size in 4 to 7,
// Prob in 8 to 15, low byte first.
TEST_F(Document, RefusedShortAndMissingFiles) {
    ASSERT_TRUE(doc.OnNewDocument());
    const auto good = (dir / "good").string();
    ASSERT_TRUE(doc.OnSaveDocument(good));
    std::vector<std::uint8_t> bytes(29);
    std::ifstream(good, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), 29);

    auto version3 = bytes;
    version3[0] = 3;
    auto huge = bytes;
    // Byte 7 is the highest byte of Size, and 0x40 shifted left by 24 bits is 2^30.
    huge[7] = 0x40;  // Size 2^30
    auto nan = bytes;
    // The top bytes 7F F8 set all exponent bits and the highest fraction bit of the double, which
    // makes it a NaN whatever the other six bytes hold.
    nan[15] = 0x7F, nan[14] = 0xF8;  // Prob NaN
    for (auto [name, data, message] :
         std::vector<std::tuple<std::string, std::vector<std::uint8_t>, std::string>>{
             {"v3", version3, "ファイルのバージョンが一致しません。"},
             {"huge", huge, "ファイルの値が範囲外です。"},
             {"nan", nan, "ファイルの値が範囲外です。"}}) {
        host.errors.clear();
        // Differs from the size in the files, so a value taken over from a refused file would
        // show.
        doc.params.Size.SetInt(7);
        EXPECT_EQ(doc.OnOpenDocument(File(name, data)), CZorviDoc::OpenResult::Refused);
        EXPECT_EQ(host.errors, std::vector<std::string>{message});
        EXPECT_EQ(doc.params.N(), 7);
        EXPECT_EQ(doc.PathName(), good);  // the refused file does not become the document's file
        EXPECT_TRUE(doc.HasPicture());    // a run with the unchanged parameters followed
    }

    // Tag and only ten more bytes: Size was read, Prob was not; a new untitled run follows.
    host.errors.clear();
    // The 14 bytes are the tag, the four bytes of Size and only six of the eight bytes of Prob.
    auto shortFile = std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 14);
    shortFile[4] = 9;
    EXPECT_EQ(doc.OnOpenDocument(File("short", shortFile)), CZorviDoc::OpenResult::ReadError);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(doc.params.N(), 9);
    EXPECT_EQ(doc.Title(), "Untitled");
    EXPECT_TRUE(doc.HasPicture());

    // An empty file reads nothing and runs.
    const auto seedBefore = doc.seed;
    // No bytes at all counts as opened, not as a read error; the changed seed shows that a run
    // took place.
    EXPECT_EQ(doc.OnOpenDocument(File("empty", {})), CZorviDoc::OpenResult::Opened);
    EXPECT_NE(doc.seed, seedBefore);

    host.errors.clear();
    const auto elements = doc.elementCount;
    EXPECT_EQ(doc.OnOpenDocument((dir / "missing").string()), CZorviDoc::OpenResult::CannotOpen);
    EXPECT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(doc.elementCount, elements);  // untouched, no run
}

// Unlike Size and Prob, a colour outside 1 to 126 does not get the file refused. Byte 20 holds the
// colour; 0 tries the value below the range and 200 one above it.
TEST_F(Document, OutOfRangeColourFromAFileStartsAtOne) {
    std::vector<std::uint8_t> bytes = doc.Serialize();
    bytes[20] = 0;
    EXPECT_EQ(doc.OnOpenDocument(File("colour0", bytes)), CZorviDoc::OpenResult::Opened);
    EXPECT_GE(doc.nextColour, 1);
    bytes[20] = 200;
    bytes[16] = 5;  // Mode 5: site percolation everywhere
    EXPECT_EQ(doc.OnOpenDocument(File("colour200", bytes)), CZorviDoc::OpenResult::Opened);
    EXPECT_FALSE(doc.sites.empty());
    EXPECT_GE(doc.nextColour, 1);
    EXPECT_LE(doc.nextColour, 126);
}

// The title stays as it was, so a path that could not be written does not become the document's
// file.
TEST_F(Document, SaveIntoAMissingFolderFailsAndLeavesNothing) {
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(doc.OnSaveDocument((dir / "no" / "such" / "file").string()));
    EXPECT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(doc.Title(), "Untitled");
}

TEST_F(Document, AFailedSaveKeepsTheOldFileAndSaysWhy) {
    ASSERT_TRUE(doc.OnNewDocument());
    const auto path = (dir / "keep").string();
    ASSERT_TRUE(doc.OnSaveDocument(path));
    const std::string before = test::ReadAll(path);
    doc.params.Size.SetInt(77);
    {
        // A saved file takes 29 bytes, so a limit of 10 makes the write fail part-way. The inner
        // block keeps the limit to this one save.
        test::FileSizeLimit limit(10);
        EXPECT_FALSE(doc.OnSaveDocument(path));
    }
    EXPECT_EQ(host.errors, std::vector<std::string>{
                               "framework: ドキュメントを保存することができませんでした。\n" +
                               path + ": File too large"});
    EXPECT_EQ(test::ReadAll(path), before);
    // The old file is the only entry, so the failed save left no partial file beside it.
    EXPECT_EQ(test::Names(dir), std::vector<std::string>{"keep"});

    // A value the program would refuse to read back is not written.
    host.errors.clear();
    doc.params.Prob.SetReal(nullptr, std::nan(""));
    EXPECT_FALSE(doc.OnSaveDocument(path));
    EXPECT_EQ(host.errors, std::vector<std::string>{
                               "framework: ドキュメントを保存することができませんでした。\n" +
                               path + ": ファイルの値が範囲外です。"});
    EXPECT_EQ(test::ReadAll(path), before);
}

// The type has to be found out before any reading: a plain open of a FIFO for reading waits for a
// writer, and /dev/zero never ends, so a late check would hang here instead of failing.
TEST_F(Document, OnlyRegularFilesAreOpened) {
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    const auto elements = doc.elementCount;
    for (auto [path, reason] : std::vector<std::pair<std::string, std::string>>{
             {dir.string(), "Is a directory"},
             {(dir / "fifo").string(), "Not a regular file"},
             {"/dev/zero", "Not a regular file"}}) {
        host.errors.clear();
        EXPECT_EQ(doc.OnOpenDocument(path), CZorviDoc::OpenResult::CannotOpen);
        EXPECT_EQ(host.errors, std::vector<std::string>{
                                   "framework: ドキュメントを開くことができませんでした。\n" +
                                   path + ": " + reason});
        EXPECT_EQ(doc.elementCount, elements);
    }
}

TEST_F(Document, AFixedSeedIsTakenByEveryRunAndStoredOnlyWhenChanged) {
    SimulationParameters fixed = doc.params;
    fixed.FixedSeed.SetInt(1);
    fixed.Seed.SetInt(-5);
    store.ClearWriteLog();
    // The return value covers only what affects the lattice shown; the seed settings are written
    // to the store all the same.
    EXPECT_EQ(doc.ApplyParameters(fixed, true), 0);  // nothing for the current lattice
    EXPECT_EQ(store.WriteLog(), (std::vector<std::string>{"FixedSeed", "Seed"}));
    store.ClearWriteLog();
    EXPECT_EQ(doc.ApplyParameters(fixed, false), 0);
    EXPECT_TRUE(store.WriteLog().empty());

    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.SignedSeed(), -5);
    const std::uint32_t word = doc.lattice().Words()[3];
    // A copy, because the next run of the same size may write its states into the same arrays.
    const std::vector<std::uint8_t> states(doc.lattice().States(),
                                           doc.lattice().States() + doc.elementCount);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.SignedSeed(), -5);
    EXPECT_EQ(doc.lattice().Words()[3], word);
    // The same picture: the colours begin where the first run with the seed began, also
    // after a run with another seed in between.
    auto sameStates = [&] {
        // Compares as many states as were copied, which needs the size to stay the same throughout
        // the test.
        return std::equal(states.begin(), states.end(), doc.lattice().States());
    };
    EXPECT_TRUE(sameStates());
    fixed.Seed.SetInt(0);
    doc.ApplyParameters(fixed, false);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.seed, 0u);
    EXPECT_TRUE(doc.hasSeed);  // seed 0 is a seed like any other
    fixed.Seed.SetInt(-5);
    doc.ApplyParameters(fixed, false);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_TRUE(sameStates());

    fixed.FixedSeed.SetInt(0);
    doc.ApplyParameters(fixed, false);
    ASSERT_TRUE(doc.OnNewDocument());
    // The first number from the source, so none of the runs with a fixed seed drew from it.
    EXPECT_EQ(doc.seed, 101u);  // from the clock (the test's source) again

    // Read back as stored; a flag the program does not know means "not fixed".
    MemorySettingsStore other;
    other.WriteInt("FixedSeed", 1);
    other.WriteInt("Seed", 77);
    SimulationParameters loaded;
    loaded.Load(other);
    EXPECT_TRUE(loaded.SeedFixed());
    EXPECT_EQ(loaded.FixedSeedValue(), 77u);
    other.WriteInt("FixedSeed", 3);
    loaded.Load(other);
    EXPECT_FALSE(loaded.SeedFixed());
}

// Replaying a saved file gives back the saved lattice element for element: the same words,
// open states and colours, on every lattice, also after p was changed before saving (the
// file then holds the colour after the second labelling).
TEST_F(Document, ReplayGivesTheSavedLatticeBack) {
    // Copies everything out of the lattice, since the runs that follow replace its contents.
    // Element 3 of the tuple is the seed.
    auto snapshot = [&] {
        const Lattice& l = doc.lattice();
        std::vector<std::uint32_t> words(l.Words(), l.Words() + l.Count());
        std::vector<std::uint8_t> states(l.States(), l.States() + l.Count());
        // The dump, as zorvi-cli run --dump writes it.
        std::string dump;
        LatticeTable::Write(
            doc, '\t',
            [&](std::string_view text) {
                dump.append(text);
                return true;
            },
            nullptr);
        return std::tuple{words, states, doc.nextColour, doc.seed, dump};
    };
    for (int kind : {kSquare, kCarpet, kTriangular, kHoneycomb}) {
        for (int mode : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " mode " << mode);
            doc.params.LatticeType.SetInt(kind);
            doc.params.Mode.SetInt(mode);
            doc.params.Size.SetInt(27);
            doc.params.Prob.SetReal(nullptr, 0.7);
            doc.nextColour = 120;  // colours run past 126 and wrap
            ASSERT_TRUE(doc.OnNewDocument());
            // The size equals that of the run, so only p changes and the lattice is relabelled at
            // once instead of waiting for a new run.
            doc.ApplyParameters(With(0.55, 27), true);
            const auto saved = snapshot();
            const auto path = (dir / "replay").string();
            ASSERT_TRUE(doc.OnSaveDocument(path));

            // Without this run in between, the document would still hold the saved lattice, and
            // the comparison would pass even if the replay did nothing.
            ASSERT_TRUE(doc.OnNewDocument());  // another seed, another lattice
            ASSERT_NE(std::get<3>(snapshot()), std::get<3>(saved));
            EXPECT_EQ(doc.OnOpenDocument(path, true), CZorviDoc::OpenResult::Opened);
            EXPECT_TRUE(snapshot() == saved);

            // An ordinary open of the same file draws new numbers.
            EXPECT_EQ(doc.OnOpenDocument(path), CZorviDoc::OpenResult::Opened);
            EXPECT_NE(doc.seed, std::get<3>(saved));
        }
    }
    // A refused file replays nothing: the run takes a fresh seed.
    std::vector<std::uint8_t> bytes = doc.Serialize();
    bytes[0] = 3;
    // Taken before opening, so the check below also shows that the refused file's run drew exactly
    // one seed.
    const auto seeds0 = seeds;
    EXPECT_EQ(doc.OnOpenDocument(File("v3", bytes), true), CZorviDoc::OpenResult::Refused);
    EXPECT_EQ(doc.seed, seeds0 + 1);
}
