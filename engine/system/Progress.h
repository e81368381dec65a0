#pragma once

#include <cstdint>

namespace zorvi {

// How a long piece of work (a sweep, a threshold estimate, the labelling of a lattice) says
// how far it is and learns whether it should stop. The work calls it only on the thread that
// started it, and paces the calls itself (per row, per hundredth or about twenty times a
// second), never per element. The front ends implement it once each.
class Progress {
  public:
    virtual ~Progress() = default;
    // done of total units of the work at hand, 0 <= done <= total; never backwards.
    virtual void Reached(std::int64_t done, std::int64_t total) = 0;
    // True once the work should stop where it next can; asked at the pace of Reached.
    virtual bool StopRequested() { return false; }
};

}  // namespace zorvi
