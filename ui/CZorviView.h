#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "OutputView.h"
#include "TileRenderer.h"
#include "ViewPicture.h"
#include "engine/labelling/ClusterInspector.h"
#include "engine/labelling/ClusterWalker.h"
#include "engine/system/ProfileSetting.h"
#include "output/AutoSaver.h"
#include "render/LatticeGeometry.h"
#include "render/ViewSettings.h"

namespace zorvi {

class CZorviDoc;
class CZorviStatusBar;
class SettingsStore;

// Shows the document's lattice: the window's part of it. It keeps the drawing settings, the
// scroll bars (spanning the full picture in fixed-unit mode) and zoom, the status bar's texts,
// the automatic save and the inspection of clusters under the pointer; what picture is held and
// how it is drawn is ViewPicture's, which the view asks for a new picture only after the
// document or a drawing setting changed, and paints from.
class CZorviView : public QAbstractScrollArea, public OutputView {
    Q_OBJECT
  public:
    CZorviView(CZorviDoc& doc, SettingsStore& store, CZorviStatusBar* status,
               QWidget* parent = nullptr);

    // ---- OutputView ----
    const QImage* CachedImage() const override { return picture_.Full(); }
    int ReducedUnitLength() const override { return picture_.CopyUnit(); }
    bool DrawingFullPicture() const override {
        return picture_.Drawing() && picture_.Kind() == ViewPicture::Held::Full;
    }
    QImage ReducedPicture() const override;
    const LatticeGeometry& Geometry() const override { return geometry_; }
    ViewSettings& Settings() override { return settings_; }
    int ApplyViewSettings(const ViewSettings& edited, bool refreshNow) override;
    void InvalidatePicture() override;
    void SetPrinting(bool printing) override { printing_ = printing; }
    QWidget* Widget() override { return this; }
    void RedrawNow() override;
    void FinishDrawing() override;

    // Brings the settings controls up to date and redraws what flags ask for: a new picture
    // for drawing and colour changes, a new scale for a changed view mode.
    void RefreshView(int flags);
    // fromView false: the document or a drawing setting changed, the picture is rebuilt.
    void OnUpdate(bool fromView);
    // The drawing-mode dialog.
    void OnOptionsViewMode();

    // Builds the picture now when it is due; true when one was built or is being drawn.
    bool RebuildIfNeeded();
    // A picture is due or still being drawn (the overview or a large full picture, on the
    // worker).
    bool RebuildPending() const { return rebuild_ || picture_.Drawing(); }
    int RebuildCount() const { return rebuildCount_; }
    // Selection changes brought into the held picture in place, without a rebuild.
    int RecolourCount() const { return recolourCount_; }
    bool Printing() const { return printing_; }

    // The picture memory budget: the setting PictureMemoryMiB (1024 by default), never more
    // than a quarter of the memory budget of the machine and the process (MemoryProbe).
    std::uint64_t PictureBudgetBytes() const;
    // Whether the view holds a reduced picture (fit mode) or draws tiles (fixed-unit mode)
    // because the full picture exceeds the budget.
    bool ShowsOverview() const { return picture_.Kind() == ViewPicture::Held::Overview; }
    // The unit length the overview is drawn at before it is reduced to the window.
    int OverviewUnitLength() const { return picture_.OverviewUnit(); }
    bool ShowsVirtualPicture() const { return picture_.Kind() == ViewPicture::Held::Virtual; }
    // The pixel of the full-size picture (geometry W x H, y down) under a pixel of the viewport,
    // in either view mode, whatever the view holds. May lie outside the picture.
    QPoint ViewToPicture(QPoint viewPixel) const;
    // What fit mode shows: the held picture at the client area's size (ImageReducer), made
    // on first use after the picture or the size changed. Null without a picture.
    const QImage& FittedImage() { return picture_.Fitted(viewport()->size()); }
    // Whether fit mode waits for the window's size to rest before it reduces the picture anew.
    bool FitPending() const { return fitTimer_.isActive(); }
    // Tiles of the virtual picture drawn so far (each is drawn once while it stays cached).
    int TilesDrawn() const { return picture_.TilesDrawn(); }
    // Tiles the viewport shows that are still being drawn (a placeholder shows meanwhile).
    int TilesPending() const { return picture_.TilesPending(); }
    // The workers that draw the virtual picture's tiles.
    TileRenderer& Tiles() { return picture_.Tiles(); }

    // Zoom of the fixed-unit mode: the unit length (1 to 100) one step up or down, keeping the
    // picture point under the viewport pixel anchor in place.
    void Zoom(int steps, QPoint anchor);
    // "選択したクラスターに合わせる": fixed-unit mode at the largest unit length that shows
    // the selected cluster whole (1 when none does), centred on it. false without a selection.
    bool ZoomToSelection();
    // The unit length ZoomToSelection chooses for a cluster reaching the lattice points of
    // info's box in a client area of the given size, and the box's centre in the picture at
    // that length (pixels, y down).
    int UnitLengthShowing(const ClusterInfo& info, QSize client, QPoint& centre) const;

    // Automatic saves still being written; WaitForSaves blocks until they are done, saying so
    // in the status bar.
    int PendingSaves() const { return saver_.Pending(); }
    void WaitForSaves();

    // Where the automatic save goes: the user's pictures folder + "/Percolation/".
    static QString AutoSaveFolder();
    // The path of the automatic save of the current picture, empty when none can be formed.
    QString AutoSavePath() const;

    // ---- clusters ----
    // The lattice changed (or is about to): what was found about its clusters is forgotten,
    // the selection too, and the summary in the status bar is made anew.
    void OnDocumentChanged();
    // The element drawn under a point of the client area, -1 for none.
    std::int64_t ElementAt(QPoint point) const;
    // Selects the cluster under point and redraws; an empty spot clears the selection. A
    // cluster not known yet is walked on the worker and selected when the walk is done
    // (false until then). Where a window pixel of fit mode covers more than a unit length of
    // the picture, the largest cluster among those of its open elements is selected.
    bool SelectAt(QPoint point);
    // The open elements drawn under a window pixel of fit mode that covers more than a unit
    // length of the picture (sampled every half unit); empty otherwise.
    std::vector<std::int64_t> OpenElementsUnder(QPoint point) const;
    // Stops the cluster walk in progress and waits until it no longer reads the lattice:
    // called before the lattice changes.
    void StopInspection();
    // The worker that walks the clusters hover and click ask about.
    ClusterWalker& Walker() { return walker_; }
    void ClearSelection();
    bool HasSelection() const { return inspector_.HasSelection(); }
    const ClusterInspector& Inspector() const { return inspector_; }
    // "貫通クラスターを強調": the spanning clusters in their reserved colour.
    bool HighlightSpanning() const { return highlightSpanning_.Int() != 0; }
    void SetHighlightSpanning(bool on);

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
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void SetUpScrolling();
    // The picture is to be drawn anew, soon.
    void MarkRebuild();
    void ScheduleRebuild();
    // A picture is there: counted, named in the status bar and saved when that is on.
    void Drawn();
    // A picture from the worker is shown, or was refused for want of memory.
    void OnDrawn(bool ok);
    void AutoSavePicture();
    // Points the drawing settings at the selection, or the spanning clusters, or nothing.
    void UpdateEmphasis();
    void ShowSummary();
    // The legend's scale of grey levels while the picture shows the values as such.
    void ShowValueScale();
    // Says that the picture was refused for want of memory, with the sizes, and what to do.
    void ShowRefusal(std::uint64_t budget);
    // The status bar's line for the element under the pointer: at once when its cluster is
    // known, else "counting" while the walker walks it.
    void ShowElement(std::int64_t element);
    // Asks the walker for the cluster of i, letting a walk in progress finish when i may lie
    // in its cluster (the same colour).
    void RequestWalk(std::int64_t i);
    void OnWalked(const ClusterWalker::Result& result);
    // Selects the cluster of element (see SelectAt).
    bool SelectElement(std::int64_t element);
    // Walks the clicked pixel's elements' clusters one after another, then selects the largest.
    bool ContinuePick();
    // Applies a selection change to the picture; before: what was selected, null for nothing.
    void SelectionChanged(const ClusterInfo* before);
    // Brings the held picture up to a changed selection without drawing it again
    // (ViewPicture::Recolour); false when a rebuild is due.
    bool RecolourHeld(Emphasis::Mode old, const ClusterInfo* before);

    CZorviDoc& doc_;
    SettingsStore& store_;
    CZorviStatusBar* status_;
    ViewSettings settings_;
    LatticeGeometry geometry_;
    QTimer fitTimer_;
    AutoSaver saver_;
    bool rebuild_ = true;
    bool rebuildPosted_ = false;
    bool printing_ = false;
    int rebuildCount_ = 0;
    int recolourCount_ = 0;
    std::function<void()> refreshControls_;
    ClusterInspector inspector_;
    ProfileSetting highlightSpanning_{"HighlightSpanning"};
    std::int64_t hovered_ = -1;          // the element under the pointer, -1 for none
    std::int64_t clicked_ = -1;          // a click waiting for its cluster's walk, -1 for none
    bool zoomWhenSelected_ = false;      // a double-click waiting for that walk
    std::vector<std::int64_t> picking_;  // a click's elements whose clusters are still to walk
    std::int64_t pickBest_ = -1;         // the one of the largest cluster walked so far
    std::int64_t pickBestSize_ = 0;
    QPoint zoomCentre_;  // the picture pixel the last zoom to the selection centred
    QElapsedTimer zoomedAt_;
    // Last, so that their threads end before anything they read or hand results to goes.
    ViewPicture picture_;
    ClusterWalker walker_;
};

}  // namespace zorvi
