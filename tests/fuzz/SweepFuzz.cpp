// libFuzzer target: the sweep's command line and the table it writes, on any bytes.
// The first byte chooses:
// - even: the rest, split at zero bytes, is the option list of `zorvi-cli sweep`. It is
//   accepted or refused with SweepUsageError, nothing else; an accepted one has settings the
//   sweep can run (no problem, a grid of 1 to 10^6 points from 0 to 1, ascending).
// - odd: the rest is the exact totals of a sweep as processes send them to each other (a grid
//   size, sites, and the packed words, whose counts of realisations are brought into what a
//   sweep can reach). Merged twice, the counts double; the CSV table of the
//   result has a header and one line per point, each with as many fields as the header.
// Options that name files are left out, so no input makes the fuzzer write anywhere.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/SweepCommand.h"
#include "engine/sweep/SweepTable.h"
#include "engine/sweep/SweepTotals.h"

namespace {

void Options(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args{"sweep"};
    std::string arg;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != 0) {
            arg += static_cast<char>(data[i]);
            continue;
        }
        args.push_back(arg);
        arg.clear();
    }
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--csv" || args[i] == "--thresholds") {
            ++i;
            continue;
        }
        kept.push_back(args[i]);
    }
    try {
        const zorvi::cli::SweepCommand command(kept, 1);
        if (command.HelpAsked()) return;
        const zorvi::SweepSettings& s = command.Settings();
        if (!s.Problem().empty() || s.grid.empty() || s.grid.size() > 1000000) std::abort();
        for (std::size_t j = 0; j < s.grid.size(); ++j)
            if (!(s.grid[j] >= 0.0 && s.grid[j] <= 1.0) || (j > 0 && s.grid[j] < s.grid[j - 1]))
                std::abort();
    } catch (const zorvi::cli::SweepUsageError&) {
    }
}

void Table(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return;
    const std::size_t grid = 1 + data[0] % 16;
    const bool periodic = data[1] & 1, susceptibility = data[1] & 2;
    const std::int64_t sites = data[2];
    data += 3;
    size -= 3;
    std::vector<std::uint64_t> words(zorvi::SweepTotals::PackedSize(grid));
    std::memcpy(words.data(), data, std::min(size, words.size() * sizeof(std::uint64_t)));
    // The counts of realisations as a sweep can have them: at most 10^9, spanned at most all.
    words[0] %= 1000000001u;
    words[1] %= words[0] + 1;
    zorvi::SweepTotals totals = zorvi::SweepTotals::Unpack(words, grid);
    totals.Merge(zorvi::SweepTotals::Unpack(words, grid));
    std::vector<double> p(grid);
    for (std::size_t j = 0; j < grid; ++j) p[j] = static_cast<double>(j) / grid;
    const zorvi::SweepResult r = totals.Result(p, sites, periodic);
    const std::string csv = zorvi::SweepTable::Csv(r, {periodic, susceptibility, false});
    std::size_t lines = 0, fields = 0, first = 0;
    for (char c : csv) {
        if (c == ',') ++fields;
        if (c != '\n') continue;
        if (lines++ == 0) first = fields;
        if (fields != first) std::abort();
        fields = 0;
    }
    if (lines != grid + 1 || csv.empty() || csv.back() != '\n') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if (data[0] % 2 == 0)
        Options(data + 1, size - 1);
    else
        Table(data + 1, size - 1);
    return 0;
}
