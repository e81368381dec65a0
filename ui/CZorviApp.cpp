#include "CZorviApp.h"

#include <QCoreApplication>
#include <QLocale>
#include <cstdio>

#include "CMainFrame.h"
#include "CZorviStatusBar.h"
#include "QSettingsStore.h"
#include "engine/document/CZorviDoc.h"
#include "ui/dialogs/CAboutDlg.h"
#include "ui/dialogs/UiLanguage.h"

namespace zorvi {

CZorviApp::CZorviApp() = default;

CZorviApp::~CZorviApp() {
    if (doc_) {
        doc_->SetHost(nullptr);
        doc_->SetStatus(nullptr);
    }
    frame_.reset();
}

void CZorviApp::SetNames() {
    QCoreApplication::setOrganizationName(QString::fromLatin1(QSettingsStore::kOrganisation));
    QCoreApplication::setApplicationName(QString::fromLatin1(QSettingsStore::kApplication));
}

bool CZorviApp::InitInstance(const QStringList& commandLine) {
    SetNames();
    // The language first, as every window takes its texts when it is made.
    QStringList arguments = commandLine;
    QString error;
    const QString option = UiLanguage::TakeOption(arguments, &error);
    const QString language = UiLanguage::Resolve(
        option.isEmpty() ? UiLanguage::StoredChoice() : option, QLocale::system());
    if (!error.isEmpty() || language.isEmpty()) {
        if (error.isEmpty())
            error = QStringLiteral("--lang must be ja, en or system, not '%1'").arg(option);
        std::fprintf(stderr, "zorvi: %s\n", qPrintable(error));
        return false;
    }
    UiLanguage::Install(language);
    store_ = std::make_unique<QSettingsStore>();
    doc_ = std::make_unique<CZorviDoc>(*store_, nullptr, nullptr);
    frame_ = std::make_unique<CMainFrame>(*doc_, *store_);
    doc_->SetHost(frame_.get());
    doc_->SetStatus(frame_->StatusBar());
    QObject::connect(frame_.get(), &CMainFrame::aboutRequested, frame_.get(),
                     [this] { OnAppAbout(); });

    if (!arguments.isEmpty()) {
        // A file named on the command line only loads its parameters: no run at start-up.
        const QString path = arguments.first();
        const CZorviDoc::OpenResult result = doc_->OnOpenDocument(path.toStdString());
        if (result == CZorviDoc::OpenResult::CannotOpen) return false;
        if (result == CZorviDoc::OpenResult::Opened) frame_->AddRecentFile(path);
        frame_->SetMainFrameExists(true);
        frame_->UpdateInfoText(*doc_);
    } else {
        frame_->SetMainFrameExists(true);
        doc_->OnNewDocument();
    }
    frame_->UpdateCaption();
    frame_->OnInitialUpdate();
    frame_->show();
    return true;
}

void CZorviApp::OnAppAbout() {
    CAboutDlg dlg(frame_.get());
    dlg.exec();
}

}  // namespace zorvi
