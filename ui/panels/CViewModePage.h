#pragma once

#include "CSheetPage.h"
#include "ui/dialogs/ViewModeForm.h"

namespace zorvi {

// Page "描画": the drawing settings. It takes a wider range than the drawing-mode dialog:
// unit length 1 to 1000, probability factor 0 to 1000.
class CViewModePage : public CSheetPage {
    Q_OBJECT
  public:
    enum { IDD = 138 };
    explicit CViewModePage(QWidget* parent = nullptr);

    ViewModeForm::Values m_values;

  protected:
    void DoDataExchange(DataExchange& dx) override;

  private:
    static constexpr ViewModeForm::Limits kLimits{1, 1000, 0, 1000};
    ViewModeForm form_;
};

}  // namespace zorvi
