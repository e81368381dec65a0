#pragma once

#include <QImage>
#include <QRect>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "RenderTypes.h"

namespace zorvi {

class BandSink;
class CZorviDoc;
class LatticeGeometry;
class StatusReporter;
class ViewSettings;

// The off-screen picture (the rebuild steps that need no window) and the
// fixed-size export picture.
class PictureRenderer {
  public:
    // Runs the size computation into geometry, allocates a W x H image (RGB888, else RGB16),
    // fills it with (254, 255, 254), shows "内部描画メモリ（w x h）に描画中" and draws the
    // lattice with the y-up mapping of the image's own size. Returns a null image when the
    // document has no picture or the picture does not fit in the available memory
    // (MemoryProbe), checked before allocating, and when *cancel was set meanwhile (from any
    // thread: the drawing stops before its next band).
    static QImage Render(const CZorviDoc& doc, const ViewSettings& settings,
                         LatticeGeometry& geometry, StatusReporter* status,
                         const std::atomic<bool>* cancel = nullptr);

    // The export at a chosen size: a width x height RGB888 image, white background, the
    // lattice's logical W x H box stretched over the whole image (anisotropic y-up mapping).
    // Null when the document has no picture, a size is below 1 or memory is short.
    static QImage RenderFixedSize(const CZorviDoc& doc, const ViewSettings& settings, int width,
                                  int height, StatusReporter* status);

    // The picture Render (width and height 0) or RenderFixedSize (width x height) would make,
    // pixel for pixel and in the same format (RGB888, else RGB16 where the whole picture would
    // not fit the memory), drawn band by band on Threads() threads and handed to sink as the
    // bands are done, so that it is never held whole. False when the document has no picture,
    // the picture does not fit the memory, or sink fails (sink.Error() then says why).
    static bool RenderTo(BandSink& sink, const CZorviDoc& doc, const ViewSettings& settings,
                         LatticeGeometry& geometry, int width, int height, StatusReporter* status);

    // The part rect (in picture pixels) of the picture Render would draw, pixel for pixel the
    // same, for pictures too large to be held whole. geometry must hold the size computation
    // (ComputeGeometry). Null when the document has no picture, rect misses the picture or
    // memory is short. threads: as many bands at most (0: Threads()).
    static QImage RenderRect(const CZorviDoc& doc, const ViewSettings& settings,
                             const LatticeGeometry& geometry, QRect rect, int threads = 0);

    // Draws the pixels own (device pixels) of the picture Render would draw, pixel for pixel
    // the same, on the calling thread, own's pixels filled with the background first. device
    // (RGB888 or RGB16) holds the picture pixels [offset, offset + device size); it must reach
    // PartMargin pixels beyond own wherever own's edge is not the picture's, so that every
    // element touching own lies wholly inside it. geometry holds the size computation; the
    // colours are the scheme's pass colours, the same for every part of one picture.
    static void DrawPart(QImage& device, QPoint offset, QRect own, const CZorviDoc& doc,
                         const ViewSettings& settings, const LatticeGeometry& geometry,
                         const std::vector<Rgb>& colours);
    static int PartMargin(const LatticeGeometry& geometry);

    // Whether pictures are drawn by stamping each distinct shape (the default) or element by
    // element through QPainter (the reference the stamps are tested against).
    static void SetStamping(bool on);
    static bool Stamping();

    // Threads that draw a picture in horizontal bands: 0 one per core (the default), 1 none.
    static void SetThreads(int threads);
    static int Threads();
    // Rows per band of RenderTo: 0 four bands per thread, at most 64 MiB each (the default);
    // fewer, to see the seams of many bands in small pictures.
    static void SetBandRows(int rows);

    // A w x h image at 24 bits per pixel, else at 16, with its pixels not yet written (in huge
    // pages where the system has them); null when neither fits the memory budget.
    static QImage Allocate(int w, int h);

    // Bytes an image of w x h needs at 24 bits per pixel (rows padded to 4 bytes).
    static std::uint64_t ImageBytes(std::int64_t w, std::int64_t h);
    // Whether an image of w x h can be had: positive sizes within Qt's limits and within
    // the memory budget (MemoryProbe), less `reserved` bytes that something else will hold
    // by then (a run's arrays, when the picture is checked before its run).
    static bool Fits(std::int64_t w, std::int64_t h, std::uint64_t reserved = 0);

    // The automatic save's file name: "%d-%d-%d." with n, trunc((p + 1e-16) x 100)
    // and the seed (as a signed decimal), then "bmp", "png", "jpg" or "tiff" by the type, and
    // no extension without one.
    static std::string AutoSaveFileName(int n, double p, std::uint32_t seed,
                                        std::optional<ImageType> type);
    // The status text shown while drawing.
    static std::string DrawingStatusText(int w, int h);
};

}  // namespace zorvi
