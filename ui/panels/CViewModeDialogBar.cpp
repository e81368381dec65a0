#include "CViewModeDialogBar.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QThread>

#include "BarParts.h"
#include "SettingsTarget.h"
#include "engine/document/CZorviDoc.h"
#include "engine/document/ChangeFlags.h"
#include "render/ViewSettings.h"
#include "ui/dialogs/DataExchange.h"
#include "ui/dialogs/ViewModeForm.h"

namespace zorvi {

CViewModeDialogBar::CViewModeDialogBar(SettingsTarget& target, QWidget* parent)
    : QWidget(parent), target_(target) {
    setObjectName(QStringLiteral("CViewModeDialogBar"));
    auto* row = bar_parts::Row(this);

    viewModes_ =
        bar_parts::RadioGroup(this, row, {tr("全体表示"), tr("等長表示")},
                              {QStringLiteral("viewModeFit"), QStringLiteral("viewModeFixed")});
    colorModes_ =
        bar_parts::RadioGroup(this, row, {tr("白黒"), tr("7色"), tr("15色"), tr("ランダム")},
                              {QStringLiteral("colorMono"), QStringLiteral("colorSeven"),
                               QStringLiteral("colorFifteen"), QStringLiteral("colorRandom")});
    dualCheck_ = new QCheckBox(tr("裏格子"), this);
    dualCheck_->setObjectName(QStringLiteral("drawDualCheck"));
    row->addWidget(dualCheck_);

    probabilityEdit_ = bar_parts::ProbabilityEdit(this, row);

    menuCheck_ = new QCheckBox(tr("メニュー"), this);
    menuCheck_->setObjectName(QStringLiteral("menuCheck"));
    row->addWidget(menuCheck_);
    row->addStretch(1);

    for (QRadioButton* r : viewModes_ + colorModes_)
        connect(r, &QRadioButton::clicked, this, &CViewModeDialogBar::OnButtonClicked);
    connect(dualCheck_, &QCheckBox::clicked, this, &CViewModeDialogBar::OnButtonClicked);
    // The frame toggles its menu bar and reloads this bar, so the box shows the result.
    connect(menuCheck_, &QCheckBox::clicked, this, [this] { target_.ToggleMenuBar(); });

    keys_ = bar_parts::InstallKeys(this, target_, [this] { OnEnter(); });
    probabilityEdit_->installEventFilter(this);
}

void CViewModeDialogBar::DoDataExchange(DataExchange& dx) {
    dx.Radio(viewModes_, m_viewMode);
    dx.Radio(colorModes_, m_colorMode);
    dx.Check(dualCheck_, m_drawDual);
    dx.Real(probabilityEdit_, m_probability, 0.0, 1.0);
    dx.Check(menuCheck_, m_menuBar);
}

bool CViewModeDialogBar::ExchangeSettings(bool load) {
    if (load) {
        const ViewModeForm::Values view = ViewModeForm::From(target_.CurrentViewSettings());
        m_viewMode = view.viewMode;
        m_colorMode = view.colorMode;
        m_drawDual = view.drawDual;
        m_probability = target_.Document().params.P();
        m_menuBar = target_.MenuBarVisible();
    }
    DataExchange dx(this, !load);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CViewModeDialogBar::StoreAndApply(bool bringFrameForward) {
    if (storing_) return;  // a message box of this store moved the focus
    storing_ = true;
    ++storeCount_;
    const QString typed = probabilityEdit_->text();
    if (!ExchangeSettings(false)) {
        storing_ = false;
        focusStoreFailed_ = true;
        refusedText_ = typed;
        return;
    }
    focusStoreFailed_ = false;
    refusedText_.clear();
    CZorviDoc& doc = target_.Document();
    ViewSettings view = target_.CurrentViewSettings();
    ViewModeForm::Values shown = ViewModeForm::From(view);
    shown.drawDual = m_drawDual;
    shown.colorMode = m_colorMode;
    shown.viewMode = m_viewMode;
    ViewModeForm::WriteTo(shown, view);
    SimulationParameters params = doc.params;
    params.Prob.SetReal(nullptr, m_probability);
    const int flags = target_.ApplyViewSettings(view, false) | doc.ApplyParameters(params, false);
    storing_ = false;
    if (flags & CHG_PROBABILITY)
        doc.ReopenAndRelabel(flags);
    else if (flags & CHG_VIEW_ANY)
        target_.RefreshView(flags);
    if (bringFrameForward) target_.ActivateMainFrame();
}

void CViewModeDialogBar::OnButtonClicked() {
    // A mouse click first took the focus from the probability box, whose store has already
    // shown its message; the click adds nothing to it.
    if (focusStoreFailed_ && focusWidget() == probabilityEdit_) {
        focusStoreFailed_ = false;
        return;
    }
    StoreAndApply();
}

bool CViewModeDialogBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == probabilityEdit_ && event->type() == QEvent::FocusOut) {
        // Leaving the box applies it, also for another window (the option window, another
        // program), which keeps the focus. A popup of the box gives the focus back to it.
        // The box finishes its own focus loss first, so that a refused value stays selected.
        static_cast<QObject*>(probabilityEdit_)->event(event);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason) return true;
        const bool otherWindow = reason == Qt::ActiveWindowFocusReason;
        // A refused text is refused once: switching windows again does not repeat it.
        if (otherWindow && !refusedText_.isNull() && probabilityEdit_->text() == refusedText_)
            return true;
        StoreAndApply(!otherWindow);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CViewModeDialogBar::OnEnter() {
    // In the probability box: hand the focus to the main frame, so that the box's
    // focus-loss store applies the value, then give it back for more typing.
    if (focusWidget() != probabilityEdit_) return;
    const int before = storeCount_;
    target_.FocusMainFrame();
    if (storeCount_ == before) StoreAndApply();  // the focus could not move
    if (enterPause_ > 0) QThread::msleep(static_cast<unsigned long>(enterPause_));
    probabilityEdit_->setFocus(Qt::OtherFocusReason);
}

}  // namespace zorvi
