#pragma once

#include <cstdint>

#include "BondRecord.h"
#include "LatticeLayout.h"
#include "engine/system/PageBuffer.h"

namespace zorvi {

// The element array of one run, stored compactly: per element the 32-bit random word
// (value = word x 2^-32) and one state byte (open bit, colour index 0..126, or the carpet
// hole mark). Coordinates follow from the position by arithmetic, so a record as the
// readers know it is put together on demand.
class Lattice {
  public:
    static constexpr std::uint8_t kOpen = 0x80;
    static constexpr std::uint8_t kColourMask = 0x7F;
    static constexpr std::uint8_t kHole = 0x7F;  // closed, colour 0, value 1.1
    static constexpr double kHoleValue = 1.1;
    // Bytes per element held for the whole life of a run.
    static constexpr std::uint64_t kBytesPerElement = sizeof(std::uint32_t) + 1;

    // Arrays for layout, their contents unspecified: the ones held already when they have
    // exactly the elements layout needs (a new run of the same size then pays no fresh pages),
    // otherwise new ones. False when the memory cannot be had.
    bool Allocate(const LatticeLayout& layout);
    // Empties the lattice but keeps its arrays mapped for the next Allocate.
    void Clear() { layout_ = LatticeLayout(); }
    // Empties the lattice and gives its arrays back to the system.
    void Release();
    // Elements the arrays held now have room for (0 when none are mapped).
    std::int64_t Held() const { return static_cast<std::int64_t>(states_.size()); }
    // True when the last Allocate mapped new arrays, whose pages are still untouched.
    bool Fresh() const { return fresh_; }

    const LatticeLayout& Layout() const { return layout_; }
    std::int64_t Count() const { return layout_.Count(); }
    bool Empty() const { return layout_.Count() == 0; }

    std::uint32_t* Words() { return words_.data(); }
    const std::uint32_t* Words() const { return words_.data(); }
    std::uint8_t* States() { return states_.data(); }
    const std::uint8_t* States() const { return states_.data(); }

    bool IsOpen(std::int64_t i) const { return (states_[Index(i)] & kOpen) != 0; }
    bool IsHole(std::int64_t i) const { return states_[Index(i)] == kHole; }
    std::int8_t Colour(std::int64_t i) const {
        const std::uint8_t s = states_[Index(i)];
        return s == kHole ? 0 : static_cast<std::int8_t>(s & kColourMask);
    }
    double Value(std::int64_t i) const {
        return IsHole(i) ? kHoleValue : words_[Index(i)] * (1.0 / 4294967296.0);
    }
    SiteRecord Site(std::int64_t i) const;
    BondRecord Bond(std::int64_t i) const;

    // Opens every element whose value does not exceed p, closes the others and clears all
    // colours; carpet holes stay closed.
    void Reopen(double p);
    // Moves the colour of every open element `steps` places on in the cycle 1..126.
    void ShiftColours(int steps);
    // The largest word that opens at p, or -1 when none does: open <=> word <= limit.
    static std::int64_t OpenLimit(double p);

  private:
    static std::size_t Index(std::int64_t i) { return static_cast<std::size_t>(i); }

    LatticeLayout layout_;
    PageBuffer<std::uint32_t> words_;
    PageBuffer<std::uint8_t> states_;
    bool fresh_ = false;
};

}  // namespace zorvi
