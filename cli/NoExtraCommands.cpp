#include "CliCommands.h"

namespace zorvi::cli {

// The build without the renderer has no further commands.
const std::vector<Command>& ExtraCommands() {
    static const std::vector<Command> none;
    return none;
}

}  // namespace zorvi::cli
