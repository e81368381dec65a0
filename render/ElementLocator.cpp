#include "ElementLocator.h"

#include <algorithm>
#include <cmath>

#include "LatticeGeometry.h"
#include "engine/labelling/ClusterFinder.h"
#include "engine/lattice/LatticeLayout.h"

namespace zorvi {

namespace {

double SquaredDistanceToSegment(double px, double py, LatticePoint a, LatticePoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double cx = a.x + t * dx - px, cy = a.y + t * dy - py;
    return cx * cx + cy * cy;
}

}  // namespace

std::int64_t ElementLocator::ElementAt(const LatticeGeometry& geometry, const LatticeLayout& layout,
                                       double x, double y) {
    if (!layout.Valid()) return -1;
    const double u = std::max(1, geometry.u());
    const int n = layout.N();
    const int lastColumn = layout.RowWidth() - 1;
    // The lattice coordinates near (x, y), from the placement rules turned round; the exact
    // points are then compared in a small window around them.
    double ci = 0, cj = 0;
    switch (ShapeOf(layout.Kind())) {
        case kTriangular:
            cj = (y - u / 1.732 - 2) / (u * 0.866);
            ci = (x - u / 2 - 1) / u;
            break;
        case kHoneycomb:
            ci = (x - 2) / (u * 0.866) - 1;
            cj = ((y - 2) / u - 1) / 1.5;
            break;
        default:
            ci = (x - u / 2 - 1) / u;
            cj = (y - u / 2 - 1) / u;
            break;
    }
    const double limit = 1e9;
    const int i0 = static_cast<int>(std::floor(std::clamp(ci, -limit, limit)));
    const int j0 = static_cast<int>(std::floor(std::clamp(cj, -limit, limit)));
    const int iLo = std::max(0, i0 - 2), iHi = std::min(lastColumn, i0 + 3);
    const int jLo = std::max(0, j0 - 2), jHi = std::min(n, j0 + 3);

    std::int64_t best = -1;
    double bestDistance = 0;
    auto consider = [&](std::int64_t element, double distance) {
        if (element < 0) return;
        if (best < 0 || distance < bestDistance || (distance == bestDistance && element < best)) {
            best = element;
            bestDistance = distance;
        }
    };
    for (int j = jLo; j <= jHi; ++j) {
        for (int i = iLo; i <= iHi; ++i) {
            const LatticePoint p = geometry.Point(i, j);
            if (!layout.Bonds()) {
                const double dx = p.x - x, dy = p.y - y;
                consider(layout.SitePosition(i, j), dx * dx + dy * dy);
                continue;
            }
            std::int32_t nx[6], ny[6];
            const int count = ClusterFinder::Neighbours(layout, i, j, nx, ny);
            for (int k = 0; k < count; ++k) {
                const LatticePoint q = geometry.Point(nx[k], ny[k]);
                consider(ClusterFinder::BondBetween(layout, i, j, nx[k], ny[k]),
                         SquaredDistanceToSegment(x, y, p, q));
            }
        }
    }
    const double reach = layout.Bonds() ? u / 2 : u;
    if (best < 0 || bestDistance > reach * reach) return -1;
    return best;
}

}  // namespace zorvi
