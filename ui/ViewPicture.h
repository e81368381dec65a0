#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <utility>

#include "PictureWorker.h"
#include "TileRenderer.h"
#include "engine/labelling/ClusterFinder.h"
#include "render/Emphasis.h"
#include "render/LatticeGeometry.h"
#include "render/ViewSettings.h"

class QPainter;

namespace zorvi {

class CZorviDoc;
class StatusReporter;

// What the view shows of the lattice, and how it is drawn; the view asks it for a picture of
// its settings and paints from it. Where the picture fits the picture memory budget it is drawn
// once into an off-screen image of its full size and afterwards only copied: pixel for pixel in
// fixed-unit mode, and in fit mode through a copy of the client area's size whose every pixel is
// the area average of the picture pixels it covers (made again only when the picture or the
// size changes; a bilinear stretch would alias). A larger picture is shown in fit mode as an
// overview (the same picture at a small unit length, drawn band by band and reduced to the
// client area as it is drawn, so that it is never held whole) and in fixed-unit mode as a
// virtual picture: each paint draws only the tiles it shows, on worker threads, keeping the last
// ones drawn. The overview, and a full picture that takes more than a moment, are drawn off the
// window's thread too (PictureWorker), for a new lattice, a new size of the window, a switch of
// the view mode or a zoom: the window stays live with the progress in the status bar, a newer
// drawing supersedes an older one, and the images of one drawing are taken all together when it
// is done, so that what shows never mixes sizes. A small full picture is drawn at once, so that
// it shows without a blank frame.
class ViewPicture : public QObject {
    Q_OBJECT
  public:
    enum class Held { None, Full, Overview, Virtual };

    // Progress and the drawing's status texts go to status (may be null).
    ViewPicture(const CZorviDoc& doc, StatusReporter* status);

    // Drops what is held and draws the picture of settings (their emphasis pointing at what is
    // singled out; selection: the selected cluster's box where that is a selection) at geometry,
    // for a client area of the given size: held whole where it fits budget, else as the overview
    // in fit mode or tiles in fixed-unit mode. Returns what is held; None when memory is short.
    // The overview or a large full picture is then still being drawn (Drawing); drawn says when
    // it is done.
    Held Build(const ViewSettings& settings, const LatticeGeometry& geometry, QSize client,
               std::uint64_t budget, const ClusterInfo& selection);
    // The settings or the lattice changed: tiles still coming from the workers are dropped until
    // the next Build.
    void Outdate() { outdated_ = true; }
    // Stops the workers and waits until none reads the lattice any more.
    void Stop();
    // Draws the overview again for a client area of a new size, on the worker; the last one
    // shows (stretched) until then. Nothing is done when the overview has that size or is being
    // drawn at it.
    void Resize(QSize client);
    // A picture is being drawn on the worker.
    bool Drawing() const { return drawing_; }
    // Waits for the picture being drawn and takes it, emitting drawn before this returns; one
    // outdated meanwhile (Outdate) is dropped instead, without drawn.
    void Finish();
    // Full pictures of more bytes than this are drawn on the worker: 32 MiB take about a tenth
    // of a second to draw. Tests lower it.
    static constexpr std::uint64_t kQuickBytes = std::uint64_t{32} << 20;
    static void SetQuickBytes(std::uint64_t bytes);
    // The side of the virtual picture's tiles and how many are kept.
    static constexpr int kTileSide = 512;
    static constexpr std::size_t kTilesKept = 48;
    // The smallest unit length a picture is drawn at.
    static constexpr int kMinUnitLength = 1;

    Held Kind() const { return held_; }
    // The full picture, null unless it is held.
    const QImage* Full() const { return cache_.isNull() ? nullptr : &cache_; }
    // The unit length the overview is drawn at (0 without one).
    int OverviewUnit() const { return held_ == Held::Overview ? overviewUnit_ : 0; }
    // The largest unit length whose picture fits the budget, which a copy of the overview takes
    // (0 without an overview, or where none fits).
    int CopyUnit() const { return held_ == Held::Overview ? copyUnit_ : 0; }
    // That picture of settings, drawn now; null without one.
    QImage CopyPicture(const ViewSettings& settings) const;
    // The memory the overview of the last Build takes at a client area of the given size.
    std::uint64_t OverviewBytes(QSize client) const;

    // The held picture at the given size (ImageReducer), made on first use after the picture or
    // the size changed; the overview as drawn. Null without a picture.
    const QImage& Fitted(QSize size);
    QSize FittedSize() const { return fitted_.size(); }

    // Paints the part shown of the picture (full-size picture pixels, y down) into the client
    // area, of shown's size. fit: fit mode (the picture over the whole client area); resizing:
    // the size does not rest yet, and the last window-sized copy is stretched rather than made
    // again. Tiles not drawn yet are asked of the workers, the middle of the view first.
    void Paint(QPainter& painter, QRect shown, bool fit, bool resizing);

    // Brings the held picture up to a changed selection without drawing it again: the changed
    // clusters' parts are drawn again, and the colours of the rest are faded or restored in
    // place. settings: with the emphasis of now; old: the emphasis before; selection: the cluster
    // selected now; before: the one selected before, null for none. false when that cannot be
    // done exactly (random colours, the spanning highlight, a cluster spread over much of the
    // picture): a new Build is due.
    bool Recolour(const ViewSettings& settings, Emphasis::Mode old, const ClusterInfo& selection,
                  const ClusterInfo* before);

    // The picture pixels (y down) about the lattice points info's box reaches, widened by
    // margin on every side.
    static QRect PictureBox(const ClusterInfo& info, const LatticeGeometry& g, int margin);

    // Tiles of the virtual picture drawn so far (each is drawn once while it stays cached).
    int TilesDrawn() const { return tilesDrawn_; }
    // Tiles the view shows that are still being drawn (a placeholder shows meanwhile).
    int TilesPending() const { return tileRenderer_.Pending(); }
    TileRenderer& Tiles() { return tileRenderer_; }

  signals:
    // A tile arrived: the part of the picture (full-size pixels, y down) it covers is to be
    // painted again.
    void tileArrived(QRect picture);
    // The picture drawn on the worker is shown (ok), or memory was short for it (nothing is
    // held then).
    void drawn(bool ok);

  private:
    // Fit mode's picture beyond the budget: drawn at OverviewRenderer::UnitLength (or the chosen
    // unit length where that is smaller), band by band into the window-sized images
    // (OverviewRenderer), plain and, where a selection can be brought in by colour alone, faded
    // as a whole.
    bool BuildOverview(QSize client);
    // Starts the worker on the overview at the given size.
    void StartOverview(QSize size);
    // Starts the worker on the full picture.
    void StartFull();
    // The full picture from the worker, taken unless a newer drawing superseded it.
    void OnFull(std::uint64_t generation, QImage picture);
    // Hands a status bar call of the worker's drawing of generation to the window's thread,
    // where it is made while that drawing is still wanted.
    void Forward(std::uint64_t generation, std::function<void(StatusReporter&)> call);
    // The overview's images from the worker, taken unless a newer drawing superseded them.
    void OnOverview(std::uint64_t generation, int version, QImage plain, QImage faded,
                    QImage fitted);
    ViewSettings OverviewSettings() const;
    // The faded overview with the selected cluster's cells drawn again.
    bool ShowSelectionInOverview(const ClusterInfo& selection);
    void PaintTiles(QPainter& painter, QRect shown);
    // The cached tile, null when it is not drawn yet.
    const QImage* CachedTile(TileRenderer::Key key);
    // Starts the workers on the virtual picture of the settings held.
    void StartTiles();
    // A tile from the workers: kept and shown, unless it belongs to an older picture.
    void OnTile(std::uint64_t generation, TileRenderer::Key key, QImage tile);

    const CZorviDoc& doc_;
    StatusReporter* status_;
    Held held_ = Held::None;
    ViewSettings settings_;  // what the held picture is drawn with
    LatticeGeometry geometry_;
    QImage cache_;
    QImage fitted_;
    qint64 fittedFrom_ = 0;  // the cacheKey of the picture fitted_ was made from
    int overviewUnit_ = 0;
    LatticeGeometry overviewGeometry_;
    QImage plain_, faded_;  // the overview as drawn, and with every cluster faded
    int copyUnit_ = 0;
    ClusterInfo selection_;             // the selected cluster the overview shows
    int emphasisVersion_ = 0;           // counts the selection's changes while an overview is held
    bool drawing_ = false;              // the overview or a full picture is being drawn
    bool drawingRecolourable_ = false;  // and it is drawn faded beside plain
    QSize drawingSize_;
    std::uint64_t drawingGeneration_ = 0;  // the worker's generation of the picture wanted
    // The virtual picture's tiles by (column, row), the newest last.
    std::list<std::pair<std::pair<int, int>, QImage>> tiles_;
    int tilesDrawn_ = 0;
    bool outdated_ = false;
    std::uint64_t tileGeneration_ = 0;  // the workers' generation of the tiles shown
    // Last, so that their threads end before anything they read or hand results to goes.
    PictureWorker worker_;
    TileRenderer tileRenderer_;
};

}  // namespace zorvi
