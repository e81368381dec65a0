#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "LatticeBuilder.h"
#include "ParameterFile.h"
#include "engine/labelling/ClusterLabeller.h"
#include "engine/lattice/ElementArray.h"
#include "engine/lattice/Lattice.h"
#include "engine/lattice/RandomSource.h"
#include "engine/lattice/SimulationParameters.h"

namespace zorvi {

class DocumentHost;
class SettingsStore;
class StatusReporter;

// The one document: the simulation parameters, the lattice of the last run and the values
// that describe that run. The view, the output and the status bar only read it.
class CZorviDoc {
  public:
    CZorviDoc(SettingsStore& store, DocumentHost* host, StatusReporter* status);
    CZorviDoc(const CZorviDoc&) = delete;
    CZorviDoc& operator=(const CZorviDoc&) = delete;

    // ---- the data model ----
    SimulationParameters params;
    SiteArray sites{lattice_};
    BondArray bonds{lattice_};
    std::int64_t firstHorizontalBond = 0;
    std::int64_t firstCrossBond = 0;
    std::int64_t elementCount = 0;
    std::int8_t nextColour = 1;
    bool ready = true;
    std::uint32_t seed = 0;
    // Whether seed is the seed of a run (drawn, fixed or read from a file): 0 is a seed too.
    bool hasSeed = false;
    bool structureChanged = false;
    // What the last labelling found (unless a statistics sink was set).
    ClusterStats clusterStats;

    const Lattice& lattice() const { return lattice_; }
    // A picture exists when the document is ready and holds sites or bonds.
    bool HasPicture() const { return ready && elementCount > 0; }
    std::int32_t SignedSeed() const { return static_cast<std::int32_t>(seed); }

    // ---- the framework's document ----
    const std::string& PathName() const { return pathName_; }
    // "Untitled", or the file name of the opened parameter file.
    std::string Title() const;
    void DeleteContents();

    // ---- lifecycle ----
    int ApplyParameters(const SimulationParameters& changed, bool refreshNow);
    void ReopenAndRelabel(int flags);
    bool OnNewDocument();

    enum class OpenResult {
        Opened,      // the file is the document's file now, and a run followed
        Refused,     // wrong tag, version or values: parameters unchanged, a run followed
        ReadError,   // the file ended early: the document is a new, untitled one
        CannotOpen,  // nothing changed, no run
    };
    // replay true: the run after a successful read takes the seed stored in the file, and its
    // colours begin where those of the saved lattice began, so the saved lattice comes back
    // element for element. Otherwise the run takes a new seed.
    OpenResult OnOpenDocument(const std::string& path, bool replay = false);
    // Writes the version 2 parameter file; the document's file becomes path.
    bool OnSaveDocument(const std::string& path);

    std::vector<std::uint8_t> Serialize() const;
    // Reads a parameter file's bytes into the document; shows the errors of a refused file.
    ParameterFile::Status Serialize(const std::vector<std::uint8_t>& bytes);

    // ---- the run ----
    // The fixed seed when the parameters ask for one, otherwise a new seed from the clock.
    // A fixed seed also sets nextColour to where the first run with that seed began, so the
    // same seed gives the same picture, colours included.
    std::uint32_t ReseedGenerator();
    bool RunSimulation();

    // ---- for the command line, tests and benchmarks ----
    // Where a new seed comes from: the clock unless replaced.
    void SetSeedSource(std::function<std::uint32_t()> source) { seedSource_ = std::move(source); }
    void SetThreads(int threads) { builder_.SetThreads(threads); }
    // Cluster statistics of every labelling pass are collected into stats while set.
    void SetStatsSink(ClusterStats* stats) { builder_.SetStats(stats); }
    const std::vector<LatticeBuilder::StageTime>& StageTimes() const { return builder_.Times(); }
    void SetHost(DocumentHost* host) { host_ = host; }
    void SetStatus(StatusReporter* status);

  private:
    void ShowAllocationError();
    // Seeds the generator with the file's seed, runs, and moves the colours back to where
    // the saved lattice's colours began.
    bool Replay(std::int8_t savedNextColour);
    void Refresh();

    SettingsStore& store_;
    DocumentHost* host_;
    StatusReporter* status_;
    Lattice lattice_;
    RandomSource rng_;
    LatticeBuilder builder_;
    std::function<std::uint32_t()> seedSource_;
    std::string pathName_;
    // Every fixed seed run so far, with the colour its first run began with.
    std::unordered_map<std::uint32_t, std::int8_t> fixedStarts_;
};

}  // namespace zorvi
