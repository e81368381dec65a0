#include "Emphasis.h"

#include "engine/labelling/ElementSet.h"

namespace zorvi {

Rgb Emphasis::Faded(Rgb c) {
    auto fade = [](std::uint8_t v) { return static_cast<std::uint8_t>(v + (255 - v) * 3 / 4); };
    return {fade(c.r), fade(c.g), fade(c.b)};
}

std::vector<Rgb> Emphasis::Palette(const std::vector<Rgb>& schemeColours) const {
    std::vector<Rgb> palette = schemeColours;
    if (!Active()) return palette;
    for (Rgb c : schemeColours) palette.push_back(Faded(c));
    palette.push_back(kSpanningColour);
    return palette;
}

std::size_t Emphasis::Slot(std::int64_t k, std::size_t index, std::size_t n) const {
    if (!Active()) return index;
    if (!elements->Test(k)) return n + index;
    return mode == Mode::Spanning ? 2 * n : index;
}

}  // namespace zorvi
