// Pictures drawn band by band into a sink, and the BMP and PNG files made of the bands: the same
// pixels as the whole picture, the same BMP bytes as Qt's writer, whole files or none.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <filesystem>
#include <mutex>
#include <thread>

#include "render/BandSink.h"
#include "render/ColourScheme.h"
#include "render/ImageFileWriter.h"
#include "render/LatticeGeometry.h"
#include "render/PictureRenderer.h"
#include "render/ViewSettings.h"
#include "tests/support/FileFaults.h"
#include "tests/support/RecordingStatus.h"
#include "tests/support/TestDocs.h"

using namespace zorvi;
using zorvi::testing::TestDoc;

namespace {

// Puts the bands together again, and notes any row that comes twice or out of the picture.
class CollectingSink : public BandSink {
  public:
    bool Start(int width, int height, int dpmX, int dpmY) override {
        image = QImage(width, height, QImage::Format_RGB888);
        image.setDotsPerMeterX(dpmX);
        image.setDotsPerMeterY(dpmY);
        seen.assign(static_cast<std::size_t>(height), 0);
        return true;
    }
    bool Put(int top, const QImage& rows) override {
        const std::lock_guard lock(mutex);
        if (image.format() != rows.format()) image = image.convertToFormat(rows.format());
        for (int y = 0; y < rows.height(); ++y) {
            if (top + y >= image.height() || seen[static_cast<std::size_t>(top + y)]++) {
                faults = true;
                continue;
            }
            std::memcpy(image.scanLine(top + y), rows.constScanLine(y),
                        static_cast<std::size_t>(rows.bytesPerLine()));
        }
        return true;
    }
    bool Finish() override { return true; }
    std::string Error() const override { return {}; }

    bool Complete() const {
        return !faults && std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; });
    }

    QImage image;
    std::vector<int> seen;
    bool faults = false;
    std::mutex mutex;
};

QByteArray QtBytes(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QImage Decoded(const QString& path) {
    QImageReader reader(path);
    return reader.read().convertToFormat(QImage::Format_RGB888);
}

// Small bands on several threads, so that a small picture has many seams.
class ManyBands {
  public:
    explicit ManyBands(int rows, int threads = 3) {
        PictureRenderer::SetBandRows(rows);
        PictureRenderer::SetThreads(threads);
    }
    ~ManyBands() {
        PictureRenderer::SetBandRows(0);
        PictureRenderer::SetThreads(0);
    }
};

}  // namespace

TEST(PictureBands, GiveThePixelsOfTheWholePicture) {
    struct Case {
        LatticeKind kind;
        Percolation mode;
        int n;
        double p;
        std::initializer_list<std::pair<ViewSettings::Index, int>> settings;
        int bandRows;
    };
    const Case cases[] = {
        {kSquare, Percolation::Bond, 25, 0.5, {}, 37},
        {kTriangular,
         Percolation::Site,
         30,
         0.5,
         {{ViewSettings::kDrawDual, 1}, {ViewSettings::kColorMode, 3}},
         1},
        {kHoneycomb, Percolation::Bond, 12, 0.6, {{ViewSettings::kShowProbability, 1}}, 50},
        {kCarpet, Percolation::Site, 27, 0.7, {{ViewSettings::kShowProbability, 1}}, 64},
        {kTriangular, Percolation::Bond, 200, 0.4, {{ViewSettings::kUnitLength, 3}}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " mode " +
                     std::to_string(static_cast<int>(c.mode)));
        TestDoc doc(c.kind, c.mode, c.n, c.p);
        ViewSettings v;
        for (auto [i, x] : c.settings) v.Set(i, x);
        LatticeGeometry g;
        ColourScheme::SeedRandom(5);
        const QImage whole = PictureRenderer::Render(*doc, v, g, nullptr);
        ColourScheme::SeedRandom(5);
        const QImage fixed = PictureRenderer::RenderFixedSize(*doc, v, 333, 517, nullptr);
        const ManyBands bands(c.bandRows);
        CollectingSink own, stretched;
        zorvi::testing::RecordingStatus status;
        ColourScheme::SeedRandom(5);
        ASSERT_TRUE(PictureRenderer::RenderTo(own, *doc, v, g, 0, 0, &status));
        ColourScheme::SeedRandom(5);
        ASSERT_TRUE(PictureRenderer::RenderTo(stretched, *doc, v, g, 333, 517, nullptr));
        EXPECT_TRUE(own.Complete());
        EXPECT_TRUE(stretched.Complete());
        EXPECT_TRUE(own.image == whole);
        EXPECT_EQ(own.image.dotsPerMeterX(), whole.dotsPerMeterX());
        EXPECT_TRUE(stretched.image == fixed);
        // The bar fills once, as it does while the whole picture is drawn.
        EXPECT_EQ(status.position, 100);
    }
}

TEST(PictureFiles, BmpBytesAreQtsAndPngPixelsAreQts) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Odd widths (rows padded in BMP), and the 16-bit pictures of a short memory.
    QImage drawn(37, 23, QImage::Format_RGB888);
    drawn.fill(QColor(254, 255, 254));
    {
        QPainter p(&drawn);
        p.setPen(QColor(10, 200, 30));
        p.drawLine(0, 0, 36, 22);
        p.fillRect(3, 15, 9, 4, QColor(200, 7, 99));
    }
    for (const QImage& image :
         {drawn, drawn.scaled(1001, 333).convertToFormat(QImage::Format_RGB16),
          drawn.scaled(1002, 2100)}) {
        SCOPED_TRACE(std::to_string(image.width()) + " x " + std::to_string(image.height()));
        QString error;
        const QString bmp = dir.filePath("a.bmp"), png = dir.filePath("a.png");
        ASSERT_TRUE(ImageFileWriter::Write(image, bmp, "bmp", &error)) << error.toStdString();
        ASSERT_TRUE(ImageFileWriter::Write(image, png, "png", &error)) << error.toStdString();
        EXPECT_TRUE(FileBytes(bmp) == QtBytes(image, "bmp"));
        const QImage read = Decoded(png);
        EXPECT_TRUE(read == image.convertToFormat(QImage::Format_RGB888));
        EXPECT_EQ(read.dotsPerMeterX(), image.dotsPerMeterX());
    }

    // Drawn band by band straight into the files: the files of the whole picture.
    TestDoc doc(kHoneycomb, Percolation::Site, 40, 0.7);
    ViewSettings v;
    v.Set(ViewSettings::kDrawDual, 1);
    LatticeGeometry g;
    const QImage whole = PictureRenderer::Render(*doc, v, g, nullptr);
    const QImage fixed = PictureRenderer::RenderFixedSize(*doc, v, 301, 199, nullptr);
    const ManyBands bands(29);
    for (const auto& [w, h, expected] : {std::tuple{0, 0, whole}, std::tuple{301, 199, fixed}}) {
        QString error;
        const QString bmp = dir.filePath("b.bmp"), png = dir.filePath("b.png");
        ASSERT_TRUE(ImageFileWriter::WritePicture(*doc, v, g, w, h, bmp, "bmp", nullptr, &error));
        ASSERT_TRUE(ImageFileWriter::WritePicture(*doc, v, g, w, h, png, "png", nullptr, &error));
        EXPECT_TRUE(FileBytes(bmp) == QtBytes(expected, "bmp"));
        EXPECT_TRUE(Decoded(png) == expected);
    }
}

TEST(PictureFiles, FailuresKeepTheOldFileAndLeaveNothingBehind) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestDoc doc(kSquare, Percolation::Bond, 60, 0.5);
    const ViewSettings v;
    LatticeGeometry g;
    const ManyBands bands(40);
    for (const char* format : {"bmp", "png"}) {
        SCOPED_TRACE(format);
        const QString path = dir.filePath(QStringLiteral("keep.") + format);
        test::WriteAll(path.toStdString(), "old");
        QString error;
        {
            // The disk fills while the bands are written.
            test::FileSizeLimit limit(20000);
            EXPECT_FALSE(
                ImageFileWriter::WritePicture(*doc, v, g, 0, 0, path, format, nullptr, &error));
        }
        EXPECT_EQ(error, QStringLiteral("File too large"));
        EXPECT_EQ(test::ReadAll(path.toStdString()), "old");
        EXPECT_EQ(test::Names(dir.path().toStdString()),
                  std::vector<std::string>{"keep." + std::string(format)});
        std::filesystem::remove(path.toStdString());
    }
}

TEST(PictureFiles, BmpIntoAPipeIsWrittenInOrder) {
    // A pipe cannot be written at places: the file is put together first.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string fifo = dir.filePath("pipe").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    TestDoc doc(kCarpet, Percolation::Bond, 30, 0.5);
    const ViewSettings v;
    LatticeGeometry g;
    const QImage whole = PictureRenderer::Render(*doc, v, g, nullptr);
    QByteArray received;
    std::thread reader([&] { received = FileBytes(QString::fromStdString(fifo)); });
    const ManyBands bands(50);
    QString error;
    EXPECT_TRUE(ImageFileWriter::WritePicture(*doc, v, g, 0, 0, QString::fromStdString(fifo), "bmp",
                                              nullptr, &error))
        << error.toStdString();
    reader.join();
    EXPECT_TRUE(received == QtBytes(whole, "bmp"));
}

TEST(PictureFiles, PngBytesDoNotDependOnTheBandsOrThreads) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestDoc doc(kTriangular, Percolation::Bond, 120, 0.4);
    ViewSettings v;
    v.Set(ViewSettings::kUnitLength, 5);
    LatticeGeometry g;
    const QImage whole = PictureRenderer::Render(*doc, v, g, nullptr);
    ASSERT_GT(whole.height(), 3 * 256);
    const QString first = dir.filePath("whole.png");
    QString error;
    ASSERT_TRUE(ImageFileWriter::Write(whole, first, "png", &error)) << error.toStdString();
    for (const auto& [rows, threads] : {std::pair{256, 1}, std::pair{768, 3}, std::pair{0, 2}}) {
        SCOPED_TRACE(std::to_string(rows) + " rows, " + std::to_string(threads) + " threads");
        const ManyBands bands(rows, threads);
        const QString path = dir.filePath("bands.png");
        ASSERT_TRUE(ImageFileWriter::WritePicture(*doc, v, g, 0, 0, path, "png", nullptr, &error));
        EXPECT_TRUE(FileBytes(path) == FileBytes(first));
    }
}
