#pragma once

#include <string>
#include <vector>

#include "render/Surface.h"

namespace zorvi {

// A surface that records every call, with the pen and brush selected at the time, for tests.
class RecordingSurface final : public Surface {
  public:
    enum class Op {
        SetMapping,
        MoveTo,
        LineTo,
        Polyline,
        Rectangle,
        Ellipse,
        Polygon,
        FillSolidRect,
        SetTextAlign,
        SetBkColor,
        SetBkMode,
        TextOut,
        TextOutOpaque,
    };
    struct PenInfo {
        PenKind kind = PenKind::Solid;
        int width = 0;
        Rgb colour{};
        bool live = true;
    };
    struct BrushInfo {
        Rgb colour{};
        bool live = true;
    };
    struct Call {
        Op op{};
        std::vector<LatticePoint> points;  // MoveTo/LineTo: one; Polyline/Polygon: all;
                                           // Rectangle/Ellipse: (left, top), (right, bottom)
        LogicalRect rect{};                // FillSolidRect, TextOutOpaque
        std::string text;
        Rgb colour{};  // FillSolidRect, SetBkColor
        TextAlign align = TextAlign::LeftTop;
        Pen pen = kDefaultPen;  // selected when the call was made
        Brush brush = kDefaultBrush;
        Rgb bk{};                        // background colour when the call was made
        BkMode bkMode = BkMode::Opaque;  // background mode when the call was made (or set)
    };

    RecordingSurface();

    // What ClipBox reports; by default a rectangle that holds everything.
    void SetClipBox(LogicalRect box) { clip_ = box; }

    void SetMapping(MapMode mode, int windowW, int windowH, int viewportW, int viewportH,
                    int viewportOrgX, int viewportOrgY) override;
    LogicalRect ClipBox() const override { return clip_; }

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

    const std::vector<Call>& Calls() const { return calls_; }
    std::vector<Call> CallsOf(Op op) const;
    void Clear() { calls_.clear(); }
    const PenInfo& PenOf(Pen pen) const { return pens_.at(static_cast<std::size_t>(pen)); }
    const BrushInfo& BrushOf(Brush b) const { return brushes_.at(static_cast<std::size_t>(b)); }
    Pen SelectedPen() const { return pen_; }
    Brush SelectedBrush() const { return brush_; }
    int PensCreated() const { return static_cast<int>(pens_.size()) - 1; }
    int BrushesCreated() const { return static_cast<int>(brushes_.size()) - 1; }
    // Pens and brushes made and not deleted (the defaults not counted).
    int LiveObjects() const;

    // The mapping last set.
    MapMode mode = MapMode::Text;
    int windowW = 0, windowH = 0, viewportW = 0, viewportH = 0, viewportOrgX = 0, viewportOrgY = 0;

  private:
    Call Make(Op op) const;

    LogicalRect clip_;
    std::vector<PenInfo> pens_;
    std::vector<BrushInfo> brushes_;
    std::vector<Call> calls_;
    Pen pen_ = kDefaultPen;
    Brush brush_ = kDefaultBrush;
    TextAlign align_ = TextAlign::LeftTop;
    Rgb bk_ = kWhite;
    BkMode bkMode_ = BkMode::Opaque;
};

}  // namespace zorvi
