#include <gtest/gtest.h>

#include "render/GridPainter.h"
#include "render/LatticeGeometry.h"
#include "tests/support/RecordingSurface.h"

using namespace zorvi;
using Op = RecordingSurface::Op;

namespace {

// The grid as a list of strokes: every line (MoveTo + LineTo) and polyline as its lattice
// point sequence, in drawing order.
struct Grid {
    std::vector<std::vector<LatticePoint>> strokes;
    RecordingSurface surface;
    LatticeGeometry g;

    Grid(int n, int k) {
        const auto kind = static_cast<LatticeKind>(k);
        g.Compute(n, kind, 10);
        GridPainter::Draw(surface, n, kind, g);
        LatticePoint from{};
        for (const auto& c : surface.Calls()) {
            if (c.op == Op::MoveTo) from = c.points[0];
            if (c.op == Op::LineTo) strokes.push_back({from, c.points[0]});
            if (c.op == Op::Polyline) strokes.push_back(c.points);
        }
    }
    std::vector<LatticePoint> P(std::initializer_list<std::pair<int, int>> ij) const {
        std::vector<LatticePoint> r;
        for (auto [i, j] : ij) r.push_back(g.Point(i, j));
        return r;
    }
};

}  // namespace

TEST(Grid, Steps) {
    const std::pair<int, int> cases[] = {{1, 1},    {20, 1},   {21, 3},   {50, 3},    {51, 20},
                                         {200, 20}, {201, 50}, {500, 50}, {501, 100}, {10000, 100}};
    for (auto [n, s] : cases) EXPECT_EQ(GridPainter::Step(n), s) << n;
}

TEST(Grid, PenIsThinGrayMadeAndReleasedPerCall) {
    Grid grid(5, 0);
    ASSERT_EQ(grid.surface.PensCreated(), 1);
    const auto& pen = grid.surface.PenOf(1);
    EXPECT_EQ(pen.kind, PenKind::Solid);
    EXPECT_EQ(pen.width, 1);
    EXPECT_EQ(pen.colour, (Rgb{192, 192, 192}));
    for (const auto& c : grid.surface.Calls()) EXPECT_EQ(c.pen, 1);
    EXPECT_EQ(grid.surface.SelectedPen(), Surface::kDefaultPen);
    EXPECT_EQ(grid.surface.LiveObjects(), 0);
}

TEST(Grid, SquareSegmentsForTheSpecSizes) {
    struct Case {
        int n;
        std::vector<int> lines;  // the c (and r) values
        bool border;
    };
    const Case cases[] = {
        {20, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, false},
        {21, {0, 3, 6, 9, 12, 15, 18, 21}, false},
        {22, {0, 3, 6, 9, 12, 15, 18, 21}, true},
        {600, {0, 100, 200, 300, 400, 500, 600}, false},
        {650, {0, 100, 200, 300, 400, 500, 600}, true},
    };
    for (int kind : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("N=" + std::to_string(c.n) + " kind=" + std::to_string(kind));
            Grid grid(c.n, kind);
            std::vector<std::vector<LatticePoint>> want;
            for (int x : c.lines) want.push_back(grid.P({{x, 0}, {x, c.n}}));
            for (int y : c.lines) want.push_back(grid.P({{0, y}, {c.n, y}}));
            if (c.border) want.push_back(grid.P({{0, c.n}, {c.n, c.n}, {c.n, 0}}));
            EXPECT_EQ(grid.strokes, want);
        }
    }
}

TEST(Grid, TriangularLargeStepHasNoDiagonals) {
    Grid grid(25, 2);
    std::vector<std::vector<LatticePoint>> want;
    auto column = [&](int c) {
        std::vector<LatticePoint> p;
        for (int j = 0; j <= 25; ++j) p.push_back(grid.g.Point(c, j));
        want.push_back(p);
    };
    for (int c = 0; c <= 24; c += 3) column(c);
    column(25);
    for (int r = 0; r <= 24; r += 3) want.push_back(grid.P({{0, r}, {25, r}}));
    want.push_back(grid.P({{0, 25}, {25, 25}}));
    EXPECT_EQ(grid.strokes, want);
}

TEST(Grid, TriangularStepOneHasTheDiagonalZigzags) {
    Grid grid(2, 2);
    const std::vector<std::vector<LatticePoint>> want = {
        grid.P({{0, 0}, {0, 1}, {0, 2}}),
        grid.P({{1, 0}, {1, 1}, {1, 2}}),
        grid.P({{2, 0}, {2, 1}, {2, 2}}),
        grid.P({{2, 0}, {2, 1}, {2, 2}}),                          // column N, always
        grid.P({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}),  // row 0, even
        grid.P({{0, 2}, {0, 1}, {1, 2}, {1, 1}, {2, 2}, {2, 1}}),  // row 1, odd
        grid.P({{0, 0}, {2, 0}}),
        grid.P({{0, 1}, {2, 1}}),
        grid.P({{0, 2}, {2, 2}}),
        grid.P({{0, 2}, {2, 2}}),  // row N, always
    };
    EXPECT_EQ(grid.strokes, want);
}

TEST(Grid, HoneycombColumnPairsAndRows) {
    Grid small(2, 3);
    const std::vector<std::vector<LatticePoint>> want = {
        small.P({{1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 2}, {0, 2}}),
        small.P({{3, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 2}, {2, 2}}),
        small.P({{5, 0}, {4, 0}, {4, 1}, {5, 1}, {5, 2}, {4, 2}}),
        small.P({{5, 0}, {4, 0}, {4, 1}, {5, 1}, {5, 2}, {4, 2}}),  // k = 2N, always
        small.P({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}),
        small.P({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}),
        small.P({{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}),
        small.P({{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}),  // row N, always
    };
    EXPECT_EQ(small.strokes, want);

    Grid big(600, 3);
    ASSERT_EQ(big.strokes.size(),
              16u);  // pairs 0, 200, ..., 1200 and 1200 again; rows 0..600 and 600
    const int starts[] = {0, 200, 400, 600, 800, 1000, 1200, 1200};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(big.strokes[static_cast<std::size_t>(k)].size(), 2u + 2u * 600u);
        EXPECT_EQ(big.strokes[static_cast<std::size_t>(k)][1], big.g.Point(starts[k], 0));
    }
    const int rows[] = {0, 100, 200, 300, 400, 500, 600, 600};
    for (int k = 0; k < 8; ++k) {
        const auto& s = big.strokes[static_cast<std::size_t>(8 + k)];
        ASSERT_EQ(s.size(), 1202u);
        EXPECT_EQ(s.front(), big.g.Point(0, rows[k]));
        EXPECT_EQ(s.back(), big.g.Point(1201, rows[k]));
    }
}

TEST(Grid, CarpetEqualsSquareAndUnknownKindDrawsNothing) {
    Grid square(40, 0), carpet(40, 1);
    EXPECT_EQ(square.strokes, carpet.strokes);
    Grid none(40, 5);
    EXPECT_TRUE(none.strokes.empty());
}
