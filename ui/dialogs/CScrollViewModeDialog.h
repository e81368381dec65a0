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

    ViewModeForm::Values m_values;

  protected:
    void DoDataExchange(DataExchange& dx) override;

  private:
    // Unit length and probability factor, each 1 to 100.
    static constexpr ViewModeForm::Limits kLimits{1, 100, 1, 100};
    ViewModeForm form_;
};

}  // namespace zorvi
