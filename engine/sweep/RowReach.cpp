#include "RowReach.h"

namespace zorvi {

RowReach::RowReach(const LatticeTraits& traits) {
    for (std::int32_t row = 0; row < 2; ++row) {
        for (std::int32_t column = 0; column < 2; ++column) {
            // A point well inside rows wide enough for every pattern.
            const std::int32_t y = 2 + row, x = 4 + column, wide = 16;
            Reach& d = down[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            Reach& u = up[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            traits.ForLinksDown(y, wide, x,
                                [&](std::int32_t nx, std::int32_t) { d.dx[d.count++] = nx - x; });
            traits.ForLinksUp(y, wide, x,
                              [&](std::int32_t nx, std::int32_t) { u.dx[u.count++] = nx - x; });
        }
    }
}

}  // namespace zorvi
