#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "BandSink.h"

namespace zorvi {

class SafeFileWriter;

// A picture as a BMP file, byte for byte as Qt's BMP writer makes it (a 24-bit bottom-up
// BITMAPINFOHEADER file with the image's resolution), written band by band: the file's size
// is known from the start, so every band goes to its own place in it as soon as it is drawn,
// by the thread that drew it. Where the file cannot be written at places (a pipe, a device),
// the file is put together in memory and written at the end.
class BmpBandWriter : public BandSink {
  public:
    // file: opened, not yet written; committed by the caller after Finish.
    explicit BmpBandWriter(SafeFileWriter& file);

    bool Start(int width, int height, int dotsPerMeterX, int dotsPerMeterY) override;
    bool Put(int top, const QImage& rows) override;
    bool Finish() override;
    std::string Error() const override;

  private:
    bool Place(std::uint64_t offset, const std::uint8_t* data, std::size_t size);

    SafeFileWriter& file_;
    int width_ = 0;
    int height_ = 0;
    std::uint64_t line_ = 0;           // bytes per row in the file
    std::vector<std::uint8_t> whole_;  // the file, where it cannot be written at places
    std::string error_;
};

}  // namespace zorvi
