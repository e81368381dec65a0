#include "COptionPage.h"

#include <QVBoxLayout>

namespace zorvi {

COptionPage::COptionPage(QWidget* parent) : CSheetPage(QStringLiteral("基本"), parent) {
    setObjectName(QStringLiteral("COptionPage"));
    auto* layout = new QVBoxLayout(this);
    form_.Build(this, layout);
    layout->addStretch(1);
}

void COptionPage::DoDataExchange(DataExchange& dx) {
    form_.Exchange(dx, m_values);
}

}  // namespace zorvi
