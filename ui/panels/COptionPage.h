#pragma once

#include "CSheetPage.h"
#include "ui/dialogs/ParameterForm.h"

class QComboBox;

namespace zorvi {

// Page "基本": the simulation parameters, and the interface's language.
class COptionPage : public CSheetPage {
    Q_OBJECT
  public:
    enum { IDD = 136 };
    explicit COptionPage(QWidget* parent = nullptr);

    ParameterForm::Values m_values;
    // The seed the button "現在の乱数" offers, for a page already shown.
    void SetCurrentSeed(const ParameterForm::Values& values) { form_.SetCurrentSeed(values); }

  protected:
    void DoDataExchange(DataExchange& dx) override;

  private:
    ParameterForm form_;
    QComboBox* language_ = nullptr;
};

}  // namespace zorvi
