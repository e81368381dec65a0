#pragma once

#include <array>
#include <vector>

#include "RenderTypes.h"
#include "engine/lattice/LatticeKind.h"

namespace zorvi {

class CZorviDoc;
class LatticeGeometry;
class StatusReporter;
class Surface;
class ViewSettings;

// Site drawing: discs or dual-lattice faces in colour, or white faces with values.
class SitePainter {
  public:
    // colours: the colours of the pass when the caller has asked for them already (one
    // picture drawn in bands by several surfaces shares one set of random colours).
    static void Draw(Surface& surface, const CZorviDoc& doc, const ViewSettings& settings,
                     const LatticeGeometry& geometry, StatusReporter* status,
                     const std::vector<Rgb>* colours = nullptr);

    // The opaque box behind a site's value: 2d x 2d below the point, but kept to the site's own
    // cell (the largest upright rectangle in its face, less the frame) where it would reach past
    // it, so that at small unit lengths it does not wipe out the neighbours' frames and values.
    static LogicalRect ValueBox(LatticeKind kind, LatticePoint p, int d, int e, int x, int y);

    // The largest upright rectangle inside the face of site (x, y) around p, less the width of
    // the value display's frame pen: the part of the picture that is the site's own.
    static LogicalRect OwnCell(LatticeKind kind, LatticePoint p, int e, int x, int y);

    // The face shapes around a site point p with half size e.
    static LogicalRect Box(LatticePoint p, int e);  // left X-e, top Y+e, right X+e+1, bottom Y-e
    static std::array<LatticePoint, 6> Hexagon(LatticePoint p, int e);
    // Triangle of honeycomb site (x, y): point downwards when x + y is even.
    static std::array<LatticePoint, 3> Triangle(LatticePoint p, int e, int x, int y);
};

}  // namespace zorvi
