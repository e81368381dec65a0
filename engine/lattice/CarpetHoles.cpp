/*
 * Finds the holes of the carpet, for a single point or as a mask over a whole row, by trying each
 * level b = 3, 9, 27 and so on below n.
 */
#include "CarpetHoles.h"

#include <algorithm>
#include <cstdlib>

namespace zorvi {

bool CarpetHoles::InHole(std::int64_t x, std::int64_t y, std::int64_t n) {
    x = std::llabs(x);
    y = std::llabs(y);
    for (std::int64_t b = 3; b < n; b *= 3)
        if (Inside(x, b) && Inside(y, b)) return true;
    return false;
}

bool CarpetHoles::RowMask(std::int64_t y, std::int64_t n, std::vector<std::uint8_t>& mask) {
    mask.assign(static_cast<std::size_t>(n + 1), 0);
    bool any = false;
    // For y = 4 and n = 27 only b = 3 applies, and it marks columns 4, 5, 13, 14, 22 and 23.
    for (std::int64_t b = 3; b < n; b *= 3) {
        if (!Inside(y, b)) continue;
        // Columns strictly inside the middle third of every block of 3b.
        for (std::int64_t start = b; start <= n; start += 3 * b) {
            const std::int64_t last = std::min(start + b - 1, n);
            for (std::int64_t x = start + 1; x <= last; ++x) mask[static_cast<std::size_t>(x)] = 1;
            any = any || start + 1 <= last;
        }
    }
    return any;
}

}  // namespace zorvi
