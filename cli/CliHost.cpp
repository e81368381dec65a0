#include "CliHost.h"

#include <unistd.h>

namespace zorvi::cli {

CliHost::CliHost(bool showProgress) : CliHost(showProgress, stderr, isatty(fileno(stderr)) == 1) {}

CliHost::CliHost(bool showProgress, std::FILE* out, bool terminal)
    : showProgress_(showProgress), out_(out), terminal_(terminal) {}

CliHost::~CliHost() {
    EndProgressLine();
}

void CliHost::ShowErrorMessage(const std::string& text) {
    hadError_ = true;
    EndProgressLine(false);
    std::fprintf(stderr, "%s\n", text.c_str());
}

void CliHost::ShowFrameworkMessage(const std::string& text) {
    hadError_ = true;
    EndProgressLine(false);
    std::fprintf(stderr, "%s\n", text.c_str());
}

void CliHost::SetStatusText(const std::string& text) {
    if (!showProgress_) return;
    EndProgressLine();
    stage_ = text;
    progress_ = 0;
    if (terminal_) {
        Draw();
        lineOpen_ = true;
    } else {
        std::fprintf(out_, "%s\n", stage_.c_str());
    }
    std::fflush(out_);
}

// The line keeps the percentage it reached until the next step redraws it.
void CliHost::ResetProgress() {
    progress_ = 0;
}

void CliHost::StepProgress(std::int64_t i, std::int64_t total) {
    if (total <= 100 || i % (total / 100) != 0 || progress_ >= 100) return;
    ++progress_;
    if (!showProgress_) return;
    if (terminal_ && lineOpen_)
        Draw();
    else if (!terminal_ && progress_ % 10 == 0)
        std::fprintf(out_, "%s %d%%\n", stage_.c_str(), progress_);
}

void CliHost::EndProgressLine(bool completed) {
    if (!lineOpen_) return;
    lineOpen_ = false;
    if (completed && progress_ < 100) {
        progress_ = 100;
        Draw();
    }
    std::fputc('\n', out_);
    std::fflush(out_);
}

void CliHost::Draw() {
    // Back to the start of the line and clear it: the stage texts differ in width.
    std::fprintf(out_, "\r\033[K%s %3d%%", stage_.c_str(), progress_);
    std::fflush(out_);
}

}  // namespace zorvi::cli
