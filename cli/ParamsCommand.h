#pragma once

#include "CliCommands.h"

namespace zorvi::cli {

// `params write FILE [options]` and `params read FILE`.
const Command& ParamsCommand();

}  // namespace zorvi::cli
