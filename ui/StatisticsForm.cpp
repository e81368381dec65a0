#include "StatisticsForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <climits>
#include <thread>

#include "TransitionWindow.h"
#include "engine/lattice/RandomSource.h"
#include "engine/lattice/SimulationParameters.h"
#include "engine/sweep/TorusLattice.h"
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

StatisticsForm::StatisticsForm(SettingsStore& store, QWidget* parent)
    : QWidget(parent), store_(store) {
    runsSetting_.ReadIntSetting(store_, 100);
    fromSetting_.ReadRealSetting(store_, 0.0);
    toSetting_.ReadRealSetting(store_, 1.0);
    stepSetting_.ReadRealSetting(store_, 0.01);
    fixedSeedSetting_.ReadIntSetting(store_, 0);
    seedSetting_.ReadIntSetting(store_, 0);
    periodicSetting_.ReadIntSetting(store_, 0);
    // A range stored before the form followed the lattice was the user's own.
    const bool stored = store_.ReadString(fromSetting_.name) ||
                        store_.ReadString(toSetting_.name) || store_.ReadString(stepSetting_.name);
    ownRangeSetting_.ReadIntSetting(store_, stored ? 1 : 0);
    Build();
    FollowLattice();
}

QFormLayout* StatisticsForm::Inputs(QWidget* inputs, const QString& name) {
    inputs->setObjectName(name);
    auto* form = new QFormLayout(inputs);
    form->setContentsMargins(0, 0, 0, 0);
    return form;
}

QComboBox* StatisticsForm::AddLatticeRow(QFormLayout* form, const QString& prefix, bool carpet) {
    auto* lattice = new QComboBox(form->parentWidget());
    lattice->setObjectName(prefix + QStringLiteral("Lattice"));
    for (const LatticeFacts& f : kLatticeFacts)
        if (carpet || f.kind != kCarpet)
            lattice->addItem(program_texts::EngineText(f.label), f.kind);
    form->addRow(tr("格子の種類"), lattice);
    return lattice;
}

QButtonGroup* StatisticsForm::AddKindRow(QFormLayout* form, const QString& prefix) {
    QWidget* inputs = form->parentWidget();
    auto* kinds = new QHBoxLayout;
    auto* kind = new QButtonGroup(inputs);
    const QString kindNames[] = {tr("ボンド パーコレーション"), tr("サイト パーコレーション")};
    const QString names[] = {QStringLiteral("Bond"), QStringLiteral("Site")};
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(kindNames[i], inputs);
        radio->setObjectName(prefix + names[i]);
        kind->addButton(radio, i);
        kinds->addWidget(radio);
    }
    kind->button(0)->setChecked(true);
    form->addRow(tr("パーコレーションの種類"), kinds);
    return kind;
}

QRadioButton* StatisticsForm::AddBoundaryRow(QFormLayout* form, const QString& prefix, bool torus) {
    QWidget* inputs = form->parentWidget();
    auto* boundary = new QHBoxLayout;
    auto* open = new QRadioButton(tr("開いた端(&O)"), inputs);
    open->setObjectName(prefix + QStringLiteral("Open"));
    auto* periodic = new QRadioButton(tr("トーラス（周期境界）(&T)"), inputs);
    periodic->setObjectName(prefix + QStringLiteral("Torus"));
    auto* boundaries = new QButtonGroup(inputs);
    boundaries->addButton(open);
    boundaries->addButton(periodic);
    (torus ? periodic : open)->setChecked(true);
    boundary->addWidget(open);
    boundary->addWidget(periodic);
    boundary->addStretch(1);
    form->addRow(tr("境界"), boundary);
    return periodic;
}

int StatisticsForm::WorkerThreads() {
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
}

void StatisticsForm::Build() {
    const QString prefix = QStringLiteral("statistics");
    QFormLayout* form = Inputs(this, prefix + QStringLiteral("Inputs"));
    lattice_ = AddLatticeRow(form, prefix, true);  // the index is the LatticeKind
    kind_ = AddKindRow(form, prefix);
    size_ = new QSpinBox(this);
    size_->setObjectName(QStringLiteral("statisticsSize"));
    size_->setRange(kMinSize, kMaxSize);
    form->addRow(tr("大きさ(&N)"), size_);
    // On the torus the sweep counts clusters that wrap around it in place of spanning ones.
    torus_ = AddBoundaryRow(form, prefix, periodicSetting_.Int() != 0);
    torus_->setToolTip(
        tr("格子の上下・左右の端をつなぎ、一周するクラスターを数えます。"
           "3角格子と6角格子は N が奇数のとき、カーペットは不可"));
    runs_ = new QSpinBox(this);
    runs_->setObjectName(QStringLiteral("statisticsRuns"));
    runs_->setRange(1, 1000000);
    runs_->setValue(std::clamp(runsSetting_.Int(), 1, 1000000));
    form->addRow(tr("試行回数(&R)"), runs_);
    auto* range = new QHBoxLayout;
    from_ = Probability(this, QStringLiteral("statisticsFrom"), fromSetting_.Real());
    to_ = Probability(this, QStringLiteral("statisticsTo"), toSetting_.Real());
    step_ = Probability(this, QStringLiteral("statisticsStep"), stepSetting_.Real());
    step_->setRange(0.0001, 1.0);
    step_->setSingleStep(0.001);
    range->addWidget(from_);
    range->addWidget(new QLabel(tr("から"), this));
    range->addWidget(to_);
    range->addWidget(new QLabel(tr("まで、刻み"), this));
    range->addWidget(step_);
    transitionRange_ = new QPushButton(tr("転移の範囲(&W)"), this);
    transitionRange_->setObjectName(QStringLiteral("statisticsTransitionRange"));
    transitionRange_->setToolTip(
        tr("格子の既知の閾値の前後、この大きさで貫通が起こり始めてから確実になるまでの範囲に"
           "戻します。格子・種類・大きさを変えると範囲も追従します"));
    range->addWidget(transitionRange_);
    auto* rangeLabel = new QLabel(tr("開く確率(&P)"), this);
    rangeLabel->setBuddy(from_);
    form->addRow(rangeLabel, range);

    // As in the parameters: the seed in the box while it is fixed, so that a sweep can be
    // made again; else one from the clock.
    auto* seedRow = new QHBoxLayout;
    fixedSeed_ = new QCheckBox(tr("ランダムネスを固定(&F)"), this);
    fixedSeed_->setObjectName(QStringLiteral("statisticsFixedSeed"));
    fixedSeed_->setChecked(fixedSeedSetting_.Int() != 0);
    seed_ = new QSpinBox(this);
    seed_->setObjectName(QStringLiteral("statisticsSeed"));
    seed_->setRange(INT_MIN, INT_MAX);
    seed_->setValue(seedSetting_.Int());
    auto* seedLabel = new QLabel(tr("ランダムネス(&D)"), this);
    seedLabel->setBuddy(seed_);
    resultSeedButton_ = new QPushButton(tr("現在の乱数"), this);
    resultSeedButton_->setObjectName(QStringLiteral("statisticsResultSeed"));
    resultSeedButton_->setEnabled(false);
    resultSeedButton_->setToolTip(tr("結果がまだないため、ランダムネスはありません"));
    seedRow->addWidget(seedLabel);
    seedRow->addWidget(seed_);
    seedRow->addWidget(resultSeedButton_);
    seedRow->addStretch(1);
    form->addRow(fixedSeed_, seedRow);

    connect(resultSeedButton_, &QPushButton::clicked, this,
            [this] { seed_->setValue(resultSeed_); });
    for (QSpinBox* s : {runs_, seed_})
        connect(s, &QSpinBox::valueChanged, this, &StatisticsForm::StoreInputs);
    connect(fixedSeed_, &QCheckBox::toggled, this, &StatisticsForm::StoreInputs);
    connect(torus_, &QRadioButton::toggled, this, &StatisticsForm::StoreInputs);
    for (QDoubleSpinBox* s : {from_, to_, step_})
        connect(s, &QDoubleSpinBox::valueChanged, this, &StatisticsForm::RangeEdited);
    connect(transitionRange_, &QPushButton::clicked, this, &StatisticsForm::UseTransitionRange);
    connect(lattice_, &QComboBox::currentIndexChanged, this, &StatisticsForm::FollowLattice);
    connect(kind_, &QButtonGroup::idToggled, this, &StatisticsForm::FollowLattice);
    connect(size_, &QSpinBox::valueChanged, this, &StatisticsForm::FollowLattice);
}

void StatisticsForm::StartFrom(const SimulationParameters& params) {
    lattice_->setCurrentIndex(IsLatticeKind(params.Kind()) ? params.Kind() : kSquare);
    kind_->button(static_cast<int>(params.Elements()))->setChecked(true);
    size_->setValue(params.N());
}

void StatisticsForm::StoreInputs() {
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

void StatisticsForm::RangeEdited() {
    if (settingRange_) return;
    if (ownRangeSetting_.Int() == 0) {
        ownRangeSetting_.SetInt(1);
        ownRangeSetting_.WriteSetting(store_);
    }
    fromSetting_.SetReal(&store_, from_->value());
    toSetting_.SetReal(&store_, to_->value());
    stepSetting_.SetReal(&store_, step_->value());
}

void StatisticsForm::FollowLattice() {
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

void StatisticsForm::UseTransitionRange() {
    if (ownRangeSetting_.Int() != 0) {
        ownRangeSetting_.SetInt(0);
        ownRangeSetting_.WriteSetting(store_);
    }
    FollowLattice();
}

SweepSettings StatisticsForm::Settings() const {
    SweepSettings s;
    s.kind = static_cast<LatticeKind>(lattice_->currentIndex());
    s.bonds = kind_->checkedId() == 0;
    s.n = size_->value();
    // Whether the lattice allows the torus, also while the form is locked.
    s.periodic = torus_->isChecked() && torus_->isEnabledTo(this);
    s.runs = runs_->value();
    s.seed = fixedSeed_->isChecked() ? static_cast<std::uint32_t>(seed_->value())
                                     : RandomSource::ClockSeed();
    s.grid = SweepSettings::RangeGrid(from_->value(), to_->value(), step_->value());
    s.threads = WorkerThreads();
    return s;
}

std::optional<SweepSettings> StatisticsForm::Read(QString* error) const {
    SweepSettings s = Settings();
    if (s.Problem().empty()) return s;
    if (error)
        *error = s.periodic && !TorusLattice::Problem(s.kind, s.n).empty()
                     ? tr("3角格子と6角格子は N が奇数のときだけトーラスにできます。")
                     : tr("確率の範囲が正しくありません。");
    return std::nullopt;
}

void StatisticsForm::ShowResultSeed(std::int32_t seed) {
    resultSeed_ = seed;
    resultSeedButton_->setEnabled(true);
    resultSeedButton_->setToolTip(tr("表示中の結果のランダムネス %1 を入れます").arg(seed));
}

QString StatisticsForm::Caption(const SweepSettings& s) {
    return tr("%1、%2、N = %3、%4、試行 %5 回、ランダムネス %6")
        .arg(program_texts::EngineText(FactsOf(s.kind).label),
             s.bonds ? tr("ボンド パーコレーション") : tr("サイト パーコレーション"))
        .arg(s.n)
        .arg(s.periodic ? tr("トーラス") : tr("開いた端"))
        .arg(s.runs)
        .arg(static_cast<std::int32_t>(s.seed));
}

}  // namespace zorvi
