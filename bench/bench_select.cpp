// Click-select over a lattice of N = 10000 (or the size given) square bonds at p = 0.5 in fit
// mode, 1280 x 900: wall and processor time (all threads, the cluster walk included) from the
// click to the repainted window, for a first selection, a move to another cluster and clearing
// it; beside them, as the reference, the same picture drawn whole again, as every selection
// change did before it was brought into the held picture in place.
//
//   bench_select [N]

#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "BenchTiming.h"
#include "BenchWindow.h"
#include "engine/document/CZorviDoc.h"
#include "engine/labelling/ClusterFinder.h"
#include "engine/labelling/ElementSet.h"
#include "engine/lattice/Lattice.h"
#include "ui/CMainFrame.h"
#include "ui/CZorviApp.h"
#include "ui/CZorviView.h"

using namespace zorvi;

namespace {

using bench::CpuSeconds;

void Time(const char* what, const std::function<void()>& step) {
    const double cpu = CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    step();
    std::printf("%-44s wall %6.0f ms  cpu %6.0f ms\n", what,
                static_cast<double>(clock.nsecsElapsed()) / 1e6, (CpuSeconds() - cpu) * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    bench::BenchWindow window(argc, argv, n);
    if (!window.Started()) return 1;
    CZorviApp& app = window.App();
    CZorviDoc& doc = window.Doc();
    if (!doc.OnNewDocument()) return 2;
    CZorviView& view = *app.Frame().View();
    while (view.RebuildPending()) QCoreApplication::processEvents();
    QWidget* vp = view.viewport();
    vp->repaint();
    if (view.ShowsOverview())
        std::printf("square bonds N = %d, overview at unit length %d\n", n,
                    view.OverviewUnitLength());
    else
        std::printf("square bonds N = %d, picture %d x %d\n", n, view.CachedImage()->width(),
                    view.CachedImage()->height());

    // Two clusters of a few thousand bonds under points of the window.
    const Lattice& l = doc.lattice();
    std::vector<QPoint> points;
    std::vector<std::int64_t> sizes;
    ElementSet first;
    for (int y = 20; y < vp->height() && points.size() < 2; y += 37)
        for (int x = 20; x < vp->width() && points.size() < 2; x += 37) {
            const std::int64_t e = view.ElementAt({x, y});
            if (e < 0 || !l.IsOpen(e) || (!points.empty() && first.Test(e))) continue;
            ElementSet members;
            const ClusterInfo info = ClusterFinder::Find(l, e, members);
            if (info.size < 1000 || info.size > 20000) continue;
            if (points.empty()) first = std::move(members);
            points.emplace_back(x, y);
            sizes.push_back(info.size);
        }
    if (points.size() < 2) return 3;

    auto settle = [&] {
        while (!view.HasSelection() || view.RebuildPending() || !view.Walker().Idle())
            QCoreApplication::processEvents();
        vp->repaint();
    };
    char label[128];
    std::snprintf(label, sizeof label, "select a cluster of %lld bonds",
                  static_cast<long long>(sizes[0]));
    Time(label, [&] {
        view.SelectAt(points[0]);
        settle();
    });
    std::snprintf(label, sizeof label, "select another of %lld bonds",
                  static_cast<long long>(sizes[1]));
    Time(label, [&] {
        view.SelectAt(points[1]);
        settle();
    });
    std::printf("  (recoloured in place %d times, rebuilt %d times)\n", view.RecolourCount(),
                view.RebuildCount());
    Time("reference: the same picture drawn whole", [&] {
        view.InvalidatePicture();
        view.RedrawNow();
    });
    Time("clear the selection", [&] {
        view.ClearSelection();
        while (view.RebuildPending()) QCoreApplication::processEvents();
        vp->repaint();
    });
    return 0;
}
