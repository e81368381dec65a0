#include "CDataDialog.h"

#include "DataExchange.h"

namespace zorvi {

CDataDialog::CDataDialog(QWidget* parent) : QDialog(parent) {}

bool CDataDialog::UpdateData(bool save) {
    DataExchange dx(this, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

int CDataDialog::exec() {
    UpdateData(false);
    return QDialog::exec();
}

void CDataDialog::accept() {
    if (UpdateData(true)) QDialog::accept();
}

}  // namespace zorvi
