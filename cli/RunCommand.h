#pragma once

#include "CliCommands.h"

namespace zorvi::cli {

// `run [options]`: one run as the program makes it.
const Command& RunCommand();

}  // namespace zorvi::cli
