#pragma once

#include <string>
#include <vector>

#include "CliCommands.h"
#include "engine/sweep/ThresholdEstimator.h"

namespace zorvi::cli {

// `threshold`: p_c with its error from sweeps at several sizes and their finite-size fit.
class ThresholdCommand {
  public:
    // Reads the options in args[first..]; throws std::invalid_argument for bad usage.
    ThresholdCommand(const std::vector<std::string>& args, std::size_t first);

    const ThresholdSettings& Settings() const { return settings_; }
    // Runs the estimate and prints it; the exit code.
    int Run();

    // "32,64,128" or "32..256" (doubling from the first to at most the last).
    static std::vector<std::int32_t> ParseSizes(const std::string& text);
    static const Command& Entry();
    static int Main(const std::vector<std::string>& args, int argc, char** argv);

  private:
    std::string Json(const ThresholdEstimator& e, double seconds) const;
    std::string Summary(const ThresholdEstimator& e, double seconds) const;
    std::string Csv(const ThresholdEstimator& e) const;
    std::string Estimator() const;

    ThresholdSettings settings_;
    bool seedFromClock_ = true;
    bool json_ = false;
    bool progress_ = false;
    std::string csv_;
};

}  // namespace zorvi::cli
