#include "CliRun.h"

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <string_view>

#include "StandardOutput.h"
#include "engine/document/LatticeTable.h"
#include "engine/document/ParameterFile.h"

namespace zorvi::cli {

double PeakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

CliRun::CliRun(const RunOptions& options) : options_(options), host_(options.progress) {
    doc_ = std::make_unique<CZorviDoc>(store_, &host_, &host_);
    doc_->SetThreads(options.threads);
    doc_->SetStatsSink(&stats_);
}

bool CliRun::Prepare() {
    CZorviDoc& doc = *doc_;
    if (!options_.paramsFile.empty()) {
        ParameterFile::Loaded loaded;
        std::string reason;
        if (!ParameterFile::Load(options_.paramsFile, loaded, reason)) {
            std::fprintf(stderr, "cannot open parameter file %s: %s\n", options_.paramsFile.c_str(),
                         reason.c_str());
            return false;
        }
        const auto status = doc.Serialize(loaded.bytes);
        if (status != ParameterFile::Status::Ok && status != ParameterFile::Status::Empty) {
            if (status == ParameterFile::Status::Truncated)
                std::fprintf(stderr, "Unexpected file format.\n%s\n", options_.paramsFile.c_str());
            return false;
        }
    }
    SimulationParameters& p = doc.params;
    if (options_.size) p.Size.SetInt(*options_.size);
    if (options_.mode) p.SetElements(*options_.mode);
    if (options_.kind) p.LatticeType.SetInt(*options_.kind);
    if (options_.prob) p.Prob.SetReal(nullptr, *options_.prob);
    if (options_.nextColour) doc.nextColour = static_cast<std::int8_t>(*options_.nextColour);
    if (options_.seed) {
        const std::uint32_t s = *options_.seed;
        doc.SetSeedSource([s] { return s; });
    }
    prepared_ = true;
    return true;
}

bool CliRun::Execute() {
    const bool ok = Steps();
    host_.EndProgressLine(ok);
    return ok;
}

bool CliRun::Steps() {
    if (!prepared_ && !Prepare()) return false;
    CZorviDoc& doc = *doc_;
    const auto start = std::chrono::steady_clock::now();
    if (!doc.OnNewDocument()) return false;
    for (const auto& t : doc.StageTimes()) times_.Field(t.name, t.seconds);
    if (options_.relabel) {
        SimulationParameters changed = doc.params;
        changed.Prob.SetReal(nullptr, *options_.relabel);
        const auto relabelStart = std::chrono::steady_clock::now();
        doc.ApplyParameters(changed, true);
        times_.Field(
            "relabel",
            std::chrono::duration<double>(std::chrono::steady_clock::now() - relabelStart).count());
    }
    total_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    times_.Field("total", total_);
    if (!options_.saveParams.empty() && !doc.OnSaveDocument(options_.saveParams)) return false;
    if (!options_.dump.empty() && !Dump(options_.dump)) return false;
    return true;
}

Json CliRun::Summary() const {
    const CZorviDoc& doc = *doc_;
    Json j;
    j.Field("lattice", RunOptions::KindName(doc.params.Kind()))
        .Field("mode", RunOptions::ModeName(doc.params.Elements()))
        .Field("size", doc.params.N())
        .Field("prob", doc.params.P())
        .Field("seed", std::int64_t{doc.SignedSeed()})
        .Field("elements", doc.elementCount)
        .Field("clusters", stats_.clusters)
        .Field("next_colour", int{doc.nextColour})
        .Field("largest_cluster", stats_.largest)
        .Field("spanning", stats_.spanning)
        .Field("seconds", times_)
        .Field("peak_rss_mb", PeakRssMegabytes());
    return j;
}

bool CliRun::Dump(const std::string& path) const {
    // A file is written whole or not at all; standard output is written as it goes.
    if (path != "-") {
        std::string reason;
        if (LatticeTable::WriteFile(*doc_, '\t', path, nullptr, &reason)) return true;
        std::fprintf(stderr, "zorvi-cli: cannot write %s: %s\n", path.c_str(), reason.c_str());
        return false;
    }
    return LatticeTable::Write(
               *doc_, '\t',
               [](std::string_view text) { return WriteStandardOutput(text, "zorvi-cli"); },
               nullptr) &&
           FinishStandardOutput("zorvi-cli");
}

}  // namespace zorvi::cli
