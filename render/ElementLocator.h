#pragma once

#include <cstdint>

namespace zorvi {

class LatticeGeometry;
class LatticeLayout;

// Which element of a lattice picture lies under a point of the picture. Points are in the
// picture's logical units, y growing upwards, as the painters place the elements.
class ElementLocator {
  public:
    // geometry must hold the size computation for the layout's N and kind. Sites: the site
    // whose point is nearest, when it is at most one unit length u away. Bonds: the bond whose
    // line passes nearest, when it passes at most u / 2 away. -1 when there is none.
    static std::int64_t ElementAt(const LatticeGeometry& geometry, const LatticeLayout& layout,
                                  double x, double y);
};

}  // namespace zorvi
