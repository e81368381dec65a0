#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class QVBoxLayout;
class QWidget;

namespace zorvi {

// A window's long work on a thread of its own, with the controls that belong to it: while the
// work runs, its inputs and its run button are locked and its cancel button is on. The work
// polls Cancelled() and reports with SetProgress from its thread; the finished callback runs
// on the window's thread once the work has returned, with the controls unlocked again.
// The owner calls StopAndWait first thing in its destructor, while everything the work reads
// still exists.
class BackgroundRun : public QObject {
  public:
    BackgroundRun() = default;
    ~BackgroundRun() override;

    void Attach(QWidget* inputs, QPushButton* run, QPushButton* cancel, QProgressBar* progress);

    // The controls as the statistics window and the threshold pane lay them out, attached:
    // the inputs beside a column of the run and cancel buttons and then the more buttons
    // (each a text and a name), and below them the progress bar and a line for the summary,
    // all added to layout and named prefix + "Run", "Cancel", "Progress" and "Summary".
    struct Controls {
        QPushButton* run = nullptr;
        QPushButton* cancel = nullptr;
        std::vector<QPushButton*> more;
        QProgressBar* progress = nullptr;
        QLabel* summary = nullptr;
    };
    Controls Build(QVBoxLayout* layout, QWidget* inputs, const QString& prefix,
                   const QString& runText, const QString& cancelText,
                   const std::vector<std::pair<QString, QString>>& more);
    // Locks the controls, sets the bar to 0 and runs work on a new thread.
    void Start(std::function<void()> work, std::function<void()> finished);
    void Cancel() { cancel_.store(true); }
    bool Cancelled() const { return cancel_.load(); }
    bool Running() const { return thread_ != nullptr; }
    // From any thread: the bar shows percent, with format when one is given, soon after.
    void SetProgress(int percent, const QString& format = {});
    void StopAndWait();

  private:
    void Lock(bool locked);

    QWidget* inputs_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QThread* thread_ = nullptr;
    std::atomic<bool> cancel_{false};
};

}  // namespace zorvi
