#pragma once

#include <cstdint>

namespace zorvi {

// A 24-bit RGB colour.
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend constexpr bool operator==(Rgb a, Rgb b) = default;
};

// A point in logical picture units, y growing upwards.
struct LatticePoint {
    int x = 0;
    int y = 0;
    friend constexpr bool operator==(LatticePoint a, LatticePoint b) = default;
};

// A rectangle in logical units. Under the y-up mapping top is the larger y.
struct LogicalRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // The visibility test of bonds and sites: left <= x <= right and bottom <= y <= top.
    constexpr bool Contains(LatticePoint p) const {
        return left <= p.x && p.x <= right && bottom <= p.y && p.y <= top;
    }
    friend constexpr bool operator==(const LogicalRect& a, const LogicalRect& b) = default;
};

// The fixed colours of the pictures.
inline constexpr Rgb kPictureBackground{254, 255, 254};
inline constexpr Rgb kExportBackground{255, 255, 255};
inline constexpr Rgb kGridGray{192, 192, 192};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

}  // namespace zorvi
