#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "SweepResult.h"

namespace zorvi {

// Exact integer sums over the realisations of a sweep: for every observable its sum and its
// sum of squares, in the integers it is counted in (clusters, sites, opening words). Sums of
// integers do not depend on the order of addition, so any split of the realisations over
// threads or processes gives the same totals bit for bit, and so the same result.
class SweepTotals {
  public:
    __extension__ typedef unsigned __int128 Wide;

    struct Point {
        std::uint64_t spanTb = 0;
        std::uint64_t spanLr = 0;
        std::uint64_t spanAny = 0;
        std::uint64_t spanBoth = 0;
        Wide largest = 0, largestSq = 0;
        Wide others = 0, othersSq = 0;  // sum of s^2 over all clusters but the largest
        Wide clusters = 0, clustersSq = 0;
        // Points in the clusters but the largest, and its product with others (for the ratio).
        Wide rest = 0, restSq = 0, othersRest = 0;
    };
    // What one realisation shows at one p.
    struct State {
        bool spanTb = false;
        bool spanLr = false;
        std::uint64_t largest = 0;
        std::uint64_t others = 0;
        std::uint64_t clusters = 0;
        std::uint64_t occupied = 0;  // points in clusters (the sum of s over all of them)
    };

    // With canonical, also the sums of every realisation's canonical values (see
    // AddCanonical); a sweep keeps them when canonical values are asked for.
    explicit SweepTotals(std::size_t gridSize = 0, bool canonical = false)
        : points_(gridSize), canonical_(canonical ? gridSize : 0) {}

    void Add(std::size_t point, const State& s);
    // One realisation's canonical values at a point: its observables averaged over the number
    // of open elements with the binomial weights of that p, rounded to integers in fixed
    // point: largest, clusters and occupied in units of 2^-kCanonicalBits elements, others
    // (sums of s^2) in units of 2^-OthersBits(sites). spanTb and spanLr are not used.
    void AddCanonical(std::size_t point, const State& s);
    static constexpr int kCanonicalBits = 16;
    // The fraction bits of a canonical sum of s^2 on a lattice of this many sites: as many as
    // keep the largest possible value below 2^49, so that the sum of squares of 10^9
    // realisations fits in 128 bits; at most kCanonicalBits.
    static int OthersBits(std::int64_t sites);
    // One finished realisation and the word of the element whose opening first joined the
    // top and bottom rows (none when it never happened).
    void AddRealisation(bool spanned, std::uint32_t thresholdWord);
    void Merge(const SweepTotals& other);

    std::int64_t Runs() const { return runs_; }
    std::size_t GridSize() const { return points_.size(); }
    const std::vector<Point>& Points() const { return points_; }
    bool HasCanonical() const { return !canonical_.empty(); }

    // The totals as 64-bit words, for sending between processes, and back.
    std::vector<std::uint64_t> Pack() const;
    static SweepTotals Unpack(const std::vector<std::uint64_t>& words, std::size_t gridSize,
                              bool canonical = false);
    static std::size_t PackedSize(std::size_t gridSize, bool canonical = false);

    // Means and standard errors; sites is the number every count is divided by. On the torus
    // (periodic) the spanning counts are read as wrapping: top-bottom is vertical wrapping,
    // left-right horizontal. With canonical sums, the canonical p_inf, mean_size,
    // susceptibility and clusters per site too.
    SweepResult Result(const std::vector<double>& grid, std::int64_t sites,
                       bool periodic = false) const;

    // The two-sided 95 % quantile of Student's t with df degrees of freedom.
    static double StudentT975(std::int64_t df);
    // Mean and standard deviation of n values from their exact sum and sum of squares.
    static void MeanAndDeviation(Wide sum, Wide squares, std::int64_t n, double& mean,
                                 double& stddev);
    // The sample covariance of n pairs (a, b) from the sums of a, b and a * b.
    static long double Covariance(Wide a, Wide b, Wide ab, std::int64_t n);
    // The ratio of two means, sum a / sum b, with its standard error by the delta method
    // (0 with error 0 when sum b is 0).
    static SweepResult::Estimate Ratio(Wide a, Wide aa, Wide b, Wide bb, Wide ab, std::int64_t n);

  private:
    std::int64_t runs_ = 0;
    std::int64_t spanned_ = 0;
    Wide threshold_ = 0, thresholdSq_ = 0;
    std::vector<Point> points_;
    std::vector<Point> canonical_;  // the canonical values' sums; the spanning counts unused
};

}  // namespace zorvi
