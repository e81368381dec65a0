#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "RenderTypes.h"

namespace zorvi {

// How a surface maps logical units to device pixels.
enum class MapMode {
    Text,         // one logical unit a device pixel, y down, origin top-left
    Anisotropic,  // window extent onto viewport extent, each axis scaled on its own
    Isotropic,    // as anisotropic, but one scale for both axes (the smaller one)
};

enum class PenKind {
    Solid,           // CreatePen(PS_SOLID, width, colour); width 0 = one device pixel at any scale
    GeometricRound,  // ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND)
};

enum class BkMode {
    Opaque,       // OPAQUE: text cells are filled with the background colour (the default)
    Transparent,  // TRANSPARENT
};

enum class TextAlign {
    LeftTop,         // TA_LEFT | TA_TOP (captions)
    BaselineCentre,  // TA_BASELINE | TA_CENTER (values)
};

// The drawing surface: exactly the GDI device-context operations the lattice
// drawings need. Coordinates are logical units of the current mapping; with the y-up
// mapping (window W x H, viewport Wd x -Hd, origin (0, Hd)) logical (x, y) lands on device
// (x Wd / W, Hd - y Hd / H). Pens and brushes are handles made by the surface; a new surface
// has kDefaultPen (solid black, width 0) and kDefaultBrush (solid white) selected, a white
// background colour, opaque background mode and left-top text alignment.
class Surface {
  public:
    using Pen = int;
    using Brush = int;
    static constexpr Pen kDefaultPen = 0;
    static constexpr Brush kDefaultBrush = 0;

    virtual ~Surface() = default;

    // ---- mapping ----
    virtual void SetMapping(MapMode mode, int windowW, int windowH, int viewportW, int viewportH,
                            int viewportOrgX, int viewportOrgY) = 0;
    // The y-up mapping: window W x H, viewport Wd x -Hd, viewport origin (0, Hd).
    void SetYUpMapping(MapMode mode, int W, int H, int Wd, int Hd) {
        SetMapping(mode, W, H, Wd, -Hd, 0, Hd);
    }
    // GetClipBox: the visible rectangle in logical units (top is the larger y under y-up).
    virtual LogicalRect ClipBox() const = 0;
    // How far a text drawn at a point can paint above or below it, in logical units: painters
    // of texts walk only the rows of elements within that of ClipBox. A surface that cannot
    // tell reaches every row.
    static constexpr int kEveryRow = 1 << 29;
    virtual int TextReach() { return kEveryRow; }
    // The width of utf8 in the surface's font, in logical units (GetTextExtentPoint32's cx);
    // kEveryRow where the surface cannot tell.
    virtual int TextWidth(const std::string& /*utf8*/) { return kEveryRow; }
    // The height of a text's cell (ascent and descent) in the current font, in logical units;
    // kEveryRow where the surface cannot tell.
    virtual int TextHeight() { return kEveryRow; }
    // The default font's size in device pixels, and the smallest size still legible on the
    // device (7 pixels at 96 dots per inch); 0 where the surface has no fonts to choose from.
    virtual int DefaultFontPixels() { return 0; }
    virtual int LegibleFontPixels() { return 0; }
    // Texts are written from now on in the default font at `pixels` device pixels (0: the
    // default font as it is); returns the size it replaces.
    virtual int SelectFontPixels(int /*pixels*/) { return 0; }

    // ---- drawing objects ----
    virtual Pen CreatePen(PenKind kind, int width, Rgb colour) = 0;
    // Selects pen and returns the pen it replaces.
    virtual Pen SelectPen(Pen pen) = 0;
    virtual void DeletePen(Pen pen) = 0;
    virtual Brush CreateSolidBrush(Rgb colour) = 0;
    virtual Brush SelectBrush(Brush brush) = 0;
    virtual void DeleteBrush(Brush brush) = 0;

    // ---- primitives ----
    virtual void MoveTo(int x, int y) = 0;
    // Line from the current position to (x, y), the end pixel excluded; (x, y) becomes current.
    virtual void LineTo(int x, int y) = 0;
    void Line(LatticePoint a, LatticePoint b) {
        MoveTo(a.x, a.y);
        LineTo(b.x, b.y);
    }
    // Line i from ends[2i] to ends[2i + 1] in pens[i], for i below count: the same as
    // SelectPen, MoveTo and LineTo for each in turn, which is what this does unless a surface
    // has a faster way. The last line's pen stays selected.
    virtual void Lines(const Pen* pens, const LatticePoint* ends, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            SelectPen(pens[i]);
            Line(ends[2 * i], ends[2 * i + 1]);
        }
    }
    // The lines from from + i step to to + i step, for each i below count whose state byte
    // states[i] has the open bit, in that order, each in the pen penOfState[states[i]]: the
    // same as Lines over them. Returns false, having drawn nothing, where the surface has no
    // faster way; the caller then draws them line by line.
    virtual bool LineRow(LatticePoint /*from*/, LatticePoint /*to*/, LatticePoint /*step*/,
                         std::size_t /*count*/, const std::uint8_t* /*states*/,
                         const Pen* /*penOfState*/) {
        return false;
    }
    // Moves to the first point, then a line to each following point.
    virtual void Polyline(const LatticePoint* points, std::size_t count) = 0;
    // Bounding box left, top, right, bottom; outline with the pen, interior with the brush;
    // the right and bottom device edges excluded.
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
    // Closed outline with the pen, filled with the brush.
    virtual void Polygon(const LatticePoint* points, std::size_t count) = 0;
    // Fills the rectangle with colour (no pen, no brush).
    virtual void FillSolidRect(const LogicalRect& rect, Rgb colour) = 0;

    // ---- text (the surface's default font and text colour) ----
    // Return the previous setting.
    virtual TextAlign SetTextAlign(TextAlign align) = 0;
    virtual Rgb SetBkColor(Rgb colour) = 0;
    virtual BkMode SetBkMode(BkMode mode) = 0;
    // ExtTextOutW without options; in opaque mode the text cell gets the background colour.
    virtual void TextOut(int x, int y, const std::string& utf8) = 0;
    // ExtTextOutW with ETO_OPAQUE: box is first filled with the background colour.
    virtual void TextOutOpaque(int x, int y, const LogicalRect& box, const std::string& utf8) = 0;
};

}  // namespace zorvi
