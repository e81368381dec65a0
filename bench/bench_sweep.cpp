// What a statistics sweep costs next to a run, and how its threshold estimates compare with
// the published thresholds.
//
//   bench_sweep [N] [realisations] [threshold N] [threshold realisations]
//
// Part 1, for square sites and triangular bonds at N (default 1000): seconds of one run
// (best of three, one labelling thread and all cores), seconds per realisation of a sweep
// over 101 values of p (best of three sweeps of the given number of realisations, default 4,
// on one thread) and their ratio, and the sweep's memory per lattice element.
// Part 2: top-bottom threshold estimates for the six lattice-kind pairs with published
// thresholds (default N = 128, 400 realisations), with the deviation from the published
// value in standard errors of the mean.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "CZorviDoc.h"
#include "CliHost.h"
#include "MemorySettingsStore.h"
#include "PercolationSweep.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a) {
    return std::chrono::duration<double>(Clock::now() - a).count();
}

const char* const kKinds[] = {"square", "carpet", "triangular", "honeycomb"};

double RunSeconds(int kind, bool bonds, int n, double p, int threads) {
    double best = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 3; ++k) {
        zorvi::MemorySettingsStore store;
        zorvi::cli::CliHost host;
        zorvi::CZorviDoc doc(store, &host, &host);
        doc.params.Size.SetInt(n);
        doc.params.LatticeType.SetInt(kind);
        doc.params.Mode.SetInt(bonds ? 1 : 0);
        doc.params.Prob.SetReal(nullptr, p);
        doc.SetThreads(threads);
        doc.SetSeedSource([k] { return 1000u + static_cast<std::uint32_t>(k); });
        const auto start = Clock::now();
        if (!doc.OnNewDocument()) std::exit(1);
        best = std::min(best, Seconds(start));
    }
    return best;
}

void CostCase(int kind, bool bonds, int n, int runs, double p) {
    zorvi::SweepSettings s;
    s.kind = kind;
    s.bonds = bonds;
    s.n = n;
    s.runs = runs;
    s.seed = 1000;
    s.grid = zorvi::SweepSettings::EvenGrid(101);
    s.threads = 1;
    zorvi::PercolationSweep sweep(s);
    double best = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 3; ++k) {
        zorvi::SweepResult r;
        const auto start = Clock::now();
        if (sweep.Run(r) != zorvi::PercolationSweep::Status::Done) std::exit(1);
        best = std::min(best, Seconds(start) / runs);
    }
    const double one = RunSeconds(kind, bonds, n, p, 1);
    const double all = RunSeconds(kind, bonds, n, p, 0);
    std::printf(
        "| %-10s | %-4s | %5d | %10lld | %8.4f | %8.4f | %10.4f | %5.2f | %5.2f | %5.2f |\n",
        kKinds[kind], bonds ? "bond" : "site", n, static_cast<long long>(sweep.Elements()), one,
        all, best, best / one, best / all, sweep.BytesPerElement());
}

void ThresholdCase(int kind, bool bonds, int n, int runs, double published) {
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
        kKinds[kind], bonds ? "bond" : "site", n, runs, published, r.threshold.mean, se,
        r.threshold.lo, r.threshold.hi, dev, dev / se, Seconds(start));
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 4;
    const int tn = argc > 3 ? std::atoi(argv[3]) : 128;
    const int truns = argc > 4 ? std::atoi(argv[4]) : 400;
    std::printf("Cost of a sweep (101 p values, one thread) next to one run, seconds\n\n");
    std::printf(
        "| lattice    | kind |     N |   elements | run, 1 t | run, all | sweep/real | x 1 t | x "
        "all | B/el  |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    if (n > 0) {
        CostCase(0, false, n, runs, 0.5927);
        CostCase(2, true, n, runs, 0.3473);
    }
    std::printf("\nTop-bottom threshold against the published value\n\n");
    std::printf(
        "| lattice    | kind |    N |  runs | published | mean     | se       | 95 %% interval     "
        "    | deviation | in se | s      |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    if (tn > 0) {
        ThresholdCase(0, false, tn, truns, 0.592746);
        ThresholdCase(0, true, tn, truns, 0.5);
        ThresholdCase(2, false, tn, truns, 0.5);
        ThresholdCase(2, true, tn, truns, 0.347296);
        ThresholdCase(3, false, tn, truns, 0.697043);
        ThresholdCase(3, true, tn, truns, 0.652704);
    }
    return 0;
}
