#pragma once

class QWidget;

namespace zorvi {

class CZorviDoc;
class ViewSettings;

// What the dialog bars and the option window need from the main window: the document, the
// view's settings with their apply operations, and the frame's own commands. The main frame
// implements it; the tests implement it without a frame.
class SettingsTarget {
  public:
    virtual ~SettingsTarget() = default;

    virtual CZorviDoc& Document() = 0;
    // The view's current settings table.
    virtual const ViewSettings& CurrentViewSettings() = 0;
    // Stores the changed values of edited; redraws at once when refreshNow. Returns the
    // change flags.
    virtual int ApplyViewSettings(const ViewSettings& edited, bool refreshNow) = 0;
    // Reloads every settings control and redraws what flags ask for.
    virtual void RefreshView(int flags) = 0;
    // Brings the picture up to date and paints it before returning.
    virtual void RedrawNow() {}
    // A new document: new seed, a run with the stored parameters, a new picture.
    virtual void NewDocument() = 0;

    // The main frame's menu bar: shown or not, and its command (Ctrl+M).
    virtual int MenuBarVisible() const = 0;
    virtual void ToggleMenuBar() = 0;
    // The option window command (Ctrl+V), and what its close box does.
    virtual void ToggleOptionWindow() = 0;
    virtual void HideOptionWindow() = 0;

    // The main frame as a window: owner of the option window and holder of the accelerators.
    virtual QWidget* MainWindow() = 0;
    virtual void ActivateMainFrame() = 0;
    virtual void FocusMainFrame() = 0;
};

}  // namespace zorvi
