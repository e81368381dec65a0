#include <gtest/gtest.h>

#include "render/ColourScheme.h"
#include "tests/support/TestDocs.h"

using namespace zorvi;

TEST(ColourScheme, CountsAndIndices) {
    struct Case {
        int mode, n;
        std::int8_t L;
        int index;
    };
    const Case cases[] = {
        {0, 1, 5, 0},   {0, 1, 126, 0}, {1, 7, 7, 0},    {1, 7, 8, 1},   {1, 7, 126, 0},
        {2, 15, 15, 0}, {2, 15, 16, 1}, {2, 15, 125, 5}, {3, 128, 1, 1}, {3, 128, 126, 126},
        {4, 1, 9, 0},   {-1, 1, 9, 0},  {1, 7, -8, -1},  // the remainder keeps the sign of L
    };
    for (const Case& c : cases) {
        const ColourScheme s(ColourModeFromStored(c.mode));
        EXPECT_EQ(s.Count(), c.n) << c.mode;
        EXPECT_EQ(s.Index(c.L), c.index) << c.mode << " " << int{c.L};
    }
}

TEST(ColourScheme, FixedTables) {
    const ColourScheme mono(ColourMode::Monochrome), seven(ColourMode::Seven),
        fifteen(ColourMode::Fifteen);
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

// The colour generator is the classic C library rand(): seeded with 1 it yields the well-known
// 41, 18467, 6334, 26500, ... The colours below follow from that sequence by the rule
// red = a % 192 + 32, green = b % 256, blue = c % 192 + 32, worked out by hand, not by the code.
TEST(ColourScheme, RandomColoursArePinnedToTheGenerator) {
    ColourScheme::SeedRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected) EXPECT_EQ(ColourScheme::NextRandom(), value);

    ColourScheme::SeedRandom(1);
    const ColourScheme random(ColourMode::Random);
    const std::vector<Rgb> a = random.PassColours();
    ASSERT_EQ(a.size(), 128u);
    EXPECT_EQ(a[0], (Rgb{73, 35, 222}));  // 41, 18467, 6334: green is not limited to 32..223
    EXPECT_EQ(a[1], (Rgb{36, 225, 204}));
    EXPECT_EQ(a[2], (Rgb{182, 174, 114}));
    EXPECT_EQ(a[127], (Rgb{145, 38, 127}));
    // The next pass draws 128 new colours from where the last one stopped.
    EXPECT_EQ(random.PassColours()[0], (Rgb{58, 41, 205}));
    // Scheme values outside 0..3 use one random colour.
    ColourScheme::SeedRandom(42);
    EXPECT_EQ(ColourScheme(ColourMode::OneRandom).PassColours(),
              std::vector<Rgb>{(Rgb{207, 144, 45})});
}

TEST(ColourScheme, RandomRedAndBlueStayWithin32To223) {
    ColourScheme::SeedRandom(7);
    const ColourScheme random(ColourMode::Random);
    for (int k = 0; k < 50; ++k)
        for (const Rgb& c : random.PassColours()) {
            EXPECT_GE(c.r, 32);
            EXPECT_LE(c.r, 223);
            EXPECT_GE(c.b, 32);
            EXPECT_LE(c.b, 223);
        }
}

TEST(ColourScheme, ColoursNeverDisturbTheSimulationStream) {
    zorvi::testing::TestDoc a(kSquare, Percolation::Bond, 30, 0.5, 77);
    for (int k = 0; k < 10; ++k) (void)ColourScheme(ColourMode::Random).PassColours();
    zorvi::testing::TestDoc b(kSquare, Percolation::Bond, 30, 0.5, 77);
    ASSERT_EQ(a->elementCount, b->elementCount);
    for (std::int64_t i = 0; i < a->elementCount; ++i) {
        ASSERT_EQ(a->bonds[i].value, b->bonds[i].value);
        ASSERT_EQ(a->bonds[i].colour, b->bonds[i].colour);
    }
}
