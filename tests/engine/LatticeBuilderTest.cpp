/*
 * Runs the lattice builder through a whole document and checks the order of bonds and sites, the
 * progress reports, the carpet's holes and the memory budget. The seed is fixed, so two fixtures
 * of equal size and element type draw the same numbers and can be compared element by element. The
 * memory probe's source is shared by all documents, so a test that replaces it must put the empty
 * one back before it ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/document/CZorviDoc.h"
#include "engine/system/MemoryProbe.h"
#include "engine/system/MemorySettingsStore.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/RecordingStatus.h"

using namespace zorvi;
using zorvi::testing::RecordingStatus;

namespace {

// The defaulted comparison takes the ends in order, so a bond listed from its other end counts as
// different.
struct Coords {
    int x1, y1, x2, y2;
    bool operator==(const Coords&) const = default;
};

struct Fixture {
    MemorySettingsStore store;
    RecordingStatus status;
    zorvi::testing::RecordingHost host;
    CZorviDoc doc{store, &host, &status};
    Fixture(int kind, int n, bool bonds, double p = 0.5) {
        doc.params.LatticeType.SetInt(kind);
        doc.params.Size.SetInt(n);
        doc.params.SetElements(bonds ? Percolation::Bond : Percolation::Site);
        doc.params.Prob.SetReal(nullptr, p);
        doc.SetSeedSource([] { return 99u; });
    }
    // Reseeds first, so every run starts again from seed 99; a second run would otherwise not be
    // comparable with that of a new fixture. The result is handed back because some tests expect a
    // refusal.
    bool Run() {
        doc.ReseedGenerator();
        return doc.RunSimulation();
    }
    std::vector<Coords> Bonds() const {
        std::vector<Coords> r;
        for (std::int64_t i = 0; i < doc.bonds.size(); ++i) {
            const BondRecord b = doc.bonds[i];
            r.push_back({b.end1.x, b.end1.y, b.end2.x, b.end2.y});
        }
        return r;
    }
};

}  // namespace

// All horizontal bonds come first, row by row, then those between rows, so the first cross bond's
// index equals the number of horizontal ones. For the honeycomb with n = 1 that is two rows of
// three bonds, hence 6.
TEST(LatticeLayout, SmallBondArraysHaveTheirOrderAndFirstCrossBond) {
    struct Case {
        int kind, n;
        std::int64_t firstCross;
        std::vector<Coords> bonds;
    };
    const std::vector<Case> cases = {
        {0, 1, 2, {{0, 0, 1, 0}, {0, 1, 1, 1}, {0, 0, 0, 1}, {1, 0, 1, 1}}},
        {2, 1, 2, {{0, 0, 1, 0}, {0, 1, 1, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 1, 1}}},
        {3,
         1,
         6,
         {{0, 0, 1, 0},
          {1, 0, 2, 0},
          {2, 0, 3, 0},
          {0, 1, 1, 1},
          {1, 1, 2, 1},
          {2, 1, 3, 1},
          {0, 0, 0, 1},
          {2, 0, 2, 1}}},
    };
    for (const auto& c : cases) {
        Fixture f(c.kind, c.n, true);
        ASSERT_TRUE(f.Run());
        EXPECT_EQ(f.doc.firstCrossBond, c.firstCross) << c.kind;
        EXPECT_EQ(f.Bonds(), c.bonds) << c.kind;
    }
}

TEST(LatticeLayout, LargerRowsOfTheCrossBlocks) {
    Fixture tri(2, 2, true);
    ASSERT_TRUE(tri.Run());
    const auto t = tri.Bonds();
    // Three rows of two horizontal bonds make 6, and each of the two cross rows adds three
    // verticals and two diagonals: 6 + 2 * 5 = 16. Row 1 of the cross block thus starts at 6 + 5 =
    // 11.
    ASSERT_EQ(t.size(), 16u);
    // Row 1 (odd) of the cross block: verticals and right-rising diagonals.
    EXPECT_EQ(std::vector<Coords>(t.begin() + 11, t.end()),
              (std::vector<Coords>{
                  {0, 1, 0, 2}, {0, 1, 1, 2}, {1, 1, 1, 2}, {1, 1, 2, 2}, {2, 1, 2, 2}}));
    Fixture honey(3, 2, true);
    ASSERT_TRUE(honey.Run());
    const auto h = honey.Bonds();
    // Three rows of five horizontal bonds make 15, then come two cross rows of three. The cross
    // bonds stand at even x in row 0 and at odd x in row 1.
    ASSERT_EQ(h.size(), 21u);
    EXPECT_EQ(
        std::vector<Coords>(h.begin() + 15, h.end()),
        (std::vector<Coords>{
            {0, 0, 0, 1}, {2, 0, 2, 1}, {4, 0, 4, 1}, {1, 1, 1, 2}, {3, 1, 3, 2}, {5, 1, 5, 2}}));
    Fixture sites(3, 1, false);
    ASSERT_TRUE(sites.Run());
    ASSERT_EQ(sites.doc.sites.size(), 8);
    // With n = 1 a honeycomb row has four points, so index 4 is the first point of row 1.
    EXPECT_EQ(sites.doc.sites[4].x, 0);
    EXPECT_EQ(sites.doc.sites[4].y, 1);
}

TEST(LatticeBuilder, StagesShowTheirMessagesInOrder) {
    const std::vector<std::string> square = {"メモリ確保中", "座標初期化中", "パーコレーション中",
                                             "クラスターに色つけ中"};
    std::vector<std::string> carpet = square;
    // Index 3 lies between drawing and colouring: holes must be cut before the clusters are
    // labelled, or clusters would run through them.
    carpet.insert(carpet.begin() + 3, "シェルピンスキーカーペットを設定中");
    for (int kind = 0; kind < 4; ++kind)
        for (bool bonds : {false, true}) {
            Fixture f(kind, 30, bonds);
            ASSERT_TRUE(f.Run());
            EXPECT_EQ(f.status.Texts(), kind == 1 ? carpet : square) << kind << bonds;
            EXPECT_EQ(f.status.position, 0);  // reset at the end
        }
}

TEST(LatticeBuilder, EveryStageFillsTheBarOnceAndSmallRunsNeverMoveIt) {
    Fixture big(1, 40, false);  // 1681 sites: a step every 16 records
    ASSERT_TRUE(big.Run());
    for (const char* stage : {"座標初期化中", "パーコレーション中",
                              "シェルピンスキーカーペットを設定中", "クラスターに色つけ中"}) {
        const auto steps = big.status.StepsDuring(stage);
        // 1681 records with a step every 16 would give more than 100 steps, so the reports must
        // stop once the bar is full.
        ASSERT_EQ(steps.size(), 100u) << stage;
        EXPECT_EQ(steps.back().position, 100);
        for (const auto& s : steps) EXPECT_EQ(s.i % 16, 0);
    }
    EXPECT_EQ(big.status.StepsDuring("座標初期化中").front().i, 16);       // counted from 1
    EXPECT_EQ(big.status.StepsDuring("パーコレーション中").front().i, 0);  // counted from 0

    Fixture small(0, 9, false);  // 100 records
    ASSERT_TRUE(small.Run());
    for (const auto& e : small.status.events) EXPECT_NE(e.kind, 'S');
}

// The 201 rows of 200 horizontal bonds make 40200. One step per 1204 records (120400 / 100) gives
// 33 steps there, since 34 * 1204 is already 40936. The other 67 steps come from the cross bonds,
// whose count starts afresh: 67 * 100 = 6700.
TEST(LatticeBuilder, TriangularCrossBondsStepEveryHundredRecords) {
    Fixture f(2, 200, true);  // 120400 bonds, 40200 horizontal
    ASSERT_TRUE(f.Run());
    const auto steps = f.status.StepsDuring("座標初期化中");
    ASSERT_EQ(steps.size(), 100u);
    for (int k = 0; k < 33; ++k) EXPECT_EQ(steps[static_cast<std::size_t>(k)].i, 1204 * (k + 1));
    // Then once every 100 cross bonds: full after the first 6700.
    EXPECT_EQ(steps[33].i, 100);
    EXPECT_EQ(steps[99].i, 6700);
}

// At p = 1 everything is open except the holes. A hole's number is overwritten with 1.1, which is
// above every p and so never open. As this happens after the drawing, the remaining numbers still
// match the square lattice's.
TEST(LatticeBuilder, CarpetRemovesHolesAfterDrawingAndSharesTheSquaresNumbers) {
    for (bool bonds : {false, true}) {
        Fixture carpet(1, 27, bonds, 1.0), square(0, 27, bonds, 1.0);
        ASSERT_TRUE(carpet.Run());
        ASSERT_TRUE(square.Run());
        int removed = 0;
        for (std::int64_t i = 0; i < carpet.doc.elementCount; ++i) {
            const double v = bonds ? carpet.doc.bonds[i].value : carpet.doc.sites[i].value;
            const double s = bonds ? square.doc.bonds[i].value : square.doc.sites[i].value;
            const bool open = bonds ? carpet.doc.bonds[i].open : carpet.doc.sites[i].open;
            if (v == 1.1) {
                ++removed;
                EXPECT_FALSE(open);
            } else {
                EXPECT_EQ(v, s);
                EXPECT_TRUE(open);
            }
        }
        // Sites: 6x6 squares of 4 at level 3 less the 8x8 block's overlap... count them directly.
        EXPECT_GT(removed, 0);
    }
    // Ten points per side, 0 to 9, leave one central hole of four points at x and y of 4 and 5,
    // found row by row.
    Fixture nine(1, 9, false);
    ASSERT_TRUE(nine.Run());
    std::vector<std::pair<int, int>> holes;
    for (std::int64_t i = 0; i < nine.doc.elementCount; ++i)
        if (nine.doc.sites[i].value == 1.1)
            holes.push_back({nine.doc.sites[i].x, nine.doc.sites[i].y});
    EXPECT_EQ(holes, (std::vector<std::pair<int, int>>{{4, 4}, {5, 4}, {4, 5}, {5, 5}}));
}

TEST(LatticeBuilder, ARunThatDoesNotFitIsRefusedBeforeItStarts) {
    // The 101 * 101 sites alone outnumber these 1000 bytes, so neither element type can fit.
    MemoryProbe::SetSource([] { return std::uint64_t{1000}; });
    for (bool bonds : {true, false}) {
        Fixture f(0, 100, bonds);
        EXPECT_FALSE(f.Run());
        ASSERT_EQ(f.host.errors.size(), 1u);
        EXPECT_EQ(f.host.errors[0],
                  bonds ? "例外発生：)メモリ確保不能" : "例外発生：メモリ確保不能");
        EXPECT_EQ(f.doc.elementCount, 0);
        EXPECT_FALSE(f.doc.HasPicture());
    }
    // Later tests in the same process would otherwise still see a budget of 1000 bytes.
    MemoryProbe::SetSource({});
}

// A new run of the same size takes the arrays of the last one: nothing of the old run (carpet
// holes, colours) may show through, and the budget check counts only what the run needs
// besides the arrays it holds already.
TEST(LatticeBuilder, ARunOfTheSameSizeReusesTheArraysAndChecksOnlyWhatItAdds) {
    for (bool bonds : {false, true}) {
        SCOPED_TRACE(bonds ? "bonds" : "sites");
        // The first document starts as a carpet and the second as a square, so a hole left over in
        // the reused arrays would show up in the comparison.
        Fixture reused(1, 40, bonds, 0.55), fresh(0, 40, bonds, 0.55);
        ASSERT_TRUE(reused.Run());
        const std::uint32_t* words = reused.doc.lattice().Words();
        const std::int64_t count = reused.doc.elementCount;
        const std::uint64_t arrays = static_cast<std::uint64_t>(count) * Lattice::kBytesPerElement;
        // What a run needs besides the element arrays.
        const std::uint64_t extra = LatticeBuilder::BytesNeeded(count) - arrays;

        // Room for the labelling's tables but not for new arrays: the same size runs, in the
        // same memory, and gives exactly what a fresh document gives.
        MemoryProbe::SetSource([extra] { return extra; });
        reused.doc.params.LatticeType.SetInt(0);
        reused.doc.DeleteContents();
        // The first run moved the colour on; it has to start at 1 again for the colours to match
        // the new document's.
        reused.doc.nextColour = 1;
        ASSERT_TRUE(reused.Run());
        EXPECT_EQ(reused.doc.lattice().Words(), words);
        // The same budget refuses a document that holds no arrays yet, so the run above passed
        // only because it reused its own.
        EXPECT_FALSE(fresh.Run());
        MemoryProbe::SetSource({});
        ASSERT_TRUE(fresh.Run());
        ASSERT_EQ(reused.doc.elementCount, fresh.doc.elementCount);
        for (std::int64_t i = 0; i < count; ++i) {
            ASSERT_EQ(reused.doc.lattice().Value(i), fresh.doc.lattice().Value(i)) << i;
            ASSERT_EQ(reused.doc.lattice().IsOpen(i), fresh.doc.lattice().IsOpen(i)) << i;
            ASSERT_EQ(reused.doc.lattice().Colour(i), fresh.doc.lattice().Colour(i)) << i;
        }

        // Another size needs new arrays, and the budget must hold them.
        MemoryProbe::SetSource([extra] { return extra; });
        // The arrays held are for size 40 and cannot serve 41, so their bytes no longer count in
        // the run's favour.
        reused.doc.params.Size.SetInt(41);
        EXPECT_FALSE(reused.Run());
        MemoryProbe::SetSource({});
    }
}
