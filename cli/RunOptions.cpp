#include "RunOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "engine/system/SafeFileWriter.h"

namespace zorvi::cli {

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

const char* RunOptions::KindName(std::int64_t kind) {
    return LatticeName(kind);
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

bool RunOptions::Take(const std::vector<std::string>& args, std::size_t& i) {
    const std::string& a = args[i];
    if (a == "--lattice")
        kind = ParseKind(Value(args, i));
    else if (a == "--mode")
        mode = ParseMode(Value(args, i));
    else if (a == "--size")
        size = ParseInt(Value(args, i), "--size", 1, 10000);
    else if (a == "--prob")
        prob = ParseProbability(Value(args, i), "--prob");
    else if (a == "--seed")
        seed = ParseSeed(Value(args, i));
    else if (a == "--next-colour")
        nextColour = ParseInt(Value(args, i), "--next-colour", 1, 126);
    else if (a == "--params")
        paramsFile = Value(args, i);
    else if (a == "--save-params")
        saveParams = ParseOutputPath(Value(args, i), a);
    else if (a == "--relabel")
        relabel = ParseProbability(Value(args, i), "--relabel");
    else if (a == "--dump")
        dump = ParseOutputPath(Value(args, i), a, true);
    else if (a == "--threads")
        threads = ParseInt(Value(args, i), "--threads", 1, 64);
    else if (a == "--json")
        json = true;
    else if (a == "--progress")
        progress = true;
    else
        return false;
    return true;
}

const char* RunOptions::Help() {
    return "  --lattice square|carpet|triangular|honeycomb   lattice (default square)\n"
           "  --mode bond|site       percolation kind (default bond)\n"
           "  --size N               lattice size, 1 to 10000 (default 25)\n"
           "  --prob P               open probability, 0 to 1 (default 0.5)\n"
           "  --seed S               seed, -2147483648 to 4294967295 (default: the clock)\n"
           "  --next-colour C        colour of the first cluster, 1 to 126 (default 1)\n"
           "  --params FILE          start from a parameter file's values (options override)\n"
           "  --save-params FILE     write the parameter file of the finished run\n"
           "  --relabel P2           afterwards change p alone to P2 (0 to 1) and relabel\n"
           "  --dump FILE            every record, tab-separated ('-' for standard output)\n"
           "  --json                 a JSON summary on standard output\n"
           "  --progress             one progress line per stage on standard error (updated in\n"
           "                         place on a terminal)\n"
           "  --threads T            threads for the labelling, 1 to 64 (default: one per core)\n";
}

}  // namespace zorvi::cli
