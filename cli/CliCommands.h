#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace zorvi::cli {

// Exit status of zorvi-cli.
enum ExitCode : int {
    kExitDone = 0,
    kExitFailed = 1,  // the work could not be done (a file, memory, a failed run)
    kExitUsage = 2,   // bad command line: unknown command or option, value out of range
};

// One command of zorvi-cli. A command keeps its whole description here, beside its code:
// `zorvi-cli --help` lists every command's usage and summary, and `zorvi-cli NAME --help`
// prints the usage, the summary, the options, the notes and the examples. The run function throws
// std::invalid_argument for bad usage (its message names the option and what it accepts)
// and returns kExitDone or kExitFailed otherwise.
struct Command {
    const char* name;
    const char* usage;     // the synopsis after "zorvi-cli "
    const char* summary;   // one line for the command list
    const char* options;   // the command's own options (made from its OptionTable), or nullptr
    bool runOptions;       // also takes the options of `run`
    const char* notes;     // what the options and outputs mean beyond one line, or nullptr
    const char* examples;  // command lines, one per line
    int (*run)(const std::vector<std::string>& args, int argc, char** argv);
};

// Every command in the order the help lists them.
const std::vector<Command>& Commands();
// The commands that need the renderer (picture); empty in a build without it.
const std::vector<Command>& ExtraCommands();

const Command* FindCommand(const std::string& name);
void PrintOverview(std::FILE* out);
void PrintCommandHelp(const Command& command, std::FILE* out);

}  // namespace zorvi::cli
