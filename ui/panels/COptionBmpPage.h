#pragma once

#include "CSheetPage.h"
#include "ImageOutputForm.h"

namespace zorvi {

// Page "画像出力": the size of exported images and the automatic save.
class COptionBmpPage : public CSheetPage {
    Q_OBJECT
  public:
    enum { IDD = 137 };
    explicit COptionBmpPage(QWidget* parent = nullptr);

    int m_fixedUnit = 0;  // 0 given size, 1 fixed unit length
    int m_width = 0;      // 5 to 10000
    int m_height = 0;     // 5 to 10000
    int m_autoSave = 0;
    int m_autoSaveType = 0;  // 0 BMP, 1 PNG, 2 JPG, 3 TIFF

  protected:
    void DoDataExchange(DataExchange& dx) override;

  private:
    ImageOutputForm form_;
};

}  // namespace zorvi
