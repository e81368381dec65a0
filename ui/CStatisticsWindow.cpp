/*
 * Runs one percolation sweep in the background, then shows, charts and saves its result, with the
 * threshold pane in a second tab. Run reads the form into pendingSettings_ and hands the sweep to
 * job_; the worker fills pending_, status_ and seconds_, and Finished copies a completed sweep
 * into result_ and resultSettings_. The table and the charts come from that second pair, so a
 * cancelled or failed sweep leaves the previous result in place. Build has to run first, as the
 * other methods use the widgets it creates.
 */
#include "CStatisticsWindow.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <chrono>
#include <optional>

#include "CThresholdPane.h"
#include "StatisticsCharts.h"
#include "StatisticsCsv.h"
#include "StatisticsForm.h"
#include "engine/lattice/SimulationParameters.h"
#include "engine/system/SafeFileWriter.h"
#include "ui/dialogs/ProgramTexts.h"

namespace zorvi {

CStatisticsWindow::CStatisticsWindow(SettingsStore& store, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("statisticsWindow"));
    setWindowTitle(tr("統計"));
    Build(store);
    resize(900, 760);
}

// The worker writes into members of this object and reports progress through it, so it has to end
// before they are destroyed.
CStatisticsWindow::~CStatisticsWindow() {
    job_.StopAndWait();
}

void CStatisticsWindow::Build(SettingsStore& store) {
    // Two tabs: the sweep of one lattice, and the threshold from sweeps at several sizes.
    auto* outer = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("statisticsTabs"));
    outer->addWidget(tabs);
    auto* sweepPage = new QWidget(tabs);
    auto* layout = new QVBoxLayout(sweepPage);

    form_ = new StatisticsForm(store, this);
    // more returns the extra buttons in the order they are listed here, so a change to the list
    // must be matched in the indices below.
    const BackgroundRun::Controls controls =
        job_.Build(layout, form_, QStringLiteral("statistics"), tr("実行"), tr("キャンセル"),
                   {{tr("表をCSVで保存(&C)..."), QStringLiteral("statisticsSaveCsv")},
                    {tr("グラフを画像で保存(&G)..."), QStringLiteral("statisticsSaveChart")}});
    saveCsv_ = controls.more[0];
    saveChart_ = controls.more[1];
    saveCsv_->setEnabled(false);
    saveChart_->setEnabled(false);
    progress_ = controls.progress;
    summary_ = controls.summary;

    charts_ = new StatisticsCharts(this);
    layout->addWidget(charts_, 1);
    tabs->addTab(sweepPage, tr("スイープ"));
    threshold_ = new CThresholdPane(tabs);
    tabs->addTab(threshold_, tr("閾値の推定"));

    connect(controls.run, &QPushButton::clicked, this, &CStatisticsWindow::Run);
    connect(controls.cancel, &QPushButton::clicked, this, &CStatisticsWindow::Cancel);
    connect(saveCsv_, &QPushButton::clicked, this, &CStatisticsWindow::AskSaveCsv);
    connect(saveChart_, &QPushButton::clicked, this, &CStatisticsWindow::AskSaveChart);
}

// Ignored while a sweep runs, so that the inputs on screen stay those the sweep was started with.
void CStatisticsWindow::StartFrom(const SimulationParameters& params) {
    if (Running()) return;
    form_->StartFrom(params);
    // The threshold pane offers no carpet, and the cast needs a value that is a lattice kind;
    // otherwise the pane keeps its present choice.
    if (IsLatticeKind(params.Kind()) && params.Kind() != kCarpet)
        threshold_->StartFrom(static_cast<LatticeKind>(params.Kind()), params.IsBond());
}

SweepSettings CStatisticsWindow::InputSettings() const {
    return form_->Settings();
}

// A rejected input is reported in the summary line and starts nothing. The settings go into a
// member because the worker reads them after this method has returned.
void CStatisticsWindow::Run() {
    if (Running()) return;
    QString error;
    const std::optional<SweepSettings> settings = form_->Read(&error);
    if (!settings) {
        summary_->setText(error);
        return;
    }
    pendingSettings_ = *settings;
    summary_->setText(tr("計算中..."));
    // Taken before the job starts and captured by value, so seconds_ also covers the start of the
    // worker.
    const auto start = std::chrono::steady_clock::now();
    job_.Start(
        [this, start] {
            PercolationSweep sweep(pendingSettings_);
            status_ = sweep.Run(pending_, this);
            seconds_ =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        },
        [this] { Finished(); });
}

void CStatisticsWindow::Cancel() {
    job_.Cancel();
}

QString CStatisticsWindow::Caption(const SweepSettings& s) {
    return StatisticsForm::Caption(s);
}

// Called from within the sweep, so it goes through job_ and leaves the progress bar alone. With
// 250 of 1000 done it reports 25; a total of 0 counts as complete, which also avoids a division by
// zero.
void CStatisticsWindow::Reached(std::int64_t done, std::int64_t total) {
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    job_.SetProgress(percent);
}

// Touches widgets and reads what the worker wrote, so it may run only on the GUI thread and after
// the sweep has returned.
void CStatisticsWindow::Finished() {
    const bool done = status_ == PercolationSweep::Status::Done;
    if (done) {
        result_ = pending_;
        resultSettings_ = pendingSettings_;
        progress_->setValue(100);
        ShowResult();
    } else {
        progress_->setValue(0);
        summary_->setText(status_ == PercolationSweep::Status::NoMemory ? tr("メモリ確保不能")
                                                                        : tr("中止しました。"));
    }
    // Asks for a result and not for done: after a cancelled sweep the one before it can still be
    // saved.
    saveCsv_->setEnabled(HasResult());
    saveChart_->setEnabled(HasResult());
    emit sweepFinished(done);
}

void CStatisticsWindow::ShowResult() {
    const SweepResult& r = result_;
    const auto& t = r.threshold;
    const bool torus = resultSettings_.periodic;
    // Each arg fills the lowest-numbered marker left, so the calls must follow %1 to %6 in both
    // texts. The percent sign after 95 has no digit behind it and stays as it is.
    summary_->setText((torus ? tr("閾値（最初の一周、いずれかの向き）%1　95 %区間 %2 〜 %3　"
                                  "標準偏差 %4　ランダムネス %5　%6 秒")
                             : tr("閾値（上下の最初の連結）%1　95 %区間 %2 〜 %3　標準偏差 %4　"
                                  "ランダムネス %5　%6 秒"))
                          .arg(t.mean, 0, 'f', 6)
                          .arg(t.lo, 0, 'f', 6)
                          .arg(t.hi, 0, 'f', 6)
                          .arg(t.stddev, 0, 'f', 6)
                          .arg(static_cast<std::int32_t>(resultSettings_.seed))
                          .arg(seconds_, 0, 'f', 2));
    // Cast to a signed 32-bit number just as in the summary, so that both show the same seed.
    form_->ShowResultSeed(static_cast<std::int32_t>(resultSettings_.seed));
    charts_->Show(r, resultSettings_, Caption(resultSettings_));
}

namespace {

bool WriteWhole(const QString& path, const char* data, std::size_t size, QString* error) {
    std::string reason;
    if (SafeFileWriter::WriteFile(path.toStdString(), data, size, &reason)) return true;
    if (error) *error = QString::fromStdString(reason);
    return false;
}

}  // namespace

bool CStatisticsWindow::SaveCsv(const QString& path, QString* error) const {
    if (!HasResult()) return false;
    const std::string csv = StatisticsCsv::Write(resultSettings_, result_);
    return WriteWhole(path, csv.data(), csv.size(), error);
}

// The name alone decides the format: plot.SVG gives SVG, any other ending PNG. Empty image data is
// a failure too, but leaves *error unset, so the message then carries no reason.
bool CStatisticsWindow::SaveChart(const QString& path, QString* error) const {
    if (!HasResult()) return false;
    const QByteArray bytes = path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)
                                 ? charts_->Svg(summary_->text())
                                 : charts_->Png();
    if (bytes.isEmpty()) return false;
    return WriteWhole(path, bytes.constData(), static_cast<std::size_t>(bytes.size()), error);
}

void CStatisticsWindow::ReportSaveError(const QString& path, const QString& reason) {
    // A message of its own: the threshold summary stays in the window.
    QString text = tr("%1 に書き込めませんでした。").arg(path);
    if (!reason.isEmpty()) text += QStringLiteral("\n") + reason;
    QMessageBox::warning(this, program_texts::ApplicationName(), text);
}

void CStatisticsWindow::AskSaveCsv() {
    const QString path = QFileDialog::getSaveFileName(this, tr("表をCSVで保存"), QString(),
                                                      QStringLiteral("CSV (*.csv)"));
    QString reason;
    // An empty path means the dialog was cancelled, which is no error; testing it first keeps
    // SaveCsv from being tried.
    if (!path.isEmpty() && !SaveCsv(path, &reason)) ReportSaveError(path, reason);
}

void CStatisticsWindow::AskSaveChart() {
    const QString png = QStringLiteral("PNG (*.png)"), svg = QStringLiteral("SVG (*.svg)");
    // Preselects PNG and receives the type the user picks. It counts only for a name without
    // either extension: plot becomes plot.svg under the SVG type, while plot.svg stays SVG under
    // the PNG type.
    QString filter = png;
    QString path = QFileDialog::getSaveFileName(this, tr("グラフを画像で保存"), QString(),
                                                png + QStringLiteral(";;") + svg, &filter);
    if (path.isEmpty()) return;
    // A name without either extension takes the one of the chosen type.
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) &&
        !path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
        path += filter == svg ? QStringLiteral(".svg") : QStringLiteral(".png");
    QString reason;
    if (!SaveChart(path, &reason)) ReportSaveError(path, reason);
}

}  // namespace zorvi
