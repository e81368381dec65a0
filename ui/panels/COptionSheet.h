#pragma once

#include <QWidget>

class QKeyEvent;
class QTabWidget;

namespace zorvi {

class CPictureButton;
class COptionBmpPage;
class COptionPage;
class CViewModePage;
class FrameKeyFilter;
class SettingsTarget;
class ViewSettings;
struct SimulationParameters;

// All settings on three tabs ("基本", "描画", "画像出力") with the picture buttons "描画"
// (apply everything and run) and "適用" (apply without a run) on the right. Enter runs
// "描画", the space bar "適用", Escape hides the window.
class COptionSheet : public QWidget {
    Q_OBJECT
  public:
    enum { ID_OPTION_DRAW = 2001, ID_OPTION_APPLY = 2002 };
    enum CollectBits { kBasicRead = 1, kDrawingRead = 2, kOutputRead = 4 };

    explicit COptionSheet(SettingsTarget& target, QWidget* parent = nullptr);

    // The document's and the view's values into every page, and into the controls of the
    // pages shown so far.
    void LoadSettings();
    // The pages' values over params and view (which the caller filled with the current
    // values). Pages never shown are not read. Stops at the first page whose check fails.
    // Returns the CollectBits of the pages read.
    int CollectSettings(SimulationParameters& params, ViewSettings& view);

    void OnDraw();
    void OnApply();
    // The run driver: a run starts (the pending structure change is built by it, the
    // buttons wait) or has finished.
    void OnRunStarting();
    void OnRunFinished();

    int m_bStructureChanged = 0;

    QTabWidget* Tabs() const { return tabs_; }
    COptionPage* BasicPage() const { return basic_; }
    CViewModePage* DrawingPage() const { return drawing_; }
    COptionBmpPage* OutputPage() const { return output_; }
    CPictureButton* DrawButton() const { return drawButton_; }
    CPictureButton* ApplyButton() const { return applyButton_; }

  signals:
    // Enter or space handled: the option window comes back to the front.
    void raiseRequested();

  private:
    bool OnKey(QKeyEvent* event);

    SettingsTarget& target_;
    QTabWidget* tabs_;
    COptionPage* basic_;
    COptionBmpPage* output_;
    CViewModePage* drawing_;
    CPictureButton* drawButton_;
    CPictureButton* applyButton_;
    FrameKeyFilter* keys_;
};

}  // namespace zorvi
