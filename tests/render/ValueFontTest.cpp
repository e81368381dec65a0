#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <vector>

#include "render/LatticeGeometry.h"
#include "render/QPainterSurface.h"
#include "render/ValueFont.h"

using namespace zorvi;

namespace {

LatticeGeometry At(LatticeKind kind, int unitLength) {
    LatticeGeometry g;
    g.Compute(1000, kind, unitLength);  // N = 1000: u is the unit length
    return g;
}

}  // namespace

// Texts of 20 x 9 apart by 2: on square bonds the texts of a row's bonds are u apart and
// those of the rows between them half a unit across and up, so they fit from u = 22; a
// site's text must also lie between the sides of its face (2e - 3 wide inside the frame),
// which takes e = 12, u = 23.
TEST(ValueFont, TextsFitWhereTheyKeepApartAndWithinTheirFaces) {
    struct Case {
        LatticeKind kind;
        bool bonds;
        int unitLength;
        bool fits;
    };
    const Case cases[] = {
        {kSquare, true, 21, false},
        {kSquare, true, 22, true},
        {kSquare, false, 22, false},
        {kSquare, false, 23, true},
        {kCarpet, true, 22, true},
        {kCarpet, false, 22, false},
        // Triangular bonds: the two slanted bonds above a point are half a unit apart.
        {kTriangular, true, 43, false},
        {kTriangular, true, 44, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueFont::Fits(At(c.kind, c.unitLength), c.bonds, 20, 2, 9), c.fits)
            << "kind " << c.kind << (c.bonds ? " bonds" : " sites") << " unit " << c.unitLength;
}

// With a 12-pixel font the values keep it where they fit, take a smaller font down to the
// legible 7 pixels where they do not, and turn grey below: never larger for a smaller unit.
TEST(ValueFont, FontShrinksWithTheUnitLengthThenGivesWayToGrey) {
    QImage image(8, 8, QImage::Format_RGB888);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    QPainterSurface surface(painter, image.rect());
    ASSERT_EQ(surface.DefaultFontPixels(), 12);
    ASSERT_EQ(surface.LegibleFontPixels(), 7);
    struct Case {
        LatticeKind kind;
        bool bonds;
        int factor;
        std::vector<int> grey, smaller, usual;  // unit lengths
    };
    const Case cases[] = {
        {kSquare, true, 1, {1, 4, 10, 20}, {25, 30}, {40, 50}},
        {kSquare, false, 1, {1, 10, 20}, {25, 30}, {40, 100}},
        {kSquare, true, 2, {1, 4, 10}, {16, 20}, {30}},  // "0" and "1" are narrow
        {kTriangular, true, 1, {10, 30, 40}, {50, 60}, {80}},
        {kHoneycomb, false, 1, {10, 20}, {30, 40}, {60}},
    };
    const int kept = surface.SelectFontPixels(0);
    for (const Case& c : cases) {
        int last = ValueFont::kGrey;
        for (int u = 1; u <= 100; ++u) {
            const int chosen = ValueFont::Choose(surface, At(c.kind, u), c.bonds, c.factor);
            const int rank = chosen == ValueFont::kDefault ? 100 : chosen;
            const int lastRank = last == ValueFont::kDefault ? 100 : last;
            EXPECT_GE(rank, lastRank) << "kind " << c.kind << " unit " << u;
            last = chosen;
        }
        for (int u : c.grey)
            EXPECT_EQ(ValueFont::Choose(surface, At(c.kind, u), c.bonds, c.factor),
                      ValueFont::kGrey)
                << "kind " << c.kind << " unit " << u;
        for (int u : c.smaller) {
            const int chosen = ValueFont::Choose(surface, At(c.kind, u), c.bonds, c.factor);
            EXPECT_TRUE(chosen >= 7 && chosen < 12)
                << "kind " << c.kind << " unit " << u << ": " << chosen;
        }
        for (int u : c.usual)
            EXPECT_EQ(ValueFont::Choose(surface, At(c.kind, u), c.bonds, c.factor),
                      ValueFont::kDefault)
                << "kind " << c.kind << " unit " << u;
    }
    // Choosing leaves the surface's font as it was.
    EXPECT_EQ(surface.SelectFontPixels(kept), 0);
    EXPECT_EQ(surface.TextHeight(), QFontMetrics(font, &image).height());
}

// Darker for larger values, from a light grey (not the background) to black.
TEST(ValueFont, GreyLevelsDarkenWithTheValue) {
    EXPECT_EQ(ValueFont::Level(0.0), 0);
    EXPECT_EQ(ValueFont::Level(0.999999), ValueFont::kLevels - 1);
    EXPECT_EQ(ValueFont::Level(1.0), ValueFont::kLevels - 1);
    EXPECT_LT(ValueFont::Grey(0).r, 230);
    EXPECT_LT(ValueFont::Grey(ValueFont::kLevels - 1).r, 4);
    for (int l = 1; l < ValueFont::kLevels; ++l)
        EXPECT_LT(ValueFont::Grey(l).r, ValueFont::Grey(l - 1).r);
}
