#include <gtest/gtest.h>

#include "ColourScheme.h"
#include "TestDocs.h"

using namespace zorvi;

TEST(ColourScheme, CountsAndIndices) {
    struct Case {
        int mode, n;
        std::int8_t L;
        int index;
    };
    const Case cases[] = {
        {0, 1, 5, 0},    {0, 1, 126, 0},  {1, 7, 7, 0},    {1, 7, 8, 1},     {1, 7, 126, 0},
        {2, 15, 15, 0},  {2, 15, 16, 1},  {2, 15, 125, 5}, {3, 128, 1, 1},   {3, 128, 126, 126},
        {4, 1, 9, 0},    {-1, 1, 9, 0},   {1, 7, -8, -1},  // the remainder keeps the sign of L
    };
    for (const Case& c : cases) {
        const ColourScheme s(c.mode);
        EXPECT_EQ(s.Count(), c.n) << c.mode;
        EXPECT_EQ(s.Index(c.L), c.index) << c.mode << " " << int{c.L};
    }
}

TEST(ColourScheme, FixedTables) {
    const ColourScheme mono(0), seven(1), fifteen(2);
    EXPECT_EQ(mono.PassColours(), std::vector<Rgb>{kBlack});
    const std::vector<Rgb> s = seven.PassColours();
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(s[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(s[1], (Rgb{0, 0, 192}));
    EXPECT_EQ(s[6], (Rgb{192, 192, 0}));
    EXPECT_EQ(s[static_cast<std::size_t>(seven.Index(8))], (Rgb{0, 0, 192}));
    EXPECT_EQ(s[static_cast<std::size_t>(seven.Index(7))], kBlack);
    const std::vector<Rgb> f = fifteen.PassColours();
    ASSERT_EQ(f.size(), 15u);
    EXPECT_EQ(f[static_cast<std::size_t>(fifteen.Index(15))], kBlack);
    EXPECT_EQ(f[3], (Rgb{255, 0, 0}));
    EXPECT_EQ(f[13], (Rgb{255, 128, 255}));
    EXPECT_EQ(f[14], (Rgb{128, 255, 255}));
    for (Rgb c : f) EXPECT_FALSE(c == kWhite);
}

TEST(ColourScheme, RandomColoursFollowTheRuleAndChangeEveryPass) {
    ColourScheme::SeedRandom(42);
    const ColourScheme random(3);
    const std::vector<Rgb> a = random.PassColours();
    ASSERT_EQ(a.size(), 128u);
    // The rule: three numbers of the colour generator per colour.
    ColourScheme::SeedRandom(42);
    for (const Rgb& c : a) {
        const int r = ColourScheme::NextRandom(), g = ColourScheme::NextRandom(), b = ColourScheme::NextRandom();
        EXPECT_EQ(c, (Rgb{static_cast<std::uint8_t>(r % 192 + 32), static_cast<std::uint8_t>(g % 256),
                          static_cast<std::uint8_t>(b % 192 + 32)}));
    }
    const std::vector<Rgb> b = random.PassColours();
    EXPECT_NE(a, b);
    for (int k = 0; k < 50; ++k)
        for (const Rgb& c : random.PassColours()) {
            EXPECT_GE(c.r, 32);
            EXPECT_LE(c.r, 223);
            EXPECT_GE(c.b, 32);
            EXPECT_LE(c.b, 223);
        }
    EXPECT_EQ(ColourScheme(9).PassColours().size(), 1u);
}

TEST(ColourScheme, ColoursNeverDisturbTheSimulationStream) {
    zorvi::testing::TestDoc a(0, 1, 30, 0.5, 77);
    for (int k = 0; k < 10; ++k) (void)ColourScheme(3).PassColours();
    zorvi::testing::TestDoc b(0, 1, 30, 0.5, 77);
    ASSERT_EQ(a->elementCount, b->elementCount);
    for (std::int64_t i = 0; i < a->elementCount; ++i) {
        ASSERT_EQ(a->bonds[i].value, b->bonds[i].value);
        ASSERT_EQ(a->bonds[i].colour, b->bonds[i].colour);
    }
}
