// What a statistics sweep costs next to a run, and how its threshold estimates compare with
// the published thresholds.
//
//   bench_sweep [N] [realisations] [threshold N] [threshold realisations] [bond N]
//               [bond realisations]
//
// First, for square sites and triangular bonds at N (default 1000): seconds of one run
// (best of three, one labelling thread and all cores), seconds per realisation of a sweep
// over 101 values of p (best of three sweeps of the given number of realisations, default 4,
// on one thread) and their ratio, and the sweep's memory per lattice element. The same
// ratio follows in processor time (the run on one thread against the sweep), which a
// loaded machine disturbs far less than the wall clock. Last, as a user runs both with their
// defaults: seconds per realisation of the sweep on all cores (one realisation per thread)
// against the run on all cores (one band per core).
// Then: top-bottom threshold estimates for the six lattice-kind pairs with published
// thresholds (default N = 128, 400 realisations), with the deviation from the published
// value in standard errors of the mean.
// Last, bond sweeps on the square, triangular and honeycomb lattices (default N = 128, 500
// realisations, one thread) against a plain Newman-Ziff reference that shuffles the bonds with
// the same words and opens them until top and bottom first join: the sweep for the threshold
// alone (one p, at the threshold) and over 101 values of p, each alternately with the
// reference three times (best of three), processor and wall time, and their ratios to it.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "BenchTiming.h"
#include "cli/CliHost.h"
#include "engine/document/CZorviDoc.h"
#include "engine/lattice/LatticeLayout.h"
#include "engine/lattice/RandomSource.h"
#include "engine/sweep/PercolationSweep.h"
#include "engine/system/MemorySettingsStore.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a) {
    return std::chrono::duration<double>(Clock::now() - a).count();
}

using bench::CpuSeconds;

using bench::Cost;

Cost RunSeconds(zorvi::LatticeKind kind, bool bonds, int n, double p, int threads) {
    Cost best;
    for (int k = 0; k < 3; ++k) {
        zorvi::MemorySettingsStore store;
        zorvi::cli::CliHost host;
        zorvi::CZorviDoc doc(store, &host, &host);
        doc.params.Size.SetInt(n);
        doc.params.LatticeType.SetInt(kind);
        doc.params.SetElements(bonds ? zorvi::Percolation::Bond : zorvi::Percolation::Site);
        doc.params.Prob.SetReal(nullptr, p);
        doc.SetThreads(threads);
        doc.SetSeedSource([k] { return 1000u + static_cast<std::uint32_t>(k); });
        const auto start = Clock::now();
        const double cpu = CpuSeconds();
        if (!doc.OnNewDocument()) std::exit(1);
        best.wall = std::min(best.wall, Seconds(start));
        best.cpu = std::min(best.cpu, CpuSeconds() - cpu);
    }
    return best;
}

// Seconds per realisation of a sweep over 101 values of p on the given number of threads
// (0: one per core), best of three sweeps; wall and processor time.
struct SweepCost {
    Cost cost;
    long long elements = 0;
    double bytesPerElement = 0;
};

SweepCost SweepSeconds(zorvi::LatticeKind kind, bool bonds, int n, int runs, int threads) {
    zorvi::SweepSettings s;
    s.kind = kind;
    s.bonds = bonds;
    s.n = n;
    s.runs = runs;
    s.seed = 1000;
    s.grid = zorvi::SweepSettings::EvenGrid(101);
    s.threads = threads;
    zorvi::PercolationSweep sweep(s);
    SweepCost best;
    best.elements = static_cast<long long>(sweep.Elements());
    best.bytesPerElement = sweep.BytesPerElement();
    for (int k = 0; k < 3; ++k) {
        zorvi::SweepResult r;
        const auto start = Clock::now();
        const double cpu = CpuSeconds();
        if (sweep.Run(r) != zorvi::PercolationSweep::Status::Done) std::exit(1);
        best.cost.wall = std::min(best.cost.wall, Seconds(start) / runs);
        best.cost.cpu = std::min(best.cost.cpu, (CpuSeconds() - cpu) / runs);
    }
    return best;
}

void CostCase(zorvi::LatticeKind kind, bool bonds, int n, int runs, double p) {
    const SweepCost sweep = SweepSeconds(kind, bonds, n, runs, 1);
    const Cost best = sweep.cost;
    const Cost wide = SweepSeconds(kind, bonds, n, runs, 0).cost;
    const Cost one = RunSeconds(kind, bonds, n, p, 1);
    const Cost all = RunSeconds(kind, bonds, n, p, 0);
    std::printf(
        "| %-10s | %-4s | %5d | %10lld | %8.4f | %8.4f | %10.4f | %5.2f | %5.2f | %8.4f | %8.4f "
        "| %5.2f | %9.4f | %7.2f | %5.2f |\n",
        zorvi::LatticeName(kind), bonds ? "bond" : "site", n, sweep.elements, one.wall, all.wall,
        best.wall, best.wall / one.wall, best.wall / all.wall, one.cpu, best.cpu,
        best.cpu / one.cpu, wide.wall, wide.wall / all.wall, sweep.bytesPerElement);
}

void ThresholdCase(zorvi::LatticeKind kind, bool bonds, int n, int runs, double published) {
    zorvi::SweepSettings s;
    s.kind = kind;
    s.bonds = bonds;
    s.n = n;
    s.runs = runs;
    s.seed = 20261215;
    s.grid = {published};
    zorvi::PercolationSweep sweep(s);
    zorvi::SweepResult r;
    const auto start = Clock::now();
    if (sweep.Run(r) != zorvi::PercolationSweep::Status::Done) std::exit(1);
    const double se = r.threshold.stddev / std::sqrt(static_cast<double>(runs));
    const double dev = r.threshold.mean - published;
    std::printf(
        "| %-10s | %-4s | %4d | %5d | %8.6f | %8.6f | %8.6f | [%8.6f, %8.6f] | %+9.6f | %+5.2f | "
        "%6.1f |\n",
        zorvi::LatticeName(kind), bonds ? "bond" : "site", n, runs, published, r.threshold.mean, se,
        r.threshold.lo, r.threshold.hi, dev, dev / se, Seconds(start));
}

// A plain Newman-Ziff sweep of bonds: the bond list made once, every realisation shuffled
// (Fisher-Yates, with the words of the generator seeded as a sweep seeds it) and opened in
// that order into a union-find (path compression, union by size) until the top and the bottom
// row first join. Two extra points stand for the top and the bottom row, every point of those
// rows starting as their child.
class PlainBonds {
  public:
    PlainBonds(zorvi::LatticeKind kind, int n) {
        const zorvi::LatticeLayout layout(kind, n, true);
        const std::int32_t width = layout.RowWidth();
        points_ = static_cast<std::uint32_t>(zorvi::LatticeLayout::SiteCount(kind, n));
        ends_.resize(static_cast<std::size_t>(layout.Count()));
        for (std::uint32_t b = 0; b < ends_.size(); ++b) {
            std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            layout.BondEnds(b, x1, y1, x2, y2);
            ends_[b] = {static_cast<std::uint32_t>(y1 * width + x1),
                        static_cast<std::uint32_t>(y2 * width + x2)};
        }
        rowOf_.resize(points_);
        for (std::uint32_t pt = 0; pt < points_; ++pt) {
            const auto y = static_cast<std::int32_t>(pt / static_cast<std::uint32_t>(width));
            rowOf_[pt] = y == 0 ? kBottomRow : (y == n ? kTopRow : 0);
        }
        parent_.resize(points_ + 2);
        size_.resize(points_ + 2);
        order_.resize(ends_.size());
    }

    std::size_t Bonds() const { return ends_.size(); }
    // The number of bonds open when top and bottom first join.
    std::uint32_t Run(std::uint32_t seed) {
        const std::uint32_t top = points_, bottom = points_ + 1;
        for (std::uint32_t pt = 0; pt < points_; ++pt) {
            parent_[pt] = rowOf_[pt] == kTopRow ? top : (rowOf_[pt] == kBottomRow ? bottom : pt);
            size_[pt] = 1;
        }
        parent_[top] = top;
        parent_[bottom] = bottom;
        size_[top] = size_[bottom] = 0;
        for (std::uint32_t pt = 0; pt < points_; ++pt)
            if (parent_[pt] != pt) ++size_[parent_[pt]];
        zorvi::RandomSource random;
        random.Seed(seed);
        const auto count = static_cast<std::uint32_t>(order_.size());
        std::iota(order_.begin(), order_.end(), 0u);
        for (std::uint32_t i = count; i > 1; --i) {
            const auto j = static_cast<std::uint32_t>((std::uint64_t{random.NextWord()} * i) >> 32);
            std::swap(order_[i - 1], order_[j]);
        }
        for (std::uint32_t k = 0; k < count; ++k) {
            const auto [a, b] = ends_[order_[k]];
            std::uint32_t ra = Find(a), rb = Find(b);
            if (ra == rb) continue;
            if (size_[ra] < size_[rb]) std::swap(ra, rb);
            parent_[rb] = ra;
            size_[ra] += size_[rb];
            if (Find(top) == Find(bottom)) return k + 1;
        }
        return count;
    }

  private:
    static constexpr std::uint8_t kTopRow = 1, kBottomRow = 2;
    std::uint32_t Find(std::uint32_t i) {
        std::uint32_t r = i;
        while (parent_[r] != r) r = parent_[r];
        while (parent_[i] != r) {
            const std::uint32_t next = parent_[i];
            parent_[i] = r;
            i = next;
        }
        return r;
    }

    std::uint32_t points_ = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ends_;
    std::vector<std::uint8_t> rowOf_;
    std::vector<std::uint32_t> parent_, size_, order_;
};

void BondCase(zorvi::LatticeKind kind, int n, int runs, double threshold) {
    PlainBonds plain(kind, n);
    Cost ref, one, grid;
    std::uint64_t steps = 0;
    auto sweep = [&](std::vector<double> points, Cost& best) {
        zorvi::SweepSettings s;
        s.kind = kind;
        s.bonds = true;
        s.n = n;
        s.runs = runs;
        s.seed = 1000;
        s.grid = std::move(points);
        s.threads = 1;
        zorvi::PercolationSweep sw(s);
        zorvi::SweepResult r;
        const auto start = Clock::now();
        const double cpu = CpuSeconds();
        if (sw.Run(r) != zorvi::PercolationSweep::Status::Done) std::exit(1);
        best.wall = std::min(best.wall, Seconds(start));
        best.cpu = std::min(best.cpu, CpuSeconds() - cpu);
    };
    for (int k = 0; k < 3; ++k) {
        const auto start = Clock::now();
        const double cpu = CpuSeconds();
        steps = 0;
        for (int r = 0; r < runs; ++r) steps += plain.Run(1000u + static_cast<std::uint32_t>(r));
        ref.wall = std::min(ref.wall, Seconds(start));
        ref.cpu = std::min(ref.cpu, CpuSeconds() - cpu);
        sweep({threshold}, one);
        sweep(zorvi::SweepSettings::EvenGrid(101), grid);
    }
    std::printf(
        "| %-10s | %4d | %5d | %7.4f | %7.4f | %7.4f | %7.4f | %5.2f | %5.2f | %7.4f | %7.4f | "
        "%5.2f | %5.2f | %.4f |\n",
        zorvi::LatticeName(kind), n, runs, ref.cpu, ref.wall, one.cpu, one.wall, one.cpu / ref.cpu,
        one.wall / ref.wall, grid.cpu, grid.wall, grid.cpu / ref.cpu, grid.wall / ref.wall,
        static_cast<double>(steps) / runs / static_cast<double>(plain.Bonds()));
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 4;
    const int tn = argc > 3 ? std::atoi(argv[3]) : 128;
    const int truns = argc > 4 ? std::atoi(argv[4]) : 400;
    std::printf("Cost of a sweep over 101 p values next to one run, seconds\n\n");
    std::printf(
        "| lattice    | kind |     N |   elements | run, 1 t | run, all | sweep/real | x 1 t | x "
        "all | run cpu  | swp cpu  | x cpu | swp, all  | all/all | B/el  |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    if (n > 0) {
        CostCase(zorvi::kSquare, false, n, runs, 0.5927);
        CostCase(zorvi::kTriangular, true, n, runs, 0.3473);
    }
    std::printf("\nTop-bottom threshold against the published value\n\n");
    std::printf(
        "| lattice    | kind |    N |  runs | published | mean     | se       | 95 %% interval     "
        "    | deviation | in se | s      |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    if (tn > 0) {
        using namespace zorvi;
        ThresholdCase(kSquare, false, tn, truns, 0.592746);
        ThresholdCase(kSquare, true, tn, truns, 0.5);
        ThresholdCase(kTriangular, false, tn, truns, 0.5);
        ThresholdCase(kTriangular, true, tn, truns, 0.347296);
        ThresholdCase(kHoneycomb, false, tn, truns, 0.697043);
        ThresholdCase(kHoneycomb, true, tn, truns, 0.652704);
    }
    const int bn = argc > 5 ? std::atoi(argv[5]) : 128;
    const int bruns = argc > 6 ? std::atoi(argv[6]) : 500;
    std::printf(
        "\nBond sweeps on one thread against a plain Newman-Ziff (top-bottom join only), "
        "seconds for all realisations: processor, wall\n\n");
    std::printf(
        "| lattice    |    N |  runs | ref cpu | ref s   | thr cpu | thr s   | x cpu | x s   | "
        "101 cpu | 101 s   | x cpu | x s   | ref p  |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    if (bn > 0) {
        BondCase(zorvi::kSquare, bn, bruns, 0.5);
        BondCase(zorvi::kTriangular, bn, bruns, 0.347296);
        BondCase(zorvi::kHoneycomb, bn, bruns, 0.652704);
    }
    return 0;
}
