#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "OptionTable.h"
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

    // The run options, taking their values into this object.
    OptionTable Table();

    static const char* KindName(std::int64_t kind);
    static const char* ModeName(Percolation mode) {
        return mode == Percolation::Bond ? "bond" : "site";
    }
    static const std::string& Value(const std::vector<std::string>& args, std::size_t& i);
    static LatticeKind ParseKind(const std::string& s);
    static Percolation ParseMode(const std::string& s);
    static std::int32_t ParseInt(const std::string& s, const std::string& what, std::int64_t lo,
                                 std::int64_t hi);
    static double ParseReal(const std::string& s, const std::string& what);
    static double ParseProbability(const std::string& s, const std::string& what);
    static std::uint32_t ParseSeed(const std::string& s);
    static const std::string& ParseOutputPath(const std::string& s, const std::string& what,
                                              bool standardOutput = false);
    // The run options' help.
    static const char* Help();
};

}  // namespace zorvi::cli
