#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/lattice/LatticeKind.h"

namespace zorvi {

// What a statistics sweep measures: R realisations of one lattice, realisation r drawn with
// seed + r (32-bit wrap), each observed at every p of an increasing grid.
struct SweepSettings {
    LatticeKind kind = kSquare;
    bool bonds = false;
    std::int32_t n = 0;
    std::int64_t runs = 0;
    std::uint32_t seed = 0;
    std::vector<double> grid;  // increasing, within 0..1
    int threads = 0;           // 0: one per core
    bool periodic = false;     // the lattice closed into a torus (not the carpet)
    // The canonical p_inf, mean_size, susceptibility and clusters per site besides the
    // sampled ones.
    bool canonical = false;

    // Whether the totals of these settings hold canonical sums.
    bool CanonicalTotals() const { return canonical; }

    static constexpr std::int64_t kMaxRuns = 1000000000;
    static constexpr std::int64_t kMaxPoints = 1000000;

    // K values evenly from 0 to 1 (K >= 2).
    static std::vector<double> EvenGrid(std::int64_t points);
    // from, from + step, ... up to to (inclusive, within rounding); empty when the range is
    // unusable. Values are rounded to 12 decimals so that 0.55 + 3 x 0.01 reads 0.58.
    static std::vector<double> RangeGrid(double from, double to, double step);

    // Empty when the settings can be run; otherwise what is wrong with them.
    std::string Problem() const;
};

}  // namespace zorvi
