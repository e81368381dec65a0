#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "CliHost.h"
#include "Json.h"
#include "RunOptions.h"
#include "engine/document/CZorviDoc.h"
#include "engine/system/MemorySettingsStore.h"

namespace zorvi::cli {

// One run as the program makes it: a document over an in-memory settings store, the
// options applied, a new document (fresh seed, run), an optional relabelling.
class CliRun {
  public:
    explicit CliRun(const RunOptions& options);

    // Reads the parameter file and applies the options to the document, without running;
    // Execute does it when it has not been done. False after an error, which has been printed.
    bool Prepare();
    // Performs the run and what follows it (relabel, save, dump). False after an error,
    // which has been printed.
    bool Execute();

    CZorviDoc& Doc() { return *doc_; }
    const ClusterStats& Stats() const { return stats_; }
    // The summary that --json prints; callers may add fields.
    Json Summary() const;

  private:
    bool Steps();
    bool Dump(const std::string& path) const;

    RunOptions options_;
    MemorySettingsStore store_;
    CliHost host_;
    std::unique_ptr<CZorviDoc> doc_;
    ClusterStats stats_;
    Json times_;
    double total_ = 0.0;
    bool prepared_ = false;
};

double PeakRssMegabytes();

}  // namespace zorvi::cli
