#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "SweepTotals.h"

namespace zorvi {

// The canonical values of one realisation (Newman and Ziff): a walk that opens its M elements
// one by one passes every number n of open elements, and the value at p is the mixture of the
// states at every n with the binomial weights B(M, n, p).
//
// How Q_n is kept: not at all. A realisation's states at every n are folded into the mixtures
// of the grid's p as the walk passes them, so nothing per n outlives a block of kBlock states;
// what a thread keeps is four running sums per p, and the totals then get each realisation's
// mixtures in fixed point (as SweepTotals::AddCanonical says), whose sums and sums of squares
// give the means and their errors exactly for any split of the realisations.
//
// The states are gathered in blocks and each window then runs through a block on its own, its
// weight from one n to the next by the ratio of neighbours: the sums stay in registers and the
// one chain between steps is a single product. The number of points in clusters is the same
// for every realisation at a given n (n open sites, or every point for bonds), so its mixture,
// like the sum of the weights, is worked out once per window.
class CanonicalSums {
  public:
    // Where the weights of a p are kept: n from first to last, B(M, n + 1, p) / B(M, n, p) =
    // (M - n) / (n + 1) * odds.
    struct Window {
        std::int64_t first = 0, last = 0;
        double odds = 0.0;
    };
    // The windows of the grid's p for M elements, widened where needed so that first and last
    // never decrease along the grid.
    static std::vector<Window> Windows(std::int64_t elements, const std::vector<double>& grid);

    // The sums of the windows for walks of M elements on a lattice of these sites; with
    // bonds, every site is in a cluster at every n, otherwise the n open sites are.
    CanonicalSums(const std::vector<Window>& windows, std::int64_t elements, std::int64_t sites,
                  bool bonds);

    // The numbers of open elements the windows need, from First() to Last(); none when
    // First() > Last().
    std::int64_t First() const { return first_; }
    std::int64_t Last() const { return last_; }

    // A new realisation.
    void Start();
    // The state with n elements open, for every n from First() to Last() in turn.
    void Observe(std::int64_t n, std::uint64_t largest, std::uint64_t others,
                 std::uint64_t clusters) {
        if (n < first_ || n > last_) return;
        if (held_ == 0) blockStart_ = n;
        // Through signed integers, which convert in one instruction (every count is below
        // 2^63).
        largest_[held_] = static_cast<double>(static_cast<std::int64_t>(largest));
        others_[held_] = static_cast<double>(static_cast<std::int64_t>(others));
        clusters_[held_] = static_cast<double>(static_cast<std::int64_t>(clusters));
        if (++held_ == kBlock) Flush();
    }
    // Adds the realisation's mixture at every p to totals, once Last() has been observed.
    void Finish(SweepTotals& totals);

    // The states gathered before they are folded in.
    static constexpr std::size_t kBlock = 256;
    // Memory a walk holds for these sums, beyond the totals: per value of p, and for the
    // block.
    static constexpr std::size_t kBytesPerPoint = 6 * sizeof(double);
    static constexpr std::size_t kBlockBytes = 4 * kBlock * sizeof(double);

  private:
    // Folds the held states into the windows they fall in.
    void Flush();
    // Folds the held states into the count windows from j on (at most kGroup), where
    // begin(i) to end(i) - 1 are the k of window i.
    static constexpr std::size_t kGroup = 4;
    template <typename Begin, typename End>
    void Group(std::size_t j, std::size_t count, Begin begin, End end);

    // Two doubles that are added and multiplied lane by lane.
    typedef double Pair __attribute__((vector_size(2 * sizeof(double))));
    struct Running {
        double weight = 1.0;  // at the n to come, relative to the window's first
        double largest = 0.0, others = 0.0, clusters = 0.0;
    };
    const std::vector<Window>& windows_;
    double elements_;
    std::int64_t sites_;
    bool bonds_;
    std::int64_t first_ = 0, last_ = -1;
    std::vector<double> total_;     // the sum of the weights of each window
    std::vector<double> meanOpen_;  // the mean n of each window
    std::vector<Running> running_;
    std::size_t active_ = 0;  // the first window not yet passed
    std::size_t held_ = 0;
    std::int64_t blockStart_ = 0;
    std::array<double, kBlock> largest_{}, others_{}, clusters_{}, next_{};
};

}  // namespace zorvi
