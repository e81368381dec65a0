// Pictures of N = 1000 (or the size given) for square bonds, square sites with dual faces,
// triangular bonds, honeycomb sites and honeycomb sites with dual faces, in colour and in
// value display: the run's own time, the time to fill the picture's bytes, and
// PictureRenderer::Render drawn through QPainter element by element (the drawing before the
// stamps) and with stamps, side by side, with the peak memory; then the picture drawn band by
// band straight into a BMP and a PNG file (ImageFileWriter::WritePicture, as zorvi-cli picture
// writes them), whose times include the encoding and the writing.
//
//   bench_picture [N] [threads] [name part] [colour|value] [unit length] [both|stamp] [band rows]
//   threads 0 (default): one per core; "stamp" leaves out the slow QPainter drawing; band rows
//   of the files, 0 (default): about 8 MiB
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchTiming.h"
#include "engine/document/CZorviDoc.h"
#include "engine/lattice/StatusReporter.h"
#include "engine/system/MemorySettingsStore.h"
#include "render/ImageFileWriter.h"
#include "render/LatticeGeometry.h"
#include "render/LatticePainter.h"
#include "render/PictureRenderer.h"
#include "render/ViewSettings.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace zorvi;

using bench::CpuSeconds;

// Wall-clock and processor time (all threads) since the last lap.
struct Timing {
    double wall, cpu;
};
class Timer {
  public:
    Timing Lap() {
        const auto now = Clock::now();
        const double cpu = CpuSeconds();
        const Timing t{std::chrono::duration<double>(now - wall_).count(), cpu - cpu_};
        wall_ = now;
        cpu_ = cpu;
        return t;
    }

  private:
    Clock::time_point wall_ = Clock::now();
    double cpu_ = CpuSeconds();
};

double PeakMegabytes() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// What a status bar costs: the rule of StepProgress, no painting.
class CountingStatus : public StatusReporter {
  public:
    void SetStatusText(const std::string&) override {}
    void ResetProgress() override { position = 0; }
    void StepProgress(std::int64_t i, std::int64_t total) override {
        if (total > 100 && i % (total / 100) == 0 && position < 100) ++position;
    }
    int position = 0;
};

struct Case {
    const char* name;
    zorvi::LatticeKind kind;
    int mode;
    double p;
    int dual;
};

struct Options {
    int n = 1000;
    int threads = 0;
    int unitLength = 0;  // 0: the default
    bool reference = true;
};

// Each case runs in a child process so that its peak memory is its own.
void RunCase(const Case& c, int values, const Options& o, int argc, char** argv) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        MemorySettingsStore store;
        CZorviDoc doc(store, nullptr, nullptr);
        doc.params.Size.SetInt(o.n);
        doc.params.LatticeType.SetInt(c.kind);
        doc.params.Mode.SetInt(c.mode);
        doc.params.Prob.SetReal(nullptr, c.p);
        doc.SetSeedSource([] { return 20261215u; });
        doc.seed = doc.ReseedGenerator();
        Timer timer;
        if (!doc.RunSimulation()) _exit(1);
        const Timing run = timer.Lap();
        ViewSettings settings;
        settings.Set(ViewSettings::kDrawDual, c.dual);
        settings.Set(ViewSettings::kShowProbability, values);
        if (o.unitLength > 0) settings.Set(ViewSettings::kUnitLength, o.unitLength);
        PictureRenderer::SetThreads(o.threads);
        CountingStatus status;
        LatticeGeometry g;
        LatticePainter::ComputeGeometry(g, doc, settings);
        // Filling the bytes of a picture of the same size, allocated as the pictures are: the
        // floor of any drawing.
        timer.Lap();
        {
            QImage bytes = PictureRenderer::Allocate(g.W, g.H);
            bytes.fill(QColor(254, 255, 254));
        }
        const Timing fill = timer.Lap();
        Timing before{-1, -1};
        if (o.reference) {
            PictureRenderer::SetStamping(false);
            timer.Lap();
            QImage image = PictureRenderer::Render(doc, settings, g, &status);
            before = timer.Lap();
            if (image.isNull()) _exit(2);
        }
        PictureRenderer::SetStamping(true);
        timer.Lap();
        QImage image = PictureRenderer::Render(doc, settings, g, &status);
        const Timing after = timer.Lap();
        if (image.isNull()) _exit(2);
        image = QImage();
        // The files, drawn band by band as zorvi-cli picture writes them.
        const QTemporaryDir dir;
        Timing files[2];
        for (int k = 0; k < 2; ++k) {
            const QString path = dir.filePath(k == 0 ? "p.bmp" : "p.png");
            timer.Lap();
            if (!ImageFileWriter::WritePicture(doc, settings, g, 0, 0, path, k == 0 ? "bmp" : "png",
                                               &status, nullptr))
                _exit(3);
            files[k] = timer.Lap();
            QFile::remove(path);
        }
        std::printf(
            "%-27s %-6s %5d x %-5d %7.2f %7.2f %9.2f %7.2f %6.2f %6.2f %6.2f %6.2f | %6.2f %6.2f "
            "%6.2f %6.2f %6.2f %6.2f %7.0f\n",
            c.name, values ? "value" : "colour", g.W, g.H, run.wall, fill.wall, before.wall,
            after.wall, files[0].wall, files[1].wall, after.wall / run.wall, after.wall / fill.wall,
            run.cpu, fill.cpu, before.cpu, after.cpu, files[0].cpu, files[1].cpu, PeakMegabytes());
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("%-27s failed (status %d)\n", c.name, status);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (argc > 1) o.n = std::atoi(argv[1]);
    if (argc > 2) o.threads = std::atoi(argv[2]);
    const std::string only = argc > 3 ? argv[3] : "";  // a part of the case names, e.g. "honeycomb"
    const std::string display = argc > 4 ? argv[4] : "";  // colour or value
    if (argc > 5) o.unitLength = std::atoi(argv[5]);
    if (argc > 6) o.reference = std::string(argv[6]) != "stamp";
    if (argc > 7) PictureRenderer::SetBandRows(std::atoi(argv[7]));
    const Case cases[] = {
        {"square bonds", zorvi::kSquare, 1, 0.5, 0},
        {"square sites, dual faces", zorvi::kSquare, 0, 0.5927, 1},
        {"triangular bonds", zorvi::kTriangular, 1, 0.35, 0},
        {"honeycomb sites", zorvi::kHoneycomb, 0, 0.70, 0},
        {"honeycomb sites, dual faces", zorvi::kHoneycomb, 0, 0.70, 1},
    };
    std::printf(
        "N = %d, unit length %d (0: default), drawing threads %d (0: one per core)\n"
        "run = the run's own time; fill = filling the picture's bytes; QPainter = the picture\n"
        "drawn element by element through QPainter (before); stamp = with stamps (now);\n"
        "bmp, png = drawn band by band into the file; /run, /fill = stamp over run and over fill;\n"
        "after | the processor times (all threads)\n",
        o.n, o.unitLength, o.threads);
    std::printf("%-27s %-6s %13s %7s %7s %9s %7s %6s %6s %6s %6s | %6s %6s %6s %6s %6s %6s %7s\n",
                "picture", "show", "size", "run s", "fill s", "QPainter s", "stamp s", "bmp s",
                "png s", "/run", "/fill", "run", "fill", "QPaint", "stamp", "bmp", "png",
                "peak MB");
    for (int values : {0, 1}) {
        if (!display.empty() && display != (values ? "value" : "colour")) continue;
        for (const Case& c : cases)
            if (std::string(c.name).find(only) != std::string::npos)
                RunCase(c, values, o, argc, argv);
    }
    return 0;
}
