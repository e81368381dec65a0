#include "BmpBandWriter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "engine/system/SafeFileWriter.h"

namespace zorvi {

namespace {

constexpr std::uint64_t kHeaderBytes = 14 + 40;  // file header and BITMAPINFOHEADER
// Rows converted at a time: a few hundred kilobytes, so they are written while in cache.
constexpr std::size_t kChunkBytes = 512 << 10;

void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

}  // namespace

BmpBandWriter::BmpBandWriter(SafeFileWriter& file) : file_(file) {}

bool BmpBandWriter::Start(int width, int height, int dotsPerMeterX, int dotsPerMeterY) {
    width_ = width;
    height_ = height;
    line_ = (static_cast<std::uint64_t>(width) * 24 + 31) / 32 * 4;
    const std::uint64_t pixels = line_ * static_cast<std::uint64_t>(height);
    // The headers' sizes are signed 32-bit numbers; Qt refuses what they cannot hold.
    if (width < 1 || height < 1 || kHeaderBytes + pixels > INT_MAX) {
        error_ = std::strerror(EFBIG);
        return false;
    }
    std::uint8_t h[kHeaderBytes] = {'B', 'M'};
    Put32(h + 2, static_cast<std::uint32_t>(kHeaderBytes + pixels));
    Put32(h + 10, kHeaderBytes);
    Put32(h + 14, 40);
    Put32(h + 18, static_cast<std::uint32_t>(width));
    Put32(h + 22, static_cast<std::uint32_t>(height));
    Put16(h + 26, 1);   // planes
    Put16(h + 28, 24);  // bits per pixel; no compression, no colour table
    Put32(h + 34, static_cast<std::uint32_t>(pixels));
    // As Qt: 72 dpi where the image has no resolution.
    Put32(h + 38, static_cast<std::uint32_t>(dotsPerMeterX ? dotsPerMeterX : 2834));
    Put32(h + 42, static_cast<std::uint32_t>(dotsPerMeterY ? dotsPerMeterY : 2834));
    if (!file_.Positional()) whole_.resize(kHeaderBytes + pixels);
    return Place(0, h, sizeof h);
}

bool BmpBandWriter::Place(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
    if (whole_.empty()) return file_.WriteAt(offset, data, size);
    std::memcpy(whole_.data() + offset, data, size);
    return true;
}

bool BmpBandWriter::Put(int top, const QImage& rows) {
    const int count = rows.height();
    if (top < 0 || count < 1 || top + count > height_ || rows.width() != width_) return false;
    const auto line = static_cast<std::size_t>(line_);
    const int chunkRows = static_cast<int>(std::max<std::size_t>(1, kChunkBytes / line));
    std::vector<std::uint8_t> out(line * static_cast<std::size_t>(std::min(chunkRows, count)));
    QImage converted;
    // The file holds the rows bottom-up: rows [a, b) of the band are the file's rows
    // height - b .. height - a - 1, in that order.
    for (int b = count; b > 0;) {
        const int a = std::max(0, b - chunkRows);
        const uchar* source = nullptr;
        qsizetype stride = rows.bytesPerLine();
        if (rows.format() == QImage::Format_RGB888) {
            source = rows.constScanLine(a);
        } else {
            // Qt's writer takes other formats through RGB32, with the same values as here.
            converted =
                QImage(rows.constScanLine(a), width_, b - a, rows.bytesPerLine(), rows.format())
                    .convertToFormat(QImage::Format_RGB888);
            source = converted.constBits();
            stride = converted.bytesPerLine();
        }
        std::uint8_t* o = out.data();
        for (int y = b - 1; y >= a; --y, o += line) {
            const uchar* s = source + static_cast<qsizetype>(y - a) * stride;
            std::uint8_t* d = o;
            for (int x = 0; x < width_; ++x, s += 3, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
            std::fill(d, o + line, std::uint8_t{0});
        }
        const std::uint64_t offset =
            kHeaderBytes + static_cast<std::uint64_t>(height_ - (top + b)) * line_;
        if (!Place(offset, out.data(), line * static_cast<std::size_t>(b - a))) return false;
        b = a;
    }
    return true;
}

bool BmpBandWriter::Finish() {
    if (whole_.empty()) return true;
    const bool ok = file_.Write(whole_.data(), whole_.size());
    std::vector<std::uint8_t>().swap(whole_);
    return ok;
}

std::string BmpBandWriter::Error() const {
    return error_.empty() ? file_.Error() : error_;
}

}  // namespace zorvi
