#include <gtest/gtest.h>

#include "render/LatticeGeometry.h"

using namespace zorvi;

namespace {

struct SizeCase {
    int n, kind, L;
    int d, u, W, H;
};

// Worked values of the size and point computations, and a few more computed by hand.
const SizeCase kSizes[] = {
    {25, 0, 10, 4, 40, 1042, 1042},
    {25, 1, 10, 4, 40, 1042, 1042},
    {25, 2, 10, 4, 40, 1062, 916},
    {25, 3, 10, 4, 40, 1839, 1564},
    {10, 0, 10, 10, 100, 1102, 1102},
    {10, 2, 10, 10, 100, 1152, 985},   // 1000+150+2; 115+866+4
    {10, 3, 10, 10, 100, 1995, 1654},  // 173+1818+4; 1650+4
    {1000, 0, 10, 1, 10, 10012, 10012},
    {1000, 1, 10, 1, 10, 10012, 10012},
    {1000, 2, 10, 1, 10, 10017, 8675},
    {1000, 3, 10, 1, 10, 17349, 15019},
    {1, 0, 1, 500, 500, 1002, 1002},  // 1 x 2 x d >= 1000 at d = 500
    {99, 0, 10, 1, 10, 1002, 1002},   // 10 x 100 = 1000, not below: d stays 1
    {98, 0, 10, 2, 20, 1982, 1982},
    {25, 0, 0, 39, 39, 1016, 1016},  // UnitLength 0 taken as 1: 26 d >= 1000 at d = 39
    {25, 0, -5, 39, 39, 1016, 1016},
    {50, 2, 7, 3, 21, 1083, 937},   // trunc(1050+31.5)+2; 24+909+4
    {50, 3, 7, 3, 21, 1876, 1610},  // 36+1836+4; trunc(51 x 1.5 x 21)+4
    // The truncation follows the written order of the products. In doubles 100 x 0.866 lies
    // just below 86.6, so (100 x 0.866) x 45 lies just below 3897 and truncates to 3896, where
    // 100 x (0.866 x 45) and (100 x 45) x 0.866 give 3897: H = 51 + 3896 + 4, not 3952.
    {100, 2, 45, 1, 45, 4569, 3951},  // trunc(4500+67.5)+2
};

}  // namespace

TEST(Geometry, SizeTable) {
    for (const SizeCase& c : kSizes) {
        LatticeGeometry g;
        g.Compute(c.n, static_cast<LatticeKind>(c.kind), c.L);
        SCOPED_TRACE("N=" + std::to_string(c.n) + " kind=" + std::to_string(c.kind) +
                     " L=" + std::to_string(c.L));
        EXPECT_EQ(g.d, c.d);
        EXPECT_EQ(g.u(), c.u);
        EXPECT_EQ(g.W, c.W);
        EXPECT_EQ(g.H, c.H);
    }
}

TEST(Geometry, UnknownKindKeepsSizeAndPutsPointsAtOrigin) {
    LatticeGeometry g;
    g.Compute(25, kSquare, 10);
    g.Compute(10, static_cast<LatticeKind>(7), 10);
    EXPECT_EQ(g.W, 1042);
    EXPECT_EQ(g.H, 1042);
    EXPECT_EQ(g.d, 10);
    EXPECT_EQ(g.Point(3, 4), (LatticePoint{0, 0}));
}

struct PointCase {
    int kind, i, j;
    LatticePoint p;
};

TEST(Geometry, PointTable) {
    // u = 40 (N = 25, L = 10), worked by hand.
    const PointCase cases[] = {
        {0, 0, 0, {21, 21}},
        {0, 25, 25, {1021, 1021}},
        {1, 25, 25, {1021, 1021}},
        {2, 0, 0, {21, 25}},
        {2, 1, 0, {61, 25}},
        {2, 0, 1, {41, 59}},
        {2, 0, 2, {21, 25 + 69}},  // trunc(80 x 0.866) = 69
        {3, 0, 0, {36, 42}},
        {3, 1, 0, {71, 22}},
        {3, 0, 1, {36, 82}},
        {3, 1, 1, {71, 102}},
        {3, 2, 0, {105, 42}},
        {3, 1, 2, {71, 162 - 20}},   // (2 + 1 + 1) x 40 + 2 = 162, odd i, even j
        {3, 3, 3, {140, 202 + 20}},  // trunc(3 x 34.64 + 34.64) = 138 + 2; (3+1+1) x 40 + 2 + 20
    };
    for (const PointCase& c : cases) {
        LatticeGeometry g;
        g.Compute(25, static_cast<LatticeKind>(c.kind), 10);
        SCOPED_TRACE("kind=" + std::to_string(c.kind) + " (" + std::to_string(c.i) + "," +
                     std::to_string(c.j) + ")");
        EXPECT_EQ(g.Point(c.i, c.j), c.p);
    }
}

TEST(Geometry, LastPointsOfLargeLattices) {
    LatticeGeometry g;
    g.Compute(1000, kSquare, 10);
    EXPECT_EQ(g.Point(1000, 1000), (LatticePoint{10006, 10006}));
    g.Compute(1000, kHoneycomb, 10);
    const LatticePoint p = g.Point(2001, 1000);
    EXPECT_LT(p.x, g.W);
    EXPECT_LT(p.y, g.H);
}

TEST(Geometry, HugeUnitLengthSaturates) {
    LatticeGeometry g;
    g.Compute(10000, kHoneycomb, 2000000000);
    EXPECT_EQ(g.d, 1);
    EXPECT_GT(g.W, 0);
    EXPECT_GT(g.H, 0);
}
