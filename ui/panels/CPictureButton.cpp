#include "CPictureButton.h"

#include <QPainter>

// The button faces live in this library's resources, which a static library must register.
static void InitButtonFaces() {
    Q_INIT_RESOURCE(buttons);
}

namespace zorvi {

CPictureButton::CPictureButton(const QString& text, const QString& faces, QWidget* parent)
    : QAbstractButton(parent) {
    InitButtonFaces();
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    normal_.load(faces + QStringLiteral("_normal.png"));
    pressed_.load(faces + QStringLiteral("_pressed.png"));
    focused_.load(faces + QStringLiteral("_focused.png"));
    disabled_.load(faces + QStringLiteral("_disabled.png"));
    setFixedSize(sizeHint());
}

QSize CPictureButton::sizeHint() const {
    return normal_.isNull() ? QSize(64, 32) : normal_.size();
}

const QPixmap& CPictureButton::CurrentFace() const {
    if (!isEnabled()) return disabled_;
    if (isDown()) return pressed_;
    if (hasFocus()) return focused_;
    return normal_;
}

void CPictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, CurrentFace());
}

}  // namespace zorvi
