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

    int m_width = 1024;      // BMP_x, 5 to 10000
    int m_height = 768;      // BMP_y, 5 to 10000
    int m_fixedUnit = 0;     // 0 given size, 1 fixed unit length
    int m_autoSave = 0;      // 0/1
    int m_autoSaveType = 0;  // 0 BMP, 1 PNG, 2 JPG, 3 TIFF

  protected:
    void DoDataExchange(DataExchange& dx) override;

  private:
    ImageOutputForm form_;
};

}  // namespace zorvi
