#pragma once

#include <QList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace zorvi {

class DataExchange;

// The drawing settings as the drawing-mode dialog and the option window's page both show
// them: scaling mode and unit length, colouring, dual faces and the probability display.
// The two arrange the controls differently, so the caller places them.
class ViewModeForm {
  public:
    // The accepted ranges: the option window's page takes wider ones than the dialog.
    struct Limits {
        int unitMinimum;
        int unitMaximum;
        int factorMinimum;
        int factorMaximum;
    };

    // Creates the controls as children of parent, in their keyboard order.
    void Build(QWidget* parent, const Limits& limits);
    // View mode, unit length, colour mode, dual faces, probability display, factor.
    void Exchange(DataExchange& dx, int& viewMode, int& unitLength, int& colorMode, int& drawDual,
                  int& showProbability, int& probabilityFactor);

    QGroupBox* ModeBox() const { return modeBox_; }
    QGroupBox* ColourBox() const { return colourBox_; }
    QCheckBox* DualCheck() const { return dualCheck_; }
    QCheckBox* ProbabilityCheck() const { return probabilityCheck_; }
    QLabel* FactorLabel() const { return factorLabel_; }
    QLineEdit* FactorEdit() const { return factorEdit_; }

  private:
    Limits limits_{};
    QGroupBox* modeBox_ = nullptr;
    QList<QRadioButton*> viewModes_;
    QLineEdit* unitEdit_ = nullptr;
    QGroupBox* colourBox_ = nullptr;
    QList<QRadioButton*> colorModes_;
    QCheckBox* dualCheck_ = nullptr;
    QCheckBox* probabilityCheck_ = nullptr;
    QLabel* factorLabel_ = nullptr;
    QLineEdit* factorEdit_ = nullptr;
};

}  // namespace zorvi
