// What the window does after its first picture at N = 10000 (or the size given) square bonds at
// p = 0.5, 1280 x 900 in fit mode: a drag of its size (the overview drawn again once the size
// rests), a second drag while that drawing is still going, the switch to fixed-unit mode and its
// first screen, zoom steps in fixed-unit mode down to unit length 1, fit mode with that whole
// picture and a resize there, and the switch back to the overview. Each line gives the wall and
// processor time until the new picture shows and the longest time the window's event loop went
// without turning (a timer asks every 5 ms); the reference is the overview of the window's size
// drawn alone on the calling thread (OverviewRenderer), the work a redraw of the overview cannot do
// without.
//
//   bench_resize [N] [rounds]

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "BenchTiming.h"
#include "BenchWindow.h"
#include "engine/document/CZorviDoc.h"
#include "render/LatticeGeometry.h"
#include "render/LatticePainter.h"
#include "render/OverviewRenderer.h"
#include "render/PictureRenderer.h"
#include "render/ViewSettings.h"
#include "ui/CMainFrame.h"
#include "ui/CZorviApp.h"
#include "ui/CZorviView.h"

using namespace zorvi;

namespace {

using Clock = std::chrono::steady_clock;
using bench::CpuSeconds;

struct Figures {
    double wall = 0, cpu = 0;
    qint64 stall = 0;  // ms
};

// Runs act, then turns the event loop until done() holds (at most a minute), timing it all and
// the longest gap between the ticks of a 5 ms timer.
Figures Measure(const std::function<void()>& act, const std::function<bool()>& done) {
    QElapsedTimer loop;
    qint64 last = 0, longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = loop.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    const double cpu = CpuSeconds();
    const auto start = Clock::now();
    loop.start();
    tick.start(5);
    act();
    // Waiting for events, not spinning: the timer's ticks wake the loop.
    while (!done() && loop.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 now = loop.elapsed();
    longest = std::max(longest, now - last);
    Figures f;
    f.wall = std::chrono::duration<double>(Clock::now() - start).count() * 1e3;
    f.cpu = (CpuSeconds() - cpu) * 1e3;
    f.stall = longest;
    return f;
}

// Waits ms while the event loop turns.
void Wait(int ms) {
    QElapsedTimer t;
    t.start();
    QTimer tick;
    tick.start(5);
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Calls painted after each paint of widget.
class PaintCounter : public QObject {
  public:
    PaintCounter(QWidget* widget, std::function<void()> painted)
        : widget_(widget), painted_(std::move(painted)) {
        widget_->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint) {
            widget_->removeEventFilter(this);
            QCoreApplication::sendEvent(widget_, event);  // the paint itself
            widget_->installEventFilter(this);
            painted_();
            return true;
        }
        return false;
    }

  private:
    QWidget* widget_;
    std::function<void()> painted_;
};

void Print(const char* what, const Figures& f, const Figures& ref) {
    std::printf("| %-34s | %8.0f | %8.0f | %6lld | %8.0f | %8.0f |\n", what, f.wall, f.cpu,
                static_cast<long long>(f.stall), ref.wall, ref.cpu);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 2;
    bench::BenchWindow window(argc, argv, n);
    if (!window.Started()) return 1;
    CZorviApp& app = window.App();
    CZorviDoc& doc = window.Doc();
    CMainFrame& frame = app.Frame();
    if (!doc.OnNewDocument()) return 2;
    CZorviView& view = *frame.View();
    QWidget* vp = view.viewport();
    // Paints of the view that found the size at rest (counted after the paint).
    int paintedAfter = 0;
    PaintCounter counter(vp, [&] {
        if (!view.FitPending()) ++paintedAfter;
    });
    const auto overviewShown = [&] {
        return view.ShowsOverview() && !view.RebuildPending() && !view.FitPending() &&
               view.FittedImage().size() == vp->size();
    };
    const auto tilesShown = [&] {
        return view.ShowsVirtualPicture() && !view.RebuildPending() && view.TilesDrawn() > 0 &&
               view.TilesPending() == 0;
    };
    const auto pictureShown = [&] {
        return !view.RebuildPending() &&
               (view.CachedImage() != nullptr || view.ShowsVirtualPicture()) &&
               (!view.ShowsVirtualPicture() || view.TilesPending() == 0);
    };
    // The first picture.
    const Figures first = Measure([] {}, overviewShown);
    // The reference: the overview of the window's size drawn alone.
    const auto reference = [&] {
        ViewSettings drawn = view.Settings();
        drawn.Set(ViewSettings::kUnitLength, view.OverviewUnitLength());
        LatticeGeometry g;
        LatticePainter::ComputeGeometry(g, doc, drawn);
        QImage out(vp->size(), QImage::Format_RGB888);
        return Measure(
            [&] {
                OverviewRenderer::Render(doc, drawn, g, out, out.rect(), nullptr, nullptr,
                                         PictureRenderer::Threads());
            },
            [] { return true; });
    };
    std::printf("square bonds N = %d, window 1280 x 900, fit mode; ms\n", n);
    std::printf("| %-34s | %8s | %8s | %6s | %8s | %8s |\n", "step", "wall", "cpu", "stall",
                "ref wall", "ref cpu");
    std::printf("|---|---|---|---|---|---|\n");
    Print("run and first overview", first, reference());
    for (int r = 0; r < rounds; ++r) {
        // A drag: eight steps 30 ms apart, then the size rests.
        const int w0 = frame.width(), h0 = frame.height();
        const int w1 = r % 2 == 0 ? w0 - 160 : w0 + 160, h1 = r % 2 == 0 ? h0 - 120 : h0 + 120;
        Print("resize (drag of 8 steps)",
              Measure(
                  [&] {
                      for (int k = 1; k <= 8; ++k) {
                          frame.resize(w0 + (w1 - w0) * k / 8, h0 + (h1 - h0) * k / 8);
                          Wait(30);
                      }
                  },
                  overviewShown),
              reference());
        // A second size while the first one's overview is drawn.
        Print("resize, again 400 ms after rest",
              Measure(
                  [&] {
                      frame.resize(w0, h0);
                      Wait(150 + 400);
                      frame.resize(w0 - 40, h0 - 30);
                  },
                  overviewShown),
              reference());
        frame.resize(w0, h0);
        Measure([] {}, overviewShown);
        const auto apply = [&](ViewSettings::Index i, int value) {
            ViewSettings copy = view.Settings();
            copy.Set(i, value);
            view.ApplyViewSettings(copy, true);
        };
        Print("to fixed-unit mode, first screen",
              Measure([&] { apply(ViewSettings::kViewMode, 1); }, tilesShown), reference());
        for (const int unit : {8, 4, 2, 1}) {
            char what[64];
            std::snprintf(what, sizeof what, "zoom to unit length %d", unit);
            Print(what, Measure([&] { apply(ViewSettings::kUnitLength, unit); }, pictureShown),
                  reference());
        }
        // At unit length 1 the whole picture is held (300 MB at N = 10000): fit mode shows it
        // reduced to the window, made again when the size rests.
        const auto fittedShown = [&] {
            return !view.RebuildPending() && !view.FitPending() && paintedAfter > 0;
        };
        paintedAfter = 0;
        Print("fit mode at unit length 1",
              Measure([&] { apply(ViewSettings::kViewMode, 0); }, fittedShown), reference());
        paintedAfter = 0;
        Print("resize at unit length 1",
              Measure([&] { frame.resize(w0 - 80, h0 - 60); }, fittedShown), reference());
        frame.resize(w0, h0);
        apply(ViewSettings::kViewMode, 1);
        apply(ViewSettings::kUnitLength, 10);
        Measure([] {}, pictureShown);
        Print("back to fit mode (overview)",
              Measure([&] { apply(ViewSettings::kViewMode, 0); }, overviewShown), reference());
    }
    return 0;
}
