#pragma once

#include <QWidget>

namespace zorvi {

class COptionSheet;
class SettingsTarget;

// The option window: a small tool window owned by the main window that holds the sheet.
// Its close box only hides it; it lives as long as the main window.
class COptionFrameWnd : public QWidget {
    Q_OBJECT
  public:
    explicit COptionFrameWnd(SettingsTarget& target);

    COptionSheet& Sheet() { return *sheet_; }
    // Places the window's centre over the centre of other.
    void CentreOver(const QWidget* other);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    SettingsTarget& target_;
    COptionSheet* sheet_;
};

}  // namespace zorvi
