/*
 * Exercises the output commands of the lattice program (picture, vector and CSV export, clipboard
 * copy, printing and the image settings dialog) against a real document and a fake view. The
 * fixture gives each test a size-10 square bond lattice at probability 0.5, a temporary folder and
 * a list that collects error messages. A test usually calls Run first, which makes the document
 * compute a lattice and then renders it into the view, since the commands read both. Results are
 * checked from outside as well: by reading files back, through the command-line program, and with
 * pdfinfo, pdftotext and pdftoppm. The tests therefore need a running QApplication and those
 * programs on the machine.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <set>
#include <vector>

#include "engine/document/CZorviDoc.h"
#include "engine/system/MemorySettingsStore.h"
#include "output/PrintJob.h"
#include "render/LatticeGeometry.h"
#include "render/LatticePainter.h"
#include "render/PictureRenderer.h"
#include "render/VectorExporter.h"
#include "render/ViewSettings.h"
#include "tests/support/FileFaults.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/RecordingStatus.h"
#include "ui/OutputCommands.h"
#include "ui/OutputView.h"
#include "ui/dialogs/COptionBMPDialog.h"
#include "ui/dialogs/DataExchange.h"

using namespace zorvi;

namespace {

// A view that builds its picture on request and records what the commands asked of it.
class FakeView : public OutputView {
  public:
    FakeView(CZorviDoc& doc, SettingsStore& store) : doc_(doc), store_(store) {}
    // Null stands for "no picture held", so a test simulates a dropped or refused picture by
    // assigning an empty QImage to image.
    const QImage* CachedImage() const override { return image.isNull() ? nullptr : &image; }
    bool DrawingFullPicture() const override { return drawing; }
    const LatticeGeometry& Geometry() const override { return geometry; }
    ViewSettings& Settings() override { return settings; }
    // Applies the edit to the real settings and store, so tests can check which keys were written;
    // the count shows whether a refused edit got this far.
    int ApplyViewSettings(const ViewSettings& edited, bool) override {
        ++applied;
        return settings.ApplyFrom(edited, store_);
    }
    // Only counts the request and keeps the image, so a test can tell that the cache was dropped
    // without losing the picture it compares against.
    void InvalidatePicture() override { ++invalidated; }
    void SetPrinting(bool printing) override { printingLog.push_back(printing); }
    QWidget* Widget() override { return nullptr; }
    // Renders at once instead of waiting for a paint event, so the picture matches the document
    // when the call returns.
    void RedrawNow() override {
        ++redraws;
        Rebuild();
    }
    // Render also fills geometry, which is why geometry.W and geometry.H can later be compared
    // with the size of the image.
    void Rebuild() { image = PictureRenderer::Render(doc_, settings, geometry, nullptr); }

    ViewSettings settings;
    LatticeGeometry geometry;
    QImage image;
    bool drawing = false;
    int applied = 0;
    int invalidated = 0;
    int redraws = 0;
    std::vector<bool> printingLog;

  private:
    CZorviDoc& doc_;
    SettingsStore& store_;
};

// Shared state of the tests. Members are built in the order they are declared, and that order
// matters: doc takes store and host, view takes doc and store, and commands takes doc and view by
// reference.
class Output : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Seeds count up from 100, so a run is repeatable and the number of runs can be read from
        // doc.seed: two further runs after seed 100 give 102.
        doc.SetSeedSource([this] { return nextSeed++; });
        doc.params.Size.SetInt(10);
        doc.params.SetElements(Percolation::Bond);
        doc.params.Prob.SetReal(nullptr, 0.5);
        doc.params.LatticeType.SetInt(0);
        // Collects messages in a list, so a test can check both their wording and how many there
        // were.
        commands.SetErrorSink([this](const QString& m) { errors << m; });
    }
    // Computes first and renders second, because Rebuild draws whatever the document holds at that
    // moment. Settings that affect the picture must be set before this call. A failed assertion
    // here ends only this helper, not the test that called it.
    void Run() {
        ASSERT_TRUE(doc.OnNewDocument());
        view.Rebuild();
        ASSERT_FALSE(view.image.isNull());
    }
    // Brings files to one pixel format, since QImage comparison and pixel reads would otherwise
    // depend on the format the file was loaded in. A missing or unreadable file gives a null
    // image.
    static QImage Read(const QString& path) {
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir dir;
    MemorySettingsStore store;
    zorvi::testing::RecordingHost host;
    CZorviDoc doc{store, &host, nullptr};
    std::uint32_t nextSeed = 100;
    FakeView view{doc, store};
    OutputCommands commands{nullptr, doc, view, nullptr, store};
    QStringList errors;
};

}  // namespace

// Output depends on doc.ready, while copying depends on a held picture or one being drawn. The two
// conditions are moved separately here so that neither can stand in for the other.
TEST_F(Output, EnableRules) {
    EXPECT_FALSE(commands.OutputEnabled());
    EXPECT_FALSE(commands.CopyEnabled());
    Run();
    EXPECT_TRUE(commands.OutputEnabled());
    EXPECT_TRUE(commands.CopyEnabled());
    doc.ready = false;  // a run in progress, or one that failed
    EXPECT_FALSE(commands.OutputEnabled());
    EXPECT_TRUE(commands.CopyEnabled());  // the last picture can still be copied
    // No picture held yet, but one being drawn: the copy waits for it.
    view.image = QImage();
    view.drawing = true;
    EXPECT_TRUE(commands.CopyEnabled());
    view.drawing = false;
    EXPECT_FALSE(commands.CopyEnabled());
    // The export itself refuses while doc.ready is false; it does not rely on the menu entry being
    // disabled.
    EXPECT_FALSE(commands.ExportTo(dir.filePath("x.png")));
    EXPECT_FALSE(QFile::exists(dir.filePath("x.png")));
}

TEST_F(Output, FixedUnitExportWritesTheCachedPictureUnchanged) {
    view.settings.Set(ViewSettings::kBMPFixedUnit, 1);
    view.settings.Set(ViewSettings::kUnitLength, 10);
    Run();
    const QString path = dir.filePath("unit.png");
    ASSERT_TRUE(commands.ExportTo(path)) << errors.join("|").toStdString();
    // Both sides are RGB32, so this compares pixels and size and not the storage format of the
    // PNG.
    EXPECT_EQ(Read(path), view.image.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(view.invalidated, 0);
    EXPECT_TRUE(errors.isEmpty());
}

// With no picture held (refused as too large), a fixed-unit export writes nothing, says so,
// and leaves the status bar's notice about the picture where it is.
TEST_F(Output, FixedUnitExportWithoutAPictureIsReportedAndKeepsTheNotice) {
    view.settings.Set(ViewSettings::kBMPFixedUnit, 1);
    Run();
    view.image = QImage();
    zorvi::testing::RecordingStatus status;
    // A second command object on the same document and view, because the fixture's own one has no
    // status bar. It needs its own error sink.
    OutputCommands withStatus{nullptr, doc, view, &status, store};
    withStatus.SetErrorSink([this](const QString& m) { errors << m; });
    const QString path = dir.filePath("unit.png");
    EXPECT_FALSE(withStatus.ExportTo(path));
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("画像が大きすぎる")) << errors[0].toStdString();
    EXPECT_TRUE(status.Texts().empty());
}

TEST_F(Output, FixedSizeExportDrawsAfreshOnWhiteAndDropsTheCache) {
    view.settings.Set(ViewSettings::kBMPFixedUnit, 0);
    // A tall, narrow size for a square lattice leaves empty margins to inspect, and would expose
    // swapped width and height.
    view.settings.Set(ViewSettings::kBMP_x, 40);
    view.settings.Set(ViewSettings::kBMP_y, 300);
    Run();
    const QString path = dir.filePath("sized.bmp");
    ASSERT_TRUE(commands.ExportTo(path)) << errors.join("|").toStdString();
    const QImage written = Read(path);
    EXPECT_EQ(written.size(), QSize(40, 300));
    int white = 0, viewBackground = 0, other = 0;
    for (int y = 0; y < written.height(); ++y)
        for (int x = 0; x < written.width(); ++x) {
            // The mask removes the alpha byte, which is 0xFF in RGB32; without it no pixel would
            // equal 0xFFFFFF.
            const QRgb c = written.pixel(x, y) & 0xFFFFFF;
            if (c == 0xFFFFFF)
                ++white;
            else if (c == 0xFEFFFE)
                ++viewBackground;
            else
                ++other;
        }
    EXPECT_GT(white, 0);
    EXPECT_EQ(viewBackground, 0);
    EXPECT_GT(other, 0);  // the lattice is there
    EXPECT_EQ(view.invalidated, 1);
}

TEST_F(Output, FailedExportIsReportedAndLeavesNoFile) {
    Run();
    // The two export paths, drawn afresh (0) and taken from the cache (1), must fail alike.
    for (int fixedUnit : {0, 1}) {
        view.settings.Set(ViewSettings::kBMPFixedUnit, fixedUnit);
        errors.clear();
        // Two kinds of failure: a suffix that names no image format, and a folder that does not
        // exist.
        for (const QString& path :
             {dir.filePath("picture.txt"), dir.filePath("gone/picture.png")}) {
            SCOPED_TRACE(path.toStdString() + " fixedUnit " + std::to_string(fixedUnit));
            EXPECT_FALSE(commands.ExportTo(path));
            EXPECT_FALSE(QFile::exists(path));
        }
        // The list is cleared for each mode, so two failing paths give exactly one message each.
        ASSERT_EQ(errors.size(), 2);
        EXPECT_TRUE(errors[0].contains("picture.txt"));
        EXPECT_TRUE(errors[1].contains("picture.png"));
    }
    // Two paths with fixedUnit 0 count one each; the two with fixedUnit 1 add nothing, as they use
    // the cached picture.
    EXPECT_EQ(view.invalidated, 2);  // the fixed-size attempts still dropped the cache
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(OutputCommands::ErrorText("x"), "次のエラーにより処理は中断しました。\nx");
}

// The CSV of the File menu is zorvi-cli run --dump of the same run, commas for tabs.
TEST_F(Output, CsvEqualsTheCliDump) {
    struct Case {
        const char* lattice;
        int kind;
        const char* mode;
        // The names are what the command line takes, the numbers what the document parameters
        // take; each row must describe the same lattice and mode in both forms.
        int modeValue;
    } cases[] = {{"square", 0, "bond", 1},
                 {"carpet", 1, "site", 0},
                 {"triangular", 2, "bond", 1},
                 {"honeycomb", 3, "site", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lattice);
        doc.params.LatticeType.SetInt(c.kind);
        doc.params.Mode.SetInt(c.modeValue);
        // Read before the run, because a run may advance the counter and the command-line program
        // has to start from the same value. The seed, by contrast, is read after the run that used
        // it.
        const int firstColour = doc.nextColour;
        Run();
        const QString csv = dir.filePath(QStringLiteral("%1.csv").arg(c.lattice));
        ASSERT_TRUE(commands.ExportCsvTo(csv)) << errors.join("|").toStdString();

        const QString tsv = dir.filePath(QStringLiteral("%1.tsv").arg(c.lattice));
        QProcess cli;
        cli.start(QStringLiteral(ZORVI_CLI),
                  {"run", "--lattice", c.lattice, "--mode", c.mode, "--size", "10", "--prob", "0.5",
                   "--seed", QString::number(doc.seed), "--next-colour",
                   QString::number(firstColour), "--dump", tsv});
        ASSERT_TRUE(cli.waitForFinished(60000));
        ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        QFile a(csv), b(tsv);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QByteArray dump = b.readAll();
        dump.replace('\t', ',');
        const QByteArray ours = a.readAll();
        // Guards against two empty or nearly empty files passing as equal.
        EXPECT_GT(ours.count('\n'), 100);
        // Compared byte for byte, so line ends, number format and row order have to agree too.
        EXPECT_EQ(ours, dump);
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Output, CsvShowsItsProgressAndReportsFailure) {
    zorvi::testing::RecordingStatus status;
    OutputCommands withStatus{nullptr, doc, view, &status, store};
    QStringList failures;
    withStatus.SetErrorSink([&](const QString& m) { failures << m; });
    // Having nothing to export returns false without a message, which is why failures is still
    // empty after the successful export below.
    EXPECT_FALSE(withStatus.ExportCsvTo(dir.filePath("none.csv")));  // no lattice yet
    EXPECT_FALSE(QFile::exists(dir.filePath("none.csv")));
    Run();
    ASSERT_TRUE(withStatus.ExportCsvTo(dir.filePath("a.csv")));
    EXPECT_EQ(status.Texts().back(), "CSVファイル出力中");
    // Progress is reported in 100 steps, whatever the number of rows.
    EXPECT_EQ(status.StepsDuring("CSVファイル出力中").size(), 100u);
    EXPECT_TRUE(failures.isEmpty());

    const QString kept = dir.filePath("kept.csv");
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    {
        // Makes the write fail partway, once the file would pass 1000 bytes. The block keeps the
        // limit away from the steps that follow.
        zorvi::test::FileSizeLimit limit(1000);
        EXPECT_FALSE(withStatus.ExportCsvTo(kept));
    }
    EXPECT_FALSE(withStatus.ExportCsvTo(dir.filePath("gone/a.csv")));
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].contains("kept.csv: File too large")) << failures[0].toStdString();
    EXPECT_TRUE(failures[1].contains("No such file")) << failures[1].toStdString();
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A failed export must leave the earlier content whole, so the target may not be truncated
    // before the new data is complete.
    EXPECT_EQ(f.readAll(), "old");
    // The exact list also shows that no partial or temporary file remains beside the two expected
    // ones.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"a.csv", "kept.csv"}));
}

// .svg and .pdf give vector files of the view's settings; large lattices are refused with the
// message before anything is drawn, and write failures are reported.
TEST_F(Output, VectorExportByExtensionRefusalAndFailure) {
    Run();
    ASSERT_TRUE(commands.ExportTo(dir.filePath("a.svg"))) << errors.join("|").toStdString();
    // The upper-case suffix checks that the extension is matched without regard to case.
    ASSERT_TRUE(commands.ExportTo(dir.filePath("a.PDF"))) << errors.join("|").toStdString();
    QFile svg(dir.filePath("a.svg")), pdf(dir.filePath("a.PDF"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly) && pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_EQ(view.invalidated, 0);  // the view's picture is not touched
    EXPECT_TRUE(errors.isEmpty());

    EXPECT_FALSE(commands.ExportTo(dir.filePath("gone/b.svg")));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("b.svg")) << errors[0].toStdString();

    errors.clear();
    // A square lattice of size n has n × (n + 1) bonds in each of two directions: 2 × 730 × 731 =
    // 1 067 260.
    doc.params.Size.SetInt(730);  // 1 067 260 bonds
    // Calls the document directly instead of Run, which avoids rendering the huge lattice; the
    // view keeps its old picture, and the refusal has to follow from the document's element count.
    ASSERT_TRUE(doc.OnNewDocument());
    for (const char* name : {"big.svg", "big.pdf"}) {
        EXPECT_FALSE(commands.ExportTo(dir.filePath(name)));
        EXPECT_FALSE(QFile::exists(dir.filePath(name)));
    }
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0], VectorExporter::RefusalText(doc.elementCount));
    EXPECT_TRUE(errors[0].contains(QStringLiteral("要素数が多すぎる")));
}

TEST_F(Output, CopyPutsThePictureAtItsOwnSize) {
    // Before any run there is neither a picture nor one being drawn, so the copy reports an error.
    commands.CopyImage();
    EXPECT_EQ(errors, QStringList{"コピーするデータがありません。"});
    view.settings.Set(ViewSettings::kUnitLength, 10);
    Run();
    commands.CopyImage();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), view.image.size());
    EXPECT_EQ(view.image.size(), QSize(view.geometry.W, view.geometry.H));
}

TEST_F(Output, PrintedPdfPageHasTheCaptionAboveThePicture) {
    Run();
    const QString pdf = dir.filePath("page.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(PrintJob(doc, view.settings, nullptr).Print(printer));

    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(20000));
    const QString pdfInfo = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(pdfInfo.contains(QRegularExpression("Pages:\\s+1\\n"))) << pdfInfo.toStdString();

    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString caption = QString::fromStdString(LatticePainter::Caption(doc, view.settings));
    // The caption follows from the fixture's parameters: size 10 gives coordinates 0 to 10, and
    // probability 0.5 is printed with six decimals.
    EXPECT_EQ(caption, "Square lattice, Coordinate: 0 - 10, Bond percolation; open <= 0.500000");
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(caption));

    // The lattice is drawn in the lower part of the page, the caption above it.
    QProcess raster;
    // At 20 dots per inch the page is small enough to scan pixel by pixel; -singlefile keeps the
    // page number out of the name, so the result is page.png.
    raster.start("pdftoppm", {"-r", "20", "-png", "-singlefile", pdf, dir.filePath("page")});
    ASSERT_TRUE(raster.waitForFinished(20000));
    const QImage page(dir.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    // Counts the rows from "from" up to but not including "to" that hold at least one pixel darker
    // than grey 200. The break leaves the row at its first dark pixel, so a row counts once
    // however much ink it has.
    auto inkRows = [&](int from, int to) {
        int rows = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 200) {
                    ++rows;
                    break;
                }
        return rows;
    };
    // More than an eighth of the page's rows must carry ink in the lower half. An A4 page is about
    // 234 rows high here, so at least 30 are needed, more than a line or two of text would give.
    EXPECT_GT(inkRows(page.height() / 2, page.height()), page.height() / 8);
}

TEST_F(Output, ContinuousPrintingRunsAfterEveryPage) {
    Run();
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", dir.path().toUtf8());  // the PDF pages go to the home folder here
    std::vector<int> delays;
    std::set<std::uint32_t> printedSeeds;
    // Replaces the real wait, so the test runs without pausing, and serves as a probe between the
    // printing of a page and the next run.
    commands.SetPageDelay([&](int ms) {
        delays.push_back(ms);
        printedSeeds.insert(doc.seed);  // the page of this seed has just been printed
    });
    commands.SetPageCountChooser([] { return 3; });
    const std::uint32_t firstSeed = doc.seed;
    commands.PrintDirect();
    // Restored before the checks, so a failing one cannot leave later tests with a changed home
    // folder.
    qputenv("HOME", oldHome);

    EXPECT_EQ(delays, (std::vector<int>{1000, 1000, 1000}));
    EXPECT_EQ(printedSeeds.size(), 3u);
    // If the first seed is 100, the pages show 100, 101 and 102, and the document ends at 103.
    EXPECT_EQ(doc.seed, firstSeed + 3);  // a fourth run follows the last page
    EXPECT_EQ(view.redraws, 3);
    // Printing mode is switched on and off around each page, not once around the whole series, so
    // the view is back to normal during the delay and the next run.
    EXPECT_EQ(view.printingLog, (std::vector<bool>{true, false, true, false, true, false}));
    QStringList pdfs = QDir(dir.path()).entryList({"*.pdf"}, QDir::Files);
    EXPECT_EQ(pdfs.size(), 3);
    for (std::uint32_t s : printedSeeds)
        EXPECT_TRUE(pdfs.join(" ").contains(QString("-%1-").arg(s))) << s;
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();

    // A count of 0 must start no run either, hence the unchanged seed.
    commands.SetPageCountChooser([] { return 0; });  // cancelled
    commands.PrintDirect();
    EXPECT_EQ(doc.seed, firstSeed + 3);
}

// The PDF that stands in for a missing printer never overwrites an earlier file: it takes
// the next free name, and the status bar says where it went.
TEST_F(Output, PdfForAMissingPrinterTakesAFreeName) {
    Run();
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", dir.path().toUtf8());
    // Asked for after HOME is changed, so this path and the one PrintDirect picks lie in the same
    // folder.
    const QString first = PrintJob::DefaultPdfPath(doc, 1);
    {
        QFile earlier(first);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    zorvi::testing::RecordingStatus status;
    OutputCommands withStatus{nullptr, doc, view, &status, store};
    withStatus.SetErrorSink([this](const QString& m) { errors << m; });
    withStatus.SetPageDelay([](int) {});
    withStatus.SetPageCountChooser([] { return 1; });
    withStatus.PrintDirect();
    qputenv("HOME", oldHome);

    QFile earlier(first);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier");
    // Cuts the four characters of ".pdf" and puts the number before the suffix: "page.pdf" becomes
    // "page-2.pdf".
    const QString second = first.left(first.size() - 4) + "-2.pdf";
    EXPECT_TRUE(QFile::exists(second));
    ASSERT_FALSE(status.Texts().empty());
    EXPECT_EQ(status.Texts().back(),
              "PDF ファイルに印刷しました：" + QDir::toNativeSeparators(second).toStdString());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
}

// A disk that fills up under a printed PDF: the page is not claimed as printed, the error
// gives the system's reason, and neither a cut-off PDF nor a temporary file is left.
TEST_F(Output, PdfPrintingOnAFullDiskSaysWhyAndLeavesNoFile) {
    Run();
    QPrinter printer(QPrinter::HighResolution);
    // On Linux, writing to this device fails with "no space left", which gives a full disk without
    // filling one.
    printer.setOutputFileName("/dev/full");
    QString reason;
    EXPECT_FALSE(PrintJob(doc, view.settings, nullptr).Print(printer, &reason));
    EXPECT_EQ(reason, "No space left on device");

    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", dir.path().toUtf8());
    zorvi::testing::RecordingStatus status;
    OutputCommands withStatus{nullptr, doc, view, &status, store};
    withStatus.SetErrorSink([this](const QString& m) { errors << m; });
    withStatus.SetPageDelay([](int) {});
    withStatus.SetPageCountChooser([] { return 2; });
    {
        // The second way to fail: a real file in the home folder that cannot grow past 2048 bytes,
        // so the system's reason is "File too large" this time.
        const zorvi::test::FileSizeLimit full(2048);
        withStatus.PrintDirect();
    }
    qputenv("HOME", oldHome);

    // Two pages were asked for and two errors are expected. The reason from the direct print above
    // is not among them, since it was returned through the pointer.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].endsWith(": File too large")) << errors[0].toStdString();
    // The notice naming the PDF's location belongs to success only, so it may not appear in any
    // status text.
    for (const std::string& text : status.Texts())
        EXPECT_EQ(text.find("PDF ファイル"), std::string::npos) << text;
    EXPECT_TRUE(QDir(dir.path())
                    .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
                    .filter(".pdf")
                    .isEmpty());
}

TEST_F(Output, AutoSaveSwitchTogglesAndPersists) {
    // Values other than 0 count as on: from 2 the switch goes to 0, and the next toggle gives 1,
    // not the old 2.
    view.settings.Set(ViewSettings::kAutoSave, 2);  // written by hand into the settings
    EXPECT_TRUE(commands.AutoSaveChecked());
    commands.ToggleAutoSave();
    EXPECT_EQ(view.settings.AutoSave(), 0);
    EXPECT_EQ(store.ReadInt("AutoSave"), 0);
    EXPECT_FALSE(commands.AutoSaveChecked());
    commands.ToggleAutoSave();
    EXPECT_EQ(store.ReadInt("AutoSave"), 1);
    EXPECT_EQ(view.invalidated, 0);
}

TEST_F(Output, ImageOutputSettingsApplyOnlyAfterValidation) {
    QStringList messages;
    DataExchange::SetMessageSink([&](QWidget*, const QString& m) { messages << m; });
    // Queued before the dialog opens, because ImageOutputOptions blocks in the dialog's own event
    // loop; the timer fires inside that loop and plays the user.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<COptionBMPDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        auto* width = d->findChild<QLineEdit*>("widthEdit");
        EXPECT_EQ(width->text(), "1024");
        // One below the smallest accepted value, 5. The refusal leaves the dialog open, so the
        // same object can be corrected and accepted again.
        width->setText("4");
        d->accept();  // refused: stays open
        width->setText("800");
        d->accept();
    });
    commands.ImageOutputOptions();
    // The sink is shared by the whole program and captures the local list, so it must be removed
    // before this test returns.
    DataExchange::SetMessageSink({});
    EXPECT_EQ(messages, QStringList{"5 から 10000 までの整数を入力してください。"});
    // Two accepts but one application: the refused value did not reach the view.
    EXPECT_EQ(view.applied, 1);
    EXPECT_EQ(view.settings.BMP_x(), 800);
    EXPECT_EQ(store.ReadInt("BMP_x"), 800);
    EXPECT_FALSE(store.ReadInt("BMP_y").has_value());  // unchanged values are not written
}
