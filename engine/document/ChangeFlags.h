#pragma once

namespace zorvi {

// Change flags returned by the apply operations; the view adds its own bits to the same word.
inline constexpr int CHG_DRAWING = 1;
inline constexpr int CHG_VIEW_MODE = 2;
inline constexpr int CHG_PROBABILITY = 4;
inline constexpr int CHG_COLOR_MODE = 8;
inline constexpr int CHG_STRUCTURE = 16;
inline constexpr int CHG_VIEW_ANY = 32;

}  // namespace zorvi
