#include <gtest/gtest.h>

#include <cmath>

#include "engine/lattice/LatticeLayout.h"
#include "engine/lattice/SimulationParameters.h"
#include "render/ElementLocator.h"
#include "render/LatticeGeometry.h"

using namespace zorvi;

namespace {

// The picture point an element is drawn at: a site's point, the middle of a bond's line.
void Centre(const LatticeGeometry& g, const LatticeLayout& layout, std::int64_t e, double& x,
            double& y, double& dirX, double& dirY) {
    if (!layout.Bonds()) {
        std::int32_t i, j;
        layout.SiteAt(e, i, j);
        const LatticePoint p = g.Point(i, j);
        x = p.x, y = p.y, dirX = 1, dirY = 0;
        return;
    }
    std::int32_t x1, y1, x2, y2;
    layout.BondEnds(e, x1, y1, x2, y2);
    const LatticePoint a = g.Point(x1, y1), b = g.Point(x2, y2);
    x = (a.x + b.x) / 2.0, y = (a.y + b.y) / 2.0;
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    dirX = (b.x - a.x) / len, dirY = (b.y - a.y) / len;
}

}  // namespace

// Every element of every lattice is found where it is drawn, also a little off its centre,
// from fit-mode sizes (large u) down to a small fixed unit.
TEST(ElementLocator, FindsEveryElementWhereItIsDrawn) {
    for (LatticeKind kind : kLatticeKinds)
        for (bool bonds : {false, true})
            for (auto [n, unit] : {std::pair{6, 1}, std::pair{60, 5}, std::pair{400, 1}}) {
                SCOPED_TRACE(::testing::Message() << kind << (bonds ? " bonds " : " sites ") << n);
                LatticeGeometry g;
                g.Compute(n, kind, unit);
                const LatticeLayout layout(kind, n, bonds);
                const double u = g.u();
                const std::int64_t step = layout.Count() > 5000 ? 37 : 1;
                for (std::int64_t e = 0; e < layout.Count(); e += step) {
                    double x, y, dx, dy;
                    Centre(g, layout, e, x, y, dx, dy);
                    ASSERT_EQ(ElementLocator::ElementAt(g, layout, x, y), e);
                    // Off the centre: across a bond's line, or diagonally off a site's point.
                    const double off = bonds ? 0.2 * u : 0.28 * u;
                    const double ox = bonds ? -dy : 0.7071, oy = bonds ? dx : 0.7071;
                    if (u >= 6) {
                        ASSERT_EQ(ElementLocator::ElementAt(g, layout, x + off * ox, y + off * oy),
                                  e);
                        ASSERT_EQ(ElementLocator::ElementAt(g, layout, x - off * ox, y - off * oy),
                                  e);
                    }
                }
            }
}

// A table of points outside every element: beyond the picture's edges and far out.
TEST(ElementLocator, NothingOutsideTheLattice) {
    for (LatticeKind kind : kLatticeKinds)
        for (bool bonds : {false, true}) {
            LatticeGeometry g;
            g.Compute(10, kind, 1);
            const LatticeLayout layout(kind, 10, bonds);
            const double u = g.u();
            const struct {
                double x, y;
            } outside[] = {{-1.5 * u, -1.5 * u},
                           {g.W + 1.5 * u, g.H / 2.0},
                           {g.W / 2.0, g.H + 1.5 * u},
                           {g.W / 2.0, -1.5 * u},
                           {-1e12, 1e12},
                           {1e300, -1e300}};
            for (const auto& p : outside)
                EXPECT_EQ(ElementLocator::ElementAt(g, layout, p.x, p.y), -1)
                    << kind << " " << bonds << " " << p.x << "," << p.y;
        }
    EXPECT_EQ(ElementLocator::ElementAt(LatticeGeometry{}, LatticeLayout{}, 0, 0), -1);
}
