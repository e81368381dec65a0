#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "engine/sweep/Divisor.h"

using zorvi::Divisor;

// Exact quotients next to every multiple, at the top of the range and for random numbers, for
// row lengths the lattices use and the divisors where a rounding error would show first.
TEST(Divisor, QuotientsAreExact) {
    std::mt19937 rng(5);
    for (std::uint32_t d : {1u, 2u, 3u, 7u, 10u, 11u, 641u, 10001u, 20002u, 65537u, 2147483647u,
                            2147483648u, 4294967295u}) {
        SCOPED_TRACE(d);
        const Divisor by(d);
        for (std::uint64_t q : {0ull, 1ull, 2ull, 1000ull, 4294967295ull / d}) {
            for (std::int64_t r :
                 {std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, std::int64_t{d} - 1}) {
                const std::int64_t n = static_cast<std::int64_t>(q * d) + r;
                if (n < 0 || n > 4294967295ll) continue;
                EXPECT_EQ(by.Divide(static_cast<std::uint32_t>(n)),
                          static_cast<std::uint32_t>(n) / d);
            }
        }
        EXPECT_EQ(by.Divide(4294967295u), 4294967295u / d);
        for (int k = 0; k < 10000; ++k) {
            const auto n = static_cast<std::uint32_t>(rng());
            ASSERT_EQ(by.Divide(n), n / d) << n;
        }
    }
}
