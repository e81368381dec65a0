#include "ViewPicture.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/CZorviDoc.h"
#include "engine/labelling/ElementSet.h"
#include "engine/lattice/StatusReporter.h"
#include "engine/system/MemoryProbe.h"
#include "render/ColourScheme.h"
#include "render/ImageReducer.h"
#include "render/LatticePainter.h"
#include "render/OverviewRenderer.h"
#include "render/PictureRecolourer.h"
#include "render/PictureRenderer.h"

namespace zorvi {

namespace {

// What a tile shows until it is drawn.
const QColor kPlaceholder(232, 232, 232);

// Full pictures larger than this are drawn on the worker.
std::uint64_t gQuickBytes = ViewPicture::kQuickBytes;

// Whether a selection can be brought into a picture of these settings by colours alone: the
// overview is then drawn without it, and faded as a whole beside.
bool Recolourable(const ViewSettings& settings) {
    return settings.Colours() != ColourMode::Random && settings.ShowProbability() == 0 &&
           settings.emphasis.mode != Emphasis::Mode::Spanning;
}

// The status bar as a drawing on the worker sees it: each call goes to the window's thread
// (only those that move the bar), where post hands it on while the drawing is still wanted.
class ForwardedStatus : public StatusReporter {
  public:
    using Call = std::function<void(StatusReporter&)>;
    explicit ForwardedStatus(std::function<void(Call)> post) : post_(std::move(post)) {}
    void SetStatusText(const std::string& text) override {
        post_([text](StatusReporter& s) { s.SetStatusText(text); });
    }
    void ResetProgress() override {
        post_([](StatusReporter& s) { s.ResetProgress(); });
    }
    void StepProgress(std::int64_t i, std::int64_t total) override {
        if (total <= 100 || i % (total / 100) != 0) return;
        post_([i, total](StatusReporter& s) { s.StepProgress(i, total); });
    }

  private:
    std::function<void(Call)> post_;
};

// The overview's images, as BuildOverview describes them: plain, faded (null where the
// selection is not brought in by colours) and the one shown. All null when memory was short or
// the drawing was cancelled.
struct OverviewImages {
    QImage plain, faded, fitted;
};

OverviewImages DrawOverview(const CZorviDoc& doc, const ViewSettings& drawn,
                            const LatticeGeometry& g, QSize size, const ClusterInfo& selection,
                            StatusReporter* status, const std::atomic<bool>& cancel) {
    OverviewImages r;
    r.plain = QImage(size, QImage::Format_RGB888);
    if (r.plain.isNull()) return {};
    // Where a selection can be brought in by colours alone, the picture is drawn without it,
    // faded as a whole in the same pass, and the selection's cells are drawn over the faded one.
    const bool recolourable = Recolourable(drawn);
    ViewSettings base = drawn;
    OverviewRenderer::Recolouring fade;
    if (recolourable) {
        base.emphasis = Emphasis{};
        r.faded = QImage(size, QImage::Format_RGB888);
        if (r.faded.isNull()) return {};
        fade.from = ColourScheme(drawn.Colours()).PassColours();
        for (Rgb c : fade.from) fade.to.push_back(Emphasis::Faded(c));
        fade.into = &r.faded;
    }
    if (!OverviewRenderer::Render(doc, base, g, r.plain, r.plain.rect(),
                                  recolourable ? &fade : nullptr, status,
                                  PictureRenderer::Threads(), &cancel))
        return {};
    r.fitted = r.plain;
    if (recolourable && drawn.emphasis.mode == Emphasis::Mode::Selected) {
        // The faded overview with the selected cluster's cells drawn again.
        r.fitted = r.faded.copy();
        if (r.fitted.isNull()) return {};
        const QRect box = ViewPicture::PictureBox(selection, g, g.u() + g.d + 6);
        if (!OverviewRenderer::Render(doc, drawn, g, r.fitted,
                                      OverviewRenderer::CellsOver(box, g, size), nullptr, nullptr,
                                      PictureRenderer::Threads(), &cancel))
            return {};
    }
    return r;
}

// Points settings at a copy of the elements it singles out, kept alive by the pointer returned,
// so that a worker draws with them whatever becomes of the view's own set.
std::shared_ptr<const ElementSet> OwnSingledOut(ViewSettings& settings) {
    if (!settings.emphasis.elements) return {};
    auto singled = std::make_shared<const ElementSet>(*settings.emphasis.elements);
    settings.emphasis.elements = singled.get();
    return singled;
}

}  // namespace

ViewPicture::ViewPicture(const CZorviDoc& doc, StatusReporter* status)
    : doc_(doc),
      status_(status),
      tileRenderer_([this](std::uint64_t generation, TileRenderer::Key key, QImage tile) {
          // On a worker: the tile goes to the window's thread.
          QMetaObject::invokeMethod(
              this,
              [this, generation, key, tile = std::move(tile)] { OnTile(generation, key, tile); },
              Qt::QueuedConnection);
      }) {}

void ViewPicture::SetQuickBytes(std::uint64_t bytes) {
    gQuickBytes = bytes;
}

void ViewPicture::Stop() {
    tileRenderer_.Stop();
    worker_.Stop();
    drawing_ = false;
}

ViewPicture::Held ViewPicture::Build(const ViewSettings& settings, const LatticeGeometry& geometry,
                                     QSize client, std::uint64_t budget,
                                     const ClusterInfo& selection) {
    tileRenderer_.Stop();
    worker_.Cancel();
    drawing_ = false;
    cache_ = QImage();  // the old picture goes before the new one is allocated
    fitted_ = QImage();
    plain_ = QImage();
    faded_ = QImage();
    copyUnit_ = 0;
    tiles_.clear();
    held_ = Held::None;
    outdated_ = false;
    settings_ = settings;
    geometry_ = geometry;
    selection_ = selection;
    const std::uint64_t bytes = PictureRenderer::ImageBytes(geometry_.W, geometry_.H);
    if (bytes <= budget && bytes > gQuickBytes) {
        held_ = Held::Full;
        StartFull();
    } else if (bytes <= budget) {
        cache_ = PictureRenderer::Render(doc_, settings_, geometry_, status_);
        if (!cache_.isNull()) held_ = Held::Full;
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
        if (BuildOverview(client)) held_ = Held::Overview;
    }
    if (held_ == Held::None) copyUnit_ = 0;
    return held_;
}

bool ViewPicture::BuildOverview(QSize client) {
    overviewUnit_ = std::min(settings_.UnitLength(),
                             OverviewRenderer::UnitLength(LatticePainter::PictureKind(doc_)));
    LatticePainter::ComputeGeometry(overviewGeometry_, doc_, OverviewSettings());
    const QSize size = client.expandedTo(QSize(1, 1));
    if (!MemoryProbe::Fits(OverviewBytes(size))) return false;
    StartOverview(size);
    return true;
}

void ViewPicture::Forward(std::uint64_t generation, std::function<void(StatusReporter&)> call) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, call = std::move(call)] {
            if (status_ && drawing_ && generation == drawingGeneration_) call(*status_);
        },
        Qt::QueuedConnection);
}

void ViewPicture::Finish() {
    if (!drawing_) return;
    worker_.Wait();
    // The result, handed over by a queued call, is taken now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void ViewPicture::StartFull() {
    drawing_ = true;
    drawingRecolourable_ = false;
    drawingSize_ = QSize();
    // The worker draws with copies of the settings and of the set of elements singled out.
    ViewSettings settings = settings_;
    const std::shared_ptr<const ElementSet> singled = OwnSingledOut(settings);
    drawingGeneration_ =
        worker_.Start([this, doc = &doc_, settings, singled, g = geometry_](
                          std::uint64_t generation, const std::atomic<bool>& cancel) {
            // On the worker; once cancelled, it stops before its next band and is not taken.
            ForwardedStatus progress([this, generation](ForwardedStatus::Call call) {
                Forward(generation, std::move(call));
            });
            LatticeGeometry drawnGeometry = g;
            QImage picture = PictureRenderer::Render(*doc, settings, drawnGeometry,
                                                     status_ ? &progress : nullptr, &cancel);
            if (cancel) return;
            QMetaObject::invokeMethod(
                this,
                [this, generation, picture = std::move(picture)]() mutable {
                    OnFull(generation, std::move(picture));
                },
                Qt::QueuedConnection);
        });
}

void ViewPicture::OnFull(std::uint64_t generation, QImage picture) {
    if (generation != drawingGeneration_ || !drawing_ || held_ != Held::Full || outdated_) return;
    drawing_ = false;
    cache_ = std::move(picture);
    if (cache_.isNull()) held_ = Held::None;  // memory was short
    emit drawn(!cache_.isNull());
}

void ViewPicture::Resize(QSize client) {
    const QSize size = client.expandedTo(QSize(1, 1));
    if (held_ != Held::Overview || (drawing_ ? drawingSize_ : fitted_.size()) == size) return;
    // Short of memory for it, the last one stays stretched.
    if (!MemoryProbe::Fits(OverviewBytes(size))) return;
    StartOverview(size);
}

void ViewPicture::StartOverview(QSize size) {
    drawing_ = true;
    drawingSize_ = size;
    // The worker draws with copies of the settings and of the set of elements singled out;
    // the lattice does not change until Stop has stopped it.
    ViewSettings drawn = OverviewSettings();
    drawingRecolourable_ = Recolourable(drawn);
    const std::shared_ptr<const ElementSet> singled = OwnSingledOut(drawn);
    if (status_)
        status_->SetStatusText(
            PictureRenderer::DrawingStatusText(overviewGeometry_.W, overviewGeometry_.H));
    const int version = emphasisVersion_;
    drawingGeneration_ = worker_.Start(
        [this, doc = &doc_, drawn, singled, g = overviewGeometry_, size, selection = selection_,
         version](std::uint64_t generation, const std::atomic<bool>& cancel) {
            // On the worker.
            ForwardedStatus progress([this, generation](ForwardedStatus::Call call) {
                Forward(generation, std::move(call));
            });
            OverviewImages images = DrawOverview(*doc, drawn, g, size, selection,
                                                 status_ ? &progress : nullptr, cancel);
            if (cancel) return;  // superseded: nothing is handed over
            QMetaObject::invokeMethod(
                this,
                [this, generation, version, images = std::move(images)]() mutable {
                    OnOverview(generation, version, std::move(images.plain),
                               std::move(images.faded), std::move(images.fitted));
                },
                Qt::QueuedConnection);
        });
}

void ViewPicture::OnOverview(std::uint64_t generation, int version, QImage plain, QImage faded,
                             QImage fitted) {
    if (generation != drawingGeneration_ || !drawing_ || held_ != Held::Overview || outdated_)
        return;
    drawing_ = false;
    if (fitted.isNull()) {
        // Memory was short: nothing is held.
        plain_ = QImage();
        faded_ = QImage();
        fitted_ = QImage();
        held_ = Held::None;
        copyUnit_ = 0;
        emit drawn(false);
        return;
    }
    // All three of one drawing, at one size.
    plain_ = std::move(plain);
    faded_ = std::move(faded);
    fitted_ = std::move(fitted);
    if (version != emphasisVersion_) {
        // The selection changed while it was drawn (as Recolour allows only where the
        // overview is faded beside plain).
        if (settings_.emphasis.mode == Emphasis::Mode::Selected)
            ShowSelectionInOverview(selection_);
        else
            fitted_ = plain_;
    }
    emit drawn(true);
}

ViewSettings ViewPicture::OverviewSettings() const {
    ViewSettings drawn = settings_;
    drawn.Set(ViewSettings::kUnitLength, overviewUnit_);
    return drawn;
}

std::uint64_t ViewPicture::OverviewBytes(QSize client) const {
    const QSize size = client.expandedTo(QSize(1, 1));
    return 3 * PictureRenderer::ImageBytes(size.width(), size.height()) +
           OverviewRenderer::WorkingBytes(overviewGeometry_, PictureRenderer::Threads());
}

bool ViewPicture::ShowSelectionInOverview(const ClusterInfo& selection) {
    // The faded overview has every former selection faded already.
    fitted_ = faded_.copy();
    if (fitted_.isNull()) return false;
    const LatticeGeometry& g = overviewGeometry_;
    const QRect box = PictureBox(selection, g, g.u() + g.d + 6);
    const QRect cells = OverviewRenderer::CellsOver(box, g, fitted_.size());
    return OverviewRenderer::Render(doc_, OverviewSettings(), g, fitted_, cells, nullptr, nullptr,
                                    PictureRenderer::Threads());
}

QImage ViewPicture::CopyPicture(const ViewSettings& settings) const {
    if (held_ != Held::Overview || copyUnit_ <= 0) return {};
    ViewSettings drawn = settings;
    drawn.Set(ViewSettings::kUnitLength, copyUnit_);
    LatticeGeometry g;
    return PictureRenderer::Render(doc_, drawn, g, status_);
}

const QImage& ViewPicture::Fitted(QSize size) {
    if (held_ == Held::Overview) return fitted_;
    if (fitted_.size() != size || fittedFrom_ != cache_.cacheKey()) {
        fitted_ = QImage();  // the old copy goes before the new one is made
        fitted_ = ImageReducer::Reduce(cache_, size, PictureRenderer::Threads());
        fittedFrom_ = cache_.cacheKey();
    }
    return fitted_;
}

void ViewPicture::Paint(QPainter& painter, QRect shown, bool fit, bool resizing) {
    const QRect client(QPoint(0, 0), shown.size());
    if (held_ == Held::Virtual) {
        PaintTiles(painter, shown);
        return;
    }
    if (held_ == Held::Overview) {
        if (fitted_.size() != client.size()) {
            // Drawn again for the new size once it rests; until then the last one stretched.
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(client, fitted_);
            return;
        }
        painter.drawImage(QPoint(0, 0), fitted_);
        return;
    }
    if (cache_.isNull()) return;
    if (!fit) {
        painter.drawImage(-shown.topLeft(), cache_);
        return;
    }
    if (resizing && !fitted_.isNull() && fittedFrom_ == cache_.cacheKey()) {
        // While the window is being resized, the last copy stretched; the exact one follows
        // when the size rests.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(client, fitted_);
        return;
    }
    const QImage& fitted = Fitted(client.size());
    if (!fitted.isNull()) {
        painter.drawImage(QPoint(0, 0), fitted);
    } else {  // no memory for the window-sized copy
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(client, cache_);
    }
}

void ViewPicture::StartTiles() {
    // The workers draw with copies of the settings, the geometry and the set of elements
    // singled out, so that none of them changes under a tile; the lattice itself does not
    // change until Stop has stopped them.
    ViewSettings settings = settings_;
    const std::shared_ptr<const ElementSet> singled = OwnSingledOut(settings);
    tileGeneration_ = tileRenderer_.Start(
        [doc = &doc_, settings, geometry = geometry_, singled](TileRenderer::Key key) {
            const QRect rect(key.first * kTileSide, key.second * kTileSide, kTileSide, kTileSide);
            return PictureRenderer::RenderRect(*doc, settings, geometry, rect, 1);
        });
}

const QImage* ViewPicture::CachedTile(TileRenderer::Key key) {
    for (auto it = tiles_.begin(); it != tiles_.end(); ++it)
        if (it->first == key) {
            tiles_.splice(tiles_.end(), tiles_, it);  // the newest last
            return &tiles_.back().second;
        }
    return nullptr;
}

void ViewPicture::OnTile(std::uint64_t generation, TileRenderer::Key key, QImage tile) {
    if (generation != tileGeneration_ || held_ != Held::Virtual || outdated_) return;
    for (const auto& kept : tiles_)
        if (kept.first == key) return;
    tiles_.emplace_back(key, std::move(tile));
    ++tilesDrawn_;
    if (tiles_.size() > kTilesKept) tiles_.pop_front();
    emit tileArrived(QRect(key.first * kTileSide, key.second * kTileSide, kTileSide, kTileSide));
}

void ViewPicture::PaintTiles(QPainter& painter, QRect shown) {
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

bool ViewPicture::Recolour(const ViewSettings& settings, Emphasis::Mode old,
                           const ClusterInfo& selection, const ClusterInfo* before) {
    if (held_ != Held::Full && held_ != Held::Overview) return false;
    settings_ = settings;
    // Values are drawn in grey whatever is singled out.
    if (settings_.ShowProbability() != 0) return true;
    const Emphasis::Mode now = settings_.emphasis.mode;
    const bool enter = old == Emphasis::Mode::None && now == Emphasis::Mode::Selected;
    const bool move = old == Emphasis::Mode::Selected && now == Emphasis::Mode::Selected;
    const bool leave = old == Emphasis::Mode::Selected && now == Emphasis::Mode::None;
    if (!enter && !move && !leave) return false;  // the spanning clusters change everywhere
    if (held_ == Held::Overview) {
        // The overview keeps itself faded as a whole beside the plain one: a selection is the
        // faded one with the selected cluster's cells drawn again. One being drawn takes the
        // selection when it is done.
        selection_ = selection;
        ++emphasisVersion_;
        if (drawing_ && !drawingRecolourable_) return false;
        if (faded_.isNull()) return drawing_;
        if (leave) {
            fitted_ = plain_;
            return true;
        }
        return ShowSelectionInOverview(selection);
    }
    // Random colours are drawn anew with every part of a picture.
    if (settings_.Colours() == ColourMode::Random || cache_.format() != QImage::Format_RGB888)
        return false;

    const LatticeGeometry& g = geometry_;
    // Where a changed cluster's elements paint, drawn again; elsewhere only the colours change
    // (all faded or none).
    const int reach = g.u() + g.d + 6;
    const QRect picture = cache_.rect();
    std::vector<QRect> parts;
    if (!leave) parts.push_back(PictureBox(selection, g, reach) & picture);
    if (before && before->HasBox()) parts.push_back(PictureBox(*before, g, reach) & picture);
    std::int64_t area = 0;
    for (const QRect& r : parts) area += std::int64_t{r.width()} * r.height();
    // A cluster that spreads over much of the picture is drawn whole sooner.
    if (area * 2 > std::int64_t{picture.width()} * picture.height()) return false;

    if (enter || leave) {
        const std::vector<Rgb> scheme = ColourScheme(settings_.Colours()).PassColours();
        std::vector<Rgb> faded;
        for (Rgb c : scheme) faded.push_back(Emphasis::Faded(c));
        if (!PictureRecolourer::Recolour(cache_, enter ? scheme : faded, enter ? faded : scheme,
                                         PictureRenderer::Threads()))
            return false;
    }
    for (const QRect& r : parts) {
        if (r.isEmpty()) continue;
        const QImage part = PictureRenderer::RenderRect(doc_, settings_, g, r);
        if (part.isNull()) return false;
        const qsizetype bytes = qsizetype{3} * r.width();
        uchar* bits = cache_.bits();
        for (int y = 0; y < r.height(); ++y)
            std::memcpy(bits + cache_.bytesPerLine() * (r.top() + y) + qsizetype{3} * r.left(),
                        part.constScanLine(y), static_cast<std::size_t>(bytes));
    }
    return true;
}

QRect ViewPicture::PictureBox(const ClusterInfo& info, const LatticeGeometry& g, int margin) {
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

}  // namespace zorvi
