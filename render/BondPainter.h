#pragma once

#include <string>
#include <vector>

#include "RenderTypes.h"

namespace zorvi {

class CZorviDoc;
class LatticeGeometry;
class StatusReporter;
class Surface;
class ViewSettings;

// Bond drawing: coloured thick lines, or gray lines with their values.
class BondPainter {
  public:
    // colours: the colours of the pass when the caller has asked for them already (one
    // picture drawn in bands by several surfaces shares one set of random colours).
    static void Draw(Surface& surface, const CZorviDoc& doc, const ViewSettings& settings,
                     const LatticeGeometry& geometry, StatusReporter* status,
                     const std::vector<Rgb>* colours = nullptr);
};

// The value text of bonds and sites: factor 1 "%0.3f"; factor 2 trunc(value x 2) as "%d";
// any other factor f trunc(f x value + 1) as "%d".
std::string ValueText(double value, int factor);

// How far an element drawn with its value can paint left or right of its points, in logical
// units: half the widest value text the factor can give on surface, and the element's own
// size (geometry's u and d); Surface::kEveryRow where the surface cannot measure texts.
int ValueReachAcross(Surface& surface, int factor, int u, int d);

}  // namespace zorvi
