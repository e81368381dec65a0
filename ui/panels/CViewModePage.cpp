#include "CViewModePage.h"

#include <QCheckBox>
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

CViewModePage::CViewModePage(QWidget* parent) : CSheetPage(QStringLiteral("描画"), parent) {
    setObjectName(QStringLiteral("CViewModePage"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    auto* modeBox = new QGroupBox(QStringLiteral("描画モード"), this);
    auto* modeLayout = new QGridLayout(modeBox);
    viewModes_ = {
        Radio(modeBox, QStringLiteral("表示エリアにすべて描画(&A)"), QStringLiteral("viewModeFit")),
        Radio(modeBox, QStringLiteral("指定の単位長さで描画(&F)"),
              QStringLiteral("viewModeFixed"))};
    auto* unitLabel = Label(modeBox, QStringLiteral("単位長さ（ドット数）(&U)"));
    unitEdit_ = Edit(modeBox, QStringLiteral("unitLengthEdit"));
    unitLabel->setBuddy(unitEdit_);
    modeLayout->addWidget(viewModes_[0], 0, 0, 1, 2);
    modeLayout->addWidget(viewModes_[1], 1, 0, 1, 2);
    modeLayout->addWidget(unitLabel, 2, 0);
    modeLayout->addWidget(unitEdit_, 2, 1);
    top->addWidget(modeBox);

    auto* colourBox = new QGroupBox(QStringLiteral("色づけ"), this);
    auto* colourLayout = new QGridLayout(colourBox);
    colorModes_ = {
        Radio(colourBox, QStringLiteral("モノクロ（2色）"), QStringLiteral("colorMono")),
        Radio(colourBox, QStringLiteral("基礎7色（白除く）"), QStringLiteral("colorSeven")),
        Radio(colourBox, QStringLiteral("基礎15色（白除く）"), QStringLiteral("colorFifteen")),
        Radio(colourBox, QStringLiteral("ランダムな色づけ"), QStringLiteral("colorRandom"))};
    for (int i = 0; i < 4; ++i) colourLayout->addWidget(colorModes_[i], i / 2, i % 2);
    top->addWidget(colourBox);

    auto* bottom = new QHBoxLayout;
    dualCheck_ = new QCheckBox(QStringLiteral("サイトは裏格子の面を塗る"), this);
    dualCheck_->setObjectName(QStringLiteral("drawDualCheck"));
    probabilityCheck_ = new QCheckBox(QStringLiteral("確率を表示する（色づけなし）"), this);
    probabilityCheck_->setObjectName(QStringLiteral("showProbabilityCheck"));
    auto* factorLabel = Label(this, QStringLiteral("表示確率の倍率"));
    factorEdit_ = Edit(this, QStringLiteral("probabilityFactorEdit"));
    factorLabel->setBuddy(factorEdit_);
    bottom->addWidget(dualCheck_);
    bottom->addWidget(probabilityCheck_);
    bottom->addWidget(factorLabel);
    bottom->addWidget(factorEdit_);
    layout->addLayout(bottom);
    layout->addStretch(1);
}

void CViewModePage::DoDataExchange(DataExchange& dx) {
    dx.Radio(viewModes_, m_viewMode);
    dx.Int(unitEdit_, m_unitLength, 1, 1000);
    dx.Radio(colorModes_, m_colorMode);
    dx.Check(dualCheck_, m_drawDual);
    dx.Check(probabilityCheck_, m_showProbability);
    dx.Int(factorEdit_, m_probabilityFactor, 0, 1000);
}

}  // namespace zorvi
