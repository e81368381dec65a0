// What a statistics sweep costs next to a run, and how its threshold estimates compare with
// the published thresholds.
//
//   bench_sweep [N] [realisations] [threshold N] [threshold realisations]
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

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "BenchTiming.h"
#include "cli/CliHost.h"
#include "engine/document/CZorviDoc.h"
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
    return 0;
}
