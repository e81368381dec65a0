#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "BackgroundRun.h"
#include "engine/sweep/ThresholdEstimator.h"
#include "engine/system/Progress.h"

class QButtonGroup;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace zorvi {

// The statistics window's threshold pane: p_c with its error from sweeps at several linear
// sizes L, as zorvi-cli threshold finds it. Lattice, kind, boundary, the sizes and a budget
// (seconds for all sizes, or realisations per size) go in; the estimate runs on a worker
// thread with progress and a cancel button, and shows a table of p(L) and a plot of p(L)
// against L^-x with the fitted line and p_c with its error at L = infinity.
class CThresholdPane : public QWidget, private Progress {
    Q_OBJECT
  public:
    explicit CThresholdPane(QWidget* parent = nullptr);
    ~CThresholdPane() override;

    // Lattice and kind from the current parameters (not while an estimate runs; the carpet
    // has no estimator and is left out).
    void StartFrom(LatticeKind kind, bool bonds);
    // The estimate the inputs describe, with a seed from the clock; nothing when the sizes
    // cannot be read (error then says why).
    std::optional<ThresholdSettings> InputSettings(QString* error = nullptr) const;
    // "32, 64, 128" or "32..256" (doubling), increasing, at least two; empty when unreadable.
    static std::vector<std::int32_t> ParseSizes(const QString& text);

    void Run();
    void Cancel();
    bool Running() const { return job_.Running(); }
    bool HasResult() const { return result_.has_value(); }
    const ThresholdEstimator& Result() const { return *result_; }
    // The table of the estimate shown, after "# " lines of its settings and fit; false with
    // the system's reason in error (where given) when it cannot be written.
    bool SaveCsv(const QString& path, QString* error = nullptr) const;

  signals:
    // After every estimate; done is false when it was cancelled or could not run.
    void estimateFinished(bool done);

  private:
    void Reached(std::int64_t done, std::int64_t total) override;
    bool StopRequested() override { return job_.Cancelled(); }

    void Build();
    void Finished();
    void ShowResult();
    void AskSaveCsv();

    QWidget* inputs_ = nullptr;
    QComboBox* lattice_ = nullptr;
    QButtonGroup* kind_ = nullptr;
    QRadioButton* torus_ = nullptr;
    QLineEdit* sizes_ = nullptr;
    QRadioButton* byTime_ = nullptr;
    QSpinBox* seconds_ = nullptr;
    QSpinBox* runs_ = nullptr;
    QPushButton* saveCsv_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* summary_ = nullptr;
    QTableWidget* table_ = nullptr;
    QChartView* plot_ = nullptr;

    std::optional<ThresholdEstimator> pending_;
    ThresholdEstimator::Status status_ = ThresholdEstimator::Status::Done;
    double elapsed_ = 0.0;
    std::optional<ThresholdEstimator> result_;
    double resultSeconds_ = 0.0;
    BackgroundRun job_;
};

}  // namespace zorvi
