#pragma once

#include <QByteArray>
#include <QWidget>

#include "engine/sweep/SweepResult.h"
#include "engine/sweep/SweepSettings.h"

class QChart;
class QChartView;
class QLabel;

namespace zorvi {

// The statistics window's charts of one sweep result: a caption with the settings the result
// was made with, the spanning (or, on the torus, wrapping) probabilities against p, and P∞
// with the mean cluster size, each with the threshold estimate and its interval marked. The
// caption lies inside this widget, so the saved pictures carry it too.
class StatisticsCharts : public QWidget {
    Q_OBJECT
  public:
    explicit StatisticsCharts(QWidget* parent = nullptr);

    // Draws the charts of r, made with s, under the caption.
    void Show(const SweepResult& r, const SweepSettings& s, const QString& caption);

    // The charts as an SVG (lines and texts stay lines and texts; description goes in the
    // file's description) or as a PNG at twice the screen's pixels; empty when it cannot be
    // encoded.
    QByteArray Svg(const QString& description);
    QByteArray Png();

    // Gives view the chart and deletes the one it had, which the view lets go of but keeps.
    static void Put(QChartView* view, QChart* chart);

  private:
    QLabel* caption_ = nullptr;
    QChartView* spanView_ = nullptr;
    QChartView* sizeView_ = nullptr;
};

}  // namespace zorvi
