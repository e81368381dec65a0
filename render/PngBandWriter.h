#pragma once

#include <QImage>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BandSink.h"

namespace zorvi {

class SafeFileWriter;

// A picture as a PNG file (8-bit RGB, the image's resolution in a pHYs chunk, as Qt's PNG
// writer makes it), written band by band: every kPieceRows rows of a band are compressed on
// their own by the thread that drew it, at a fast zlib level with no row filter, and the pieces
// are joined into the one zlib stream of the file in order as they become ready. Bands that
// start at multiples of kPieceRows give the same bytes however many there are. The pixels are
// those of Qt's writer; the bytes differ, and a picture of 10^8 pixels is compressed several
// times faster, on every core.
class PngBandWriter : public BandSink {
  public:
    static constexpr int kPieceRows = BandSink::kRowStep;

    // file: opened, not yet written; committed by the caller after Finish.
    explicit PngBandWriter(SafeFileWriter& file);
    ~PngBandWriter() override;

    bool Start(int width, int height, int dotsPerMeterX, int dotsPerMeterY) override;
    bool Put(int top, const QImage& rows) override;
    bool Finish() override;
    std::string Error() const override;

    struct Scratch;

  private:
    // Rows compressed, waiting for the rows above them.
    struct Piece {
        int rows = 0;
        std::uint32_t adler = 1;   // of its uncompressed bytes
        std::uint64_t length = 0;  // its uncompressed bytes
        std::vector<std::uint8_t> bytes;
    };
    bool Emit(const Piece& piece, bool last);
    bool Chunk(const char* type, const std::uint8_t* data, std::size_t size);
    std::unique_ptr<Scratch> TakeScratch();
    void GiveScratch(std::unique_ptr<Scratch> scratch);

    SafeFileWriter& file_;
    int width_ = 0;
    int height_ = 0;
    std::mutex mutex_;              // guards all below, and the file's writes
    std::map<int, Piece> waiting_;  // by top row
    int next_ = 0;                  // the first row not yet in the file
    std::uint32_t adler_ = 1;       // of everything in the file's stream so far
    bool failed_ = false;
    std::vector<std::unique_ptr<Scratch>> scratch_;
};

}  // namespace zorvi
