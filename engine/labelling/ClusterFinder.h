#pragma once

#include <atomic>
#include <cstdint>

namespace zorvi {

class ElementSet;
class Lattice;
class LatticeLayout;

// What is known of one cluster.
struct ClusterInfo {
    std::int64_t size = 0;           // elements; 0 for a closed element
    bool spansVertically = false;    // touches row 0 and row N
    bool spansHorizontally = false;  // touches the first and the last column
    // The lattice points the cluster's elements reach (a bond's two ends, a site's point):
    // columns minX .. maxX, rows minY .. maxY; empty (maxX < minX) for a closed element.
    std::int32_t minX = 0, minY = 0, maxX = -1, maxY = -1;
    bool Spans() const { return spansVertically || spansHorizontally; }
    bool HasBox() const { return maxX >= minX && maxY >= minY; }
};

// Where the lattice's spanning clusters lead.
struct SpanningInfo {
    bool vertical = false;      // some cluster joins row 0 and row N
    bool horizontal = false;    // some cluster joins the first and the last column
    std::int64_t elements = 0;  // elements in spanning clusters
};

// Finds clusters by walking from element to open neighbouring element, on demand and apart
// from the labelling: the colours cycle through 126 values, so they cannot tell clusters
// apart. Sites are neighbours as the labelling joins them; bonds are neighbours when they
// share an end point. Walks keep a queue of the walk's front, not of the whole cluster.
class ClusterFinder {
  public:
    // The cluster of element i. members is reset to the lattice's size and receives the
    // cluster's elements (nothing for a closed element or an i outside the lattice).
    static ClusterInfo Find(const Lattice& lattice, std::int64_t i, ElementSet& members);
    // The same walk, given up as soon as stop is seen set (it is looked at every few thousand
    // elements): false then, and members holds part of the cluster.
    static bool Find(const Lattice& lattice, std::int64_t i, ElementSet& members,
                     const std::atomic<bool>& stop, ClusterInfo& info);

    // Marks every element of every cluster that spans, in either direction, in mask (reset
    // first). Only clusters that touch row 0 or column 0 are walked.
    static SpanningInfo MarkSpanning(const Lattice& lattice, ElementSet& mask);

    // The lattice points joined to (x, y), at most six, into nx and ny; returns their count.
    static int Neighbours(const LatticeLayout& layout, std::int32_t x, std::int32_t y,
                          std::int32_t nx[6], std::int32_t ny[6]);

    // The position of the bond between two neighbouring lattice points, -1 when there is none.
    static std::int64_t BondBetween(const LatticeLayout& layout, std::int32_t x1, std::int32_t y1,
                                    std::int32_t x2, std::int32_t y2);
};

}  // namespace zorvi
