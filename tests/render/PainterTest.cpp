/*
 * Runs the bond, site and lattice painters against a recording surface and checks the calls they
 * make instead of pixels. A test builds a document, derives the geometry from the same settings
 * the painter will get, draws, and then reads back calls, pens and brushes. Expected calls are
 * recomputed from the document's bond or site records: a cursor moves through the recorded calls
 * while the loop walks the elements in index order, so a wrong order fails as surely as a wrong
 * coordinate. Pens are numbered from 1 in order of creation, which lets a test name a pen by its
 * number. The last test draws one document twice and compares the two recordings call by call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/labelling/ClusterFinder.h"
#include "engine/labelling/ElementSet.h"
#include "render/BondPainter.h"
#include "render/ColourScheme.h"
#include "render/Emphasis.h"
#include "render/LatticeGeometry.h"
#include "render/LatticePainter.h"
#include "render/SitePainter.h"
#include "render/ViewSettings.h"
#include "tests/support/RecordingStatus.h"
#include "tests/support/RecordingSurface.h"
#include "tests/support/TestDocs.h"

using namespace zorvi;
using Op = RecordingSurface::Op;
using zorvi::testing::TestDoc;

namespace {

// Starts from default settings and applies the pairs in the order given, so whatever a test does
// not list keeps its default.
ViewSettings Settings(std::initializer_list<std::pair<ViewSettings::Index, int>> values) {
    ViewSettings v;
    for (auto [i, x] : values) v.Set(i, x);
    return v;
}

// The geometry depends on both document and settings, so a test has to pass the same pair here and
// to the painter; otherwise the expected points and the drawn points come from different scales.
LatticeGeometry GeometryOf(const CZorviDoc& doc, const ViewSettings& v) {
    LatticeGeometry g;
    LatticePainter::ComputeGeometry(g, doc, v);
    return g;
}

// Calls after the grid: the element pass begins with the first pen made after the grid pen.
std::vector<RecordingSurface::Call> Lines(const RecordingSurface& s) {
    std::vector<RecordingSurface::Call> out;
    const auto& calls = s.Calls();
    // Starts at 1 because every step looks back one call; with no calls or a single one the loop
    // does not run and the result is empty. A LineTo counts only when a MoveTo comes directly
    // before it.
    for (std::size_t k = 1; k < calls.size(); ++k)
        if (calls[k].op == Op::LineTo && calls[k - 1].op == Op::MoveTo) {
            // The copy keeps the pen of the LineTo and gets the MoveTo's point put in front, so
            // points[0] is the start of the segment and points[1] its end.
            auto c = calls[k];
            c.points.insert(c.points.begin(), calls[k - 1].points[0]);
            out.push_back(c);
        }
    return out;
}

}  // namespace

TEST(ValueText, Table) {
    struct Case {
        double value;
        int factor;
        const char* text;
    };
    // Factor 1 prints three decimals. The factor 2 rows give the whole part of value x 2, so
    // 0.4999 gives 0 and 0.5 gives 1. The other factors give the whole part of value x factor,
    // plus one: 0.5 x 6 = 3 becomes 4, 0.34 x 3 = 1.02 becomes 2, 0.7 x 0 = 0 becomes 1, and 0.5 x
    // -4 = -2 becomes -1.
    const Case cases[] = {
        {0.12345, 1, "0.123"},
        {0.9999, 1, "1.000"},
        {0.0, 1, "0.000"},
        {0.4999, 2, "0"},
        {0.5, 2, "1"},
        {0.999, 2, "1"},
        {0.999, 6, "6"},
        {0.0, 6, "1"},
        {0.5, 6, "4"},
        {0.7, 0, "1"},
        {0.7, 100, "71"},
        {0.3, 3, "1"},
        {0.34, 3, "2"},
        {0.5, -4, "-1"},
        {1.0, 2147483647, "2147483647"},  // saturates instead of overflowing
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueText(c.value, c.factor), c.text) << c.value << " f=" << c.factor;
}

// Three decimals are written as printf writes them, halves and the values next to them
// included (0.0005 lies below a half in binary, 0.0625 x 1000 is one exactly).
TEST(ValueText, ThreeDecimalsAsPrintfWritesThem) {
    // Besides the halves this holds negative zero, a negative value, a number of 301 digits, a NaN
    // and a value below the normal double range. The comparison is between texts, so the NaN needs
    // no special case.
    std::vector<double> values = {0.0005, 0.0015,       0.0625, 0.1235,       0.9995,
                                  1.0,    -0.0,         -0.25,  1e6 + 0.0005, 123456.789,
                                  5e300,  std::nan(""), 1e-320};
    // Adds the half steps between thousandths, where rounding is decided, with their neighbours
    // and the thousandths themselves: k = 1 gives 0.0015 as the half and 0.001 as the plain value.
    for (int k = 0; k <= 2000; ++k) {
        const double half = (k + 0.5) / 1000;
        values.insert(values.end(),
                      {half, std::nextafter(half, 0.0), std::nextafter(half, 1.0), k / 1000.0});
    }
    // A fixed start value makes the xorshift sequence the same on every run, so a failing value
    // can be reproduced. The state must not be zero, as xorshift would then stay at zero.
    std::uint64_t state = 88172645463325252ull;
    for (int k = 0; k < 100000; ++k) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        // Dropping 11 of 64 bits leaves 53, which a double holds exactly; dividing by 2 to the
        // power 53 puts the value in the range from 0 up to but not including 1.
        values.push_back(static_cast<double>(state >> 11) / 9007199254740992.0);
    }
    // The longest text comes from 5e300: 301 digits, the point and three decimals make 305
    // characters plus the terminator.
    char expected[512];
    for (double v : values) {
        std::snprintf(expected, sizeof expected, "%0.3f", v);
        // Stops at the first mismatch, since a rounding error could otherwise report thousands of
        // the values.
        ASSERT_EQ(ValueText(v, 1), expected) << v;
    }
}

// Calls the bond painter directly, so no grid pen is made and the first colour pen is number 1.
TEST(BondPainter, OpenBondsInTheirClusterPenClosedOnesLeftOut) {
    TestDoc doc(kSquare, Percolation::Bond, 6, 0.5);
    const ViewSettings v = Settings({{ViewSettings::kColorMode, 1}});
    const LatticeGeometry g = GeometryOf(*doc, v);
    RecordingSurface s;
    BondPainter::Draw(s, *doc, v, g, nullptr);

    ASSERT_EQ(s.PensCreated(), 8);  // seven colour pens, then the value pen
    // The pens follow the order of the colour table: kSeven[0] is pen 1 and kSeven[6] is pen 7.
    // The pen choice checked further down relies on this order.
    for (int k = 0; k < 7; ++k) {
        const auto& pen = s.PenOf(1 + k);
        EXPECT_EQ(pen.kind, PenKind::GeometricRound);
        EXPECT_EQ(pen.width, g.d);
        EXPECT_EQ(pen.colour, ColourScheme::kSeven[k]);
    }
    EXPECT_EQ(s.PenOf(8).colour, kGridGray);
    EXPECT_EQ(s.PenOf(8).width, g.d);

    const auto lines = Lines(s);
    // Index of the next line not yet matched to a bond. It moves on for open bonds only, so a line
    // drawn for a closed bond shifts the rest out of step or is left over at the end.
    std::size_t next = 0;
    for (std::int64_t i = 0; i < doc->elementCount; ++i) {
        const BondRecord b = doc->bonds[i];
        if (!b.open) continue;
        ASSERT_LT(next, lines.size());
        EXPECT_EQ(lines[next].points[0], g.Point(b.end1.x, b.end1.y));
        EXPECT_EQ(lines[next].points[1], g.Point(b.end2.x, b.end2.y));
        // A cluster's colour number wraps round the seven pens: 9 leaves 2 and therefore uses pen
        // 3.
        EXPECT_EQ(lines[next].pen, 1 + b.colour % 7);
        ++next;
    }
    // Equality shows that no line was left over, and the check for more than zero that the loop
    // compared something at all.
    EXPECT_EQ(next, lines.size());
    EXPECT_GT(next, 0u);
    EXPECT_TRUE(s.CallsOf(Op::TextOut).empty());
    // The painter has to hand the surface back as it found it: the default pen selected again and
    // every pen it created deleted.
    EXPECT_EQ(s.SelectedPen(), Surface::kDefaultPen);
    EXPECT_EQ(s.LiveObjects(), 0);
}

TEST(BondPainter, MonochromeUsesOnePen) {
    TestDoc doc(kTriangular, Percolation::Bond, 8, 0.6);
    const ViewSettings v = Settings({{ViewSettings::kColorMode, 0}});
    RecordingSurface s;
    BondPainter::Draw(s, *doc, v, GeometryOf(*doc, v), nullptr);
    // One drawing pen and the value pen. Every line must use pen 1, so the second is made but
    // draws nothing in colour display.
    EXPECT_EQ(s.PensCreated(), 2);
    for (const auto& l : Lines(s)) EXPECT_EQ(l.pen, 1);
    EXPECT_EQ(s.PenOf(1).colour, kBlack);
}

TEST(BondPainter, ColourDisplayDrawsOnlyBondsWithAnEndInside) {
    TestDoc doc(kSquare, Percolation::Bond, 20, 1.0);  // every bond open
    const ViewSettings v;
    const LatticeGeometry g = GeometryOf(*doc, v);
    RecordingSurface s;
    // The block spans points 5 to 7 both ways in a lattice of size 20, well away from the border,
    // so no bond leaving it is missing.
    const LatticePoint a = g.Point(5, 5), b = g.Point(7, 7);
    // The rectangle takes left, top, right, bottom. With y growing upwards the top is the larger
    // y, hence b.y before a.y.
    const LogicalRect box{a.x, b.y, b.x, a.y};
    s.SetClipBox(box);
    BondPainter::Draw(s, *doc, v, g, nullptr);
    std::size_t want = 0;
    for (std::int64_t i = 0; i < doc->elementCount; ++i) {
        const BondRecord r = doc->bonds[i];
        // One end inside is enough. A bond that leaves the block has its other end outside and
        // must still be drawn, or lines would break off at the edge of the visible part.
        if (box.Contains(g.Point(r.end1.x, r.end1.y)) || box.Contains(g.Point(r.end2.x, r.end2.y)))
            ++want;
    }
    EXPECT_EQ(Lines(s).size(), want);
    // Three rows of two and three columns of two make the 12 inner bonds; three bonds across each
    // of the four sides make the other 12. The sum holds only if points on the box's edge count as
    // inside.
    EXPECT_EQ(want, 24u);  // 12 inside the 3 x 3 block of points, 12 leaving it
}

// In value display open and closed bonds look alike: there is one line per element, so line i
// belongs to bond i and needs no cursor. Only the texts need one, because masked bonds have none.
TEST(BondPainter, ValueDisplayDrawsEveryBondGrayWithItsValue) {
    TestDoc doc(kCarpet, Percolation::Bond, 9,
                0.5);  // carpet: the masked bonds carry 1.1 and get no text
    const ViewSettings v =
        Settings({{ViewSettings::kShowProbability, 1}, {ViewSettings::kShowProbabilityFactor, 6}});
    const LatticeGeometry g = GeometryOf(*doc, v);
    RecordingSurface s;
    s.SetClipBox({0, 1, 1, 0});  // no visibility test in value display
    BondPainter::Draw(s, *doc, v, g, nullptr);
    const auto lines = Lines(s);
    ASSERT_EQ(static_cast<std::int64_t>(lines.size()), doc->elementCount);
    const auto texts = s.CallsOf(Op::TextOut);
    std::size_t t = 0;
    int masked = 0;
    for (std::int64_t i = 0; i < doc->elementCount; ++i) {
        const BondRecord r = doc->bonds[i];
        // The value pen is the last one created, so its number equals the count of pens.
        EXPECT_EQ(lines[static_cast<std::size_t>(i)].pen, s.PensCreated());  // the value pen
        if (r.value > 1.0) {
            ++masked;
            continue;
        }
        ASSERT_LT(t, texts.size());
        const LatticePoint p1 = g.Point(r.end1.x, r.end1.y), p2 = g.Point(r.end2.x, r.end2.y);
        // The text sits at the middle of the bond, lowered by half the pen width. Ends (100, 200)
        // and (140, 200) with g.d = 4 give (120, 198). The sum is divided once at the end; halving
        // the parts separately could lose a unit.
        EXPECT_EQ(texts[t].points[0], (LatticePoint{(p1.x + p2.x) / 2, (p1.y + p2.y - g.d) / 2}));
        EXPECT_EQ(texts[t].text, ValueText(r.value, 6));
        EXPECT_EQ(texts[t].align, TextAlign::BaselineCentre);
        ++t;
    }
    // Without a masked bond the branch above would never have run and the test would say nothing
    // about it.
    EXPECT_GT(masked, 0);
    EXPECT_EQ(t, texts.size());
}

TEST(BondPainter, ProgressResetsStepsAndResets) {
    // Eleven points a side give 11 rows of 10 bonds and 11 columns of 10.
    TestDoc doc(kSquare, Percolation::Bond, 10, 0.5);  // 220 bonds
    const ViewSettings v;
    RecordingSurface s;
    zorvi::testing::RecordingStatus status;
    BondPainter::Draw(s, *doc, v, GeometryOf(*doc, v), &status);
    // Three events are the least that can hold a reset, a step and a reset, and they make the
    // index size - 2 used below valid.
    ASSERT_GE(status.events.size(), 3u);
    EXPECT_EQ(status.events.front().kind, 'R');
    EXPECT_EQ(status.events.back().kind, 'R');
    // The last step before the closing reset must have reached 100.
    EXPECT_EQ(status.events[status.events.size() - 2].position, 100);
}

TEST(SitePainter, FaceShapes) {
    const LatticePoint p{100, 100};
    // The right edge lies at x + e + 1 while the other three lie at distance e: 100 + 20 + 1 =
    // 121, but 80, 120 and 80.
    EXPECT_EQ(SitePainter::Box(p, 20), (LogicalRect{80, 120, 121, 80}));
    const auto h = SitePainter::Hexagon(p, 20);
    // The corners are not symmetric about the centre: the upper tip is 24 above it and the lower
    // one 25 below. The numbers fix the rounding of each corner, so a change in how it rounds
    // shows up here.
    const std::array<LatticePoint, 6> hex = {
        {{80, 112}, {100, 124}, {120, 112}, {120, 87}, {100, 75}, {80, 87}}};
    EXPECT_EQ(h, hex);
    // The base lies e from the centre and the tip 2 x e: 120 and 60. Sideways it is 35 to the left
    // and 34 to the right, as cutting the fraction off 100 - 34.64 and 100 + 34.64 gives.
    const std::array<LatticePoint, 3> down = {{{65, 120}, {134, 120}, {100, 60}}};
    const std::array<LatticePoint, 3> up = {{{65, 80}, {100, 140}, {134, 80}}};
    EXPECT_EQ(SitePainter::Triangle(p, 20, 0, 0), down);  // honeycomb (0, 0): point downwards
    EXPECT_EQ(SitePainter::Triangle(p, 20, 1, 0), up);    // (1, 0): point upwards
}

TEST(SitePainter, DiscsWithGrayOutlinesWhileDExceedsThree) {
    struct Case {
        int n;
        int d;
        bool grayOutline;
    };
    for (const Case c : {Case{25, 4, true}, Case{100, 1, false}}) {
        SCOPED_TRACE(c.n);
        TestDoc doc(kSquare, Percolation::Site, c.n, 0.55);
        const ViewSettings v = Settings({{ViewSettings::kColorMode, 2}});
        const LatticeGeometry g = GeometryOf(*doc, v);
        // The two sizes were picked for the g.d they lead to, one on each side of the limit of
        // three. If the geometry changes, this stops the case before it tests the wrong branch.
        ASSERT_EQ(g.d, c.d);
        // Gives 41 / 2 = 20 for g.d = 4 and 11 / 2 = 5 for g.d = 1.
        const int e = (10 * g.d + 1) / 2;
        RecordingSurface s;
        SitePainter::Draw(s, *doc, v, g, nullptr);
        const auto discs = s.CallsOf(Op::Ellipse);
        std::size_t k = 0;
        for (std::int64_t i = 0; i < doc->elementCount; ++i) {
            const SiteRecord r = doc->sites[i];
            if (!r.open) continue;
            ASSERT_LT(k, discs.size());
            const LogicalRect box = SitePainter::Box(g.Point(r.x, r.y), e);
            EXPECT_EQ(discs[k].rect, box);
            const auto index = r.colour % 15;
            EXPECT_EQ(s.BrushOf(discs[k].brush).colour, ColourScheme::kFifteen[index]);
            const auto& pen = s.PenOf(discs[k].pen);
            // Larger discs get a gray outline of width 1. Small ones take a pen of width 0 in the
            // fill colour, so the outline does not hide the little area they have.
            if (c.grayOutline) {
                EXPECT_EQ(pen.colour, kGridGray);
                EXPECT_EQ(pen.width, 1);
            } else {
                EXPECT_EQ(pen.colour, ColourScheme::kFifteen[index]);
                EXPECT_EQ(pen.width, 0);
            }
            ++k;
        }
        EXPECT_EQ(k, discs.size());
        EXPECT_TRUE(s.CallsOf(Op::Rectangle).empty());
        EXPECT_EQ(s.SelectedPen(), Surface::kDefaultPen);
        EXPECT_EQ(s.SelectedBrush(), Surface::kDefaultBrush);
        EXPECT_EQ(s.LiveObjects(), 0);
    }
}

TEST(SitePainter, DualFacesByLatticeKind) {
    // The shape of a face depends on the lattice kind alone: rectangles for kinds 0 and 1, six
    // corners for kind 2 and three for kind 3. Closed sites get no face, hence the count of open
    // ones.
    for (LatticeKind kind : kLatticeKinds) {
        SCOPED_TRACE(kind);
        TestDoc doc(kind, Percolation::Site, 12, 0.6);
        const ViewSettings v = Settings({{ViewSettings::kDrawDual, 1}});
        const LatticeGeometry g = GeometryOf(*doc, v);
        RecordingSurface s;
        SitePainter::Draw(s, *doc, v, g, nullptr);
        std::int64_t open = 0;
        for (std::int64_t i = 0; i < doc->elementCount; ++i) open += doc->sites[i].open ? 1 : 0;
        const auto rects = s.CallsOf(Op::Rectangle);
        const auto polys = s.CallsOf(Op::Polygon);
        EXPECT_TRUE(s.CallsOf(Op::Ellipse).empty());
        if (kind <= 1) {
            EXPECT_EQ(static_cast<std::int64_t>(rects.size()), open);
            EXPECT_TRUE(polys.empty());
        } else {
            EXPECT_TRUE(rects.empty());
            ASSERT_EQ(static_cast<std::int64_t>(polys.size()), open);
            EXPECT_EQ(polys[0].points.size(), kind == 2 ? 6u : 3u);
        }
        if (kind == 3) {  // first open site's triangle follows the parity of x + y
            for (std::int64_t i = 0; i < doc->elementCount; ++i) {
                const SiteRecord r = doc->sites[i];
                if (!r.open) continue;
                // The site's own x and y are passed along with its point because they decide which
                // way the triangle points.
                const auto t = SitePainter::Triangle(g.Point(r.x, r.y), g.e(), r.x, r.y);
                EXPECT_EQ(polys[0].points, std::vector<LatticePoint>(t.begin(), t.end()));
                break;
            }
        }
    }
}

TEST(SitePainter, ValueDisplayWhiteFacesFramesAndOpaqueTexts) {
    TestDoc doc(kCarpet, Percolation::Site, 9,
                0.5);  // carpet sites: masked ones get a face but no text
    // Dual drawing is switched off here, yet rectangles are expected: value display draws faces
    // whatever that setting says.
    const ViewSettings v =
        Settings({{ViewSettings::kShowProbability, 1}, {ViewSettings::kDrawDual, 0}});
    const LatticeGeometry g = GeometryOf(*doc, v);
    const int e = g.e();
    RecordingSurface s;
    SitePainter::Draw(s, *doc, v, g, nullptr);
    const auto faces = s.CallsOf(Op::Rectangle);
    // One face per element, closed and masked ones included, so face i belongs to site i.
    ASSERT_EQ(static_cast<std::int64_t>(faces.size()), doc->elementCount);
    const auto texts = s.CallsOf(Op::TextOutOpaque);
    std::size_t t = 0;
    for (std::int64_t i = 0; i < doc->elementCount; ++i) {
        const SiteRecord r = doc->sites[i];
        const LatticePoint p = g.Point(r.x, r.y);
        const auto& f = faces[static_cast<std::size_t>(i)];
        EXPECT_EQ(f.rect, SitePainter::Box(p, e));
        EXPECT_EQ(s.PenOf(f.pen).width, 2);
        EXPECT_EQ(s.PenOf(f.pen).colour, kBlack);
        EXPECT_EQ(s.BrushOf(f.brush).colour, kWhite);
        EXPECT_EQ(f.bk, kWhite);
        if (r.value > 1.0) continue;
        ASSERT_LT(t, texts.size());
        // The text is anchored e / 2 below the centre. Its opaque box hangs down from the centre:
        // with g.d = 4 and p = (100, 100) it runs from x 96 to 104 and from y 100 down to 92.
        EXPECT_EQ(texts[t].points[0], (LatticePoint{p.x, p.y - e / 2}));
        EXPECT_EQ(texts[t].rect, (LogicalRect{p.x - g.d, p.y, p.x + g.d, p.y - 2 * g.d}));
        EXPECT_EQ(texts[t].text, ValueText(r.value, 1));
        EXPECT_EQ(texts[t].align, TextAlign::BaselineCentre);
        ++t;
    }
    EXPECT_EQ(t, texts.size());
    EXPECT_LT(static_cast<std::int64_t>(t), doc->elementCount);  // the masked sites
}

TEST(SitePainter, SiteJustOutsideTheVisibleRectangleIsNotDrawn) {
    TestDoc doc(kSquare, Percolation::Site, 5, 1.0);
    const ViewSettings v;
    const LatticeGeometry g = GeometryOf(*doc, v);
    const LatticePoint p = g.Point(2, 2);
    RecordingSurface s;
    // The clip box starts one unit to the right of (2, 2) and ends exactly on column 3 and row 1.
    // What counts is the site's point and not its disc: the disc of (2, 2) would reach into the
    // box but is left out.
    s.SetClipBox({p.x + 1, p.y, p.x + g.u(), p.y - g.u()});  // (2, 2) one unit left of it
    SitePainter::Draw(s, *doc, v, g, nullptr);
    const auto discs = s.CallsOf(Op::Ellipse);
    ASSERT_EQ(discs.size(), 2u);  // (3, 2) and (3, 1)
    // Discs come in element order, which here puts (3, 1) before (3, 2).
    EXPECT_EQ(discs[0].rect, SitePainter::Box(g.Point(3, 1), g.e()));
    EXPECT_EQ(discs[1].rect, SitePainter::Box(g.Point(3, 2), g.e()));
}

TEST(LatticePainter, GridFirstThenElementsAndNothingWithoutAPicture) {
    TestDoc doc(kSquare, Percolation::Bond, 5, 0.5);
    const ViewSettings v;
    const LatticeGeometry g = GeometryOf(*doc, v);
    RecordingSurface s;
    LatticePainter::Draw(s, *doc, v, g, nullptr);
    ASSERT_GE(s.PensCreated(), 2);
    EXPECT_EQ(s.PenOf(1).colour, kGridGray);  // the grid pen is made first
    EXPECT_EQ(s.PenOf(1).kind, PenKind::Solid);
    EXPECT_EQ(s.PenOf(2).kind, PenKind::GeometricRound);
    EXPECT_EQ(s.Calls().front().pen, 1);
    EXPECT_EQ(s.LiveObjects(), 0);

    // The geometry computed earlier is still passed in, so it is the cleared ready flag alone that
    // keeps the second surface empty.
    doc->ready = false;
    RecordingSurface none;
    LatticePainter::Draw(none, *doc, v, g, nullptr);
    EXPECT_TRUE(none.Calls().empty());
}

TEST(LatticePainter, Captions) {
    struct Case {
        LatticeKind kind;
        Percolation mode;
        int n;
        double p;
        int show, factor;
        const char* caption;
    };
    // With show at 0 the caption ends in the threshold with six decimals. With show at 1 that part
    // is dropped and the factor picks the ending: nothing for 1, "(0 or 1)" for 2, "(1 - 6)" for
    // 6.
    const Case cases[] = {
        {kSquare, Percolation::Bond, 25, 0.5, 0, 1,
         "Square lattice, Coordinate: 0 - 25, Bond percolation; open <= 0.500000"},
        {kCarpet, Percolation::Site, 27, 0.59, 0, 1,
         "Sierpinski carpet lattice, Coordinate: 0 - 27, Site percolation; open <= 0.590000"},
        {kTriangular, Percolation::Bond, 10, 0.35, 1, 1,
         "triangular lattice, Coordinate: 0 - 10, Bond percolation"},
        {kHoneycomb, Percolation::Site, 10, 0.7, 1, 2,
         "Honeycomb lattice, Coordinate: 0 - 10, Site percolation (0 or 1)"},
        {kHoneycomb, Percolation::Bond, 10, 0.7, 1, 6,
         "Honeycomb lattice, Coordinate: 0 - 10, Bond percolation (1 - 6)"},
    };
    for (const Case& c : cases) {
        TestDoc doc(c.kind, c.mode, c.n, c.p);
        const ViewSettings v = Settings({{ViewSettings::kShowProbability, c.show},
                                         {ViewSettings::kShowProbabilityFactor, c.factor}});
        EXPECT_EQ(LatticePainter::Caption(*doc, v), c.caption);
    }
    TestDoc doc(kSquare, Percolation::Bond, 25, 0.5);
    const ViewSettings v;
    const LatticeGeometry g = GeometryOf(*doc, v);
    RecordingSurface s;
    LatticePainter::DrawCaption(s, *doc, v, g);
    const auto t = s.CallsOf(Op::TextOut);
    ASSERT_EQ(t.size(), 1u);
    // 1042 x 1.3 = 1354.6, cut to 1354.
    EXPECT_EQ(t[0].points[0], (LatticePoint{20, static_cast<int>(1042 * 1.3)}));
    EXPECT_EQ(t[0].align, TextAlign::LeftTop);
    EXPECT_EQ(t[0].bkMode, BkMode::Transparent);
}

// Singling out clusters changes the colours of open elements and nothing else: every drawing
// call stays where it was; an element in the set keeps its colour (a selection) or takes the
// reserved colour (spanning clusters), every other element its faded colour. Sites are
// checked by their brush, bonds by their pen, on every lattice.
TEST(Emphasis, ChangesOnlyTheColoursOfOpenElements) {
    for (LatticeKind kind : kLatticeKinds)
        for (Percolation mode : {Percolation::Site, Percolation::Bond})
            for (auto emphasisMode : {Emphasis::Mode::Selected, Emphasis::Mode::Spanning}) {
                SCOPED_TRACE(::testing::Message() << kind << " " << static_cast<int>(mode));
                TestDoc doc(kind, mode, 12, 0.62, 5);
                const Lattice& l = doc->lattice();
                ElementSet set;
                if (emphasisMode == Emphasis::Mode::Spanning) {
                    ClusterFinder::MarkSpanning(l, set);
                } else {
                    // Picks the cluster of the first open element. The search has no upper bound,
                    // so the document must contain at least one.
                    std::int64_t open = 0;
                    while (!l.IsOpen(open)) ++open;
                    ClusterFinder::Find(l, open, set);
                }
                ViewSettings plain = Settings({{ViewSettings::kColorMode, 2}});
                ViewSettings singled = plain;
                // The settings hold a pointer to the set, which therefore has to outlive both the
                // settings and the drawing.
                singled.emphasis = {emphasisMode, &set};
                const LatticeGeometry g = GeometryOf(*doc, plain);
                RecordingSurface a, b;
                LatticePainter::Draw(a, *doc, plain, g, nullptr);
                LatticePainter::Draw(b, *doc, singled, g, nullptr);
                // Equal counts are what allows call k of one recording to be compared with call k
                // of the other below.
                ASSERT_EQ(a.Calls().size(), b.Calls().size());
                const bool bonds = mode == Percolation::Bond;
                std::int64_t element = 0;
                std::size_t gridCalls = 0;
                // The grid comes first: gray lines (site outlines are gray too, but ellipses).
                while (gridCalls < a.Calls().size() &&
                       (bonds ? a.PenOf(a.Calls()[gridCalls].pen).colour == kGridGray
                              : a.Calls()[gridCalls].op != Op::Ellipse))
                    ++gridCalls;
                for (std::size_t k = 0; k < a.Calls().size(); ++k) {
                    const auto& ca = a.Calls()[k];
                    const auto& cb = b.Calls()[k];
                    ASSERT_EQ(ca.op, cb.op);
                    ASSERT_EQ(ca.points, cb.points);
                    const bool elementCall =
                        k >= gridCalls && (bonds ? ca.op == Op::LineTo : ca.op == Op::Ellipse);
                    if (!elementCall) {
                        // A bond's MoveTo already holds the bond's pen; its LineTo is checked.
                        if (!(bonds && ca.op == Op::MoveTo && k >= gridCalls)) {
                            ASSERT_EQ(a.PenOf(ca.pen).colour, b.PenOf(cb.pen).colour);
                        }
                        continue;
                    }
                    while (!l.IsOpen(element)) ++element;
                    // The n-th element call belongs to the n-th open element. The element index
                    // therefore skips closed ones before each comparison and moves on once after
                    // it. Colours are compared rather than pen or brush numbers, so the two
                    // drawings are free to create different ones.
                    const Rgb before = bonds ? a.PenOf(ca.pen).colour : a.BrushOf(ca.brush).colour;
                    const Rgb after = bonds ? b.PenOf(cb.pen).colour : b.BrushOf(cb.brush).colour;
                    // Faded is the default; membership in the set overrides it.
                    Rgb expected = Emphasis::Faded(before);
                    if (set.Test(element))
                        expected = emphasisMode == Emphasis::Mode::Spanning
                                       ? Emphasis::kSpanningColour
                                       : before;
                    ASSERT_EQ(after, expected) << "element " << element;
                    ++element;
                }
                EXPECT_GT(element, 0);
            }
}
