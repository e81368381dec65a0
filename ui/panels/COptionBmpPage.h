#pragma once

#include "CSheetPage.h"
#include "ui/dialogs/ImageOutputForm.h"

namespace zorvi {

// Page "画像出力": the size of exported images and the automatic save.
class COptionBmpPage : public CSheetPage {
    Q_OBJECT
  public:
    enum { IDD = 137 };
    explicit COptionBmpPage(QWidget* parent = nullptr);

    ImageOutputForm::Values m_values;

  protected:
    void DoDataExchange(DataExchange& dx) override;

  private:
    ImageOutputForm form_;
};

}  // namespace zorvi
