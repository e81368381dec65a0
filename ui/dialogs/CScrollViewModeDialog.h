#pragma once

#include "CDataDialog.h"
#include "ViewModeForm.h"

namespace zorvi {

// "描画モードの設定": scaling mode, unit length, colouring and the probability display.
class CScrollViewModeDialog : public CDataDialog {
    Q_OBJECT
  public:
    enum { IDD = 130 };
    explicit CScrollViewModeDialog(QWidget* parent = nullptr);

    int m_viewMode = 0;           // 0 fit to the window, 1 given unit length
    int m_unitLength = 10;        // pixels per lattice unit, 1 to 100
    int m_colorMode = 0;          // 0 mono, 1 seven, 2 fifteen, 3 random colours
    int m_drawDual = 0;           // 0/1
    int m_showProbability = 0;    // 0/1
    int m_probabilityFactor = 1;  // 1 to 100

  protected:
    void DoDataExchange(DataExchange& dx) override;

  private:
    // Unit length and probability factor, each 1 to 100.
    static constexpr ViewModeForm::Limits kLimits{1, 100, 1, 100};
    ViewModeForm form_;
};

}  // namespace zorvi
