#include "COptionDialogBar.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "BarParts.h"
#include "SettingsTarget.h"
#include "engine/document/CZorviDoc.h"
#include "ui/dialogs/DataExchange.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/ProgramTexts.h"

namespace zorvi {

namespace {

// The lattices with a button of their own in the bar, in button order: the carpet has none.
QList<LatticeKind> BarLattices() {
    QList<LatticeKind> kinds;
    for (const LatticeFacts& f : kLatticeFacts)
        if (f.barLabel) kinds.append(f.kind);
    return kinds;
}

}  // namespace

COptionDialogBar::COptionDialogBar(SettingsTarget& target, QWidget* parent)
    : QWidget(parent), target_(target) {
    setObjectName(QStringLiteral("COptionDialogBar"));
    auto* row = bar_parts::Row(this);

    runButton_ = new QPushButton(tr("実行"), this);
    runButton_->setObjectName(QStringLiteral("runButton"));
    runButton_->setDefault(true);
    connect(runButton_, &QPushButton::clicked, this, &COptionDialogBar::OnRun);
    row->addWidget(runButton_);

    kinds_ = bar_parts::RadioGroup(this, row, {tr("ボンド"), tr("サイト")},
                                   {QStringLiteral("kindBond"), QStringLiteral("kindSite")});

    probabilityEdit_ = bar_parts::ProbabilityEdit(this, row);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("probabilitySlider"));
    slider_->setRange(0, 1000);
    slider_->setSingleStep(1);
    slider_->setPageStep(50);
    slider_->setFixedWidth(120);
    slider_->setFocusPolicy(Qt::NoFocus);  // Enter and the arrows stay with the edits
    connect(slider_, &QSlider::valueChanged, this, &COptionDialogBar::OnSliderValue);
    connect(slider_, &QSlider::sliderReleased, this, &COptionDialogBar::OnSliderReleased);
    row->addWidget(slider_);

    auto* sizeLabel = new QLabel(tr("大きさ"), this);
    sizeEdit_ = new QLineEdit(this);
    sizeEdit_->setObjectName(QStringLiteral("sizeEdit"));
    sizeEdit_->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("10000")) + 8);
    sizeLabel->setBuddy(sizeEdit_);
    row->addWidget(sizeLabel);
    row->addWidget(sizeEdit_);

    QStringList latticeTexts, latticeNames;
    for (LatticeKind kind : BarLattices()) {
        latticeTexts << program_texts::EngineText(FactsOf(kind).barLabel);
        latticeNames << dialog_parts::LatticeButtonName(FactsOf(kind));
    }
    lattices_ = bar_parts::RadioGroup(this, row, latticeTexts, latticeNames);
    row->addStretch(1);

    keys_ = bar_parts::InstallKeys(this, target_, [this] { OnRun(); });
}

void COptionDialogBar::DoDataExchange(DataExchange& dx) {
    dx.Radio(kinds_, m_kind);
    dx.Real(probabilityEdit_, m_probability, 0.0, 1.0);
    dx.Int(sizeEdit_, m_size, 1, 10000);
    dx.Radio(lattices_, m_lattice);
}

int COptionDialogBar::ExchangeSettings(bool load) {
    CZorviDoc& doc = target_.Document();
    if (load) {
        m_kind = static_cast<int>(doc.params.Elements());  // the radios in the enum's order
        m_size = doc.params.N();
        m_probability = doc.params.P();
        // The bar has no carpet button: while the document is a carpet, "正方" stands for it.
        if (IsLatticeKind(doc.params.Kind()))
            m_lattice = static_cast<int>(BarLattices().indexOf(ShapeOf(doc.params.Kind())));
        m_bCarpet = doc.params.Kind() == kCarpet;
        DataExchange dx(this, false);
        DoDataExchange(dx);
        const QSignalBlocker quiet(slider_);
        slider_->setValue(
            static_cast<int>(std::lround(std::clamp(m_probability, 0.0, 1.0) * 1000)));
        return 0;
    }
    DataExchange dx(this, true);
    DoDataExchange(dx);
    if (dx.Failed()) return 0;
    SimulationParameters changed = doc.params;
    changed.SetElements(static_cast<Percolation>(m_kind));
    const QList<LatticeKind> lattices = BarLattices();
    if (m_lattice >= 0 && m_lattice < lattices.size()) {
        const LatticeKind chosen = lattices[m_lattice];
        changed.LatticeType.SetInt(chosen == kSquare && m_bCarpet ? kCarpet : chosen);
    }
    changed.Prob.SetReal(nullptr, m_probability);
    changed.Size.SetInt(m_size);
    return doc.ApplyParameters(changed, false);
}

void COptionDialogBar::OnSliderValue(int value) {
    probabilityEdit_->setText(DataExchange::FormatReal(value / 1000.0));
    if (slider_->isSliderDown() && followMs_ > kFollowLimitMs) {
        sliderPending_ = true;  // too slow to follow the drag: applied on release
        return;
    }
    ApplySliderProbability();
}

void COptionDialogBar::OnSliderReleased() {
    if (sliderPending_) ApplySliderProbability();
}

void COptionDialogBar::ApplySliderProbability() {
    sliderPending_ = false;
    CZorviDoc& doc = target_.Document();
    SimulationParameters changed = doc.params;
    changed.Prob.SetReal(nullptr, slider_->value() / 1000.0);
    QElapsedTimer clock;
    clock.start();
    // As a new p from the parameter dialog: relabelled at once, unless a changed size, kind
    // or lattice waits for the next run.
    if (doc.ApplyParameters(changed, true) == 0) return;
    target_.RedrawNow();
    followMs_ = clock.elapsed();
}

void COptionDialogBar::OnRun() {
    ExchangeSettings(false);
    target_.NewDocument();
}

}  // namespace zorvi
