#include "COptionPage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/dialogs/UiLanguage.h"

namespace zorvi {

COptionPage::COptionPage(QWidget* parent) : CSheetPage(tr("基本"), parent) {
    setObjectName(QStringLiteral("COptionPage"));
    auto* layout = new QVBoxLayout(this);
    form_.Build(this, layout);

    // The interface's language: stored at once, used from the next start. The languages are
    // named in their own words, so each reader finds theirs.
    auto* languageRow = new QHBoxLayout;
    language_ = new QComboBox(this);
    language_->setObjectName(QStringLiteral("languageCombo"));
    language_->addItem(QStringLiteral("日本語"), QStringLiteral("ja"));
    language_->addItem(QStringLiteral("English"), QStringLiteral("en"));
    language_->addItem(tr("システムの言語"), QStringLiteral("system"));
    language_->setCurrentIndex(std::max(0, language_->findData(UiLanguage::StoredChoice())));
    connect(language_, &QComboBox::currentIndexChanged, this,
            [this] { UiLanguage::StoreChoice(language_->currentData().toString()); });
    auto* languageLabel = new QLabel(tr("言語(&L)"), this);
    languageLabel->setBuddy(language_);
    languageRow->addWidget(languageLabel);
    languageRow->addWidget(language_);
    languageRow->addWidget(new QLabel(tr("（次回の起動から）"), this));
    languageRow->addStretch(1);
    layout->addLayout(languageRow);
    layout->addStretch(1);
}

void COptionPage::DoDataExchange(DataExchange& dx) {
    form_.Exchange(dx, m_values);
}

}  // namespace zorvi
