#include "CMainFrame.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "CHelpWindow.h"
#include "CStatisticsWindow.h"
#include "CZorviStatusBar.h"
#include "CZorviView.h"
#include "OutputCommands.h"
#include "QSettingsStore.h"
#include "ui/dialogs/COptionDialog.h"
#include "ui/dialogs/ProgramTexts.h"
#include "ui/dialogs/UiLanguage.h"
#include "ui/panels/CBandContainer.h"
#include "ui/panels/COptionDialogBar.h"
#include "ui/panels/COptionFrameWnd.h"
#include "ui/panels/COptionSheet.h"
#include "ui/panels/CViewModeDialogBar.h"

namespace zorvi {

int CMainFrame::s_nBandsState = -1;

CMainFrame::CMainFrame(CZorviDoc& doc, QSettingsStore& store, QWidget* parent)
    : QMainWindow(parent), doc_(doc), store_(store) {
    setObjectName(QStringLiteral("mainFrame"));
    m_barSettings[kShowDialogBar] = ProfileSetting("ShowDialogBar");
    m_barSettings[kShowStatusBar] = ProfileSetting("ShowStatusBar");
    m_barSettings[kShowOptionSheet] = ProfileSetting("ShowOptionSheet");
    m_barSettings[kShowDialogBar].ReadIntSetting(store_, 1);
    m_barSettings[kShowStatusBar].ReadIntSetting(store_, 1);
    m_barSettings[kShowOptionSheet].ReadIntSetting(store_, 0);

    // The band container: row 1 the menu bar, row 2 the dialog bars.
    bandContainer_ = new CBandContainer(this);
    menuBar_ = new QMenuBar(bandContainer_);
    menuBar_->setObjectName(QStringLiteral("menuBar"));
    setMenuWidget(bandContainer_);

    m_wndStatusBar = new CZorviStatusBar(this);
    setStatusBar(m_wndStatusBar);
    m_wndStatusBar->setVisible(BarSetting(kShowStatusBar) != 0);

    view_ = new CZorviView(doc_, store_, m_wndStatusBar, this);
    view_->SetRefreshControls([this] { RefreshSettingsControls(); });
    connect(view_, &CZorviView::escapePressed, this, &CMainFrame::ToggleFullView);
    setCentralWidget(view_);

    outputs_ = new OutputCommands(this, doc_, *view_, m_wndStatusBar, store_);
    outputs_->SetErrorSink([this](const QString& text) {
        ShowMessage(QMessageBox::Critical, program_texts::ErrorBoxText(text));
    });

    BuildMenus();
    m_wndOptionBar = new COptionDialogBar(*this, bandContainer_);
    m_wndViewModeBar = new CViewModeDialogBar(*this, bandContainer_);
    bandContainer_->AppendBand(menuBar_, false);
    if (BarSetting(kShowDialogBar) != 0) {
        bandContainer_->AppendBand(m_wndOptionBar, true);
        bandContainer_->AppendBand(m_wndViewModeBar, false);
    } else {
        m_wndOptionBar->hide();
        m_wndViewModeBar->hide();
    }
    UpdateBandContainer();
    UpdateCaption();
    // Wide enough for both dialog bars on their row, where the screen allows it.
    int width = std::max(1000, bandContainer_->sizeHint().width() + 8);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        width = std::min(width, std::max(1000, screen->availableGeometry().width()));
    resize(width, 760);

    // Every idle pass brings the enable rules and check marks up to date.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &CMainFrame::UpdateCommandStates);
}

CMainFrame::~CMainFrame() = default;

// ---- menus --------------------------------------------------------------------------------

QAction* CMainFrame::AddCommand(QMenu* menu, int id, const QString& text, const QKeySequence& key) {
    auto* action = new QAction(text, this);
    action->setObjectName(QStringLiteral("command%1").arg(id));
    action->setData(id);
    if (!key.isEmpty()) action->setShortcut(key);
    menu->addAction(action);
    // Also held by the window, so the accelerators work while the menu bar is hidden.
    addAction(action);
    actions_.insert(id, action);
    return action;
}

void CMainFrame::BuildMenus() {
    using Key = QKeySequence;
    QMenu* file = menuBar_->addMenu(tr("ファイル(&F)"));
    fileMenu_ = file;
    file->setObjectName(QStringLiteral("fileMenu"));
    connect(
        AddCommand(file, ID_FILE_NEW, tr("新規パーコレーション(&N)"), Key(Qt::CTRL | Qt::Key_N)),
        &QAction::triggered, this, &CMainFrame::OnFileNew);
    connect(AddCommand(file, ID_FILE_OPEN, tr("パラメータファイルを開く(&O)..."),
                       Key(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, &CMainFrame::OnFileOpen);
    connect(AddCommand(file, ID_FILE_REPLAY, tr("保存した乱数で再現(&E)...")), &QAction::triggered,
            this, &CMainFrame::OnFileReplay);
    connect(AddCommand(file, ID_FILE_EXPORT_IMAGE, tr("画像ファイルに出力(&B)...")),
            &QAction::triggered, outputs_, &OutputCommands::ExportImage);
    connect(AddCommand(file, ID_FILE_EXPORT_CSV, tr("格子データをCSVファイルに出力(&D)...")),
            &QAction::triggered, outputs_, &OutputCommands::ExportCsv);
    connect(
        AddCommand(file, ID_FILE_SAVE, tr("パラメータを上書き保存(&S)"), Key(Qt::CTRL | Qt::Key_S)),
        &QAction::triggered, this, &CMainFrame::OnFileSave);
    connect(AddCommand(file, ID_FILE_SAVE_AS, tr("パラメータを名前を付けて保存(&A)...")),
            &QAction::triggered, this, &CMainFrame::OnFileSaveAs);
    QAction* autoSave = AddCommand(file, ID_FILE_AUTOSAVE, tr("自動保存(&T)"));
    autoSave->setCheckable(true);
    connect(autoSave, &QAction::triggered, this, [this] {
        outputs_->ToggleAutoSave();
        UpdateCommandStates();
    });
    file->addSeparator();
    connect(AddCommand(file, ID_FILE_PRINT, tr("印刷(&P)..."), Key(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, outputs_, &OutputCommands::Print);
    connect(AddCommand(file, ID_FILE_PRINT_PREVIEW, tr("印刷プレビュー(&V)...")),
            &QAction::triggered, outputs_, &OutputCommands::PrintPreview);
    connect(AddCommand(file, ID_FILE_PRINT_SETUP, tr("プリンタの設定(&R)...")), &QAction::triggered,
            outputs_, &OutputCommands::PrintSetup);
    connect(AddCommand(file, ID_FILE_PRINT_DIRECT, tr("連続印刷(&C)...")), &QAction::triggered,
            outputs_, &OutputCommands::PrintDirect);
    file->addSeparator();
    recentPlaceholder_ = AddCommand(file, ID_FILE_MRU_FILE1, tr("最近使ったファイル"));
    recentPlaceholder_->setEnabled(false);
    for (int i = 0; i < QSettingsStore::kRecentFiles; ++i) {
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("recentFile%1").arg(i + 1));
        action->setVisible(false);
        connect(action, &QAction::triggered, this,
                [this, action] { OpenFile(action->data().toString()); });
        file->addAction(action);
        recentActions_ << action;
    }
    file->addSeparator();
    connect(AddCommand(file, ID_APP_EXIT, tr("アプリケーションの終了(&X)")), &QAction::triggered,
            this, &QWidget::close);

    QMenu* options = menuBar_->addMenu(tr("オプション(&O)"));
    options->setObjectName(QStringLiteral("optionsMenu"));
    connect(AddCommand(options, ID_OPTIONS_PARAMETERS, tr("パラメータの設定(&S)...")),
            &QAction::triggered, this, &CMainFrame::OnOptionsParameters);
    connect(AddCommand(options, ID_OPTIONS_VIEW_MODE, tr("描画モードの設定(&V)...")),
            &QAction::triggered, view_, &CZorviView::OnOptionsViewMode);
    connect(AddCommand(options, ID_OPTIONS_IMAGE_OUTPUT, tr("画像出力の設定(&B)...")),
            &QAction::triggered, outputs_, &OutputCommands::ImageOutputOptions);
    connect(AddCommand(options, ID_OPTIONS_STATISTICS, tr("統計(&T)...")), &QAction::triggered,
            this, &CMainFrame::OnOptionsStatistics);
    options->addSeparator();
    connect(
        AddCommand(options, ID_EDIT_COPY_IMAGE, tr("画像をコピー(&C)"), Key(Qt::CTRL | Qt::Key_C)),
        &QAction::triggered, outputs_, &OutputCommands::CopyImage);

    QMenu* viewMenu = menuBar_->addMenu(tr("表示(&V)"));
    viewMenu->setObjectName(QStringLiteral("viewMenu"));
    const struct {
        int id;
        const char* text;
        Qt::Key key;
        void (CMainFrame::*handler)();
    } toggles[] = {
        {ID_VIEW_MENU_BAR, QT_TR_NOOP("メニューバー(&M)"), Qt::Key_M, &CMainFrame::OnViewMenuBar},
        {ID_VIEW_DIALOG_BAR, QT_TR_NOOP("ダイアログ バー(&D)"), Qt::Key_D,
         &CMainFrame::OnViewDialogBar},
        {ID_VIEW_STATUS_BAR, QT_TR_NOOP("ステータス バー(&S)"), Qt::Key_T,
         &CMainFrame::OnViewStatusBar},
        {ID_VIEW_OPTION_WINDOW, QT_TR_NOOP("オプションダイアログ(&D)"), Qt::Key_V,
         &CMainFrame::OnViewOptionWindow},
    };
    for (const auto& t : toggles) {
        QAction* a = AddCommand(viewMenu, t.id, tr(t.text), Key(Qt::CTRL | t.key));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, t.handler);
    }
    viewMenu->addSeparator();
    QAction* highlight =
        AddCommand(viewMenu, ID_VIEW_HIGHLIGHT_SPANNING, tr("貫通クラスターを強調(&H)"));
    highlight->setCheckable(true);
    connect(highlight, &QAction::triggered, this, [this] {
        view_->SetHighlightSpanning(!view_->HighlightSpanning());
        UpdateCommandStates();
    });
    connect(AddCommand(viewMenu, ID_VIEW_ZOOM_SELECTION, tr("選択したクラスターに合わせる(&Z)")),
            &QAction::triggered, view_, &CZorviView::ZoomToSelection);

    QMenu* help = menuBar_->addMenu(tr("ヘルプ(&H)"));
    help->setObjectName(QStringLiteral("helpMenu"));
    connect(AddCommand(help, ID_HELP_SHOW, tr("ヘルプの表示(&H)"), Key(QKeySequence::HelpContents)),
            &QAction::triggered, this, &CMainFrame::OnHelpShow);
    connect(AddCommand(help, ID_APP_ABOUT, tr("バージョン情報 Zorvi(&A)...")), &QAction::triggered,
            this, &CMainFrame::aboutRequested);

    for (QMenu* menu : {file, options, viewMenu, help}) {
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
        menu->setToolTipsVisible(true);  // a greyed command says why
    }
    UpdateRecentMenu();
    UpdateCommandStates();
}

void CMainFrame::UpdateCommandStates() {
    const bool output = outputs_->OutputEnabled();
    const QString noLattice =
        tr("格子がまだありません。新規パーコレーション（Ctrl+N）で作ってください");
    for (int id : {ID_FILE_EXPORT_IMAGE, ID_FILE_EXPORT_CSV, ID_FILE_SAVE, ID_FILE_SAVE_AS,
                   ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW}) {
        actions_[id]->setEnabled(output);
        actions_[id]->setToolTip(output ? QString() : noLattice);
    }
    const bool copy = outputs_->CopyEnabled();
    actions_[ID_EDIT_COPY_IMAGE]->setEnabled(copy);
    QString whyNoCopy;
    if (!copy)
        whyNoCopy =
            !doc_.HasPicture() ? noLattice
            : view_->ShowsVirtualPicture()
                ? tr("等長表示の画像は大きすぎて一枚に保持していないため、コピーできません。"
                     "全体表示に切り替えるか、画像ファイルに出力してください")
                : tr("画像を描画できなかったため、コピーできません");
    actions_[ID_EDIT_COPY_IMAGE]->setToolTip(whyNoCopy);
    actions_[ID_FILE_AUTOSAVE]->setChecked(outputs_->AutoSaveChecked());
    actions_[ID_VIEW_MENU_BAR]->setChecked(m_bMenuBarVisible != 0);
    actions_[ID_VIEW_DIALOG_BAR]->setChecked(BarSetting(kShowDialogBar) != 0);
    actions_[ID_VIEW_STATUS_BAR]->setChecked(BarSetting(kShowStatusBar) != 0);
    actions_[ID_VIEW_OPTION_WINDOW]->setChecked(BarSetting(kShowOptionSheet) != 0);
    actions_[ID_VIEW_HIGHLIGHT_SPANNING]->setChecked(view_->HighlightSpanning());
    const bool selected = view_->HasSelection();
    actions_[ID_VIEW_ZOOM_SELECTION]->setEnabled(selected);
    actions_[ID_VIEW_ZOOM_SELECTION]->setToolTip(
        selected
            ? QString()
            : tr("クラスターが選択されていません。格子の上でクラスターをクリックしてください"));
}

void CMainFrame::UpdateRecentMenu() {
    const QStringList files = store_.RecentFiles();
    recentPlaceholder_->setVisible(files.isEmpty());
    for (int i = 0; i < recentActions_.size(); ++i) {
        QAction* a = recentActions_[i];
        a->setVisible(i < files.size());
        if (i < files.size()) {
            a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files[i])));
            a->setData(files[i]);
        }
    }
}

void CMainFrame::AddRecentFile(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    QStringList files = store_.RecentFiles();
    files.removeAll(full);
    files.prepend(full);
    while (files.size() > QSettingsStore::kRecentFiles) files.removeLast();
    store_.SetRecentFiles(files);
    UpdateRecentMenu();
}

void CMainFrame::RemoveRecentFile(const QString& path) {
    QStringList files = store_.RecentFiles();
    if (files.removeAll(QFileInfo(path).absoluteFilePath()) == 0) return;
    store_.SetRecentFiles(files);
    UpdateRecentMenu();
}

void CMainFrame::UpdateCaption() {
    setWindowTitle(QString::fromStdString(doc_.Title()) + QStringLiteral(" - Zorvi"));
}

// ---- DocumentHost -------------------------------------------------------------------------

void CMainFrame::RefreshSettingsControls() {
    m_wndViewModeBar->ExchangeSettings(true);
    m_wndOptionBar->ExchangeSettings(true);
    if (m_pOptionWnd) m_pOptionWnd->Sheet().LoadSettings();
    emit settingsControlsRefreshRequested();
}

void CMainFrame::RunStarting() {
    view_->OnDocumentChanged();
    if (m_pOptionWnd) m_pOptionWnd->Sheet().OnRunStarting();
}

void CMainFrame::LatticeChanging() {
    if (view_) view_->StopInspection();
}

void CMainFrame::RunFinished() {
    if (m_pOptionWnd) m_pOptionWnd->Sheet().OnRunFinished();
}

// ---- SettingsTarget -----------------------------------------------------------------------

const ViewSettings& CMainFrame::CurrentViewSettings() {
    return view_->Settings();
}

int CMainFrame::ApplyViewSettings(const ViewSettings& edited, bool refreshNow) {
    return view_->ApplyViewSettings(edited, refreshNow);
}

void CMainFrame::RefreshView(int flags) {
    view_->RefreshView(flags);
    UpdateCommandStates();
}

void CMainFrame::RedrawNow() {
    view_->RedrawNow();
}

// The bars and the option window start runs on the document directly: no question about
// saving, the caption stays.
void CMainFrame::NewDocument() {
    doc_.OnNewDocument();
    RestoreCursor();
    UpdateCommandStates();
}

void CMainFrame::ActivateMainFrame() {
    raise();
    activateWindow();
}

void CMainFrame::FocusMainFrame() {
    view_->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::UpdateInfoText(const CZorviDoc& doc) {
    m_wndStatusBar->UpdateInfoText(doc);
}

void CMainFrame::UpdateAllViews() {
    view_->OnDocumentChanged();
    view_->OnUpdate(false);
    UpdateCommandStates();
}

void CMainFrame::ShowMessage(QMessageBox::Icon icon, const QString& text) {
    RestoreCursor();
    if (messageSink_) {
        messageSink_(icon, text);
        return;
    }
    QMessageBox box(icon, program_texts::ApplicationName(), text, QMessageBox::Ok, this);
    box.exec();
}

void CMainFrame::ShowErrorMessage(const std::string& text) {
    ShowMessage(QMessageBox::Critical,
                program_texts::ErrorBoxText(program_texts::EngineText(text)));
}

void CMainFrame::ShowFrameworkMessage(const std::string& text) {
    ShowMessage(QMessageBox::Warning, program_texts::EngineText(text));
}

void CMainFrame::BeginWaitCursor() {
    ++waitCursors_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CMainFrame::EndWaitCursor() {
    if (waitCursors_ == 0) return;
    --waitCursors_;
    QApplication::restoreOverrideCursor();
}

// A run that fails returns without ending its wait cursor; every command ends it.
void CMainFrame::RestoreCursor() {
    while (waitCursors_ > 0) EndWaitCursor();
}

void CMainFrame::SetStatusText(const QString& text) {
    m_wndStatusBar->SetStatusText(text.toStdString());
}

void CMainFrame::OnInitialUpdate() {
    if (BarSetting(kShowOptionSheet) != 0) {
        m_barSettings[kShowOptionSheet].SetInt(0);
        OnViewOptionWindow();
    }
    RefreshSettingsControls();
    m_bInitialised = 1;
    view_->viewport()->update();
}

// ---- file commands ------------------------------------------------------------------------

void CMainFrame::OnFileNew() {
    doc_.OnNewDocument();
    RestoreCursor();
    UpdateCaption();
    UpdateCommandStates();
}

QString CMainFrame::PromptFileName(bool save) {
    if (filePrompt_) return filePrompt_(save);
    const QString filter = QStringLiteral("All Files (*)");
    if (save) {
        QString start = QString::fromStdString(doc_.PathName());
        if (start.isEmpty()) start = QString::fromStdString(doc_.Title());
        return QFileDialog::getSaveFileName(this, {}, start, filter);
    }
    return QFileDialog::getOpenFileName(this, {}, {}, filter);
}

void CMainFrame::OnFileOpen() {
    const QString path = PromptFileName(false);
    if (!path.isEmpty()) OpenFile(path);
}

void CMainFrame::OnFileReplay() {
    const QString path = PromptFileName(false);
    if (!path.isEmpty()) OpenFile(path, true);
}

CZorviDoc::OpenResult CMainFrame::OpenFile(const QString& path, bool replay) {
    const CZorviDoc::OpenResult result = doc_.OnOpenDocument(path.toStdString(), replay);
    RestoreCursor();
    if (result == CZorviDoc::OpenResult::Opened) AddRecentFile(path);
    if (result == CZorviDoc::OpenResult::CannotOpen) RemoveRecentFile(path);
    UpdateCaption();
    UpdateCommandStates();
    return result;
}

void CMainFrame::OnFileSave() {
    if (doc_.PathName().empty())
        OnFileSaveAs();
    else
        SaveFile(QString::fromStdString(doc_.PathName()));
}

void CMainFrame::OnFileSaveAs() {
    const QString path = PromptFileName(true);
    if (!path.isEmpty()) SaveFile(path);
}

bool CMainFrame::SaveFile(const QString& path) {
    if (!doc_.OnSaveDocument(path.toStdString())) return false;
    AddRecentFile(path);
    UpdateCaption();
    return true;
}

// ---- parameters ---------------------------------------------------------------------------

void CMainFrame::OnOptionsStatistics() {
    if (!statistics_) statistics_ = new CStatisticsWindow(store_, this);
    statistics_->StartFrom(doc_.params);
    statistics_->show();
    statistics_->raise();
    statistics_->activateWindow();
}

void CMainFrame::OnOptionsParameters() {
    COptionDialog dlg(this);
    dlg.m_values = ParameterForm::From(doc_.params);
    ParameterForm::TakeCurrentSeed(dlg.m_values, doc_);
    if (dlg.exec() != QDialog::Accepted) return;
    SimulationParameters changed = doc_.params;
    ParameterForm::WriteTo(dlg.m_values, changed);
    // A new probability alone relabels the lattice at once: the wait cursor shows it.
    BeginWaitCursor();
    doc_.ApplyParameters(changed, true);
    RestoreCursor();
    UpdateCommandStates();
}

// ---- bars ---------------------------------------------------------------------------------

void CMainFrame::SetBarSetting(BarIndex which, int value) {
    ProfileSetting& s = m_barSettings[static_cast<std::size_t>(which)];
    s.SetInt(value);
    s.WriteSetting(store_);
}

void CMainFrame::UpdateBandContainer() {
    bandContainer_->setVisible(bandContainer_->BandCount() > 0 && s_nBandsState != 1);
}

void CMainFrame::ShowOrHideBands(bool shown) {
    // A bar shown brings the container back, also in the full view that hid it; a bar hidden
    // takes it away only with the last band.
    if (shown)
        bandContainer_->show();
    else if (bandContainer_->BandCount() == 0)
        bandContainer_->hide();
}

bool CMainFrame::SetMenuBarVisible(bool visible) {
    if ((m_bMenuBarVisible != 0) == visible) return visible;
    // Shown again, the menu bar goes back to its place above the dialog bars.
    if (visible)
        bandContainer_->PrependBand(menuBar_);
    else
        bandContainer_->RemoveBands(menuBar_);
    m_bMenuBarVisible = visible ? 1 : 0;
    ShowOrHideBands(visible);
    return visible;
}

void CMainFrame::OnViewMenuBar() {
    SetMenuBarVisible(m_bMenuBarVisible == 0);
    m_wndViewModeBar->ExchangeSettings(true);  // its "メニュー" box follows
    UpdateCommandStates();
}

void CMainFrame::OnViewDialogBar() {
    SetBarSetting(kShowDialogBar, BarSetting(kShowDialogBar) == 0 ? 1 : 0);
    if (BarSetting(kShowDialogBar) != 0) {
        bandContainer_->AppendBand(m_wndOptionBar, true);
        bandContainer_->AppendBand(m_wndViewModeBar, false);
    } else {
        bandContainer_->RemoveBands(m_wndOptionBar);
        bandContainer_->RemoveBands(m_wndViewModeBar);
    }
    ShowOrHideBands(BarSetting(kShowDialogBar) != 0);
    UpdateCommandStates();
}

void CMainFrame::OnViewStatusBar() {
    SetBarSetting(kShowStatusBar, BarSetting(kShowStatusBar) == 0 ? 1 : 0);
    m_wndStatusBar->setVisible(BarSetting(kShowStatusBar) != 0);
    UpdateCommandStates();
}

void CMainFrame::OnViewOptionWindow() {
    if (BarSetting(kShowOptionSheet) != 0) {
        HideOptionWindow();
    } else {
        if (!m_pOptionWnd) {
            // Made on first use, centred over the frame, then only hidden and shown again.
            m_pOptionWnd = new COptionFrameWnd(*this);
            m_pOptionWnd->CentreOver(this);
            if (!isVisible())  // at start-up the frame gets its place only when shown
                QTimer::singleShot(0, m_pOptionWnd, [this] { m_pOptionWnd->CentreOver(this); });
        }
        m_pOptionWnd->show();
        SetBarSetting(kShowOptionSheet, 1);
    }
    UpdateCommandStates();
}

void CMainFrame::HideOptionWindow() {
    if (!m_pOptionWnd) return;
    m_pOptionWnd->hide();
    SetBarSetting(kShowOptionSheet, 0);
    UpdateCommandStates();
}

// ---- full view, keys, help ----------------------------------------------------------------

void CMainFrame::ToggleFullView() {
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void CMainFrame::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        ToggleFullView();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    view_->WaitForSaves();
    QMainWindow::closeEvent(event);
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    // Maximised is the full view: no caption, no band container. Minimising changes nothing.
    if (isMaximized() && s_nBandsState != 1) {
        s_nBandsState = 1;
        bandContainer_->hide();
        QTimer::singleShot(0, this, [this] {
            if (!isMaximized()) return;
            setWindowFlag(Qt::FramelessWindowHint, true);
            showMaximized();
        });
    } else if (!isMaximized() && !isMinimized() && s_nBandsState == 1) {
        s_nBandsState = -1;
        UpdateBandContainer();
        QTimer::singleShot(0, this, [this] {
            if (isMaximized() || !(windowFlags() & Qt::FramelessWindowHint)) return;
            setWindowFlag(Qt::FramelessWindowHint, false);
            showNormal();
        });
    }
}

void CMainFrame::OnHelpShow() {
    // Made on first use, then only shown again where the reader left it.
    if (!help_) {
        help_ = new CHelpWindow(this);
        help_->ShowManual(UiLanguage::Current());
    }
    help_->show();
    help_->raise();
    help_->activateWindow();
}

}  // namespace zorvi
