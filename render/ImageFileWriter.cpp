#include "ImageFileWriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BandSink.h"
#include "BmpBandWriter.h"
#include "PictureRenderer.h"
#include "PngBandWriter.h"
#include "engine/system/SafeFileWriter.h"

namespace zorvi {

namespace {

std::unique_ptr<BandSink> SinkFor(const QByteArray& format, SafeFileWriter& file) {
    if (format == "bmp") return std::make_unique<BmpBandWriter>(file);
    if (format == "png") return std::make_unique<PngBandWriter>(file);
    return nullptr;
}

// Hands image to sink in bands of a few megabytes (whole steps of BandSink::kRowStep rows), on
// every core.
bool PutInBands(const QImage& image, BandSink& sink) {
    if (!sink.Start(image.width(), image.height(), image.dotsPerMeterX(), image.dotsPerMeterY()))
        return false;
    const int h = image.height();
    constexpr qsizetype kStep = BandSink::kRowStep;
    const qsizetype steps =
        std::max<qsizetype>(1, (qsizetype{4} << 20) / image.bytesPerLine() / kStep);
    const int rows = static_cast<int>(std::min<qsizetype>(steps * kStep, h));
    const int bands = (h + rows - 1) / rows;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (int k = next++; k < bands && !failed; k = next++) {
            const int y0 = k * rows;
            const int y1 = std::min(h, y0 + rows);
            const QImage band(image.constScanLine(y0), image.width(), y1 - y0, image.bytesPerLine(),
                              image.format());
            if (!sink.Put(y0, band)) failed = true;
        }
    };
    const int threads = std::min(bands, PictureRenderer::Threads());
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (std::thread& t : workers) t.join();
    return !failed && sink.Finish();
}

}  // namespace

bool ImageFileWriter::Streams(const QByteArray& format) {
    return format == "bmp" || format == "png";
}

bool ImageFileWriter::Write(const QImage& image, const QString& path, const QByteArray& format,
                            QString* error) {
    // The pictures' own formats; others keep what Qt's writers make of them (a palette, alpha).
    if (Streams(format) && !image.isNull() &&
        (image.format() == QImage::Format_RGB888 || image.format() == QImage::Format_RGB16)) {
        SafeFileWriter file(path.toStdString());
        std::unique_ptr<BandSink> sink = SinkFor(format, file);
        if (file.Open() && PutInBands(image, *sink) && file.Commit()) return true;
        if (error) *error = QString::fromStdString(sink->Error());
        return false;
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (!writer.write(image)) {
            if (error) *error = writer.errorString();
            return false;
        }
    }
    std::string reason;
    if (!SafeFileWriter::WriteFile(path.toStdString(), bytes.constData(),
                                   static_cast<std::size_t>(bytes.size()), &reason)) {
        if (error) *error = QString::fromStdString(reason);
        return false;
    }
    return true;
}

bool ImageFileWriter::WritePicture(const CZorviDoc& doc, const ViewSettings& settings,
                                   LatticeGeometry& geometry, int width, int height,
                                   const QString& path, const QByteArray& format,
                                   StatusReporter* status, QString* error) {
    if (error) error->clear();
    SafeFileWriter file(path.toStdString());
    std::unique_ptr<BandSink> sink = SinkFor(format, file);
    if (!sink) return false;
    if (!file.Open()) {
        if (error) *error = QString::fromStdString(file.Error());
        return false;
    }
    if (PictureRenderer::RenderTo(*sink, doc, settings, geometry, width, height, status) &&
        file.Commit())
        return true;
    if (error) *error = QString::fromStdString(sink->Error());
    return false;
}

}  // namespace zorvi
