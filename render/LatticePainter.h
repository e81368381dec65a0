#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "LatticeGeometry.h"
#include "RenderTypes.h"
#include "engine/lattice/Lattice.h"
#include "engine/lattice/LatticeKind.h"
#include "engine/lattice/LatticeLayout.h"
#include "engine/lattice/LatticeTraits.h"
#include "engine/lattice/ProgressMeter.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorvi {

static_assert(Lattice::kOpen == 0x80, "the open bit is the top bit, which movemask gathers");

class ColourScheme;
class CZorviDoc;
class StatusReporter;
class Surface;
class ViewSettings;

// One lattice picture on a surface whose y-up mapping is set: the grid, then the
// bonds when Mode is 1 (the document holds bonds), otherwise the sites.
class LatticePainter {
  public:
    // The N and kind a picture of the document is drawn with: those of the lattice it holds
    // (equal to the parameters after every run; a changed size or kind waits for the next
    // run), or the parameters when it holds none.
    static int PictureN(const CZorviDoc& doc);
    static LatticeKind PictureKind(const CZorviDoc& doc);
    // The size computation for the document's picture and settings.UnitLength().
    static void ComputeGeometry(LatticeGeometry& geometry, const CZorviDoc& doc,
                                const ViewSettings& settings);

    // geometry must hold the size computation for the document's N, kind and UnitLength.
    // Draws nothing when the document has no picture.
    static void Draw(Surface& surface, const CZorviDoc& doc, const ViewSettings& settings,
                     const LatticeGeometry& geometry, StatusReporter* status);
    // The same with the colours of the pass given (see BondPainter::Draw).
    static void Draw(Surface& surface, const CZorviDoc& doc, const ViewSettings& settings,
                     const LatticeGeometry& geometry, StatusReporter* status,
                     const std::vector<Rgb>* colours);

    // The runs [first, last) of array positions whose elements have a point in the rows of
    // visible (y from visible.bottom to visible.top): the elements a colour picture can draw
    // there, in array order. Sites form one block of rows, bonds two (horizontal, crossing).
    static std::vector<std::pair<std::int64_t, std::int64_t>> VisibleRuns(
        const LatticeLayout& layout, const LatticeGeometry& geometry, const LogicalRect& visible);
    // The runs a painter walks: VisibleRuns, widened when values are shown by textReach
    // (Surface::TextReach) and an element's own size above and below, so that every text that
    // can paint into visible is drawn.
    static std::vector<std::pair<std::int64_t, std::int64_t>> RunsToDraw(
        bool values, int textReach, const LatticeLayout& layout, const LatticeGeometry& geometry,
        const LogicalRect& visible);

    // The scheme's colour index of every cluster colour the lattice holds (0..127).
    static std::vector<std::size_t> SlotsOfColours(const ColourScheme& scheme);

    // Calls f(k, x1, y1, x2, y2) for every position k of runs, in order: a bond's two end
    // points, or a site's point twice; with states, only for the positions whose state has
    // the open bit, found 16 at a time. Positions become points row by row rather than by a
    // division per element, and the progress bar moves once per row, by the steps that
    // StepProgress(k, Count) for every k would make.
    template <class F>
    static void ForElements(const LatticeLayout& layout,
                            const std::vector<std::pair<std::int64_t, std::int64_t>>& runs,
                            const std::uint8_t* states, StatusReporter* status, F&& f);

    // ForElements without states, for the positions of runs whose drawing can reach the
    // columns [left, right]: those whose points' x, widened by reach on both sides, meet that
    // range. A row's points move right as its positions grow, so each row's positions are
    // found by bisection and the rest of the row is never visited.
    template <class F>
    static void ForElementsAcross(const LatticeLayout& layout, const LatticeGeometry& geometry,
                                  const std::vector<std::pair<std::int64_t, std::int64_t>>& runs,
                                  std::int64_t left, std::int64_t right, std::int64_t reach,
                                  StatusReporter* status, F&& f);

    // The rows under ForElements: calls row(k, x0, x1, lower, upper) for every stretch of runs
    // within one row, in order, where positions k, k + 1, ... are the row's elements x0 .. x1 - 1
    // and lower(x), upper(x) give element x's two points (a site's point twice) as
    // LatticePoints of lattice coordinates. The progress bar moves once per row.
    template <class Row>
    static void ForRows(const LatticeLayout& layout,
                        const std::vector<std::pair<std::int64_t, std::int64_t>>& runs,
                        StatusReporter* status, Row&& row);

    // The first x in [lo, hi) where pred(x) holds, or hi, for a pred that is false and then
    // true along a row (the elements reaching a visible edge, found by bisection).
    template <class Pred>
    static std::int32_t FirstWhere(std::int32_t lo, std::int32_t hi, Pred&& pred) {
        while (lo < hi) {
            const std::int32_t m = lo + (hi - lo) / 2;
            if (pred(m))
                hi = m;
            else
                lo = m + 1;
        }
        return lo;
    }

    // The printed caption line, e.g.
    // "Square lattice, Coordinate: 0 - 25, Bond percolation; open <= 0.500000".
    static std::string Caption(const CZorviDoc& doc, const ViewSettings& settings);

    // Writes the caption on a printed page: left-top alignment at x = u/2,
    // y = trunc(H x 1.3), in transparent mode (no opaque box), not clipped.
    static void DrawCaption(Surface& surface, const CZorviDoc& doc, const ViewSettings& settings,
                            const LatticeGeometry& geometry);
};

template <class F>
void LatticePainter::ForElements(const LatticeLayout& layout,
                                 const std::vector<std::pair<std::int64_t, std::int64_t>>& runs,
                                 const std::uint8_t* states, StatusReporter* status, F&& f) {
    // Calls at(k) for k in [from, end), or for those whose state is open.
    auto visit = [states](std::int64_t from, std::int64_t end, auto&& at) {
        if (!states) {
            for (std::int64_t k = from; k < end; ++k) at(k);
            return;
        }
        std::int64_t k = from;
#if defined(__SSE2__)
        for (; k + 16 <= end; k += 16) {
            auto open = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(states + k))));
            for (; open != 0; open &= open - 1) at(k + std::countr_zero(open));
        }
#endif
        for (; k < end; ++k)
            if (states[k] & Lattice::kOpen) at(k);
    };
    ForRows(layout, runs, status,
            [&](std::int64_t k, std::int32_t x0, std::int32_t x1, auto lower, auto upper) {
                visit(k, k + (x1 - x0), [&](std::int64_t i) {
                    const auto x = static_cast<std::int32_t>(x0 + (i - k));
                    const LatticePoint p = lower(x), q = upper(x);
                    f(i, p.x, p.y, q.x, q.y);
                });
            });
}

template <class F>
void LatticePainter::ForElementsAcross(
    const LatticeLayout& layout, const LatticeGeometry& geometry,
    const std::vector<std::pair<std::int64_t, std::int64_t>>& runs, std::int64_t left,
    std::int64_t right, std::int64_t reach, StatusReporter* status, F&& f) {
    ForRows(layout, runs, status,
            [&](std::int64_t k, std::int32_t x0, std::int32_t x1, auto lower, auto upper) {
                // The device x range of element x's two points.
                auto low = [&](std::int32_t x) {
                    const LatticePoint p = lower(x), q = upper(x);
                    return std::min(geometry.Point(p.x, p.y).x, geometry.Point(q.x, q.y).x);
                };
                auto high = [&](std::int32_t x) {
                    const LatticePoint p = lower(x), q = upper(x);
                    return std::max(geometry.Point(p.x, p.y).x, geometry.Point(q.x, q.y).x);
                };
                const std::int32_t a =
                    FirstWhere(x0, x1, [&](std::int32_t x) { return high(x) + reach >= left; });
                const std::int32_t b =
                    FirstWhere(x0, x1, [&](std::int32_t x) { return low(x) - reach > right; });
                for (std::int32_t x = a; x < b; ++x) {
                    const LatticePoint p = lower(x), q = upper(x);
                    f(k + (x - x0), p.x, p.y, q.x, q.y);
                }
            });
}

template <class Row>
void LatticePainter::ForRows(const LatticeLayout& layout,
                             const std::vector<std::pair<std::int64_t, std::int64_t>>& runs,
                             StatusReporter* status, Row&& row) {
    ProgressMeter meter(status);
    const std::int64_t count = layout.Count();
    const std::int64_t cross = layout.FirstCrossBond();
    for (const auto& [from, to] : runs) {
        meter.Begin(count, from);
        for (std::int64_t k = from; k < to;) {
            std::int64_t end;
            if (!layout.Bonds()) {
                const std::int32_t w = layout.RowWidth();
                const auto y = static_cast<std::int32_t>(k / w);
                const std::int64_t start = std::int64_t{y} * w;
                end = std::min(to, start + w);
                auto at = [y](std::int32_t x) { return LatticePoint{x, y}; };
                row(k, static_cast<std::int32_t>(k - start), static_cast<std::int32_t>(end - start),
                    at, at);
            } else if (k < cross) {
                const std::int32_t h = layout.HorizontalPerRow();
                const auto y = static_cast<std::int32_t>(k / h);
                const std::int64_t start = std::int64_t{y} * h;
                end = std::min({to, cross, start + h});
                row(
                    k, static_cast<std::int32_t>(k - start), static_cast<std::int32_t>(end - start),
                    [y](std::int32_t x) {
                        return LatticePoint{x, y};
                    },
                    [y](std::int32_t x) {
                        return LatticePoint{x + 1, y};
                    });
            } else {
                const std::int32_t w = layout.CrossPerRow();
                const auto y = static_cast<std::int32_t>((k - cross) / w);
                const std::int64_t start = cross + std::int64_t{y} * w;
                end = std::min(to, start + w);
                const RowLinks& links = TraitsOf(layout.Kind()).Above(y);
                row(
                    k, static_cast<std::int32_t>(k - start), static_cast<std::int32_t>(end - start),
                    [&links, y](std::int32_t j) {
                        return LatticePoint{links.Lower(j), y};
                    },
                    [&links, y](std::int32_t j) {
                        return LatticePoint{links.Upper(j), y + 1};
                    });
            }
            k = end;
            meter.Reach(end - 1);
        }
    }
}

}  // namespace zorvi
