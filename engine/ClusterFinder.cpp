#include "ClusterFinder.h"

#include <algorithm>
#include <deque>

#include "ElementSet.h"
#include "Lattice.h"
#include "LatticeLayout.h"
#include "SimulationParameters.h"

namespace zorvi {

namespace {

// Calls f(x', y') for every lattice point joined to (x, y): four neighbours on the square
// and carpet lattices, six on the triangular one (its odd rows sit half a step to the right),
// three on the honeycomb (up or down by the parity of x + y).
template <class F>
void ForNeighbours(int kind, int n, int x, int y, F&& f) {
    if (kind == kHoneycomb) {
        if (x > 0) f(x - 1, y);
        if (x < 2 * n + 1) f(x + 1, y);
        if ((x + y) % 2 == 1 && y > 0) f(x, y - 1);
        if ((x + y) % 2 == 0 && y < n) f(x, y + 1);
        return;
    }
    if (x > 0) f(x - 1, y);
    if (x < n) f(x + 1, y);
    if (y > 0) f(x, y - 1);
    if (y < n) f(x, y + 1);
    if (kind != kTriangular) return;
    const int dx = y % 2 == 1 ? 1 : -1;  // the diagonal neighbours' side
    const int xd = x + dx;
    if (xd < 0 || xd > n) return;
    if (y > 0) f(xd, y - 1);
    if (y < n) f(xd, y + 1);
}

enum : unsigned { kBottom = 1, kTop = 2, kLeft = 4, kRight = 8 };

struct Walk {
    const Lattice& lattice;
    const LatticeLayout& layout;
    int kind;
    int n;
    int lastColumn;

    explicit Walk(const Lattice& l)
        : lattice(l),
          layout(l.Layout()),
          kind(l.Layout().Kind()),
          n(l.Layout().N()),
          lastColumn(l.Layout().RowWidth() - 1) {}

    unsigned Edges(int x, int y) const {
        return (y == 0 ? kBottom : 0u) | (y == n ? kTop : 0u) | (x == 0 ? kLeft : 0u) |
               (x == lastColumn ? kRight : 0u);
    }

    // Calls f(j) for every element next to element i (open or not).
    template <class F>
    void ForElementNeighbours(std::int64_t i, F&& f) const {
        if (!layout.Bonds()) {
            std::int32_t x, y;
            layout.SiteAt(i, x, y);
            ForNeighbours(kind, n, x, y, [&](int nx, int ny) { f(layout.SitePosition(nx, ny)); });
            return;
        }
        std::int32_t ends[4];
        layout.BondEnds(i, ends[0], ends[1], ends[2], ends[3]);
        for (int e = 0; e < 4; e += 2) {
            const int x = ends[e], y = ends[e + 1];
            ForNeighbours(kind, n, x, y, [&](int nx, int ny) {
                const std::int64_t b = ClusterFinder::BondBetween(layout, x, y, nx, ny);
                if (b >= 0 && b != i) f(b);
            });
        }
    }

    unsigned ElementEdges(std::int64_t i) const {
        if (!layout.Bonds()) {
            std::int32_t x, y;
            layout.SiteAt(i, x, y);
            return Edges(x, y);
        }
        std::int32_t x1, y1, x2, y2;
        layout.BondEnds(i, x1, y1, x2, y2);
        return Edges(x1, y1) | Edges(x2, y2);
    }

    // Walks the open cluster of start, adding its elements to seen (start must be open and
    // not in seen yet). Returns the element count; edges collects the sides it touches.
    std::int64_t Flood(std::int64_t start, ElementSet& seen, unsigned& edges) const {
        std::deque<std::int64_t> front{start};
        seen.Set(start);
        std::int64_t size = 0;
        edges = 0;
        while (!front.empty()) {
            const std::int64_t i = front.front();
            front.pop_front();
            ++size;
            edges |= ElementEdges(i);
            ForElementNeighbours(i, [&](std::int64_t j) {
                if (lattice.IsOpen(j) && seen.Add(j)) front.push_back(j);
            });
        }
        return size;
    }
};

bool Vertical(unsigned e) {
    return (e & (kBottom | kTop)) == (kBottom | kTop);
}
bool Horizontal(unsigned e) {
    return (e & (kLeft | kRight)) == (kLeft | kRight);
}

}  // namespace

int ClusterFinder::Neighbours(const LatticeLayout& layout, std::int32_t x, std::int32_t y,
                              std::int32_t nx[6], std::int32_t ny[6]) {
    int count = 0;
    ForNeighbours(layout.Kind(), layout.N(), x, y, [&](int a, int b) {
        nx[count] = a;
        ny[count] = b;
        ++count;
    });
    return count;
}

std::int64_t ClusterFinder::BondBetween(const LatticeLayout& layout, std::int32_t x1,
                                        std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    if (!layout.Bonds()) return -1;
    if (y1 == y2) {
        if (x1 - x2 != 1 && x2 - x1 != 1) return -1;
        return std::int64_t{y1} * layout.HorizontalPerRow() + std::min(x1, x2);
    }
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y2 != y1 + 1) return -1;
    const std::int64_t row = layout.FirstCrossBond() + std::int64_t{y1} * layout.CrossPerRow();
    switch (layout.Kind()) {
        case kHoneycomb:
            if (x1 != x2 || (x1 + y1) % 2 != 0) return -1;
            return row + (x1 - y1 % 2) / 2;
        case kTriangular:
            if (x1 == x2) return row + 2 * x1;
            // Odd rows rise to the right, even rows to the left.
            if (y1 % 2 == 1 ? x2 != x1 + 1 : x2 != x1 - 1) return -1;
            return row + 2 * std::min(x1, x2) + 1;
        default:
            return x1 == x2 ? row + x1 : -1;
    }
}

ClusterInfo ClusterFinder::Find(const Lattice& lattice, std::int64_t i, ElementSet& members) {
    members.Reset(lattice.Count());
    ClusterInfo info;
    if (i < 0 || i >= lattice.Count() || !lattice.IsOpen(i)) return info;
    const Walk walk(lattice);
    unsigned edges = 0;
    info.size = walk.Flood(i, members, edges);
    info.spansVertically = Vertical(edges);
    info.spansHorizontally = Horizontal(edges);
    return info;
}

SpanningInfo ClusterFinder::MarkSpanning(const Lattice& lattice, ElementSet& mask) {
    SpanningInfo result;
    mask.Reset(lattice.Count());
    if (lattice.Empty()) return result;
    const Walk walk(lattice);
    ElementSet seen;
    seen.Reset(lattice.Count());
    auto start = [&](std::int64_t i) {
        if (!lattice.IsOpen(i) || seen.Test(i)) return;
        unsigned edges = 0;
        walk.Flood(i, seen, edges);
        if (!Vertical(edges) && !Horizontal(edges)) return;
        result.vertical = result.vertical || Vertical(edges);
        result.horizontal = result.horizontal || Horizontal(edges);
        unsigned ignored = 0;
        result.elements += walk.Flood(i, mask, ignored);
    };
    const LatticeLayout& layout = walk.layout;
    // Every cluster that spans touches row 0 or column 0: start from the elements there.
    auto fromPoint = [&](int x, int y) {
        if (!layout.Bonds()) {
            start(layout.SitePosition(x, y));
            return;
        }
        ForNeighbours(walk.kind, walk.n, x, y, [&](int nx, int ny) {
            const std::int64_t b = BondBetween(layout, x, y, nx, ny);
            if (b >= 0) start(b);
        });
    };
    for (int x = 0; x <= walk.lastColumn; ++x) fromPoint(x, 0);
    for (int y = 1; y <= walk.n; ++y) fromPoint(0, y);
    return result;
}

}  // namespace zorvi
