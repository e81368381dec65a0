#pragma once

#include <QImage>
#include <string>

namespace zorvi {

// Takes a picture's rows band by band as they are drawn, so that the whole picture need not be
// held at once: an image file's encoder, for instance. Start comes first, then Put for every
// band exactly once (from several threads at once, in any order), then Finish.
class BandSink {
  public:
    // Bands start at multiples of this many rows (and one ends at the picture's end): an
    // encoder that cuts its work at these rows makes the same bytes whatever the bands.
    static constexpr int kRowStep = 256;

    virtual ~BandSink() = default;
    // The picture's size in pixels and its resolution (the dots per metre of the image it
    // would be).
    virtual bool Start(int width, int height, int dotsPerMeterX, int dotsPerMeterY) = 0;
    // The picture's rows [top, top + rows.height()), final, as an image over the band's
    // memory (RGB888 or RGB16); valid only during the call.
    virtual bool Put(int top, const QImage& rows) = 0;
    virtual bool Finish() = 0;
    // Why Start, Put or Finish failed (the system's reason where it has one), or empty.
    virtual std::string Error() const = 0;
};

}  // namespace zorvi
