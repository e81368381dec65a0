#include "ClustersCommand.h"

#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "Json.h"
#include "OptionTable.h"
#include "RunOptions.h"
#include "StandardOutput.h"
#include "engine/lattice/RandomSource.h"
#include "engine/lattice/SimulationParameters.h"
#include "engine/sweep/ClusterStatistics.h"
#include "engine/sweep/SweepSettings.h"
#include "engine/sweep/SweepTable.h"
#include "engine/system/SafeFileWriter.h"

namespace zorvi::cli {

namespace {

constexpr const char* kProgram = "zorvi-cli clusters";

std::string Csv(const ClusterStatistics::Result& r) {
    std::string out = "s_from,s_to,n_s,n_s_se\n";
    for (const auto& b : r.bins) {
        out.append(std::to_string(b.from)).append(",").append(std::to_string(b.to));
        out.append(",").append(SweepTable::Number(b.ns));
        out.append(",").append(SweepTable::Number(b.se)).append("\n");
    }
    return out;
}

// The options as read, before they are checked together.
struct ClustersOptions {
    ClusterSettings settings;
    std::optional<LatticeKind> kind;
    std::optional<Percolation> mode;
    std::optional<std::int32_t> size, runs;
    std::optional<double> p;
    bool json = false, clock = true;
    std::string csv;
};

OptionTable Table(ClustersOptions& o) {
    OptionTable t;
    t.Lattice("lattice (required)", [&o](LatticeKind k) { o.kind = k; })
        .Mode("percolation kind (required)", [&o](Percolation m) { o.mode = m; })
        .Size("lattice size, {range} (required)", OptionTable::Store(o.size))
        .Probability("--p", "P", "the probability, {range} (required)", [&o](double p) { o.p = p; })
        .Integer("--runs", "R", 1, SweepSettings::kMaxRuns, "realisations, {range} (required)",
                 OptionTable::Store(o.runs))
        .Seed("--seed",
              "seed of realisation 0 (default: the clock, printed);\n"
              "realisation r is `zorvi-cli run --seed S+r` at P",
              [&o](std::int64_t s) {
                  o.settings.seed = static_cast<std::uint32_t>(s);
                  o.clock = false;
              })
        .Real("--fit-from", "A",
              "the sizes tau is fitted over (default 16 to a hundredth\nof the sites)",
              [&o](double a) { o.settings.fitFrom = a; })
        .Head("--fit-from A --fit-to B")
        .Real("--fit-to", "B", "", [&o](double b) { o.settings.fitTo = b; })
        .Flag("--json",
              "one JSON object: the options, sites, spanning, mass, mass_se,\n"
              "largest, largest_se, xi, xi_se, tau, tau_se, fit_from, fit_to,\n"
              "fit_bins, bins [{s_from, s_to, n_s, n_s_se}], seconds",
              [&o] { o.json = true; })
        // Checked after the settings, by whether its folder can be written.
        .Text("--csv", "FILE", "the bins with a header row",
              [&o](const std::string& f) { o.csv = f; });
    return t;
}

const char* const kNotes =
    "n_s: clusters of s points per site, averaged over the sizes of a bin (bins double in\n"
    "width: 1, 2-3, 4-7, ...), with its standard error; tau: the exponent of n_s ~ s^-tau\n"
    "fitted by weighted least squares on a log-log scale over the bins whose geometric middle\n"
    "lies in the fit range (187/91 = 2.055 at p_c in two dimensions).\n"
    "xi: the correlation length, xi^2 = sum 2 R_s^2 s^2 n_s / sum s^2 n_s over all clusters\n"
    "but the largest, R_s the radius of gyration, in the drawn layout's units (triangular\n"
    "rows sqrt 3/2 apart, honeycomb bonds of length 1); error by the delta method.\n"
    "spanning: the share of realisations with a cluster joining row 0 and row N; mass: the\n"
    "points of that cluster (0 when none), for the fractal dimension over several N;\n"
    "largest: the points of the largest cluster. Clusters are counted as the sweep counts\n"
    "them (bonds: points, each alone until a bond joins it). One thread.\n";

}  // namespace

const Command& ClustersCommand::Entry() {
    static const std::string options = [] {
        ClustersOptions scratch;
        return Table(scratch).Help();
    }();
    static const Command command = {
        "clusters",
        "clusters --lattice L --mode M --size N --p P --runs R [options]",
        "cluster-size distribution, correlation length and spanning mass at one p",
        options.c_str(),
        false,
        kNotes,
        "  zorvi-cli clusters --lattice square --mode site --size 255 --p 0.5927 --runs 200\n"
        "  zorvi-cli clusters --lattice triangular --mode bond --size 127 --p 0.3473 \\\n"
        "      --runs 100 --seed 1 --csv ns.csv --json\n",
        &Main,
    };
    return command;
}

int ClustersCommand::Main(const std::vector<std::string>& args, int, char**) {
    ClustersOptions o;
    const OptionTable table = Table(o);
    OptionTable::Parse(args, 1, {&table});
    ClusterSettings& s = o.settings;
    const bool json = o.json, clock = o.clock;
    const std::string& csv = o.csv;
    if (!o.kind || !o.mode || !o.size || !o.p || !o.runs)
        throw std::invalid_argument("--lattice, --mode, --size, --p and --runs are required");
    s.kind = *o.kind;
    s.bonds = *o.mode == Percolation::Bond;
    s.n = *o.size;
    s.p = *o.p;
    s.runs = *o.runs;
    if (const std::string problem = s.Problem(); !problem.empty())
        throw std::invalid_argument(problem);
    if (!csv.empty()) {
        const std::filesystem::path dir = std::filesystem::absolute(csv).parent_path();
        if (std::filesystem::is_directory(csv) || ::access(dir.c_str(), W_OK) != 0)
            throw std::invalid_argument("cannot write --csv " + csv);
    }
    if (clock) s.seed = RandomSource::ClockSeed();

    const auto start = std::chrono::steady_clock::now();
    ClusterStatistics stats(s);
    ClusterStatistics::Result r;
    if (!stats.Run(r)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, stats.Problem().c_str());
        return kExitFailed;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string seed = std::to_string(static_cast<std::int32_t>(s.seed));
    std::string out;
    if (json) {
        std::string bins = "[";
        for (const auto& b : r.bins) {
            cli::Json j;
            j.Field("s_from", static_cast<std::int64_t>(b.from))
                .Field("s_to", static_cast<std::int64_t>(b.to))
                .Raw("n_s", Json::Shortest(b.ns))
                .Raw("n_s_se", Json::Shortest(b.se));
            if (bins.size() > 1) bins += ", ";
            bins += j.Str();
        }
        bins += "]";
        cli::Json j;
        j.Field("lattice", RunOptions::KindName(s.kind))
            .Field("mode", RunOptions::ModeName(s.bonds ? Percolation::Bond : Percolation::Site))
            .Field("size", s.n)
            .Raw("p", Json::Shortest(s.p))
            .Field("runs", s.runs)
            .Raw("seed", seed)
            .Field("sites", r.sites)
            .Raw("spanning", Json::Shortest(r.spanning))
            .Raw("mass", Json::Shortest(r.mass))
            .Raw("mass_se", Json::Shortest(r.massSe))
            .Raw("largest", Json::Shortest(r.largest))
            .Raw("largest_se", Json::Shortest(r.largestSe))
            .Raw("xi", Json::Shortest(r.xi))
            .Raw("xi_se", Json::Shortest(r.xiSe))
            .Raw("tau", Json::Shortest(r.tau))
            .Raw("tau_se", Json::Shortest(r.tauSe))
            .Raw("fit_from", Json::Shortest(r.fitFrom))
            .Raw("fit_to", Json::Shortest(r.fitTo))
            .Field("fit_bins", r.fitBins)
            .Raw("bins", bins)
            .Field("seconds", seconds);
        out = j.Str() + "\n";
    } else {
        char line[256];
        std::snprintf(line, sizeof line,
                      "%s %s percolation, N = %d, p = %.9g, %" PRId64 " realisations, seed %s%s\n",
                      RunOptions::KindName(s.kind), s.bonds ? "bond" : "site", s.n, s.p, s.runs,
                      seed.c_str(), clock ? " (from the clock)" : "");
        out += line;
        std::snprintf(line, sizeof line,
                      "%s: %" PRId64
                      "\nspanning: %.4f, its mass %.1f +- %.1f, largest %.1f +- "
                      "%.1f\nxi = %.4f +- %.4f\n",
                      s.bonds ? "points" : "sites", r.sites, r.spanning, r.mass, r.massSe,
                      r.largest, r.largestSe, r.xi, r.xiSe);
        out += line;
        std::snprintf(line, sizeof line,
                      "tau = %.4f +- %.4f (sizes %g to %g, %d bins)\n%12s %12s %14s %12s\n", r.tau,
                      r.tauSe, r.fitFrom, r.fitTo, r.fitBins, "s from", "s to", "n_s", "se");
        out += line;
        for (const auto& b : r.bins) {
            std::snprintf(line, sizeof line, "%12" PRIu64 " %12" PRIu64 " %14.6e %12.3e\n", b.from,
                          b.to, b.ns, b.se);
            out += line;
        }
        std::snprintf(line, sizeof line, "seconds: %.3f\n", seconds);
        out += line;
    }
    const bool shown = WriteStandardOutput(out, kProgram);
    bool saved = true;
    if (!csv.empty()) {
        const std::string text = Csv(r);
        std::string reason;
        saved = SafeFileWriter::WriteFile(csv, text.data(), text.size(), &reason);
        if (!saved)
            std::fprintf(stderr, "%s: cannot write %s: %s\n", kProgram, csv.c_str(),
                         reason.c_str());
    }
    return shown && saved ? kExitDone : kExitFailed;
}

}  // namespace zorvi::cli
