/*
 * Checks which points of an (n + 1) by (n + 1) square count as carpet holes. A helper gathers the
 * points the point test reports, and that set is compared with hand-worked ones for small n. The
 * row mask is then held against the same point test, row by row.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/lattice/CarpetHoles.h"

using zorvi::CarpetHoles;

namespace {
std::set<std::pair<int, int>> Holes(int n) {
    std::set<std::pair<int, int>> r;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            if (CarpetHoles::InHole(x, y, n)) r.insert({x, y});
    return r;
}
}  // namespace

TEST(CarpetHoles, NineRemovesOnlyTheFourCentreSites) {
    EXPECT_EQ(Holes(9), (std::set<std::pair<int, int>>{{4, 4}, {5, 4}, {4, 5}, {5, 5}}));
}

TEST(CarpetHoles, TwentySevenHasBothLevelsAndKeepsBlockBoundaries) {
    std::set<std::pair<int, int>> expected;
    // With n = 27 each block of 9 loses the inside of its middle third, so 4 and 5 recur as 13, 14
    // and 22, 23. The pairs of 13 and 14 also lie in the central 10 to 17 square, and the set
    // absorbs them.
    const int level3[] = {4, 5, 13, 14, 22, 23};
    for (int x : level3)
        for (int y : level3) expected.insert({x, y});
    for (int x = 10; x <= 17; ++x)
        for (int y = 10; y <= 17; ++y) expected.insert({x, y});
    EXPECT_EQ(Holes(27), expected);
    for (int c = 0; c <= 27; ++c) {
        EXPECT_FALSE(CarpetHoles::InHole(9, c, 27));
        EXPECT_FALSE(CarpetHoles::InHole(c, 18, 27));
    }
}

TEST(CarpetHoles, SmallLatticesHaveNoHoles) {
    for (int n = 0; n <= 3; ++n) EXPECT_TRUE(Holes(n).empty()) << n;
}

TEST(CarpetHoles, RowMaskAgreesWithThePointTest) {
    // One buffer serves every row and size, so an entry left over from an earlier row would show
    // up as a mismatch.
    std::vector<std::uint8_t> mask;
    for (int n : {4, 10, 26, 28, 81, 100}) {
        for (int y = 0; y <= n; ++y) {
            const bool any = CarpetHoles::RowMask(y, n, mask);
            bool seen = false;
            for (int x = 0; x <= n; ++x) {
                ASSERT_EQ(mask[static_cast<std::size_t>(x)] != 0, CarpetHoles::InHole(x, y, n))
                    << n << " " << x << "," << y;
                seen = seen || mask[static_cast<std::size_t>(x)];
            }
            EXPECT_EQ(any, seen);
        }
    }
}
