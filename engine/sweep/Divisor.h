#pragma once

#include <cstdint>

namespace zorvi {

// Division of 32-bit numbers by a divisor fixed in advance, as one multiplication: with
// m = ceil(2^64 / d), n / d = (n * m) >> 64 exactly for every n < 2^32 and 1 < d < 2^32,
// since the error n * (m * d - 2^64) / (d * 2^64) stays below 1/d. A hardware division costs
// several times as much, and a sweep divides by the row width for every element it opens.
class Divisor {
  public:
    Divisor() = default;
    explicit Divisor(std::uint32_t d) : d_(d), m_(d > 1 ? ~std::uint64_t{0} / d + 1 : 0) {}

    std::uint32_t Divide(std::uint32_t n) const {
        __extension__ typedef unsigned __int128 Wide;
        if (d_ == 1) return n;
        return static_cast<std::uint32_t>((static_cast<Wide>(n) * m_) >> 64);
    }
    std::uint32_t Value() const { return d_; }

  private:
    std::uint32_t d_ = 1;
    std::uint64_t m_ = 0;
};

}  // namespace zorvi
