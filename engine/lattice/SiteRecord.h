#pragma once

#include <cstdint>

namespace zorvi {

// One site as the readers of a lattice see it.
struct SiteRecord {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool open = false;
    std::int8_t colour = 0;  // 0 = none, 1 to 126 = the colour of its cluster
    double value = 0.0;      // the random number drawn for it; 1.1 for a carpet hole
};

}  // namespace zorvi
