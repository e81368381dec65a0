#pragma once

#include <string>
#include <vector>

namespace zorvi::cli {

// `params write FILE [options]` and `params read FILE`.
int ParamsCommand(const std::vector<std::string>& args);

}  // namespace zorvi::cli
