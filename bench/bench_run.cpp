// Runs N = 10000 (or the size given) for all eight lattice-kind combinations and prints, for
// each, seconds per stage, the total, peak memory and bytes per element, next to the time
// of the bare draws for the same count (into memory already touched) measured in the same
// run. The percolate stage also pays for the first touch of the fresh arrays, whose cost
// depends on how quickly the kernel hands out huge pages.
//
//   bench_run [N] [lattice bond|site]...   e.g. bench_run 10000, bench_run 4000 triangular bond
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CZorviDoc.h"
#include "CliHost.h"
#include "LatticeLayout.h"
#include "MemorySettingsStore.h"
#include "PageBuffer.h"
#include "RandomSource.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a) {
    return std::chrono::duration<double>(Clock::now() - a).count();
}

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
void RunCase(int n, int kind, int mode) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        zorvi::MemorySettingsStore store;
        zorvi::cli::CliHost host;
        zorvi::CZorviDoc doc(store, &host, &host);
        doc.params.Size.SetInt(n);
        doc.params.LatticeType.SetInt(kind);
        doc.params.Mode.SetInt(mode);
        doc.params.Prob.SetReal(nullptr, mode == 1 ? (kind == 2   ? 0.35
                                                      : kind == 3 ? 0.65
                                                                  : 0.5)
                                                   : (kind == 2   ? 0.5
                                                      : kind == 3 ? 0.70
                                                                  : 0.5927));
        doc.SetSeedSource([] { return 20261215u; });
        const auto start = Clock::now();
        if (!doc.OnNewDocument()) _exit(1);
        const double total = Seconds(start);
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        const double peak = static_cast<double>(ru.ru_maxrss) * 1024.0;
        std::string stages;
        for (const auto& t : doc.StageTimes()) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s %.3f  ", t.name.c_str(), t.seconds);
            stages += buf;
        }
        const double draws = BareDraws(doc.elementCount);
        static const char* kinds[] = {"square", "carpet", "triangular", "honeycomb"};
        std::printf("| %-10s | %-4s | %11lld | %6.3f | %7.0f | %5.2f | %6.3f | %s|\n", kinds[kind],
                    mode == 1 ? "bond" : "site", static_cast<long long>(doc.elementCount), total,
                    peak / 1048576.0, peak / static_cast<double>(doc.elementCount), draws,
                    stages.c_str());
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    std::printf("N = %d\n", n);
    std::printf(
        "| lattice    | kind | elements    | total s | peak MB | B/elem | draws s | stages (s) "
        "|\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    if (argc > 3) {
        static const char* names[] = {"square", "carpet", "triangular", "honeycomb"};
        for (int k = 0; k < 4; ++k)
            if (argv[2] == std::string(names[k]))
                RunCase(n, k, argv[3] == std::string("bond") ? 1 : 0);
        return 0;
    }
    for (int kind = 0; kind < 4; ++kind)
        for (int mode : {0, 1}) RunCase(n, kind, mode);
    return 0;
}
