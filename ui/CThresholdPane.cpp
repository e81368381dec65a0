/*
 * Estimates a percolation threshold by measuring the crossing p(L) at several lattice sizes and
 * extrapolating to infinite size. InputSettings checks the inputs, Run builds the estimator in
 * pending_, and job_ runs it on a worker that reports through Reached. Finished moves a completed
 * estimator to result_, the only one ShowResult and SaveCsv read, so an earlier result survives a
 * cancelled or failed run. pending_ must stay in place from Run to Finished, because the worker
 * and Reached both use it.
 */
#include "CThresholdPane.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "NiceTicks.h"
#include "StatisticsCharts.h"
#include "StatisticsCsv.h"
#include "StatisticsForm.h"
#include "engine/lattice/RandomSource.h"
#include "engine/lattice/SimulationParameters.h"
#include "engine/sweep/TorusLattice.h"
#include "engine/system/SafeFileWriter.h"
#include "ui/dialogs/ProgramTexts.h"
#include "ui/dialogs/UiLanguage.h"

namespace zorvi {

namespace {

// A vertical error bar from p - se to p + se at x, without a legend entry.
void ErrorBar(QChart* chart, QValueAxis* x, QValueAxis* y, double at, double p, double se,
              const QColor& colour) {
    auto* bar = new QLineSeries;
    bar->append(at, p - se);
    bar->append(at, p + se);
    bar->setPen(QPen(colour, 1.5));
    // The series has to be in the chart before it can be attached to the axes, and only then does
    // the legend have a marker for it to hide.
    chart->addSeries(bar);
    bar->attachAxis(x);
    bar->attachAxis(y);
    chart->legend()->markers(bar).first()->setVisible(false);
}

}  // namespace

CThresholdPane::CThresholdPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("thresholdPane"));
    Build();
}

// The worker uses pending_ and calls back into this object, so it has to end before the members
// go.
CThresholdPane::~CThresholdPane() {
    job_.StopAndWait();
}

void CThresholdPane::Build() {
    auto* layout = new QVBoxLayout(this);
    inputs_ = new QWidget(this);
    const QString prefix = QStringLiteral("threshold");
    QFormLayout* form = StatisticsForm::Inputs(inputs_, prefix + QStringLiteral("Inputs"));
    // The carpet has no estimator.
    lattice_ = StatisticsForm::AddLatticeRow(form, prefix, false);
    kind_ = StatisticsForm::AddKindRow(form, prefix);
    // The torus by default: its wrapping probability converges fastest (Newman and Ziff).
    torus_ = StatisticsForm::AddBoundaryRow(form, prefix, true);

    // The default stands for the sizes 32, 64, 128 and 256.
    sizes_ = new QLineEdit(QStringLiteral("32..256"), inputs_);
    sizes_->setObjectName(QStringLiteral("thresholdSizes"));
    sizes_->setToolTip(
        tr("一辺の点の数 L（N = L − 1）。32, 64, 128 のように並べるか、"
           "32..256 で 2 倍ずつ。トーラスの3角格子と6角格子は L が偶数"));
    auto* sizesLabel = new QLabel(tr("大きさ L(&L)"), inputs_);
    sizesLabel->setBuddy(sizes_);
    form->addRow(sizesLabel, sizes_);

    auto* budget = new QHBoxLayout;
    byTime_ = new QRadioButton(tr("時間(&M)"), inputs_);
    byTime_->setObjectName(QStringLiteral("thresholdByTime"));
    seconds_ = new QSpinBox(inputs_);
    seconds_->setObjectName(QStringLiteral("thresholdSeconds"));
    seconds_->setRange(1, 10000000);
    seconds_->setValue(30);
    seconds_->setSuffix(tr(" 秒（全体）"));
    // Needs no member: InputSettings takes byTime_ unchecked to mean a budget in runs.
    auto* byRuns = new QRadioButton(tr("試行回数(&R)"), inputs_);
    byRuns->setObjectName(QStringLiteral("thresholdByRuns"));
    runs_ = new QSpinBox(inputs_);
    runs_->setObjectName(QStringLiteral("thresholdRuns"));
    runs_->setRange(2, 1000000);
    runs_->setValue(1000);
    runs_->setSuffix(tr(" 回（大きさごと）"));
    // A group of their own makes these two exclude each other whatever other radio buttons share
    // the parent.
    auto* budgets = new QButtonGroup(this);
    budgets->addButton(byTime_);
    budgets->addButton(byRuns);
    byTime_->setChecked(true);
    budget->addWidget(byTime_);
    budget->addWidget(seconds_);
    budget->addWidget(byRuns);
    budget->addWidget(runs_);
    budget->addStretch(1);
    form->addRow(tr("予算"), budget);
    const BackgroundRun::Controls controls =
        job_.Build(layout, inputs_, prefix, tr("推定"), tr("キャンセル"),
                   {{tr("表をCSVで保存(&C)..."), QStringLiteral("thresholdSaveCsv")}});
    saveCsv_ = controls.more[0];
    saveCsv_->setEnabled(false);
    progress_ = controls.progress;
    summary_ = controls.summary;
    summary_->setWordWrap(true);
    summary_->setFont(UiLanguage::OneFont(summary_->font()));

    auto* results = new QHBoxLayout;
    // ShowResult fills the five columns by position, so its cells must keep the order of these
    // headings.
    table_ = new QTableWidget(0, 5, this);
    table_->setObjectName(QStringLiteral("thresholdTable"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("L"), tr("試行回数"), QStringLiteral("p(L)"), tr("標準誤差"), tr("秒")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    results->addWidget(table_, 0);
    plot_ = new QChartView(this);
    plot_->setObjectName(QStringLiteral("thresholdPlot"));
    plot_->setRenderHint(QPainter::Antialiasing);
    plot_->setMinimumHeight(260);
    results->addWidget(plot_, 1);
    layout->addLayout(results, 1);

    connect(controls.run, &QPushButton::clicked, this, &CThresholdPane::Run);
    connect(controls.cancel, &QPushButton::clicked, this, &CThresholdPane::Cancel);
    connect(saveCsv_, &QPushButton::clicked, this, &CThresholdPane::AskSaveCsv);
    connect(byTime_, &QRadioButton::toggled, seconds_, &QWidget::setEnabled);
    connect(byTime_, &QRadioButton::toggled, runs_, [this](bool t) { runs_->setEnabled(!t); });
    // byTime_ was checked before the connections above were made, so no signal has disabled this
    // field yet.
    runs_->setEnabled(false);
}

// Ignored while an estimate runs. A kind the list does not offer leaves the lattice as it is, but
// bond or site is still set; button 0 is bond, as InputSettings reads it.
void CThresholdPane::StartFrom(LatticeKind kind, bool bonds) {
    if (Running()) return;
    if (const int i = lattice_->findData(kind); i >= 0) lattice_->setCurrentIndex(i);
    kind_->button(bonds ? 0 : 1)->setChecked(true);
}

// Returns the sizes in strictly rising order, at least two of them, or an empty vector for
// anything it rejects. One bad entry rejects the whole text.
std::vector<std::int32_t> CThresholdPane::ParseSizes(const QString& text) {
    std::vector<std::int32_t> sizes;
    // Reads one size L, blanks around it allowed. The upper limit is kMaxSize + 1 because L counts
    // the points on a side, one more than the size N.
    auto one = [](const QString& s, bool& ok) {
        const int l = s.trimmed().toInt(&ok);
        ok = ok && l >= 2 && l <= kMaxSize + 1;
        return l;
    };
    bool ok = true;
    if (const qsizetype dots = text.indexOf(QStringLiteral("..")); dots >= 0) {
        // Each end needs a flag of its own: with a shared one, a good second number would hide a
        // bad first.
        bool ok2 = true;
        const std::int64_t from = one(text.left(dots), ok), to = one(text.mid(dots + 2), ok2);
        if (!ok || !ok2) return {};
        // Doubles from the first number and stops at the last size not above the second: 32..200
        // gives 32, 64, 128. The lower limit of 2 makes the loop advance (0 would never grow), and
        // the 64-bit counter leaves room for the doubling that goes past the end.
        for (std::int64_t l = from; l <= to; l *= 2) sizes.push_back(static_cast<std::int32_t>(l));
    } else {
        // Commas and blanks separate in any mixture and empty parts are skipped, so "32, 64,,128"
        // gives three sizes.
        static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
        for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
            sizes.push_back(one(part, ok));
            if (!ok) return {};
        }
    }
    // Rejects what parsed but cannot be used: 32..40 yields only 32, 256..32 yields nothing, "64,
    // 32" falls and "32, 32" repeats.
    if (sizes.size() < 2 || !std::is_sorted(sizes.begin(), sizes.end()) ||
        std::adjacent_find(sizes.begin(), sizes.end()) != sizes.end())
        return {};
    return sizes;
}

// Returns nothing when the sizes are unusable, with a text for the user in *error if one was
// passed.
std::optional<ThresholdSettings> CThresholdPane::InputSettings(QString* error) const {
    const auto kind = static_cast<LatticeKind>(lattice_->currentData().toInt());
    // For supplies the settings that have no input here; those that have one are overwritten
    // below.
    ThresholdSettings s =
        ThresholdSettings::For(kind, kind_->checkedId() == 0, torus_->isChecked());
    s.sizes = ParseSizes(sizes_->text());
    if (s.sizes.empty()) {
        if (error)
            *error =
                tr("大きさ L は 32, 64, 128 または 32..256 のように、2 から %1 までを増える順に "
                   "2 つ以上入れてください。")
                    .arg(kMaxSize + 1);
        return std::nullopt;
    }
    // Only the torus restricts the sizes further. The first size with a problem is named: 32, 33,
    // 65 on a triangular torus reports 33.
    for (const std::int32_t l : s.sizes)
        if (s.periodic && !TorusLattice::Problem(kind, ThresholdSettings::SweepSize(l)).empty()) {
            if (error)
                *error =
                    tr("3角格子と6角格子のトーラスでは、L は偶数にしてください（L = %1）。").arg(l);
            return std::nullopt;
        }
    // Only the chosen budget is set; the other keeps the value it got from For.
    if (byTime_->isChecked())
        s.seconds = seconds_->value();
    else
        s.runs = runs_->value();
    // Drawn anew at each call, so repeating an estimate with the same inputs gives another sample;
    // the summary shows the seed used.
    s.seed = RandomSource::ClockSeed();
    s.threads = StatisticsForm::WorkerThreads();
    return s;
}

// Rejected inputs end here with their message in the summary, before pending_ is touched.
void CThresholdPane::Run() {
    if (Running()) return;
    QString error;
    const std::optional<ThresholdSettings> settings = InputSettings(&error);
    if (!settings) {
        summary_->setText(error);
        return;
    }
    // Built before the job starts, since the worker and Reached dereference it. result_ is left
    // alone and can still be read during the run.
    pending_.emplace(*settings);
    summary_->setText(tr("計算中..."));
    job_.Start(
        [this] {
            const auto start = std::chrono::steady_clock::now();
            status_ = pending_->Run(this);
            elapsed_ =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        },
        [this] { Finished(); });
}

void CThresholdPane::Cancel() {
    job_.Cancel();
}

void CThresholdPane::Reached(std::int64_t done, std::int64_t total) {
    // The clamp keeps the bar within its range if the work done passes the total: 105 of 100 shows
    // 100.
    const int percent = total > 0 ? std::clamp(static_cast<int>(done * 100 / total), 0, 100) : 100;
    const std::size_t size = pending_->SizeAtWork();
    // The index is held to the last size in case SizeAtWork is already past it. The subtraction
    // cannot wrap, as InputSettings lets no empty list through.
    const std::int32_t l =
        pending_->Settings().sizes[std::min(size, pending_->Settings().sizes.size() - 1)];
    // arg replaces only %1; %p is left for the progress bar, which puts in the percentage itself.
    job_.SetProgress(percent, tr("L = %1　%p%").arg(l));
}

// Settles the run on the GUI thread. Only a completed estimate replaces result_; otherwise the
// table and the plot stay as they were and the summary gives the cause.
void CThresholdPane::Finished() {
    // Takes away the "L = ..." text that Reached put into the bar's format.
    progress_->setFormat(QStringLiteral("%p%"));
    const bool done = status_ == ThresholdEstimator::Status::Done;
    if (done) {
        result_ = std::move(pending_);
        resultSeconds_ = elapsed_;
        progress_->setValue(100);
        ShowResult();
    } else {
        progress_->setValue(0);
        summary_->setText(status_ == ThresholdEstimator::Status::NoMemory ? tr("メモリ確保不能")
                          : status_ == ThresholdEstimator::Status::Cancelled
                              ? tr("中止しました。")
                              : QString::fromStdString(pending_->Problem()));
    }
    // Needed on both paths: a moved-from optional still holds an object, and a failed estimator is
    // done with once Problem has been read above.
    pending_.reset();
    saveCsv_->setEnabled(HasResult());
    emit estimateFinished(done);
}

// Fills the summary, the table and the plot from result_. Without a fit the last two still show
// the measured sizes; just the fitted line and p_c are left out.
void CThresholdPane::ShowResult() {
    const ThresholdEstimator& e = *result_;
    const ThresholdSettings& s = e.Settings();
    const ThresholdFit::Result& f = e.Fit();
    // The three-argument arg fills %1 to %3 in one pass, so the seed then goes to %4.
    const QString what =
        tr("%1、%2、%3、ランダムネス %4")
            .arg(program_texts::EngineText(FactsOf(s.kind).label),
                 s.bonds ? tr("ボンド パーコレーション") : tr("サイト パーコレーション"),
                 s.periodic ? tr("トーラス（一周、いずれかの向き）") : tr("開いた端（上下の貫通）"))
            .arg(static_cast<std::int32_t>(s.seed));
    // %4 is the correction term or nothing: with x = 2.75 and y = 4 the text reads a L^−2.75 + b
    // L^−4, without a correction just a L^−2.75.
    if (f.ok)
        summary_->setText(tr("p_c = %1 ± %2　（p(L) = p_c + a L^−%3%4、χ²/自由度 %5、%6 秒）\n%7")
                              .arg(f.pc, 0, 'f', 7)
                              .arg(f.pcSe, 0, 'f', 7)
                              .arg(f.x, 0, 'g', 3)
                              .arg(f.corrected ? tr(" + b L^−%1").arg(f.y, 0, 'g', 3) : QString())
                              .arg(f.ChiPerDof(), 0, 'g', 3)
                              .arg(resultSeconds_, 0, 'f', 1)
                              .arg(what));
    else
        summary_->setText(
            tr("当てはめができません（交点と誤差のある大きさが足りません）。\n%1").arg(what));

    table_->setRowCount(static_cast<int>(e.Sizes().size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const ThresholdEstimator::Size& z = e.Sizes()[static_cast<std::size_t>(row)];
        const QString cells[] = {
            QString::number(z.l), QString::number(z.runs), QString::number(z.crossing.mean, 'f', 7),
            QString::number(z.crossing.se, 'f', 7), QString::number(z.seconds, 'f', 1)};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // results do not pile up.
            table_->setItem(row, c, item);
        }
    }

    // p(L) against t = L^-x: the leading term is a straight line that meets t = 0 at p_c.
    auto* chart = new QChart;
    chart->setTitle(tr("大きさごとの交点 p(L) と無限大への外挿"));
    chart->setTitleFont(UiLanguage::OneFont(chart->titleFont()));
    chart->legend()->setFont(UiLanguage::OneFont(chart->legend()->font()));
    chart->setMargins(QMargins(4, 0, 4, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    // Without a fit there is no fitted exponent, so the plot uses the one from the settings to
    // place its points.
    const double x = f.ok ? f.x : s.exponent;
    // The p range starts inverted, so that the first finite crossing sets both ends.
    double tMax = 0.0, pLo = 1.0, pHi = 0.0;
    auto* points = new QScatterSeries;
    points->setName(QStringLiteral("p(L)"));
    points->setMarkerSize(8.0);
    for (const auto& z : e.Sizes()) {
        // A size without a finite crossing has no place in the plot and would spoil the ranges;
        // the table still lists it.
        if (!std::isfinite(z.crossing.mean)) continue;
        const double t = std::pow(static_cast<double>(z.l), -x);
        points->append(t, z.crossing.mean);
        tMax = std::max(tMax, t);
        pLo = std::min(pLo, z.crossing.mean - z.crossing.se);
        pHi = std::max(pHi, z.crossing.mean + z.crossing.se);
    }
    // The extrapolated value can lie outside the measured ones, so the range has to take in its
    // error bar too.
    if (f.ok) {
        pLo = std::min(pLo, f.pc - f.pcSe);
        pHi = std::max(pHi, f.pc + f.pcSe);
    }
    if (!(pHi > pLo)) pLo = pHi = 0.5;
    // A tenth of the range on each side, 0.001 for 0.592 to 0.602. The minimum keeps the axis from
    // having zero length when both ends are equal.
    const double pad = std::max((pHi - pLo) * 0.1, 1e-6);
    auto* tAxis = new QValueAxis;
    tAxis->setTitleText(QStringLiteral("L^−%1").arg(x, 0, 'g', 3));
    // Starts at 0, where the extrapolated p_c is drawn, and ends 5 % beyond the smallest lattice:
    // with L = 32 and x = 1, tMax is 0.03125 and the axis is asked to reach about 0.0328. With no
    // points it runs to 1.
    NiceTicks::Apply(tAxis, 0.0, tMax > 0.0 ? tMax * 1.05 : 1.0, 6);
    auto* pAxis = new QValueAxis;
    pAxis->setTitleText(QStringLiteral("p"));
    NiceTicks::Apply(pAxis, pLo - pad, pHi + pad, 6);
    // The axes have to be in the chart before any series is attached to them, here or in ErrorBar.
    chart->addAxis(tAxis, Qt::AlignBottom);
    chart->addAxis(pAxis, Qt::AlignLeft);
    chart->addSeries(points);
    points->attachAxis(tAxis);
    points->attachAxis(pAxis);
    const QColor bars(32, 100, 180);
    for (const auto& z : e.Sizes())
        if (std::isfinite(z.crossing.mean))
            ErrorBar(chart, tAxis, pAxis, std::pow(static_cast<double>(z.l), -x), z.crossing.mean,
                     z.crossing.se, bars);
    if (f.ok) {
        auto* line = new QLineSeries;
        line->setName(tr("当てはめ"));
        // 51 points, enough to draw the bend of a corrected fit, over the same stretch of t as the
        // axis.
        for (int k = 0; k <= 50; ++k) {
            const double t = tMax * 1.05 * k / 50.0;
            double p = f.pc + f.a * t;
            // The correction b L^-y written in t: since t = L^-x, L^-y is t^(y/x). For x = 2, y =
            // 3 and L = 4, t is 1/16 and t^1.5 is 1/64, which is 4^-3.
            if (f.corrected) p += f.b * std::pow(t, f.y / f.x);
            line->append(t, p);
        }
        line->setPen(QPen(QColor(200, 80, 0), 1.5));
        chart->addSeries(line);
        line->attachAxis(tAxis);
        line->attachAxis(pAxis);
        auto* pc = new QScatterSeries;
        pc->setName(tr("p_c = %1 ± %2").arg(f.pc, 0, 'f', 6).arg(f.pcSe, 0, 'f', 6));
        pc->setColor(QColor(200, 80, 0));
        pc->setMarkerSize(10.0);
        // t = 0 stands for infinite L, so the estimate sits where the fitted line meets the p
        // axis.
        pc->append(0.0, f.pc);
        chart->addSeries(pc);
        pc->attachAxis(tAxis);
        pc->attachAxis(pAxis);
        ErrorBar(chart, tAxis, pAxis, 0.0, f.pc, f.pcSe, QColor(200, 80, 0));
    }
    StatisticsCharts::Put(plot_, chart);
}

// Writes the last completed estimate, whatever the inputs say now. False without a result leaves
// *error unset.
bool CThresholdPane::SaveCsv(const QString& path, QString* error) const {
    if (!HasResult()) return false;
    const std::string csv = StatisticsCsv::Write(*result_);
    std::string reason;
    if (SafeFileWriter::WriteFile(path.toStdString(), csv.data(), csv.size(), &reason)) return true;
    if (error) *error = QString::fromStdString(reason);
    return false;
}

void CThresholdPane::AskSaveCsv() {
    const QString path = QFileDialog::getSaveFileName(this, tr("表をCSVで保存"), QString(),
                                                      QStringLiteral("CSV (*.csv)"));
    QString reason;
    // Nothing to report after a cancelled dialog or a successful save; only a failed write goes on
    // to the message.
    if (path.isEmpty() || SaveCsv(path, &reason)) return;
    QString text = tr("%1 に書き込めませんでした。").arg(path);
    if (!reason.isEmpty()) text += QStringLiteral("\n") + reason;
    summary_->setText(text);
}

}  // namespace zorvi
