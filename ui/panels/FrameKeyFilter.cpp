#include "FrameKeyFilter.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace zorvi {

FrameKeyFilter::FrameKeyFilter(QWidget* root, std::function<QWidget*()> mainWindow, KeyHandler keys)
    : QObject(root), root_(root), mainWindow_(std::move(mainWindow)), keys_(std::move(keys)) {}

void FrameKeyFilter::Install() {
    root_->removeEventFilter(this);
    root_->installEventFilter(this);
    for (QWidget* w : root_->findChildren<QWidget*>()) {
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
}

QAction* FrameKeyFilter::Accelerator(const QKeyEvent* event) const {
    QWidget* main = mainWindow_ ? mainWindow_() : nullptr;
    if (!main) return nullptr;
    const int key = event->key();
    if (key == Qt::Key_unknown || key == 0 || key == Qt::Key_Control || key == Qt::Key_Shift ||
        key == Qt::Key_Alt || key == Qt::Key_Meta)
        return nullptr;
    const QKeySequence pressed(event->keyCombination());
    for (QAction* action : main->actions()) {
        if (!action->isEnabled()) continue;
        for (const QKeySequence& s : action->shortcuts())
            if (s == pressed) return action;
    }
    return nullptr;
}

bool FrameKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim the key for the key press below, so it is handled exactly once whatever the
        // window's shortcut map would have done with it.
        auto* key = static_cast<QKeyEvent*>(event);
        if (Accelerator(key)) {
            key->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (QAction* action = Accelerator(key)) {
        action->trigger();
        return true;
    }
    if (keys_ && keys_(key)) return true;
    return QObject::eventFilter(watched, event);
}

}  // namespace zorvi
