#pragma once

#include <string>

namespace zorvi {

class CZorviDoc;
class LatticeGeometry;
class StatusReporter;
class Surface;
class ViewSettings;

// One lattice picture on a surface whose y-up mapping is set: the grid (Part 2.4), then the
// bonds (Part 2.5) when Mode is 1, otherwise the sites (Part 2.6).
class LatticePainter {
public:
    // geometry must hold the size computation for the document's N, kind and UnitLength.
    // Draws nothing when the document has no picture.
    static void Draw(Surface& surface, const CZorviDoc& doc, const ViewSettings& settings,
                     const LatticeGeometry& geometry, StatusReporter* status);

    // The printed caption line of Part 2.2, e.g.
    // "Square lattice, Coordinate: 0 - 25, Bond percolation; open <= 0.500000".
    static std::string Caption(const CZorviDoc& doc, const ViewSettings& settings);

    // Writes the caption on a printed page: left-top alignment at x = u/2,
    // y = trunc(H x 1.3), plain (not opaque), not clipped.
    static void DrawCaption(Surface& surface, const CZorviDoc& doc, const ViewSettings& settings,
                            const LatticeGeometry& geometry);
};

}  // namespace zorvi
