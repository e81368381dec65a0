#pragma once

#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace zorvi {

class DataExchange;
class FrameKeyFilter;
class SettingsTarget;

// The parameter bar: kind, probability, size and lattice of the next run, and the run
// button "実行". Its values take effect only when a run starts.
class COptionDialogBar : public QWidget {
    Q_OBJECT
  public:
    enum { IDD = 103 };
    explicit COptionDialogBar(SettingsTarget& target, QWidget* parent = nullptr);

    // load true: the document's parameters into the members and the controls. load false:
    // the controls into the members (with checks) and on to the document, which stores the
    // changed values without redrawing. Returns the change flags, 0 after a failed check.
    int ExchangeSettings(bool load);
    // "実行" (or Enter anywhere in the bar): store, then a new document runs whatever the
    // store did, so a refused value leaves the run with the old parameters.
    void OnRun();

    // The slider beside 確率, in thousandths of p. Moving it changes p as the parameter dialog
    // does: the same random numbers are opened anew and labelled. While it is dragged the
    // picture follows at once when the last relabelling and redrawing took at most
    // kFollowLimitMs, otherwise when the slider is let go.
    QSlider* ProbabilitySlider() const { return slider_; }
    static constexpr int kFollowLimitMs = 150;
    qint64 LastFollowMs() const { return followMs_; }
    void SetLastFollowMs(qint64 ms) { followMs_ = ms; }

    int m_kind = 0;            // 0 bond, 1 site
    double m_probability = 0;  // open probability
    int m_size = 0;            // lattice size N
    int m_lattice = 0;         // 0 square (or carpet), 1 triangular, 2 honeycomb
    bool m_bCarpet = false;    // the document's lattice was the carpet at the last load

  private:
    void DoDataExchange(DataExchange& dx);
    void OnSliderValue(int value);
    void OnSliderReleased();
    void ApplySliderProbability();

    SettingsTarget& target_;
    QPushButton* runButton_;
    QList<QRadioButton*> kinds_;
    QLineEdit* probabilityEdit_;
    QSlider* slider_;
    bool sliderPending_ = false;
    qint64 followMs_ = -1;  // unknown until the slider first applies
    QLineEdit* sizeEdit_;
    QList<QRadioButton*> lattices_;
    FrameKeyFilter* keys_;
};

}  // namespace zorvi
