#pragma once

#include <string>

#include "DocumentHost.h"
#include "StatusReporter.h"

namespace zorvi::cli {

// The command line's window system: errors go to standard error, progress is optional.
class CliHost : public DocumentHost, public StatusReporter {
  public:
    explicit CliHost(bool showProgress = false) : showProgress_(showProgress) {}

    bool MainFrameExists() const override { return true; }
    bool MainFrameInitialised() const override { return true; }
    void RefreshSettingsControls() override {}
    void UpdateInfoText(const CZorviDoc&) override {}
    void UpdateAllViews() override {}
    void ShowErrorMessage(const std::string& text) override;
    void ShowFrameworkMessage(const std::string& text) override;

    void SetStatusText(const std::string& text) override;
    void ResetProgress() override { progress_ = 0; }
    void StepProgress(std::int64_t i, std::int64_t total) override;

    bool HadError() const { return hadError_; }

  private:
    bool showProgress_;
    bool hadError_ = false;
    int progress_ = 0;
};

}  // namespace zorvi::cli
