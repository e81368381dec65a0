#include "StatisticsCharts.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "NiceTicks.h"
#include "SvgTextRuns.h"
#include "ui/dialogs/UiLanguage.h"

namespace zorvi {

namespace {

// A vertical band from lo to hi over the chart's height, and a line at the mean. The band
// has solid edges, so that it shows even when the interval is narrower than a few pixels.
void MarkThreshold(QChart* chart, QValueAxis* x, QValueAxis* y, const SweepResult& r) {
    const double top = y->max(), bottom = y->min();
    // An area series does not own its edges; the chart does, through its children.
    auto* lower = new QLineSeries(chart);
    auto* upper = new QLineSeries(chart);
    lower->append(r.threshold.lo, bottom);
    lower->append(r.threshold.hi, bottom);
    upper->append(r.threshold.lo, top);
    upper->append(r.threshold.hi, top);
    auto* band = new QAreaSeries(upper, lower);
    band->setName(StatisticsCharts::tr("95 %区間 %1〜%2")
                      .arg(r.threshold.lo, 0, 'f', 4)
                      .arg(r.threshold.hi, 0, 'f', 4));
    band->setColor(QColor(255, 150, 0, 90));
    band->setPen(QPen(QColor(230, 120, 0), 1.5));
    auto* mean = new QLineSeries;
    mean->setName(StatisticsCharts::tr("閾値 %1").arg(r.threshold.mean, 0, 'f', 4));
    mean->append(r.threshold.mean, bottom);
    mean->append(r.threshold.mean, top);
    mean->setPen(QPen(QColor(200, 80, 0), 1.5, Qt::DashLine));
    for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{band, mean}) {
        chart->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    }
}

// Ticks at 1, 2 or 5 x 10^k; every text in one font (see UiLanguage::OneFont).
QValueAxis* Axis(QChart* chart, Qt::Alignment side, const QString& title, double lo, double hi,
                 int most) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setTitleFont(UiLanguage::OneFont(axis->titleFont()));
    axis->setLabelsFont(UiLanguage::OneFont(axis->labelsFont()));
    NiceTicks::Apply(axis, lo, hi, most);
    chart->addAxis(axis, side);
    return axis;
}

QChart* Chart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setTitleFont(UiLanguage::OneFont(chart->titleFont()));
    chart->legend()->setFont(UiLanguage::OneFont(chart->legend()->font()));
    // The plot gets the room that Qt's default margins would take.
    chart->setMargins(QMargins(4, 0, 4, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    return chart;
}

QLineSeries* Curve(QChart* chart, const QString& name, QValueAxis* x, QValueAxis* y,
                   const SweepResult& r, double SweepResult::Estimate::*field,
                   SweepResult::Estimate SweepResult::Point::*observable) {
    auto* s = new QLineSeries;
    s->setName(name);
    for (const auto& pt : r.points) s->append(pt.p, (pt.*observable).*field);
    chart->addSeries(s);
    s->attachAxis(x);
    s->attachAxis(y);
    return s;
}

}  // namespace

StatisticsCharts::StatisticsCharts(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("statisticsCaption"));
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setTextFormat(Qt::PlainText);
    caption_->setAutoFillBackground(true);
    caption_->setFont(UiLanguage::OneFont(caption_->font()));
    layout->addWidget(caption_);
    spanView_ = new QChartView(this);
    spanView_->setObjectName(QStringLiteral("statisticsSpanChart"));
    sizeView_ = new QChartView(this);
    sizeView_->setObjectName(QStringLiteral("statisticsSizeChart"));
    for (QChartView* v : {spanView_, sizeView_}) {
        v->setRenderHint(QPainter::Antialiasing);
        v->setMinimumHeight(240);
        layout->addWidget(v);
    }
}

void StatisticsCharts::Show(const SweepResult& r, const SweepSettings& s, const QString& caption) {
    caption_->setText(caption);
    const bool torus = s.periodic;
    const double lo = s.grid.front(), hi = s.grid.back();
    using E = SweepResult::Estimate;
    using P = SweepResult::Point;

    auto* span = Chart(torus ? tr("一周する確率") : tr("貫通確率"));
    QValueAxis* x = Axis(span, Qt::AlignBottom, QStringLiteral("p"), lo, hi, 10);
    QValueAxis* y = Axis(span, Qt::AlignLeft, tr("確率"), 0.0, 1.0, 5);
    if (torus) {
        Curve(span, tr("横"), x, y, r, &E::mean, &P::wrapH);
        Curve(span, tr("縦"), x, y, r, &E::mean, &P::wrapV);
        Curve(span, tr("いずれか"), x, y, r, &E::mean, &P::wrapEither);
        Curve(span, tr("両方"), x, y, r, &E::mean, &P::wrapBoth);
        Curve(span, tr("一方のみ"), x, y, r, &E::mean, &P::wrapOne);
    } else {
        Curve(span, tr("上下"), x, y, r, &E::mean, &P::spanTb);
        Curve(span, tr("左右"), x, y, r, &E::mean, &P::spanLr);
        Curve(span, tr("いずれか"), x, y, r, &E::mean, &P::spanAny);
        Curve(span, tr("両方"), x, y, r, &E::mean, &P::spanBoth);
    }
    MarkThreshold(span, x, y, r);

    auto* size = Chart(tr("最大クラスターの割合と平均クラスターサイズ"));
    QValueAxis* x2 = Axis(size, Qt::AlignBottom, QStringLiteral("p"), lo, hi, 10);
    QValueAxis* share = Axis(size, Qt::AlignLeft, QStringLiteral("P∞"), 0.0, 1.0, 5);
    double most = 1.0;
    for (const auto& pt : r.points)
        if (std::isfinite(pt.meanSize.mean)) most = std::max(most, pt.meanSize.mean);
    // Up to the first tick above the largest value; its own ticks, without grid lines, which
    // would cross those of P∞.
    const double interval = NiceTicks::Interval(0.0, most, 5);
    QValueAxis* mean = Axis(size, Qt::AlignRight, tr("平均サイズ"), 0.0,
                            std::ceil(most / interval - 1e-9) * interval, 5);
    mean->setGridLineVisible(false);
    Curve(size, QStringLiteral("P∞"), x2, share, r, &E::mean, &P::pInf);
    Curve(size, tr("平均サイズ"), x2, mean, r, &E::mean, &P::meanSize);
    MarkThreshold(size, x2, share, r);

    Put(spanView_, span);
    Put(sizeView_, size);
}

void StatisticsCharts::Put(QChartView* view, QChart* chart) {
    // A view owns the chart it is given but lets go of the one it had without deleting it (at
    // first, one it made itself).
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

QByteArray StatisticsCharts::Svg(const QString& description) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return {};
    // Each view draws its scene, so lines and texts stay lines and texts.
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size());
    svg.setViewBox(QRect(QPoint(0, 0), size()));
    svg.setTitle(caption_->text());
    svg.setDescription(description);
    QPainter painter(&svg);
    painter.fillRect(QRect(QPoint(0, 0), size()), Qt::white);
    caption_->render(&painter, caption_->pos());
    for (QChartView* view : {spanView_, sizeView_})
        view->render(&painter, QRectF(view->geometry()), view->viewport()->rect());
    painter.end();
    buffer.close();
    return SvgTextRuns::Join(bytes);
}

QByteArray StatisticsCharts::Png() {
    QImage image(size() * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::white);
    QPainter painter(&image);
    render(&painter);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
    return bytes;
}

}  // namespace zorvi
