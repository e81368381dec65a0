// The value display (確率を表示) in fixed-unit mode at N = 10000 (or the size given) square
// bonds, unit length 50 (or the length given), in the program's window of 1280 x 900:
//
// - in the window: from switching the values on to the last tile of the first screen shown,
//   then each of five page steps down (Page Down) to its last new tile shown, each with the
//   longest time the window's event loop went without turning (a timer asks every 5 ms; for
//   the first screen from the moment the setting is stored, which is timed on its own);
// - the drawing alone: the 512-pixel tiles of the first screen and of one page step drawn one
//   after another on this thread (PictureRenderer::RenderRect).
//
// Each line gives wall and processor time (all threads); the run's own time is the reference.
//
//   bench_values [N] [unit length]

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QRect>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

#include "BenchTiming.h"
#include "BenchWindow.h"
#include "engine/document/CZorviDoc.h"
#include "render/LatticeGeometry.h"
#include "render/LatticePainter.h"
#include "render/PictureRenderer.h"
#include "render/ViewSettings.h"
#include "ui/CMainFrame.h"
#include "ui/CZorviApp.h"
#include "ui/CZorviView.h"

using namespace zorvi;

namespace {

using bench::CpuSeconds;

constexpr int kTile = 512;

struct Lap {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    double cpu = CpuSeconds();
    void Print(const char* what, const char* more = "") const {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall)
                .count();
        std::printf("%-34s wall %7.0f ms  cpu %7.0f ms%s\n", what, ms, (CpuSeconds() - cpu) * 1e3,
                    more);
        std::fflush(stdout);
    }
};

// The tiles (column, row) that the view's viewport shows.
std::set<std::pair<int, int>> ShownTiles(CZorviView& view) {
    const QRect shown(view.ViewToPicture({0, 0}), view.viewport()->size());
    const QRect r = shown.intersected(QRect(0, 0, view.Geometry().W, view.Geometry().H));
    std::set<std::pair<int, int>> tiles;
    for (int row = r.top() / kTile; row <= r.bottom() / kTile; ++row)
        for (int column = r.left() / kTile; column <= r.right() / kTile; ++column)
            tiles.emplace(column, row);
    return tiles;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int unit = argc > 2 ? std::atoi(argv[2]) : 50;
    bench::BenchWindow window(argc, argv, n);
    if (!window.Started()) return 1;
    CZorviDoc& doc = window.Doc();
    CZorviView& view = *window.App().Frame().View();
    ViewSettings settings = view.Settings();
    settings.Set(ViewSettings::kViewMode, 1);
    settings.Set(ViewSettings::kUnitLength, unit);
    view.ApplyViewSettings(settings, true);
    {
        const Lap lap;
        if (!doc.OnNewDocument()) return 2;
        lap.Print("reference: the run");
    }
    while (view.RebuildPending()) QCoreApplication::processEvents();
    std::printf("square bonds N = %d, unit length %d: picture %d x %d, viewport %d x %d\n", n, unit,
                view.Geometry().W, view.Geometry().H, view.viewport()->width(),
                view.viewport()->height());
    // The coloured tiles of the run's picture, drawn before anything is timed (a second is
    // ample).
    {
        QElapsedTimer settle;
        settle.start();
        view.viewport()->update();
        while (settle.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    // The event loop's longest gap between two ticks of a 5 ms timer, from Reset on.
    QElapsedTimer loop;
    qint64 last = 0, longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = loop.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    auto reset = [&] {
        loop.start();
        last = 0;
        longest = 0;
    };
    tick.start(5);
    // Turns the event loop until `count` more tiles have been drawn, then the stall so far.
    auto waitForTiles = [&](int base, int count) {
        while (view.TilesDrawn() < base + count)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The last tile's paint.
        QCoreApplication::processEvents();
        longest = std::max(longest, loop.elapsed() - last);
        char more[64];
        std::snprintf(more, sizeof more, "  longest stall %4lld ms  (%d tiles)",
                      static_cast<long long>(longest), count);
        return std::string(more);
    };

    {
        settings = view.Settings();
        settings.Set(ViewSettings::kShowProbability, 1);
        const int base = view.TilesDrawn();
        const Lap lap;
        // Storing the setting writes the settings file: timed apart from the event loop.
        view.ApplyViewSettings(settings, true);
        lap.Print("window: the setting applied");
        reset();
        while (view.RebuildPending()) QCoreApplication::processEvents();
        const std::string more = waitForTiles(base, static_cast<int>(ShownTiles(view).size()));
        lap.Print("window: first screen", more.c_str());
    }
    for (int step = 1; step <= 5; ++step) {
        const auto before = ShownTiles(view);
        const int base = view.TilesDrawn();
        reset();
        const Lap lap;
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(&view, &key);
        int fresh = 0;
        for (const auto& t : ShownTiles(view)) fresh += before.count(t) == 0 ? 1 : 0;
        const std::string more = waitForTiles(base, fresh);
        char what[40];
        std::snprintf(what, sizeof what, "window: page step %d", step);
        lap.Print(what, more.c_str());
    }
    tick.stop();

    // The drawing alone, tile after tile on this thread.
    LatticeGeometry g;
    LatticePainter::ComputeGeometry(g, doc, view.Settings());
    auto tiles = [&](int top, int bottom) {
        for (int row = top / kTile; row <= (bottom - 1) / kTile; ++row)
            for (int column = 0; column <= (1280 - 1) / kTile; ++column)
                if (PictureRenderer::RenderRect(doc, view.Settings(), g,
                                                QRect(column * kTile, row * kTile, kTile, kTile))
                        .isNull())
                    std::exit(3);
    };
    {
        const Lap lap;
        tiles(0, 900);
        lap.Print("drawing: first screen (6 tiles)");
    }
    {
        const Lap lap;
        tiles(1024, 1800);  // the tiles a page step from the top brings in
        lap.Print("drawing: page step (6 new tiles)");
    }
    return 0;
}
