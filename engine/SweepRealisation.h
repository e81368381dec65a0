#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <vector>

#include "PageBuffer.h"
#include "SweepLattice.h"
#include "SweepTotals.h"

namespace zorvi {

// One realisation of a sweep at a time, Newman-Ziff style: the elements are opened one by one
// in increasing order of their random word (ties by position), clusters are tracked with a
// union-find (union by size, path halving), and the state is taken at every p of the grid as
// soon as the next word would no longer open at that p. A run at p opens exactly the
// elements with word <= floor(p * 2^32), so each state is that of a run with the same seed.
//
// The order comes from a bucket sort on the top bits of the words, each bucket sorted when
// it is reached; the words are drawn twice from the same seed (counting, then placing), so
// they are never stored apart from the sort keys.
class SweepRealisation {
  public:
    // limits[j]: the largest word that opens at the j-th p of the grid, or -1.
    SweepRealisation(const SweepLattice& lattice, const std::vector<std::int64_t>& limits);

    // Takes the buffers; false when the memory cannot be had.
    bool Allocate();
    // Draws the realisation with this seed and adds its states to totals. False when cancel
    // was set before it finished; totals are then left as they were.
    bool Run(std::uint32_t seed, SweepTotals& totals, const std::atomic<bool>& cancel);

    // Bytes held by one realisation per element of the lattice.
    static std::uint64_t BytesNeeded(const SweepLattice& lattice);

  private:
    static constexpr std::int32_t kClosed = INT32_MIN;

    void Scatter(std::uint32_t seed);
    void Reset();
    void Open(std::uint32_t element);
    // Asks for the memory that opening the element will touch, some elements ahead.
    void Prefetch(std::uint32_t element) const;
    std::uint32_t Find(std::uint32_t i);
    void Join(std::uint32_t a, std::uint32_t b);
    SweepTotals::State State() const;

    const SweepLattice& lattice_;
    const std::vector<std::int64_t>& limits_;
    int shift_ = 0;                    // bucket = word >> shift_
    PageBuffer<std::uint64_t> keys_;   // word << 32 | position, grouped by bucket
    PageBuffer<std::int32_t> parent_;  // parent, or -size at a root, or kClosed
    PageBuffer<std::uint8_t> flags_;   // edges a root's cluster touches
    std::vector<std::uint32_t> bucketEnd_;

    std::uint64_t clusters_ = 0;
    std::uint64_t squares_ = 0;  // sum of s^2 over all clusters
    std::uint64_t largest_ = 0;
    bool spanTb_ = false;
    bool spanLr_ = false;
};

}  // namespace zorvi
