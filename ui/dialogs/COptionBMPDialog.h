#pragma once

#include "CDataDialog.h"
#include "ImageOutputForm.h"

namespace zorvi {

// "画像出力の設定": export size and auto-save.
class COptionBMPDialog : public CDataDialog {
    Q_OBJECT
  public:
    enum { IDD = 131 };
    explicit COptionBMPDialog(QWidget* parent = nullptr);

    ImageOutputForm::Values m_values;

  protected:
    void DoDataExchange(DataExchange& dx) override;

  private:
    ImageOutputForm form_;
};

}  // namespace zorvi
