#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "RandomSource.h"

using zorvi::RandomSource;

TEST(RandomSource, FirstValueIsThe100001stOutputOfTheReferenceGenerator) {
    for (std::uint32_t seed : {5489u, 0u, 1u, 0xFFFFFFFFu, 1765843200u}) {
        std::mt19937 reference(seed);
        reference.discard(100000);
        RandomSource rng;
        rng.Seed(seed);
        for (int k = 0; k < 2000; ++k)
            ASSERT_EQ(rng.NextWord(), reference()) << "seed " << seed << " k " << k;
    }
}

TEST(RandomSource, BulkFillGivesTheSameStreamAcrossBlockBoundaries) {
    RandomSource a, b;
    a.Seed(42);
    b.Seed(42);
    std::vector<std::uint32_t> words(5000);
    std::size_t at = 0;
    for (std::size_t len : {1u, 622u, 3u, 1248u, 7u, 2000u, 1119u}) {
        a.Fill(words.data() + at, len);
        at += len;
    }
    for (std::size_t k = 0; k < at; ++k) ASSERT_EQ(words[k], b.NextWord()) << k;
}

TEST(RandomSource, ValuesAreWordsTimesTwoToTheMinus32) {
    EXPECT_EQ(RandomSource::WordToValue(0), 0.0);
    EXPECT_EQ(RandomSource::WordToValue(0xFFFFFFFFu), 1.0 - 1.0 / 4294967296.0);
    EXPECT_LT(RandomSource::WordToValue(0xFFFFFFFFu), 1.0);
    EXPECT_EQ(RandomSource::WordToValue(0x80000000u), 0.5);
}
