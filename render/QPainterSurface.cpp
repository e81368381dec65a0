#include "QPainterSurface.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QString>
#include <algorithm>
#include <cmath>

namespace zorvi {

namespace {

QColor ToQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

int RoundToInt(double v) {
    return static_cast<int>(std::floor(v + 0.5));
}

}  // namespace

QPainterSurface::QPainterSurface(QPainter& painter, QRect device)
    : painter_(painter), device_(device), clip_(device) {
    painter_.save();
    painter_.resetTransform();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    pens_.push_back({PenKind::Solid, 0, kBlack, QPen(), true});
    pens_[0].qpen = MakeQPen(pens_[0]);
    brushes_.push_back({QBrush(QColor(255, 255, 255)), true});
    painter_.setPen(pens_[0].qpen);
    painter_.setBrush(brushes_[0].qbrush);
    painter_.setBackgroundMode(Qt::TransparentMode);
    spriteTexts_ = painter_.device() && painter_.device()->devType() == QInternal::Image;
    usualFont_ = painter_.font();
    UpdateCull();
}

void QPainterSurface::UpdateCull() {
    const QPaintDevice* dev = painter_.device();
    cull_ = dev ? QRect(0, 0, dev->width(), dev->height()) : device_;
    if (painter_.hasClipping())
        cull_ = cull_.intersected(painter_.clipBoundingRect().toAlignedRect());
    penReach_ = static_cast<int>(pens_[static_cast<std::size_t>(pen_)].qpen.widthF() / 2) + 2;
}

QPainterSurface::~QPainterSurface() {
    painter_.restore();
}

void QPainterSurface::SetDeviceClip(QRect clip) {
    clip_ = clip.intersected(device_);
    painter_.setClipRect(clip_);
    UpdateCull();
}

void QPainterSurface::SetMapping(MapMode mode, int windowW, int windowH, int viewportW,
                                 int viewportH, int viewportOrgX, int viewportOrgY) {
    mode_ = mode;
    winW_ = windowW == 0 ? 1 : windowW;
    winH_ = windowH == 0 ? 1 : windowH;
    vpW_ = viewportW;
    vpH_ = viewportH;
    orgX_ = viewportOrgX;
    orgY_ = viewportOrgY;
    if (mode == MapMode::Text) {
        sx_ = 1.0;
        sy_ = 1.0;
    } else {
        sx_ = static_cast<double>(vpW_) / winW_;
        sy_ = static_cast<double>(vpH_) / winH_;
        if (mode == MapMode::Isotropic) {
            // GDI shrinks the viewport extent of the axis with the larger scale.
            const double m = std::min(std::fabs(sx_), std::fabs(sy_));
            sx_ = sx_ < 0 ? -m : m;
            sy_ = sy_ < 0 ? -m : m;
        }
    }
    unitX_ = sx_ == 1.0 || sx_ == -1.0 ? static_cast<int>(sx_) : 0;
    unitY_ = sy_ == 1.0 || sy_ == -1.0 ? static_cast<int>(sy_) : 0;
    RebuildPens();
}

LogicalRect QPainterSurface::ClipBox() const {
    // The device edges of the clip (right and bottom exclusive) back to logical units.
    const double l = (clip_.left() - orgX_) / sx_;
    const double r = (clip_.left() + clip_.width() - orgX_) / sx_;
    const double t = (clip_.top() - orgY_) / sy_;
    const double b = (clip_.top() + clip_.height() - orgY_) / sy_;
    LogicalRect box;
    box.left = RoundToInt(std::min(l, r));
    box.right = RoundToInt(std::max(l, r));
    box.top = RoundToInt(t);
    box.bottom = RoundToInt(b);
    return box;
}

QPen QPainterSurface::MakeQPen(const PenSlot& slot) const {
    const QColor c = ToQColor(slot.colour);
    const double w = slot.width * std::fabs(sx_);
    // Width 0, and any width that maps to at most one device pixel: a one-pixel line. GDI's
    // thin solid lines leave out their end pixel (flat cap); its wider pens, the cosmetic
    // ones too, are round-capped and round-joined.
    if (slot.width == 0 || w <= 1.0) {
        QPen p(c, 0, Qt::SolidLine, slot.kind == PenKind::Solid ? Qt::FlatCap : Qt::RoundCap,
               Qt::RoundJoin);
        p.setCosmetic(true);
        return p;
    }
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void QPainterSurface::RebuildPens() {
    for (PenSlot& s : pens_)
        if (s.live) s.qpen = MakeQPen(s);
    painter_.setPen(pens_[static_cast<std::size_t>(pen_)].qpen);
    UpdateCull();
}

Surface::Pen QPainterSurface::CreatePen(PenKind kind, int width, Rgb colour) {
    PenSlot slot{kind, width, colour, QPen(), true};
    slot.qpen = MakeQPen(slot);
    pens_.push_back(slot);
    return static_cast<Pen>(pens_.size() - 1);
}

Surface::Pen QPainterSurface::SelectPen(Pen pen) {
    const Pen old = pen_;
    if (pen != pen_) {
        pen_ = pen;
        const QPen& q = pens_[static_cast<std::size_t>(pen)].qpen;
        painter_.setPen(q);
        penReach_ = static_cast<int>(q.widthF() / 2) + 2;
    }
    return old;
}

void QPainterSurface::DeletePen(Pen pen) {
    if (pen <= 0 || pen == pen_) return;  // GDI keeps a selected object alive
    PenSlot& s = pens_[static_cast<std::size_t>(pen)];
    s.live = false;
    s.qpen = QPen();
}

Surface::Brush QPainterSurface::CreateSolidBrush(Rgb colour) {
    brushes_.push_back({QBrush(ToQColor(colour)), true});
    return static_cast<Brush>(brushes_.size() - 1);
}

Surface::Brush QPainterSurface::SelectBrush(Brush brush) {
    const Brush old = brush_;
    if (brush != brush_) {
        brush_ = brush;
        painter_.setBrush(brushes_[static_cast<std::size_t>(brush)].qbrush);
    }
    return old;
}

void QPainterSurface::DeleteBrush(Brush brush) {
    if (brush <= 0 || brush == brush_) return;
    BrushSlot& s = brushes_[static_cast<std::size_t>(brush)];
    s.live = false;
    s.qbrush = QBrush();
}

void QPainterSurface::MoveTo(int x, int y) {
    current_ = ToDevice(x, y);
}

void QPainterSurface::LineTo(int x, int y) {
    const QPoint to = ToDevice(x, y);
    if (!Outside(std::min(current_.x(), to.x()), std::min(current_.y(), to.y()),
                 std::max(current_.x(), to.x()), std::max(current_.y(), to.y())))
        painter_.drawLine(current_, to);
    current_ = to;
}

void QPainterSurface::Polyline(const LatticePoint* points, std::size_t count) {
    if (count == 0) return;
    QPolygon poly(static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i)
        poly[static_cast<int>(i)] = ToDevice(points[i].x, points[i].y);
    if (count >= 2) painter_.drawPolyline(poly);
    current_ = poly.last();
}

QRect QPainterSurface::DeviceRect(int left, int top, int right, int bottom) const {
    const QPoint a = ToDevice(left, top);
    const QPoint b = ToDevice(right, bottom);
    const int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    const int t = std::min(a.y(), b.y()), bt = std::max(a.y(), b.y());
    return {l, t, r - l, bt - t};  // pixels l..r-1, t..bt-1: right and bottom excluded
}

void QPainterSurface::Rectangle(int left, int top, int right, int bottom) {
    const QRect r = DeviceRect(left, top, right, bottom);
    if (r.width() <= 0 || r.height() <= 0) return;
    if (Outside(r.left(), r.top(), r.right(), r.bottom())) return;
    // With a one-pixel pen Qt's outline covers w + 1 columns: ask for one less.
    painter_.drawRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
}

void QPainterSurface::Ellipse(int left, int top, int right, int bottom) {
    const QRect r = DeviceRect(left, top, right, bottom);
    if (r.width() <= 0 || r.height() <= 0) return;
    if (Outside(r.left(), r.top(), r.right(), r.bottom())) return;
    if (r.width() <= 2 && r.height() <= 2) {  // a dot or a tiny block
        painter_.fillRect(r, painter_.pen().color());
        return;
    }
    painter_.drawEllipse(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
}

void QPainterSurface::Polygon(const LatticePoint* points, std::size_t count) {
    if (count == 0) return;
    QPolygon poly(static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i)
        poly[static_cast<int>(i)] = ToDevice(points[i].x, points[i].y);
    const QRect box = poly.boundingRect();
    if (Outside(box.left(), box.top(), box.right(), box.bottom())) return;
    painter_.drawPolygon(poly);
}

void QPainterSurface::FillSolidRect(const LogicalRect& rect, Rgb colour) {
    const QRect r = DeviceRect(rect.left, rect.top, rect.right, rect.bottom);
    if (r.width() <= 0 || r.height() <= 0) return;
    if (!r.intersects(cull_)) return;
    painter_.fillRect(r, ToQColor(colour));
}

TextAlign QPainterSurface::SetTextAlign(TextAlign align) {
    const TextAlign old = align_;
    align_ = align;
    return old;
}

Rgb QPainterSurface::SetBkColor(Rgb colour) {
    const Rgb old = bk_;
    bk_ = colour;
    return old;
}

BkMode QPainterSurface::SetBkMode(BkMode mode) {
    const BkMode old = bkMode_;
    bkMode_ = mode;
    return old;
}

int QPainterSurface::TextReach() {
    Metrics();
    const double scale = std::min(std::fabs(sx_), std::fabs(sy_));
    if (!(scale > 0)) return kEveryRow;
    const double reach = std::ceil((ascent_ + descent_ + 4) / scale) + 1;
    return reach >= kEveryRow ? kEveryRow : static_cast<int>(reach);
}

int QPainterSurface::TextWidth(const std::string& utf8) {
    const double scale = std::fabs(sx_);
    if (!(scale > 0)) return kEveryRow;
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const double width = std::ceil(Metrics().horizontalAdvance(text) / scale);
    return width >= kEveryRow ? kEveryRow : static_cast<int>(width);
}

int QPainterSurface::TextHeight() {
    Metrics();
    const double scale = std::fabs(sy_);
    if (!(scale > 0)) return kEveryRow;
    const double height = std::ceil((ascent_ + descent_) / scale);
    return height >= kEveryRow ? kEveryRow : static_cast<int>(height);
}

int QPainterSurface::DefaultFontPixels() {
    if (usualFont_.pixelSize() > 0) return usualFont_.pixelSize();
    const QPaintDevice* dev = painter_.device();
    const int dpi = dev ? dev->logicalDpiY() : 96;
    return std::max(1, RoundToInt(usualFont_.pointSizeF() * dpi / 72.0));
}

int QPainterSurface::LegibleFontPixels() {
    const QPaintDevice* dev = painter_.device();
    const int dpi = dev ? dev->logicalDpiY() : 96;
    return std::max(1, RoundToInt(7.0 * dpi / 96.0));
}

int QPainterSurface::SelectFontPixels(int pixels) {
    const int old = fontPixels_;
    if (pixels == fontPixels_) return old;
    fontPixels_ = pixels;
    QFont font = usualFont_;
    if (pixels > 0) font.setPixelSize(pixels);
    painter_.setFont(font);
    metrics_.reset();
    sprites_.clear();
    return old;
}

const QFontMetrics& QPainterSurface::Metrics() {
    if (!metrics_) {
        metrics_.emplace(painter_.font(), painter_.device());
        ascent_ = metrics_->ascent();
        descent_ = metrics_->descent();
    }
    return *metrics_;
}

const QImage* QPainterSurface::TextCell(const std::string& utf8) {
    if (bkMode_ != BkMode::Opaque || !spriteTexts_) return nullptr;
    std::string key = utf8;
    key.push_back('\0');
    key.push_back(static_cast<char>(bk_.r));
    key.push_back(static_cast<char>(bk_.g));
    key.push_back(static_cast<char>(bk_.b));
    auto it = sprites_.find(key);
    if (it != sprites_.end()) return &it->second;
    if (sprites_.size() >= 20000) return nullptr;
    const QFontMetrics& fm = Metrics();
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const int w = fm.horizontalAdvance(text);
    const int h = ascent_ + descent_;
    QImage cell(w > 0 ? w : 1, h > 0 ? h : 1, QImage::Format_RGB32);
    const QImage* target = static_cast<const QImage*>(painter_.device());
    cell.setDotsPerMeterX(target->dotsPerMeterX());
    cell.setDotsPerMeterY(target->dotsPerMeterY());
    cell.fill(ToQColor(bk_));
    if (w > 0) {
        QPainter cp(&cell);
        cp.setFont(painter_.font());
        cp.setPen(QColor(0, 0, 0));
        cp.drawText(QPoint(0, ascent_), text);
    }
    return &sprites_.emplace(std::move(key), std::move(cell)).first->second;
}

QPoint QPainterSurface::TextCellOrigin(int x, int y, int width) {
    Metrics();
    QPoint p = ToDevice(x, y);
    if (align_ == TextAlign::BaselineCentre) p -= QPoint(width / 2, ascent_);
    return p;
}

void QPainterSurface::DrawText(int x, int y, const std::string& utf8, const LogicalRect* box) {
    if (box) FillSolidRect(*box, bk_);
    const QFontMetrics& fm = Metrics();
    const QPoint p = ToDevice(x, y);
    const int baselineY = align_ == TextAlign::BaselineCentre ? p.y() : p.y() + ascent_;
    if (baselineY + descent_ + 2 < cull_.top() || baselineY - ascent_ - 2 > cull_.bottom()) return;
    if (const QImage* cell = TextCell(utf8)) {
        painter_.drawImage(TextCellOrigin(x, y, cell->width()), *cell);
        return;
    }
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const int width = fm.horizontalAdvance(text);
    int left = p.x();
    int baseline = p.y();
    if (align_ == TextAlign::BaselineCentre)
        left -= width / 2;
    else
        baseline += ascent_;
    if (bkMode_ == BkMode::Opaque)
        painter_.fillRect(QRect(left, baseline - ascent_, width, ascent_ + descent_),
                          ToQColor(bk_));
    const QPen kept = painter_.pen();
    painter_.setPen(QPen(QColor(0, 0, 0)));
    painter_.drawText(QPoint(left, baseline), text);
    painter_.setPen(kept);
}

void QPainterSurface::TextOut(int x, int y, const std::string& utf8) {
    DrawText(x, y, utf8, nullptr);
}

void QPainterSurface::TextOutOpaque(int x, int y, const LogicalRect& box, const std::string& utf8) {
    DrawText(x, y, utf8, &box);
}

}  // namespace zorvi
