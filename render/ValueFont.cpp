#include "ValueFont.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "BondPainter.h"
#include "LatticeGeometry.h"
#include "SitePainter.h"
#include "Surface.h"
#include "engine/lattice/LatticeLayout.h"

namespace zorvi {

namespace {

// The widest value text the factor gives in the surface's current font: every digit of the
// longest texts replaced by each digit in turn (fonts may give digits different widths).
int WidestValueText(Surface& surface, int factor) {
    int widest = 0;
    for (double v : {0.0, 0.5, 0.9999999}) {
        const std::string text = ValueText(v, factor);
        for (char digit = '0'; digit <= '9'; ++digit) {
            std::string t = text;
            for (char& c : t)
                if (c >= '0' && c <= '9') c = digit;
            widest = std::max(widest, surface.TextWidth(t));
        }
    }
    return widest;
}

}  // namespace

bool ValueFont::Fits(const LatticeGeometry& geometry, bool bonds, int width, int gap, int height) {
    // The texts' anchors over a patch of the lattice away from its edges: the points depend
    // on the unit length alone, so a small layout of the same kind has the same neighbours.
    constexpr int kN = 12, kLow = 2, kHigh = 9;
    const LatticeLayout layout(geometry.kind(), kN, bonds);
    if (!layout.Valid()) return true;
    struct Anchor {
        int x, y;
    };
    std::vector<Anchor> anchors;
    const int d = geometry.d;
    const int e = geometry.e();
    auto inside = [&](std::int32_t x, std::int32_t y) {
        return x >= kLow && y >= kLow && y <= kHigh && x <= 2 * kHigh + 2;
    };
    for (std::int64_t k = 0; k < layout.Count(); ++k) {
        if (bonds) {
            std::int32_t x1, y1, x2, y2;
            layout.BondEnds(k, x1, y1, x2, y2);
            if (!inside(x1, y1) || !inside(x2, y2)) continue;
            const LatticePoint p1 = geometry.Point(x1, y1), p2 = geometry.Point(x2, y2);
            anchors.push_back({(p1.x + p2.x) / 2, (p1.y + p2.y - d) / 2});
        } else {
            std::int32_t x, y;
            layout.SiteAt(k, x, y);
            if (!inside(x, y)) continue;
            const LatticePoint p = geometry.Point(x, y);
            anchors.push_back({p.x, p.y - e / 2});
            // A site's text stays between the sides of its face, or the neighbours' faces,
            // drawn later, cut it.
            const LogicalRect cell = SitePainter::OwnCell(geometry.kind(), p, e, x, y);
            if (p.x - width / 2 < cell.left || p.x - width / 2 + width > cell.right) return false;
        }
    }
    width += gap;
    // Cells of one size at anchors whose differences are (dx, dy) overlap when both are
    // smaller than the cell's sides.
    for (std::size_t i = 0; i < anchors.size(); ++i)
        for (std::size_t j = i + 1; j < anchors.size(); ++j)
            if (std::abs(anchors[i].x - anchors[j].x) < width &&
                std::abs(anchors[i].y - anchors[j].y) < height)
                return false;
    return true;
}

int ValueFont::Choose(Surface& surface, const LatticeGeometry& geometry, bool bonds, int factor) {
    const int usual = surface.DefaultFontPixels();
    const int least = surface.LegibleFontPixels();
    if (usual <= 0 || least <= 0) return kDefault;
    auto apart = [&] {
        const int w = WidestValueText(surface, factor);
        // Texts side by side stay apart by a space at least, or they read as one number.
        const int gap = surface.TextWidth(" ");
        const int h = surface.TextHeight();
        if (w >= Surface::kEveryRow || gap >= Surface::kEveryRow || h >= Surface::kEveryRow)
            return true;
        return Fits(geometry, bonds, w, gap, h);
    };
    if (apart()) return kDefault;
    // The largest smaller size whose texts keep apart (smaller fonts take less room).
    const int kept = surface.SelectFontPixels(0);
    int lo = least, hi = usual - 1, found = kGrey;
    while (lo <= hi) {
        const int m = lo + (hi - lo) / 2;
        surface.SelectFontPixels(m);
        if (apart()) {
            found = m;
            lo = m + 1;
        } else {
            hi = m - 1;
        }
    }
    surface.SelectFontPixels(kept);
    return found;
}

int ValueFont::Level(double value) {
    const int level = static_cast<int>(value * kLevels);
    return std::clamp(level, 0, kLevels - 1);
}

Rgb ValueFont::Grey(int level) {
    // The middle of the level's range of values, from light (224) to black.
    const double v = (level + 0.5) / kLevels;
    const auto g = static_cast<unsigned char>(224.0 * (1.0 - v) + 0.5);
    return {g, g, g};
}

}  // namespace zorvi
