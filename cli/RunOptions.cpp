#include "RunOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "engine/system/SafeFileWriter.h"

namespace zorvi::cli {

const char* RunOptions::KindName(std::int64_t kind) {
    return LatticeName(kind);
}

const std::string& RunOptions::Value(const std::vector<std::string>& args, std::size_t& i) {
    if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
    return args[++i];
}

const std::string& RunOptions::ParseOutputPath(const std::string& s, const std::string& what,
                                               bool standardOutput) {
    if (s.empty()) throw std::invalid_argument(what + " needs a file name, not ''");
    if (standardOutput && s == "-") return s;
    std::string reason;
    if (!SafeFileWriter::Check(s, &reason))
        throw std::invalid_argument("cannot write " + what + " " + s + ": " + reason);
    return s;
}

LatticeKind RunOptions::ParseKind(const std::string& s) {
    if (const std::optional<LatticeKind> kind = LatticeKindNamed(s)) return *kind;
    throw std::invalid_argument("--lattice must be square, carpet, triangular or honeycomb, not '" +
                                s + "'");
}

Percolation RunOptions::ParseMode(const std::string& s) {
    if (s == "bond") return Percolation::Bond;
    if (s == "site") return Percolation::Site;
    throw std::invalid_argument("--mode must be bond or site, not '" + s + "'");
}

std::int32_t RunOptions::ParseInt(const std::string& s, const std::string& what, std::int64_t lo,
                                  std::int64_t hi) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || errno != 0 || v < lo || v > hi)
        throw std::invalid_argument(what + " must be an integer from " + std::to_string(lo) +
                                    " to " + std::to_string(hi) + ", not '" + s + "'");
    return static_cast<std::int32_t>(v);
}

double RunOptions::ParseReal(const std::string& s, const std::string& what) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0' || !std::isfinite(v))
        throw std::invalid_argument(what + " must be a number, not '" + s + "'");
    return v;
}

double RunOptions::ParseProbability(const std::string& s, const std::string& what) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0' || !(v >= 0.0 && v <= 1.0))
        throw std::invalid_argument(what + " must be a number from 0 to 1, not '" + s + "'");
    return v;
}

std::uint32_t RunOptions::ParseSeed(const std::string& s) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || errno != 0 || v < -2147483648LL || v > 4294967295LL)
        throw std::invalid_argument(
            "--seed must be an integer from -2147483648 to 4294967295, not '" + s + "'");
    return static_cast<std::uint32_t>(v);
}

OptionTable RunOptions::Table() {
    OptionTable t;
    t.Lattice("lattice (default square)", [this](LatticeKind k) { kind = k; })
        .Mode("percolation kind (default bond)", [this](Percolation m) { mode = m; })
        .Size("lattice size, {range} (default 25)",
              [this](std::int64_t n) { size = static_cast<std::int32_t>(n); })
        .Probability("--prob", "P", "open probability, {range} (default 0.5)",
                     [this](double p) { prob = p; })
        .Seed("--seed", "seed, {range} (default: the clock)",
              [this](std::int64_t s) { seed = static_cast<std::uint32_t>(s); })
        .NextColour("colour of the first cluster, {range} (default 1)",
                    [this](std::int64_t c) { nextColour = static_cast<std::int32_t>(c); })
        .Text("--params", "FILE", "start from a parameter file's values (options override)",
              [this](const std::string& f) { paramsFile = f; })
        .File("--save-params", "FILE", "write the parameter file of the finished run",
              [this](const std::string& f) { saveParams = f; })
        .Probability("--relabel", "P2", "afterwards change p alone to P2 ({range}) and relabel",
                     [this](double p) { relabel = p; })
        .File(
            "--dump", "FILE", "every record, tab-separated ('-' for standard output)",
            [this](const std::string& f) { dump = f; }, true)
        .Flag("--json", "a JSON summary on standard output", [this] { json = true; })
        .Flag("--progress",
              "one progress line per stage on standard error (updated in\nplace on a terminal)",
              [this] { progress = true; })
        .Threads("threads for the labelling, {range} (default: one per core)",
                 [this](std::int64_t n) { threads = static_cast<int>(n); });
    return t;
}

const char* RunOptions::Help() {
    static const std::string text = RunOptions().Table().Help();
    return text.c_str();
}

}  // namespace zorvi::cli
