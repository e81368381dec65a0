#pragma once

#include <QObject>
#include <functional>

class QAction;
class QKeyEvent;
class QWidget;

namespace zorvi {

// Sees every key of a bar or of the option window before its controls do. The main
// window's accelerators come first (so Ctrl+V or Ctrl+C inside an edit box run the frame's
// commands instead of pasting or copying); then the owner's own keys.
class FrameKeyFilter : public QObject {
    Q_OBJECT
  public:
    // keys returns true when it consumed a key press.
    using KeyHandler = std::function<bool(QKeyEvent* event)>;

    FrameKeyFilter(QWidget* root, std::function<QWidget*()> mainWindow, KeyHandler keys);

    // Watches root and every widget inside it (call again after adding widgets).
    void Install();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The main window's enabled command with this key, if any.
    QAction* Accelerator(const QKeyEvent* event) const;

    QWidget* root_;
    std::function<QWidget*()> mainWindow_;
    KeyHandler keys_;
};

}  // namespace zorvi
