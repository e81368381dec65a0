#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/document/CZorviDoc.h"
#include "engine/labelling/ClusterFinder.h"
#include "engine/labelling/ClusterInspector.h"
#include "engine/labelling/ClusterLabeller.h"
#include "engine/labelling/ClusterWalker.h"
#include "engine/labelling/ElementSet.h"
#include "engine/lattice/Lattice.h"
#include "engine/system/MemorySettingsStore.h"

using namespace zorvi;

namespace {

struct Finished {
    MemorySettingsStore store;
    CZorviDoc doc{store, nullptr, nullptr};
    Finished(int kind, bool bonds, int n, double p, std::uint32_t seed, int threads = 0) {
        doc.SetThreads(threads);
        doc.params.LatticeType.SetInt(kind);
        doc.params.SetElements(bonds ? Percolation::Bond : Percolation::Site);
        doc.params.Size.SetInt(n);
        doc.params.Prob.SetReal(nullptr, p);
        doc.nextColour = 1;
        doc.SetSeedSource([seed] { return seed; });
        doc.seed = doc.ReseedGenerator();
        EXPECT_TRUE(doc.RunSimulation());
    }
};

}  // namespace

TEST(ClusterFinder, BondBetweenFindsEveryBondFromItsEnds) {
    for (LatticeKind kind : kLatticeKinds)
        for (int n : {1, 6, 7}) {
            const LatticeLayout layout(kind, n, true);
            for (std::int64_t b = 0; b < layout.Count(); ++b) {
                std::int32_t x1, y1, x2, y2;
                layout.BondEnds(b, x1, y1, x2, y2);
                ASSERT_EQ(ClusterFinder::BondBetween(layout, x1, y1, x2, y2), b)
                    << kind << " " << n;
                ASSERT_EQ(ClusterFinder::BondBetween(layout, x2, y2, x1, y1), b);
            }
            EXPECT_EQ(ClusterFinder::BondBetween(layout, 0, 0, 2, 0), -1);
            EXPECT_EQ(ClusterFinder::BondBetween(layout, 0, 0, 0, 2), -1);
        }
}

// With fewer than 126 clusters a colour names one cluster, so the labelling tells what each
// walk must find: the same elements, the same largest size, the same vertical spanning.
TEST(ClusterFinder, WalksFindTheClustersTheLabellingColours) {
    for (LatticeKind kind : kLatticeKinds)
        for (bool bonds : {false, true})
            for (double p : {0.45, 0.6, 0.8}) {
                SCOPED_TRACE(::testing::Message() << kind << (bonds ? " bonds " : " sites ") << p);
                Finished run(kind, bonds, 9, p, 4242);
                const Lattice& l = run.doc.lattice();
                ASSERT_LT(run.doc.clusterStats.clusters, 126);
                std::map<int, std::int64_t> sizeOfColour;
                for (std::int64_t i = 0; i < l.Count(); ++i)
                    if (l.IsOpen(i)) ++sizeOfColour[l.Colour(i)];

                ElementSet members, spanning;
                const SpanningInfo span = ClusterFinder::MarkSpanning(l, spanning);
                std::int64_t largest = 0, inSpanning = 0;
                bool anyVertical = false, anyHorizontal = false;
                for (std::int64_t i = 0; i < l.Count(); ++i) {
                    const ClusterInfo info = ClusterFinder::Find(l, i, members);
                    if (!l.IsOpen(i)) {
                        ASSERT_EQ(info.size, 0);
                        ASSERT_FALSE(info.HasBox());
                        ASSERT_FALSE(spanning.Test(i));
                        continue;
                    }
                    ASSERT_EQ(info.size, sizeOfColour[l.Colour(i)]);
                    // The box is that of the points of the cluster's elements.
                    std::int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
                    for (std::int64_t j = 0; j < l.Count(); ++j) {
                        const bool member = l.IsOpen(j) && l.Colour(j) == l.Colour(i);
                        ASSERT_EQ(members.Test(j), member);
                        if (!member) continue;
                        std::int32_t x1, y1, x2, y2;
                        if (bonds) {
                            l.Layout().BondEnds(j, x1, y1, x2, y2);
                        } else {
                            l.Layout().SiteAt(j, x1, y1);
                            x2 = x1;
                            y2 = y1;
                        }
                        minX = std::min({minX, x1, x2});
                        maxX = std::max({maxX, x1, x2});
                        minY = std::min({minY, y1, y2});
                        maxY = std::max({maxY, y1, y2});
                    }
                    ASSERT_EQ(std::tuple(info.minX, info.minY, info.maxX, info.maxY),
                              std::tuple(minX, minY, maxX, maxY));
                    ASSERT_EQ(spanning.Test(i), info.Spans());
                    largest = std::max(largest, info.size);
                    inSpanning += info.Spans() ? 1 : 0;
                    anyVertical = anyVertical || info.spansVertically;
                    anyHorizontal = anyHorizontal || info.spansHorizontally;
                }
                EXPECT_EQ(largest, run.doc.clusterStats.largest);
                EXPECT_EQ(anyVertical, run.doc.clusterStats.spanning);
                EXPECT_EQ(anyHorizontal, run.doc.clusterStats.spanningHorizontally);
                EXPECT_EQ(span.vertical, anyVertical);
                EXPECT_EQ(span.horizontal, anyHorizontal);
                EXPECT_EQ(span.elements, inSpanning);
            }
}

// The summary takes its spanning directions from the labelling's statistics, so they must
// be the walks' on every lattice and kind, also where bands meet (N = 130 and 200 label in
// two and three bands). The probabilities sit around each lattice's threshold, so that both
// answers, and clusters spanning one way only, occur.
TEST(ClusterFinder, LabellingFindsTheSpanningDirectionsTheWalksFind) {
    int verticalOnly = 0, horizontalOnly = 0, both = 0, neither = 0;
    for (LatticeKind kind : kLatticeKinds)
        for (bool bonds : {false, true})
            for (int n : {9, 130, 200})
                for (double p : {0.3, 0.45, 0.5, 0.55, 0.6, 0.65, 0.7})
                    for (std::uint32_t seed : {11u, 12u}) {
                        SCOPED_TRACE(::testing::Message() << kind << (bonds ? " bonds " : " sites ")
                                                          << n << " " << p << " " << seed);
                        Finished run(kind, bonds, n, p, seed, 3);
                        ElementSet mask;
                        const SpanningInfo walk =
                            ClusterFinder::MarkSpanning(run.doc.lattice(), mask);
                        const ClusterStats& stats = run.doc.clusterStats;
                        ASSERT_EQ(stats.spanning, walk.vertical);
                        ASSERT_EQ(stats.spanningHorizontally, walk.horizontal);
                        verticalOnly += walk.vertical && !walk.horizontal;
                        horizontalOnly += !walk.vertical && walk.horizontal;
                        both += walk.vertical && walk.horizontal;
                        neither += !walk.vertical && !walk.horizontal;
                    }
    EXPECT_GT(verticalOnly, 0);
    EXPECT_GT(horizontalOnly, 0);
    EXPECT_GT(both, 0);
    EXPECT_GT(neither, 0);
}

// On the triangular bond lattice a diagonal link joins the last column of an even row to the
// column before it in the row above, and the first column of an odd row to the second column
// above. A cluster that reaches one side only through such a link's lower end touches that
// side at a point with no bond of its own row: also where that row is the last of a band.
TEST(ClusterFinder, LabellingSeesASideReachedOnlyByALinkFromBelow) {
    struct Case {
        int n, y;  // lower end of the link in row y: even, last column; odd, first column
    };
    for (const Case c : {Case{9, 4}, Case{9, 3}, Case{129, 64}, Case{131, 65}})
        for (int threads : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << c.n << " " << c.y << " " << threads);
            const LatticeLayout layout(kTriangular, c.n, true);
            Lattice l;
            ASSERT_TRUE(l.Allocate(layout));
            std::fill(l.States(), l.States() + l.Count(), std::uint8_t{0});
            auto open = [&](int x1, int y1, int x2, int y2) {
                const std::int64_t b = ClusterFinder::BondBetween(layout, x1, y1, x2, y2);
                ASSERT_GE(b, 0);
                l.States()[b] = Lattice::kOpen;
            };
            const bool right = c.y % 2 == 0;
            const int from = right ? 0 : 1, to = right ? c.n - 1 : c.n;
            for (int x = from; x < to; ++x) open(x, c.y + 1, x + 1, c.y + 1);
            if (right)
                open(c.n, c.y, c.n - 1, c.y + 1);
            else
                open(0, c.y, 1, c.y + 1);
            std::int8_t next = 1;
            ClusterStats stats;
            ClusterLabeller::Label(l, next, nullptr, {threads, &stats});
            ElementSet mask;
            EXPECT_TRUE(ClusterFinder::MarkSpanning(l, mask).horizontal);
            EXPECT_EQ(stats.clusters, 1);
            EXPECT_TRUE(stats.spanningHorizontally);
            EXPECT_FALSE(stats.spanning);
        }
}

// A hand-made square site lattice (4 x 4 points): row 2 open from edge to edge spans left to
// right only; a lone site touching the top does not span.
TEST(ClusterFinder, SpanningDirectionsOnAHandMadeLattice) {
    Lattice l;
    ASSERT_TRUE(l.Allocate(LatticeLayout(kSquare, 3, false)));
    std::fill(l.States(), l.States() + l.Count(), std::uint8_t{0});
    auto open = [&](int x, int y) { l.States()[y * 4 + x] = Lattice::kOpen | 1; };
    for (int x = 0; x < 4; ++x) open(x, 2);
    open(1, 0);
    ElementSet members, mask;
    const ClusterInfo row = ClusterFinder::Find(l, 2 * 4 + 3, members);
    EXPECT_EQ(row.size, 4);
    EXPECT_TRUE(row.spansHorizontally);
    EXPECT_FALSE(row.spansVertically);
    const SpanningInfo s = ClusterFinder::MarkSpanning(l, mask);
    EXPECT_TRUE(s.horizontal);
    EXPECT_FALSE(s.vertical);
    EXPECT_EQ(s.elements, 4);
    EXPECT_FALSE(mask.Test(1));
    // Joining the lone site through column 1 makes one cluster spanning both ways.
    open(1, 1);
    open(1, 3);
    const ClusterInfo both = ClusterFinder::Find(l, 1, members);
    EXPECT_EQ(both.size, 7);
    EXPECT_TRUE(both.spansVertically && both.spansHorizontally);
}

TEST(ClusterInspector, KeepsTheLastClusterAndTheSelection) {
    Finished run(kSquare, false, 30, 0.7, 99);
    const Lattice& l = run.doc.lattice();
    std::int64_t a = 0;
    while (!l.IsOpen(a)) ++a;
    std::int64_t closed = 0;
    while (l.IsOpen(closed)) ++closed;

    ClusterInspector inspector;
    const ClusterInfo info = inspector.Inspect(l, a);
    EXPECT_GT(info.size, 0);
    EXPECT_EQ(inspector.Inspect(l, closed).size, 0);
    EXPECT_EQ(inspector.Inspect(l, -1).size, 0);

    EXPECT_TRUE(inspector.Select(l, a));
    EXPECT_EQ(inspector.SelectionInfo().size, info.size);
    EXPECT_TRUE(inspector.Selection().Test(a));
    EXPECT_EQ(inspector.Inspect(l, a).size, info.size);  // answered from the selection
    EXPECT_FALSE(inspector.Select(l, closed));           // an empty spot clears it
    EXPECT_FALSE(inspector.HasSelection());
    EXPECT_FALSE(inspector.Selection().Test(a));

    EXPECT_EQ(inspector.Spanning(l).vertical, run.doc.clusterStats.spanning);
    EXPECT_TRUE(inspector.SpanningKnown());
    inspector.Forget();
    EXPECT_FALSE(inspector.SpanningKnown());
}

// A walk told to stop gives up and says so; the walker hands over only the newest request's
// cluster, and nothing asked for before Cancel.
TEST(ClusterWalker, NewestRequestWinsAndCancelDropsOlderAnswers) {
    Finished run(kSquare, false, 40, 0.45, 7);
    const Lattice& l = run.doc.lattice();
    std::vector<std::int64_t> open;
    for (std::int64_t i = 0; i < l.Count(); ++i)
        if (l.IsOpen(i)) open.push_back(i);
    ASSERT_GE(open.size(), 3u);

    ElementSet members;
    ClusterInfo info;
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(ClusterFinder::Find(l, open[0], members, stop, info));
    const std::atomic<bool> go{false};
    ASSERT_TRUE(ClusterFinder::Find(l, open[0], members, go, info));
    ElementSet direct;
    EXPECT_EQ(info.size, ClusterFinder::Find(l, open[0], direct).size);

    std::mutex mutex;
    std::vector<ClusterWalker::Result> answers;
    ClusterWalker walker([&](ClusterWalker::Result r) {
        const std::lock_guard<std::mutex> lock(mutex);
        answers.push_back(std::move(r));
    });
    auto wait = [&] {
        for (int k = 0; k < 5000 && !walker.Idle(); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(walker.Idle());
    };
    walker.SetHeld(true);
    walker.Request(l, open[0], false);
    walker.Request(l, open[1], false);
    walker.SetHeld(false);
    wait();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].element, open[1]);
        EXPECT_EQ(answers[0].epoch, walker.Epoch());
        EXPECT_EQ(answers[0].info.size, ClusterFinder::Find(l, open[1], direct).size);
        EXPECT_TRUE(answers[0].members->Test(open[1]));
        answers.clear();
    }
    walker.SetHeld(true);
    walker.Request(l, open[2], false);
    walker.Cancel();  // the lattice may change now
    walker.SetHeld(false);
    wait();
    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(answers.empty());
}

// The clusters walked elsewhere are kept: the largest stays while smaller ones pass through
// the last place, and either can be selected without a walk.
TEST(ClusterInspector, KeepsWalkedClustersAndSelectsThemWithoutAWalk) {
    Finished run(kSquare, false, 30, 0.55, 5);
    const Lattice& l = run.doc.lattice();
    // Two elements of different clusters, the first of the larger one.
    std::int64_t big = -1, small = -1;
    ElementSet a, b;
    ClusterInfo bigInfo, smallInfo;
    for (std::int64_t i = 0; i < l.Count() && small < 0; ++i) {
        if (!l.IsOpen(i)) continue;
        if (big < 0) {
            big = i;
            bigInfo = ClusterFinder::Find(l, i, a);
        } else if (!a.Test(i)) {
            small = i;
            smallInfo = ClusterFinder::Find(l, i, b);
        }
    }
    ASSERT_GE(small, 0);
    if (smallInfo.size > bigInfo.size) {
        std::swap(big, small);
        std::swap(bigInfo, smallInfo);
        std::swap(a, b);
    }
    ClusterInspector inspector;
    ClusterInfo info;
    EXPECT_FALSE(inspector.Known(l, big, info));
    EXPECT_FALSE(inspector.SelectKnown(l, big));
    inspector.Keep(std::move(a), bigInfo);
    inspector.Keep(std::move(b), smallInfo);
    ASSERT_TRUE(inspector.Known(l, big, info));
    EXPECT_EQ(info.size, bigInfo.size);
    ASSERT_TRUE(inspector.Known(l, small, info));
    EXPECT_EQ(info.size, smallInfo.size);
    EXPECT_TRUE(inspector.SelectKnown(l, big));
    EXPECT_EQ(inspector.SelectionInfo().size, bigInfo.size);
    EXPECT_TRUE(inspector.Known(l, small, info));  // selecting took nothing away
}
