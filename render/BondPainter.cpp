#include "BondPainter.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "CZorviDoc.h"
#include "ColourScheme.h"
#include "LatticeGeometry.h"
#include "LatticePainter.h"
#include "StatusReporter.h"
#include "Surface.h"
#include "ViewSettings.h"

namespace zorvi {

namespace {

// trunc towards zero, saturating at the int range (a factor from an edited store may be huge).
int TruncInt(double v) {
    if (!(v > -2147483648.0)) return INT_MIN;
    if (v >= 2147483647.0) return INT_MAX;
    return static_cast<int>(v);
}

}  // namespace

std::string ValueText(double value, int factor) {
    if (factor == 2) return std::to_string(TruncInt(value * 2));
    if (factor != 1) return std::to_string(TruncInt(factor * value + 1));
    // "%0.3f" without printf, which costs more than the rest of a value's drawing, where the
    // rounding is plain: value x 1000 lies well away from a half (its error is far below 1e-9).
    const double scaled = value * 1000;
    if (!std::signbit(value) && scaled < 1e9) {
        const double whole = std::floor(scaled);
        const double part = scaled - whole;
        if (std::fabs(part - 0.5) > 1e-6) {
            const auto k = static_cast<std::int64_t>(whole) + (part > 0.5 ? 1 : 0);
            std::string text = std::to_string(k / 1000);
            const auto thousandths = static_cast<int>(k % 1000);
            text += '.';
            text += static_cast<char>('0' + thousandths / 100);
            text += static_cast<char>('0' + thousandths / 10 % 10);
            text += static_cast<char>('0' + thousandths % 10);
            return text;
        }
    }
    char buf[512];
    std::snprintf(buf, sizeof buf, "%0.3f", value);
    return buf;
}

void BondPainter::Draw(Surface& surface, const CZorviDoc& doc, const ViewSettings& settings,
                       const LatticeGeometry& geometry, StatusReporter* status,
                       const std::vector<Rgb>* passColours) {
    if (!doc.ready || (doc.sites.empty() && doc.bonds.empty())) return;
    const LogicalRect visible = surface.ClipBox();

    const ColourScheme scheme(settings.ColorMode());
    const std::vector<Rgb> schemeColours = passColours ? *passColours : scheme.PassColours();
    const Emphasis& emphasis = settings.emphasis;
    const std::vector<Rgb> colours = emphasis.Palette(schemeColours);
    const std::size_t n = schemeColours.size();
    const int d = geometry.d;
    std::vector<Surface::Pen> pens;
    pens.reserve(colours.size());
    for (Rgb c : colours) pens.push_back(surface.CreatePen(PenKind::GeometricRound, d, c));
    const Surface::Pen valuePen = surface.CreatePen(PenKind::GeometricRound, d, kGridGray);
    const Surface::Pen kept = surface.SelectPen(pens[0]);

    if (status) status->ResetProgress();
    const Lattice& lattice = doc.lattice();
    const LatticeLayout& layout = lattice.Layout();
    const std::int64_t count = doc.elementCount;
    const bool values = settings.ShowProbability() != 0;
    const int factor = settings.ShowProbabilityFactor();

    const auto runs = LatticePainter::RunsToDraw(values, count, layout, geometry, visible);
    const std::vector<std::size_t> slotOf = LatticePainter::SlotsOfColours(scheme);
    const bool emphasised = emphasis.Active();
    // The lines of a colour picture go to the surface in batches, in drawing order.
    constexpr std::size_t kBatch = 512;
    std::vector<Surface::Pen> batchPens;
    std::vector<LatticePoint> batchEnds;
    batchPens.reserve(kBatch);
    batchEnds.reserve(2 * kBatch);
    auto flush = [&] {
        surface.Lines(batchPens.data(), batchEnds.data(), batchPens.size());
        batchPens.clear();
        batchEnds.clear();
    };
    LatticePainter::ForElements(
        layout, runs, values ? nullptr : lattice.States(), status,
        [&](std::int64_t k, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
            // Closed bonds are left out unless values are shown; a site array drawn as bonds has
            // both ends on the site.
            const LatticePoint p1 = geometry.Point(x1, y1);
            const LatticePoint p2 = geometry.Point(x2, y2);
            if (values) {
                surface.SelectPen(valuePen);
                surface.Line(p1, p2);
                const double value = lattice.Value(k);
                if (!(value > 1.0)) {
                    surface.SetTextAlign(TextAlign::BaselineCentre);
                    surface.TextOut((p1.x + p2.x) / 2, (p1.y + p2.y - d) / 2,
                                    ValueText(value, factor));
                }
                return;
            }
            if (!visible.Contains(p1) && !visible.Contains(p2)) return;
            const std::size_t index = slotOf[static_cast<std::size_t>(lattice.Colour(k))];
            batchPens.push_back(pens[emphasised ? emphasis.Slot(k, index, n) : index]);
            batchEnds.push_back(p1);
            batchEnds.push_back(p2);
            if (batchPens.size() == kBatch) flush();
        });
    flush();

    if (status) status->ResetProgress();
    surface.SelectPen(kept);
    for (Surface::Pen p : pens) surface.DeletePen(p);
    surface.DeletePen(valuePen);
}

}  // namespace zorvi
