#pragma once

#include <cstdint>
#include <optional>

#include "engine/lattice/LatticeKind.h"

namespace zorvi {

// The range of p in which a lattice of size N changes from not spanning to spanning: the
// known threshold plus and minus two widths N^(-1/nu) (nu = 4/3 in two dimensions), on a grid
// of about fifty steps of 1, 2 or 5 x 10^k, within 0..1. The carpet has no known threshold and
// gets the whole range.
class TransitionWindow {
  public:
    struct Range {
        double from = 0.0;
        double to = 1.0;
        double step = 0.02;
    };

    static constexpr double kNu = 4.0 / 3.0;
    static constexpr double kWidths = 2.0;
    static constexpr int kSteps = 50;

    // The threshold of the infinite lattice: exact where it is known (square bonds,
    // triangular sites and bonds, honeycomb bonds), else the best estimate.
    static std::optional<double> KnownThreshold(LatticeKind kind, bool bonds);
    static Range For(LatticeKind kind, bool bonds, std::int32_t n);
};

}  // namespace zorvi
