#pragma once

#include <cstdint>
#include <vector>

namespace zorvi {

// The Sierpinski carpet: a point lies in a hole when, at some level b = 3, 9, 27, ...
// below N, both coordinates lie strictly inside the middle third of their block of 3b.
class CarpetHoles {
  public:
    static bool InHole(std::int64_t x, std::int64_t y, std::int64_t n);
    // mask[x] = 1 for every x in 0..n that lies in a hole on row y; false when the row has none.
    static bool RowMask(std::int64_t y, std::int64_t n, std::vector<std::uint8_t>& mask);

  private:
    static bool Inside(std::int64_t c, std::int64_t b) { return (c / b) % 3 == 1 && c % b != 0; }
};

}  // namespace zorvi
