// The pointer swept across the window over a lattice of N = 10000 (or the size given) square
// bonds at p = 0.5 in fit mode: the longest time the window's event loop went without turning
// (a timer asks every 5 ms) while a mouse move arrives every 10 ms along the diagonal, and
// beside it what the same moves cost when each walked its cluster on the window's thread,
// as hover did before (ClusterInspector::Inspect, timed one by one).
//
//   bench_hover [N] [moves]

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "BenchTiming.h"
#include "BenchWindow.h"
#include "engine/document/CZorviDoc.h"
#include "engine/labelling/ClusterInspector.h"
#include "ui/CMainFrame.h"
#include "ui/CZorviApp.h"
#include "ui/CZorviView.h"

using namespace zorvi;

namespace {

using bench::CpuSeconds;

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int moves = argc > 2 ? std::atoi(argv[2]) : 200;
    bench::BenchWindow window(argc, argv, n);
    if (!window.Started()) return 1;
    CZorviApp& app = window.App();
    CZorviDoc& doc = window.Doc();
    QElapsedTimer clock;
    clock.start();
    if (!doc.OnNewDocument()) return 2;
    CZorviView& view = *app.Frame().View();
    while (view.RebuildPending()) QCoreApplication::processEvents();
    std::printf("square bonds N = %d: run and picture %.1f s\n", n,
                static_cast<double>(clock.elapsed()) / 1e3);
    QWidget* vp = view.viewport();
    auto pointAt = [&](int k) {
        return QPoint(vp->width() * (k + 1) / (moves + 2), vp->height() * (k + 1) / (moves + 2));
    };

    // Now: moves through the event loop, the longest gap between ticks of a 5 ms timer.
    qint64 last = 0, longest = 0;
    QTimer tick;
    QElapsedTimer loop;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = loop.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    int k = 0;
    QTimer mover;
    QObject::connect(&mover, &QTimer::timeout, [&] {
        if (k >= moves) {
            mover.stop();
            return;
        }
        const QPoint p = pointAt(k++);
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(vp->mapToGlobal(p)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    });
    double cpu = CpuSeconds();
    loop.start();
    tick.start(5);
    mover.start(10);
    while (k < moves || !view.Walker().Idle())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double sweepWall = static_cast<double>(loop.elapsed()) / 1e3,
                 sweepCpu = CpuSeconds() - cpu;
    std::printf("worker walks: %d moves in %.1f s (cpu %.1f s), longest event-loop stall %lld ms\n",
                moves, sweepWall, sweepCpu, static_cast<long long>(longest));

    // Before: each move walked on the window's thread (the last cluster kept).
    ClusterInspector inspector;
    double worst = 0, worstCpu = 0, total = 0;
    for (int j = 0; j < moves; ++j) {
        const std::int64_t e = view.ElementAt(pointAt(j));
        const double c0 = CpuSeconds();
        QElapsedTimer t;
        t.start();
        inspector.Inspect(doc.lattice(), e);
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        total += ms;
        if (ms > worst) {
            worst = ms;
            worstCpu = (CpuSeconds() - c0) * 1e3;
        }
    }
    std::printf(
        "walks on the window's thread: %d moves, %.1f s in walks, longest %.0f ms "
        "(cpu %.0f ms)\n",
        moves, total / 1e3, worst, worstCpu);
    return 0;
}
