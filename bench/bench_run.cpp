// Runs N = 10000 (or the size given) for all eight lattice-kind combinations and prints, for
// each, seconds per stage, the total, peak memory and bytes per element, next to the time
// of the bare draws for the same count (into memory already touched) measured in the same
// run. The percolate stage also pays for the first touch of the fresh arrays, whose cost
// depends on how quickly the kernel hands out huge pages. "cpu s" is the processor time of
// the run on all threads, which a loaded machine disturbs far less than the wall clock.
//
// With --again, each case then runs a second time in the same document, as the desktop
// program does for a new run of the same size, and relabels after a change of p alone.
//
//   bench_run [--again] [N] [lattice bond|site]
//   e.g. bench_run 10000, bench_run --again 4000 triangular bond
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "cli/CliHost.h"
#include "engine/document/CZorviDoc.h"
#include "engine/lattice/LatticeLayout.h"
#include "engine/lattice/RandomSource.h"
#include "engine/system/MemorySettingsStore.h"
#include "engine/system/PageBuffer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a) {
    return std::chrono::duration<double>(Clock::now() - a).count();
}

using bench::CpuSeconds;

double BareDraws(std::int64_t count) {
    zorvi::PageBuffer<std::uint32_t> words;
    words.Allocate(static_cast<std::size_t>(count));
    // Pages touched first: the column shows the generator alone, not the first-touch faults.
    std::fill(words.data(), words.data() + count, 0u);
    zorvi::RandomSource rng;
    const auto start = Clock::now();
    rng.Seed(12345);
    rng.Fill(words.data(), static_cast<std::size_t>(count));
    return Seconds(start);
}

// Each case runs in a child process so that its peak memory is its own.
void RunCase(int n, zorvi::LatticeKind kind, int mode, bool again) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        zorvi::MemorySettingsStore store;
        zorvi::cli::CliHost host;
        zorvi::CZorviDoc doc(store, &host, &host);
        doc.params.Size.SetInt(n);
        doc.params.LatticeType.SetInt(kind);
        doc.params.Mode.SetInt(mode);
        using zorvi::kHoneycomb, zorvi::kTriangular;
        doc.params.Prob.SetReal(nullptr, mode == 1 ? (kind == kTriangular  ? 0.35
                                                      : kind == kHoneycomb ? 0.65
                                                                           : 0.5)
                                                   : (kind == kTriangular  ? 0.5
                                                      : kind == kHoneycomb ? 0.70
                                                                           : 0.5927));
        doc.SetSeedSource([] { return 20261215u; });
        const double cpu0 = CpuSeconds();
        const auto start = Clock::now();
        if (!doc.OnNewDocument()) _exit(1);
        const double total = Seconds(start);
        const double cpu = CpuSeconds() - cpu0;
        std::string stages;
        for (const auto& t : doc.StageTimes()) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s %.3f  ", t.name.c_str(), t.seconds);
            stages += buf;
        }
        std::string repeated;
        if (again) {
            auto run = Clock::now();
            if (!doc.OnNewDocument()) _exit(1);
            const double second = Seconds(run);
            zorvi::SimulationParameters changed = doc.params;
            changed.Prob.SetReal(nullptr, doc.params.P() + 0.01);
            run = Clock::now();
            doc.ApplyParameters(changed, true);
            const double relabel = Seconds(run);
            char buf[96];
            std::snprintf(buf, sizeof buf, "again %.3f  relabel %.3f  ", second, relabel);
            repeated = buf;
        }
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        const double peak = static_cast<double>(ru.ru_maxrss) * 1024.0;
        const double draws = BareDraws(doc.elementCount);
        std::printf("| %-10s | %-4s | %11lld | %6.3f | %6.3f | %7.0f | %5.2f | %6.3f | %s%s|\n",
                    zorvi::LatticeName(kind), mode == 1 ? "bond" : "site",
                    static_cast<long long>(doc.elementCount), total, cpu, peak / 1048576.0,
                    peak / static_cast<double>(doc.elementCount), draws, stages.c_str(),
                    repeated.c_str());
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool again = !args.empty() && args[0] == "--again";
    if (again) args.erase(args.begin());
    const int n = !args.empty() ? std::atoi(args[0].c_str()) : 10000;
    std::printf("N = %d\n", n);
    std::printf(
        "| lattice    | kind | elements    | total s | cpu s | peak MB | B/elem | draws s | stages "
        "(s) |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    if (args.size() > 2) {
        if (const auto kind = zorvi::LatticeKindNamed(args[1]))
            RunCase(n, *kind, args[2] == "bond" ? 1 : 0, again);
        return 0;
    }
    for (zorvi::LatticeKind kind : zorvi::kLatticeKinds)
        for (int mode : {0, 1}) RunCase(n, kind, mode, again);
    return 0;
}
