#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/document/CZorviDoc.h"
#include "engine/document/DocumentHost.h"

namespace zorvi::testing {

// The window system as the tests see it: the document's calls in order, its messages, and a
// main frame whose existence and first update can be switched off.
class RecordingHost : public DocumentHost {
  public:
    bool exists = true;
    bool initialised = true;
    // "refresh", "info", "views" and "run" (a run starts), in the order they came.
    std::vector<std::string> calls;
    // The error box texts; the framework's own messages start with "framework: ".
    std::vector<std::string> errors;

    bool MainFrameExists() const override { return exists; }
    bool MainFrameInitialised() const override { return initialised; }
    void RefreshSettingsControls() override { calls.push_back("refresh"); }
    // The seed each status-bar summary showed.
    std::vector<std::uint32_t> infoSeeds;

    void UpdateInfoText(const CZorviDoc& doc) override {
        calls.push_back("info");
        infoSeeds.push_back(doc.seed);
    }
    void UpdateAllViews() override { calls.push_back("views"); }
    void ShowErrorMessage(const std::string& text) override { errors.push_back(text); }
    void ShowFrameworkMessage(const std::string& text) override {
        errors.push_back("framework: " + text);
    }
    void RunStarting() override { calls.push_back("run"); }
};

}  // namespace zorvi::testing
