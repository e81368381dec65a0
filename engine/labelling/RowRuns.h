/*
 * Turns a row of state bytes into bits, and the bits into runs of neighbouring open elements, so
 * that a scan can handle up to 64 elements per word. Load, or Clear followed by Set, fills a
 * RowBits; RowRuns::Find then reads its words in order, while ForEach, FirstIn and LastIn look at
 * part of a row. Both classes keep their vectors from row to row, so further rows of the same
 * width reuse the storage.
 */
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/lattice/Lattice.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorvi {

static_assert(Lattice::kOpen == 0x80, "the open bit is the top bit, which movemask gathers");

// A row of state bytes as bits: bit x % 64 of word x / 64 is set when element x is open (the
// top bit of its byte, which is what movemask gathers). Two spare zero words follow the row.
class RowBits {
  public:
    void Load(const std::uint8_t* row, std::int32_t width) {
        Clear(width);
        std::int32_t x = 0;
#if defined(__SSE2__)
        // x is a multiple of 16 here, so the 16 mask bits fit inside one word. For width 70 this
        // loop ends at x = 64, and the loop below handles 64 to 69.
        for (; x + 16 <= width; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const auto m =
                static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v)));
            words_[static_cast<std::size_t>(x / 64)] |= m << (x % 64);
        }
#endif
        for (; x < width; ++x)
            if (row[x] & Lattice::kOpen) Set(x);
    }
    void Clear(std::int32_t width) {
        width_ = width;
        // Leaves zero words beyond those counted by Words(), because RowRuns::Find reads one word
        // ahead. Width 64 gives 6 words, of which Find scans 2.
        words_.assign(static_cast<std::size_t>(2 * (width / 64) + 4), 0);
    }
    void Set(std::int32_t x) {
        words_[static_cast<std::size_t>(x / 64)] |= std::uint64_t{1} << (x % 64);
    }
    bool Test(std::int32_t x) const {
        return (words_[static_cast<std::size_t>(x / 64)] >> (x % 64)) & 1;
    }
    std::int32_t Width() const {
        return width_;
    }
    std::size_t Words() const {
        return static_cast<std::size_t>(width_ / 64 + 1);
    }
    std::uint64_t* data() {
        return words_.data();
    }
    const std::uint64_t* data() const {
        return words_.data();
    }

    // Calls f(x) for every set bit x in x0..x1, in order.
    template <typename F>
    void ForEach(std::int32_t x0, std::int32_t x1, F&& f) const {
        if (x1 < x0) return;
        const std::int32_t first = x0 >> 6, last = x1 >> 6;
        for (std::int32_t k = first; k <= last; ++k) {
            std::uint64_t m = words_[static_cast<std::size_t>(k)];
            if (k == first) m &= ~std::uint64_t{0} << (x0 & 63);
            // Keeps the bits up to x1: for x1 = 70 the shift is 63 - 6 = 57, which leaves bits 0
            // to 6 of word 1.
            if (k == last) m &= ~std::uint64_t{0} >> (63 - (x1 & 63));
            for (; m; m &= m - 1) f(k * 64 + std::countr_zero(m));
        }
    }
    // The first (last) set bit in x0..x1, or -1 when there is none.
    [[gnu::always_inline]] std::int32_t FirstIn(std::int32_t x0, std::int32_t x1) const {
        if (x1 < x0) return -1;
        const std::int32_t first = x0 >> 6, last = x1 >> 6;
        if (first == last) {  // the usual case: one word
            // The word is moved down so that x0 becomes bit 0. For x0 = 66 and x1 = 70 the mask
            // keeps bits 0 to 4, and a lowest set bit of 3 means element 69.
            const std::uint64_t m = (words_[static_cast<std::size_t>(first)] >> (x0 & 63)) &
                                    (~std::uint64_t{0} >> (63 - (x1 - x0)));
            return m ? x0 + std::countr_zero(m) : -1;
        }
        for (std::int32_t k = first; k <= last; ++k) {
            std::uint64_t m = words_[static_cast<std::size_t>(k)];
            if (k == first) m &= ~std::uint64_t{0} << (x0 & 63);
            if (k == last) m &= ~std::uint64_t{0} >> (63 - (x1 & 63));
            if (m) return k * 64 + std::countr_zero(m);
        }
        return -1;
    }
    [[gnu::always_inline]] std::int32_t LastIn(std::int32_t x0, std::int32_t x1) const {
        if (x1 < x0) return -1;
        const std::int32_t first = x0 >> 6, last = x1 >> 6;
        if (first == last) {
            const std::uint64_t m = (words_[static_cast<std::size_t>(first)] >> (x0 & 63)) &
                                    (~std::uint64_t{0} >> (63 - (x1 - x0)));
            return m ? x0 + 63 - std::countl_zero(m) : -1;
        }
        // Goes from the last word down, so the first word with a bit left after masking holds the
        // answer.
        for (std::int32_t k = last; k >= first; --k) {
            std::uint64_t m = words_[static_cast<std::size_t>(k)];
            if (k == first) m &= ~std::uint64_t{0} << (x0 & 63);
            if (k == last) m &= ~std::uint64_t{0} >> (63 - (x1 & 63));
            if (m) return k * 64 + 63 - std::countl_zero(m);
        }
        return -1;
    }
    // Calls f(x) for every set bit.
    template <typename F>
    void ForEach(F&& f) const {
        const std::size_t n = Words();
        for (std::size_t k = 0; k < n; ++k)
            for (std::uint64_t m = words_[k]; m; m &= m - 1)
                f(static_cast<std::int32_t>(k * 64) + std::countr_zero(m));
    }

  private:
    std::vector<std::uint64_t> words_;
    std::int32_t width_ = 0;
};

// A run of consecutive set bits a..b inclusive, and the value a scan gives it.
struct Run {
    std::int32_t a;
    std::int32_t b;
    std::int32_t value;
};

// The runs of set bits of a row, in order.
class RowRuns {
  public:
    // A run starts at a set bit whose lower neighbour is clear and ends at one whose upper
    // neighbour is clear. Both kinds are met in ascending order, so the k-th start and the k-th
    // end belong to the same run. With bits 1, 2, 3, 5 and 6 set, the starts are 1 and 5, the ends
    // 3 and 6, giving runs 1..3 and 5..6.
    void Find(const RowBits& bits) {
        const std::size_t words = bits.Words();
        const std::uint64_t* w = bits.data();
        // Runs are at least one clear bit apart, so width 5 has at most 3 runs and gets room for
        // 4. The vector never shrinks; entries from size_ on are leftovers.
        const auto most = static_cast<std::size_t>(bits.Width() / 2 + 2);
        if (runs_.size() < most) runs_.resize(most);
        std::size_t starts = 0, ends = 0;
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < words; ++i) {
            const std::uint64_t word = w[i];
            // carry is the top bit of the word before, and w[i + 1] << 63 brings in the bottom bit
            // of the word after, so a run crossing a word border is not split.
            std::uint64_t first = word & ~((word << 1) | carry);
            std::uint64_t last = word & ~((word >> 1) | (w[i + 1] << 63));
            const auto base = static_cast<std::int32_t>(i * 64);
            for (; first; first &= first - 1)
                runs_[starts++] = {base + std::countr_zero(first), 0, -1};
            // Must follow the loop over starts, which writes the whole entry and would overwrite
            // b. A run may get its end in a later word than its start.
            for (; last; last &= last - 1) runs_[ends++].b = base + std::countr_zero(last);
            carry = word >> 63;
        }
        size_ = starts;
    }
    std::size_t size() const { return size_; }
    Run& operator[](std::size_t k) { return runs_[k]; }
    const Run& operator[](std::size_t k) const { return runs_[k]; }
    Run* begin() { return runs_.data(); }
    Run* end() { return runs_.data() + size_; }
    const Run* begin() const { return runs_.data(); }
    const Run* end() const { return runs_.data() + size_; }

  private:
    std::vector<Run> runs_;
    std::size_t size_ = 0;
};

}  // namespace zorvi
