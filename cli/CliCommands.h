#pragma once

#include <string>
#include <vector>

namespace zorvi::cli {

// Commands that live outside the engine-only core (the picture command needs the renderer).
struct ExtraCommand {
    const char* name;
    const char* usage;
    const char* summary;
    const char* help;  // options beyond the run options, or nullptr
    int (*run)(const std::vector<std::string>& args, int argc, char** argv);
};

const std::vector<ExtraCommand>& ExtraCommands();

}  // namespace zorvi::cli
