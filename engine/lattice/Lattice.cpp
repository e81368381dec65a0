/*
 * Keeps one word and one state byte per element, and builds full site and bond records from them
 * on request. Reopen compares the kept words with a new p, so the open elements can change without
 * new words; this also resets the colours, which ShiftColours otherwise moves round their cycle.
 */
#include "Lattice.h"

#include <cmath>

namespace zorvi {

bool Lattice::Allocate(const LatticeLayout& layout) {
    const auto n = static_cast<std::size_t>(layout.Count());
    // An equal element count reuses the arrays with their old contents, even if the layout
    // differs; fresh_ = false records that.
    if (n > 0 && states_.size() == n) {
        layout_ = layout;
        fresh_ = false;
        return true;
    }
    Release();
    if (!words_.Allocate(n) || !states_.Allocate(n)) {
        Release();
        return false;
    }
    layout_ = layout;
    fresh_ = true;
    return true;
}

void Lattice::Release() {
    words_.Release();
    states_.Release();
    layout_ = LatticeLayout();
    fresh_ = false;
}

SiteRecord Lattice::Site(std::int64_t i) const {
    SiteRecord s = layout_.SiteShape(i);
    s.open = IsOpen(i);
    s.colour = Colour(i);
    s.value = Value(i);
    return s;
}

BondRecord Lattice::Bond(std::int64_t i) const {
    BondRecord b = layout_.BondShape(i);
    b.open = IsOpen(i);
    b.colour = Colour(i);
    b.value = Value(i);
    return b;
}

std::int64_t Lattice::OpenLimit(double p) {
    // value = word / 2^32 exactly, so p >= value <=> p * 2^32 >= word (both sides exact).
    const double t = p * 4294967296.0;
    // Written as a negation so that NaN also gives -1, the limit at which no element is open.
    if (!(t >= 0.0)) return -1;
    if (t >= 4294967295.0) return 4294967295;
    return static_cast<std::int64_t>(std::floor(t));
}

void Lattice::Reopen(double p) {
    const std::int64_t limit = OpenLimit(p);
    const auto n = static_cast<std::size_t>(Count());
    std::uint8_t* st = states_.data();
    const std::uint32_t* w = words_.data();
    if (limit < 0) {
        for (std::size_t i = 0; i < n; ++i) st[i] = st[i] == kHole ? kHole : 0;
        return;
    }
    const auto lim = static_cast<std::uint32_t>(limit);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t open = w[i] <= lim ? kOpen : 0;
        // Holes stay holes at any p. An open element gets kOpen alone, so its colour is 0 again,
        // as ClusterLabeller::Label requires.
        st[i] = st[i] == kHole ? kHole : open;
    }
}

void Lattice::ShiftColours(int steps) {
    // Brings negative steps into 0..125: -1 becomes 125, which takes colour 1 to 126 and colour 2
    // to 1.
    steps = ((steps % 126) + 126) % 126;
    if (steps == 0) return;
    std::uint8_t* st = states_.data();
    const auto n = static_cast<std::size_t>(Count());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t s = st[i];
        if (s & kOpen) {
            const int c = s & kColourMask;
            st[i] = static_cast<std::uint8_t>(kOpen | ((c - 1 + steps) % 126 + 1));
        }
    }
}

}  // namespace zorvi
