/*
 * Exports small lattices with VectorExporter and checks the files from outside: SVG by parsing its
 * XML, PDF by running poppler's command-line tools. The expected size comes from
 * LatticePainter::ComputeGeometry, the expected texts from ExpectedValues and the expected colours
 * from a raster rendering of the same document. The fixture gives each test its own temporary
 * folder and a fixed memory budget, and takes both away again afterwards. Where a write must fail,
 * the tests look at the folder's contents as well as the error text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/labelling/ClusterFinder.h"
#include "engine/labelling/ElementSet.h"
#include "engine/system/MemoryProbe.h"
#include "render/BondPainter.h"
#include "render/LatticeGeometry.h"
#include "render/LatticePainter.h"
#include "render/PictureRenderer.h"
#include "render/VectorExporter.h"
#include "render/ViewSettings.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TestDocs.h"

using namespace zorvi;
using zorvi::testing::TestDoc;
namespace fs = std::filesystem;

namespace {

class VectorExport : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so this must be a writable array and not
        // a pointer to a literal.
        char name[] = "/tmp/zorvi-vector-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        // The lattices here are small: other programs on the machine must not refuse them.
        MemoryProbe::SetSource([] { return std::uint64_t{4} << 30; });
    }
    void TearDown() override {
        // The source is static state. Without this reset the fixed 4 GiB answer would carry over
        // into later tests of the same process.
        MemoryProbe::SetSource({});
        fs::remove_all(dir);
    }
    QString Path(const char* name) const { return QString::fromStdString((dir / name).string()); }
    fs::path dir;
};

// The factor is 1, the same number ExpectedValues passes to ValueText; change the two together.
ViewSettings WithValues() {
    ViewSettings v;
    v.Set(ViewSettings::kShowProbability, 1);
    v.Set(ViewSettings::kShowProbabilityFactor, 1);
    return v;
}

// The value texts a picture with values shows: one per element that is not a carpet hole.
std::vector<std::string> ExpectedValues(const CZorviDoc& doc) {
    std::vector<std::string> texts;
    for (std::int64_t k = 0; k < doc.elementCount; ++k) {
        const double v = doc.lattice().Value(k);
        // Only values above 1.0 are dropped, so an element of exactly 1.0 still counts as shown.
        if (!(v > 1.0)) texts.push_back(ValueText(v, 1));
    }
    // Element order need not be drawing order, so both sides of a comparison are sorted. Repeated
    // texts stay in, which means that a value missing from the file is noticed even if another
    // element shows the same text.
    std::sort(texts.begin(), texts.end());
    return texts;
}

struct Svg {
    int width = 0, height = 0;
    std::vector<std::string> texts;
    QSet<QString> colours;  // every fill and stroke colour, "#rrggbb"
    int shapes = 0;
    bool wellFormed = false;
};

// A file that cannot be opened gives the default Svg, with wellFormed still false. The flag is set
// only after the reader has stopped, either at the end of the document or at the first XML error.
Svg ParseSvg(const QString& path) {
    Svg svg;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return svg;
    QXmlStreamReader xml(&file);
    static const QRegularExpression colour(QStringLiteral("#[0-9a-fA-F]{6}"));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto name = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        if (name == QLatin1String("svg")) {
            svg.width =
                a.value(QLatin1String("width")).toString().remove(QLatin1String("mm")).toInt();
            svg.height =
                a.value(QLatin1String("height")).toString().remove(QLatin1String("mm")).toInt();
            // width and height are given in millimetres; the view box holds the picture units.
            const auto box = a.value(QLatin1String("viewBox")).toString().split(QLatin1Char(' '));
            // A view box reads "min-x min-y width height", so "0 0 300 200" gives 300 and 200.
            // With any other number of fields the millimetre numbers stay.
            if (box.size() == 4) {
                svg.width = box[2].toInt();
                svg.height = box[3].toInt();
            }
        }
        for (const char* attr : {"fill", "stroke"}) {
            const QString v = a.value(QLatin1String(attr)).toString();
            // Values such as "none" do not match and are left out. Lower case is what
            // QColor::name() returns, and the tests look colours up by that name.
            if (colour.match(v).hasMatch()) svg.colours.insert(v.toLower());
        }
        if (name == QLatin1String("polyline") || name == QLatin1String("path") ||
            name == QLatin1String("line") || name == QLatin1String("polygon") ||
            name == QLatin1String("rect") || name == QLatin1String("ellipse"))
            ++svg.shapes;
        if (name == QLatin1String("text")) {
            // IncludeChildElements gathers text from nested elements, which would otherwise raise
            // an error. The call reads up to the closing tag, so the main loop does not see
            // elements nested in a text.
            const QString t = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            if (!t.isEmpty()) svg.texts.push_back(t.toStdString());
        }
    }
    svg.wellFormed = !xml.hasError();
    std::sort(svg.texts.begin(), svg.texts.end());
    return svg;
}

// Returns an empty string if the program does not start, runs longer than 60 seconds or exits with
// a nonzero code. The callers' pattern checks then fail on the empty text.
QString Output(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct LatticeCase {
    const char* what;
    LatticeKind kind;
    Percolation mode;
};
// The table mixes bond and site percolation. The carpet is the case with holes, which puts the
// filter in ExpectedValues to use.
const LatticeCase kLattices[] = {
    {"square bonds", kSquare, Percolation::Bond},
    {"carpet sites", kCarpet, Percolation::Site},
    {"triangle sites", kTriangular, Percolation::Site},
    {"honeycomb bonds", kHoneycomb, Percolation::Bond},
};

}  // namespace

// The extension is matched without regard to case. An unknown extension gives nullopt, and so does
// a bare "svg", which is a name without an extension.
TEST(VectorFormat, ComesFromTheExtension) {
    EXPECT_EQ(VectorExporter::FormatOf("a/b.svg"), VectorExporter::Format::Svg);
    EXPECT_EQ(VectorExporter::FormatOf("B.PDF"), VectorExporter::Format::Pdf);
    EXPECT_EQ(VectorExporter::FormatOf("b.png"), std::nullopt);
    EXPECT_EQ(VectorExporter::FormatOf("svg"), std::nullopt);
}

// The SVG parses, has the picture's size, writes every value and draws in the colours of the
// raster picture.
TEST_F(VectorExport, SvgHoldsTheLatticeOfEveryKind) {
    for (const LatticeCase& c : kLattices) {
        SCOPED_TRACE(c.what);
        TestDoc doc(c.kind, c.mode, 5, 0.55);
        LatticeGeometry g;
        const ViewSettings values = WithValues();
        LatticePainter::ComputeGeometry(g, *doc, values);
        QString error;
        ASSERT_TRUE(VectorExporter::Write(*doc, values, Path("v.svg"), VectorExporter::Format::Svg,
                                          nullptr, &error))
            << error.toStdString();
        Svg svg = ParseSvg(Path("v.svg"));
        EXPECT_TRUE(svg.wellFormed);
        EXPECT_EQ(svg.width, g.W);
        EXPECT_EQ(svg.height, g.H);
        EXPECT_EQ(svg.texts, ExpectedValues(*doc));

        // Colours: every colour of the raster picture (on the export's white) is in the file.
        const ViewSettings colours;
        ASSERT_TRUE(VectorExporter::Write(*doc, colours, Path("c.svg"), VectorExporter::Format::Svg,
                                          nullptr, &error));
        svg = ParseSvg(Path("c.svg"));
        EXPECT_TRUE(svg.wellFormed);
        EXPECT_GT(svg.shapes, 0);
        const QImage raster = PictureRenderer::RenderFixedSize(*doc, colours, g.W, g.H, nullptr);
        QSet<QString> rasterColours;
        // Only the set of colours is gathered, not where they lie. QColor drops the alpha of the
        // pixel, so each name has the "#rrggbb" form that ParseSvg stores.
        for (int y = 0; y < raster.height(); ++y)
            for (int x = 0; x < raster.width(); ++x)
                rasterColours.insert(QColor(raster.pixel(x, y)).name());
        // The check runs one way: the file may hold colours the raster lacks. A blended edge pixel
        // in the raster would fail here, since its colour is in no fill or stroke.
        for (const QString& rc : rasterColours)
            EXPECT_TRUE(svg.colours.contains(rc)) << rc.toStdString();
    }
}

// The spanning highlight reaches the file: the reserved colour appears exactly when it is on.
TEST_F(VectorExport, SvgCarriesTheSpanningHighlight) {
    TestDoc doc(kSquare, Percolation::Site, 8, 0.75);
    ViewSettings plain;
    ViewSettings marked;
    ElementSet spanning;
    // Without a spanning cluster in this sample the highlight would have nothing to mark, so the
    // test stops here.
    ASSERT_GT(ClusterFinder::MarkSpanning(doc->lattice(), spanning).elements, 0);
    // The emphasis keeps a pointer to the set, so spanning must outlive each use of marked.
    marked.emphasis = {Emphasis::Mode::Spanning, &spanning};
    const QString reserved = QColor(Emphasis::kSpanningColour.r, Emphasis::kSpanningColour.g,
                                    Emphasis::kSpanningColour.b)
                                 .name();
    QString error;
    ASSERT_TRUE(VectorExporter::Write(*doc, plain, Path("a.svg"), VectorExporter::Format::Svg,
                                      nullptr, &error));
    ASSERT_TRUE(VectorExporter::Write(*doc, marked, Path("b.svg"), VectorExporter::Format::Svg,
                                      nullptr, &error));
    EXPECT_FALSE(ParseSvg(Path("a.svg")).colours.contains(reserved));
    EXPECT_TRUE(ParseSvg(Path("b.svg")).colours.contains(reserved));
}

// The PDF opens in poppler: one page of the picture's size (0.75 pt per picture unit) whose
// text is the values.
TEST_F(VectorExport, PdfOpensAndHoldsTheValues) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdftotext.isEmpty() || pdfinfo.isEmpty()) GTEST_SKIP() << "poppler-utils missing";
    for (const LatticeCase& c : kLattices) {
        SCOPED_TRACE(c.what);
        TestDoc doc(c.kind, c.mode, 5, 0.45);
        const ViewSettings values = WithValues();
        LatticeGeometry g;
        LatticePainter::ComputeGeometry(g, *doc, values);
        QString error;
        ASSERT_TRUE(VectorExporter::Write(*doc, values, Path("v.pdf"), VectorExporter::Format::Pdf,
                                          nullptr, &error))
            << error.toStdString();
        const QString info = Output(pdfinfo, {Path("v.pdf")});
        // The newline after the 1 keeps a count such as 12 from matching.
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
            << info.toStdString();
        const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
        const auto m = size.match(info);
        ASSERT_TRUE(m.hasMatch()) << info.toStdString();
        // A picture 400 units wide should give a page of 300 pt. The tolerance of one point leaves
        // room for rounding.
        EXPECT_NEAR(m.captured(1).toDouble(), g.W * 0.75, 1.0);
        EXPECT_NEAR(m.captured(2).toDouble(), g.H * 0.75, 1.0);

        // The "-" sends the text to standard output, where Output collects it.
        const QString text = Output(pdftotext, {Path("v.pdf"), QStringLiteral("-")});
        std::vector<std::string> found;
        // Matches numbers such as "0.125" wherever pdftotext puts them, so the page layout and
        // line breaks do not matter.
        static const QRegularExpression number(QStringLiteral("[01]\\.\\d{3}"));
        for (auto it = number.globalMatch(text); it.hasNext();)
            found.push_back(it.next().captured().toStdString());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, ExpectedValues(*doc));
    }
}

TEST_F(VectorExport, RefusesLargeLatticesAndLeavesNoFile) {
    TestDoc doc(kSquare, Percolation::Bond, 730, 0.5);  // 2 x 731 x 730 = 1 067 260 bonds
    // Guards the premise: with a limit at or above this element count, the refusals below could
    // not be expected.
    ASSERT_GT(doc->elementCount, VectorExporter::kMaxElements);
    // The limit is inclusive: a lattice of exactly kMaxElements is still allowed.
    EXPECT_TRUE(VectorExporter::Allowed(VectorExporter::kMaxElements));
    for (const char* name : {"big.svg", "big.pdf"}) {
        QString error;
        EXPECT_FALSE(VectorExporter::Write(*doc, ViewSettings(), Path(name),
                                           *VectorExporter::FormatOf(name), nullptr, &error));
        EXPECT_EQ(error, VectorExporter::RefusalText(doc->elementCount));
        EXPECT_TRUE(error.contains(QStringLiteral("1,067,260"))) << error.toStdString();
    }
    // Names lists hidden files too, so a leftover temporary file would also show.
    EXPECT_TRUE(test::Names(dir).empty());
}

TEST_F(VectorExport, FailedWriteKeepsTheOldFileAndSaysWhy) {
    // Counted as in the test above, this is 2 x 31 x 30 = 1860 bonds, each a candidate for a value
    // text, which is plenty of output to run into the 2000-byte limit.
    TestDoc doc(kSquare, Percolation::Bond, 30, 0.5);
    for (const char* name : {"x.svg", "x.pdf"}) {
        SCOPED_TRACE(name);
        test::WriteAll(dir / name, "old");
        QString error;
        {
            // The limit holds for the whole process, so the block ends it before the files are
            // read back and rewritten.
            test::FileSizeLimit limit(2000);
            EXPECT_FALSE(VectorExporter::Write(*doc, WithValues(), Path(name),
                                               *VectorExporter::FormatOf(name), nullptr, &error));
        }
        EXPECT_TRUE(error.contains(QStringLiteral("File too large"))) << error.toStdString();
        // This holds only if the exporter leaves the target untouched until the new contents are
        // complete.
        EXPECT_EQ(test::ReadAll(dir / name), "old");
        fs::remove(dir / name);
    }
    // The targets themselves were removed in the loop, so whatever is left would come from a
    // failed export.
    EXPECT_TRUE(test::Names(dir).empty());
    QString error;
    // The parent folders do not exist under the temporary folder, so the file cannot be created
    // there.
    EXPECT_FALSE(VectorExporter::Write(*doc, ViewSettings(), Path("no/such/dir.svg"),
                                       VectorExporter::Format::Svg, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("No such file"))) << error.toStdString();
}
