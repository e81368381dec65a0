// The full picture of N = 1000 (or the size given) for square bonds, square sites with dual
// faces, triangular bonds and honeycomb sites, in colour and in value display: seconds and
// peak memory of PictureRenderer::Render, next to the time of the bare QPainter primitives
// that the picture issues, replayed alone on a fresh image of the same size.
//
//   bench_picture [N] [threads] [name part] [colour|value]   threads 0 (default): one per core
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "CZorviDoc.h"
#include "LatticeGeometry.h"
#include "LatticePainter.h"
#include "MemorySettingsStore.h"
#include "PictureRenderer.h"
#include "StatusReporter.h"
#include "Surface.h"
#include "ViewSettings.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace zorvi;

double Seconds(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }

double CpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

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

// Records the device-space QPainter calls that QPainterSurface makes for a W x H picture
// under the identity y-up mapping (device = (x, H - y)), compactly, for the replay.
class PrimitiveLog final : public Surface {
public:
    enum Kind : std::uint8_t { kPen, kBrush, kLine, kPolyline, kRect, kEllipse, kPolygon, kFill, kText };
    struct Op {
        Kind kind;
        int a, b, c, d;  // points or rectangle; pen/brush index in a; text: a, b = device point
        std::uint32_t extra;  // first point / text index, c = count
    };
    struct PenDef {
        PenKind kind;
        int width;
        Rgb colour;
    };

    explicit PrimitiveLog(int h) : h_(h) {
        pens_.push_back({PenKind::Solid, 0, kBlack});
        brushes_.push_back(kWhite);
    }

    void SetMapping(MapMode, int, int, int, int, int, int) override {}
    LogicalRect ClipBox() const override { return {0, h_, 1 << 30, 0}; }
    Pen CreatePen(PenKind kind, int width, Rgb colour) override {
        pens_.push_back({kind, width, colour});
        return static_cast<Pen>(pens_.size() - 1);
    }
    Pen SelectPen(Pen pen) override {
        const Pen old = pen_;
        if (pen != pen_) ops.push_back({kPen, pen, 0, 0, 0, 0});
        pen_ = pen;
        return old;
    }
    void DeletePen(Pen) override {}
    Brush CreateSolidBrush(Rgb colour) override {
        brushes_.push_back(colour);
        return static_cast<Brush>(brushes_.size() - 1);
    }
    Brush SelectBrush(Brush brush) override {
        const Brush old = brush_;
        if (brush != brush_) ops.push_back({kBrush, brush, 0, 0, 0, 0});
        brush_ = brush;
        return old;
    }
    void DeleteBrush(Brush) override {}
    void MoveTo(int x, int y) override { cx_ = x, cy_ = h_ - y; }
    void LineTo(int x, int y) override {
        ops.push_back({kLine, cx_, cy_, x, h_ - y, 0});
        cx_ = x, cy_ = h_ - y;
    }
    void Polyline(const LatticePoint* p, std::size_t n) override {
        ops.push_back({kPolyline, 0, 0, static_cast<int>(n), 0, static_cast<std::uint32_t>(points.size())});
        for (std::size_t i = 0; i < n; ++i) points.emplace_back(p[i].x, h_ - p[i].y);
    }
    void Rectangle(int l, int t, int r, int b) override { ops.push_back({kRect, l, h_ - t, r - l, t - b, 0}); }
    void Ellipse(int l, int t, int r, int b) override { ops.push_back({kEllipse, l, h_ - t, r - l, t - b, 0}); }
    void Polygon(const LatticePoint* p, std::size_t n) override {
        ops.push_back({kPolygon, 0, 0, static_cast<int>(n), 0, static_cast<std::uint32_t>(points.size())});
        for (std::size_t i = 0; i < n; ++i) points.emplace_back(p[i].x, h_ - p[i].y);
    }
    void FillSolidRect(const LogicalRect& r, Rgb c) override {
        ops.push_back({kFill, r.left, h_ - r.top, r.right - r.left, r.top - r.bottom,
                       static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b)});
    }
    TextAlign SetTextAlign(TextAlign a) override { return a; }
    Rgb SetBkColor(Rgb c) override { return c; }
    BkMode SetBkMode(BkMode m) override { return m; }
    void TextOut(int x, int y, const std::string& s) override { Text(x, y, s); }
    void TextOutOpaque(int x, int y, const LogicalRect& r, const std::string& s) override {
        FillSolidRect(r, kWhite);
        Text(x, y, s);
    }

    // Replays the calls on a fresh W x H image, as QPainterSurface issues them.
    double Replay(int w) const {
        const auto start = Clock::now();
        QImage image(w, h_, QImage::Format_RGB888);
        image.fill(QColor(254, 255, 254));
        QPainter painter(&image);
        std::vector<QPen> qpens;
        for (const PenDef& p : pens_) {
            const QColor c(p.colour.r, p.colour.g, p.colour.b);
            if (p.width <= 1)
                qpens.emplace_back(c, 0, Qt::SolidLine, p.kind == PenKind::Solid ? Qt::FlatCap : Qt::RoundCap,
                                   Qt::RoundJoin);
            else
                qpens.emplace_back(c, p.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        }
        std::vector<QBrush> qbrushes;
        for (Rgb b : brushes_) qbrushes.emplace_back(QColor(b.r, b.g, b.b));
        painter.setPen(qpens[0]);
        painter.setBrush(qbrushes[0]);
        const QFontMetrics fm(painter.font(), &image);
        std::map<QString, QImage> cells;
        for (const Op& op : ops) {
            switch (op.kind) {
            case kPen: painter.setPen(qpens[static_cast<std::size_t>(op.a)]); break;
            case kBrush: painter.setBrush(qbrushes[static_cast<std::size_t>(op.a)]); break;
            case kLine: painter.drawLine(op.a, op.b, op.c, op.d); break;
            case kPolyline: painter.drawPolyline(points.data() + op.extra, op.c); break;
            case kRect: painter.drawRect(op.a, op.b, op.c - 1, op.d - 1); break;
            case kEllipse: painter.drawEllipse(op.a, op.b, op.c - 1, op.d - 1); break;
            case kPolygon: painter.drawPolygon(points.data() + op.extra, op.c); break;
            case kFill: painter.fillRect(op.a, op.b, op.c, op.d, QColor(QRgb(op.extra))); break;
            case kText: {  // an opaque text cell, drawn once per text and then copied
                const QString& s = texts[op.extra];
                auto it = cells.find(s);
                if (it == cells.end()) {
                    QImage cell(std::max(1, fm.horizontalAdvance(s)), fm.ascent() + fm.descent(),
                                QImage::Format_RGB32);
                    cell.fill(Qt::white);
                    QPainter cp(&cell);
                    cp.drawText(0, fm.ascent(), s);
                    cp.end();
                    it = cells.emplace(s, cell).first;
                }
                painter.drawImage(op.a - it->second.width() / 2, op.b - fm.ascent(), it->second);
                break;
            }
            }
        }
        painter.end();
        return Seconds(start);
    }

    std::vector<Op> ops;
    std::vector<QPoint> points;
    std::vector<QString> texts;

private:
    void Text(int x, int y, const std::string& s) {
        ops.push_back({kText, x, h_ - y, 0, 0, static_cast<std::uint32_t>(texts.size())});
        texts.push_back(QString::fromStdString(s));
    }

    int h_;
    int cx_ = 0, cy_ = 0;
    std::vector<PenDef> pens_;
    std::vector<Rgb> brushes_;
    Pen pen_ = kDefaultPen;
    Brush brush_ = kDefaultBrush;
};

struct Case {
    const char* name;
    int kind, mode;
    double p;
    int dual;
};

// Each case runs in a child process so that its peak memory is its own.
void RunCase(const Case& c, int n, int values, int threads, int argc, char** argv) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        MemorySettingsStore store;
        CZorviDoc doc(store, nullptr, nullptr);
        doc.params.Size.SetInt(n);
        doc.params.LatticeType.SetInt(c.kind);
        doc.params.Mode.SetInt(c.mode);
        doc.params.Prob.SetReal(nullptr, c.p);
        doc.SetSeedSource([] { return 20261215u; });
        doc.seed = doc.ReseedGenerator();
        if (!doc.RunSimulation()) _exit(1);
        ViewSettings settings;
        settings.Set(ViewSettings::kDrawDual, c.dual);
        settings.Set(ViewSettings::kShowProbability, values);
        PictureRenderer::SetThreads(threads);
        const double before = PeakMegabytes();
        CountingStatus status;
        LatticeGeometry g;
        auto start = Clock::now();
        const double cpu0 = CpuSeconds();
        QImage image = PictureRenderer::Render(doc, settings, g, &status);
        const double picture = Seconds(start);
        const double cpu = CpuSeconds() - cpu0;
        if (image.isNull()) _exit(2);
        const double peak = PeakMegabytes();
        image = QImage();
        // The same primitives, recorded, then replayed alone.
        LatticeGeometry g2;
        LatticePainter::ComputeGeometry(g2, doc, settings);
        PrimitiveLog log(g2.H);
        LatticePainter::Draw(log, doc, settings, g2, nullptr);
        const double cpuBare0 = CpuSeconds();
        const double bare = log.Replay(g2.W);
        const double cpuBare = CpuSeconds() - cpuBare0;
        std::printf("%-25s %-6s %5d x %-5d %7.2f %7.2f %7.2f %7.2f %6.2f %7.0f %7.0f\n", c.name,
                    values ? "value" : "colour", g.W, g.H, picture, cpu, bare, cpuBare, picture / bare, before, peak);
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("%-28s failed (status %d)\n", c.name, status);
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 0;
    const std::string only = argc > 3 ? argv[3] : "";  // a part of the case names, e.g. "honeycomb"
    const std::string display = argc > 4 ? argv[4] : "";  // colour or value
    const Case cases[] = {
        {"square bonds", 0, 1, 0.5, 0},
        {"square sites, dual faces", 0, 0, 0.5927, 1},
        {"triangular bonds", 2, 1, 0.35, 0},
        {"honeycomb sites", 3, 0, 0.70, 0},
    };
    std::printf("N = %d, drawing threads %d (0: one per core); bare = the same QPainter calls replayed on one\n"
                "thread; ratio = wall s / bare s; run MB = peak before the picture, peak MB = after it\n",
                n, threads);
    std::printf("%-25s %-6s %13s %7s %7s %7s %7s %6s %7s %7s\n", "picture", "show", "size", "wall s", "cpu s",
                "bare s", "bare cpu", "ratio", "run MB", "peak MB");
    for (int values : {0, 1}) {
        if (!display.empty() && display != (values ? "value" : "colour")) continue;
        for (const Case& c : cases)
            if (std::string(c.name).find(only) != std::string::npos) RunCase(c, n, values, threads, argc, argv);
    }
    return 0;
}
