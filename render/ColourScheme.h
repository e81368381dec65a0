#pragma once

#include <cstdint>
#include <vector>

#include "RenderTypes.h"

namespace zorvi {

// The cluster colour schemes, chosen by ColorMode.
class ColourScheme {
  public:
    explicit ColourScheme(ColourMode mode) : mode_(mode) {}

    // n: 1 (monochrome, and one random colour), 7, 15 or 128.
    int Count() const;
    // Colour index of a cluster value L (remainder with the sign of L, as C's %).
    int Index(std::int8_t L) const;
    // Colour of index i of the scheme; random schemes draw a new colour on every call.
    Rgb Colour(int i) const;
    // The colours of indices 0 to n - 1, asked in that order: what one drawing pass uses.
    std::vector<Rgb> PassColours() const;

    static const Rgb kSeven[7];
    static const Rgb kFifteen[15];

    // The random colour rule: three numbers of the colour generator, red = a % 192 + 32,
    // green = b % 256, blue = c % 192 + 32.
    static Rgb RandomColour();

    // The colour generator: its own rand()-like sequence (0..32767), apart from the
    // simulation's random source. Seeded once with the calendar time at the first colour
    // request of any scheme; tests may seed it themselves.
    static int NextRandom();
    static void SeedRandom(std::uint32_t seed);

  private:
    ColourMode mode_;
};

}  // namespace zorvi
