#pragma once

#include <cstdint>
#include <vector>

#include "LatticeLayout.h"

namespace zorvi {

// A lattice as a sweep sees it: elements in the array order of a run, the points they join,
// which elements are carpet holes, and which edges of the lattice each point lies on.
// Sites are their own points; bonds join the points of the run's grid (2N+2 by N+1 for the
// honeycomb, N+1 by N+1 otherwise).
class SweepLattice {
  public:
    static constexpr std::uint8_t kBottom = 1;  // row 0
    static constexpr std::uint8_t kTop = 2;     // row N
    static constexpr std::uint8_t kLeft = 4;    // column 0
    static constexpr std::uint8_t kRight = 8;   // the last column

    SweepLattice(std::int32_t kind, std::int32_t n, bool bonds);

    bool Bonds() const { return layout_.Bonds(); }
    // Points per row.
    std::uint32_t Width() const { return width_; }
    std::int64_t Elements() const { return layout_.Count(); }
    std::int64_t Points() const { return points_; }
    // Sites that take part in the statistics: the points outside the carpet holes.
    std::int64_t Sites() const { return sites_; }
    bool HasHoles() const { return !holes_.empty(); }
    bool IsHole(std::uint32_t element) const {
        return (holes_[element >> 6] >> (element & 63)) & 1u;
    }
    bool IsHolePoint(std::uint32_t point) const {
        return !holePoints_.empty() && ((holePoints_[point >> 6] >> (point & 63)) & 1u);
    }

    std::uint8_t EdgeFlags(std::uint32_t point) const {
        const std::uint32_t y = point / width_;
        const std::uint32_t x = point - y * width_;
        return static_cast<std::uint8_t>((y == 0 ? kBottom : 0) | (y == top_ ? kTop : 0) |
                                         (x == 0 ? kLeft : 0) | (x == width_ - 1 ? kRight : 0));
    }

    // The two points a bond joins.
    void BondEnds(std::uint32_t bond, std::uint32_t& a, std::uint32_t& b) const {
        if (bond < firstCross_) {
            const std::uint32_t y = bond / horizontal_;
            a = bond + y * (width_ - horizontal_);  // y * width + x
            b = a + 1;
            return;
        }
        const std::uint32_t q = bond - firstCross_;
        const std::uint32_t y = q / crossPerRow_;
        const std::uint32_t r = q - y * crossPerRow_;
        const std::uint32_t row = y * width_;
        switch (kind_) {
            case 2:
                if ((r & 1u) == 0) {  // the vertical from (r/2, y)
                    a = row + r / 2;
                    b = a + width_;
                } else if (y & 1u) {  // odd rows rise to the right
                    a = row + r / 2;
                    b = a + width_ + 1;
                } else {  // even rows rise to the left
                    a = row + r / 2 + 1;
                    b = a + width_ - 1;
                }
                return;
            case 3:
                a = row + (y & 1u) + 2 * r;
                b = a + width_;
                return;
            default:
                a = row + r;
                b = a + width_;
                return;
        }
    }

    // Calls f(neighbour) for every neighbour site of site s, as the labelling joins them.
    template <typename F>
    void ForEachNeighbour(std::uint32_t s, F&& f) const {
        const std::uint32_t w = width_;
        const std::uint32_t y = s / w;
        const std::uint32_t x = s - y * w;
        const bool left = x > 0, right = x + 1 < w, below = y > 0, above = y < top_;
        if (left) f(s - 1);
        if (right) f(s + 1);
        switch (kind_) {
            case 2:
                if (y & 1u) {  // odd rows: the diagonals go to x + 1
                    if (below) f(s - w);
                    if (below && right) f(s - w + 1);
                    if (above) f(s + w);
                    if (above && right) f(s + w + 1);
                } else {  // even rows: to x - 1
                    if (below) f(s - w);
                    if (below && left) f(s - w - 1);
                    if (above) f(s + w);
                    if (above && left) f(s + w - 1);
                }
                return;
            case 3:
                if ((x ^ y) & 1u) {
                    if (below) f(s - w);
                } else if (above) {
                    f(s + w);
                }
                return;
            default:
                if (below) f(s - w);
                if (above) f(s + w);
                return;
        }
    }

  private:
    LatticeLayout layout_;
    int kind_ = 0;  // 0 for the square lattice and the carpet
    std::uint32_t width_ = 0;
    std::uint32_t top_ = 0;
    std::uint32_t horizontal_ = 1;
    std::uint32_t firstCross_ = 0;
    std::uint32_t crossPerRow_ = 1;
    std::int64_t points_ = 0;
    std::int64_t sites_ = 0;
    std::vector<std::uint64_t> holes_;       // a bit per element, carpet only
    std::vector<std::uint64_t> holePoints_;  // a bit per point, carpet bonds only
};

}  // namespace zorvi
