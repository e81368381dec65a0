#pragma once

#include <string>

namespace zorvi {

class CZorviDoc;
class LatticeGeometry;
class StatusReporter;
class Surface;
class ViewSettings;

// Bond drawing of Part 2.5: coloured thick lines, or gray lines with their values.
class BondPainter {
public:
    static void Draw(Surface& surface, const CZorviDoc& doc, const ViewSettings& settings,
                     const LatticeGeometry& geometry, StatusReporter* status);
};

// The value text of Parts 2.5 and 2.6: factor 1 "%0.3f"; factor 2 trunc(value x 2) as "%d";
// any other factor f trunc(f x value + 1) as "%d".
std::string ValueText(double value, int factor);

}  // namespace zorvi
