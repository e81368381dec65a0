// The value display (確率を表示) in fixed-unit mode as the window draws it: the 512-pixel tiles
// of a first screen of 1280 x 900 at the picture's top left and of one page step down, for
// N = 10000 (or the size given) square bonds at unit length 50 (or the length given). Each
// line gives wall and processor time (all threads); the run's own time is the reference.
//
//   bench_values [N] [unit length]

#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "BenchTiming.h"
#include "engine/document/CZorviDoc.h"
#include "engine/system/MemorySettingsStore.h"
#include "render/LatticeGeometry.h"
#include "render/LatticePainter.h"
#include "render/PictureRenderer.h"
#include "render/ViewSettings.h"

using namespace zorvi;

namespace {

using bench::CpuSeconds;

struct Lap {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    double cpu = CpuSeconds();
    void Print(const char* what) const {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall)
                .count();
        std::printf("%-36s wall %8.0f ms  cpu %8.0f ms\n", what, ms, (CpuSeconds() - cpu) * 1e3);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int unit = argc > 2 ? std::atoi(argv[2]) : 50;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    MemorySettingsStore store;
    CZorviDoc doc(store, nullptr, nullptr);
    doc.params.Size.SetInt(n);
    doc.params.Mode.SetInt(1);
    doc.params.Prob.SetReal(nullptr, 0.5);
    doc.SetSeedSource([] { return 20261216u; });
    doc.seed = doc.ReseedGenerator();
    {
        const Lap lap;
        if (!doc.RunSimulation()) return 1;
        lap.Print("reference: the run");
    }
    ViewSettings settings;
    settings.Set(ViewSettings::kShowProbability, 1);
    settings.Set(ViewSettings::kViewMode, 1);
    settings.Set(ViewSettings::kUnitLength, unit);
    LatticeGeometry g;
    LatticePainter::ComputeGeometry(g, doc, settings);
    std::printf("square bonds N = %d, unit length %d: picture %d x %d\n", n, unit, g.W, g.H);
    constexpr int kTile = 512;
    auto tiles = [&](int top, int bottom) {
        for (int row = top / kTile; row <= (bottom - 1) / kTile; ++row)
            for (int column = 0; column <= (1280 - 1) / kTile; ++column)
                if (PictureRenderer::RenderRect(doc, settings, g,
                                                QRect(column * kTile, row * kTile, kTile, kTile))
                        .isNull())
                    std::exit(2);
    };
    {
        const Lap lap;
        tiles(0, 900);
        lap.Print("first screen (6 tiles)");
    }
    {
        const Lap lap;
        tiles(1024, 1800);  // the tiles a page step from the top brings in
        lap.Print("page step (6 new tiles)");
    }
    return 0;
}
