#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "BackgroundRun.h"
#include "engine/sweep/PercolationSweep.h"
#include "engine/sweep/SweepResult.h"
#include "engine/system/Progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace zorvi {

class CThresholdPane;
class StatisticsCharts;
class StatisticsForm;
class SettingsStore;
struct SimulationParameters;

// The statistics window: a Newman-Ziff sweep of the lattice chosen in its inputs
// (StatisticsForm), run on a worker thread (BackgroundRun) with a progress bar and a cancel
// button while the rest of the program stays usable, and charts (StatisticsCharts) of the
// spanning probabilities, p_inf and the mean cluster size against p, with the threshold
// estimate and its interval marked; beside it, in a tab of its own, the threshold pane
// (CThresholdPane). The table saves as CSV, the charts as PNG or, by the name's extension
// .svg, as SVG. The inputs are locked while a sweep runs, and a result is always labelled with
// the settings it was made with, never with the inputs as they are now.
class CStatisticsWindow : public QWidget, private Progress {
    Q_OBJECT
  public:
    explicit CStatisticsWindow(SettingsStore& store, QWidget* parent = nullptr);
    ~CStatisticsWindow() override;

    // Lattice, kind and size from the current parameters (not while a sweep runs).
    void StartFrom(const SimulationParameters& params);
    // The sweep the inputs describe (StatisticsForm::Settings).
    SweepSettings InputSettings() const;
    // What a sweep was made of, in one line (StatisticsForm::Caption).
    static QString Caption(const SweepSettings& s);

    void Run();
    void Cancel();
    bool Running() const { return job_.Running(); }
    bool HasResult() const { return !result_.points.empty(); }
    const SweepResult& Result() const { return result_; }
    const SweepSettings& ResultSettings() const { return resultSettings_; }

    CThresholdPane* ThresholdPane() const { return threshold_; }

    // Write the table or the chart; false with the system's reason in *error (when given).
    bool SaveCsv(const QString& path, QString* error = nullptr) const;
    bool SaveChart(const QString& path, QString* error = nullptr) const;

  signals:
    // After every sweep; done is false when it was cancelled or could not run.
    void sweepFinished(bool done);

  private:
    void Reached(std::int64_t done, std::int64_t total) override;
    bool StopRequested() override { return job_.Cancelled(); }

    void Build(SettingsStore& store);
    void Finished();
    void ShowResult();
    void AskSaveCsv();
    void AskSaveChart();
    void ReportSaveError(const QString& path, const QString& reason);

    StatisticsForm* form_ = nullptr;  // every input of the sweep, locked while one runs
    QPushButton* saveCsv_ = nullptr;
    QPushButton* saveChart_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* summary_ = nullptr;
    StatisticsCharts* charts_ = nullptr;
    CThresholdPane* threshold_ = nullptr;

    PercolationSweep::Status status_ = PercolationSweep::Status::Done;
    SweepSettings pendingSettings_;
    SweepResult pending_;
    SweepResult result_;
    SweepSettings resultSettings_;
    double seconds_ = 0.0;
    BackgroundRun job_;
};

}  // namespace zorvi
