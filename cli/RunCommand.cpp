#include "RunCommand.h"

#include "CliRun.h"
#include "RunOptions.h"
#include "StandardOutput.h"

namespace zorvi::cli {

namespace {

int RunMain(const std::vector<std::string>& args, int, char**) {
    RunOptions options;
    const OptionTable table = options.Table();
    OptionTable::Parse(args, 1, {&table});
    CliRun run(options);
    if (!run.Execute()) return kExitFailed;
    if (options.json && !WriteStandardOutput(run.Summary().Str() + "\n", "zorvi-cli"))
        return kExitFailed;
    return kExitDone;
}

}  // namespace

const Command& RunCommand() {
    static const Command command = {
        "run",
        "run [options]",
        "One run as the program makes it: build, open at p, label the clusters",
        nullptr,
        true,
        "The --json summary: clusters counts the clusters of open elements, so for bonds the\n"
        "clusters of open bonds (a point with no open bond is in none); largest_cluster counts\n"
        "the elements of the largest one: sites, or bonds. A sweep counts points for bonds\n"
        "instead, every point a cluster of one at first.\n",
        "  zorvi-cli run --lattice triangular --mode bond --size 10000 --prob 0.35 --json\n"
        "  zorvi-cli run --size 5 --seed 1 --dump -\n"
        "  zorvi-cli run --params p.bin --relabel 0.6 --progress\n",
        &RunMain,
    };
    return command;
}

}  // namespace zorvi::cli
