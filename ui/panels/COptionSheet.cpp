#include "COptionSheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "COptionBmpPage.h"
#include "COptionPage.h"
#include "CPictureButton.h"
#include "CViewModePage.h"
#include "FrameKeyFilter.h"
#include "SettingsTarget.h"
#include "engine/document/CZorviDoc.h"
#include "engine/document/ChangeFlags.h"
#include "render/ViewSettings.h"

namespace zorvi {

COptionSheet::COptionSheet(SettingsTarget& target, QWidget* parent)
    : QWidget(parent), target_(target) {
    setObjectName(QStringLiteral("COptionSheet"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("optionTabs"));
    tabs_->tabBar()->setExpanding(false);
    basic_ = new COptionPage;
    output_ = new COptionBmpPage;
    drawing_ = new CViewModePage;
    LoadSettings();
    // Tabs read "基本", "描画", "画像出力"; "基本" comes up first.
    for (CSheetPage* page : {static_cast<CSheetPage*>(basic_), static_cast<CSheetPage*>(drawing_),
                             static_cast<CSheetPage*>(output_)})
        tabs_->addTab(page, page->windowTitle());
    tabs_->setCurrentIndex(0);
    layout->addWidget(tabs_, 1);

    // The button strip on the right: "描画" above "適用".
    auto* strip = new QVBoxLayout;
    strip->setContentsMargins(8, 16, 8, 0);
    strip->setSpacing(16);
    drawButton_ = new CPictureButton(tr("描画"), QStringLiteral(":/buttons/draw"), this);
    drawButton_->setObjectName(QStringLiteral("drawButton"));
    applyButton_ = new CPictureButton(tr("適用"), QStringLiteral(":/buttons/apply"), this);
    applyButton_->setObjectName(QStringLiteral("applyButton"));
    drawButton_->setToolTip(
        tr("3ページの設定をすべて反映し、新しいパーコレーションを実行します（Enter）"));
    applyButton_->setToolTip(
        tr("3ページの設定を反映します。確率と描画の変更はすぐ今の格子に、大きさ・種類・格子の"
           "変更は次の実行から使われます（Space）"));
    strip->addWidget(drawButton_);
    strip->addWidget(applyButton_);
    strip->addStretch(1);
    layout->addLayout(strip);
    connect(drawButton_, &QAbstractButton::clicked, this, &COptionSheet::OnDraw);
    connect(applyButton_, &QAbstractButton::clicked, this, &COptionSheet::OnApply);

    m_bStructureChanged = 0;
    keys_ = new FrameKeyFilter(
        this, [this] { return target_.MainWindow(); }, [this](QKeyEvent* e) { return OnKey(e); });
    keys_->Install();
}

void COptionSheet::LoadSettings() {
    basic_->m_values = ParameterForm::From(target_.Document().params);
    ParameterForm::TakeCurrentSeed(basic_->m_values, target_.Document());
    if (basic_->Created()) basic_->UpdateData(false);

    const ViewSettings& view = target_.CurrentViewSettings();
    drawing_->m_values = ViewModeForm::From(view);
    if (drawing_->Created()) drawing_->UpdateData(false);

    output_->m_values = ImageOutputForm::From(view);
    if (output_->Created()) output_->UpdateData(false);
}

int COptionSheet::CollectSettings(SimulationParameters& params, ViewSettings& view) {
    int read = 0;
    if (basic_->Created()) {
        if (!basic_->UpdateData(true)) return 0;
        ParameterForm::WriteTo(basic_->m_values, params);
        read |= kBasicRead;
    }
    if (drawing_->Created()) {
        if (!drawing_->UpdateData(true)) return read;
        ViewModeForm::WriteTo(drawing_->m_values, view);
        read |= kDrawingRead;
    }
    if (output_->Created()) {
        if (!output_->UpdateData(true)) return read;
        ImageOutputForm::WriteTo(output_->m_values, view);
        read |= kOutputRead;
    }
    return read;
}

void COptionSheet::OnDraw() {
    CZorviDoc& doc = target_.Document();
    SimulationParameters params = doc.params;
    ViewSettings view = target_.CurrentViewSettings();
    CollectSettings(params, view);  // a refused page still leaves a run with the rest
    doc.ApplyParameters(params, false);
    target_.ApplyViewSettings(view, false);
    target_.ActivateMainFrame();
    target_.NewDocument();
}

void COptionSheet::OnApply() {
    CZorviDoc& doc = target_.Document();
    SimulationParameters params = doc.params;
    ViewSettings view = target_.CurrentViewSettings();
    const int read = CollectSettings(params, view);
    int flags = 0;
    if (read & kBasicRead) {
        flags = doc.ApplyParameters(params, false);
        if (flags & CHG_STRUCTURE) m_bStructureChanged = 1;
    }
    if (read & (kDrawingRead | kOutputRead)) flags |= target_.ApplyViewSettings(view, false);
    // After a change of size, kind or lattice only the next run brings the picture up to
    // date; until then the values are stored and nothing is redrawn.
    if ((flags & CHG_PROBABILITY) && m_bStructureChanged == 0)
        doc.ReopenAndRelabel(flags);
    else if ((flags & CHG_VIEW_ANY) && m_bStructureChanged == 0)
        target_.RefreshView(flags);
    target_.ActivateMainFrame();
}

void COptionSheet::OnRunStarting() {
    m_bStructureChanged = 0;
    drawButton_->setEnabled(false);
    applyButton_->setEnabled(false);
}

void COptionSheet::OnRunFinished() {
    drawButton_->setEnabled(true);
    applyButton_->setEnabled(true);
    // The button "現在の乱数" offers the new lattice's seed; the seed's box is left as it is.
    ParameterForm::Values current;
    ParameterForm::TakeCurrentSeed(current, target_.Document());
    basic_->m_values.hasCurrentSeed = current.hasCurrentSeed;
    basic_->m_values.currentSeed = current.currentSeed;
    basic_->SetCurrentSeed(current);
}

bool COptionSheet::OnKey(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OnDraw();
            emit raiseRequested();
            return true;
        case Qt::Key_Space:
            OnApply();
            emit raiseRequested();
            return true;
        case Qt::Key_Escape:
            target_.ToggleOptionWindow();
            return true;
        default:
            return false;
    }
}

}  // namespace zorvi
