#include "CSheetPage.h"

#include "ui/dialogs/DataExchange.h"

namespace zorvi {

CSheetPage::CSheetPage(const QString& caption, QWidget* parent) : QWidget(parent) {
    setWindowTitle(caption);
}

bool CSheetPage::UpdateData(bool save) {
    DataExchange dx(this, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CSheetPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (created_) return;
    created_ = true;
    UpdateData(false);
}

}  // namespace zorvi
