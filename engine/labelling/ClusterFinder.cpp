/*
 * Finds connected clusters of open elements by breadth-first walks and tells whether they reach
 * across the lattice. Elements are handled by index and are either sites or bonds: ForNeighbours
 * gives the points around a point, Walk turns them into neighbouring elements, and Flood gathers a
 * cluster with the sides it touches and its bounding box. Find makes one walk from a chosen
 * element, while MarkSpanning starts walks along two sides and marks the clusters that span. The
 * lattice itself is only read.
 */
#include "ClusterFinder.h"

#include <algorithm>
#include <cstdint>
#include <deque>

#include "ElementSet.h"
#include "engine/lattice/Lattice.h"
#include "engine/lattice/LatticeLayout.h"
#include "engine/lattice/LatticeTraits.h"

namespace zorvi {

namespace {

// Calls f(x', y') for every lattice point joined to (x, y): its neighbours in the row and
// the points the lattice's links reach in the rows above and below.
template <class F>
void ForNeighbours(const LatticeLayout& layout, int x, int y, F&& f) {
    const int width = layout.RowWidth();
    // Rows do not wrap round: the first and last columns simply have one neighbour fewer in the
    // row.
    if (x > 0) f(x - 1, y);
    if (x < width - 1) f(x + 1, y);
    const LatticeTraits& traits = TraitsOf(layout.Kind());
    if (y > 0) traits.ForLinksDown(y, width, x, [&](int nx, int) { f(nx, y - 1); });
    // Rows run from 0 to N() inclusive, so the top row is N() and has no links up.
    if (y < layout.N()) traits.ForLinksUp(y, width, x, [&](int nx, int) { f(nx, y + 1); });
}

// One bit per side, so the sides of many elements combine with a plain OR.
enum : unsigned { kBottom = 1, kTop = 2, kLeft = 4, kRight = 8 };

// The lattice points a walk reached.
struct Box {
    // The limits start inverted, so the first Add sets all four. Flood adds at least its start
    // element before a completed walk's box is used.
    std::int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    void Add(std::int32_t x, std::int32_t y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    void To(ClusterInfo& info) const {
        info.minX = minX;
        info.minY = minY;
        info.maxX = maxX;
        info.maxY = maxY;
    }
};

// Holds references to the lattice and its layout, so a Walk must not outlive the lattice.
struct Walk {
    const Lattice& lattice;
    const LatticeLayout& layout;
    int n;
    int lastColumn;

    explicit Walk(const Lattice& l)
        : lattice(l),
          layout(l.Layout()),
          n(l.Layout().N()),
          lastColumn(l.Layout().RowWidth() - 1) {}

    // A corner touches two sides at once: (0, 0) gives kBottom | kLeft, which is 5.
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
            ForNeighbours(layout, x, y, [&](int nx, int ny) { f(layout.SitePosition(nx, ny)); });
            return;
        }
        std::int32_t ends[4];
        layout.BondEnds(i, ends[0], ends[1], ends[2], ends[3]);
        // The neighbours of a bond are the bonds meeting at either of its ends. The point at the
        // far end leads back to bond i itself, hence the b != i test.
        for (int e = 0; e < 4; e += 2) {
            const int x = ends[e], y = ends[e + 1];
            ForNeighbours(layout, x, y, [&](int nx, int ny) {
                const std::int64_t b = ClusterFinder::BondBetween(layout, x, y, nx, ny);
                if (b >= 0 && b != i) f(b);
            });
        }
    }

    // The sides element i touches; its points widen box.
    unsigned ElementEdges(std::int64_t i, Box& box) const {
        if (!layout.Bonds()) {
            std::int32_t x, y;
            layout.SiteAt(i, x, y);
            box.Add(x, y);
            return Edges(x, y);
        }
        std::int32_t x1, y1, x2, y2;
        layout.BondEnds(i, x1, y1, x2, y2);
        box.Add(x1, y1);
        box.Add(x2, y2);
        return Edges(x1, y1) | Edges(x2, y2);
    }

    // Walks the open cluster of start, adding its elements to seen (start must be open and
    // not in seen yet). Returns the element count; edges collects the sides it touches, box
    // the points it reaches. With stop, the walk ends early (returning -1) once stop is set.
    std::int64_t Flood(std::int64_t start, ElementSet& seen, unsigned& edges, Box& box,
                       const std::atomic<bool>* stop = nullptr) const {
        std::deque<std::int64_t> front{start};
        seen.Set(start);
        std::int64_t size = 0;
        edges = 0;
        while (!front.empty()) {
            // Polled once every 4096 elements, the first time at size 0, so a flag already set
            // ends the walk before any element is counted. After -1, seen and box hold only part
            // of the cluster.
            if (stop && (size & 4095) == 0 && stop->load(std::memory_order_relaxed)) return -1;
            const std::int64_t i = front.front();
            front.pop_front();
            ++size;
            edges |= ElementEdges(i, box);
            ForElementNeighbours(i, [&](std::int64_t j) {
                // An element is marked when it is queued, not when it is taken out, so it enters
                // the queue once however many neighbours lead to it. Testing IsOpen first keeps
                // closed elements out of seen.
                if (lattice.IsOpen(j) && seen.Add(j)) front.push_back(j);
            });
        }
        return size;
    }
};

// Both bits are needed: edges of 7 (bottom, top and left) span vertically but not horizontally.
bool Vertical(unsigned e) {
    return (e & (kBottom | kTop)) == (kBottom | kTop);
}
bool Horizontal(unsigned e) {
    return (e & (kLeft | kRight)) == (kLeft | kRight);
}

}  // namespace

// The caller's arrays must hold six entries; only the first count of them are filled.
int ClusterFinder::Neighbours(const LatticeLayout& layout, std::int32_t x, std::int32_t y,
                              std::int32_t nx[6], std::int32_t ny[6]) {
    int count = 0;
    ForNeighbours(layout, x, y, [&](int a, int b) {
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
        // Horizontal bonds are numbered row by row after their left end. With 24 per row, the bond
        // from (5, 2) to (6, 2) is 2 * 24 + 5 = 53, whichever end is given first.
        return std::int64_t{y1} * layout.HorizontalPerRow() + std::min(x1, x2);
    }
    // Cross bonds are numbered by their lower row, so the ends are swapped, x together with y,
    // until the first is the lower one.
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y2 != y1 + 1) return -1;
    std::int64_t bond = -1;
    // Looks through the upward links of the lower point for the one arriving at x2; j is that
    // link's place among the row's cross bonds. If none arrives there, the points are not joined
    // and the result stays -1.
    TraitsOf(layout.Kind()).ForLinksUp(y1, layout.RowWidth(), x1, [&](int x, int j) {
        if (x == x2) bond = layout.FirstCrossBond() + std::int64_t{y1} * layout.CrossPerRow() + j;
    });
    return bond;
}

ClusterInfo ClusterFinder::Find(const Lattice& lattice, std::int64_t i, ElementSet& members) {
    // Reset comes before the checks, so an index that is out of range or closed does not leave an
    // earlier cluster in members.
    members.Reset(lattice.Count());
    ClusterInfo info;
    if (i < 0 || i >= lattice.Count() || !lattice.IsOpen(i)) return info;
    const Walk walk(lattice);
    unsigned edges = 0;
    Box box;
    info.size = walk.Flood(i, members, edges, box);
    box.To(info);
    info.spansVertically = Vertical(edges);
    info.spansHorizontally = Horizontal(edges);
    return info;
}

bool ClusterFinder::Find(const Lattice& lattice, std::int64_t i, ElementSet& members,
                         const std::atomic<bool>& stop, ClusterInfo& info) {
    members.Reset(lattice.Count());
    info = ClusterInfo{};
    // Having no cluster to walk counts as finished: the result is true with a default info.
    if (i < 0 || i >= lattice.Count() || !lattice.IsOpen(i)) return true;
    const Walk walk(lattice);
    unsigned edges = 0;
    Box box;
    const std::int64_t size = walk.Flood(i, members, edges, box, &stop);
    // Only a stopped walk returns false; info then keeps its defaults, while members is partly
    // filled and must not be used as a cluster.
    if (size < 0) return false;
    info.size = size;
    box.To(info);
    info.spansVertically = Vertical(edges);
    info.spansHorizontally = Horizontal(edges);
    return true;
}

SpanningInfo ClusterFinder::MarkSpanning(const Lattice& lattice, ElementSet& mask) {
    SpanningInfo result;
    mask.Reset(lattice.Count());
    if (lattice.Empty()) return result;
    const Walk walk(lattice);
    // Shared by all the walks below, so a cluster touching the sides at many points is walked for
    // the first time only once.
    ElementSet seen;
    seen.Reset(lattice.Count());
    auto start = [&](std::int64_t i) {
        // This also meets Flood's precondition that the start is open and not yet in the set.
        if (!lattice.IsOpen(i) || seen.Test(i)) return;
        unsigned edges = 0;
        Box box;
        walk.Flood(i, seen, edges, box);
        if (!Vertical(edges) && !Horizontal(edges)) return;
        // The two flags may come from different clusters, one spanning each way.
        result.vertical = result.vertical || Vertical(edges);
        result.horizontal = result.horizontal || Horizontal(edges);
        unsigned ignored = 0;
        // A second walk copies the cluster into mask, since seen also holds clusters that do not
        // span. Clusters share no elements and each gets here at most once, so i cannot be in mask
        // yet.
        result.elements += walk.Flood(i, mask, ignored, box);
    };
    const LatticeLayout& layout = walk.layout;
    // Every cluster that spans touches row 0 or column 0: start from the elements there.
    auto fromPoint = [&](int x, int y) {
        if (!layout.Bonds()) {
            start(layout.SitePosition(x, y));
            return;
        }
        // Offers every bond that ends at this point; start drops the closed ones and those already
        // walked.
        ForNeighbours(layout, x, y, [&](int nx, int ny) {
            const std::int64_t b = BondBetween(layout, x, y, nx, ny);
            if (b >= 0) start(b);
        });
    };
    for (int x = 0; x <= walk.lastColumn; ++x) fromPoint(x, 0);
    // Begins at row 1 because the loop over row 0 has already covered the corner.
    for (int y = 1; y <= walk.n; ++y) fromPoint(0, y);
    return result;
}

}  // namespace zorvi
