#pragma once

#include "RenderTypes.h"
#include "engine/lattice/LatticeKind.h"

namespace zorvi {

// The two computations that place a lattice on a picture: the picture size (which fixes the
// enlargement factor d and the unit length u = L x d) and the point of a lattice coordinate pair.
// The decimals 0.866, 1.732 and 1.5 are used as written, with truncation in the order written
// below.
class LatticeGeometry {
  public:
    int d = 1;  // enlargement factor, at least 1
    int W = 0;  // picture width in logical units
    int H = 0;  // picture height

    int u() const { return u_; }
    LatticeKind kind() const { return kind_; }
    int unitLength() const { return unitLength_; }

    // Size computation for lattice size n, lattice kind and UnitLength. A unitLength below 1
    // is taken as 1 and n below 0 as 0, so the enlargement search always ends; sizes beyond
    // the int range saturate at INT_MAX (such a picture is refused by the renderer).
    // Kinds outside 0..3 leave W and H unchanged (and every point at (0, 0)).
    void Compute(int n, LatticeKind kind, int unitLength);

    // Point of (i, j) with u and the kind of the last size computation (inline: a picture asks
    // it for every element).
    LatticePoint Point(int i, int j) const;

    // Half size of a site, e = (UnitLength x d + 1) / 2.
    int e() const { return (u_ + 1) / 2; }

  private:
    int u_ = 0;
    LatticeKind kind_ = kSquare;
    int unitLength_ = 1;
};

inline LatticePoint LatticeGeometry::Point(int i, int j) const {
    const int u = u_;
    if (!IsLatticeKind(kind_)) return {0, 0};
    switch (ShapeOf(kind_)) {
        case kSquare:
        case kCarpet:
            return {i * u + u / 2 + 1, j * u + u / 2 + 1};
        case kTriangular: {
            int x = i * u + u / 2 + 1;
            if (j % 2 == 1) x += u / 2;
            // trunc(u / 1.732) plus trunc(the integer product j u, times 0.866), plus 2
            const int y = static_cast<int>(u / 1.732) + static_cast<int>((j * u) * 0.866) + 2;
            return {x, y};
        }
        case kHoneycomb: {
            // trunc(i x (u x 0.866), plus u x 0.866), plus 2
            const double uu = u * 0.866;
            const int x = static_cast<int>(i * uu + uu) + 2;
            int y = (j + j / 2 + 1) * u + 2;
            if (i % 2 == 1) y += (j % 2 == 0) ? -(u / 2) : u / 2;
            return {x, y};
        }
    }
    return {0, 0};
}

}  // namespace zorvi
