#pragma once

#include "CDataDialog.h"

class QLineEdit;

namespace zorvi {

// "連続印刷の枚数": how many pages continuous printing makes.
class CContPrintDialog : public CDataDialog {
    Q_OBJECT
  public:
    enum { IDD = 135 };
    explicit CContPrintDialog(QWidget* parent = nullptr);

    int m_pages = 1;  // 1 to 1000

  protected:
    void DoDataExchange(DataExchange& dx) override;

  private:
    QLineEdit* pagesEdit_;
};

}  // namespace zorvi
