#include "CStatisticsWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <thread>

#include "CThresholdPane.h"
#include "StatisticsCharts.h"
#include "StatisticsCsv.h"
#include "TransitionWindow.h"
#include "engine/lattice/RandomSource.h"
#include "engine/lattice/SimulationParameters.h"
#include "engine/sweep/TorusLattice.h"
#include "engine/system/SafeFileWriter.h"
#include "engine/system/SettingsStore.h"
#include "ui/dialogs/ProgramTexts.h"

namespace zorvi {

namespace {

QDoubleSpinBox* Probability(QWidget* parent, const QString& name, double value) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0.0, 1.0);
    box->setDecimals(4);
    box->setSingleStep(0.01);
    box->setValue(value);
    return box;
}

}  // namespace

CStatisticsWindow::CStatisticsWindow(SettingsStore& store, QWidget* parent)
    : QWidget(parent, Qt::Window), store_(store) {
    setObjectName(QStringLiteral("statisticsWindow"));
    setWindowTitle(tr("統計"));
    runsSetting_.ReadIntSetting(store_, 100);
    fromSetting_.ReadRealSetting(store_, 0.0);
    toSetting_.ReadRealSetting(store_, 1.0);
    stepSetting_.ReadRealSetting(store_, 0.01);
    fixedSeedSetting_.ReadIntSetting(store_, 0);
    seedSetting_.ReadIntSetting(store_, 0);
    periodicSetting_.ReadIntSetting(store_, 0);
    // A range stored before the window followed the lattice was the user's own.
    const bool stored = store_.ReadString(fromSetting_.name) ||
                        store_.ReadString(toSetting_.name) || store_.ReadString(stepSetting_.name);
    ownRangeSetting_.ReadIntSetting(store_, stored ? 1 : 0);
    BuildInputs();
    FollowLattice();
    resize(900, 760);
}

CStatisticsWindow::~CStatisticsWindow() {
    job_.StopAndWait();
}

void CStatisticsWindow::BuildInputs() {
    // Two tabs: the sweep of one lattice, and the threshold from sweeps at several sizes.
    auto* outer = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("statisticsTabs"));
    outer->addWidget(tabs);
    auto* sweepPage = new QWidget(tabs);
    auto* layout = new QVBoxLayout(sweepPage);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    inputs_ = new QWidget(this);
    inputs_->setObjectName(QStringLiteral("statisticsInputs"));
    auto* form = new QFormLayout(inputs_);
    form->setContentsMargins(0, 0, 0, 0);
    lattice_ = new QComboBox(inputs_);
    lattice_->setObjectName(QStringLiteral("statisticsLattice"));
    for (const LatticeFacts& f : kLatticeFacts)
        lattice_->addItem(program_texts::EngineText(f.label));
    form->addRow(tr("格子の種類"), lattice_);
    auto* kinds = new QHBoxLayout;
    kind_ = new QButtonGroup(this);
    const QString kindNames[] = {tr("ボンド パーコレーション"), tr("サイト パーコレーション")};
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(kindNames[i], inputs_);
        radio->setObjectName(i == 0 ? QStringLiteral("statisticsBond")
                                    : QStringLiteral("statisticsSite"));
        kind_->addButton(radio, i);  // the kind index of SimulationParameters
        kinds->addWidget(radio);
    }
    kind_->button(0)->setChecked(true);
    form->addRow(tr("パーコレーションの種類"), kinds);
    size_ = new QSpinBox(inputs_);
    size_->setObjectName(QStringLiteral("statisticsSize"));
    size_->setRange(kMinSize, kMaxSize);
    form->addRow(tr("大きさ(&N)"), size_);
    // On the torus the sweep counts clusters that wrap around it in place of spanning ones.
    auto* boundary = new QHBoxLayout;
    open_ = new QRadioButton(tr("開いた端(&O)"), inputs_);
    open_->setObjectName(QStringLiteral("statisticsOpen"));
    torus_ = new QRadioButton(tr("トーラス（周期境界）(&T)"), inputs_);
    torus_->setObjectName(QStringLiteral("statisticsTorus"));
    torus_->setToolTip(
        tr("格子の上下・左右の端をつなぎ、一周するクラスターを数えます。"
           "3角格子と6角格子は N が奇数のとき、カーペットは不可"));
    auto* boundaries = new QButtonGroup(this);
    boundaries->addButton(open_);
    boundaries->addButton(torus_);
    (periodicSetting_.Int() != 0 ? torus_ : open_)->setChecked(true);
    boundary->addWidget(open_);
    boundary->addWidget(torus_);
    boundary->addStretch(1);
    form->addRow(tr("境界"), boundary);
    runs_ = new QSpinBox(inputs_);
    runs_->setObjectName(QStringLiteral("statisticsRuns"));
    runs_->setRange(1, 1000000);
    runs_->setValue(std::clamp(runsSetting_.Int(), 1, 1000000));
    form->addRow(tr("試行回数(&R)"), runs_);
    auto* range = new QHBoxLayout;
    from_ = Probability(inputs_, QStringLiteral("statisticsFrom"), fromSetting_.Real());
    to_ = Probability(inputs_, QStringLiteral("statisticsTo"), toSetting_.Real());
    step_ = Probability(inputs_, QStringLiteral("statisticsStep"), stepSetting_.Real());
    step_->setRange(0.0001, 1.0);
    step_->setSingleStep(0.001);
    range->addWidget(from_);
    range->addWidget(new QLabel(tr("から"), inputs_));
    range->addWidget(to_);
    range->addWidget(new QLabel(tr("まで、刻み"), inputs_));
    range->addWidget(step_);
    transitionRange_ = new QPushButton(tr("転移の範囲(&W)"), inputs_);
    transitionRange_->setObjectName(QStringLiteral("statisticsTransitionRange"));
    transitionRange_->setToolTip(
        tr("格子の既知の閾値の前後、この大きさで貫通が起こり始めてから確実になるまでの範囲に"
           "戻します。格子・種類・大きさを変えると範囲も追従します"));
    range->addWidget(transitionRange_);
    auto* rangeLabel = new QLabel(tr("開く確率(&P)"), inputs_);
    rangeLabel->setBuddy(from_);
    form->addRow(rangeLabel, range);

    // As in the parameters: the seed in the box while it is fixed, so that a sweep can be
    // made again; else one from the clock.
    auto* seedRow = new QHBoxLayout;
    fixedSeed_ = new QCheckBox(tr("ランダムネスを固定(&F)"), inputs_);
    fixedSeed_->setObjectName(QStringLiteral("statisticsFixedSeed"));
    fixedSeed_->setChecked(fixedSeedSetting_.Int() != 0);
    seed_ = new QSpinBox(inputs_);
    seed_->setObjectName(QStringLiteral("statisticsSeed"));
    seed_->setRange(INT_MIN, INT_MAX);
    seed_->setValue(seedSetting_.Int());
    auto* seedLabel = new QLabel(tr("ランダムネス(&D)"), inputs_);
    seedLabel->setBuddy(seed_);
    resultSeed_ = new QPushButton(tr("現在の乱数"), inputs_);
    resultSeed_->setObjectName(QStringLiteral("statisticsResultSeed"));
    resultSeed_->setEnabled(false);
    resultSeed_->setToolTip(tr("結果がまだないため、ランダムネスはありません"));
    seedRow->addWidget(seedLabel);
    seedRow->addWidget(seed_);
    seedRow->addWidget(resultSeed_);
    seedRow->addStretch(1);
    form->addRow(fixedSeed_, seedRow);
    top->addWidget(inputs_, 1);

    auto* buttons = new QVBoxLayout;
    run_ = new QPushButton(tr("実行"), this);
    run_->setObjectName(QStringLiteral("statisticsRun"));
    cancelButton_ = new QPushButton(tr("キャンセル"), this);
    cancelButton_->setObjectName(QStringLiteral("statisticsCancel"));
    saveCsv_ = new QPushButton(tr("表をCSVで保存(&C)..."), this);
    saveCsv_->setObjectName(QStringLiteral("statisticsSaveCsv"));
    saveChart_ = new QPushButton(tr("グラフを画像で保存(&G)..."), this);
    saveChart_->setObjectName(QStringLiteral("statisticsSaveChart"));
    saveCsv_->setEnabled(false);
    saveChart_->setEnabled(false);
    for (QPushButton* b : {run_, cancelButton_, saveCsv_, saveChart_}) buttons->addWidget(b);
    buttons->addStretch();
    top->addLayout(buttons);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("statisticsProgress"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    layout->addWidget(progress_);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("statisticsSummary"));
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(summary_);

    charts_ = new StatisticsCharts(this);
    layout->addWidget(charts_, 1);
    tabs->addTab(sweepPage, tr("スイープ"));
    threshold_ = new CThresholdPane(tabs);
    tabs->addTab(threshold_, tr("閾値の推定"));

    connect(run_, &QPushButton::clicked, this, &CStatisticsWindow::Run);
    connect(cancelButton_, &QPushButton::clicked, this, &CStatisticsWindow::Cancel);
    connect(saveCsv_, &QPushButton::clicked, this, &CStatisticsWindow::AskSaveCsv);
    connect(saveChart_, &QPushButton::clicked, this, &CStatisticsWindow::AskSaveChart);
    connect(resultSeed_, &QPushButton::clicked, this,
            [this] { seed_->setValue(static_cast<std::int32_t>(resultSettings_.seed)); });
    for (QSpinBox* s : {runs_, seed_})
        connect(s, &QSpinBox::valueChanged, this, &CStatisticsWindow::StoreInputs);
    connect(fixedSeed_, &QCheckBox::toggled, this, &CStatisticsWindow::StoreInputs);
    connect(torus_, &QRadioButton::toggled, this, &CStatisticsWindow::StoreInputs);
    for (QDoubleSpinBox* s : {from_, to_, step_})
        connect(s, &QDoubleSpinBox::valueChanged, this, &CStatisticsWindow::RangeEdited);
    connect(transitionRange_, &QPushButton::clicked, this, &CStatisticsWindow::UseTransitionRange);
    connect(lattice_, &QComboBox::currentIndexChanged, this, &CStatisticsWindow::FollowLattice);
    connect(kind_, &QButtonGroup::idToggled, this, &CStatisticsWindow::FollowLattice);
    connect(size_, &QSpinBox::valueChanged, this, &CStatisticsWindow::FollowLattice);
    job_.Attach(inputs_, run_, cancelButton_, progress_);
}

void CStatisticsWindow::StartFrom(const SimulationParameters& params) {
    if (Running()) return;
    lattice_->setCurrentIndex(IsLatticeKind(params.Kind()) ? params.Kind() : kSquare);
    kind_->button(static_cast<int>(params.Elements()))->setChecked(true);
    size_->setValue(params.N());
    if (IsLatticeKind(params.Kind()) && params.Kind() != kCarpet)
        threshold_->StartFrom(static_cast<LatticeKind>(params.Kind()), params.IsBond());
}

void CStatisticsWindow::StoreInputs() {
    // Each value is written only when it differs from what the settings hold.
    if (runs_->value() != runsSetting_.Int()) {
        runsSetting_.SetInt(runs_->value());
        runsSetting_.WriteSetting(store_);
    }
    for (auto [setting, value] : {std::pair{&fixedSeedSetting_, fixedSeed_->isChecked() ? 1 : 0},
                                  std::pair{&seedSetting_, seed_->value()},
                                  std::pair{&periodicSetting_, torus_->isChecked() ? 1 : 0}}) {
        if (value == setting->Int()) continue;
        setting->SetInt(value);
        setting->WriteSetting(store_);
    }
}

void CStatisticsWindow::RangeEdited() {
    if (settingRange_) return;
    if (ownRangeSetting_.Int() == 0) {
        ownRangeSetting_.SetInt(1);
        ownRangeSetting_.WriteSetting(store_);
    }
    fromSetting_.SetReal(&store_, from_->value());
    toSetting_.SetReal(&store_, to_->value());
    stepSetting_.SetReal(&store_, step_->value());
}

void CStatisticsWindow::FollowLattice() {
    // The carpet does not close into a torus.
    torus_->setEnabled(lattice_->currentIndex() != kCarpet);
    if (ownRangeSetting_.Int() != 0 || !kind_->checkedButton()) return;
    const TransitionWindow::Range r =
        TransitionWindow::For(static_cast<LatticeKind>(lattice_->currentIndex()),
                              kind_->checkedId() == 0, size_->value());
    settingRange_ = true;
    from_->setValue(r.from);
    to_->setValue(r.to);
    step_->setValue(r.step);
    settingRange_ = false;
}

void CStatisticsWindow::UseTransitionRange() {
    if (ownRangeSetting_.Int() != 0) {
        ownRangeSetting_.SetInt(0);
        ownRangeSetting_.WriteSetting(store_);
    }
    FollowLattice();
}

SweepSettings CStatisticsWindow::InputSettings() const {
    SweepSettings s;
    s.kind = static_cast<LatticeKind>(lattice_->currentIndex());
    s.bonds = kind_->checkedId() == 0;
    s.n = size_->value();
    s.periodic = torus_->isChecked() && torus_->isEnabled();
    s.runs = runs_->value();
    s.seed = fixedSeed_->isChecked() ? static_cast<std::uint32_t>(seed_->value())
                                     : RandomSource::ClockSeed();
    s.grid = SweepSettings::RangeGrid(from_->value(), to_->value(), step_->value());
    // One core stays with the rest of the program.
    s.threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
    return s;
}

void CStatisticsWindow::Run() {
    if (Running()) return;
    pendingSettings_ = InputSettings();
    if (const std::string problem = pendingSettings_.Problem(); !problem.empty()) {
        const bool torus =
            pendingSettings_.periodic &&
            !TorusLattice::Problem(pendingSettings_.kind, pendingSettings_.n).empty();
        summary_->setText(torus ? tr("3角格子と6角格子は N が奇数のときだけトーラスにできます。")
                                : tr("確率の範囲が正しくありません。"));
        return;
    }
    summary_->setText(tr("計算中..."));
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
    return tr("%1、%2、N = %3、%4、試行 %5 回、ランダムネス %6")
        .arg(program_texts::EngineText(FactsOf(s.kind).label),
             s.bonds ? tr("ボンド パーコレーション") : tr("サイト パーコレーション"))
        .arg(s.n)
        .arg(s.periodic ? tr("トーラス") : tr("開いた端"))
        .arg(s.runs)
        .arg(static_cast<std::int32_t>(s.seed));
}

void CStatisticsWindow::SweepProgress(std::int64_t done, std::int64_t total) {
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    job_.SetProgress(percent);
}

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
    saveCsv_->setEnabled(HasResult());
    saveChart_->setEnabled(HasResult());
    emit sweepFinished(done);
}

void CStatisticsWindow::ShowResult() {
    const SweepResult& r = result_;
    const auto& t = r.threshold;
    const bool torus = resultSettings_.periodic;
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
    resultSeed_->setEnabled(true);
    resultSeed_->setToolTip(tr("表示中の結果のランダムネス %1 を入れます")
                                .arg(static_cast<std::int32_t>(resultSettings_.seed)));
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
    if (!path.isEmpty() && !SaveCsv(path, &reason)) ReportSaveError(path, reason);
}

void CStatisticsWindow::AskSaveChart() {
    const QString png = QStringLiteral("PNG (*.png)"), svg = QStringLiteral("SVG (*.svg)");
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
