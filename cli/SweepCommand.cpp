#include "SweepCommand.h"

#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <optional>

#include "Json.h"
#include "OptionTable.h"
#include "RunOptions.h"
#include "StandardOutput.h"
#include "engine/lattice/RandomSource.h"
#include "engine/lattice/SimulationParameters.h"
#include "engine/sweep/SweepTable.h"
#include "engine/system/Progress.h"
#include "engine/system/SafeFileWriter.h"

namespace zorvi::cli {

namespace {

const char* programName = "zorvi-cli sweep";

// The options as read, before they are checked together.
struct SweepOptions {
    std::optional<LatticeKind> kind;
    std::optional<Percolation> mode;
    std::optional<std::int32_t> size, runs, points;
    std::optional<double> from, to, step;
    std::optional<std::uint32_t> seed;
    int threads = 0;
    bool periodic = false, json = false, progress = false, susceptibility = false,
         canonical = false;
    std::string csv, thresholds;
};

OptionTable Table(SweepOptions& o) {
    OptionTable t;
    t.Lattice("lattice (required)", [&o](LatticeKind k) { o.kind = k; })
        .Mode("percolation kind (required)", [&o](Percolation m) { o.mode = m; })
        .Size("lattice size, {range} (required)", OptionTable::Store(o.size))
        .Integer("--runs", "R", 1, SweepSettings::kMaxRuns, "realisations, {range} (required)",
                 OptionTable::Store(o.runs))
        .Seed("--seed",
              "seed of realisation 0, {range} (default: the\n"
              "clock, printed); realisation r uses seed S + r, so any one of\n"
              "them can be drawn with `zorvi-cli run --seed`",
              [&o](std::int64_t s) { o.seed = static_cast<std::uint32_t>(s); })
        .Integer("--points", "K", 2, SweepSettings::kMaxPoints,
                 "K values of p evenly from 0 to 1, {range} (default 101)",
                 OptionTable::Store(o.points))
        .Probability("--prob-from", "A", "p = A, A+H, ... up to B (0 <= A <= B <= 1,\nH > 0)",
                     [&o](double p) { o.from = p; })
        .Head("--prob-from A --prob-to B --prob-step H")
        .Probability("--prob-to", "B", "", [&o](double p) { o.to = p; })
        .Real("--prob-step", "H", "", [&o](double h) { o.step = h; })
        .Threads("realisations in parallel, {range} (default: one per core)",
                 [&o](std::int64_t n) { o.threads = static_cast<int>(n); })
        .Boundary(
            "open edges (default), or the lattice closed into a torus:\n"
            "square any N, triangular and honeycomb odd N (their rows\n"
            "alternate, so the torus needs an even number N + 1 of them),\n"
            "not the carpet",
            [&o](bool periodic) { o.periodic = periodic; })
        .Flag("--json",
              "one JSON object: the options, sites, threshold {mean,\n"
              "stddev, ci95}, points [{p, span_tb, span_tb_se, ...}], seconds",
              [&o] { o.json = true; })
        .File("--csv", "FILE", "the points table with a header row",
              [&o](const std::string& f) { o.csv = f; })
        .Flag("--susceptibility",
              "also the susceptibility S (with its _se) after mean_size, in\n"
              "the summary, --json and --csv",
              [&o] { o.susceptibility = true; })
        .File("--thresholds", "FILE",
              "every realisation's first-join step n (of the M elements it\n"
              "opens) and p for each spanning (wrapping) definition, as CSV;\n"
              "the summary and --json add their mean, median, standard\n"
              "deviation and 95 % interval of the mean",
              [&o](const std::string& f) { o.thresholds = f; })
        .Flag("--canonical",
              "also the canonical values at every p, each with _se, after the\n"
              "other columns of --json and --csv: the spanning (wrapping)\n"
              "probabilities span_tb_canonical ... (wrap_v_canonical ...),\n"
              "then p_inf_canonical, mean_size_canonical,\n"
              "susceptibility_canonical and clusters_per_site_canonical",
              [&o] { o.canonical = true; })
        .Flag("--progress",
              "realisations done, on standard error: one line redrawn on a\n"
              "terminal, a plain line every tenth otherwise",
              [&o] { o.progress = true; });
    return t;
}

// Progress on standard error: on a terminal one line redrawn in place as realisations finish;
// otherwise (a log file, a pipe) a plain line at every tenth of the realisations. Under MPI the
// process that shows it counts its own share, scaled to all runs (the processes take equal
// shares, so they keep pace).
class ProgressLine : public Progress {
  public:
    explicit ProgressLine(std::int64_t runs)
        : terminal_(isatty(fileno(stderr)) == 1), runs_(runs) {}
    void Reached(std::int64_t share, std::int64_t work) override {
        const std::int64_t total = runs_;
        const std::int64_t done =
            share >= work || work <= 0
                ? total
                : static_cast<std::int64_t>(static_cast<double>(share) / static_cast<double>(work) *
                                            static_cast<double>(total));
        if (done == shown_ || finished_) return;
        const std::int64_t tenth = total > 0 ? done * 10 / total : 10;
        if (terminal_) {
            std::fprintf(stderr, "\r\033[Ksweep: %" PRId64 " of %" PRId64 " realisations", done,
                         total);
            if (done == total) std::fputc('\n', stderr);
        } else if (tenth > tenth_ || done == total) {
            std::fprintf(stderr, "sweep: %" PRId64 " of %" PRId64 " realisations\n", done, total);
            tenth_ = tenth;
        }
        std::fflush(stderr);
        shown_ = done;
        finished_ = done == total;
    }

  private:
    bool terminal_;
    std::int64_t runs_;
    bool finished_ = false;
    std::int64_t shown_ = -1;
    std::int64_t tenth_ = 0;
};

// Complete or not at all: a failed write keeps an existing file and says why.
bool WriteFile(const std::string& path, const std::string& text) {
    std::string reason;
    if (SafeFileWriter::WriteFile(path, text.data(), text.size(), &reason)) return true;
    std::fprintf(stderr, "%s: cannot write %s: %s\n", programName, path.c_str(), reason.c_str());
    return false;
}

std::string Signed(std::uint32_t seed) {
    return std::to_string(static_cast<std::int32_t>(seed));
}

}  // namespace

SweepCommand::SweepCommand(const std::vector<std::string>& args, std::size_t first) {
    SweepOptions o;
    const OptionTable table = Table(o);
    try {
        for (std::size_t i = first; i < args.size(); ++i) {
            if (args[i] == "--help" || args[i] == "-h") {
                help_ = true;
                return;
            }
            if (!table.Take(args, i)) throw SweepUsageError("unknown option " + args[i]);
        }
    } catch (const SweepUsageError&) {
        throw;
    } catch (const std::invalid_argument& e) {
        throw SweepUsageError(e.what());
    }
    seedFromClock_ = !o.seed;
    if (o.seed) settings_.seed = *o.seed;
    settings_.threads = o.threads;
    settings_.periodic = shape_.periodic = o.periodic;
    settings_.canonical = shape_.canonical = o.canonical;
    shape_.susceptibility = o.susceptibility;
    json_ = o.json;
    progress_ = o.progress;
    csv_ = o.csv;
    thresholdsFile_ = o.thresholds;
    if (!o.kind || !o.mode || !o.size || !o.runs)
        throw SweepUsageError("--lattice, --mode, --size and --runs are required");
    settings_.kind = *o.kind;
    settings_.bonds = *o.mode == Percolation::Bond;
    settings_.n = *o.size;
    settings_.runs = *o.runs;
    const bool range = o.from || o.to || o.step;
    if (range && o.points)
        throw SweepUsageError("--points and --prob-from/--prob-to/--prob-step exclude each other");
    if (range && !(o.from && o.to && o.step))
        throw SweepUsageError("--prob-from, --prob-to and --prob-step go together");
    if (range) {
        settings_.grid = SweepSettings::RangeGrid(*o.from, *o.to, *o.step);
        if (settings_.grid.empty())
            throw SweepUsageError("the range needs 0 <= A <= B <= 1, H > 0 and at most " +
                                  std::to_string(SweepSettings::kMaxPoints) + " points");
    } else {
        settings_.grid = SweepSettings::EvenGrid(o.points.value_or(101));
    }
    if (const std::string problem = settings_.Problem(); !problem.empty())
        throw SweepUsageError(problem);
    if (seedFromClock_) settings_.seed = RandomSource::ClockSeed();
}

PercolationSweep::Status SweepCommand::Run(SweepTotals& totals, std::int64_t first,
                                           std::int64_t stride, bool show) {
    PercolationSweep sweep(settings_);
    sites_ = sweep.Sites();
    ProgressLine line(settings_.runs);
    joins_ = SweepThresholds(sweep.Openable());
    sweep.ReserveBytes(OutputBytes(stride));
    const auto status = sweep.Run(totals, progress_ && show ? &line : nullptr, first, stride,
                                  KeepsThresholds() ? &joins_ : nullptr);
    if (!show) return status;
    if (status == PercolationSweep::Status::NoMemory)
        std::fprintf(stderr,
                     "%s: not enough memory: one realisation and the results need %.0f MiB\n",
                     programName, static_cast<double>(sweep.BytesNeeded()) / 1048576.0);
    else if (status == PercolationSweep::Status::Invalid)
        std::fprintf(stderr, "%s: %s\n", programName, sweep.Problem().c_str());
    return status;
}

std::uint64_t SweepCommand::BytesNeeded(std::int64_t processes) const {
    PercolationSweep sweep(settings_);
    sweep.ReserveBytes(OutputBytes(processes));
    return sweep.BytesNeeded();
}

std::uint64_t SweepCommand::OutputBytes(std::int64_t processes) const {
    const std::uint64_t grid = settings_.grid.size();
    // A number takes at most 24 characters (%.17g) and its separator; a JSON field its name,
    // quotes and ": " besides. A string built by appending grows to twice its length and is
    // copied once more into the object around it.
    std::uint64_t row = 1, jsonRow = 4;
    for (const std::string& column : SweepTable::Columns(shape_)) {
        row += 25;
        jsonRow += column.size() + 30;
    }
    std::uint64_t bytes = grid * (sizeof(SweepResult::Point) + sizeof(SweepTotals::Point));
    if (json_) bytes += 4 * grid * jsonRow;
    if (!csv_.empty()) bytes += 2 * grid * row;
    if (processes > 1)
        bytes += static_cast<std::uint64_t>(processes) * SweepTotals::PackedSize(grid) *
                 sizeof(std::uint64_t);
    if (KeepsThresholds()) {
        // Every realisation's record, gathered and merged, and a line of --thresholds each.
        const auto runs = static_cast<std::uint64_t>(settings_.runs);
        bytes += runs * (3 * sizeof(SweepThresholds::Record) + 3 * sizeof(std::uint64_t));
        if (!thresholdsFile_.empty()) bytes += 2 * runs * 160;
    }
    return bytes;
}

int SweepCommand::Report(const SweepTotals& totals, double seconds) const {
    SweepResult r = totals.Result(settings_.grid, sites_, settings_.periodic);
    if (shape_.canonical) joins_.AddCanonical(r);
    // The results first: a file that cannot be written must not take the threshold with it.
    const bool shown =
        WriteStandardOutput(json_ ? Json(r, seconds) : Summary(r, seconds), programName);
    const bool saved = csv_.empty() || WriteFile(csv_, SweepTable::Csv(r, shape_));
    const bool kept = thresholdsFile_.empty() ||
                      WriteFile(thresholdsFile_, joins_.Csv(settings_.seed, settings_.periodic));
    return shown && saved && kept ? 0 : 1;
}

std::string SweepCommand::Json(const SweepResult& r, double seconds) const {
    const auto num = SweepTable::Number;
    auto jsonNumber = [&](double v) { return std::isfinite(v) ? num(v) : std::string("null"); };
    const std::vector<std::string> columns = SweepTable::Columns(shape_);
    std::string points = "[";
    for (const auto& pt : r.points) {
        const std::vector<double> row = SweepTable::Row(pt, shape_);
        cli::Json j;
        for (std::size_t c = 0; c < columns.size(); ++c) j.Raw(columns[c], jsonNumber(row[c]));
        if (points.size() > 1) points += ", ";
        points += j.Str();
    }
    points += "]";
    cli::Json threshold;
    threshold.Raw("mean", jsonNumber(r.threshold.mean))
        .Raw("stddev", jsonNumber(r.threshold.stddev))
        .Raw("ci95", std::string("[")
                         .append(jsonNumber(r.threshold.lo))
                         .append(", ")
                         .append(jsonNumber(r.threshold.hi))
                         .append("]"));
    cli::Json j;
    j.Field("lattice", RunOptions::KindName(settings_.kind))
        .Field("mode",
               RunOptions::ModeName(settings_.bonds ? Percolation::Bond : Percolation::Site));
    if (settings_.periodic) j.Field("boundary", "periodic");
    j.Field("size", settings_.n)
        .Field("runs", settings_.runs)
        .Raw("seed", Signed(settings_.seed))
        .Field("sites", r.sites)
        .Field("threshold", threshold);
    if (!thresholdsFile_.empty()) j.Raw("thresholds", ThresholdsJson());
    j.Raw("points", points).Field("seconds", seconds);
    return j.Str() + "\n";
}

std::string SweepCommand::Summary(const SweepResult& r, double seconds) const {
    std::string s;
    char line[256];
    std::snprintf(line, sizeof line,
                  "%s %s percolation%s, N = %d, %" PRId64 " realisations, seed %s%s\n",
                  RunOptions::KindName(settings_.kind), settings_.bonds ? "bond" : "site",
                  settings_.periodic ? " on the torus" : "", settings_.n, settings_.runs,
                  Signed(settings_.seed).c_str(), seedFromClock_ ? " (from the clock)" : "");
    s += line;
    std::snprintf(line, sizeof line, "%s: %" PRId64 "\n", settings_.bonds ? "points" : "sites",
                  r.sites);
    s += line;
    std::snprintf(line, sizeof line,
                  "threshold (%s): %.6f, 95 %% interval %.6f to %.6f, "
                  "standard deviation %.6f\n",
                  settings_.periodic ? "first wrapping, either way" : "first top-bottom crossing",
                  r.threshold.mean, r.threshold.lo, r.threshold.hi, r.threshold.stddev);
    s += line;
    if (!thresholdsFile_.empty()) s += ThresholdsSummary();
    // At most eleven rows of the table; --csv and --json give all of them.
    const std::size_t count = r.points.size();
    const std::size_t every = count > 11 ? (count - 1 + 9) / 10 : 1;
    const bool chi = shape_.susceptibility || settings_.periodic;
    s += settings_.periodic ? "         p  wrap_either  wrap_both"
                            : "         p   span_tb  span_any";
    s += chi ? "     p_inf  mean_size  susceptibility  clusters/site\n"
             : "     p_inf  mean_size  clusters/site\n";
    for (std::size_t j = 0; j < count; ++j) {
        if (j % every != 0 && j + 1 != count) continue;
        const auto& pt = r.points[j];
        const double a = settings_.periodic ? pt.wrapEither.mean : pt.spanTb.mean;
        const double b = settings_.periodic ? pt.wrapBoth.mean : pt.spanAny.mean;
        std::snprintf(line, sizeof line,
                      settings_.periodic ? "%10.6f  %11.4f  %9.4f  %8.4f  %9.3f"
                                         : "%10.6f  %8.4f  %8.4f  %8.4f  %9.3f",
                      pt.p, a, b, pt.pInf.mean, pt.meanSize.mean);
        s += line;
        if (chi) {
            std::snprintf(line, sizeof line, "  %14.3f", pt.susceptibility.mean);
            s += line;
        }
        std::snprintf(line, sizeof line, "  %13.6f\n", pt.clustersPerSite.mean);
        s += line;
    }
    if (every > 1) {
        std::snprintf(line, sizeof line, "(every %zu of %zu points; --csv or --json for all)\n",
                      every, count);
        s += line;
    }
    std::snprintf(line, sizeof line, "seconds: %.3f\n", seconds);
    s += line;
    return s;
}

std::string SweepCommand::ThresholdsJson() const {
    cli::Json j;
    j.Field("elements", joins_.Elements());
    for (int w = 0; w < SweepThresholds::kWays; ++w) {
        const auto way = static_cast<SweepThresholds::Way>(w);
        const SweepThresholds::Summary t = joins_.Summarise(way);
        cli::Json one;
        one.Field("joined", t.joined)
            .Raw("mean", cli::Json::Shortest(t.mean))
            .Raw("median", cli::Json::Shortest(t.median))
            .Raw("stddev", cli::Json::Shortest(t.stddev))
            .Raw("ci95", std::string("[")
                             .append(cli::Json::Shortest(t.lo))
                             .append(", ")
                             .append(cli::Json::Shortest(t.hi))
                             .append("]"));
        j.Field(SweepThresholds::Name(way, settings_.periodic), one);
    }
    return j.Str();
}

std::string SweepCommand::ThresholdsSummary() const {
    char line[256];
    std::snprintf(line, sizeof line,
                  "thresholds of the realisations (of %" PRId64
                  " elements; each in %s):\n"
                  "  %-12s %10s %10s %10s %10s  %s\n",
                  joins_.Elements(), thresholdsFile_.c_str(), "", "joined", "mean", "median",
                  "std dev", "95 % interval of the mean");
    std::string s = line;
    for (int w = 0; w < SweepThresholds::kWays; ++w) {
        const auto way = static_cast<SweepThresholds::Way>(w);
        const SweepThresholds::Summary t = joins_.Summarise(way);
        std::snprintf(line, sizeof line,
                      "  %-12s %10" PRId64 " %10.6f %10.6f %10.6f  %.6f to %.6f\n",
                      SweepThresholds::Name(way, settings_.periodic), t.joined, t.mean, t.median,
                      t.stddev, t.lo, t.hi);
        s += line;
    }
    return s;
}

namespace {
const char* const kSweepNotes =
    "At each p: span_tb (one cluster joins row 0 and row N), span_lr (the first and the\n"
    "last column), span_any, span_both, p_inf (largest cluster / sites), mean_size\n"
    "(sum of s^2 over the other clusters / sites, a density), clusters_per_site; each\n"
    "with _se, its standard error. With --susceptibility also susceptibility: the mean\n"
    "size S = sum of s^2 / sum of s over the other clusters (the ratio of the two means,\n"
    "error by the delta method); the other clusters are all but the largest one.\n"
    "The threshold is the p of the element whose opening first\n"
    "joins top and bottom: mean, standard deviation and 95 % interval of the mean.\n"
    "On the torus (--boundary periodic) the table has, in place of the spanning columns,\n"
    "wrap_h and wrap_v (a cluster wraps around horizontally, vertically), wrap_either,\n"
    "wrap_both and wrap_one (one given way only: half the chance of one way but not both),\n"
    "and always susceptibility; the threshold is the p of the element whose opening\n"
    "first makes a cluster wrap, either way; the JSON has \"boundary\": \"periodic\".\n"
    "mean_size and susceptibility differ: mean_size divides sum s^2 by all sites (a density\n"
    "that is small on a large lattice), susceptibility by the points in those clusters (the\n"
    "mean size a randomly chosen point's cluster has, the S of the literature).\n"
    "Canonical values (Newman and Ziff): a realisation opens its M elements one by one; one\n"
    "that first spans with its n-th element spans with any n' >= n open, so the canonical\n"
    "probability at p is the mean over realisations of P(X >= n), X ~ Binomial(M, p): a\n"
    "smooth curve in p, error from the spread over the realisations. The walk passes\n"
    "every n in the order of the words, so p_inf, mean_size, susceptibility and\n"
    "clusters_per_site get canonical values too: each realisation's values at every n\n"
    "weighted by B(M, n, p), summed in fixed point (2^-16 of an element), so threads and\n"
    "processes give the same bytes.\n"
    "Counting: a site sweep counts open sites; a bond sweep counts points joined by\n"
    "open bonds, every point a cluster of one at first (the run's clusters and\n"
    "largest_cluster count bonds instead). Carpet holes are neither opened nor counted.\n"
    "Bad options exit with 2 and write nothing.\n";
}  // namespace

const std::string& SweepCommand::Options() {
    static const std::string text = [] {
        SweepOptions scratch;
        return Table(scratch).Help();
    }();
    return text;
}

const char* SweepCommand::Help() {
    static const std::string text = Options() + "\n" + kSweepNotes;
    return text.c_str();
}

void SweepCommand::SetProgramName(const char* name) {
    programName = name;
}

const char* SweepCommand::ProgramName() {
    return programName;
}

const Command& SweepCommand::Entry() {
    static const Command command = {
        "sweep",
        "sweep --lattice L --mode M --size N --runs R [options]",
        "Newman-Ziff percolation statistics over many realisations",
        Options().c_str(),
        false,
        kSweepNotes,
        "  zorvi-cli sweep --lattice square --mode site --size 128 --runs 1000 --points 51\n"
        "  zorvi-cli sweep --lattice triangular --mode bond --size 64 --runs 200 --seed 7 \\\n"
        "      --prob-from 0.3 --prob-to 0.4 --prob-step 0.005 --csv t.csv --progress\n",
        &Main,
    };
    return command;
}

int SweepCommand::Main(const std::vector<std::string>& args, int, char**) {
    SweepCommand command(args, 1);  // bad usage throws; zorvi-cli reports it and exits with 2
    const auto start = std::chrono::steady_clock::now();
    SweepTotals totals(command.Settings().grid.size(), command.Settings().CanonicalTotals());
    if (command.Run(totals, 0, 1, true) != PercolationSweep::Status::Done) return kExitFailed;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return command.Report(totals, seconds);
}

}  // namespace zorvi::cli
