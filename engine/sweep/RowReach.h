#pragma once

#include <array>
#include <cstdint>

#include "engine/lattice/LatticeTraits.h"

namespace zorvi {

// The x offsets of the points a point is linked to in the row below and the row above, by the
// parity of its row and of its x, read from a lattice's traits once: what the walks of a sweep
// look up for every site instead of asking the traits.
struct RowReach {
    struct Reach {
        std::uint32_t count = 0;
        std::array<std::int32_t, 2> dx{};
    };

    RowReach() = default;
    explicit RowReach(const LatticeTraits& traits);

    // [y & 1][x & 1]
    std::array<std::array<Reach, 2>, 2> down{}, up{};
};

}  // namespace zorvi
