#include "RunOptions.h"

namespace zorvi::cli {

const char* RunOptions::KindName(std::int64_t kind) {
    return LatticeName(kind);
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
