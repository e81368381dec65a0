#pragma once

#include "CDataDialog.h"
#include "ParameterForm.h"

namespace zorvi {

// "パラメータの設定": kind, size, probability and lattice of the simulation.
class COptionDialog : public CDataDialog {
    Q_OBJECT
  public:
    enum { IDD = 129 };
    explicit COptionDialog(QWidget* parent = nullptr);

    ParameterForm::Values m_values;

  protected:
    void DoDataExchange(DataExchange& dx) override;

  private:
    ParameterForm form_;
};

}  // namespace zorvi
