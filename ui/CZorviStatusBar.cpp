#include "CZorviStatusBar.h"

#include <QAbstractEventDispatcher>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include "CZorviDoc.h"

namespace zorvi {

namespace {

QLabel* MakePane(QWidget* parent) {
    auto* label = new QLabel(QStringLiteral(" "), parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

CZorviStatusBar::CZorviStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("statusBar"));
    setSizeGripEnabled(false);
    message_ = MakePane(this);
    message_->setObjectName(QStringLiteral("messagePane"));
    message_->setFixedWidth(300);
    info_ = MakePane(this);
    info_->setObjectName(QStringLiteral("infoPane"));
    info_->setMinimumWidth(1);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progressPane"));
    progress_->setFixedWidth(100);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    addWidget(message_, 0);
    addWidget(info_, 1);
    addWidget(progress_, 0);
    SetMessage(IdleMessage());
    // The idle pass: whenever the event loop is about to wait, the idle message returns.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &CZorviStatusBar::OnIdle);
}

QString CZorviStatusBar::IdleMessage() {
    return QStringLiteral("操作を待っています");
}

QString CZorviStatusBar::InfoText(const CZorviDoc& doc) {
    QString text;
    switch (doc.params.Kind()) {
        case 0:
            text = QStringLiteral("正方格子：");
            break;
        case 1:
            text = QStringLiteral("シェルピンスキーカーペット格子：");
            break;
        case 2:
            text = QStringLiteral("三角格子：");
            break;
        case 3:
            text = QStringLiteral("六角格子：");
            break;
        default:
            text = QStringLiteral("未知の格子：");
            break;
    }
    text += doc.params.Mode.Int() == 1 ? QStringLiteral("ボンド パーコレーション：")
                                       : QStringLiteral("サイト パーコレーション：");
    text += QString::asprintf("大きさ = %d, 確率 = %.3f", doc.params.N(), doc.params.P());
    if (doc.seed != 0) text += QString::asprintf(", ランダムネス = %d", doc.SignedSeed());
    return text;
}

void CZorviStatusBar::SetMessage(const QString& text) {
    if (message_->text() == text) return;
    message_->setText(text);
    message_->repaint();
}

void CZorviStatusBar::UpdateInfoText(const CZorviDoc& doc) {
    const QString text = InfoText(doc);
    if (info_->text() == text) return;
    info_->setText(text);
    info_->repaint();
}

void CZorviStatusBar::SetStatusText(const std::string& text) {
    held_ = false;
    SetMessage(QString::fromStdString(text));
}

void CZorviStatusBar::SetHeldMessage(const QString& text) {
    held_ = true;
    SetMessage(text);
}

void CZorviStatusBar::ResetProgress() {
    m_nProgress = 0;
    progress_->setValue(0);
    progress_->repaint();
}

void CZorviStatusBar::StepProgress(std::int64_t i, std::int64_t total) {
    if (total <= 100 || i % (total / 100) != 0) return;
    m_nProgress = std::min(m_nProgress + 1, 100);
    progress_->setValue(m_nProgress);
    progress_->repaint();
}

void CZorviStatusBar::OnIdle() {
    if (!held_) SetMessage(IdleMessage());
}

QString CZorviStatusBar::MessageText() const {
    return message_->text();
}
QString CZorviStatusBar::InfoPaneText() const {
    return info_->text();
}

}  // namespace zorvi
