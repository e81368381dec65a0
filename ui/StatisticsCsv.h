#pragma once

#include <string>

#include "engine/sweep/SweepResult.h"
#include "engine/sweep/SweepSettings.h"
#include "engine/sweep/ThresholdEstimator.h"

namespace zorvi {

// The statistics window's CSV files: "# key: value" lines with the settings a result was made
// with and its threshold, then the table of zorvi-cli sweep --csv (or threshold --csv) as it is
// (header row and columns unchanged, so readers that skip '#' lines read it as before). The keys
// are those of zorvi-cli sweep --json.
class StatisticsCsv {
  public:
    static std::string Comments(const SweepSettings& settings, const SweepResult& result);
    static std::string Write(const SweepSettings& settings, const SweepResult& result);
    // A threshold estimate: its settings, estimator and fit, then the table of
    // zorvi-cli threshold --csv.
    static std::string Comments(const ThresholdEstimator& estimate);
    static std::string Write(const ThresholdEstimator& estimate);
};

}  // namespace zorvi
