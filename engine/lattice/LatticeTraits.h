#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "LatticeKind.h"

namespace zorvi {

// How the rows of lattice points are joined, for every lattice kind. All four kinds are rows
// y = 0..N of RowWidth points; a point is joined to its left and right neighbour in the row,
// and the links between row y and row y+1 follow a short pattern that repeats along the row
// and depends only on the parity of y. For bond lattices the links of a row, in order, are
// exactly the records of the cross block between the two rows; for site lattices they are
// the neighbours in the next row. Everything that needs the neighbours of a point reads them
// from here.
struct RowLinks {
    std::int32_t period;   // links in one repeat of the pattern: 1 or 2 (j >= 0)
    std::int32_t columns;  // points the pattern advances per repeat: 1 or 2
    std::int32_t shift;    // x of the first repeat
    // Per link of a repeat, its lower and upper point, counted from the repeat's first x.
    std::array<std::int8_t, 2> lower;
    std::array<std::int8_t, 2> upper;

    // Lower (in row y) and upper (in row y+1) point of link j, j >= 0.
    [[gnu::always_inline]] constexpr std::int32_t Lower(std::int32_t j) const {
        return Point(lower, j);
    }
    [[gnu::always_inline]] constexpr std::int32_t Upper(std::int32_t j) const {
        return Point(upper, j);
    }

    // Lower and upper points never decrease with j, so the links of a range of points are a
    // range of links. The first link whose upper (lower) point is at least x, and the last
    // one whose upper (lower) point is at most x, or -1.
    [[gnu::always_inline]] constexpr std::int32_t FirstUpperFrom(std::int32_t x) const {
        return FirstFrom(upper, x);
    }
    [[gnu::always_inline]] constexpr std::int32_t LastUpperTo(std::int32_t x) const {
        return LastTo(upper, x);
    }
    [[gnu::always_inline]] constexpr std::int32_t FirstLowerFrom(std::int32_t x) const {
        return FirstFrom(lower, x);
    }
    [[gnu::always_inline]] constexpr std::int32_t LastLowerTo(std::int32_t x) const {
        return LastTo(lower, x);
    }

    // Links between two rows of `width` points.
    constexpr std::int32_t Count(std::int32_t width) const {
        const std::int32_t a = LastUpperTo(width - 1), b = LastLowerTo(width - 1);
        return (a < b ? a : b) + 1;
    }

  private:
    [[gnu::always_inline]] constexpr std::int32_t Point(const std::array<std::int8_t, 2>& at,
                                                        std::int32_t j) const {
        if (period == 1) return columns * j + shift + at[0];
        return columns * (j >> 1) + shift + ((j & 1) ? at[1] : at[0]);
    }
    [[gnu::always_inline]] constexpr std::int32_t FirstFrom(const std::array<std::int8_t, 2>& at,
                                                            std::int32_t x) const {
        const auto one = [&](std::int32_t r) {
            const std::int32_t d = x - shift - at[static_cast<std::size_t>(r)];
            return (d <= 0 ? 0 : (columns == 1 ? d : (d + 1) >> 1)) * period + r;
        };
        if (period == 1) return one(0);
        const std::int32_t j0 = one(0), j1 = one(1);
        return j0 < j1 ? j0 : j1;
    }
    [[gnu::always_inline]] constexpr std::int32_t LastTo(const std::array<std::int8_t, 2>& at,
                                                         std::int32_t x) const {
        const auto one = [&](std::int32_t r) {
            const std::int32_t d = x - shift - at[static_cast<std::size_t>(r)];
            return d < 0 ? -1 : (columns == 1 ? d : d >> 1) * period + r;
        };
        if (period == 1) return one(0);
        const std::int32_t j0 = one(0), j1 = one(1);
        return j0 > j1 ? j0 : j1;
    }
};

struct LatticeTraits {
    std::array<RowLinks, 2> links;  // between rows y and y+1, by the parity of y

    constexpr const RowLinks& Above(std::int32_t y) const {
        return links[static_cast<std::size_t>(y & 1)];
    }
    constexpr const RowLinks& Below(std::int32_t y) const { return Above(y - 1); }

    // Calls f(x2, j) for every link j joining point x of row y to point x2 of row y+1 (Up) or
    // row y-1 (Down), in rows of `width` points; y is a row that has such a neighbour row.
    template <typename F>
    void ForLinksUp(std::int32_t y, std::int32_t width, std::int32_t x, F&& f) const {
        const RowLinks& l = Above(y);
        const std::int32_t a = l.LastLowerTo(x), b = l.Count(width) - 1;
        for (std::int32_t j = l.FirstLowerFrom(x); j <= (a < b ? a : b); ++j) f(l.Upper(j), j);
    }
    template <typename F>
    void ForLinksDown(std::int32_t y, std::int32_t width, std::int32_t x, F&& f) const {
        const RowLinks& l = Below(y);
        const std::int32_t a = l.LastUpperTo(x), b = l.Count(width) - 1;
        for (std::int32_t j = l.FirstUpperFrom(x); j <= (a < b ? a : b); ++j) f(l.Lower(j), j);
    }
};

// Square and carpet: (x, y)-(x, y+1). Triangular: the vertical link at 2x, then the diagonal,
// which rises to the left from even rows, (x+1, y)-(x, y+1), and to the right from odd rows,
// (x, y)-(x+1, y+1); the last record of a row is the vertical at x = N. Honeycomb: every
// second point, from x = 0 on even rows and from x = 1 on odd rows.
inline constexpr std::array<LatticeTraits, 4> kLatticeTraits{{
    {{{{1, 1, 0, {0, 0}, {0, 0}}, {1, 1, 0, {0, 0}, {0, 0}}}}},
    {{{{1, 1, 0, {0, 0}, {0, 0}}, {1, 1, 0, {0, 0}, {0, 0}}}}},
    {{{{2, 1, 0, {0, 1}, {0, 0}}, {2, 1, 0, {0, 0}, {0, 1}}}}},
    {{{{1, 2, 0, {0, 0}, {0, 0}}, {1, 2, 1, {0, 0}, {0, 0}}}}},
}};

constexpr const LatticeTraits& TraitsOf(std::int32_t kind) {
    return kLatticeTraits[static_cast<std::size_t>(kind)];
}

// Calls f(std::integral_constant<int, K>{}) with K the kind whose rows the lattice follows
// (the carpet follows the square), so code can take the traits as compile-time constants.
template <typename F>
decltype(auto) WithLatticeKind(LatticeKind kind, F&& f) {
    switch (ShapeOf(kind)) {
        case kTriangular:
            return f(std::integral_constant<int, kTriangular>{});
        case kHoneycomb:
            return f(std::integral_constant<int, kHoneycomb>{});
        default:
            return f(std::integral_constant<int, kSquare>{});
    }
}

}  // namespace zorvi
