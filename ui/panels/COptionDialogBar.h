#pragma once

#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QRadioButton;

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

    int m_kind = 0;            // 0 bond, 1 site
    double m_probability = 0;  // open probability
    int m_size = 0;            // lattice size N
    int m_lattice = 0;         // 0 square (or carpet), 1 triangular, 2 honeycomb
    bool m_bCarpet = false;    // the document's lattice was the carpet at the last load

  private:
    void DoDataExchange(DataExchange& dx);

    SettingsTarget& target_;
    QPushButton* runButton_;
    QList<QRadioButton*> kinds_;
    QLineEdit* probabilityEdit_;
    QLineEdit* sizeEdit_;
    QList<QRadioButton*> lattices_;
    FrameKeyFilter* keys_;
};

}  // namespace zorvi
