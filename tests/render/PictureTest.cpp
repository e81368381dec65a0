/*
 * Draws whole pictures through the renderer and the Qt surface and checks the resulting pixels,
 * image formats, status reports and file names. A render call also fills the geometry passed to
 * it, so the tests render first and then use that geometry to find the pixel of a lattice point.
 * The thread count and the random seed are static settings of the renderer and the colour scheme:
 * tests that compare two renders seed before each one and set the thread count back to 0
 * afterwards. Memory limits are replaced within a scope and end with it. Some tests also drive the
 * surface directly, to pin its mapping and its text drawing.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <atomic>

#include "engine/system/MemoryProbe.h"
#include "render/ColourScheme.h"
#include "render/LatticeGeometry.h"
#include "render/LatticePainter.h"
#include "render/PictureRenderer.h"
#include "render/QPainterSurface.h"
#include "render/SitePainter.h"
#include "render/ViewSettings.h"
#include "tests/support/MemoryOverride.h"
#include "tests/support/RecordingStatus.h"
#include "tests/support/TestDocs.h"

using namespace zorvi;
using zorvi::testing::MemoryOverride;
using zorvi::testing::TestDoc;

namespace {

// Takes device coordinates, with y counted downwards from the top row. QImage::pixel converts from
// the image's own format, so RGB888, RGB16 and RGB32 images can all be read this way.
Rgb At(const QImage& image, int x, int y) {
    const QRgb c = image.pixel(x, y);
    return {static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
            static_cast<std::uint8_t>(qBlue(c))};
}

// Pixel of a logical point of the W x H y-up picture.
Rgb AtPoint(const QImage& image, LatticePoint p) {
    // Logical y = 1 is the bottom row and y = height the top row 0. A point with y = 0 would fall
    // one row below the image, so p.y has to lie between 1 and the height.
    return At(image, p.x, image.height() - p.y);
}

ViewSettings Settings(std::initializer_list<std::pair<ViewSettings::Index, int>> values) {
    ViewSettings v;
    for (auto [i, x] : values) v.Set(i, x);
    return v;
}

}  // namespace

// One logical unit is one pixel here, so the expected pixels follow from the coordinates alone:
// column x, row 30 - y.
TEST(Surface, YUpMappingPutsPointsFillsAndBoxesWhereGdiDoes) {
    QImage image(40, 30, QImage::Format_RGB888);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        QPainterSurface s(painter, image.rect());
        s.SetYUpMapping(MapMode::Anisotropic, 40, 30, 40, 30);
        const LogicalRect clip = s.ClipBox();
        EXPECT_EQ(clip, (LogicalRect{0, 30, 40, 0}));
        const Surface::Pen red = s.CreatePen(PenKind::Solid, 0, {255, 0, 0});
        // The pen selected before is kept and selected again ahead of the deletes below, as is the
        // brush: GDI does not allow deleting an object that is still selected.
        const Surface::Pen kept = s.SelectPen(red);
        s.MoveTo(5, 10);
        s.LineTo(10, 10);  // pixels 5..9 of row 20: the end pixel left out
        s.FillSolidRect({0, 1, 1, 0}, {0, 0, 255});  // logical cell (0, 0): the bottom-left pixel
        const Surface::Brush green = s.CreateSolidBrush({0, 255, 0});
        const Surface::Brush keptBrush = s.SelectBrush(green);
        s.Rectangle(20, 25, 26, 19);  // device columns 20..25, rows 5..10 (bottom row 11 excluded)
        s.SelectBrush(keptBrush);
        s.SelectPen(kept);
        s.DeletePen(red);
        s.DeleteBrush(green);
    }
    // The first and last pixels of the line are checked together with the ones just beyond, so a
    // shift by one either way is caught.
    EXPECT_EQ(At(image, 5, 20), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(image, 9, 20), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(image, 10, 20), kWhite);
    EXPECT_EQ(At(image, 4, 20), kWhite);
    // Both neighbours stay white, which shows that the one-unit cell covers a single pixel.
    EXPECT_EQ(At(image, 0, 29), (Rgb{0, 0, 255}));
    EXPECT_EQ(At(image, 1, 29), kWhite);
    EXPECT_EQ(At(image, 0, 28), kWhite);
    // Outline in the red pen, interior green.
    EXPECT_EQ(At(image, 20, 5), (Rgb{255, 0, 0}));
    // The right and bottom limits are exclusive: 26 - 1 = 25 is the last column, and y = 19 maps
    // to row 11, so row 10 is the last. The two white pixels after this lie just outside.
    EXPECT_EQ(At(image, 25, 10), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(image, 26, 10), kWhite);
    EXPECT_EQ(At(image, 25, 11), kWhite);
    EXPECT_EQ(At(image, 22, 8), (Rgb{0, 255, 0}));
}

TEST(Picture, SizeBackgroundAndStatus) {
    TestDoc doc(kSquare, Percolation::Bond, 25, 0.0);  // nothing open: grid and background only
    const ViewSettings v;
    LatticeGeometry g;
    zorvi::testing::RecordingStatus status;
    const QImage image = PictureRenderer::Render(*doc, v, g, &status);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    EXPECT_EQ(image.width(), 1042);
    EXPECT_EQ(image.height(), 1042);
    EXPECT_EQ(g.d, 4);
    // Opposite corners show that the background was filled to the very edge.
    EXPECT_EQ(At(image, 0, 0), kPictureBackground);
    EXPECT_EQ(At(image, 1041, 1041), kPictureBackground);
    EXPECT_EQ(At(image, 100, 100), kPictureBackground);
    // The grid (step 3): lines through the points of columns 0, 3, ... and the border at 25.
    EXPECT_EQ(AtPoint(image, g.Point(0, 7)), kGridGray);
    EXPECT_EQ(AtPoint(image, g.Point(3, 7)), kGridGray);
    // Column 1 lies between the grid columns 0 and 3, so no vertical line runs there.
    EXPECT_EQ(AtPoint(image, {g.Point(1, 7).x, g.Point(1, 7).y + 1}), kPictureBackground);
    EXPECT_EQ(AtPoint(image, g.Point(25, 7)), kGridGray);
    ASSERT_FALSE(status.Texts().empty());
    // The first text tells the user that drawing into an internal bitmap of this size has begun.
    EXPECT_EQ(status.Texts().front(), "内部描画メモリ（1042 x 1042）に描画中");
}

// Every open element shows its cluster's colour where it is drawn: a site at its centre and
// inside its disc, a bond at its mid-point. A closed site leaves the background inside its
// place; a closed bond leaves the background or the grid that runs under it.
TEST(Picture, ClusterColourWhereEachElementIsDrawnAndNothingForClosedOnes) {
    struct Case {
        const char* what;
        LatticeKind kind;
        Percolation mode;
        int n, colorMode;
    };
    const Case cases[] = {
        {"square sites, seven colours", kSquare, Percolation::Site, 25, 1},
        {"triangular sites, fifteen colours", kTriangular, Percolation::Site, 25, 2},
        {"honeycomb sites, seven colours", kHoneycomb, Percolation::Site, 25, 1},
        {"square bonds, seven colours", kSquare, Percolation::Bond, 20, 1},
        {"triangular bonds, fifteen colours", kTriangular, Percolation::Bond, 20, 2},
        {"honeycomb bonds, fifteen colours", kHoneycomb, Percolation::Bond, 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDoc doc(c.kind, c.mode, c.n, 0.5);
        const ViewSettings v = Settings({{ViewSettings::kColorMode, c.colorMode}});
        LatticeGeometry g;
        const QImage image = PictureRenderer::Render(*doc, v, g, nullptr);
        ASSERT_FALSE(image.isNull());
        // The expected colour comes from the same scheme the painter uses, so the test checks
        // where each colour lands and not the tables themselves.
        const ColourScheme scheme(ColourModeFromStored(c.colorMode));
        const std::vector<Rgb> colours = scheme.PassColours();
        int open = 0, closed = 0;
        for (std::int64_t i = 0; i < doc->elementCount; ++i) {
            bool isOpen = false;
            std::int8_t L = 0;
            std::vector<LatticePoint> probes;
            if (c.mode == Percolation::Site) {
                const SiteRecord r = doc->sites[i];
                const LatticePoint p = g.Point(r.x, r.y);
                isOpen = r.open;
                L = r.colour;
                // Moved off the centre both ways, so that grid lines through the point do not
                // cover the probe. It is about 7.8 pixels from the centre and so still inside the
                // disc.
                const LatticePoint inside{p.x + 5, p.y + 6};
                probes = isOpen ? std::vector<LatticePoint>{p, inside}
                                : std::vector<LatticePoint>{inside};  // the centre is on the grid
            } else {
                const BondRecord b = doc->bonds[i];
                const LatticePoint p1 = g.Point(b.end1.x, b.end1.y),
                                   p2 = g.Point(b.end2.x, b.end2.y);
                isOpen = b.open;
                L = b.colour;
                // Clusters meet at the ends of a bond, where other bonds are drawn too; the
                // mid-point shows this bond's own colour.
                probes = {{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2}};
            }
            for (const LatticePoint& p : probes) {
                const Rgb seen = AtPoint(image, p);
                if (isOpen) {
                    // Index maps the cluster's colour number to its place in the list of pass
                    // colours.
                    EXPECT_EQ(seen, colours[static_cast<std::size_t>(scheme.Index(L))])
                        << "element " << i;
                } else if (c.mode == Percolation::Site) {
                    EXPECT_EQ(seen, kPictureBackground) << "element " << i;
                } else {
                    EXPECT_TRUE(seen == kPictureBackground || seen == kGridGray) << "element " << i;
                }
            }
            ++(isOpen ? open : closed);
        }
        // With a probability of 0.5 both kinds must turn up in number, otherwise one of the
        // branches above would have checked next to nothing.
        EXPECT_GT(open, 50);
        EXPECT_GT(closed, 50);
    }
}

TEST(Picture, DualSquaresOfNeighboursJoin) {
    TestDoc doc(kSquare, Percolation::Site, 25, 1.0);  // all open: one cluster
    const ViewSettings v = Settings({{ViewSettings::kDrawDual, 1}, {ViewSettings::kColorMode, 1}});
    LatticeGeometry g;
    const QImage image = PictureRenderer::Render(*doc, v, g, nullptr);
    // With every site open there is one cluster, so the colour of site 0 is the colour of every
    // face.
    const Rgb c = ColourScheme::kSeven[doc->sites[0].colour % 7];
    const LatticePoint a = g.Point(3, 3), b = g.Point(4, 3);
    // Halfway between two horizontal neighbours the faces overlap: gray outline or colour.
    const Rgb between = AtPoint(image, {(a.x + b.x) / 2, a.y + 3});
    EXPECT_TRUE(between == c || between == kGridGray);
    EXPECT_EQ(AtPoint(image, {a.x + 7, a.y + 7}), c);
}

TEST(Picture, ValueDisplayFacesAreWhiteWithBlackFrames) {
    TestDoc doc(kSquare, Percolation::Site, 10, 0.5);
    const ViewSettings v = Settings({{ViewSettings::kShowProbability, 1}});
    LatticeGeometry g;
    const QImage image = PictureRenderer::Render(*doc, v, g, nullptr);
    ASSERT_FALSE(image.isNull());
    const int e = g.e();
    const LatticePoint p = g.Point(4, 4);
    // Three pixels in from the upper left corner of the face: clear of the frame, whose pen is 2
    // wide, and far from the text near the centre.
    EXPECT_EQ(AtPoint(image, {p.x - e + 3, p.y + e - 3}),
              kWhite);                                  // inside the face, away from text
    EXPECT_EQ(AtPoint(image, {p.x - e, p.y}), kBlack);  // its left frame
}

TEST(Picture, FixedSizeExportIsWhiteAndStretched) {
    TestDoc doc(kSquare, Percolation::Bond, 25, 0.0);
    const ViewSettings v;
    // The target of 300 x 120 does not have the square shape of the picture, so width and height
    // must be scaled separately.
    const QImage image = PictureRenderer::RenderFixedSize(*doc, v, 300, 120, nullptr);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 300);
    EXPECT_EQ(image.height(), 120);
    // The exported picture has a white ground, unlike the one for the screen, which uses
    // kPictureBackground.
    EXPECT_EQ(At(image, 0, 0), kWhite);
    EXPECT_EQ(At(image, 299, 119), kWhite);
    // Column 0's grid line at logical x 21 lands near device x 21 x 300 / 1042 = 6.
    bool gray = false;
    // Looks at five columns because scaling may round the line to a neighbouring pixel.
    for (int x = 4; x <= 8; ++x) gray = gray || At(image, x, 60) == kGridGray;
    EXPECT_TRUE(gray);
    // A width of zero yields a null image.
    EXPECT_TRUE(PictureRenderer::RenderFixedSize(*doc, v, 0, 10, nullptr).isNull());
}

TEST(Picture, RefusedWhenMemoryIsShortAndNullWithoutAPicture) {
    TestDoc doc(kSquare, Percolation::Bond, 25, 0.5);
    const ViewSettings v;
    LatticeGeometry g;
    {
        // 1 << 20 is 1048576 bytes. The picture has 1042 x 1042 = 1085764 pixels and would not fit
        // even at one byte each, so the 16-bit fallback is ruled out as well. The export's 1000 x
        // 1000 pixels need 2000000 bytes at 16 bits.
        MemoryOverride little(1 << 20);
        EXPECT_TRUE(PictureRenderer::Render(*doc, v, g, nullptr).isNull());
        EXPECT_EQ(g.W, 1042);  // the size computation still ran
        EXPECT_TRUE(PictureRenderer::RenderFixedSize(*doc, v, 1000, 1000, nullptr).isNull());
        EXPECT_FALSE(PictureRenderer::Fits(1042, 1042));
    }
    {
        // Room for 16 bits per pixel only: the RGB16 fallback.
        MemoryOverride some(PictureRenderer::ImageBytes(1042, 1042) * 3 / 4);
        EXPECT_TRUE(PictureRenderer::Fits(1042, 1042));
        // What a run will hold beside the picture counts against the same budget.
        EXPECT_FALSE(
            PictureRenderer::Fits(1042, 1042, PictureRenderer::ImageBytes(1042, 1042) / 2));
        const QImage image = PictureRenderer::Render(*doc, v, g, nullptr);
        ASSERT_FALSE(image.isNull());
        // The format is the only sign of the fallback; the caller still gets a picture and no
        // error.
        EXPECT_EQ(image.format(), QImage::Format_RGB16);
    }
    // The memory limits have ended with their blocks, so the null image below comes from the
    // cleared flag.
    doc->ready = false;
    EXPECT_TRUE(PictureRenderer::Render(*doc, v, g, nullptr).isNull());
}

// A cancelled drawing returns nothing and, cancelled before it starts, shows nothing; one that
// may be cancelled but is not draws in more bands, to the same pixels, with its progress whole.
TEST(Picture, CancelledDrawingIsDroppedAndUncancelledOneIsTheSame) {
    TestDoc doc(kSquare, Percolation::Bond, 25, 0.5);
    const ViewSettings v;
    LatticeGeometry g;
    zorvi::testing::RecordingStatus status;
    // Set before the call, so the renderer must notice it before the first status event.
    const std::atomic<bool> cancelled{true};
    EXPECT_TRUE(PictureRenderer::Render(*doc, v, g, &status, &cancelled).isNull());
    EXPECT_TRUE(status.events.empty());
    EXPECT_EQ(g.W, 1042);  // the size computation still ran

    PictureRenderer::SetThreads(2);
    // Seeded again before the second render, so that any random choice of colours comes out the
    // same in both.
    ColourScheme::SeedRandom(5);
    const QImage plain = PictureRenderer::Render(*doc, v, g, nullptr);
    const std::atomic<bool> going{false};
    ColourScheme::SeedRandom(5);
    // Merely passing a flag, even one that stays false, makes the drawing cancellable; the pixels
    // must not depend on it.
    const QImage banded = PictureRenderer::Render(*doc, v, g, &status, &going);
    PictureRenderer::SetThreads(0);
    ASSERT_FALSE(plain.isNull());
    // QImage compares size, format and pixel content here, not just whether both share the same
    // data.
    EXPECT_TRUE(banded == plain);
    ASSERT_FALSE(status.events.empty());
    EXPECT_EQ(status.events.back().position, 100);
}

TEST(Picture, AutoSaveFileNames) {
    struct Case {
        int n;
        double p;
        std::uint32_t seed;
        int type;
        const char* name;
    };
    // The name is size, percentage and seed joined by dashes. In binary 0.29 x 100 comes out just
    // below 29 and 0.57 x 100 just below 57, so plain cutting would give 28 and 56. The seed is
    // written as a signed number: 3000000000 - 4294967296 = -1294967296, which explains the double
    // dash. Types outside 0 to 3 leave the name ending in its dot.
    const Case cases[] = {
        {25, 0.5, 123456, 1, "25-50-123456.png"},
        {25, 0.29, 7, 0, "25-29-7.bmp"},
        {100, 0.57, 1, 2, "100-57-1.jpg"},
        {10, 1.0, 0, 3, "10-100-0.tiff"},
        {10, 0.5, 3000000000u, 1, "10-50--1294967296.png"},
        {25, 0.5, 9, 4, "25-50-9."},
        {25, 0.5, 9, -1, "25-50-9."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureRenderer::AutoSaveFileName(c.n, c.p, c.seed, ImageTypeFromStored(c.type)),
                  c.name);
}

TEST(Surface, CopiedTextCellsMatchTextDrawnDirectly) {
    // On an image the surface copies cached text cells; elsewhere it draws the text itself.
    auto draw = [](QPaintDevice& device, int w, int h) {
        QPainter painter(&device);
        painter.fillRect(0, 0, w, h, Qt::white);
        QPainterSurface s(painter, QRect(0, 0, w, h));
        s.SetYUpMapping(MapMode::Anisotropic, w, h, w, h);
        s.SetBkColor({200, 230, 255});
        s.SetTextAlign(TextAlign::BaselineCentre);
        // The same text at x 40, 110 and 180, so that a cell already cached is used again at other
        // places.
        for (int k = 0; k < 3; ++k) s.TextOut(40 + 70 * k, 20, "0.123");
        s.TextOutOpaque(100, 50, {90, 52, 110, 40}, "7");
        s.SetTextAlign(TextAlign::LeftTop);
        s.TextOut(5, 70, "Square lattice");
    };
    QImage image(240, 80, QImage::Format_RGB32);
    draw(image, 240, 80);
    QPixmap pixmap(240, 80);
    draw(pixmap, 240, 80);
    // Both pictures need the same format, as pixel values are compared including their alpha part.
    const QImage direct = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    int differing = 0, nonWhite = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 240; ++x) {
            differing += image.pixel(x, y) != direct.pixel(x, y) ? 1 : 0;
            nonWhite += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        }
    EXPECT_EQ(differing, 0);
    // Two blank pictures would also be equal; this makes sure that text was drawn.
    EXPECT_GT(nonWhite, 100);
}

TEST(Picture, BandsOnThreadsGiveTheSamePixelsAsOnePass) {
    struct Case {
        LatticeKind kind;
        Percolation mode;
        int n;
        double p;
        std::initializer_list<std::pair<ViewSettings::Index, int>> settings;
    };
    // Covers every lattice kind, bonds and sites, faces, values and a colour mode beyond the fixed
    // ones. The lattice of size 300 adds many small elements, which puts far more of them on the
    // borders between bands.
    const Case cases[] = {
        {kSquare, Percolation::Bond, 25, 0.5, {}},
        {kSquare, Percolation::Site, 25, 0.6, {{ViewSettings::kDrawDual, 1}}},
        {kTriangular,
         Percolation::Site,
         30,
         0.5,
         {{ViewSettings::kDrawDual, 1}, {ViewSettings::kColorMode, 3}}},
        {kHoneycomb, Percolation::Site, 20, 0.7, {}},
        {kHoneycomb, Percolation::Bond, 12, 0.6, {{ViewSettings::kShowProbability, 1}}},
        {kCarpet,
         Percolation::Site,
         27,
         0.7,
         {{ViewSettings::kShowProbability, 1}, {ViewSettings::kShowProbabilityFactor, 6}}},
        {kTriangular, Percolation::Bond, 300, 0.4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " mode " +
                     std::to_string(static_cast<int>(c.mode)));
        TestDoc doc(c.kind, c.mode, c.n, c.p);
        const ViewSettings v = Settings(c.settings);
        LatticeGeometry g;
        QImage one, four, fixedOne, fixedFour;
        PictureRenderer::SetThreads(1);
        // The picture and the fixed-size export follow the seeding in the same order for both
        // thread counts, so each pair starts from the same random state. Swapping the calls in one
        // group could change its colours.
        ColourScheme::SeedRandom(5);
        one = PictureRenderer::Render(*doc, v, g, nullptr);
        fixedOne = PictureRenderer::RenderFixedSize(*doc, v, 700, 1300, nullptr);
        PictureRenderer::SetThreads(4);
        ColourScheme::SeedRandom(5);
        four = PictureRenderer::Render(*doc, v, g, nullptr);
        fixedFour = PictureRenderer::RenderFixedSize(*doc, v, 700, 1300, nullptr);
        PictureRenderer::SetThreads(0);
        ASSERT_FALSE(one.isNull());
        // Counts every differing pixel but lists just the first eight, which keeps the message
        // short. The count goes up only for pixels that differ, because the second half of the
        // condition is skipped otherwise.
        auto diff = [](const QImage& a, const QImage& b) {
            std::string where;
            int count = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    if (a.pixel(x, y) != b.pixel(x, y) && count++ < 8)
                        where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
            return std::to_string(count) + where;
        };
        // The text after the check is built only on failure, so the slow pixel-by-pixel comparison
        // costs nothing when the images match.
        EXPECT_TRUE(one == four) << diff(one, four) << " of " << one.width() << "x" << one.height();
        EXPECT_TRUE(fixedOne == fixedFour) << diff(fixedOne, fixedFour);
    }
}

namespace {

// Passes every call on to a surface but leaves out the texts and their boxes.
class WithoutTexts final : public Surface {
  public:
    explicit WithoutTexts(Surface& s) : s_(s) {}
    void SetMapping(MapMode m, int a, int b, int c, int d, int e, int f) override {
        s_.SetMapping(m, a, b, c, d, e, f);
    }
    LogicalRect ClipBox() const override { return s_.ClipBox(); }
    Pen CreatePen(PenKind k, int w, Rgb c) override { return s_.CreatePen(k, w, c); }
    Pen SelectPen(Pen p) override { return s_.SelectPen(p); }
    void DeletePen(Pen p) override { s_.DeletePen(p); }
    Brush CreateSolidBrush(Rgb c) override { return s_.CreateSolidBrush(c); }
    Brush SelectBrush(Brush b) override { return s_.SelectBrush(b); }
    void DeleteBrush(Brush b) override { s_.DeleteBrush(b); }
    void MoveTo(int x, int y) override { s_.MoveTo(x, y); }
    void LineTo(int x, int y) override { s_.LineTo(x, y); }
    void Polyline(const LatticePoint* p, std::size_t n) override { s_.Polyline(p, n); }
    void Rectangle(int l, int t, int r, int b) override { s_.Rectangle(l, t, r, b); }
    void Ellipse(int l, int t, int r, int b) override { s_.Ellipse(l, t, r, b); }
    void Polygon(const LatticePoint* p, std::size_t n) override { s_.Polygon(p, n); }
    void FillSolidRect(const LogicalRect& r, Rgb c) override { s_.FillSolidRect(r, c); }
    TextAlign SetTextAlign(TextAlign a) override { return s_.SetTextAlign(a); }
    Rgb SetBkColor(Rgb c) override { return s_.SetBkColor(c); }
    BkMode SetBkMode(BkMode m) override { return s_.SetBkMode(m); }
    // The opaque variant has to be dropped as well, since its box would paint over frames just as
    // the text does.
    void TextOut(int, int, const std::string&) override {}
    void TextOutOpaque(int, int, const LogicalRect&, const std::string&) override {}

  private:
    // Not owned: the wrapped surface has to live longer than this object.
    Surface& s_;
};

}  // namespace

// At small unit lengths the opaque box behind each value once reached over the neighbours'
// frames: every frame pixel of the faces must survive the values, on every lattice.
TEST(Picture, ValuesAtSmallUnitLengthsLeaveEveryFrameWhole) {
    struct Case {
        LatticeKind kind;
        int n, unitLength;
    };
    const Case cases[] = {{kSquare, 6, 1},    {kSquare, 6, 2},     {kSquare, 10, 3},
                          {kCarpet, 9, 1},    {kTriangular, 5, 1}, {kTriangular, 6, 2},
                          {kHoneycomb, 5, 1}, {kHoneycomb, 4, 3}};
    for (const Case& c : cases) {
        TestDoc doc(c.kind, Percolation::Site, c.n, 0.5);
        const ViewSettings v = Settings({{ViewSettings::kShowProbability, 1},
                                         {ViewSettings::kDrawDual, 1},
                                         {ViewSettings::kUnitLength, c.unitLength}});
        LatticeGeometry g;
        // Comes first because it fills the geometry that the mapping and the second drawing below
        // depend on.
        const QImage values = PictureRenderer::Render(*doc, v, g, nullptr);
        ASSERT_FALSE(values.isNull());
        // Same size and format as the picture with values, so both can be read at the same
        // coordinates.
        QImage frames(values.size(), values.format());
        // White instead of the picture's background; this does no harm, as only black pixels are
        // looked at.
        frames.fill(Qt::white);
        {
            QPainter painter(&frames);
            QPainterSurface s(painter, frames.rect());
            // Equal logical and device sizes keep one unit to one pixel, so the frames land on the
            // same pixels as in the rendered picture.
            s.SetYUpMapping(MapMode::Anisotropic, g.W, g.H, g.W, g.H);
            WithoutTexts t(s);
            LatticePainter::Draw(t, *doc, v, g, nullptr);
        }
        int black = 0, lost = 0;
        for (int y = 0; y < frames.height(); ++y)
            for (int x = 0; x < frames.width(); ++x)
                if (At(frames, x, y) == kBlack) {
                    ++black;
                    if (At(values, x, y) != kBlack) ++lost;
                }
        // Without a fair number of frame pixels, a count of zero lost ones would prove nothing.
        EXPECT_GT(black, 1000) << c.kind << " N " << c.n << " unit " << c.unitLength;
        EXPECT_EQ(lost, 0) << c.kind << " N " << c.n << " unit " << c.unitLength;
    }
}
