#include "CliCommands.h"

namespace zorvi::cli {

// The build without the renderer has no further commands.
const std::vector<ExtraCommand>& ExtraCommands() {
    static const std::vector<ExtraCommand> none;
    return none;
}

}  // namespace zorvi::cli
