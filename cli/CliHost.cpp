#include "CliHost.h"

#include <cstdio>

namespace zorvi::cli {

void CliHost::ShowErrorMessage(const std::string& text) {
    hadError_ = true;
    std::fprintf(stderr, "%s\n", text.c_str());
}

void CliHost::ShowFrameworkMessage(const std::string& text) {
    hadError_ = true;
    std::fprintf(stderr, "%s\n", text.c_str());
}

void CliHost::SetStatusText(const std::string& text) {
    if (showProgress_) std::fprintf(stderr, "\n%s ", text.c_str());
}

void CliHost::StepProgress(std::int64_t i, std::int64_t total) {
    if (total <= 100 || i % (total / 100) != 0 || progress_ >= 100) return;
    ++progress_;
    if (showProgress_ && progress_ % 10 == 0) std::fprintf(stderr, "%d%% ", progress_);
}

}  // namespace zorvi::cli
