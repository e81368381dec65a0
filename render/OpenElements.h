#pragma once

#include <bit>
#include <cstdint>

#include "engine/lattice/Lattice.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorvi {

// Calls at(x) for every x from x0 up to x1 whose state is open, in order. Sixteen states are
// tested at a time: in a picture drawn straight from the states most of a row's time is spent
// finding the open ones.
template <typename At>
inline void ForEachOpen(const std::uint8_t* states, std::int32_t x0, std::int32_t x1, At&& at) {
    static_assert(Lattice::kOpen == 0x80, "the sign bit of each state byte marks it open");
    std::int32_t x = x0;
#if defined(__SSE2__)
    for (; x + 16 <= x1; x += 16) {
        auto open = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(states + x))));
        for (; open != 0; open &= open - 1) at(x + std::countr_zero(open));
    }
#endif
    for (; x < x1; ++x)
        if (states[x] & Lattice::kOpen) at(x);
}

}  // namespace zorvi
