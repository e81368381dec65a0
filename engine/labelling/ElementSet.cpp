/*
 * Sizes the bit array in whole words, so 65 positions take two, and frees it.
 */
#include "ElementSet.h"

namespace zorvi {

void ElementSet::Reset(std::int64_t count) {
    universe_ = count < 0 ? 0 : count;
    bits_.assign(static_cast<std::size_t>((universe_ + 63) / 64), 0);
}

void ElementSet::Release() {
    bits_.clear();
    bits_.shrink_to_fit();
    universe_ = 0;
}

}  // namespace zorvi
