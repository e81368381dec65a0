#pragma once

#include "CSheetPage.h"
#include "ParameterForm.h"

namespace zorvi {

// Page "基本": the simulation parameters.
class COptionPage : public CSheetPage {
    Q_OBJECT
  public:
    enum { IDD = 136 };
    explicit COptionPage(QWidget* parent = nullptr);

    ParameterForm::Values m_values;

  protected:
    void DoDataExchange(DataExchange& dx) override;

  private:
    ParameterForm form_;
};

}  // namespace zorvi
