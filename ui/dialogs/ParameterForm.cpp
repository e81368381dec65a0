#include "ParameterForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <climits>

#include "DataExchange.h"
#include "DialogParts.h"

namespace zorvi {

using namespace dialog_parts;

void ParameterForm::Build(QWidget* parent, QBoxLayout* layout) {
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    auto* kindBox = new QGroupBox(QStringLiteral("パーコレーションの種類"), parent);
    auto* kindLayout = new QVBoxLayout(kindBox);
    kinds_ = {Radio(kindBox, QStringLiteral("&BOND パーコレーション"), QStringLiteral("kindBond")),
              Radio(kindBox, QStringLiteral("&SITE パーコレーション"), QStringLiteral("kindSite"))};
    for (auto* r : kinds_) kindLayout->addWidget(r);
    top->addWidget(kindBox);

    auto* numbers = new QGridLayout;
    auto* sizeLabel = Label(parent, QStringLiteral("大きさ（あまり大きくない数）(&N)"));
    sizeEdit_ = Edit(parent, QStringLiteral("sizeEdit"));
    sizeLabel->setBuddy(sizeEdit_);
    auto* probabilityLabel = Label(parent, QStringLiteral("開く確率（0から1.0まで）(&P)"));
    probabilityEdit_ = Edit(parent, QStringLiteral("probabilityEdit"));
    probabilityLabel->setBuddy(probabilityEdit_);
    numbers->addWidget(sizeLabel, 0, 0);
    numbers->addWidget(sizeEdit_, 0, 1);
    numbers->addWidget(probabilityLabel, 1, 0);
    numbers->addWidget(probabilityEdit_, 1, 1);
    top->addLayout(numbers);

    auto* latticeBox = new QGroupBox(QStringLiteral("格子の種類"), parent);
    auto* latticeLayout = new QGridLayout(latticeBox);
    lattices_ = {Radio(latticeBox, QStringLiteral("正方格子"), QStringLiteral("latticeSquare")),
                 Radio(latticeBox, QStringLiteral("シェルピンスキーカーペット格子"),
                       QStringLiteral("latticeCarpet")),
                 Radio(latticeBox, QStringLiteral("3角格子"), QStringLiteral("latticeTriangular")),
                 Radio(latticeBox, QStringLiteral("6角格子"), QStringLiteral("latticeHoneycomb"))};
    for (int i = 0; i < 4; ++i) latticeLayout->addWidget(lattices_[i], 0, i);
    layout->addWidget(latticeBox);

    // Every run takes the seed below while the box is checked, so a run can be made again.
    auto* seedRow = new QHBoxLayout;
    fixedSeedCheck_ = new QCheckBox(QStringLiteral("ランダムネスを固定(&F)"), parent);
    fixedSeedCheck_->setObjectName(QStringLiteral("fixedSeedCheck"));
    seedEdit_ = Edit(parent, QStringLiteral("seedEdit"));
    auto* seedLabel = Label(parent, QStringLiteral("ランダムネス(&D)"), seedEdit_);
    seedRow->addWidget(fixedSeedCheck_);
    seedRow->addWidget(seedLabel);
    seedRow->addWidget(seedEdit_);
    seedRow->addStretch(1);
    layout->addLayout(seedRow);
}

void ParameterForm::Exchange(DataExchange& dx, int& kind, int& size, double& probability,
                             int& lattice) {
    dx.Radio(kinds_, kind);
    dx.Int(sizeEdit_, size, 1, 10000);
    dx.Real(probabilityEdit_, probability, 0.0, 1.0);
    dx.Radio(lattices_, lattice);
}

void ParameterForm::ExchangeSeed(DataExchange& dx, int& fixedSeed, int& seed) {
    dx.Check(fixedSeedCheck_, fixedSeed);
    dx.Int(seedEdit_, seed, INT_MIN, INT_MAX);
}

}  // namespace zorvi
