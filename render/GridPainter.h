#pragma once

#include "engine/lattice/LatticeKind.h"

namespace zorvi {

class CZorviDoc;
class LatticeGeometry;
class Surface;

// The thin gray grid, drawn before the bonds or sites.
class GridPainter {
  public:
    // Step s of the grid by N: 1, 3, 20, 50 or 100.
    static int Step(int n);
    // Draws the grid of lattice size n and kind with the points of geometry (whose last size
    // computation was for n and kind); no visibility test.
    static void Draw(Surface& surface, int n, LatticeKind kind, const LatticeGeometry& geometry);
    static void Draw(Surface& surface, const CZorviDoc& doc, const LatticeGeometry& geometry);
};

}  // namespace zorvi
