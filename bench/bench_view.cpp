// Fit mode's paint: a picture of N = 2000 (or the size given) square bonds shown in a window of
// 1280 x 900 (or the size given), as the window used to paint it (a bilinear stretch of the
// whole picture at every paint) and as it paints it now (the picture reduced once by area
// averages, then a copy of the window-sized result at every paint). The two ways alternate in
// the same minutes; each line gives wall and processor time, and the time to read the
// picture's bytes once as the reference of what the machine gives at that moment.
//
//   bench_view [N] [width] [height] [rounds]

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "BenchTiming.h"
#include "engine/document/CZorviDoc.h"
#include "engine/system/MemorySettingsStore.h"
#include "render/ImageReducer.h"
#include "render/LatticeGeometry.h"
#include "render/PictureRenderer.h"
#include "render/ViewSettings.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace zorvi;

using bench::CpuSeconds;

struct Timing {
    double wall, cpu;
};

template <class F>
Timing Measure(F&& f) {
    const auto wall = Clock::now();
    const double cpu = CpuSeconds();
    f();
    return {std::chrono::duration<double>(Clock::now() - wall).count() * 1e3,
            (CpuSeconds() - cpu) * 1e3};
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int width = argc > 2 ? std::atoi(argv[2]) : 1280;
    const int height = argc > 3 ? std::atoi(argv[3]) : 900;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    MemorySettingsStore store;
    CZorviDoc doc(store, nullptr, nullptr);
    doc.params.Size.SetInt(n);
    doc.params.SetElements(Percolation::Bond);
    doc.params.Prob.SetReal(nullptr, 0.5);
    doc.SetSeedSource([] { return 20261216u; });
    doc.seed = doc.ReseedGenerator();
    if (!doc.RunSimulation()) return 1;
    ViewSettings settings;
    LatticeGeometry g;
    const QImage picture = PictureRenderer::Render(doc, settings, g, nullptr);
    if (picture.isNull()) return 2;
    std::printf("square bonds N = %d, picture %d x %d, window %d x %d; times in ms\n", n,
                picture.width(), picture.height(), width, height);
    std::printf("%-5s %-22s %-22s %-22s %-22s\n", "round", "read picture (ref)", "bilinear paint",
                "area reduce (1st)", "later paint");
    QImage window(width, height, QImage::Format_RGB32);
    for (int r = 0; r < rounds; ++r) {
        volatile std::uint64_t sink = 0;
        const Timing read = Measure([&] {
            std::uint64_t s = 0;
            for (int y = 0; y < picture.height(); ++y) {
                const uchar* line = picture.constScanLine(y);
                s += std::accumulate(line, line + picture.bytesPerLine(), std::uint64_t{0});
            }
            sink = s;
        });
        const Timing bilinear = Measure([&] {
            QPainter p(&window);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(window.rect(), picture);
        });
        QImage reduced;
        const Timing reduce =
            Measure([&] { reduced = ImageReducer::Reduce(picture, window.size()); });
        const Timing paint = Measure([&] {
            QPainter p(&window);
            p.drawImage(QPoint(0, 0), reduced);
        });
        std::printf(
            "%-5d %8.1f (cpu %8.1f) %8.1f (cpu %8.1f) %8.1f (cpu %8.1f) %8.1f (cpu %8.1f)\n", r,
            read.wall, read.cpu, bilinear.wall, bilinear.cpu, reduce.wall, reduce.cpu, paint.wall,
            paint.cpu);
    }
    return 0;
}
