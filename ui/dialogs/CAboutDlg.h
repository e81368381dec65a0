#pragma once

#include <QDialog>

namespace zorvi {

// "バージョン情報 Zorvi": the program's name and version.
class CAboutDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace zorvi
