#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "RenderTypes.h"

namespace zorvi {

class ElementSet;

// Clusters a picture singles out: the elements of a set drawn in their own colours (the
// selected cluster) or all in one reserved colour (the spanning clusters), every other open
// element faded towards white. With no set, pictures are drawn as always.
struct Emphasis {
    enum class Mode { None, Selected, Spanning };
    Mode mode = Mode::None;
    const ElementSet* elements = nullptr;

    // The spanning clusters' colour: none of the fixed schemes has it.
    static constexpr Rgb kSpanningColour{255, 96, 0};

    bool Active() const { return mode != Mode::None && elements != nullptr; }
    // Three quarters of the way from c to white.
    static Rgb Faded(Rgb c);
    // The colours a pass draws with: the scheme's n colours, then their faded forms, then the
    // reserved colour; just the scheme's colours when nothing is singled out.
    std::vector<Rgb> Palette(const std::vector<Rgb>& schemeColours) const;
    // The palette entry for element k whose scheme colour is entry index of n.
    std::size_t Slot(std::int64_t k, std::size_t index, std::size_t n) const;
};

}  // namespace zorvi
