#pragma once

#include <cstdint>
#include <string>

namespace zorvi {

// The status bar as the engine sees it: the activity message of pane 0 and the progress
// bar of pane 2, each change painted at once. Called only on the thread that started the
// operation.
class StatusReporter {
  public:
    virtual ~StatusReporter() = default;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void ResetProgress() = 0;
    // Advances the bar by one (stopping at 100) when total > 100 and i is a multiple of
    // total / 100; otherwise does nothing.
    virtual void StepProgress(std::int64_t i, std::int64_t total) = 0;
    // A message that stays after the operation, until the next activity message (where the
    // file of a command went); an ordinary one where the status bar cannot hold it.
    virtual void SetHeldText(const std::string& text) { SetStatusText(text); }
};

}  // namespace zorvi
