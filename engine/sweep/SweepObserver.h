#pragma once

#include <cstdint>

namespace zorvi {

// How a sweep reports its progress and learns that it should stop. Both are called only on
// the thread that runs the sweep, about twenty times a second at most.
class SweepObserver {
  public:
    virtual ~SweepObserver() = default;
    virtual void SweepProgress(std::int64_t done, std::int64_t total) = 0;
    virtual bool SweepCancelled() = 0;
};

}  // namespace zorvi
