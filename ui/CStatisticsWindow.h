#pragma once

#include <QWidget>
#include <array>
#include <atomic>
#include <memory>

#include "PercolationSweep.h"
#include "ProfileSetting.h"
#include "SweepObserver.h"
#include "SweepResult.h"

class QButtonGroup;
class QChart;
class QChartView;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QThread;

namespace zorvi {

class SettingsStore;
struct SimulationParameters;

// The statistics window: a Newman-Ziff sweep of the lattice chosen in its inputs, run on a
// worker thread with a progress bar and a cancel button while the rest of the program stays
// usable, and charts of the spanning probabilities, p_inf and the mean cluster size against
// p, with the threshold estimate and its interval marked. The table saves as CSV, the charts
// as PNG or, by the name's extension .svg, as SVG. The number of realisations and the p range
// are remembered under Settings.
class CStatisticsWindow : public QWidget, private SweepObserver {
    Q_OBJECT
  public:
    explicit CStatisticsWindow(SettingsStore& store, QWidget* parent = nullptr);
    ~CStatisticsWindow() override;

    // Lattice, kind and size from the current parameters (not while a sweep runs).
    void StartFrom(const SimulationParameters& params);
    // The sweep the inputs describe, with a fresh seed from the clock.
    SweepSettings InputSettings() const;

    void Run();
    void Cancel();
    bool Running() const { return thread_ != nullptr; }
    bool HasResult() const { return !result_.points.empty(); }
    const SweepResult& Result() const { return result_; }
    const SweepSettings& ResultSettings() const { return resultSettings_; }

    bool SaveCsv(const QString& path) const;
    bool SaveChart(const QString& path) const;

  signals:
    // After every sweep; done is false when it was cancelled or could not run.
    void sweepFinished(bool done);

  private:
    void SweepProgress(std::int64_t done, std::int64_t total) override;
    bool SweepCancelled() override { return cancel_.load(); }

    void BuildInputs();
    void StoreInputs();
    void Finished();
    void ShowResult();
    void AskSaveCsv();
    void AskSaveChart();

    SettingsStore& store_;
    ProfileSetting runsSetting_{"StatisticsRuns"};
    ProfileSetting fromSetting_{"StatisticsProbFrom"};
    ProfileSetting toSetting_{"StatisticsProbTo"};
    ProfileSetting stepSetting_{"StatisticsProbStep"};

    QComboBox* lattice_ = nullptr;
    QButtonGroup* kind_ = nullptr;
    QSpinBox* size_ = nullptr;
    QSpinBox* runs_ = nullptr;
    QDoubleSpinBox* from_ = nullptr;
    QDoubleSpinBox* to_ = nullptr;
    QDoubleSpinBox* step_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* saveCsv_ = nullptr;
    QPushButton* saveChart_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* summary_ = nullptr;
    QWidget* charts_ = nullptr;
    QChartView* spanView_ = nullptr;
    QChartView* sizeView_ = nullptr;

    QThread* thread_ = nullptr;
    std::atomic<bool> cancel_{false};
    PercolationSweep::Status status_ = PercolationSweep::Status::Done;
    SweepSettings pendingSettings_;
    SweepResult pending_;
    SweepResult result_;
    SweepSettings resultSettings_;
    double seconds_ = 0.0;
};

}  // namespace zorvi
