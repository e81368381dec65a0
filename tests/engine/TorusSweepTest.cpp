#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <vector>

#include "CanonicalAgreement.h"
#include "engine/lattice/Lattice.h"
#include "engine/lattice/LatticeKind.h"
#include "engine/lattice/RandomSource.h"
#include "engine/sweep/PercolationSweep.h"
#include "engine/sweep/SweepSettings.h"

using namespace zorvi;

namespace {

// The torus written out plainly: every link as a pair of points with the step from the first
// to the second in the unrolled plane, in the element order of a bond sweep (the horizontal
// bonds of every row, then the links up from every row in the order of the row's pattern).
struct Link {
    int a, b, dx, dy;
};
struct Torus {
    int w = 0, h = 0;
    std::vector<Link> links;
};

Torus MakeTorus(int kind, int n) {
    Torus t;
    t.w = kind == kHoneycomb ? 2 * n + 2 : n + 1;
    t.h = n + 1;
    auto at = [&](int x, int y) { return ((y + t.h) % t.h) * t.w + (x + t.w) % t.w; };
    auto link = [&](int x1, int y1, int x2, int y2) {
        t.links.push_back({at(x1, y1), at(x2, y2), x2 - x1, y2 - y1});
    };
    for (int y = 0; y < t.h; ++y)
        for (int x = 0; x < t.w; ++x) link(x, y, x + 1, y);
    for (int y = 0; y < t.h; ++y) {
        if (kind == kTriangular) {
            for (int x = 0; x < t.w; ++x) {
                link(x, y, x, y + 1);
                if (y % 2 == 1)
                    link(x, y, x + 1, y + 1);
                else
                    link(x + 1, y, x, y + 1);
            }
        } else if (kind == kHoneycomb) {
            for (int k = 0; k < t.w / 2; ++k) link(y % 2 + 2 * k, y, y % 2 + 2 * k, y + 1);
        } else {
            for (int x = 0; x < t.w; ++x) link(x, y, x, y + 1);
        }
    }
    return t;
}

struct Observed {
    bool h = false, v = false;
    std::int64_t largest = 0, others = 0, clusters = 0, occupied = 0;
};

// A flood fill of the open part: every point reached gets its place in the unrolled plane;
// a link that reaches a point already placed somewhere else closes a loop around the torus.
Observed Flood(const Torus& t, bool bonds, const std::vector<bool>& open) {
    const int points = t.w * t.h;
    std::vector<std::vector<std::pair<int, Link>>> adjacent(static_cast<std::size_t>(points));
    for (std::size_t e = 0; e < t.links.size(); ++e) {
        const Link& l = t.links[e];
        const bool on =
            bonds ? open[e]
                  : open[static_cast<std::size_t>(l.a)] && open[static_cast<std::size_t>(l.b)];
        if (!on) continue;
        adjacent[static_cast<std::size_t>(l.a)].push_back({l.b, {l.a, l.b, l.dx, l.dy}});
        adjacent[static_cast<std::size_t>(l.b)].push_back({l.a, {l.b, l.a, -l.dx, -l.dy}});
    }
    Observed o;
    std::vector<bool> seen(static_cast<std::size_t>(points), false);
    std::vector<int> ux(static_cast<std::size_t>(points)), uy(static_cast<std::size_t>(points));
    std::int64_t squares = 0;
    for (int start = 0; start < points; ++start) {
        const auto s = static_cast<std::size_t>(start);
        if (seen[s] || (!bonds && !open[s])) continue;
        std::int64_t size = 0;
        std::queue<int> queue;
        queue.push(start);
        seen[s] = true;
        ux[s] = uy[s] = 0;
        while (!queue.empty()) {
            const auto u = static_cast<std::size_t>(queue.front());
            queue.pop();
            ++size;
            for (const auto& [other, l] : adjacent[u]) {
                const auto v = static_cast<std::size_t>(other);
                const int x = ux[u] + l.dx, y = uy[u] + l.dy;
                if (!seen[v]) {
                    seen[v] = true;
                    ux[v] = x;
                    uy[v] = y;
                    queue.push(other);
                } else {
                    o.h = o.h || x != ux[v];
                    o.v = o.v || y != uy[v];
                }
            }
        }
        ++o.clusters;
        o.occupied += size;
        squares += size * size;
        o.largest = std::max(o.largest, size);
    }
    o.others = squares - o.largest * o.largest;
    return o;
}

SweepSettings TorusSettings(int kind, int n, bool bonds, std::int64_t runs, std::uint32_t seed,
                            std::vector<double> grid) {
    SweepSettings s;
    s.kind = static_cast<LatticeKind>(kind);
    s.n = n;
    s.bonds = bonds;
    s.runs = runs;
    s.seed = seed;
    s.grid = std::move(grid);
    s.threads = 2;
    s.periodic = true;
    return s;
}

}  // namespace

// One realisation on a small torus, at every p of a fine grid, against the flood fill of the
// same elements: element i opens when the i-th word of its seed is at most p * 2^32.
TEST(TorusSweep, WrappingAndClustersAgreeWithAFloodFill) {
    struct Case {
        int kind, n;
        bool bonds;
        std::uint32_t seed;
    } cases[] = {
        {kSquare, 3, false, 1},     {kSquare, 4, true, 2},       {kSquare, 6, false, 3},
        {kTriangular, 3, false, 4}, {kTriangular, 5, true, 5},   {kHoneycomb, 3, false, 6},
        {kHoneycomb, 5, true, 7},   {kSquare, 1, false, 8},      {kSquare, 1, true, 9},
        {kHoneycomb, 1, true, 10},  {kTriangular, 7, false, 11},
    };
    const std::vector<double> grid = SweepSettings::EvenGrid(81);
    int wrappings = 0, partial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << c.kind << " n " << c.n << " bonds " << c.bonds);
        const Torus t = MakeTorus(c.kind, c.n);
        const std::size_t count = c.bonds ? t.links.size() : std::size_t(t.w * t.h);
        std::vector<std::uint32_t> words(count);
        RandomSource random;
        random.Seed(c.seed);
        random.Fill(words.data(), count);
        for (std::uint32_t seed : {c.seed, c.seed + 1000}) {
            if (seed != c.seed) {
                random.Seed(seed);
                random.Fill(words.data(), count);
            }
            PercolationSweep sweep(TorusSettings(c.kind, c.n, c.bonds, 1, seed, grid));
            ASSERT_EQ(sweep.Elements(), static_cast<std::int64_t>(count));
            SweepResult r;
            ASSERT_EQ(sweep.Run(r), PercolationSweep::Status::Done) << sweep.Problem();
            ASSERT_TRUE(r.periodic);
            ASSERT_EQ(r.sites, t.w * t.h);
            for (std::size_t j = 0; j < grid.size(); ++j) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " p " << grid[j]);
                const std::int64_t limit = Lattice::OpenLimit(grid[j]);
                std::vector<bool> open(count);
                for (std::size_t i = 0; i < count; ++i)
                    open[i] = static_cast<std::int64_t>(words[i]) <= limit;
                const Observed o = Flood(t, c.bonds, open);
                const SweepResult::Point& pt = r.points[j];
                const double s = static_cast<double>(r.sites);
                EXPECT_EQ(pt.wrapH.mean, o.h ? 1.0 : 0.0);
                EXPECT_EQ(pt.wrapV.mean, o.v ? 1.0 : 0.0);
                EXPECT_EQ(pt.wrapEither.mean, o.h || o.v ? 1.0 : 0.0);
                EXPECT_EQ(pt.wrapBoth.mean, o.h && o.v ? 1.0 : 0.0);
                EXPECT_EQ(pt.wrapOne.mean, o.h != o.v ? 0.5 : 0.0);
                EXPECT_DOUBLE_EQ(pt.pInf.mean * s, static_cast<double>(o.largest));
                EXPECT_DOUBLE_EQ(pt.meanSize.mean * s, static_cast<double>(o.others));
                EXPECT_DOUBLE_EQ(pt.clustersPerSite.mean * s, static_cast<double>(o.clusters));
                const std::int64_t rest = o.occupied - o.largest;
                EXPECT_DOUBLE_EQ(
                    pt.susceptibility.mean,
                    rest > 0 ? static_cast<double>(o.others) / static_cast<double>(rest) : 0.0);
                wrappings += o.h || o.v;
                partial += o.h != o.v;
            }
            // The threshold is the value of the element that first made a cluster wrap: a
            // flood fill a word below it finds no wrapping, one at it does.
            const double first = r.threshold.mean * 4294967296.0;
            std::vector<bool> at(count), below(count);
            for (std::size_t i = 0; i < count; ++i) {
                at[i] = words[i] <= first;
                below[i] = words[i] < first;
            }
            const Observed a = Flood(t, c.bonds, at), b = Flood(t, c.bonds, below);
            EXPECT_TRUE(a.h || a.v);
            EXPECT_FALSE(b.h || b.v);
        }
    }
    // The cases must show wrapping one way only as well as both ways.
    EXPECT_GT(wrappings, 100);
    EXPECT_GT(partial, 3);
}

// The triangular and honeycomb rows alternate, so they close only with an even number of
// rows; the carpet never does. The refusals say which sizes work.
TEST(TorusSweep, LatticesThatCannotCloseAreRefused) {
    const std::vector<double> grid{0.5};
    for (auto [kind, n, words] :
         {std::tuple{kTriangular, 64, "63 or 65"}, std::tuple{kHoneycomb, 10, "9 or 11"},
          std::tuple{kCarpet, 27, "open only"}}) {
        PercolationSweep sweep(TorusSettings(kind, n, false, 1, 1, grid));
        SweepResult r;
        EXPECT_EQ(sweep.Run(r), PercolationSweep::Status::Invalid);
        EXPECT_NE(sweep.Problem().find(words), std::string::npos) << sweep.Problem();
    }
    for (auto [kind, n] : {std::pair{kTriangular, 65}, std::pair{kHoneycomb, 9},
                           std::pair{kSquare, 64}, std::pair{kSquare, 63}})
        EXPECT_EQ(TorusSettings(kind, n, true, 1, 1, grid).Problem(), "");
}

// Many realisations: the totals do not depend on threads or splits, and at the square
// lattice's threshold the wrapping probabilities are near their limits for the infinite
// torus (loosely: a small lattice and few realisations).
TEST(TorusSweep, SplitsAgreeAndProbabilitiesAreNearTheirLimits) {
    SweepSettings s = TorusSettings(kSquare, 31, false, 600, 5, {0.59274621});
    PercolationSweep sweep(s);
    SweepTotals whole(1);
    ASSERT_EQ(sweep.Run(whole), PercolationSweep::Status::Done);
    SweepTotals merged(1);
    for (int k = 0; k < 3; ++k) {
        SweepTotals part(1);
        ASSERT_EQ(sweep.Run(part, nullptr, k, 3), PercolationSweep::Status::Done);
        merged.Merge(SweepTotals::Unpack(part.Pack(), 1));
    }
    EXPECT_EQ(merged.Pack(), whole.Pack());
    const SweepResult::Point pt = sweep.Result(whole).points[0];
    EXPECT_NEAR(pt.wrapEither.mean, 0.690473725, 4 * pt.wrapEither.se);
    EXPECT_NEAR(pt.wrapBoth.mean, 0.351642855, 4 * pt.wrapBoth.se);
    EXPECT_NEAR(pt.wrapH.mean, 0.521058290, 4 * pt.wrapH.se);
    EXPECT_NEAR(pt.wrapOne.mean, 0.169415435, 4 * pt.wrapOne.se);
}

// Canonical values of one realisation against their definition: the flood fill of the first
// n elements in the order of opening (by word, ties by position) for every n from 0 to M,
// weighted by B(M, n, p). The fixed point keeps 2^-16 of an element (and of the sum of s^2
// on these small lattices), so even sums far below one element keep their ratio.
TEST(TorusSweep, CanonicalValuesAreTheBinomialMixtureOfEveryN) {
    struct Case {
        int kind, n;
        bool bonds;
        std::uint32_t seed;
    } cases[] = {{kSquare, 4, false, 21}, {kTriangular, 5, true, 22}, {kHoneycomb, 3, false, 23}};
    // Both ends, where a window is a single n, and points between.
    const std::vector<double> grid{0.0, 0.05, 0.3, 0.5, 0.62, 0.9, 1.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << c.kind << " n " << c.n << " bonds " << c.bonds);
        const Torus t = MakeTorus(c.kind, c.n);
        const std::size_t count = c.bonds ? t.links.size() : std::size_t(t.w * t.h);
        std::vector<std::uint32_t> words(count);
        RandomSource random;
        random.Seed(c.seed);
        random.Fill(words.data(), count);
        std::vector<std::size_t> order(count);
        for (std::size_t i = 0; i < count; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return words[a] < words[b]; });
        std::vector<Observed> at(count + 1);
        std::vector<bool> open(count, false);
        at[0] = Flood(t, c.bonds, open);
        for (std::size_t k = 0; k < count; ++k) {
            open[order[k]] = true;
            at[k + 1] = Flood(t, c.bonds, open);
        }
        SweepSettings s = TorusSettings(c.kind, c.n, c.bonds, 1, c.seed, grid);
        s.canonical = true;
        PercolationSweep sweep(s);
        SweepResult r;
        ASSERT_EQ(sweep.Run(r), PercolationSweep::Status::Done);
        ExpectCanonicalIsMixture(r, grid, at);
    }
}

// Many realisations: the canonical values agree with the sampled ones within their errors,
// and their totals are the same for any number of threads and any split over processes.
TEST(TorusSweep, CanonicalAgreesWithSampledAndSplits) {
    struct Case {
        int kind, n;
        bool bonds;
        double pc;
    } cases[] = {{kSquare, 15, false, 0.5927},
                 {kSquare, 15, true, 0.5},
                 {kTriangular, 15, false, 0.5},
                 {kHoneycomb, 9, true, 0.6527}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << c.kind << " n " << c.n << " bonds " << c.bonds);
        const std::vector<double> grid{c.pc - 0.1, c.pc, c.pc + 0.1};
        ExpectCanonicalAgreesAndSplits(TorusSettings(c.kind, c.n, c.bonds, 400, 31, grid), 2);
    }
}
