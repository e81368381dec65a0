#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <functional>

#include "LatticeGeometry.h"
#include "OutputView.h"
#include "ViewSettings.h"

namespace zorvi {

class CZorviDoc;
class CZorviStatusBar;
class SettingsStore;

// Shows the document's lattice. The picture is drawn once into an off-screen image of its
// full size and afterwards only copied: stretched over the client area in fit mode, pixel
// for pixel with scroll bars in fixed-unit mode. The image is rebuilt only after the
// document or a drawing setting changed.
class CZorviView : public QAbstractScrollArea, public OutputView {
    Q_OBJECT
  public:
    CZorviView(CZorviDoc& doc, SettingsStore& store, CZorviStatusBar* status,
               QWidget* parent = nullptr);

    // ---- OutputView ----
    const QImage* CachedImage() const override { return cache_.isNull() ? nullptr : &cache_; }
    const LatticeGeometry& Geometry() const override { return geometry_; }
    ViewSettings& Settings() override { return settings_; }
    int ApplyViewSettings(const ViewSettings& edited, bool refreshNow) override;
    void InvalidatePicture() override;
    void SetPrinting(bool printing) override { printing_ = printing; }
    QWidget* Widget() override { return this; }
    void RedrawNow() override;

    // Brings the settings controls up to date and redraws what flags ask for: a new picture
    // for drawing and colour changes, a new scale for a changed view mode.
    void RefreshView(int flags);
    // fromView false: the document or a drawing setting changed, the picture is rebuilt.
    void OnUpdate(bool fromView);
    // The drawing-mode dialog.
    void OnOptionsViewMode();

    // Builds the picture now when it is due; true when one was built.
    bool RebuildIfNeeded();
    bool RebuildPending() const { return rebuild_; }
    int RebuildCount() const { return rebuildCount_; }
    bool Printing() const { return printing_; }

    // Where the automatic save goes: the user's pictures folder + "/Percolation/".
    static QString AutoSaveFolder();
    // The path of the automatic save of the current picture, empty when none can be formed.
    QString AutoSavePath() const;

    // Called whenever the settings controls must be reloaded.
    void SetRefreshControls(std::function<void()> refresh) {
        refreshControls_ = std::move(refresh);
    }

  signals:
    // Escape: the user's switch between the normal window and the full view.
    void escapePressed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    void SetUpScrolling();
    void ScheduleRebuild();
    void AutoSavePicture();

    CZorviDoc& doc_;
    SettingsStore& store_;
    CZorviStatusBar* status_;
    ViewSettings settings_;
    LatticeGeometry geometry_;
    QImage cache_;
    bool rebuild_ = true;
    bool rebuildPosted_ = false;
    bool printing_ = false;
    int rebuildCount_ = 0;
    std::function<void()> refreshControls_;
};

}  // namespace zorvi
