#pragma once

#include <cstdint>
#include <string>

#include "SweepLattice.h"
#include "SweepResult.h"
#include "SweepSettings.h"
#include "SweepThresholds.h"
#include "SweepTotals.h"
#include "TorusLattice.h"

namespace zorvi {

class Progress;

// Runs the realisations of a statistics sweep on worker threads. Each thread keeps its own
// realisation buffers and exact totals; the totals are added at the end, so the result is
// the same for any number of threads (and, through SweepTotals, of processes).
class PercolationSweep {
  public:
    enum class Status { Done, Cancelled, NoMemory, Invalid };

    explicit PercolationSweep(const SweepSettings& settings);

    // Runs realisations first, first + stride, ... below settings.runs and adds them to
    // totals (which must have the grid's size). Realisations done of those to do go to
    // progress, which is asked whether to stop, on the calling thread about twenty times a
    // second. On anything but Done, totals are unchanged. Memory that runs out on a worker
    // stops all of them and gives NoMemory, never an exception. With thresholds, every
    // realisation's first joins are added there too, in the order of runs.
    Status Run(SweepTotals& totals, Progress* progress = nullptr, std::int64_t first = 0,
               std::int64_t stride = 1, SweepThresholds* thresholds = nullptr);
    // All realisations on this machine.
    Status Run(SweepResult& result, Progress* progress = nullptr);

    SweepResult Result(const SweepTotals& totals) const;
    // Empty when the settings can run, else the reason (also after Status::Invalid).
    const std::string& Problem() const { return problem_; }
    const SweepSettings& Settings() const { return settings_; }
    std::int64_t Sites() const { return lattice_.Sites(); }
    std::int64_t Elements() const {
        return settings_.periodic ? torus_.Elements() : lattice_.Elements();
    }
    // The elements a realisation opens one by one (carpet holes left out): the M of the
    // canonical averages.
    std::int64_t Openable() const {
        return settings_.periodic ? torus_.Elements() : lattice_.Openable();
    }
    // Memory that one realisation in flight holds, and per lattice element.
    std::uint64_t BytesPerRealisation() const;
    // Memory a worker thread holds: its realisation, and its totals and states at every p.
    std::uint64_t BytesPerThread() const;
    // Memory the caller will take after the run (the result, the text it writes): counted
    // against the budget before any work, as the threads' memory is.
    void ReserveBytes(std::uint64_t bytes) { reserved_ = bytes; }
    // What one thread and the reserve need together: the least that lets the sweep run.
    std::uint64_t BytesNeeded() const { return BytesPerThread() + reserved_; }
    double BytesPerElement() const;
    int ThreadsUsed() const { return threadsUsed_; }

  private:
    // The pool of worker threads, each with its own realisation of type R.
    template <typename R, typename L>
    Status RunWith(const L& lattice, SweepTotals& totals, Progress* progress, std::int64_t first,
                   std::int64_t stride, SweepThresholds* thresholds);

    SweepSettings settings_;
    SweepLattice lattice_;
    TorusLattice torus_;  // the same rows closed into a torus, when periodic
    std::string problem_;
    std::uint64_t reserved_ = 0;
    int threadsUsed_ = 0;
};

}  // namespace zorvi
