#pragma once

#include <cstdint>

#include "BondRecord.h"
#include "LatticeKind.h"

namespace zorvi {

// The fixed array order of every lattice: how many elements a run has, where each one
// sits and which coordinates a position stands for. Everything follows by arithmetic.
class LatticeLayout {
  public:
    LatticeLayout() = default;
    LatticeLayout(LatticeKind kind, std::int32_t n, bool bonds);

    LatticeKind Kind() const { return kind_; }
    std::int32_t N() const { return n_; }
    bool Bonds() const { return bonds_; }
    bool Valid() const { return count_ > 0; }

    std::int64_t Count() const { return count_; }
    // Where the bonds that are not horizontal begin (0 for sites).
    std::int64_t FirstCrossBond() const { return firstCross_; }
    // Points per row: N+1, or 2N+2 for the honeycomb.
    std::int32_t RowWidth() const { return rowWidth_; }
    // Horizontal bonds per row: one less than the points.
    std::int32_t HorizontalPerRow() const { return rowWidth_ - 1; }
    // Records per row of the cross block: N+1, 2N+1 for the triangular lattice.
    std::int32_t CrossPerRow() const { return crossPerRow_; }

    // 0 for a size below 1 (bonds) or below 0 (sites), or a number that is no lattice.
    static std::int64_t BondCount(std::int64_t kind, std::int32_t n);
    static std::int64_t SiteCount(std::int64_t kind, std::int32_t n);

    std::int64_t SitePosition(std::int32_t x, std::int32_t y) const {
        return std::int64_t{y} * RowWidth() + x;
    }
    void SiteAt(std::int64_t pos, std::int32_t& x, std::int32_t& y) const {
        const std::int32_t w = RowWidth();
        y = static_cast<std::int32_t>(pos / w);
        x = static_cast<std::int32_t>(pos % w);
    }
    // The two end points of the bond at pos, as the builders set them.
    void BondEnds(std::int64_t pos, std::int32_t& x1, std::int32_t& y1, std::int32_t& x2,
                  std::int32_t& y2) const;
    // The element at pos with open false, colour 0 and value 0.
    SiteRecord SiteShape(std::int64_t pos) const;
    BondRecord BondShape(std::int64_t pos) const;

  private:
    LatticeKind kind_ = kSquare;
    std::int32_t n_ = 0;
    std::int32_t rowWidth_ = 1;
    std::int32_t crossPerRow_ = 1;
    bool bonds_ = false;
    std::int64_t count_ = 0;
    std::int64_t firstCross_ = 0;
};

}  // namespace zorvi
