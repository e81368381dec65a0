#include "ParameterForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <climits>

#include "DataExchange.h"
#include "DialogParts.h"
#include "ProgramTexts.h"
#include "engine/document/CZorviDoc.h"
#include "engine/lattice/SimulationParameters.h"

namespace zorvi {

using namespace dialog_parts;

ParameterForm::Values ParameterForm::From(const SimulationParameters& params) {
    return {static_cast<int>(params.Elements()),
            params.N(),
            params.P(),
            params.LatticeType.Int(),
            params.FixedSeed.Int(),
            params.Seed.Int()};
}

void ParameterForm::WriteTo(const Values& values, SimulationParameters& params) {
    params.SetElements(static_cast<Percolation>(values.kind));
    params.LatticeType.SetInt(values.lattice);
    params.Prob.SetReal(nullptr, values.probability);
    params.Size.SetInt(values.size);
    params.FixedSeed.SetInt(values.fixedSeed);
    // The box starts at the seed on screen; that seed is kept only when it is to be fixed.
    if (values.fixedSeed != 0) params.Seed.SetInt(values.seed);
}

void ParameterForm::TakeCurrentSeed(Values& values, const CZorviDoc& doc) {
    values.hasCurrentSeed = doc.hasSeed && doc.elementCount > 0;
    if (!values.hasCurrentSeed) return;
    values.currentSeed = doc.SignedSeed();
    values.seed = values.currentSeed;
}

void ParameterForm::SetCurrentSeed(const Values& values) {
    currentSeed_ = values.currentSeed;
    if (!currentSeedButton_) return;
    currentSeedButton_->setEnabled(values.hasCurrentSeed);
    currentSeedButton_->setToolTip(
        values.hasCurrentSeed
            ? tr("表示中の格子のランダムネス %1 を入れます").arg(values.currentSeed)
            : tr("格子がまだないため、ランダムネスはありません"));
}

void ParameterForm::Build(QWidget* parent, QBoxLayout* layout) {
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    auto* kindBox = new QGroupBox(tr("パーコレーションの種類"), parent);
    auto* kindLayout = new QVBoxLayout(kindBox);
    kinds_ = {Radio(kindBox, tr("&BOND パーコレーション"), QStringLiteral("kindBond")),
              Radio(kindBox, tr("&SITE パーコレーション"), QStringLiteral("kindSite"))};
    for (auto* r : kinds_) kindLayout->addWidget(r);
    top->addWidget(kindBox);

    auto* numbers = new QGridLayout;
    auto* sizeLabel = Label(parent, tr("大きさ（あまり大きくない数）(&N)"));
    sizeEdit_ = Edit(parent, QStringLiteral("sizeEdit"));
    sizeLabel->setBuddy(sizeEdit_);
    auto* probabilityLabel = Label(parent, tr("開く確率（0から1.0まで）(&P)"));
    probabilityEdit_ = Edit(parent, QStringLiteral("probabilityEdit"));
    probabilityLabel->setBuddy(probabilityEdit_);
    numbers->addWidget(sizeLabel, 0, 0);
    numbers->addWidget(sizeEdit_, 0, 1);
    numbers->addWidget(probabilityLabel, 1, 0);
    numbers->addWidget(probabilityEdit_, 1, 1);
    top->addLayout(numbers);

    auto* latticeBox = new QGroupBox(tr("格子の種類"), parent);
    auto* latticeLayout = new QGridLayout(latticeBox);
    for (const LatticeFacts& f : kLatticeFacts) {
        lattices_.append(
            Radio(latticeBox, program_texts::EngineText(f.label), LatticeButtonName(f)));
        latticeLayout->addWidget(lattices_.back(), 0, static_cast<int>(lattices_.size()) - 1);
    }
    layout->addWidget(latticeBox);

    // Every run takes the seed below while the box is checked, so a run can be made again.
    auto* seedRow = new QHBoxLayout;
    fixedSeedCheck_ = new QCheckBox(tr("ランダムネスを固定(&F)"), parent);
    fixedSeedCheck_->setObjectName(QStringLiteral("fixedSeedCheck"));
    seedEdit_ = Edit(parent, QStringLiteral("seedEdit"));
    auto* seedLabel = Label(parent, tr("ランダムネス(&D)"), seedEdit_);
    seedRow->addWidget(fixedSeedCheck_);
    seedRow->addWidget(seedLabel);
    seedRow->addWidget(seedEdit_);
    currentSeedButton_ = new QPushButton(tr("現在の乱数"), parent);
    currentSeedButton_->setObjectName(QStringLiteral("currentSeedButton"));
    currentSeedButton_->setAutoDefault(false);
    currentSeedButton_->setEnabled(false);
    QObject::connect(currentSeedButton_, &QPushButton::clicked, seedEdit_,
                     [this] { seedEdit_->setText(QString::number(currentSeed_)); });
    seedRow->addWidget(currentSeedButton_);
    seedRow->addStretch(1);
    layout->addLayout(seedRow);
}

void ParameterForm::Exchange(DataExchange& dx, Values& values) {
    dx.Radio(kinds_, values.kind);
    dx.Int(sizeEdit_, values.size, kMinSize, kMaxSize);
    dx.Real(probabilityEdit_, values.probability, 0.0, 1.0);
    dx.Radio(lattices_, values.lattice);
    dx.Check(fixedSeedCheck_, values.fixedSeed);
    dx.Int(seedEdit_, values.seed, INT_MIN, INT_MAX);
    if (!dx.Saving()) SetCurrentSeed(values);
}

}  // namespace zorvi
