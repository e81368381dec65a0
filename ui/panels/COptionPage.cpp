#include "COptionPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "DataExchange.h"
#include "DialogParts.h"

namespace zorvi {

using namespace dialog_parts;

COptionPage::COptionPage(QWidget* parent) : CSheetPage(QStringLiteral("基本"), parent) {
    setObjectName(QStringLiteral("COptionPage"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    auto* kindBox = new QGroupBox(QStringLiteral("パーコレーションの種類"), this);
    auto* kindLayout = new QVBoxLayout(kindBox);
    kinds_ = {Radio(kindBox, QStringLiteral("&BOND パーコレーション"), QStringLiteral("kindBond")),
              Radio(kindBox, QStringLiteral("&SITE パーコレーション"), QStringLiteral("kindSite"))};
    for (auto* r : kinds_) kindLayout->addWidget(r);
    top->addWidget(kindBox);

    auto* numbers = new QGridLayout;
    auto* sizeLabel = Label(this, QStringLiteral("大きさ（あまり大きくない数）(&N)"));
    sizeEdit_ = Edit(this, QStringLiteral("sizeEdit"));
    sizeLabel->setBuddy(sizeEdit_);
    auto* probabilityLabel = Label(this, QStringLiteral("開く確率（0から1.0まで）(&P)"));
    probabilityEdit_ = Edit(this, QStringLiteral("probabilityEdit"));
    probabilityLabel->setBuddy(probabilityEdit_);
    numbers->addWidget(sizeLabel, 0, 0);
    numbers->addWidget(sizeEdit_, 0, 1);
    numbers->addWidget(probabilityLabel, 1, 0);
    numbers->addWidget(probabilityEdit_, 1, 1);
    top->addLayout(numbers);

    auto* latticeBox = new QGroupBox(QStringLiteral("格子の種類"), this);
    auto* latticeLayout = new QGridLayout(latticeBox);
    lattices_ = {Radio(latticeBox, QStringLiteral("正方格子"), QStringLiteral("latticeSquare")),
                 Radio(latticeBox, QStringLiteral("シェルピンスキーカーペット格子"),
                       QStringLiteral("latticeCarpet")),
                 Radio(latticeBox, QStringLiteral("3角格子"), QStringLiteral("latticeTriangular")),
                 Radio(latticeBox, QStringLiteral("6角格子"), QStringLiteral("latticeHoneycomb"))};
    for (int i = 0; i < 4; ++i) latticeLayout->addWidget(lattices_[i], 0, i);
    layout->addWidget(latticeBox);
    layout->addStretch(1);
}

void COptionPage::DoDataExchange(DataExchange& dx) {
    dx.Radio(kinds_, m_kind);
    dx.Int(sizeEdit_, m_size, 1, 10000);
    dx.Real(probabilityEdit_, m_probability, 0.0, 1.0);
    dx.Radio(lattices_, m_lattice);
}

}  // namespace zorvi
