/*
 * Runs seeded simulations through the document and compares each element's record, the next colour
 * and the cluster statistics with those of a plain reference model given the same inputs. The same
 * comparison is repeated after a change of probability, which relabels the existing lattice.
 * Further cases call the labeller directly on a hand-built chessboard, check the fully open and
 * fully closed extremes, and pin down the arithmetic of the colour cycle.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "ReferenceModel.h"
#include "engine/document/CZorviDoc.h"
#include "engine/labelling/ClusterLabeller.h"
#include "engine/lattice/Lattice.h"
#include "engine/system/MemorySettingsStore.h"

using namespace zorvi;

namespace {

// A whole run through the document with the seed fixed.
struct SeededRun {
    // The document is constructed from a reference to the store, so the store must be declared
    // first: it is then built before the document and destroyed after it.
    MemorySettingsStore store;
    CZorviDoc doc{store, nullptr, nullptr};
    SeededRun(int kind, int n, bool bonds, double p, std::uint32_t seed, int threads,
              int nextColour = 1, ClusterStats* stats = nullptr) {
        // The sink is a bare pointer to the caller's object, so callers declare their ClusterStats
        // before the SeededRun and it outlives the document.
        doc.SetStatsSink(stats);
        doc.params.LatticeType.SetInt(kind);
        doc.params.Size.SetInt(n);
        doc.params.SetElements(bonds ? Percolation::Bond : Percolation::Site);
        doc.params.Prob.SetReal(nullptr, p);
        doc.nextColour = static_cast<std::int8_t>(nextColour);
        doc.SetThreads(threads);
        // The fixed source must be in place before ReseedGenerator is called, and reseeding must
        // come before the run, or the numbers would not follow from seed. The lambda captures by
        // value because it is called after SetSeedSource has returned.
        doc.SetSeedSource([seed] { return seed; });
        doc.ReseedGenerator();
        EXPECT_TRUE(doc.RunSimulation());
    }
};

void ExpectSameStats(const reference::Model& m, const ClusterStats& stats) {
    EXPECT_EQ(stats.clusters, m.clusters);
    EXPECT_EQ(stats.largest, m.largest);
    EXPECT_EQ(stats.spanning, m.spanning);
    EXPECT_EQ(stats.spanningHorizontally, m.spanningHorizontally);
}

void ExpectSame(const reference::Model& m, const CZorviDoc& doc) {
    // The count is asserted first because the loops below index both sides up to the model's
    // count. A failed ASSERT leaves only this helper, so the calling test goes on to its next
    // check.
    ASSERT_EQ(doc.elementCount, m.Count());
    ASSERT_EQ(doc.nextColour, m.nextColour);
    if (m.bonds) {
        ASSERT_EQ(doc.firstCrossBond, m.firstCross);
        for (std::int64_t i = 0; i < m.Count(); ++i) {
            const BondRecord a = doc.bonds[i];
            const BondRecord& b = m.bondRecords[static_cast<std::size_t>(i)];
            ASSERT_TRUE(a.end1.x == b.end1.x && a.end1.y == b.end1.y && a.end2.x == b.end2.x &&
                        a.end2.y == b.end2.y)
                << "bond " << i;
            ASSERT_EQ(a.value, b.value) << "bond " << i;
            ASSERT_EQ(a.open, b.open) << "bond " << i;
            ASSERT_EQ(a.colour, b.colour) << "bond " << i;
        }
    } else {
        for (std::int64_t i = 0; i < m.Count(); ++i) {
            const SiteRecord a = doc.sites[i];
            const SiteRecord& b = m.sites[static_cast<std::size_t>(i)];
            ASSERT_TRUE(a.x == b.x && a.y == b.y) << "site " << i;
            ASSERT_EQ(a.value, b.value) << "site " << i;
            ASSERT_EQ(a.open, b.open) << "site " << i;
            ASSERT_EQ(a.colour, b.colour) << "site " << i;
        }
    }
}

}  // namespace

// Every lattice, both kinds, several sizes and probabilities, on one band and on two to four
// bands (a band per 64 rows at most, so N = 200 and 256 reach three and four bands, with
// middle bands joined at two seams): records, colours and statistics must equal the literal
// model's.
class AgainstReference : public ::testing::TestWithParam<std::tuple<int, bool, int>> {};

TEST_P(AgainstReference, RecordsColoursAndStatisticsMatch) {
    const auto [kind, bonds, n] = GetParam();
    // Kinds stay below 7, so each pair of kind and size gets its own seed: n = 9 with kind 2 gives
    // 1000 + 63 + 2 = 1065. Sites and bonds of one pair share it.
    const std::uint32_t seed = 1000u + static_cast<std::uint32_t>(n * 7 + kind);
    // The seventh cluster gets colour 126 and the eighth starts again at 1, so eight clusters are
    // enough to cross the wrap.
    const int start = 120;  // close to the wrap at 126
    for (double p : {0.0, 0.3, 0.5, 0.62, 1.0}) {
        // The model takes no thread count, so one result per probability serves as the yardstick
        // for all four runs below.
        const reference::Model m = reference::Run(kind, n, bonds, p, seed, start);
        for (int threads : {1, 2, 3, 4}) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " bonds " << bonds << " n " << n
                                              << " p " << p << " threads " << threads);
            ClusterStats stats;
            SeededRun run(kind, n, bonds, p, seed, threads, start, &stats);
            ExpectSame(m, run.doc);
            ExpectSameStats(m, stats);
        }
    }
}

// Four kinds, sites or bonds, and seven sizes make 56 tests, each with 20 document runs: five
// probabilities times four thread counts.
INSTANTIATE_TEST_SUITE_P(AllLattices, AgainstReference,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3), ::testing::Bool(),
                                            ::testing::Values(1, 2, 9, 27, 130, 200, 256)));

TEST(ClusterLabeller, RelabellingMatchesTheModelAndDrawsNothingNew) {
    for (int kind = 0; kind < 4; ++kind) {
        for (bool bonds : {false, true}) {
            ClusterStats stats;
            SeededRun run(kind, 140, bonds, 0.6, 77, 2, 1, &stats);
            reference::Model m = reference::Run(kind, 140, bonds, 0.6, 77, 1);
            // Only the probability differs in this copy. ExpectSame compares every element's value
            // as well as its open state, so numbers drawn afresh by the document would show up as
            // a mismatch. The sink is still attached, so stats describes the relabelling by the
            // time it is checked.
            SimulationParameters changed = run.doc.params;
            changed.Prob.SetReal(nullptr, 0.4);
            EXPECT_EQ(run.doc.ApplyParameters(changed, true), 4);
            reference::Relabel(m, 0.4);
            ExpectSame(m, run.doc);
            ExpectSameStats(m, stats);
        }
    }
}

// A chessboard of 20 x 20 sites: 200 single-site clusters.
TEST(ClusterLabeller, ColoursCycleThrough126) {
    Lattice lattice;
    ASSERT_TRUE(lattice.Allocate(LatticeLayout(kSquare, 19, false)));
    for (std::int64_t i = 0; i < lattice.Count(); ++i) {
        const auto x = i % 20, y = i / 20;
        // At probability 0.5 a word of 0 opens its site and the largest word closes it. Neighbours
        // on the square lattice differ by one in x + y, so no two open sites touch.
        lattice.Words()[i] = (x + y) % 2 == 0 ? 0u : 0xFFFFFFFFu;
        lattice.States()[i] = 0;
    }
    lattice.Reopen(0.5);
    std::int8_t next = 1;
    ClusterStats stats;
    ClusterLabeller::Label(lattice, next, nullptr, {1, &stats});
    EXPECT_EQ(stats.clusters, 200);
    EXPECT_EQ(stats.largest, 1);
    EXPECT_FALSE(stats.spanning);
    // After 200 clusters starting at colour 1, one full cycle of 126 leaves 74 more: the last
    // cluster has colour 74 and the next one would get 75.
    EXPECT_EQ(next, 75);
    std::vector<int> colours;
    for (std::int64_t i = 0; i < lattice.Count(); ++i)
        if (lattice.IsOpen(i))
            colours.push_back(lattice.Colour(i));
        else
            EXPECT_EQ(lattice.Colour(i), 0);
    // Asserted, not just expected, because the fixed indices below reach up to 199.
    ASSERT_EQ(colours.size(), 200u);
    EXPECT_EQ(colours[0], 1);
    EXPECT_EQ(colours[125], 126);
    EXPECT_EQ(colours[126], 1);
    EXPECT_EQ(colours[199], 74);
}

TEST(ClusterLabeller, AllOpenIsOneSpanningClusterAndAllClosedIsNone) {
    for (int kind = 0; kind < 4; ++kind) {
        for (bool bonds : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " bonds " << bonds);
            ClusterStats stats;
            SeededRun open(kind, 200, bonds, 1.0, 5, 2, 1, &stats);
            EXPECT_EQ(stats.clusters, 1);  // the carpet's holes never cut it apart
            EXPECT_TRUE(stats.spanning);
            EXPECT_TRUE(stats.spanningHorizontally);
            if (kind != kCarpet) {
                EXPECT_EQ(stats.largest, open.doc.elementCount);
            }
            // Both runs report into the same stats, so the checks on the open lattice have to come
            // before this run overwrites them. With no cluster to colour, the next colour stays at
            // its start of 1.
            SeededRun closed(kind, 200, bonds, -1.0, 5, 2, 1, &stats);
            EXPECT_EQ(stats.clusters, 0);
            EXPECT_EQ(closed.doc.nextColour, 1);
        }
    }
}

TEST(ClusterLabeller, AdvanceColourWrapsAsASignedByte) {
    EXPECT_EQ(ClusterLabeller::AdvanceColour(1), 2);
    EXPECT_EQ(ClusterLabeller::AdvanceColour(126), 1);
    EXPECT_EQ(ClusterLabeller::AdvanceColour(127), -128);  // not a multiple of 127
    EXPECT_EQ(ClusterLabeller::AdvanceColour(-128), 1);    // -127 is
    // Jumping ahead must agree with single steps: 1 + 200 = 201, less one cycle of 126, is 75.
    // Whole cycles, as in the last line, lead back to the starting colour.
    EXPECT_EQ(ClusterLabeller::ColourAfter(1, 200), 75);
    EXPECT_EQ(ClusterLabeller::ColourAfter(126, 1), 1);
    EXPECT_EQ(ClusterLabeller::ColourAfter(5, 126 * 3), 5);
}
