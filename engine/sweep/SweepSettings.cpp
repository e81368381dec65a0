/*
 * Builds the lists of p a sweep observes and checks a whole set of settings. The grid builders
 * report no error themselves: unusable arguments give an empty grid, which Problem() turns into a
 * message. Problem() returns at the first check that fails, so the kind and size are known to be
 * valid before the site count is taken from them.
 */
#include "SweepSettings.h"

#include <algorithm>
#include <cmath>

#include "TorusLattice.h"
#include "engine/lattice/LatticeLayout.h"
#include "engine/lattice/SimulationParameters.h"

namespace zorvi {

std::vector<double> SweepSettings::EvenGrid(std::int64_t points) {
    std::vector<double> grid;
    if (points < 2 || points > kMaxPoints) return grid;
    grid.reserve(static_cast<std::size_t>(points));
    for (std::int64_t j = 0; j < points; ++j)
        grid.push_back(static_cast<double>(j) / static_cast<double>(points - 1));
    return grid;
}

std::vector<double> SweepSettings::RangeGrid(double from, double to, double step) {
    std::vector<double> grid;
    // Written as a negated condition so that a NaN argument, which fails every comparison, is
    // refused too.
    if (!(from >= 0.0 && to <= 1.0 && from <= to && step > 0.0)) return grid;
    const double span = (to - from) / step;
    if (span + 1.0 > static_cast<double>(kMaxPoints)) return grid;
    // The 1e-9 keeps the end point when the division lands just below a whole number: a span of
    // 2.9999999999 still counts 4 values.
    const auto count = static_cast<std::int64_t>(std::floor(span + 1e-9)) + 1;
    for (std::int64_t j = 0; j < count; ++j) {
        double p = std::round((from + static_cast<double>(j) * step) * 1e12) / 1e12;
        grid.push_back(std::min(p, to));
    }
    return grid;
}

std::string SweepSettings::Problem() const {
    if (!IsLatticeKind(kind)) return "unknown lattice";
    if (n < kMinSize || n > kMaxSize)
        return "the size must be from " + std::to_string(kMinSize) + " to " +
               std::to_string(kMaxSize);
    if (periodic)
        if (std::string p = TorusLattice::Problem(kind, n); !p.empty()) return p;
    if (runs < 1 || runs > kMaxRuns) return "the number of realisations must be from 1 to 10^9";
    if (grid.empty()) return "no values of p to observe";
    for (std::size_t j = 0; j < grid.size(); ++j) {
        if (!(grid[j] >= 0.0 && grid[j] <= 1.0)) return "every p must lie from 0 to 1";
        if (j > 0 && !(grid[j] > grid[j - 1])) return "the values of p must increase";
    }
    // Sums of squares are kept exactly in 128 bits; the largest is that of the clusters
    // besides the largest one, at most (sites^2 / 4)^2 per realisation.
    const auto sites = static_cast<long double>(LatticeLayout::SiteCount(kind, n));
    // With 10^8 sites the square is 6.25e30, which leaves room for about 5.4e7 realisations.
    const long double quarter = sites * sites / 4.0L;
    if (static_cast<long double>(runs) * quarter * quarter >= 3.4e38L)
        return "too many realisations for a lattice this large";
    return {};
}

}  // namespace zorvi
