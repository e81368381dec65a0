#pragma once

#include <cstdio>
#include <string>

#include "engine/document/DocumentHost.h"
#include "engine/lattice/StatusReporter.h"

namespace zorvi::cli {

// The command line's window system: errors go to standard error, progress is optional.
// With progress on, every stage gets one line: on a terminal the line is redrawn in place
// as its percentage grows; otherwise the stage and every tenth percent are plain lines.
class CliHost : public DocumentHost, public StatusReporter {
  public:
    explicit CliHost(bool showProgress = false);
    // For tests: progress to out, drawn as on a terminal or not.
    CliHost(bool showProgress, std::FILE* out, bool terminal);
    ~CliHost() override;
    CliHost(const CliHost&) = delete;
    CliHost& operator=(const CliHost&) = delete;

    bool MainFrameExists() const override { return true; }
    bool MainFrameInitialised() const override { return true; }
    void RefreshSettingsControls() override {}
    void UpdateInfoText(const CZorviDoc&) override {}
    void UpdateAllViews() override {}
    void ShowErrorMessage(const std::string& text) override;
    void ShowFrameworkMessage(const std::string& text) override;

    void SetStatusText(const std::string& text) override;
    void ResetProgress() override;
    void StepProgress(std::int64_t i, std::int64_t total) override;
    // Ends the line of the stage in progress, so that what follows starts on its own line;
    // a completed stage shows 100%, one cut short by an error keeps what it reached.
    void EndProgressLine(bool completed = true);

    bool HadError() const { return hadError_; }

  private:
    void Draw();

    bool showProgress_;
    std::FILE* out_;
    bool terminal_;
    bool lineOpen_ = false;
    bool hadError_ = false;
    int progress_ = 0;
    std::string stage_;
};

}  // namespace zorvi::cli
