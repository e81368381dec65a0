#pragma once

#include <cstdint>

namespace zorvi {

// Which elements a run opens: the bonds between the points, or the points (sites) themselves.
// The numbers are the order of the two choices in the dialogs, bars and pages.
enum class Percolation : std::int32_t { Bond = 0, Site = 1 };

// The stored number of the choice, in the setting "Mode" and the parameter file's mode field:
// 1 bond, anything else site. The only two places that know it.
constexpr Percolation PercolationFromStored(std::int32_t mode) {
    return mode == 1 ? Percolation::Bond : Percolation::Site;
}
constexpr std::int32_t StoredPercolation(Percolation p) {
    return p == Percolation::Bond ? 1 : 0;
}

}  // namespace zorvi
