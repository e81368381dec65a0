#pragma once

#include <cstdint>

#include "StatusReporter.h"

namespace zorvi {

// Paces the progress bar of one stage. Reach(i) makes exactly the StepProgress calls that
// calling StepProgress(k, total) for every k up to i would make, but only those that move
// the bar, so a loop over millions of elements touches the status bar about 100 times.
class ProgressMeter {
  public:
    explicit ProgressMeter(StatusReporter* sink) : sink_(sink) {}

    void SetStatus(const char* text);
    // ResetProgress: the bar goes back to 0.
    void Reset();
    // A new count of items, numbered from first (0 or 1); the bar keeps its position.
    void Begin(std::int64_t total, std::int64_t first);
    void Reach(std::int64_t i);
    // Items per step, or 0 when this count never moves the bar.
    std::int64_t Stride() const { return stride_; }
    int Position() const { return position_; }

  private:
    StatusReporter* sink_;
    int position_ = 0;
    std::int64_t total_ = 0;
    std::int64_t stride_ = 0;
    std::int64_t next_ = 0;
};

}  // namespace zorvi
