#pragma once

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPen>
#include <QRect>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Surface.h"

class QPainter;

namespace zorvi {

// The drawing surface over a QPainter (an off-screen QImage, a window, a printer page).
// It maps logical to device coordinates itself, GDI-like (rounded to whole device pixels),
// and draws in device space with an identity transform, aliased, so that a point at logical
// (X, Y) of a W x H y-up picture paints pixel (X, H - Y), lines leave out their end pixel,
// rectangles and ellipses leave out their right and bottom device edges and a fill covers
// exactly its cells (see qt-notes §2a).
class QPainterSurface final : public Surface {
  public:
    // device: the painter's device rectangle in device pixels (the image, the window's client
    // area or the printable page). The painter must be active; its state is changed
    // (transform reset, antialiasing off) and restored when the surface is destroyed.
    QPainterSurface(QPainter& painter, QRect device);
    ~QPainterSurface() override;
    QPainterSurface(const QPainterSurface&) = delete;
    QPainterSurface& operator=(const QPainterSurface&) = delete;

    // Restricts drawing and ClipBox to a device rectangle (a partial repaint, a band).
    void SetDeviceClip(QRect clip);

    void SetMapping(MapMode mode, int windowW, int windowH, int viewportW, int viewportH,
                    int viewportOrgX, int viewportOrgY) override;
    LogicalRect ClipBox() const override;
    // The font's height and the text cull's two pixels on either side, in logical units.
    int TextReach() override;
    int TextWidth(const std::string& utf8) override;
    int TextHeight() override;
    int DefaultFontPixels() override;
    int LegibleFontPixels() override;
    int SelectFontPixels(int pixels) override;

    Pen CreatePen(PenKind kind, int width, Rgb colour) override;
    Pen SelectPen(Pen pen) override;
    void DeletePen(Pen pen) override;
    Brush CreateSolidBrush(Rgb colour) override;
    Brush SelectBrush(Brush brush) override;
    void DeleteBrush(Brush brush) override;

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Polyline(const LatticePoint* points, std::size_t count) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void Polygon(const LatticePoint* points, std::size_t count) override;
    void FillSolidRect(const LogicalRect& rect, Rgb colour) override;

    TextAlign SetTextAlign(TextAlign align) override;
    Rgb SetBkColor(Rgb colour) override;
    BkMode SetBkMode(BkMode mode) override;
    void TextOut(int x, int y, const std::string& utf8) override;
    void TextOutOpaque(int x, int y, const LogicalRect& box, const std::string& utf8) override;

    // Logical to device, as GDI maps (public for tests and for callers that copy images).
    QPoint ToDevice(int x, int y) const {
        // A scale of 1 or -1 (a picture at its own size) maps in integers, as exactly.
        if (unitX_ != 0 && unitY_ != 0) return {x * unitX_ + orgX_, y * unitY_ + orgY_};
        return {static_cast<int>(std::floor(x * sx_ + 0.5)) + orgX_,
                static_cast<int>(std::floor(y * sy_ + 0.5)) + orgY_};
    }

    // Device pixels per logical unit along x and y where that is 1 or -1, else 0.
    int UnitX() const { return unitX_; }
    int UnitY() const { return unitY_; }

    // Device pixels per logical unit along x (signed), of the current mapping.
    double ScaleX() const { return sx_; }

    // The opaque cell of a text in the current background colour, drawn once and then
    // kept; null where texts are drawn directly (not an image device, transparent mode, or
    // too many different texts).
    const QImage* TextCell(const std::string& utf8);
    // The device top-left of a text cell of the given width written at logical (x, y) under
    // the current alignment.
    QPoint TextCellOrigin(int x, int y, int width);

  private:
    struct PenSlot {
        PenKind kind = PenKind::Solid;
        int width = 0;
        Rgb colour{};
        QPen qpen;
        bool live = false;
    };
    struct BrushSlot {
        QBrush qbrush;
        bool live = false;
    };

    QRect DeviceRect(int left, int top, int right, int bottom) const;
    QPen MakeQPen(const PenSlot& slot) const;
    void RebuildPens();
    void DrawText(int x, int y, const std::string& utf8, const LogicalRect* box);

    QPainter& painter_;
    QRect device_;
    QRect clip_;
    MapMode mode_ = MapMode::Text;
    double sx_ = 1.0, sy_ = 1.0;  // device units per logical unit (signed)
    int unitX_ = 1, unitY_ = 1;   // sx_ and sy_ where they are 1 or -1, else 0
    int winW_ = 1, winH_ = 1, vpW_ = 1, vpH_ = 1, orgX_ = 0, orgY_ = 0;
    std::vector<PenSlot> pens_;
    std::vector<BrushSlot> brushes_;
    Pen pen_ = kDefaultPen;
    Brush brush_ = kDefaultBrush;
    const QFontMetrics& Metrics();
    void UpdateCull();
    // Whether a shape with this device bounding box paints nothing, being wholly outside the
    // painter's clip (by more than the pen's reach): then it is not handed to Qt at all.
    bool Outside(int minX, int minY, int maxX, int maxY) const {
        const int m = penReach_;
        return maxX + m < cull_.left() || minX - m > cull_.right() || maxY + m < cull_.top() ||
               minY - m > cull_.bottom();
    }

    QPoint current_;
    QRect cull_;        // the device pixels the painter can paint
    int penReach_ = 2;  // half the selected pen's device width, plus a safety pixel or two
    std::optional<QFontMetrics> metrics_;
    QFont usualFont_;     // the painter's font when the surface was made
    int fontPixels_ = 0;  // the size selected, 0 for the usual font
    // Ascent and descent of the font, read once: every metrics query takes Qt's font lock,
    // which threads drawing bands of one picture would otherwise contend for per text.
    int ascent_ = 0, descent_ = 0;
    // Opaque text cells drawn once per text and background and then copied (value display
    // writes a few hundred different texts millions of times); only on image devices.
    bool spriteTexts_ = false;
    std::unordered_map<std::string, QImage> sprites_;
    TextAlign align_ = TextAlign::LeftTop;
    Rgb bk_ = kWhite;
    BkMode bkMode_ = BkMode::Opaque;
};

}  // namespace zorvi
