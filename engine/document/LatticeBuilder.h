#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/labelling/ClusterLabeller.h"

namespace zorvi {

class Lattice;
class RandomSource;
class StatusReporter;
struct SimulationParameters;

// Builds the lattice of one run, stage by stage: the array, the coordinates, the random
// numbers and opening, the carpet holes, the labelling. Every stage shows its activity
// message and moves the progress bar as the status bar expects.
class LatticeBuilder {
  public:
    enum class Result { Built, NoElements, NoMemory };
    struct StageTime {
        std::string name;
        double seconds;
    };

    explicit LatticeBuilder(StatusReporter* status) : status_(status) {}

    void SetThreads(int threads) { threads_ = threads; }
    void SetStats(ClusterStats* stats) { stats_ = stats; }

    // params: size, kind, probability and lattice type of the run; bond runs when Mode is 1.
    Result Build(const SimulationParameters& params, RandomSource& rng, Lattice& lattice,
                 std::int8_t& nextColour);
    // Re-opens an existing lattice against p and labels it anew (no new random numbers).
    void Relabel(double p, Lattice& lattice, std::int8_t& nextColour);

    const std::vector<StageTime>& Times() const { return times_; }
    // Bytes a run of this layout needs at its peak, for the check before allocating.
    static std::uint64_t BytesNeeded(std::int64_t count);

  private:
    StatusReporter* status_;
    int threads_ = 0;
    ClusterStats* stats_ = nullptr;
    std::vector<StageTime> times_;
};

}  // namespace zorvi
