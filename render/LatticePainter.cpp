#include "LatticePainter.h"

#include <algorithm>
#include <cstdio>

#include "BondPainter.h"
#include "ColourScheme.h"
#include "GridPainter.h"
#include "LatticeGeometry.h"
#include "SitePainter.h"
#include "Surface.h"
#include "ViewSettings.h"
#include "engine/document/CZorviDoc.h"
#include "engine/lattice/LatticeLayout.h"

namespace zorvi {

int LatticePainter::PictureN(const CZorviDoc& doc) {
    const Lattice& l = doc.lattice();
    return l.Empty() ? doc.params.N() : l.Layout().N();
}

LatticeKind LatticePainter::PictureKind(const CZorviDoc& doc) {
    const Lattice& l = doc.lattice();
    return l.Empty() ? doc.params.Kind() : l.Layout().Kind();
}

void LatticePainter::ComputeGeometry(LatticeGeometry& geometry, const CZorviDoc& doc,
                                     const ViewSettings& settings) {
    geometry.Compute(PictureN(doc), PictureKind(doc), settings.UnitLength());
}

void LatticePainter::Draw(Surface& surface, const CZorviDoc& doc, const ViewSettings& settings,
                          const LatticeGeometry& geometry, StatusReporter* status) {
    Draw(surface, doc, settings, geometry, status, nullptr);
}

void LatticePainter::Draw(Surface& surface, const CZorviDoc& doc, const ViewSettings& settings,
                          const LatticeGeometry& geometry, StatusReporter* status,
                          const std::vector<Rgb>* colours) {
    if (!doc.HasPicture()) return;
    GridPainter::Draw(surface, PictureN(doc), PictureKind(doc), geometry);
    if (!doc.bonds.empty())
        BondPainter::Draw(surface, doc, settings, geometry, status, colours);
    else
        SitePainter::Draw(surface, doc, settings, geometry, status, colours);
}

std::vector<std::size_t> LatticePainter::SlotsOfColours(const ColourScheme& scheme) {
    std::vector<std::size_t> slots(128);
    for (int c = 0; c < 128; ++c)
        slots[static_cast<std::size_t>(c)] =
            static_cast<std::size_t>(scheme.Index(static_cast<std::int8_t>(c)));
    return slots;
}

std::vector<std::pair<std::int64_t, std::int64_t>> LatticePainter::RunsToDraw(
    bool values, int textReach, const LatticeLayout& layout, const LatticeGeometry& geometry,
    const LogicalRect& visible) {
    if (!values) return VisibleRuns(layout, geometry, visible);
    const std::int64_t reach = std::int64_t{textReach} + geometry.u() + geometry.d;
    const auto clamp = [](std::int64_t v) {
        return static_cast<int>(
            std::clamp<std::int64_t>(v, -Surface::kEveryRow, Surface::kEveryRow));
    };
    LogicalRect wider = visible;
    wider.bottom = clamp(visible.bottom - reach);
    wider.top = clamp(visible.top + reach);
    return VisibleRuns(layout, geometry, wider);
}

std::vector<std::pair<std::int64_t, std::int64_t>> LatticePainter::VisibleRuns(
    const LatticeLayout& layout, const LatticeGeometry& geometry, const LogicalRect& visible) {
    // The points of lattice row j lie between the rows' lowest and highest y, both growing
    // with j: the rows with a point in [bottom, top] are found by bisection.
    auto low = [&](std::int32_t j) {
        return std::min(geometry.Point(0, j).y, geometry.Point(1, j).y);
    };
    auto high = [&](std::int32_t j) {
        return std::max(geometry.Point(0, j).y, geometry.Point(1, j).y);
    };
    const std::int32_t rows = layout.N() + 2;
    std::int32_t a = 0, b = rows;  // first row whose highest point reaches visible.bottom
    while (a < b) {
        const std::int32_t m = a + (b - a) / 2;
        if (high(m) < visible.bottom)
            a = m + 1;
        else
            b = m;
    }
    const std::int32_t first = a;
    a = 0, b = rows;  // first row whose lowest point lies above visible.top
    while (a < b) {
        const std::int32_t m = a + (b - a) / 2;
        if (low(m) <= visible.top)
            a = m + 1;
        else
            b = m;
    }
    const std::int32_t end = a;  // rows [first, end) have points in visible's rows
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
    auto add = [&runs](std::int64_t from, std::int64_t to, std::int64_t lo, std::int64_t hi) {
        from = std::max(from, lo);
        to = std::min(to, hi);
        if (from < to) runs.emplace_back(from, to);
    };
    const std::int64_t count = layout.Count();
    if (!layout.Bonds()) {
        add(std::int64_t{first} * layout.RowWidth(), std::int64_t{end} * layout.RowWidth(), 0,
            count);
        return runs;
    }
    const std::int64_t cross = layout.FirstCrossBond();
    add(std::int64_t{first} * layout.HorizontalPerRow(),
        std::int64_t{end} * layout.HorizontalPerRow(), 0, cross);
    // A crossing bond of row q joins rows q and q + 1.
    add(cross + std::int64_t{first - 1} * layout.CrossPerRow(),
        cross + std::int64_t{end} * layout.CrossPerRow(), cross, count);
    return runs;
}

std::string LatticePainter::Caption(const CZorviDoc& doc, const ViewSettings& settings) {
    std::string s;
    if (const LatticeFacts* f = FindFacts(doc.params.Kind())) (s += f->caption) += ", ";
    char buf[400];
    std::snprintf(buf, sizeof buf, "Coordinate: 0 - %d, ", doc.params.N());
    s += buf;
    s += doc.params.IsBond() ? "Bond percolation" : "Site percolation";
    if (settings.ShowProbability() != 0) {
        const int f = settings.ShowProbabilityFactor();
        if (f == 2) {
            s += " (0 or 1)";
        } else if (f != 1) {
            std::snprintf(buf, sizeof buf, " (1 - %d)", f);
            s += buf;
        }
    } else {
        std::snprintf(buf, sizeof buf, "; open <= %f", doc.params.P());
        s += buf;
    }
    return s;
}

void LatticePainter::DrawCaption(Surface& surface, const CZorviDoc& doc,
                                 const ViewSettings& settings, const LatticeGeometry& geometry) {
    surface.SetTextAlign(TextAlign::LeftTop);
    const int y = static_cast<int>(geometry.H * 1.3);
    const BkMode kept = surface.SetBkMode(BkMode::Transparent);
    surface.TextOut(geometry.u() / 2, y, Caption(doc, settings));
    surface.SetBkMode(kept);
}

}  // namespace zorvi
