#include "CliRun.h"

#include <sys/resource.h>

#include <cinttypes>
#include <cstdio>
#include <memory>

#include "ParameterFile.h"
#include "SafeFileWriter.h"

namespace zorvi::cli {

namespace {
// A drawn value at full precision; the carpet's removed elements read 1.1.
std::string FormatValue(double v) {
    if (v == Lattice::kHoleValue) return "1.1";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}
}  // namespace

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
    if (options_.mode) p.Mode.SetInt(*options_.mode);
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
        .Field("mode", RunOptions::ModeName(doc.params.IsBond() ? 1 : 0))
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
    const CZorviDoc& doc = *doc_;
    // A file is written whole or not at all; standard output is written as it goes.
    SafeFileWriter file(path);
    const bool toStdout = path == "-";
    std::string chunk;
    chunk.reserve(1 << 20);
    bool ok = toStdout || file.Open();
    auto flush = [&] {
        if (toStdout)
            ok = ok && std::fwrite(chunk.data(), 1, chunk.size(), stdout) == chunk.size();
        else
            ok = ok && file.Write(chunk);
        chunk.clear();
    };
    char line[256];
    auto put = [&](int n) {
        chunk.append(line, static_cast<std::size_t>(n));
        if (chunk.size() >= (1u << 20) - sizeof line) flush();
    };
    if (!doc.bonds.empty()) {
        chunk += "index\tx1\ty1\tx2\ty2\topen\tcolour\tvalue\n";
        for (std::int64_t i = 0; ok && i < doc.bonds.size(); ++i) {
            const BondRecord b = doc.bonds[i];
            put(std::snprintf(line, sizeof line, "%" PRId64 "\t%d\t%d\t%d\t%d\t%d\t%d\t%s\n", i,
                              b.end1.x, b.end1.y, b.end2.x, b.end2.y, b.open ? 1 : 0, int{b.colour},
                              FormatValue(b.value).c_str()));
        }
    } else {
        chunk += "index\tx\ty\topen\tcolour\tvalue\n";
        for (std::int64_t i = 0; ok && i < doc.sites.size(); ++i) {
            const SiteRecord s = doc.sites[i];
            put(std::snprintf(line, sizeof line, "%" PRId64 "\t%d\t%d\t%d\t%d\t%s\n", i, s.x, s.y,
                              s.open ? 1 : 0, int{s.colour}, FormatValue(s.value).c_str()));
        }
    }
    flush();
    if (toStdout) {
        ok = ok && std::fflush(stdout) == 0;
        if (!ok) std::fprintf(stderr, "zorvi-cli: cannot write standard output\n");
        return ok;
    }
    ok = ok && file.Commit();
    if (!ok)
        std::fprintf(stderr, "zorvi-cli: cannot write %s: %s\n", path.c_str(),
                     file.Error().c_str());
    return ok;
}

}  // namespace zorvi::cli
