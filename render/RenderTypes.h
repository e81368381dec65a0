#pragma once

#include <cstdint>
#include <optional>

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

// How the view shows the picture: fitted whole into the window (全体表示), or at its own unit
// length with scroll bars (等長表示). The setting ViewMode stores 0 for the first, anything
// else for the second.
enum class ViewMode { Fit, FixedUnit };
constexpr ViewMode ViewModeFromStored(std::int32_t v) {
    return v == 0 ? ViewMode::Fit : ViewMode::FixedUnit;
}

// The cluster colours, as the setting ColorMode numbers them (0 to 3): one colour, seven,
// fifteen, or 128 drawn at random. Any other stored number is one colour drawn at random.
enum class ColourMode { Monochrome, Seven, Fifteen, Random, OneRandom };
constexpr ColourMode ColourModeFromStored(std::int32_t v) {
    switch (v) {
        case 0:
            return ColourMode::Monochrome;
        case 1:
            return ColourMode::Seven;
        case 2:
            return ColourMode::Fifteen;
        case 3:
            return ColourMode::Random;
        default:
            return ColourMode::OneRandom;
    }
}

// The automatic save's file type, as the setting AutoSaveType numbers it (0 to 3); any other
// stored number names no type.
enum class ImageType { Bmp, Png, Jpg, Tiff };
constexpr std::optional<ImageType> ImageTypeFromStored(std::int32_t v) {
    if (v < 0 || v > 3) return std::nullopt;
    return static_cast<ImageType>(v);
}

}  // namespace zorvi
