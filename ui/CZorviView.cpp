#include "CZorviView.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "CZorviStatusBar.h"
#include "engine/document/CZorviDoc.h"
#include "engine/document/ChangeFlags.h"
#include "engine/system/MemoryProbe.h"
#include "engine/system/SettingsStore.h"
#include "render/ColourScheme.h"
#include "render/ElementLocator.h"
#include "render/ImageReducer.h"
#include "render/LatticePainter.h"
#include "render/OverviewRenderer.h"
#include "render/PictureRecolourer.h"
#include "render/PictureRenderer.h"
#include "render/QPainterSurface.h"
#include "render/ValueFont.h"
#include "ui/dialogs/CScrollViewModeDialog.h"

namespace zorvi {

namespace {

// The picture memory budget's setting, in MiB, and its default.
const char* kBudgetSetting = "PictureMemoryMiB";
constexpr std::int32_t kDefaultBudgetMiB = 1024;

// The side of the virtual picture's tiles and how many are kept.
constexpr int kTileSide = 512;
constexpr std::size_t kTilesKept = 48;
// What a tile shows until it is drawn.
const QColor kPlaceholder(232, 232, 232);

// How long the window's size must rest before fit mode reduces the picture to it anew.
constexpr int kResizeRestMs = 150;

// How long after a zoom to the selection a change of the client area's size keeps it centred.
constexpr int kZoomSettleMs = 500;

constexpr int kMinUnitLength = 1;
constexpr int kMaxUnitLength = 100;

// Walks over more elements than this may take longer than a moment: the wait cursor shows.
constexpr std::int64_t kQuickWalk = 2'000'000;

class WaitCursor {
  public:
    explicit WaitCursor(bool on) : on_(on) {
        if (on_) QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (on_) QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    bool on_;
};

}  // namespace

CZorviView::CZorviView(CZorviDoc& doc, SettingsStore& store, CZorviStatusBar* status,
                       QWidget* parent)
    : QAbstractScrollArea(parent),
      doc_(doc),
      store_(store),
      status_(status),
      tileRenderer_([this](std::uint64_t generation, TileRenderer::Key key, QImage tile) {
          // On a worker: the tile goes to the window's thread.
          QMetaObject::invokeMethod(
              this,
              [this, generation, key, tile = std::move(tile)] { OnTile(generation, key, tile); },
              Qt::QueuedConnection);
      }),
      walker_([this](ClusterWalker::Result result) {
          // On the worker: the answer goes to the window's thread.
          QMetaObject::invokeMethod(
              this, [this, result = std::move(result)] { OnWalked(result); }, Qt::QueuedConnection);
      }) {
    setObjectName(QStringLiteral("view"));
    settings_.Load(store_);
    highlightSpanning_.ReadIntSetting(store_, 0);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    fitTimer_.setSingleShot(true);
    fitTimer_.setInterval(kResizeRestMs);
    connect(&fitTimer_, &QTimer::timeout, viewport(), [this] { viewport()->update(); });
    SetUpScrolling();
}

// ---- settings -----------------------------------------------------------------------------

int CZorviView::ApplyViewSettings(const ViewSettings& edited, bool refreshNow) {
    const int flags = settings_.ApplyFrom(edited, store_);
    if (refreshNow) RefreshView(flags);
    return flags;
}

void CZorviView::RefreshView(int flags) {
    if (refreshControls_) refreshControls_();
    if (flags & (CHG_DRAWING | CHG_COLOR_MODE))
        OnUpdate(false);
    else if (flags & CHG_VIEW_MODE)
        OnUpdate(true);
}

void CZorviView::OnOptionsViewMode() {
    ViewSettings copy = settings_;
    CScrollViewModeDialog dlg(this);
    dlg.m_values = ViewModeForm::From(copy);
    if (dlg.exec() != QDialog::Accepted) return;
    ViewModeForm::WriteTo(dlg.m_values, copy);
    ApplyViewSettings(copy, true);
}

// ---- updates and scrolling ----------------------------------------------------------------

void CZorviView::OnUpdate(bool fromView) {
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    SetUpScrolling();
    // An overview belongs to fit mode and tiles to fixed-unit mode: a switch rebuilds them,
    // and so does a switch after a refused picture (fixed-unit mode may draw its tiles).
    if (!fromView || held_ != Held::Full) {
        rebuild_ = true;
        ScheduleRebuild();
    }
    viewport()->update();
}

void CZorviView::InvalidatePicture() {
    rebuild_ = true;
    ScheduleRebuild();
    viewport()->update();
}

void CZorviView::SetUpScrolling() {
    LatticePainter::ComputeGeometry(geometry_, doc_, settings_);
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    if (settings_.View() == ViewMode::Fit) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        h->setRange(0, 0);
        v->setRange(0, 0);
        return;
    }
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll bars take room from the client area, which changes the page: settle twice.
    for (int pass = 0; pass < 2; ++pass) {
        const QSize client = viewport()->size();
        h->setRange(0, std::max(0, geometry_.W - client.width()));
        v->setRange(0, std::max(0, geometry_.H - client.height()));
        h->setPageStep(std::max(1, client.width()));
        v->setPageStep(std::max(1, client.height()));
        h->setSingleStep(std::max(1, client.width() / 10));
        v->setSingleStep(std::max(1, client.height() / 10));
    }
}

void CZorviView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    SetUpScrolling();  // the cached image is not touched
    if (zoomedAt_.isValid() && zoomedAt_.elapsed() < kZoomSettleMs &&
        settings_.View() == ViewMode::FixedUnit) {
        horizontalScrollBar()->setValue(zoomCentre_.x() - viewport()->width() / 2);
        verticalScrollBar()->setValue(zoomCentre_.y() - viewport()->height() / 2);
    }
    // Reducing a large picture takes a good part of a second: not at every step of a drag.
    if (settings_.View() == ViewMode::Fit && !fitted_.isNull()) fitTimer_.start();
}

void CZorviView::scrollContentsBy(int, int) {
    viewport()->update();
}

// ---- the picture --------------------------------------------------------------------------

void CZorviView::ScheduleRebuild() {
    if (rebuildPosted_) return;
    rebuildPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            rebuildPosted_ = false;
            RebuildIfNeeded();
        },
        Qt::QueuedConnection);
}

std::uint64_t CZorviView::PictureBudgetBytes() const {
    const std::int32_t mib = store_.ReadInt(kBudgetSetting).value_or(kDefaultBudgetMiB);
    const std::uint64_t setting = static_cast<std::uint64_t>(std::max(1, mib)) << 20;
    return std::min(setting, MemoryProbe::BudgetBytes() / 4);
}

bool CZorviView::RebuildIfNeeded() {
    if (!rebuild_ || printing_ || !doc_.HasPicture()) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tileRenderer_.Stop();
    UpdateEmphasis();
    cache_ = QImage();  // the old picture goes before the new one is allocated
    fitted_ = QImage();
    plain_ = QImage();
    faded_ = QImage();
    copyUnit_ = 0;
    tiles_.clear();
    held_ = Held::None;
    LatticePainter::ComputeGeometry(geometry_, doc_, settings_);
    const std::uint64_t budget = PictureBudgetBytes();
    QImage picture;
    if (PictureRenderer::ImageBytes(geometry_.W, geometry_.H) <= budget) {
        picture = PictureRenderer::Render(doc_, settings_, geometry_, status_);
        if (!picture.isNull()) held_ = Held::Full;
    } else if (settings_.View() == ViewMode::FixedUnit) {
        // Fixed-unit mode: the tiles each paint shows are drawn on the workers.
        held_ = Held::Virtual;
        StartTiles();
    } else {
        // Fit mode: the overview, drawn band by band and reduced to the window as it goes. A
        // copy takes the picture at the largest unit length that fits, drawn when asked for.
        LatticeGeometry reduced;
        for (int unit = settings_.UnitLength() - 1; unit >= kMinUnitLength; --unit) {
            ViewSettings smaller = settings_;
            smaller.Set(ViewSettings::kUnitLength, unit);
            LatticePainter::ComputeGeometry(reduced, doc_, smaller);
            if (PictureRenderer::ImageBytes(reduced.W, reduced.H) > budget) continue;
            copyUnit_ = unit;
            break;
        }
        if (BuildOverview()) held_ = Held::Overview;
    }
    rebuild_ = false;
    ShowValueScale();
    if (held_ == Held::None) {
        copyUnit_ = 0;
        // Too large for the memory at hand: nothing is drawn, and no retry until the
        // document or the drawing settings change.
        ShowRefusal(budget);
        QApplication::restoreOverrideCursor();
        SetUpScrolling();
        viewport()->update();
        return false;
    }
    cache_ = std::move(picture);
    ++rebuildCount_;
    if (status_) {
        if (held_ == Held::Overview)
            status_->SetHeldMessage(tr("縮小画像を表示しています（単位長 %1）").arg(overviewUnit_));
        else
            status_->SetStatusText(tr("描画データを転送中").toStdString());
    }
    if (settings_.AutoSave() && held_ == Held::Full) AutoSavePicture();
    QApplication::restoreOverrideCursor();
    SetUpScrolling();
    viewport()->update();
    return true;
}

void CZorviView::ShowValueScale() {
    if (!status_) return;
    bool grey = false;
    if (held_ != Held::None && settings_.ShowProbability() != 0) {
        // The values are drawn as grey levels where no legible font keeps their texts apart:
        // asked of a surface like the picture's, with the geometry the picture was drawn with.
        ViewSettings drawn = settings_;
        if (held_ == Held::Overview) drawn.Set(ViewSettings::kUnitLength, overviewUnit_);
        LatticeGeometry g;
        LatticePainter::ComputeGeometry(g, doc_, drawn);
        QImage probe(1, 1, QImage::Format_RGB888);
        QPainter painter(&probe);
        QPainterSurface surface(painter, probe.rect());
        surface.SetYUpMapping(MapMode::Anisotropic, g.W, g.H, g.W, g.H);
        grey = ValueFont::Choose(surface, g, !doc_.bonds.empty(), drawn.ShowProbabilityFactor()) ==
               ValueFont::kGrey;
    }
    status_->SetValueScale(grey);
}

bool CZorviView::BuildOverview() {
    overviewUnit_ = std::min(settings_.UnitLength(),
                             OverviewRenderer::UnitLength(LatticePainter::PictureKind(doc_)));
    const ViewSettings drawn = OverviewSettings();
    LatticePainter::ComputeGeometry(overviewGeometry_, doc_, drawn);
    const QSize size = viewport()->size().expandedTo(QSize(1, 1));
    if (!MemoryProbe::Fits(OverviewBytes())) return false;
    plain_ = QImage(size, QImage::Format_RGB888);
    if (plain_.isNull()) return false;
    // Where a selection can be brought in by colours alone, the picture is drawn without it,
    // faded as a whole in the same pass, and the selection's cells are drawn over the faded one.
    const Emphasis::Mode mode = settings_.emphasis.mode;
    const bool recolourable = settings_.Colours() != ColourMode::Random &&
                              settings_.ShowProbability() == 0 && mode != Emphasis::Mode::Spanning;
    ViewSettings base = drawn;
    OverviewRenderer::Recolouring fade;
    if (recolourable) {
        base.emphasis = Emphasis{};
        faded_ = QImage(size, QImage::Format_RGB888);
        if (faded_.isNull()) return false;
        fade.from = ColourScheme(drawn.Colours()).PassColours();
        for (Rgb c : fade.from) fade.to.push_back(Emphasis::Faded(c));
        fade.into = &faded_;
    }
    if (status_)
        status_->SetStatusText(
            PictureRenderer::DrawingStatusText(overviewGeometry_.W, overviewGeometry_.H));
    if (!OverviewRenderer::Render(doc_, base, overviewGeometry_, plain_, plain_.rect(),
                                  recolourable ? &fade : nullptr, status_,
                                  PictureRenderer::Threads())) {
        plain_ = QImage();
        faded_ = QImage();
        return false;
    }
    fitted_ = plain_;
    if (recolourable && mode == Emphasis::Mode::Selected && !ShowSelectionInOverview()) {
        plain_ = QImage();
        faded_ = QImage();
        fitted_ = QImage();
        return false;
    }
    return true;
}

ViewSettings CZorviView::OverviewSettings() const {
    ViewSettings drawn = settings_;
    drawn.Set(ViewSettings::kUnitLength, overviewUnit_);
    return drawn;
}

std::uint64_t CZorviView::OverviewBytes() const {
    const QSize size = viewport()->size().expandedTo(QSize(1, 1));
    return 3 * PictureRenderer::ImageBytes(size.width(), size.height()) +
           OverviewRenderer::WorkingBytes(overviewGeometry_, PictureRenderer::Threads());
}

bool CZorviView::ShowSelectionInOverview() {
    // The faded overview has every former selection faded already.
    fitted_ = faded_.copy();
    if (fitted_.isNull()) return false;
    const LatticeGeometry& g = overviewGeometry_;
    const QRect box = PictureBox(inspector_.SelectionInfo(), g, g.u() + g.d + 6);
    const QRect cells = OverviewRenderer::CellsOver(box, g, fitted_.size());
    return OverviewRenderer::Render(doc_, OverviewSettings(), g, fitted_, cells, nullptr, nullptr,
                                    PictureRenderer::Threads());
}

QImage CZorviView::ReducedPicture() const {
    if (held_ != Held::Overview || copyUnit_ <= 0) return {};
    ViewSettings drawn = settings_;
    drawn.Set(ViewSettings::kUnitLength, copyUnit_);
    LatticeGeometry g;
    return PictureRenderer::Render(doc_, drawn, g, status_);
}

void CZorviView::ShowRefusal(std::uint64_t budget) {
    if (!status_) return;
    const auto mib = [](std::uint64_t bytes) {
        return QString::number((bytes + (std::uint64_t{1} << 20) - 1) >> 20);
    };
    if (settings_.View() == ViewMode::Fit &&
        PictureRenderer::ImageBytes(geometry_.W, geometry_.H) > budget) {
        // The overview needs a few window-sized images and its bands' buffers.
        const std::uint64_t need = OverviewBytes(), room = MemoryProbe::BudgetBytes();
        status_->SetHeldMessage(
            tr("メモリ不足：要 %1 MiB、可 %2 MiB").arg(mib(need)).arg(mib(room)),
            tr("メモリが足りないため縮小表示を描画できません。%1 MiB 必要ですが、使えるのは "
               "%2 MiB です。他のプログラムを閉じてください。")
                .arg(mib(need))
                .arg(mib(room)));
        return;
    }
    // Fit mode needs at least the picture at unit length 1; fixed-unit mode only its tiles.
    LatticeGeometry smallest;
    ViewSettings one = settings_;
    one.Set(ViewSettings::kUnitLength, kMinUnitLength);
    LatticePainter::ComputeGeometry(smallest, doc_, one);
    const std::uint64_t need = settings_.View() == ViewMode::Fit
                                   ? PictureRenderer::ImageBytes(smallest.W, smallest.H)
                                   : PictureRenderer::ImageBytes(kTileSide, kTileSide) * kTilesKept;
    const QString shortText =
        tr("メモリ不足：要 %1 MiB、可 %2 MiB").arg(mib(need)).arg(mib(budget));
    QString detail = tr("メモリが足りないため描画できません。最小の画像（%1 x %2、単位長 1）に "
                        "%3 MiB 必要ですが、使えるのは %4 MiB です。")
                         .arg(smallest.W)
                         .arg(smallest.H)
                         .arg(mib(PictureRenderer::ImageBytes(smallest.W, smallest.H)))
                         .arg(mib(budget));
    if (settings_.View() == ViewMode::Fit)
        detail += tr("等長表示に切り替えると、見える部分だけを描画します。");
    else
        detail += tr("他のプログラムを閉じるか、設定 PictureMemoryMiB を見直してください。");
    status_->SetHeldMessage(shortText, detail);
}

void CZorviView::RedrawNow() {
    RebuildIfNeeded();
    viewport()->repaint();
}

void CZorviView::paintEvent(QPaintEvent*) {
    if (!doc_.HasPicture() || printing_) return;
    if (rebuild_) {
        ScheduleRebuild();
        return;
    }
    QPainter painter(viewport());
    if (held_ == Held::Virtual) {
        PaintTiles(painter);
        return;
    }
    if (held_ == Held::Overview) {
        if (fitted_.size() != viewport()->size()) {
            // Drawn again for the new size once it rests; until then the last one stretched.
            if (!fitTimer_.isActive()) {
                rebuild_ = true;
                ScheduleRebuild();
            }
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(viewport()->rect(), fitted_);
            return;
        }
        painter.drawImage(QPoint(0, 0), fitted_);
        return;
    }
    if (cache_.isNull()) return;
    if (settings_.View() == ViewMode::Fit) {
        if (fitTimer_.isActive() && !fitted_.isNull() && fittedFrom_ == cache_.cacheKey()) {
            // While the window is being resized, the last copy stretched; the exact one
            // follows when the size rests.
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(viewport()->rect(), fitted_);
            return;
        }
        const QImage& fitted = FittedImage();
        if (!fitted.isNull()) {
            painter.drawImage(QPoint(0, 0), fitted);
        } else {  // no memory for the window-sized copy
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(viewport()->rect(), cache_);
        }
    } else {
        painter.drawImage(QPoint(-horizontalScrollBar()->value(), -verticalScrollBar()->value()),
                          cache_);
    }
}

const QImage& CZorviView::FittedImage() {
    if (held_ == Held::Overview) return fitted_;
    const QSize size = viewport()->size();
    if (fitted_.size() != size || fittedFrom_ != cache_.cacheKey()) {
        fitted_ = QImage();  // the old copy goes before the new one is made
        fitted_ = ImageReducer::Reduce(cache_, size, PictureRenderer::Threads());
        fittedFrom_ = cache_.cacheKey();
    }
    return fitted_;
}

QPoint CZorviView::ViewToPicture(QPoint viewPixel) const {
    if (settings_.View() == ViewMode::Fit) {
        // Fit mode stretches the picture (full or reduced) over the whole viewport.
        const QSize client = viewport()->size();
        const auto scale = [](int v, int picture, int view) {
            return static_cast<int>(static_cast<std::int64_t>(v) * picture / std::max(1, view));
        };
        return {scale(viewPixel.x(), geometry_.W, client.width()),
                scale(viewPixel.y(), geometry_.H, client.height())};
    }
    return viewPixel + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CZorviView::StartTiles() {
    // The workers draw with copies of the settings, the geometry and the set of elements
    // singled out, so that none of them changes under a tile; the lattice itself does not
    // change until StopInspection has stopped them.
    ViewSettings settings = settings_;
    std::shared_ptr<const ElementSet> singled;
    if (settings.emphasis.elements) {
        singled = std::make_shared<const ElementSet>(*settings.emphasis.elements);
        settings.emphasis.elements = singled.get();
    }
    tileGeneration_ = tileRenderer_.Start(
        [doc = &doc_, settings, geometry = geometry_, singled](TileRenderer::Key key) {
            const QRect rect(key.first * kTileSide, key.second * kTileSide, kTileSide, kTileSide);
            return PictureRenderer::RenderRect(*doc, settings, geometry, rect, 1);
        });
}

const QImage* CZorviView::CachedTile(TileRenderer::Key key) {
    for (auto it = tiles_.begin(); it != tiles_.end(); ++it)
        if (it->first == key) {
            tiles_.splice(tiles_.end(), tiles_, it);  // the newest last
            return &tiles_.back().second;
        }
    return nullptr;
}

void CZorviView::OnTile(std::uint64_t generation, TileRenderer::Key key, QImage tile) {
    if (generation != tileGeneration_ || held_ != Held::Virtual || rebuild_) return;
    for (const auto& kept : tiles_)
        if (kept.first == key) return;
    tiles_.emplace_back(key, std::move(tile));
    ++tilesDrawn_;
    if (tiles_.size() > kTilesKept) tiles_.pop_front();
    const QRect shown(ViewToPicture({0, 0}), viewport()->size());
    viewport()->update(QRect(key.first * kTileSide, key.second * kTileSide, kTileSide, kTileSide)
                           .translated(-shown.topLeft()));
}

void CZorviView::PaintTiles(QPainter& painter) {
    const QRect shown(ViewToPicture({0, 0}), viewport()->size());
    const QRect visible = shown.intersected(QRect(0, 0, geometry_.W, geometry_.H));
    std::vector<TileRenderer::Key> wanted;
    if (!visible.isEmpty()) {
        // The middle of the view first.
        const QPoint middle = visible.center();
        for (int row = visible.top() / kTileSide; row <= visible.bottom() / kTileSide; ++row)
            for (int column = visible.left() / kTileSide; column <= visible.right() / kTileSide;
                 ++column) {
                const QRect rect(column * kTileSide, row * kTileSide, kTileSide, kTileSide);
                const QRect at = rect.translated(-shown.topLeft());
                const QImage* tile = CachedTile({column, row});
                if (tile && !tile->isNull()) {
                    painter.drawImage(at.topLeft(), *tile);
                    continue;
                }
                if (!tile) wanted.emplace_back(column, row);
                // Until the tile is drawn, its part of the picture shows a plain placeholder.
                painter.fillRect(
                    at.intersected(QRect(-shown.topLeft(), QSize(geometry_.W, geometry_.H))),
                    kPlaceholder);
            }
        std::stable_sort(wanted.begin(), wanted.end(), [&](const auto& a, const auto& b) {
            const auto distance = [&](const TileRenderer::Key& k) {
                const QPoint c(k.first * kTileSide + kTileSide / 2,
                               k.second * kTileSide + kTileSide / 2);
                return (c - middle).manhattanLength();
            };
            return distance(a) < distance(b);
        });
    }
    // Tiles waiting that the view no longer shows are dropped.
    tileRenderer_.Want(std::move(wanted));
}

// ---- zoom ---------------------------------------------------------------------------------

void CZorviView::Zoom(int steps, QPoint anchor) {
    if (settings_.View() == ViewMode::Fit || steps == 0) return;
    const int old = settings_.UnitLength();
    // Steps of about a quarter, at least one unit.
    int unit = old;
    for (int k = 0; k < std::abs(steps); ++k)
        unit = steps > 0 ? std::max(unit + 1, unit * 5 / 4) : std::min(unit - 1, unit * 4 / 5);
    unit = std::clamp(unit, kMinUnitLength, kMaxUnitLength);
    if (unit == old) return;
    // The point under the anchor, as a fraction of the picture, stays under it.
    const QPoint at = ViewToPicture(anchor);
    const double fx = static_cast<double>(at.x()) / std::max(1, geometry_.W);
    const double fy = static_cast<double>(at.y()) / std::max(1, geometry_.H);
    ViewSettings copy = settings_;
    copy.Set(ViewSettings::kUnitLength, unit);
    ApplyViewSettings(copy, true);
    horizontalScrollBar()->setValue(static_cast<int>(fx * geometry_.W) - anchor.x());
    verticalScrollBar()->setValue(static_cast<int>(fy * geometry_.H) - anchor.y());
}

QRect CZorviView::PictureBox(const ClusterInfo& info, const LatticeGeometry& g, int margin) {
    // The points of the box's corners and of their neighbours in both directions (the
    // triangular and honeycomb lattices shift every other row or column), in picture pixels.
    int left = INT_MAX, right = INT_MIN, bottom = INT_MAX, top = INT_MIN;
    for (const int i : {info.minX, std::min(info.minX + 1, info.maxX),
                        std::max(info.maxX - 1, info.minX), info.maxX})
        for (const int j : {info.minY, std::min(info.minY + 1, info.maxY),
                            std::max(info.maxY - 1, info.minY), info.maxY}) {
            const LatticePoint p = g.Point(i, j);
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            bottom = std::min(bottom, p.y);
            top = std::max(top, p.y);
        }
    return QRect(QPoint(left - margin, g.H - top - margin),
                 QPoint(right + margin, g.H - bottom + margin));
}

int CZorviView::UnitLengthShowing(const ClusterInfo& info, QSize client, QPoint& centre) const {
    ViewSettings trial = settings_;
    LatticeGeometry g;
    QRect box;
    for (int unit = kMaxUnitLength; unit >= kMinUnitLength; --unit) {
        trial.Set(ViewSettings::kUnitLength, unit);
        LatticePainter::ComputeGeometry(g, doc_, trial);
        // Widened by half an element.
        box = PictureBox(info, g, g.e() + 1);
        if (box.width() <= client.width() && box.height() <= client.height()) {
            centre = box.center();
            return unit;
        }
    }
    centre = box.center();
    return kMinUnitLength;
}

bool CZorviView::ZoomToSelection() {
    zoomWhenSelected_ = false;
    if (!inspector_.HasSelection() || !doc_.HasPicture()) return false;
    const ClusterInfo& info = inspector_.SelectionInfo();
    if (!info.HasBox()) return false;
    // The client area once fixed-unit mode shows its scroll bars (they take their room only
    // when the layout follows): the unit length is chosen as if both were shown.
    const QSize full = maximumViewportSize();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QPoint centre;
    const int unit =
        UnitLengthShowing(info, (full - QSize(bar, bar)).expandedTo(QSize(1, 1)), centre);
    ViewSettings copy = settings_;
    copy.Set(ViewSettings::kViewMode, 1);
    copy.Set(ViewSettings::kUnitLength, unit);
    ApplyViewSettings(copy, true);
    QSize client = full;
    for (int pass = 0; pass < 2; ++pass) {
        const bool across = geometry_.W > client.width(), down = geometry_.H > client.height();
        client = full - QSize(down ? bar : 0, across ? bar : 0);
    }
    horizontalScrollBar()->setValue(centre.x() - client.width() / 2);
    verticalScrollBar()->setValue(centre.y() - client.height() / 2);
    // The scroll bars and the status bar's legend change the client area's size a moment
    // later: it stays centred on the cluster through that.
    zoomCentre_ = centre;
    zoomedAt_.start();
    return true;
}

void CZorviView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        const int steps = event->angleDelta().y() / 120;
        if (settings_.View() == ViewMode::FixedUnit && steps != 0)
            Zoom(steps, event->position().toPoint());
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// ---- automatic save -----------------------------------------------------------------------

QString CZorviView::AutoSaveFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) return {};
    return pictures + QStringLiteral("/Percolation/");
}

QString CZorviView::AutoSavePath() const {
    const QString folder = AutoSaveFolder();
    if (folder.isEmpty()) return {};
    return folder + QString::fromStdString(PictureRenderer::AutoSaveFileName(
                        doc_.params.N(), doc_.params.P(), doc_.seed, settings_.AutoSaveImage()));
}

void CZorviView::AutoSavePicture() {
    const QString path = AutoSavePath();
    if (path.isEmpty()) return;
    saver_.Save(cache_, path);
}

void CZorviView::WaitForSaves() {
    if (saver_.Pending() == 0) return;
    if (status_) {
        status_->SetStatusText(tr("自動保存の書き込みを待っています").toStdString());
        repaint();
        status_->repaint();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    saver_.Wait();
    QApplication::restoreOverrideCursor();
}

// ---- clusters -----------------------------------------------------------------------------

void CZorviView::OnDocumentChanged() {
    StopInspection();
    hovered_ = -1;
    inspector_.Forget();
    UpdateEmphasis();
    ShowSummary();
}

void CZorviView::ShowSummary() {
    if (!status_) return;
    if (!doc_.HasPicture()) {
        status_->SetSummaryText({});
        return;
    }
    status_->SetSummaryText(CZorviStatusBar::SummaryText(doc_));
}

void CZorviView::UpdateEmphasis() {
    Emphasis& e = settings_.emphasis;
    e = Emphasis{};
    if (doc_.HasPicture()) {
        if (inspector_.HasSelection()) {
            e.mode = Emphasis::Mode::Selected;
            e.elements = &inspector_.Selection();
        } else if (HighlightSpanning()) {
            const WaitCursor wait(!inspector_.SpanningKnown() && doc_.elementCount > kQuickWalk);
            e.mode = Emphasis::Mode::Spanning;
            e.elements = &inspector_.SpanningMask(doc_.lattice());
        }
    }
    if (status_) status_->SetLegend(e.mode, inspector_.SelectionInfo().size);
}

void CZorviView::SetHighlightSpanning(bool on) {
    if (HighlightSpanning() == on) return;
    highlightSpanning_.SetInt(on ? 1 : 0);
    highlightSpanning_.WriteSetting(store_);
    UpdateEmphasis();
    InvalidatePicture();
}

std::int64_t CZorviView::ElementAt(QPoint point) const {
    if (!doc_.HasPicture() || printing_ || geometry_.W <= 0 || geometry_.H <= 0) return -1;
    // The picture pixel under the point, taken at its centre, in the picture's logical units
    // (y up, one unit a pixel of the full picture).
    const QPoint pixel = ViewToPicture(point);
    const double px = pixel.x() + 0.5, py = pixel.y() + 0.5;
    if (px < 0 || py < 0 || px > geometry_.W || py > geometry_.H) return -1;
    return ElementLocator::ElementAt(geometry_, doc_.lattice().Layout(), px, geometry_.H - py);
}

std::vector<std::int64_t> CZorviView::OpenElementsUnder(QPoint point) const {
    std::vector<std::int64_t> found;
    if (settings_.View() == ViewMode::FixedUnit || !doc_.HasPicture() || printing_ ||
        geometry_.W <= 0)
        return found;
    // The full picture's pixels the window pixel covers: only where they span more than a
    // unit length is there more than one element to choose from.
    const QPoint from = ViewToPicture(point), to = ViewToPicture(point + QPoint(1, 1));
    const int u = std::max(1, geometry_.u());
    if (to.x() - from.x() <= u && to.y() - from.y() <= u) return found;
    const Lattice& lattice = doc_.lattice();
    const int step = std::max(1, u / 2);
    for (int y = from.y(); y < std::max(to.y(), from.y() + 1); y += step)
        for (int x = from.x(); x < std::max(to.x(), from.x() + 1); x += step) {
            const std::int64_t e = ElementLocator::ElementAt(geometry_, lattice.Layout(), x + 0.5,
                                                             geometry_.H - (y + 0.5));
            if (e >= 0 && lattice.IsOpen(e) &&
                std::find(found.begin(), found.end(), e) == found.end())
                found.push_back(e);
        }
    return found;
}

bool CZorviView::SelectAt(QPoint point) {
    zoomWhenSelected_ = false;
    picking_ = OpenElementsUnder(point);
    if (picking_.empty()) return SelectElement(ElementAt(point));
    // A window pixel over many elements: the largest cluster among theirs, unless the
    // selected one is among them.
    for (std::int64_t e : picking_)
        if (inspector_.HasSelection() && inspector_.Selection().Test(e)) {
            picking_.clear();
            clicked_ = -1;
            return true;
        }
    pickBest_ = -1;
    pickBestSize_ = 0;
    return ContinuePick();
}

bool CZorviView::ContinuePick() {
    const Lattice& lattice = doc_.lattice();
    while (!picking_.empty()) {
        const std::int64_t e = picking_.back();
        ClusterInfo info;
        if (!inspector_.Known(lattice, e, info)) {
            clicked_ = e;  // hover leaves this walk alone
            RequestWalk(e);
            return false;
        }
        picking_.pop_back();
        if (info.size > pickBestSize_) {
            pickBest_ = e;
            pickBestSize_ = info.size;
        }
    }
    return SelectElement(pickBest_);
}

bool CZorviView::SelectElement(std::int64_t element) {
    const bool had = inspector_.HasSelection();
    if (had && element >= 0 && inspector_.Selection().Test(element)) {
        clicked_ = -1;
        return true;
    }
    const ClusterInfo before = inspector_.SelectionInfo();
    if (inspector_.SelectKnown(doc_.lattice(), element)) {
        clicked_ = -1;
        if (inspector_.HasSelection() || had) SelectionChanged(had ? &before : nullptr);
        return inspector_.HasSelection();
    }
    // Walked on the worker; selected when the walk is done.
    clicked_ = element;
    RequestWalk(element);
    return false;
}

void CZorviView::SelectionChanged(const ClusterInfo* before) {
    const Emphasis::Mode old = settings_.emphasis.mode;
    UpdateEmphasis();
    if (RecolourHeld(old, before)) {
        ++recolourCount_;
        viewport()->update();
        return;
    }
    InvalidatePicture();
}

bool CZorviView::RecolourHeld(Emphasis::Mode old, const ClusterInfo* before) {
    if (rebuild_ || printing_ || !doc_.HasPicture()) return false;
    if (held_ != Held::Full && held_ != Held::Overview) return false;
    // Values are drawn in grey whatever is singled out.
    if (settings_.ShowProbability() != 0) return true;
    const Emphasis::Mode now = settings_.emphasis.mode;
    const bool enter = old == Emphasis::Mode::None && now == Emphasis::Mode::Selected;
    const bool move = old == Emphasis::Mode::Selected && now == Emphasis::Mode::Selected;
    const bool leave = old == Emphasis::Mode::Selected && now == Emphasis::Mode::None;
    if (!enter && !move && !leave) return false;  // the spanning clusters change everywhere
    if (held_ == Held::Overview) {
        // The overview keeps itself faded as a whole beside the plain one: a selection is the
        // faded one with the selected cluster's cells drawn again.
        if (faded_.isNull()) return false;
        if (leave) {
            fitted_ = plain_;
            return true;
        }
        return ShowSelectionInOverview();
    }
    // Random colours are drawn anew with every part of a picture.
    if (settings_.Colours() == ColourMode::Random || cache_.format() != QImage::Format_RGB888)
        return false;

    // The settings and geometry the held picture was drawn with.
    const ViewSettings drawn = settings_;
    const LatticeGeometry g = geometry_;
    // Where a changed cluster's elements paint, drawn again; elsewhere only the colours change
    // (all faded or none).
    const int reach = g.u() + g.d + 6;
    const QRect picture = cache_.rect();
    std::vector<QRect> parts;
    if (!leave) parts.push_back(PictureBox(inspector_.SelectionInfo(), g, reach) & picture);
    if (before && before->HasBox()) parts.push_back(PictureBox(*before, g, reach) & picture);
    std::int64_t area = 0;
    for (const QRect& r : parts) area += std::int64_t{r.width()} * r.height();
    // A cluster that spreads over much of the picture is drawn whole sooner.
    if (area * 2 > std::int64_t{picture.width()} * picture.height()) return false;

    if (enter || leave) {
        const std::vector<Rgb> scheme = ColourScheme(drawn.Colours()).PassColours();
        std::vector<Rgb> faded;
        for (Rgb c : scheme) faded.push_back(Emphasis::Faded(c));
        if (!PictureRecolourer::Recolour(cache_, enter ? scheme : faded, enter ? faded : scheme,
                                         PictureRenderer::Threads()))
            return false;
    }
    for (const QRect& r : parts) {
        if (r.isEmpty()) continue;
        const QImage part = PictureRenderer::RenderRect(doc_, drawn, g, r);
        if (part.isNull()) return false;
        const qsizetype bytes = qsizetype{3} * r.width();
        uchar* bits = cache_.bits();
        for (int y = 0; y < r.height(); ++y)
            std::memcpy(bits + cache_.bytesPerLine() * (r.top() + y) + qsizetype{3} * r.left(),
                        part.constScanLine(y), static_cast<std::size_t>(bytes));
    }
    if (settings_.AutoSave() && held_ == Held::Full) AutoSavePicture();
    return true;
}

void CZorviView::ClearSelection() {
    clicked_ = -1;
    picking_.clear();
    zoomWhenSelected_ = false;
    if (!inspector_.HasSelection()) return;
    const ClusterInfo before = inspector_.SelectionInfo();
    inspector_.ClearSelection();
    SelectionChanged(&before);
}

void CZorviView::StopInspection() {
    // The lattice is about to change: nothing may read it any more.
    tileRenderer_.Stop();
    walker_.Cancel();
    clicked_ = -1;
    picking_.clear();
    zoomWhenSelected_ = false;
}

void CZorviView::RequestWalk(std::int64_t i) {
    const Lattice& lattice = doc_.lattice();
    const std::int64_t current = walker_.Current();
    const bool mayBeSame = current >= 0 && lattice.Colour(current) == lattice.Colour(i);
    walker_.Request(lattice, i, mayBeSame);
}

void CZorviView::OnWalked(const ClusterWalker::Result& result) {
    // An answer from before the lattice changed, or a walk stopped, is of no use.
    if (result.epoch != walker_.Epoch() || !result.members || !doc_.HasPicture()) return;
    inspector_.Keep(std::move(*result.members), result.info);
    if (!picking_.empty()) {
        if (ContinuePick() && zoomWhenSelected_) ZoomToSelection();
    } else if (clicked_ >= 0) {
        const std::int64_t clicked = clicked_;
        const bool had = inspector_.HasSelection();
        const ClusterInfo before = inspector_.SelectionInfo();
        if (inspector_.SelectKnown(doc_.lattice(), clicked)) {
            clicked_ = -1;
            if (inspector_.HasSelection() || had) SelectionChanged(had ? &before : nullptr);
            if (zoomWhenSelected_) ZoomToSelection();
        } else {
            RequestWalk(clicked);  // the walk was for another cluster
        }
    }
    if (hovered_ >= 0) ShowElement(hovered_);
}

void CZorviView::ShowElement(std::int64_t element) {
    hovered_ = element;
    if (!status_) return;
    if (element < 0) {
        if (clicked_ < 0) walker_.Drop();
        status_->SetElementText({});
        return;
    }
    ClusterInfo info;
    if (inspector_.Known(doc_.lattice(), element, info)) {
        // Newest wins: a walk for an element the pointer has left is stopped, unless a click
        // waits for it.
        if (clicked_ < 0) walker_.Drop();
        status_->SetElementText(CZorviStatusBar::ElementText(doc_, element, info));
        return;
    }
    info.size = -1;  // being counted
    status_->SetElementText(CZorviStatusBar::ElementText(doc_, element, info));
    if (clicked_ < 0) RequestWalk(element);
}

void CZorviView::mouseMoveEvent(QMouseEvent* event) {
    QAbstractScrollArea::mouseMoveEvent(event);
    ShowElement(ElementAt(event->position().toPoint()));
}

void CZorviView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        SelectAt(event->position().toPoint());
        event->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CZorviView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    // The first click selected the cluster, or asked for its walk.
    if (SelectAt(event->position().toPoint()))
        ZoomToSelection();
    else if (clicked_ >= 0)
        zoomWhenSelected_ = true;
}

void CZorviView::leaveEvent(QEvent* event) {
    QAbstractScrollArea::leaveEvent(event);
    ShowElement(-1);
}

// ---- keys ---------------------------------------------------------------------------------

void CZorviView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && inspector_.HasSelection()) {
        ClearSelection();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        event->accept();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        const int key = event->key();
        const int steps = key == Qt::Key_Plus || key == Qt::Key_Equal ? 1
                          : key == Qt::Key_Minus                      ? -1
                                                                      : 0;
        if (steps != 0 && settings_.View() == ViewMode::FixedUnit) {
            // About the cursor when it is over the picture, else about the middle.
            const QPoint cursor = viewport()->mapFromGlobal(QCursor::pos());
            Zoom(steps, viewport()->rect().contains(cursor) ? cursor : viewport()->rect().center());
            event->accept();
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

}  // namespace zorvi
