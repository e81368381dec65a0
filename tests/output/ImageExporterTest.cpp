/*
 * Checks the default names, the save filters and the file writing of pictures, the last both
 * directly through ImageExporter and through AutoSaver. The name and filter tests need no disk.
 * The writing tests share a fixture with a fresh temporary folder and a small picture, and judge a
 * write by what is then on disk: the content must decode, and a failed write must leave the folder
 * as it was. Failures are provoked by bad paths, a null image and a file-size limit.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include "output/AutoSaver.h"
#include "output/ImageExporter.h"
#include "tests/support/FileFaults.h"

using namespace zorvi;

TEST(ImageExporterName, TruncatesWithoutCorrectionAndAlwaysCarriesTheSeed) {
    // In doubles 0.29 * 100 is 28.999999999999996 and 0.57 * 100 is 56.99999999999999, so cutting
    // off the fraction gives 28 and 56. Rounding would give 29 and 57 and fail here.
    EXPECT_EQ(ImageExporter::DefaultName(100, 0.29, 7), "100-28-7");
    EXPECT_EQ(ImageExporter::DefaultName(100, 0.57, 7), "100-56-7");
    EXPECT_EQ(ImageExporter::DefaultName(100, 0.5, 12345), "100-50-12345");
    EXPECT_EQ(ImageExporter::DefaultName(25, 0.5, 0), "25-50-0");
    // The seed is printed as a signed 32-bit number, so 0xFFFFFFFF becomes -1 and its minus sign
    // follows the separator.
    EXPECT_EQ(ImageExporter::DefaultName(25, 0.5, 0xFFFFFFFFu), "25-50--1");
}

TEST(ImageExporterName, FiltersOfferOnlyWritableFormatsAndNoIcons) {
    const QStringList filters = ImageExporter::Filters();
    const QString all = filters.join(";");
    for (const char* wanted : {"*.bmp", "*.png", "*.jpg", "*.tiff", "*.svg", "*.pdf"})
        EXPECT_TRUE(all.contains(wanted)) << wanted;
    // Icon formats must be absent whether or not Qt lists a writer for them, unlike the three
    // formats checked below.
    EXPECT_FALSE(all.contains("*.ico"));
    EXPECT_FALSE(all.contains("*.cur"));
    // Readable is not enough: Qt reads GIF but has no GIF writer; MNG and TGA depend on plug-ins.
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    for (const char* format : {"gif", "mng", "tga"})
        EXPECT_EQ(all.contains(QStringLiteral("*.%1)").arg(format)), writable.contains(format))
            << format;
    for (const QString& f : filters) {
        // Takes what follows the first "*." and drops the closing bracket, so "(*.png)" gives
        // "png". A filter with two patterns would leave both in ext and fail the lookup below.
        const QString ext = f.section(QStringLiteral("*."), 1).chopped(1);
        // The vector files are drawn by VectorExporter, not by an image writer.
        if (ext == QLatin1String("svg") || ext == QLatin1String("pdf")) continue;
        EXPECT_TRUE(writable.contains(ext.toLatin1())) << f.toStdString();
    }
}

// Each test gets its own folder, deleted with the fixture. The sides differ, so swapped width and
// height would show, and a row of 37 * 3 = 111 bytes is padded to 112 in memory.
class ImageExporterWrite : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        image = QImage(37, 23, QImage::Format_RGB888);
        image.fill(QColor(10, 200, 30));
    }
    QTemporaryDir dir;
    QImage image;
};

TEST_F(ImageExporterWrite, FormatFollowsTheExtension) {
    const std::pair<const char*, QByteArray> cases[] = {
        {"a.png", "png"}, {"a.bmp", "bmp"}, {"a.JPG", "jpeg"}, {"a.tiff", "tiff"}};
    for (const auto& [name, format] : cases) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(name);
        QString error;
        ASSERT_TRUE(ImageExporter::Write(image, path, &error)) << error.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QImageReader reader(&file);  // the format from the content, not from the name
        EXPECT_EQ(reader.format(), format);
        // A picture that fails to decode is null and has size 0 by 0, so this also proves the
        // content is readable.
        EXPECT_EQ(reader.read().size(), image.size());
    }
}

TEST_F(ImageExporterWrite, FailuresAreReportedAndLeaveNothingBehind) {
    struct Case {
        const char* what;
        QString path;
    } cases[] = {
        {"unknown extension", dir.filePath("picture.txt")},
        {"no extension", dir.filePath("picture")},
        {"readable but not writable format", dir.filePath("picture.gif")},
        {"missing folder", dir.filePath("no/such/folder/picture.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(ImageExporter::Write(image, c.path, &error));
        EXPECT_TRUE(error.contains(QFileInfo(c.path).fileName())) << error.toStdString();
        EXPECT_FALSE(QFile::exists(c.path));
    }
    // Looks at the whole folder after the four cases, which also catches a file left under another
    // name.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ImageExporterWrite, FailedWriteKeepsTheOldFile) {
    const QString path = dir.filePath("keep.png");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QString error;
    EXPECT_FALSE(ImageExporter::Write(QImage(), path, &error));
    {
        // A write cut short by the disk (here a file-size limit) says why and keeps the file.
        test::FileSizeLimit limit(100);
        // At three bytes a pixel, 400 by 400 is 480,000 bytes. Deflate shrinks data at most about
        // 1032 times, so even one flat colour needs over 460 bytes and passes the limit of 100.
        EXPECT_FALSE(ImageExporter::Write(image.scaled(400, 400), path, &error));
    }
    EXPECT_EQ(error, path + QStringLiteral(": File too large"));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would fail the
    // test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("keep.png")});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
}

TEST_F(ImageExporterWrite, AutoSaveWritesWholeFilesOrKeepsTheOldOne) {
    const QString path = dir.filePath(QStringLiteral("sub/25-50-7.png"));
    AutoSaver saver;
    saver.Save(image, path);  // the folder is made
    saver.Wait();
    ASSERT_EQ(QImage(path).size(), image.size());
    const std::string before = test::ReadAll(path.toStdString());
    {
        test::FileSizeLimit limit(100);
        saver.Save(image.scaled(400, 400), path);
        // Waiting inside the block keeps the limit in force until the background write has ended.
        saver.Wait();
    }
    // Save hands back no error here, so the unchanged bytes are the evidence that the cut-off
    // write did not touch the earlier file.
    EXPECT_EQ(test::ReadAll(path.toStdString()), before);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("25-50-7.png")});
}
