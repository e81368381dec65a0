#pragma once

#include <QImage>
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "RenderTypes.h"
#include "engine/lattice/LatticeKind.h"

namespace zorvi {

class CZorviDoc;
class LatticeGeometry;
class StatusReporter;
class ViewSettings;

// A picture far larger than the window, shown at the window's size without ever being held
// whole: it is drawn in bands of a few MiB, and each band is reduced into the window-sized
// result by area averages as soon as it is drawn, its buffer then serving the next band. The
// sums are whole numbers, and ImageReducer adds up the same ones in another order, so the
// result is the whole picture reduced by ImageReducer, pixel for pixel; a band that ends
// inside a target row leaves that row's partial sums to the next band.
class OverviewRenderer {
  public:
    // A second result: the same picture with every pixel of a colour of `from` in the colour
    // at the same place in `to` (as PictureRecolourer would change the whole picture), then
    // reduced alike into `into` (of the first result's size).
    struct Recolouring {
        std::vector<Rgb> from;
        std::vector<Rgb> to;
        QImage* into = nullptr;
    };

    // Writes the pixels `cells` of out (RGB888, any size) as ImageReducer::Reduce would show
    // the picture PictureRenderer::Render draws for settings at out's size; geometry holds
    // that picture's size computation. Only the picture's rows and columns under `cells` are
    // drawn. Bands go to up to `threads` threads (0: one per core); progress goes to status
    // from the calling thread. false when the document has no picture, the recolouring cannot
    // be done exactly, or memory is short (out may then be partly written).
    static bool Render(const CZorviDoc& doc, const ViewSettings& settings,
                       const LatticeGeometry& geometry, QImage& out, QRect cells,
                       const Recolouring* recolouring, StatusReporter* status, int threads = 0);

    // The smallest unit length that keeps the lattice's shapes: where the picture is far
    // larger than the window, a larger one only costs time and memory, and a smaller one
    // loses the half-unit shifts of the triangular and honeycomb rows (their points then
    // fall onto each other).
    static int ExactUnitLength(LatticeKind kind);

    // The target pixels whose sums take the picture pixels `picture` (clipped to the picture
    // of geometry's size) when it is reduced to `target`.
    static QRect CellsOver(QRect picture, const LatticeGeometry& geometry, QSize target);

    // The memory Render takes besides its results, for a picture of geometry's size.
    static std::uint64_t WorkingBytes(const LatticeGeometry& geometry, QSize target, int threads);

    // The bytes of one band's buffer (0: the default of 16 MiB); tests make bands small so
    // that they end inside target rows.
    static void SetBandBytes(std::size_t bytes);
};

}  // namespace zorvi
