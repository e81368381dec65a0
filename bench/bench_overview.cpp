// Ctrl+N to the coloured overview: a new run at N = 10000 (or the size given) in the window,
// 1280 x 900 in fit mode, until the overview is painted, for square, triangular and honeycomb
// bonds and honeycomb sites with dual faces. Each line gives the window's process (the run,
// then the overview) beside zorvi-cli run of the same lattice, p and seed in a process of its
// own, as the reference: wall and processor time (all threads) and peak memory (maxrss). The
// two alternate in the same minutes, so that the machine's load falls on both alike.
//
//   bench_overview [N] [rounds] [case name part] [path of zorvi-cli]
//   (zorvi-cli defaults to ../cli/zorvi-cli beside this program's folder)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "BenchWindow.h"
#include "engine/document/CZorviDoc.h"
#include "render/ViewSettings.h"
#include "ui/CMainFrame.h"
#include "ui/CZorviApp.h"
#include "ui/CZorviView.h"

using namespace zorvi;

namespace {

using Clock = std::chrono::steady_clock;
using bench::CpuSeconds;

struct Case {
    const char* name;
    const char* lattice;
    LatticeKind kind;
    Percolation elements;
    double p;
    bool dual;
};

const Case kCases[] = {
    {"square bonds", "square", kSquare, Percolation::Bond, 0.5, false},
    {"triangular bonds", "triangular", kTriangular, Percolation::Bond, 0.35, false},
    {"honeycomb bonds", "honeycomb", kHoneycomb, Percolation::Bond, 0.65, false},
    {"honeycomb dual sites", "honeycomb", kHoneycomb, Percolation::Site, 0.7, true},
};

constexpr unsigned kSeed = 20261216u;

struct Figures {
    double wall = 0, cpu = 0, peakMiB = 0;
    double runWall = 0, runCpu = 0;  // the window's run alone
    int overviewUnit = 0;
};

double Seconds(Clock::time_point a) {
    return std::chrono::duration<double>(Clock::now() - a).count();
}

// zorvi-cli run in a process of its own.
Figures Reference(const std::string& cli, int n, const Case& c) {
    const std::string size = std::to_string(n), prob = std::to_string(c.p),
                      seed = std::to_string(kSeed);
    std::fflush(stdout);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) _exit(9);
        execl(cli.c_str(), cli.c_str(), "run", "--size", size.c_str(), "--lattice", c.lattice,
              "--mode", c.elements == Percolation::Bond ? "bond" : "site", "--prob", prob.c_str(),
              "--seed", seed.c_str(), static_cast<char*>(nullptr));
        _exit(8);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    Figures f;
    f.wall = Seconds(start);
    f.cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
            static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    f.peakMiB = static_cast<double>(ru.ru_maxrss) / 1024.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) f.wall = -1;
    return f;
}

// The window in a process of its own; its figures come back through a pipe.
Figures Window(int n, const Case& c) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int argc = 1;
        char name[] = "bench_overview";
        char* argv[] = {name, nullptr};
        bench::BenchWindow window(argc, argv, n);
        Figures f;
        if (window.Started()) {
            CZorviDoc& doc = window.Doc();
            doc.params.LatticeType.SetInt(c.kind);
            doc.params.SetElements(c.elements);
            doc.params.Prob.SetReal(nullptr, c.p);
            doc.SetSeedSource([] { return kSeed; });
            CZorviView& view = *window.App().Frame().View();
            if (c.dual) {
                ViewSettings copy = view.Settings();
                copy.Set(ViewSettings::kDrawDual, 1);
                view.ApplyViewSettings(copy, true);
            }
            QCoreApplication::processEvents();
            const double cpu0 = CpuSeconds();
            const auto start = Clock::now();
            if (doc.OnNewDocument()) {
                f.runWall = Seconds(start);
                f.runCpu = CpuSeconds() - cpu0;
                // The event loop sleeps while the workers draw, as a window's does: spinning
                // here would add a core's time to the figures and take it from the workers.
                while (view.RebuildPending())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                view.viewport()->repaint();
                f.wall = Seconds(start);
                f.cpu = CpuSeconds() - cpu0;
                f.overviewUnit = view.ShowsOverview() ? view.OverviewUnitLength() : -1;
            }
        }
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        f.peakMiB = static_cast<double>(ru.ru_maxrss) / 1024.0;
        if (write(fds[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    Figures f;
    if (read(fds[0], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) f.wall = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 2;
    const std::string only = argc > 3 ? argv[3] : "";
    std::string cli = argc > 4 ? argv[4] : "";
    if (cli.empty())
        cli = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath().toStdString() +
              "/../cli/zorvi-cli";
    std::printf("N = %d, window 1280 x 900, fit mode; s and MiB\n", n);
    std::printf(
        "| case | round | cli run wall | cpu | peak | window: run wall | run cpu | "
        "to overview wall | cpu | peak | unit | wall x | cpu x | peak + |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (int r = 0; r < rounds; ++r)
        for (const Case& c : kCases) {
            if (!only.empty() && std::string(c.name).find(only) == std::string::npos) continue;
            const Figures ref = Reference(cli, n, c);
            const Figures win = Window(n, c);
            std::printf(
                "| %s | %d | %.2f | %.2f | %.0f | %.2f | %.2f | %.2f | %.2f | %.0f | %d | "
                "%.2f | %.2f | %.0f |\n",
                c.name, r, ref.wall, ref.cpu, ref.peakMiB, win.runWall, win.runCpu, win.wall,
                win.cpu, win.peakMiB, win.overviewUnit, win.wall / ref.wall, win.cpu / ref.cpu,
                win.peakMiB - ref.peakMiB);
            std::fflush(stdout);
        }
    return 0;
}
