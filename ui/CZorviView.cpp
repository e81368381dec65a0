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
#include <vector>

#include "CZorviStatusBar.h"
#include "engine/document/CZorviDoc.h"
#include "engine/document/ChangeFlags.h"
#include "engine/system/MemoryProbe.h"
#include "engine/system/SettingsStore.h"
#include "render/ElementLocator.h"
#include "render/LatticePainter.h"
#include "render/PictureRenderer.h"
#include "render/QPainterSurface.h"
#include "render/ValueFont.h"
#include "ui/dialogs/CScrollViewModeDialog.h"

namespace zorvi {

namespace {

// The picture memory budget's setting, in MiB, and its default.
const char* kBudgetSetting = "PictureMemoryMiB";
constexpr std::int32_t kDefaultBudgetMiB = 1024;

// How long the window's size must rest before fit mode reduces the picture to it anew.
constexpr int kResizeRestMs = 150;

// How long after a zoom to the selection a change of the client area's size keeps it centred.
constexpr int kZoomSettleMs = 500;

constexpr int kMaxUnitLength = 100;

// Walks over more elements than this may take longer than a moment: the wait cursor shows.
constexpr std::int64_t kQuickWalk = 2'000'000;

// The wait cursor while work runs on the window's thread, for the scope it is made in.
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
      picture_(doc, status),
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
    connect(&picture_, &ViewPicture::tileArrived, viewport(), [this](QRect picture) {
        viewport()->update(picture.translated(-ViewToPicture({0, 0})));
    });
    connect(&picture_, &ViewPicture::drawn, this, [this](bool ok) { OnDrawn(ok); });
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
    if (!fromView || picture_.Kind() != ViewPicture::Held::Full) MarkRebuild();
    viewport()->update();
}

void CZorviView::InvalidatePicture() {
    MarkRebuild();
    viewport()->update();
}

void CZorviView::MarkRebuild() {
    rebuild_ = true;
    picture_.Outdate();
    ScheduleRebuild();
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
    if (settings_.View() == ViewMode::Fit && !picture_.FittedSize().isEmpty()) fitTimer_.start();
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
    const WaitCursor wait(true);
    UpdateEmphasis();
    LatticePainter::ComputeGeometry(geometry_, doc_, settings_);
    const std::uint64_t budget = PictureBudgetBytes();
    const ViewPicture::Held held = picture_.Build(settings_, geometry_, viewport()->size(), budget,
                                                  inspector_.SelectionInfo());
    rebuild_ = false;
    ShowValueScale();
    if (held == ViewPicture::Held::None) {
        // Too large for the memory at hand: nothing is drawn, and no retry until the
        // document or the drawing settings change.
        ShowRefusal(budget);
        SetUpScrolling();
        viewport()->update();
        return false;
    }
    // A picture drawn on the worker is counted and named when it is done.
    if (!picture_.Drawing()) Drawn();
    SetUpScrolling();
    viewport()->update();
    return true;
}

void CZorviView::Drawn() {
    ++rebuildCount_;
    if (status_) {
        if (ShowsOverview())
            status_->SetHeldMessage(
                tr("縮小画像を表示しています（単位長 %1）").arg(picture_.OverviewUnit()));
        else
            status_->SetStatusText(tr("描画データを転送中").toStdString());
    }
    if (settings_.AutoSave() && picture_.Kind() == ViewPicture::Held::Full) AutoSavePicture();
}

void CZorviView::OnDrawn(bool ok) {
    if (ok) {
        Drawn();
    } else {
        ShowValueScale();
        ShowRefusal(PictureBudgetBytes());
    }
    viewport()->update();
}

void CZorviView::ShowValueScale() {
    if (!status_) return;
    bool grey = false;
    if (picture_.Kind() != ViewPicture::Held::None && settings_.ShowProbability() != 0) {
        // The values are drawn as grey levels where no legible font keeps their texts apart:
        // asked of a surface like the picture's, with the geometry the picture was drawn with.
        ViewSettings drawn = settings_;
        if (ShowsOverview()) drawn.Set(ViewSettings::kUnitLength, picture_.OverviewUnit());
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

QImage CZorviView::ReducedPicture() const {
    return picture_.CopyPicture(settings_);
}

void CZorviView::ShowRefusal(std::uint64_t budget) {
    if (!status_) return;
    const auto mib = [](std::uint64_t bytes) {
        return QString::number((bytes + (std::uint64_t{1} << 20) - 1) >> 20);
    };
    if (settings_.View() == ViewMode::Fit &&
        PictureRenderer::ImageBytes(geometry_.W, geometry_.H) > budget) {
        // The overview needs a few window-sized images and its bands' buffers.
        const std::uint64_t need = picture_.OverviewBytes(viewport()->size()),
                            room = MemoryProbe::BudgetBytes();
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
    one.Set(ViewSettings::kUnitLength, ViewPicture::kMinUnitLength);
    LatticePainter::ComputeGeometry(smallest, doc_, one);
    const std::uint64_t need =
        settings_.View() == ViewMode::Fit
            ? PictureRenderer::ImageBytes(smallest.W, smallest.H)
            : PictureRenderer::ImageBytes(ViewPicture::kTileSide, ViewPicture::kTileSide) *
                  ViewPicture::kTilesKept;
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
    FinishDrawing();
    viewport()->repaint();
}

void CZorviView::FinishDrawing() {
    RebuildIfNeeded();
    if (!picture_.Drawing()) return;
    const WaitCursor wait(true);
    picture_.Finish();
}

void CZorviView::paintEvent(QPaintEvent*) {
    if (!doc_.HasPicture() || printing_) return;
    if (rebuild_) {
        ScheduleRebuild();
        return;
    }
    // The overview is drawn again for a new size once it rests, on the worker.
    if (ShowsOverview() && !fitTimer_.isActive()) picture_.Resize(viewport()->size());
    QPainter painter(viewport());
    picture_.Paint(painter, QRect(ViewToPicture({0, 0}), viewport()->size()),
                   settings_.View() == ViewMode::Fit, fitTimer_.isActive());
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

// ---- zoom ---------------------------------------------------------------------------------

void CZorviView::Zoom(int steps, QPoint anchor) {
    if (settings_.View() == ViewMode::Fit || steps == 0) return;
    const int old = settings_.UnitLength();
    // Steps of about a quarter, at least one unit.
    int unit = old;
    for (int k = 0; k < std::abs(steps); ++k)
        unit = steps > 0 ? std::max(unit + 1, unit * 5 / 4) : std::min(unit - 1, unit * 4 / 5);
    unit = std::clamp(unit, ViewPicture::kMinUnitLength, kMaxUnitLength);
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

int CZorviView::UnitLengthShowing(const ClusterInfo& info, QSize client, QPoint& centre) const {
    ViewSettings trial = settings_;
    LatticeGeometry g;
    QRect box;
    for (int unit = kMaxUnitLength; unit >= ViewPicture::kMinUnitLength; --unit) {
        trial.Set(ViewSettings::kUnitLength, unit);
        LatticePainter::ComputeGeometry(g, doc_, trial);
        // Widened by half an element.
        box = ViewPicture::PictureBox(info, g, g.e() + 1);
        if (box.width() <= client.width() && box.height() <= client.height()) {
            centre = box.center();
            return unit;
        }
    }
    centre = box.center();
    return ViewPicture::kMinUnitLength;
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
    if (const QImage* picture = picture_.Full()) saver_.Save(*picture, path);
}

void CZorviView::WaitForSaves() {
    if (saver_.Pending() == 0) return;
    if (status_) {
        status_->SetStatusText(tr("自動保存の書き込みを待っています").toStdString());
        repaint();
        status_->repaint();
    }
    const WaitCursor wait(true);
    saver_.Wait();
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
    if (!picture_.Recolour(settings_, old, inspector_.SelectionInfo(), before)) return false;
    // The picture saved follows the selection (values are drawn alike whatever is selected).
    if (settings_.AutoSave() && settings_.ShowProbability() == 0 &&
        picture_.Kind() == ViewPicture::Held::Full)
        AutoSavePicture();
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
    picture_.Stop();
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
