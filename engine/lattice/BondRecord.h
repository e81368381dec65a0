#pragma once

#include "SiteRecord.h"

namespace zorvi {

// One bond as the readers of a lattice see it; only x and y of its end points are used.
struct BondRecord {
    SiteRecord end1;
    SiteRecord end2;
    bool open = false;
    double value = 0.0;  // the random number drawn for it; 1.1 for a bond removed by the carpet
    std::int8_t colour = 0;
};

}  // namespace zorvi
