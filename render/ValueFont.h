#pragma once

#include "RenderTypes.h"

namespace zorvi {

class LatticeGeometry;
class Surface;

// How a picture writes its elements' values where their texts would run into each other.
// The texts keep the surface's default font wherever they fit (Fits): no text's cell (its
// advance width and a space by the font's height) overlaps the cell of another element's
// text, and a site's text stays within its face; where they would not,
// they are written in the largest smaller font that keeps them apart, down to the smallest
// font legible on the device (Surface::LegibleFontPixels); below that the texts are left out
// and each element shows its value as a grey level instead, darker for a larger value.
class ValueFont {
  public:
    // What Choose returns: the default font as it is, or no texts but grey levels; any other
    // value is the pixel size of the smaller font.
    static constexpr int kDefault = 0;
    static constexpr int kGrey = -1;

    // For the picture of geometry's lattice (bonds or sites) on surface, with the surface's
    // mapping set. A surface that cannot measure its texts keeps the default font.
    static int Choose(Surface& surface, const LatticeGeometry& geometry, bool bonds, int factor);

    // Whether texts of width by height logical units, written where the picture writes the
    // values of geometry's elements (bonds or sites), fit: no text's cell, widened by gap,
    // overlaps another's, and a site's text lies between the sides of its own cell
    // (SitePainter::OwnCell).
    static bool Fits(const LatticeGeometry& geometry, bool bonds, int width, int gap, int height);

    // The grey level of a value in [0, 1): from (224, 224, 224) for 0 to black towards 1, in
    // kLevels steps.
    static constexpr int kLevels = 64;
    static int Level(double value);
    static Rgb Grey(int level);
};

}  // namespace zorvi
