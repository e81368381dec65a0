#pragma once

#include <string>

namespace zorvi {

class CZorviDoc;

// What the document needs from the window system. The desktop program implements it in its
// main frame; the command line and the tests implement it plainly. Every operation must
// be safe to call before the main window exists.
class DocumentHost {
  public:
    virtual ~DocumentHost() = default;

    virtual bool MainFrameExists() const = 0;
    // False until the view's first initial update; runs start only after it.
    virtual bool MainFrameInitialised() const = 0;
    // Loads the document's parameters into the bars and, when open, the option window.
    virtual void RefreshSettingsControls() = 0;
    // The status bar's summary of the document.
    virtual void UpdateInfoText(const CZorviDoc& doc) = 0;
    // The views redraw the document (no sender, hint 0).
    virtual void UpdateAllViews() = 0;
    // The program's error box: "次のエラーにより処理は中断しました。\n%1".
    virtual void ShowErrorMessage(const std::string& text) = 0;
    // A message of the framework itself (a file that cannot be opened, read or saved).
    virtual void ShowFrameworkMessage(const std::string& text) = 0;
    // The wait cursor during a run, the arrow afterwards.
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // The option window, when it exists: a run starts (clear its pending-change mark,
    // disable its two buttons) or has finished (enable them again).
    virtual void RunStarting() {}
    // The lattice is about to change (released, run anew or relabelled): whatever reads it
    // apart from the caller's thread must stop first.
    virtual void LatticeChanging() {}
    virtual void RunFinished() {}
};

}  // namespace zorvi
