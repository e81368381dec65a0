#pragma once

#include <QHash>
#include <QMainWindow>
#include <QMessageBox>
#include <array>
#include <functional>

#include "engine/document/CZorviDoc.h"
#include "engine/document/DocumentHost.h"
#include "engine/system/ProfileSetting.h"
#include "ui/panels/CBandContainer.h"
#include "ui/panels/SettingsTarget.h"

class QAction;
class QMenu;
class QMenuBar;

namespace zorvi {

class COptionDialogBar;
class COptionFrameWnd;
class CHelpWindow;
class CStatisticsWindow;
class CViewModeDialogBar;
class CZorviStatusBar;
class CZorviView;
class OutputCommands;
class QSettingsStore;

// Command ids of the menu and the accelerator table.
enum CommandId : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FILE1 = 57616,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_FILE_EXPORT_IMAGE = 32778,
    ID_FILE_REPLAY = 32820,
    ID_FILE_EXPORT_CSV = 32822,
    ID_FILE_AUTOSAVE = 32790,
    ID_OPTIONS_PARAMETERS = 32772,
    ID_OPTIONS_VIEW_MODE = 32774,
    ID_OPTIONS_IMAGE_OUTPUT = 32777,
    ID_EDIT_COPY_IMAGE = 32786,
    ID_VIEW_MENU_BAR = 32801,
    ID_VIEW_DIALOG_BAR = 32796,
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_OPTION_WINDOW = 32795,
    ID_VIEW_HIGHLIGHT_SPANNING = 32821,
    ID_VIEW_ZOOM_SELECTION = 32823,
    ID_HELP_SHOW = 32780,
    ID_OPTIONS_STATISTICS = 32810,
};

// The program's only top-level window: the band container with the menu bar (and the dialog
// bars), the view, the status bar and the option window. It is the document's window system
// and what the bars and the option window apply their settings through.
class CMainFrame : public QMainWindow, public DocumentHost, public SettingsTarget {
    Q_OBJECT
  public:
    CMainFrame(CZorviDoc& doc, QSettingsStore& store, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // ---- DocumentHost ----
    bool MainFrameExists() const override { return m_bCreated; }
    bool MainFrameInitialised() const override { return m_bInitialised != 0; }
    void RefreshSettingsControls() override;
    void UpdateInfoText(const CZorviDoc& doc) override;
    void UpdateAllViews() override;
    void ShowErrorMessage(const std::string& text) override;
    void ShowFrameworkMessage(const std::string& text) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void RunStarting() override;
    void LatticeChanging() override;
    void RunFinished() override;

    // ---- SettingsTarget ----
    CZorviDoc& Document() override { return doc_; }
    const ViewSettings& CurrentViewSettings() override;
    int ApplyViewSettings(const ViewSettings& edited, bool refreshNow) override;
    void RefreshView(int flags) override;
    void RedrawNow() override;
    void NewDocument() override;
    void ToggleMenuBar() override { OnViewMenuBar(); }
    void ToggleOptionWindow() override { OnViewOptionWindow(); }
    QWidget* MainWindow() override { return this; }
    void ActivateMainFrame() override;
    void FocusMainFrame() override;

    void SetStatusText(const QString& text);
    // The view's first update: reopens the option window when it was open at the last exit,
    // then runs may start.
    void OnInitialUpdate();
    void SetMainFrameExists(bool exists) { m_bCreated = exists; }

    // ---- commands ----
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    // Reruns a parameter file with the seed stored in it.
    void OnFileReplay();
    // Opens a parameter file (and runs); false when it could not be opened. replay: the run
    // takes the file's seed (see CZorviDoc::OnOpenDocument).
    CZorviDoc::OpenResult OpenFile(const QString& path, bool replay = false);
    bool SaveFile(const QString& path);
    void OnOptionsParameters();
    // Opens the statistics window with the current lattice, kind and size.
    void OnOptionsStatistics();
    void OnViewMenuBar();
    void OnViewDialogBar();
    void OnViewStatusBar();
    void OnViewOptionWindow();
    void HideOptionWindow() override;
    // Shows the manual, in the interface's language, in the help window (F1).
    void OnHelpShow();
    bool SetMenuBarVisible(bool visible);
    void ToggleFullView();
    // Enables and checks the commands by their rules (run at every idle pass).
    void UpdateCommandStates();
    void UpdateCaption();
    void AddRecentFile(const QString& path);
    // A file that can no longer be opened leaves the list.
    void RemoveRecentFile(const QString& path);
    // Shows the bands that are switched on; hides the container when none is.
    void UpdateBandContainer();
    // After a bar was toggled: shown, the container is shown; hidden, it goes with the last band.
    void ShowOrHideBands(bool shown);

    QAction* Action(int id) const { return actions_.value(id); }
    CZorviView* View() const { return view_; }
    CZorviStatusBar* StatusBar() const { return m_wndStatusBar; }
    OutputCommands* Outputs() const { return outputs_; }
    // The menu bar in row 1, the dialog bars in row 2.
    CBandContainer* BandContainer() const { return bandContainer_; }
    COptionDialogBar* OptionBar() const { return m_wndOptionBar; }
    CViewModeDialogBar* ViewModeBar() const { return m_wndViewModeBar; }
    // Null until the option window is first shown.
    COptionFrameWnd* OptionWindow() const { return m_pOptionWnd; }
    // Null until the manual is first shown.
    CHelpWindow* HelpWindow() const { return help_; }
    QMenuBar* MenuBar() const { return menuBar_; }
    int BarSetting(int i) const { return m_barSettings[static_cast<std::size_t>(i)].Int(); }
    int MenuBarVisible() const override { return m_bMenuBarVisible; }
    static int BandsState() { return s_nBandsState; }

    // Replaces the message boxes (tests).
    using MessageSink = std::function<void(QMessageBox::Icon, const QString&)>;
    void SetMessageSink(MessageSink sink) { messageSink_ = std::move(sink); }
    // Replaces the file dialogs (tests): save true asks for a name to save under.
    using FilePrompt = std::function<QString(bool save)>;
    void SetFilePrompt(FilePrompt prompt) { filePrompt_ = std::move(prompt); }

  signals:
    // The settings controls were reloaded from the document and view.
    void settingsControlsRefreshRequested();
    void aboutRequested();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Quitting waits for the automatic saves still being written.
    void closeEvent(QCloseEvent* event) override;

  private:
    enum BarIndex { kShowDialogBar = 0, kShowStatusBar, kShowOptionSheet };

    void BuildMenus();
    QAction* AddCommand(QMenu* menu, int id, const QString& text, const QKeySequence& key = {});
    void UpdateRecentMenu();
    void ShowMessage(QMessageBox::Icon icon, const QString& text);
    void SetBarSetting(BarIndex which, int value);
    void RestoreCursor();
    QString PromptFileName(bool save);

    CZorviDoc& doc_;
    QSettingsStore& store_;
    CStatisticsWindow* statistics_ = nullptr;
    CHelpWindow* help_ = nullptr;
    std::array<ProfileSetting, 3> m_barSettings;
    CZorviStatusBar* m_wndStatusBar = nullptr;
    CZorviView* view_ = nullptr;
    OutputCommands* outputs_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    CBandContainer* bandContainer_ = nullptr;
    COptionDialogBar* m_wndOptionBar = nullptr;
    CViewModeDialogBar* m_wndViewModeBar = nullptr;
    COptionFrameWnd* m_pOptionWnd = nullptr;
    QMenu* fileMenu_ = nullptr;
    QAction* recentPlaceholder_ = nullptr;
    QList<QAction*> recentActions_;
    QHash<int, QAction*> actions_;
    bool m_bCreated = false;
    int m_bInitialised = 0;
    int m_bMenuBarVisible = 1;
    int waitCursors_ = 0;
    static int s_nBandsState;
    MessageSink messageSink_;
    FilePrompt filePrompt_;
};

}  // namespace zorvi
