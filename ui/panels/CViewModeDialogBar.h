#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace zorvi {

class DataExchange;
class FrameKeyFilter;
class SettingsTarget;

// The view-mode bar: drawing mode, colouring, dual faces and the open probability, each
// applied at once (a new probability re-opens the current lattice with its own random
// numbers), and the "メニュー" check box that switches the main frame's menu bar.
class CViewModeDialogBar : public QWidget {
    Q_OBJECT
  public:
    enum { IDD = 139 };
    explicit CViewModeDialogBar(SettingsTarget& target, QWidget* parent = nullptr);

    // load true: the view's settings, the document's probability and the frame's menu bar
    // into the members and controls. load false: the controls into the members, with checks;
    // returns false when a check failed.
    bool ExchangeSettings(bool load);
    // The store after a click or after the probability box lost the focus: nothing is
    // applied when a check fails.
    // bringFrameForward: the frame comes to the front afterwards (not when the focus left
    // for another window).
    void StoreAndApply(bool bringFrameForward = true);

    // How long Enter in the probability box leaves the focus on the main frame.
    void SetEnterPause(int milliseconds) { enterPause_ = milliseconds; }
    int StoreCount() const { return storeCount_; }

    int m_viewMode = 0;        // 0 fit to the window, 1 fixed unit length
    int m_colorMode = 0;       // 0 mono, 1 seven, 2 fifteen colours, 3 random
    int m_drawDual = 0;        // sites fill the faces of the dual lattice
    double m_probability = 0;  // the document's probability
    int m_menuBar = 0;         // mirror of the main frame's menu bar

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void DoDataExchange(DataExchange& dx);
    // Enter or Return anywhere in the bar.
    void OnEnter();
    void OnButtonClicked();

    SettingsTarget& target_;
    QList<QRadioButton*> viewModes_;
    QList<QRadioButton*> colorModes_;
    QCheckBox* dualCheck_;
    QLineEdit* probabilityEdit_;
    QCheckBox* menuCheck_;
    FrameKeyFilter* keys_;
    int enterPause_ = 500;
    int storeCount_ = 0;
    bool storing_ = false;
    // The focus-loss store that a click on a button caused has failed: the click itself
    // does not repeat the message.
    bool focusStoreFailed_ = false;
    // The probability text the last store refused: leaving the box for another window with
    // it unchanged does not repeat the message.
    QString refusedText_;
};

}  // namespace zorvi
