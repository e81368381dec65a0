#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "CanonicalAgreement.h"
#include "engine/document/LatticeBuilder.h"
#include "engine/lattice/CarpetHoles.h"
#include "engine/lattice/Lattice.h"
#include "engine/lattice/LatticeLayout.h"
#include "engine/lattice/RandomSource.h"
#include "engine/lattice/SimulationParameters.h"
#include "engine/sweep/PercolationSweep.h"
#include "engine/system/MemoryProbe.h"
#include "engine/system/Progress.h"

using namespace zorvi;

namespace {

// What a run at p shows, worked out from the run's own lattice with a plain union-find over
// its points: sites are joined along the lattice's bonds (the bond list of a lattice joins
// exactly the neighbouring sites), bonds join their end points.
struct Observed {
    bool spanTb = false, spanLr = false;
    std::int64_t largest = 0, others = 0, clusters = 0, sites = 0;
    std::int64_t occupied = 0;  // points in clusters
    bool runSpanning = false;   // the run's own summary
    std::int64_t runClusters = 0, runLargest = 0;
};

struct PlainUnion {
    std::vector<std::int64_t> parent;
    explicit PlainUnion(std::int64_t n) : parent(static_cast<std::size_t>(n)) {
        std::iota(parent.begin(), parent.end(), 0);
    }
    std::int64_t Find(std::int64_t i) {
        while (parent[static_cast<std::size_t>(i)] != i) i = parent[static_cast<std::size_t>(i)];
        return i;
    }
    void Join(std::int64_t a, std::int64_t b) {
        parent[static_cast<std::size_t>(Find(a))] = Find(b);
    }
};

// What the open elements show, counted with a plain union-find over the points: isOpen(e)
// for an element (a site or a bond), isHole(i) for a site that the lattice leaves out.
template <typename Open, typename Hole>
Observed Count(int kind, int n, bool bonds, Open isOpen, Hole isHole) {
    const LatticeLayout points(static_cast<LatticeKind>(kind), n, false);
    const LatticeLayout edges(static_cast<LatticeKind>(kind), n, true);
    PlainUnion u(points.Count());
    for (std::int64_t e = 0; e < edges.Count(); ++e) {
        std::int32_t x1, y1, x2, y2;
        edges.BondEnds(e, x1, y1, x2, y2);
        const std::int64_t a = points.SitePosition(x1, y1), b = points.SitePosition(x2, y2);
        const bool open = bonds ? isOpen(e) : isOpen(a) && isOpen(b);
        if (open) u.Join(a, b);
    }
    Observed o;
    std::vector<std::int64_t> size(static_cast<std::size_t>(points.Count()), 0);
    std::vector<int> edgesTouched(static_cast<std::size_t>(points.Count()), 0);
    for (std::int64_t i = 0; i < points.Count(); ++i) {
        std::int32_t x, y;
        points.SiteAt(i, x, y);
        const bool counted = bonds ? !(kind == kCarpet && CarpetHoles::InHole(x, y, n)) : isOpen(i);
        if (bonds && counted) ++o.sites;
        if (!bonds && !isHole(i)) ++o.sites;
        if (!counted) continue;
        ++o.occupied;
        const auto r = static_cast<std::size_t>(u.Find(i));
        ++size[r];
        edgesTouched[r] |= (y == 0 ? 1 : 0) | (y == n ? 2 : 0) | (x == 0 ? 4 : 0) |
                           (x == points.RowWidth() - 1 ? 8 : 0);
    }
    std::int64_t squares = 0;
    for (std::size_t r = 0; r < size.size(); ++r) {
        if (size[r] == 0) continue;
        ++o.clusters;
        squares += size[r] * size[r];
        o.largest = std::max(o.largest, size[r]);
        o.spanTb = o.spanTb || (edgesTouched[r] & 3) == 3;
        o.spanLr = o.spanLr || (edgesTouched[r] & 12) == 12;
    }
    o.others = squares - o.largest * o.largest;
    return o;
}

Observed RunAt(int kind, int n, bool bonds, std::uint32_t seed, double p) {
    SimulationParameters params;
    params.LatticeType.SetInt(kind);
    params.Size.SetInt(n);
    params.SetElements(bonds ? Percolation::Bond : Percolation::Site);
    params.Prob.SetReal(nullptr, p);
    RandomSource rng;
    rng.Seed(seed);
    Lattice lattice;
    ClusterStats stats;
    LatticeBuilder builder(nullptr);
    builder.SetStats(&stats);
    std::int8_t next = 1;
    EXPECT_EQ(builder.Build(params, rng, lattice, next), LatticeBuilder::Result::Built);
    Observed o = Count(
        kind, n, bonds, [&](std::int64_t e) { return lattice.IsOpen(e); },
        [&](std::int64_t i) { return lattice.IsHole(i); });
    o.runSpanning = stats.spanning;
    o.runClusters = stats.clusters;
    o.runLargest = stats.largest;
    return o;
}

SweepSettings Settings(int kind, int n, bool bonds, std::int64_t runs, std::uint32_t seed,
                       std::vector<double> grid) {
    SweepSettings s;
    s.kind = static_cast<LatticeKind>(kind);
    s.n = n;
    s.bonds = bonds;
    s.runs = runs;
    s.seed = seed;
    s.grid = std::move(grid);
    s.threads = 2;
    return s;
}

SweepResult Sweep(const SweepSettings& s) {
    PercolationSweep sweep(s);
    SweepResult r;
    EXPECT_EQ(sweep.Run(r), PercolationSweep::Status::Done) << sweep.Problem();
    return r;
}

struct Case {
    int kind;
    int n;
    bool bonds;
    std::uint32_t seed;
};

const Case kCases[] = {
    {kSquare, 7, false, 3},     {kSquare, 8, true, 4},
    {kCarpet, 10, false, 5},    {kCarpet, 11, true, 6},
    {kTriangular, 6, false, 7}, {kTriangular, 9, true, 8},
    {kHoneycomb, 5, false, 9},  {kHoneycomb, 6, true, 4294967295u},
    {kSquare, 1, true, 11},     {kHoneycomb, 1, false, 12},
};

}  // namespace

// One realisation observed at a grid of p is, point for point, the run with that seed and p.
TEST(PercolationSweep, SingleRealisationIsTheRunAtEveryP) {
    const std::vector<double> grid = SweepSettings::EvenGrid(41);
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << c.kind << " n " << c.n << " bonds " << c.bonds);
        const SweepResult r = Sweep(Settings(c.kind, c.n, c.bonds, 1, c.seed, grid));
        ASSERT_EQ(r.points.size(), grid.size());
        for (std::size_t j = 0; j < grid.size(); ++j) {
            SCOPED_TRACE(testing::Message() << "p " << grid[j]);
            const Observed o = RunAt(c.kind, c.n, c.bonds, c.seed, grid[j]);
            const SweepResult::Point& pt = r.points[j];
            const double s = static_cast<double>(o.sites);
            ASSERT_EQ(r.sites, o.sites);
            EXPECT_EQ(pt.spanTb.mean, o.runSpanning ? 1.0 : 0.0);
            EXPECT_EQ(pt.spanTb.mean, o.spanTb ? 1.0 : 0.0);
            EXPECT_EQ(pt.spanLr.mean, o.spanLr ? 1.0 : 0.0);
            EXPECT_EQ(pt.spanAny.mean, o.spanTb || o.spanLr ? 1.0 : 0.0);
            EXPECT_EQ(pt.spanBoth.mean, o.spanTb && o.spanLr ? 1.0 : 0.0);
            EXPECT_DOUBLE_EQ(pt.pInf.mean * s, static_cast<double>(o.largest));
            EXPECT_DOUBLE_EQ(pt.meanSize.mean * s, static_cast<double>(o.others));
            EXPECT_DOUBLE_EQ(pt.clustersPerSite.mean * s, static_cast<double>(o.clusters));
            const std::int64_t rest = o.occupied - o.largest;
            EXPECT_DOUBLE_EQ(
                pt.susceptibility.mean,
                rest > 0 ? static_cast<double>(o.others) / static_cast<double>(rest) : 0.0);
            if (!c.bonds) {  // for sites the run counts the same clusters
                EXPECT_EQ(o.clusters, o.runClusters);
                EXPECT_EQ(o.largest, o.runLargest);
            }
            EXPECT_TRUE(std::isnan(pt.spanTb.se));
        }
    }
}

// The threshold of a realisation is the value of the element that first joins top and
// bottom: a run at exactly that p spans, one a word lower does not. The sweep opens the
// elements between two bounds in the order of their positions, so this holds only if the
// chunk where the crossing happens is done again in the order of the words: a coarse grid
// (one limit) and a fine one put that chunk in different places.
TEST(PercolationSweep, ThresholdIsTheValueThatFirstSpans) {
    std::vector<Case> cases(std::begin(kCases), std::end(kCases));
    for (int kind : {kSquare, kCarpet, kTriangular, kHoneycomb})
        for (bool bonds : {false, true})
            cases.push_back({kind, 30, bonds, static_cast<std::uint32_t>(100 + kind * 2 + bonds)});
    for (const std::vector<double>& grid : {std::vector<double>{0.5}, SweepSettings::EvenGrid(101)})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " n " << c.n << " bonds "
                                            << c.bonds << " grid " << grid.size());
            const SweepResult r = Sweep(Settings(c.kind, c.n, c.bonds, 1, c.seed, grid));
            const double pc = r.threshold.mean;
            EXPECT_TRUE(RunAt(c.kind, c.n, c.bonds, c.seed, pc).spanTb);
            EXPECT_FALSE(RunAt(c.kind, c.n, c.bonds, c.seed, pc - 1.0 / 4294967296.0).spanTb);
            EXPECT_TRUE(std::isnan(r.threshold.stddev));
        }
}

TEST(PercolationSweep, CarpetHolesAreNeitherOpenedNorCounted) {
    // N = 9: the four sites (4..5, 4..5) are holes; bonds touching them are too.
    const SweepResult sites = Sweep(Settings(kCarpet, 9, false, 3, 1, {0.0, 1.0}));
    EXPECT_EQ(sites.sites, 100 - 4);
    EXPECT_EQ(sites.points[0].clustersPerSite.mean, 0.0);
    EXPECT_EQ(sites.points[1].pInf.mean, 1.0);
    EXPECT_EQ(sites.points[1].clustersPerSite.mean, 1.0 / 96.0);
    const SweepResult bonds = Sweep(Settings(kCarpet, 9, true, 3, 1, {0.0, 1.0}));
    EXPECT_EQ(bonds.sites, 96);
    // No bond open: every point is a cluster of one.
    EXPECT_EQ(bonds.points[0].clustersPerSite.mean, 1.0);
    EXPECT_EQ(bonds.points[0].pInf.mean, 1.0 / 96.0);
    EXPECT_EQ(bonds.points[0].meanSize.mean, 95.0 / 96.0);
    EXPECT_EQ(bonds.points[1].pInf.mean, 1.0);
    EXPECT_EQ(bonds.points[1].spanBoth.mean, 1.0);
}

TEST(PercolationSweep, SameResultForAnyThreadsAndAnySplit) {
    SweepSettings s = Settings(kTriangular, 24, true, 9, 77, SweepSettings::EvenGrid(21));
    s.threads = 1;
    PercolationSweep one(s);
    SweepTotals whole(s.grid.size());
    ASSERT_EQ(one.Run(whole), PercolationSweep::Status::Done);
    s.threads = 3;
    PercolationSweep three(s);
    SweepTotals threaded(s.grid.size());
    ASSERT_EQ(three.Run(threaded), PercolationSweep::Status::Done);
    EXPECT_EQ(whole.Pack(), threaded.Pack());
    // Split as processes would: realisations k, k + 4, ... , packed, sent and merged.
    SweepTotals merged(s.grid.size());
    for (int k = 0; k < 4; ++k) {
        SweepTotals part(s.grid.size());
        ASSERT_EQ(three.Run(part, nullptr, k, 4), PercolationSweep::Status::Done);
        merged.Merge(SweepTotals::Unpack(part.Pack(), s.grid.size()));
    }
    EXPECT_EQ(merged.Pack(), whole.Pack());
    EXPECT_EQ(merged.Runs(), 9);
}

// Canonical values of one realisation against their definition: the states of the first n
// elements in the order of opening (by word, ties by position; carpet holes never open) for
// every n from 0 to M, each counted afresh, weighted by B(M, n, p). The walk opens a chunk
// in the order of its positions unless it holds an n of the windows: lattices of some
// thousand elements give chunks of a few dozen, and a grid of one p leaves chunks outside
// every window.
TEST(PercolationSweep, CanonicalValuesAreTheBinomialMixtureOfEveryN) {
    const Case cases[] = {{kSquare, 40, false, 21},    {kSquare, 30, true, 22},
                          {kCarpet, 27, false, 23},    {kCarpet, 27, true, 24},
                          {kTriangular, 24, true, 25}, {kHoneycomb, 16, false, 26}};
    // Both ends, where a window is a single n, and points between.
    const std::vector<std::vector<double>> grids{{0.0, 0.05, 0.3, 0.5, 0.62, 0.9, 1.0}, {0.45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << c.kind << " n " << c.n << " bonds " << c.bonds);
        const auto kind = static_cast<LatticeKind>(c.kind);
        const LatticeLayout elements(kind, c.n, c.bonds);
        const LatticeLayout points(kind, c.n, false);
        const auto count = static_cast<std::size_t>(elements.Count());
        std::vector<std::uint32_t> words(count);
        RandomSource random;
        random.Seed(c.seed);
        random.Fill(words.data(), count);
        // Carpet holes: a site in one, or a bond with an end in one.
        const auto holeSite = [&](std::int64_t i) {
            std::int32_t x, y;
            points.SiteAt(i, x, y);
            return kind == kCarpet && CarpetHoles::InHole(x, y, c.n);
        };
        std::vector<std::size_t> order;
        for (std::size_t e = 0; e < count; ++e) {
            bool hole = false;
            if (c.bonds) {
                std::int32_t x1, y1, x2, y2;
                elements.BondEnds(static_cast<std::int64_t>(e), x1, y1, x2, y2);
                hole =
                    holeSite(points.SitePosition(x1, y1)) || holeSite(points.SitePosition(x2, y2));
            } else {
                hole = holeSite(static_cast<std::int64_t>(e));
            }
            if (!hole) order.push_back(e);
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return words[a] < words[b]; });
        std::vector<bool> open(count, false);
        const auto count_ = [&] {
            return Count(
                c.kind, c.n, c.bonds,
                [&](std::int64_t e) { return open[static_cast<std::size_t>(e)]; }, holeSite);
        };
        std::vector<Observed> at{count_()};
        for (const std::size_t e : order) {
            open[e] = true;
            at.push_back(count_());
        }
        const std::size_t m = order.size();
        for (const std::vector<double>& grid : grids) {
            SweepSettings s = Settings(c.kind, c.n, c.bonds, 1, c.seed, grid);
            s.canonical = true;
            PercolationSweep sweep(s);
            ASSERT_EQ(sweep.Openable(), static_cast<std::int64_t>(m));
            SweepResult r;
            ASSERT_EQ(sweep.Run(r), PercolationSweep::Status::Done);
            ExpectCanonicalIsMixture(r, grid, at);
        }
    }
}

// Many realisations: on every open lattice the canonical values agree with the sampled ones
// within their errors, and their totals are the same for any number of threads and any split
// over processes.
TEST(PercolationSweep, CanonicalAgreesWithSampledAndSplits) {
    struct Pair {
        int kind, n;
        bool bonds;
        double pc;
    } cases[] = {{kSquare, 16, false, 0.5927},
                 {kSquare, 16, true, 0.5},
                 {kCarpet, 27, false, 0.75},
                 {kTriangular, 15, true, 0.3473},
                 {kHoneycomb, 10, false, 0.697}};
    for (const Pair& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << c.kind << " n " << c.n << " bonds " << c.bonds);
        const std::vector<double> grid{c.pc - 0.1, c.pc, c.pc + 0.1};
        ExpectCanonicalAgreesAndSplits(Settings(c.kind, c.n, c.bonds, 400, 31, grid), 3);
    }
}

TEST(PercolationSweep, MeansErrorsAndInterval) {
    // Four realisations of a lattice of 10 sites: largest 1, 2, 3, 4; spanning in two.
    SweepTotals t(1);
    for (std::uint64_t k = 1; k <= 4; ++k) {
        SweepTotals::State s;
        s.largest = k;
        s.occupied = k;
        s.clusters = 5;
        s.spanTb = k % 2 == 0;
        t.Add(0, s);
        t.AddRealisation(true, static_cast<std::uint32_t>(k) << 28);  // p = k / 16
    }
    const SweepResult r = t.Result({0.5}, 10);
    EXPECT_DOUBLE_EQ(r.points[0].pInf.mean, 0.25);
    EXPECT_DOUBLE_EQ(r.points[0].pInf.se, std::sqrt(5.0 / 3.0) / 10.0 / 2.0);
    EXPECT_DOUBLE_EQ(r.points[0].spanTb.mean, 0.5);
    EXPECT_DOUBLE_EQ(r.points[0].spanTb.se, std::sqrt(1.0 / 3.0) / 2.0);
    EXPECT_EQ(r.points[0].clustersPerSite.se, 0.0);
    EXPECT_DOUBLE_EQ(r.threshold.mean, 2.5 / 16.0);
    EXPECT_DOUBLE_EQ(r.threshold.stddev, std::sqrt(5.0 / 3.0) / 16.0);
    const double half = 3.182446305 * r.threshold.stddev / 2.0;
    EXPECT_DOUBLE_EQ(r.threshold.lo, 2.5 / 16.0 - half);
    EXPECT_DOUBLE_EQ(r.threshold.hi, 2.5 / 16.0 + half);
    // The t quantile: table up to 30 degrees of freedom, a series beyond that meets it.
    EXPECT_NEAR(SweepTotals::StudentT975(31), 2.039513446, 1e-6);
    EXPECT_NEAR(SweepTotals::StudentT975(120), 1.979930405, 1e-7);
    EXPECT_NEAR(SweepTotals::StudentT975(1000000), 1.9599663, 1e-7);
}

// The susceptibility is the ratio of two means, its error from the spread of both and their
// covariance: with the denominator fixed it is the numerator's error scaled; with the two
// proportional it has no error at all; with no other cluster it is 0.
TEST(PercolationSweep, SusceptibilityIsARatioOfMeans) {
    SweepTotals fixed(1), proportional(1), none(1);
    for (std::uint64_t k = 1; k <= 4; ++k) {
        SweepTotals::State s;
        s.largest = 10;
        s.occupied = 14;  // 4 points outside the largest cluster
        s.others = 4 * k;
        fixed.Add(0, s);
        s.occupied = 10 + k;
        s.others = 3 * k;
        proportional.Add(0, s);
        s.occupied = 10;
        s.others = 0;
        none.Add(0, s);
    }
    for (SweepTotals* t : {&fixed, &proportional, &none})
        for (int k = 0; k < 4; ++k) t->AddRealisation(false, 0);
    const auto chi = [](const SweepTotals& t) {
        return t.Result({0.5}, 20).points[0].susceptibility;
    };
    EXPECT_DOUBLE_EQ(chi(fixed).mean, 2.5);
    EXPECT_DOUBLE_EQ(chi(fixed).se, std::sqrt(5.0 / 3.0) / 2.0);
    EXPECT_DOUBLE_EQ(chi(proportional).mean, 3.0);
    EXPECT_NEAR(chi(proportional).se, 0.0, 1e-12);
    EXPECT_EQ(chi(none).mean, 0.0);
    EXPECT_EQ(chi(none).se, 0.0);
}

TEST(PercolationSweep, TinySpreadNextToALargeMeanKeepsItsDigits) {
    // Words near 2^32 differing by one: the spread must not vanish in rounding.
    double mean = 0, stddev = 0;
    const SweepTotals::Wide a = 4294967290u, b = 4294967291u;
    SweepTotals::MeanAndDeviation(a + b, a * a + b * b, 2, mean, stddev);
    EXPECT_DOUBLE_EQ(stddev, std::sqrt(0.5));
}

TEST(PercolationSweep, Grids) {
    EXPECT_EQ(SweepSettings::EvenGrid(5), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    EXPECT_TRUE(SweepSettings::EvenGrid(1).empty());
    const auto range = SweepSettings::RangeGrid(0.55, 0.65, 0.01);
    ASSERT_EQ(range.size(), 11u);
    EXPECT_EQ(range[3], 0.58);
    EXPECT_EQ(range.back(), 0.65);
    EXPECT_EQ(SweepSettings::RangeGrid(0.5, 0.5, 0.1), std::vector<double>{0.5});
    EXPECT_TRUE(SweepSettings::RangeGrid(0.6, 0.5, 0.1).empty());
    EXPECT_TRUE(SweepSettings::RangeGrid(0.1, 1.5, 0.1).empty());
    EXPECT_TRUE(SweepSettings::RangeGrid(0.1, 0.5, 0.0).empty());
    SweepSettings s = Settings(kSquare, 10, false, 1, 0, {0.5, 0.4});
    EXPECT_FALSE(s.Problem().empty());
    s.grid = {0.4, 0.5};
    EXPECT_TRUE(s.Problem().empty());
    s.runs = 0;
    EXPECT_FALSE(s.Problem().empty());
}

namespace {
class Canceller : public Progress {
  public:
    void Reached(std::int64_t done, std::int64_t total) override {
        last = done;
        EXPECT_EQ(total, 400);
    }
    bool StopRequested() override { return true; }
    std::int64_t last = -1;
};
}  // namespace

TEST(PercolationSweep, CancelLeavesTotalsAndMemoryGuardRefuses) {
    const SweepSettings s = Settings(kSquare, 300, false, 400, 1, SweepSettings::EvenGrid(11));
    PercolationSweep sweep(s);
    SweepTotals totals(s.grid.size());
    Canceller observer;
    EXPECT_EQ(sweep.Run(totals, &observer), PercolationSweep::Status::Cancelled);
    EXPECT_EQ(totals.Runs(), 0);
    EXPECT_LT(observer.last, 400);

    EXPECT_LE(sweep.BytesPerElement(), 16.0);
    // A thread holds its realisation and its totals at every p of the grid.
    EXPECT_EQ(sweep.BytesPerThread() - sweep.BytesPerRealisation(),
              11 * (sizeof(SweepTotals::Point) + sizeof(SweepTotals::State)));
    MemoryProbe::SetSource([&] { return sweep.BytesPerThread() - 1; });
    EXPECT_EQ(sweep.Run(totals), PercolationSweep::Status::NoMemory);
    MemoryProbe::SetSource([&] { return sweep.BytesPerThread() + 1; });
    SweepSettings small = s;
    small.runs = 3;
    PercolationSweep limited(small);
    EXPECT_EQ(limited.Run(totals), PercolationSweep::Status::Done);
    EXPECT_EQ(limited.ThreadsUsed(), 1);
    // What the caller reserves for its results is counted before any work.
    limited.ReserveBytes(2);
    EXPECT_EQ(limited.BytesNeeded(), limited.BytesPerThread() + 2);
    EXPECT_EQ(limited.Run(totals), PercolationSweep::Status::NoMemory);
    EXPECT_EQ(totals.Runs(), 3);
    MemoryProbe::SetSource({});
}

// The mean first crossing of modest lattices against the published thresholds. Triangular
// rows lie sqrt(3)/2 apart and the honeycomb's brick wall is wider than tall, so those
// lattices cross top to bottom a little early; the shift shrinks like N^-3/4 (bench_sweep
// prints the deviations for larger sweeps).
TEST(PercolationSweep, ThresholdsAgreeWithPublishedValues) {
    struct Published {
        int kind;
        bool bonds;
        double pc;
    };
    const Published published[] = {
        {kSquare, false, 0.592746},    {kSquare, true, 0.5},          {kTriangular, false, 0.5},
        {kTriangular, true, 0.347296}, {kHoneycomb, false, 0.697043}, {kHoneycomb, true, 0.652704},
    };
    const int n = 64;
    const int runs = 300;
    const double finiteSize = 0.2 * std::pow(n, -0.75);
    for (const Published& c : published) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " bonds " << c.bonds);
        SweepSettings s = Settings(c.kind, n, c.bonds, runs, 20261215, {c.pc});
        s.threads = 0;
        const SweepResult r = Sweep(s);
        const double se = r.threshold.stddev / std::sqrt(double{runs});
        EXPECT_NEAR(r.threshold.mean, c.pc, 4.0 * se + finiteSize);
        EXPECT_GT(r.points[0].spanTb.mean, 0.2);
        EXPECT_LT(r.points[0].spanTb.mean, 0.8);
    }
}
