#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace zorvi {

// A push button drawn from four pictures alone: normal, pressed, focused and disabled.
// Its text is only its name for the keyboard and accessibility.
class CPictureButton : public QAbstractButton {
    Q_OBJECT
  public:
    // faces: resource path prefix; "_normal.png", "_pressed.png", "_focused.png" and
    // "_disabled.png" are appended.
    CPictureButton(const QString& text, const QString& faces, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The face shown in the button's present state.
    const QPixmap& CurrentFace() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap normal_, pressed_, focused_, disabled_;
};

}  // namespace zorvi
