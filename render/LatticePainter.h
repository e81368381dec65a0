#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "LatticeKind.h"
#include "RenderTypes.h"

namespace zorvi {

class CZorviDoc;
class LatticeGeometry;
class LatticeLayout;
class StatusReporter;
class Surface;
class ViewSettings;

// One lattice picture on a surface whose y-up mapping is set: the grid, then the
// bonds when Mode is 1 (the document holds bonds), otherwise the sites.
class LatticePainter {
  public:
    // The N and kind a picture of the document is drawn with: those of the lattice it holds
    // (equal to the parameters after every run; a changed size or kind waits for the next
    // run), or the parameters when it holds none.
    static int PictureN(const CZorviDoc& doc);
    static LatticeKind PictureKind(const CZorviDoc& doc);
    // The size computation for the document's picture and settings.UnitLength().
    static void ComputeGeometry(LatticeGeometry& geometry, const CZorviDoc& doc,
                                const ViewSettings& settings);

    // geometry must hold the size computation for the document's N, kind and UnitLength.
    // Draws nothing when the document has no picture.
    static void Draw(Surface& surface, const CZorviDoc& doc, const ViewSettings& settings,
                     const LatticeGeometry& geometry, StatusReporter* status);
    // The same with the colours of the pass given (see BondPainter::Draw).
    static void Draw(Surface& surface, const CZorviDoc& doc, const ViewSettings& settings,
                     const LatticeGeometry& geometry, StatusReporter* status,
                     const std::vector<Rgb>* colours);

    // The runs [first, last) of array positions whose elements have a point in the rows of
    // visible (y from visible.bottom to visible.top): the elements a colour picture can draw
    // there, in array order. Sites form one block of rows, bonds two (horizontal, crossing).
    static std::vector<std::pair<std::int64_t, std::int64_t>> VisibleRuns(
        const LatticeLayout& layout, const LatticeGeometry& geometry, const LogicalRect& visible);
    // The runs a painter walks: all count elements when values are shown, each drawn
    // whatever part of the picture is visible, else VisibleRuns.
    static std::vector<std::pair<std::int64_t, std::int64_t>> RunsToDraw(
        bool values, std::int64_t count, const LatticeLayout& layout,
        const LatticeGeometry& geometry, const LogicalRect& visible);

    // The printed caption line, e.g.
    // "Square lattice, Coordinate: 0 - 25, Bond percolation; open <= 0.500000".
    static std::string Caption(const CZorviDoc& doc, const ViewSettings& settings);

    // Writes the caption on a printed page: left-top alignment at x = u/2,
    // y = trunc(H x 1.3), in transparent mode (no opaque box), not clipped.
    static void DrawCaption(Surface& surface, const CZorviDoc& doc, const ViewSettings& settings,
                            const LatticeGeometry& geometry);
};

}  // namespace zorvi
