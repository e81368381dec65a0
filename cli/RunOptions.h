#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/lattice/LatticeKind.h"
#include "engine/lattice/Percolation.h"

namespace zorvi::cli {

// The options shared by `run` and the commands built on a run.
struct RunOptions {
    std::optional<LatticeKind> kind;  // lattice
    std::optional<Percolation> mode;
    std::optional<std::int32_t> size;
    std::optional<double> prob;
    std::optional<std::uint32_t> seed;
    std::optional<std::int32_t> nextColour;
    std::string paramsFile;
    std::string saveParams;
    std::optional<double> relabel;
    std::string dump;
    bool json = false;
    bool progress = false;
    int threads = 0;

    // Takes the option at args[i] (and its value); returns false when it is not a run option.
    // Throws std::invalid_argument with a message for a bad value.
    bool Take(const std::vector<std::string>& args, std::size_t& i);

    // The value after the option at args[i] (i moves onto it); throws std::invalid_argument
    // when the option is the last argument.
    static const std::string& Value(const std::vector<std::string>& args, std::size_t& i);

    static const char* KindName(std::int64_t kind);
    static const char* ModeName(Percolation mode) {
        return mode == Percolation::Bond ? "bond" : "site";
    }
    static LatticeKind ParseKind(const std::string& s);
    static Percolation ParseMode(const std::string& s);
    static std::int32_t ParseInt(const std::string& s, const std::string& what, std::int64_t lo,
                                 std::int64_t hi);
    static double ParseReal(const std::string& s, const std::string& what);
    // A probability: a number from 0 to 1.
    static double ParseProbability(const std::string& s, const std::string& what);
    // A 32-bit seed written signed or unsigned.
    static std::uint32_t ParseSeed(const std::string& s);
    // A file the command will write: checked now, by the test the writer makes, so that a path
    // that cannot be written is bad usage before any work. "-" passes where standard output is
    // allowed.
    static const std::string& ParseOutputPath(const std::string& s, const std::string& what,
                                              bool standardOutput = false);
    static const char* Help();
};

}  // namespace zorvi::cli
