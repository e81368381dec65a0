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
    // The run options' help.
    static const char* Help();
};

}  // namespace zorvi::cli
