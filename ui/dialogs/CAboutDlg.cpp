#include "CAboutDlg.h"

#include <QLabel>
#include <QVBoxLayout>

#include "DialogParts.h"

namespace zorvi {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowTitle(QStringLiteral("バージョン情報 Zorvi"));
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("Vivarirudov idaroruve Version 2.0"), this);
    name->setObjectName(QStringLiteral("versionLabel"));
    auto* note = new QLabel(QStringLiteral("Percolation simulator for Qt 6"), this);
    note->setObjectName(QStringLiteral("noteLabel"));
    layout->addWidget(name);
    layout->addWidget(note);
    dialog_parts::AddOkCancel(this, layout);
    // The about box has OK only.
    if (auto* cancel = findChild<QWidget*>(QStringLiteral("cancelButton"))) cancel->hide();
}

}  // namespace zorvi
