#pragma once

#include <cstdint>
#include <vector>

namespace zorvi {

// A set of element positions of one lattice, one bit per element.
class ElementSet {
  public:
    // Makes the set empty, over positions 0 .. count - 1.
    void Reset(std::int64_t count);
    void Release();

    std::int64_t Universe() const { return universe_; }
    bool Test(std::int64_t i) const {
        return i >= 0 && i < universe_ &&
               ((bits_[static_cast<std::size_t>(i >> 6)] >> (i & 63)) & 1u) != 0;
    }
    void Set(std::int64_t i) {
        bits_[static_cast<std::size_t>(i >> 6)] |= std::uint64_t{1} << (i & 63);
    }
    // Sets i and says whether it was clear before.
    bool Add(std::int64_t i) {
        std::uint64_t& w = bits_[static_cast<std::size_t>(i >> 6)];
        const std::uint64_t bit = std::uint64_t{1} << (i & 63);
        if (w & bit) return false;
        w |= bit;
        return true;
    }

  private:
    std::vector<std::uint64_t> bits_;
    std::int64_t universe_ = 0;
};

}  // namespace zorvi
