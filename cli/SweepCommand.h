#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "engine/sweep/PercolationSweep.h"
#include "engine/sweep/SweepTable.h"
#include "engine/sweep/SweepThresholds.h"
#include "engine/sweep/SweepTotals.h"

namespace zorvi::cli {

// A bad sweep option: the command prints the message and exits with 2 without writing.
class SweepUsageError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

// `sweep`: options, running and output, shared by zorvi-cli and the MPI program zorvi-sweep
// so that both print the same bytes.
class SweepCommand {
  public:
    static constexpr int kUsageExit = kExitUsage;

    // Reads the options in args[first..]; throws SweepUsageError. The seed comes from the
    // clock unless --seed is given.
    SweepCommand(const std::vector<std::string>& args, std::size_t first);

    const SweepSettings& Settings() const { return settings_; }
    void SetSeed(std::uint32_t seed) { settings_.seed = seed; }
    bool HelpAsked() const { return help_; }
    // Whether the realisations' own thresholds are kept (--thresholds or --canonical), and
    // those kept by Run.
    bool KeepsThresholds() const { return !thresholdsFile_.empty() || shape_.canonical; }
    SweepThresholds& Thresholds() { return joins_; }

    // Realisations first, first + stride, ... into totals; progress on standard error when
    // asked and show is true. An error has been printed (when show is true) when the status
    // is not Done.
    PercolationSweep::Status Run(SweepTotals& totals, std::int64_t first, std::int64_t stride,
                                 bool show);
    // The memory one process needs at the least, the process's realisation with its totals and
    // the results it builds, when the runs are shared by this many processes.
    std::uint64_t BytesNeeded(std::int64_t processes) const;
    // Prints the result as asked (JSON, or the summary) and writes the CSV file. Returns the
    // exit code.
    int Report(const SweepTotals& totals, double seconds) const;

    // The command's options and what its outputs mean.
    static const char* Help();
    // The options part of the help alone.
    static const std::string& Options();
    // zorvi-cli sweep ...: its entry in zorvi-cli's table of commands.
    static const Command& Entry();
    static int Main(const std::vector<std::string>& args, int argc, char** argv);
    // The name messages start with ("zorvi-cli sweep" unless changed).
    static void SetProgramName(const char* name);
    static const char* ProgramName();

  private:
    // A bound on the memory Report and the gathering of processes take: the result, the
    // totals merged, the realisations' thresholds and the texts built for the outputs.
    std::uint64_t OutputBytes(std::int64_t processes) const;
    std::string Json(const SweepResult& r, double seconds) const;
    std::string Summary(const SweepResult& r, double seconds) const;
    std::string ThresholdsJson() const;
    std::string ThresholdsSummary() const;

    SweepSettings settings_;
    bool seedFromClock_ = true;
    bool json_ = false;
    bool progress_ = false;
    bool help_ = false;
    SweepTable::Shape shape_;
    std::int64_t sites_ = 0;
    std::string csv_;
    std::string thresholdsFile_;
    SweepThresholds joins_;
};

}  // namespace zorvi::cli
