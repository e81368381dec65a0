#include "ProgressMeter.h"

namespace zorvi {

void ProgressMeter::SetStatus(const char* text) {
    if (sink_) sink_->SetStatusText(text);
}

void ProgressMeter::Reset() {
    position_ = 0;
    if (sink_) sink_->ResetProgress();
}

void ProgressMeter::Begin(std::int64_t total, std::int64_t first) {
    total_ = total;
    stride_ = total > 100 ? total / 100 : 0;
    if (stride_ > 0) next_ = (first + stride_ - 1) / stride_ * stride_;
}

void ProgressMeter::Reach(std::int64_t i) {
    if (stride_ == 0) return;
    while (next_ <= i && position_ < 100) {
        if (sink_) sink_->StepProgress(next_, total_);
        ++position_;
        next_ += stride_;
    }
}

}  // namespace zorvi
