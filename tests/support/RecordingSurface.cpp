/*
 * Implements a surface that paints nothing and appends a Call for each mapping, drawing, text or
 * text-state operation. Make stamps the Call with the current state, and the operation then adds
 * its own data. Creating, selecting and deleting pens and brushes adds no Call; a selection shows
 * in the handles of later ones. A handle is an index into pens_ or brushes_, whose entries are
 * never removed, so a handle in an old Call can still be looked up.
 */
#include "RecordingSurface.h"

#include <climits>

namespace zorvi {

// The top is the largest int and the bottom the smallest, as for a y axis that points up.
RecordingSurface::RecordingSurface() : clip_{INT_MIN, INT_MAX, INT_MAX, INT_MIN} {
    // The default objects take index 0, which is why the counting methods leave that entry out.
    pens_.push_back({PenKind::Solid, 0, kBlack, true});
    brushes_.push_back({kWhite, true});
}

// State is copied by value, so later selections do not alter Calls already recorded.
RecordingSurface::Call RecordingSurface::Make(Op op) const {
    Call c;
    c.op = op;
    c.pen = pen_;
    c.brush = brush_;
    c.align = align_;
    c.bk = bk_;
    c.bkMode = bkMode_;
    return c;
}

// The numbers go into the public members, not into the Call, so after two mappings only the second
// can be read.
void RecordingSurface::SetMapping(MapMode m, int wW, int wH, int vW, int vH, int oX, int oY) {
    mode = m;
    windowW = wW;
    windowH = wH;
    viewportW = vW;
    viewportH = vH;
    viewportOrgX = oX;
    viewportOrgY = oY;
    calls_.push_back(Make(Op::SetMapping));
}

Surface::Pen RecordingSurface::CreatePen(PenKind kind, int width, Rgb colour) {
    pens_.push_back({kind, width, colour, true});
    // The first pen created gets handle 1, after the default at 0.
    return static_cast<Pen>(pens_.size() - 1);
}

Surface::Pen RecordingSurface::SelectPen(Pen pen) {
    const Pen old = pen_;
    pen_ = pen;
    return old;
}

// Only marks the entry, so PenOf still works afterwards. An index outside the list makes at()
// throw.
void RecordingSurface::DeletePen(Pen pen) {
    pens_.at(static_cast<std::size_t>(pen)).live = false;
}

Surface::Brush RecordingSurface::CreateSolidBrush(Rgb colour) {
    brushes_.push_back({colour, true});
    return static_cast<Brush>(brushes_.size() - 1);
}

Surface::Brush RecordingSurface::SelectBrush(Brush brush) {
    const Brush old = brush_;
    brush_ = brush;
    return old;
}

void RecordingSurface::DeleteBrush(Brush brush) {
    brushes_.at(static_cast<std::size_t>(brush)).live = false;
}

// With two pens and one brush created and one pen deleted, the result is 2.
int RecordingSurface::LiveObjects() const {
    int live = 0;
    for (std::size_t i = 1; i < pens_.size(); ++i) live += pens_[i].live ? 1 : 0;
    for (std::size_t i = 1; i < brushes_.size(); ++i) live += brushes_[i].live ? 1 : 0;
    return live;
}

void RecordingSurface::MoveTo(int x, int y) {
    Call c = Make(Op::MoveTo);
    c.points = {{x, y}};
    calls_.push_back(std::move(c));
}

void RecordingSurface::LineTo(int x, int y) {
    Call c = Make(Op::LineTo);
    c.points = {{x, y}};
    calls_.push_back(std::move(c));
}

void RecordingSurface::Polyline(const LatticePoint* points, std::size_t count) {
    Call c = Make(Op::Polyline);
    // The points are copied, so the caller's array need only last for this call.
    c.points.assign(points, points + count);
    calls_.push_back(std::move(c));
}

void RecordingSurface::Rectangle(int left, int top, int right, int bottom) {
    Call c = Make(Op::Rectangle);
    c.points = {{left, top}, {right, bottom}};
    c.rect = {left, top, right, bottom};
    calls_.push_back(std::move(c));
}

void RecordingSurface::Ellipse(int left, int top, int right, int bottom) {
    Call c = Make(Op::Ellipse);
    c.points = {{left, top}, {right, bottom}};
    c.rect = {left, top, right, bottom};
    calls_.push_back(std::move(c));
}

void RecordingSurface::Polygon(const LatticePoint* points, std::size_t count) {
    Call c = Make(Op::Polygon);
    c.points.assign(points, points + count);
    calls_.push_back(std::move(c));
}

void RecordingSurface::FillSolidRect(const LogicalRect& rect, Rgb colour) {
    Call c = Make(Op::FillSolidRect);
    c.rect = rect;
    c.colour = colour;
    calls_.push_back(std::move(c));
}

// The new alignment is stored before Make runs, so the Call shows the state after the change. The
// old one is returned for the caller to restore.
TextAlign RecordingSurface::SetTextAlign(TextAlign align) {
    const TextAlign old = align_;
    align_ = align;
    calls_.push_back(Make(Op::SetTextAlign));
    return old;
}

Rgb RecordingSurface::SetBkColor(Rgb colour) {
    const Rgb old = bk_;
    bk_ = colour;
    Call c = Make(Op::SetBkColor);
    c.colour = colour;
    calls_.push_back(std::move(c));
    return old;
}

BkMode RecordingSurface::SetBkMode(BkMode m) {
    const BkMode old = bkMode_;
    bkMode_ = m;
    calls_.push_back(Make(Op::SetBkMode));
    return old;
}

void RecordingSurface::TextOut(int x, int y, const std::string& utf8) {
    Call c = Make(Op::TextOut);
    c.points = {{x, y}};
    c.text = utf8;
    calls_.push_back(std::move(c));
}

void RecordingSurface::TextOutOpaque(int x, int y, const LogicalRect& box,
                                     const std::string& utf8) {
    Call c = Make(Op::TextOutOpaque);
    c.points = {{x, y}};
    c.rect = box;
    c.text = utf8;
    calls_.push_back(std::move(c));
}

// Returns copies in recording order, which stay valid after Clear, unlike the reference from
// Calls.
std::vector<RecordingSurface::Call> RecordingSurface::CallsOf(Op op) const {
    std::vector<Call> out;
    for (const Call& c : calls_)
        if (c.op == op) out.push_back(c);
    return out;
}

}  // namespace zorvi
