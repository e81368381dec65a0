// zorvi-cli: the headless front end of Zorvi. Its commands, options and outputs are a
// contract that scripts and tests rely on.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "CliRun.h"
#include "ParamsCommand.h"
#include "RunOptions.h"
#include "SweepCommand.h"

namespace {

void PrintHelp(std::FILE* out) {
    std::fprintf(
        out,
        "Usage: zorvi-cli COMMAND [options]\n\n"
        "Commands:\n"
        "  run [options]                 one run as the program makes it\n"
        "  params write FILE [options]   write a version 2 parameter file (--size --prob --mode\n"
        "                                --lattice --seed --next-colour; seed defaults to 0)\n"
        "  params read FILE              print a parameter file as JSON\n"
        "  sweep [options]               percolation statistics over many realisations\n"
        "                                (zorvi-cli sweep --help)\n");
    for (const auto& c : zorvi::cli::ExtraCommands())
        std::fprintf(out, "  %-29s %s\n", c.usage, c.summary);
    std::fprintf(out, "\nRun options:\n%s", zorvi::cli::RunOptions::Help());
    std::fprintf(
        out,
        "\nThe run's --json summary: clusters counts the clusters of open elements, so for\n"
        "bonds the clusters of open bonds (a point with no open bond is in none);\n"
        "largest_cluster counts the elements of the largest one: sites, or bonds. A sweep\n"
        "counts points for bonds instead, every point a cluster of one at first.\n");
    for (const auto& c : zorvi::cli::ExtraCommands())
        if (c.help) std::fprintf(out, "\n%s options:\n%s", c.name, c.help);
}

int Run(const std::vector<std::string>& args) {
    zorvi::cli::RunOptions options;
    for (std::size_t i = 1; i < args.size(); ++i)
        if (!options.Take(args, i)) throw std::invalid_argument("unknown option " + args[i]);
    zorvi::cli::CliRun run(options);
    if (!run.Execute()) return 1;
    if (options.json) std::printf("%s\n", run.Summary().Str().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // No command is a usage error: the usage goes to standard error, with the status 2 of
    // a wrong command line.
    if (args.empty()) {
        PrintHelp(stderr);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(stdout);
        return 0;
    }
    try {
        if (args[0] == "run") return Run(args);
        if (args[0] == "params") return zorvi::cli::ParamsCommand(args);
        if (args[0] == "sweep") return zorvi::cli::SweepCommand::Main(args);
        for (const auto& c : zorvi::cli::ExtraCommands())
            if (args[0] == c.name) return c.run(args, argc, argv);
        throw std::invalid_argument("unknown command " + args[0] + " (see zorvi-cli --help)");
    } catch (const std::exception& e) {
        // A bad command line, and anything else (out of memory, a file system error): a
        // message, never an abort.
        std::fprintf(stderr, "zorvi-cli: %s\n", e.what());
        return 1;
    }
}
