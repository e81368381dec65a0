/*
 * Writes a PNG as bands of rows arrive, possibly from several threads and out of order. Start must
 * run first, since it writes the header and sets the dimensions that Put reads without a lock. Put
 * compresses its rows into independent pieces outside the mutex, then takes the mutex to queue
 * them and to pass those whose turn has come to Emit, which joins them into one zlib stream split
 * over IDAT chunks. Finish closes the file once the rows are complete.
 */
#include "PngBandWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/system/SafeFileWriter.h"

namespace zorvi {

namespace {

// Far below 32 bits, so a chunk's size fits both the PNG length field and zlib's uInt.
constexpr std::size_t kMaxChunk = 1 << 20;  // bytes of compressed data per IDAT chunk
constexpr std::size_t kRowsAtOnce = 64;     // rows converted at a time from another format
// zlib's level 2: as fast as level 1 on pictures, and a little smaller; the default level takes
// five times as long.
constexpr int kLevel = 2;

// Big-endian, the order PNG and zlib's trailer use: 800 (0x320) becomes 0, 0, 3, 32.
void Put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

}  // namespace

// What compressing a band needs, kept for the next band: zlib's state and the output.
struct PngBandWriter::Scratch {
    z_stream z{};
    // Set once deflateInit2 has succeeded, so the destructor ends only a stream that was really
    // initialised.
    bool ready = false;
    std::vector<std::uint8_t> out;
    ~Scratch() {
        if (ready) deflateEnd(&z);
    }
};

PngBandWriter::PngBandWriter(SafeFileWriter& file) : file_(file) {}

// Defined here because destroying scratch_ needs the complete Scratch, which the header only
// declares.
PngBandWriter::~PngBandWriter() = default;

bool PngBandWriter::Chunk(const char* type, const std::uint8_t* data, std::size_t size) {
    std::uint8_t head[8];
    Put32(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    // The CRC covers the type and the data but not the length, hence the start at head + 4.
    uLong crc = crc32(0, head + 4, 4);
    if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
    std::uint8_t tail[4];
    Put32(tail, static_cast<std::uint32_t>(crc));
    return file_.Write(head, sizeof head) && (size == 0 || file_.Write(data, size)) &&
           file_.Write(tail, sizeof tail);
}

bool PngBandWriter::Start(int width, int height, int dotsPerMeterX, int dotsPerMeterY) {
    width_ = width;
    height_ = height;
    if (width < 1 || height < 1) return false;
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::uint8_t header[13] = {};
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;  // bits per channel
    header[9] = 2;  // RGB; deflate, adaptive filtering, no interlace
    if (!file_.Write(kSignature, sizeof kSignature) || !Chunk("IHDR", header, sizeof header))
        return false;
    if (dotsPerMeterX > 0 || dotsPerMeterY > 0) {
        std::uint8_t phys[9];
        Put32(phys, static_cast<std::uint32_t>(dotsPerMeterX));
        Put32(phys + 4, static_cast<std::uint32_t>(dotsPerMeterY));
        phys[8] = 1;  // per metre
        if (!Chunk("pHYs", phys, sizeof phys)) return false;
    }
    return true;
}

std::unique_ptr<PngBandWriter::Scratch> PngBandWriter::TakeScratch() {
    {
        const std::lock_guard lock(mutex_);
        if (!scratch_.empty()) {
            std::unique_ptr<Scratch> s = std::move(scratch_.back());
            scratch_.pop_back();
            return s;
        }
    }
    // Reached when each scratch is in use or none exists yet; the allocation happens after the
    // lock is released.
    return std::make_unique<Scratch>();
}

void PngBandWriter::GiveScratch(std::unique_ptr<Scratch> scratch) {
    const std::lock_guard lock(mutex_);
    scratch_.push_back(std::move(scratch));
}

bool PngBandWriter::Put(int top, const QImage& rows) {
    const int count = rows.height();
    if (top < 0 || count < 1 || top + count > height_ || rows.width() != width_) return false;
    std::unique_ptr<Scratch> s = TakeScratch();
    z_stream& z = s->z;
    // Raw deflate: the zlib header and checksum are the file's, around all pieces.
    if (!s->ready) {
        if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
        s->ready = true;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
    std::vector<std::uint8_t>& out = s->out;
    // The vector's size serves as its capacity: it starts at 64 KiB and keeps what earlier bands
    // grew it to, while used counts the valid bytes.
    out.resize(std::max<std::size_t>(out.size(), 1 << 16));
    std::size_t used = 0;
    auto feed = [&](const std::uint8_t* data, std::size_t size, int flush) {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(size);
        // Repeats while input is left or the output came out exactly full, as deflate may then
        // hold more. next_out is set anew each time because resize can move the buffer.
        do {
            if (used == out.size()) out.resize(out.size() * 2);
            z.next_out = out.data() + used;
            z.avail_out = static_cast<uInt>(out.size() - used);
            deflate(&z, flush);
            used = out.size() - z.avail_out;
        } while (z.avail_in > 0 || z.avail_out == 0);
    };
    const std::uint8_t filter = 0;  // none
    // A piece of its own from every multiple of kPieceRows and from the band's first row.
    std::vector<std::pair<int, Piece>> pieces;
    QImage converted;
    for (int a = 0; a < count; a += static_cast<int>(kRowsAtOnce)) {
        const int b = std::min(count, a + static_cast<int>(kRowsAtOnce));
        const uchar* source = rows.constScanLine(a);
        qsizetype stride = rows.bytesPerLine();
        if (rows.format() != QImage::Format_RGB888) {
            // The inner QImage only wraps the band's memory; the conversion makes the copy, at
            // most kRowsAtOnce rows, so row y is found at y - a below.
            converted = QImage(source, width_, b - a, stride, rows.format())
                            .convertToFormat(QImage::Format_RGB888);
            source = converted.constBits();
            stride = converted.bytesPerLine();
        }
        for (int y = a; y < b; ++y) {
            const int at = top + y;
            // With k = kPieceRows, a band of 2k + 1 rows at top = k starts pieces at rows k, 2k
            // and 3k. The reset drops the window, so no piece refers back to data of another.
            if (y == 0 || at % kPieceRows == 0) {
                deflateReset(&z);
                used = 0;
                pieces.emplace_back(at, Piece{});
            }
            Piece& piece = pieces.back().second;
            const uchar* row = source + static_cast<qsizetype>(y - a) * stride;
            // The filter byte belongs to the uncompressed stream, so it counts in the checksum and
            // in the length: a row 100 pixels wide adds 301 bytes.
            piece.adler = static_cast<std::uint32_t>(adler32(piece.adler, &filter, 1));
            piece.adler =
                static_cast<std::uint32_t>(adler32(piece.adler, row, static_cast<uInt>(rowBytes)));
            piece.length += rowBytes + 1;
            ++piece.rows;
            feed(&filter, 1, Z_NO_FLUSH);
            const bool end = y + 1 == count || (at + 1) % kPieceRows == 0;
            // A sync flush ends the piece on a byte boundary without marking a final block, so the
            // next piece can simply be appended. Only the piece holding the picture's last row
            // finishes the deflate stream.
            feed(row, rowBytes, end ? (at + 1 == height_ ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH);
            if (end)
                piece.bytes.assign(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(used));
        }
    }
    GiveScratch(std::move(s));

    const std::lock_guard lock(mutex_);
    if (failed_) return false;
    for (auto& [at, piece] : pieces) waiting_.emplace(at, std::move(piece));
    // Every piece whose turn has come goes into the file now.
    for (auto it = waiting_.find(next_); it != waiting_.end(); it = waiting_.find(next_)) {
        const bool final = next_ + it->second.rows == height_;
        if (!Emit(it->second, final)) {
            failed_ = true;
            return false;
        }
        next_ += it->second.rows;
        waiting_.erase(it);
    }
    return true;
}

// Called with mutex_ held and before next_ advances, so next_ == 0 identifies the first piece.
bool PngBandWriter::Emit(const Piece& piece, bool last) {
    std::vector<std::uint8_t> data;
    const bool first = next_ == 0;
    if (first) data = {0x78, 0x5e};  // zlib: deflate with a 32 KiB window, a fast level
    data.insert(data.end(), piece.bytes.begin(), piece.bytes.end());
    // Joins the two checksums without rereading the pixels; this needs the uncompressed length of
    // the later part and works only in stream order.
    adler_ = static_cast<std::uint32_t>(
        adler32_combine(adler_, piece.adler, static_cast<z_off_t>(piece.length)));
    if (last) {
        std::uint8_t sum[4];
        Put32(sum, adler_);
        data.insert(data.end(), sum, sum + 4);
    }
    // Chunk borders carry no meaning within the stream: 2.5 MiB of data becomes chunks of 1, 1 and
    // 0.5 MiB.
    for (std::size_t at = 0; at < data.size(); at += kMaxChunk)
        if (!Chunk("IDAT", data.data() + at, std::min(kMaxChunk, data.size() - at))) return false;
    return true;
}

bool PngBandWriter::Finish() {
    const std::lock_guard lock(mutex_);
    // next_ falls short of height_ when a band was never put, leaving later pieces waiting, so no
    // IEND is written.
    if (failed_ || next_ != height_) return false;
    return Chunk("IEND", nullptr, 0);
}

std::string PngBandWriter::Error() const {
    return file_.Error();
}

}  // namespace zorvi
