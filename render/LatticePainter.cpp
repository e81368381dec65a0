#include "LatticePainter.h"

#include <cstdio>

#include "BondPainter.h"
#include "CZorviDoc.h"
#include "GridPainter.h"
#include "LatticeGeometry.h"
#include "SitePainter.h"
#include "Surface.h"
#include "ViewSettings.h"

namespace zorvi {

int LatticePainter::PictureN(const CZorviDoc& doc) {
    const Lattice& l = doc.lattice();
    return l.Empty() ? doc.params.N() : l.Layout().N();
}

int LatticePainter::PictureKind(const CZorviDoc& doc) {
    const Lattice& l = doc.lattice();
    return l.Empty() ? doc.params.Kind() : l.Layout().Kind();
}

void LatticePainter::ComputeGeometry(LatticeGeometry& geometry, const CZorviDoc& doc,
                                     const ViewSettings& settings) {
    geometry.Compute(PictureN(doc), PictureKind(doc), settings.UnitLength());
}

void LatticePainter::Draw(Surface& surface, const CZorviDoc& doc, const ViewSettings& settings,
                          const LatticeGeometry& geometry, StatusReporter* status) {
    Draw(surface, doc, settings, geometry, status, nullptr);
}

void LatticePainter::Draw(Surface& surface, const CZorviDoc& doc, const ViewSettings& settings,
                          const LatticeGeometry& geometry, StatusReporter* status,
                          const std::vector<Rgb>* colours) {
    if (!doc.HasPicture()) return;
    GridPainter::Draw(surface, PictureN(doc), PictureKind(doc), geometry);
    if (!doc.bonds.empty())
        BondPainter::Draw(surface, doc, settings, geometry, status, colours);
    else
        SitePainter::Draw(surface, doc, settings, geometry, status, colours);
}

std::string LatticePainter::Caption(const CZorviDoc& doc, const ViewSettings& settings) {
    std::string s;
    switch (doc.params.Kind()) {
    case 0: s += "Square lattice, "; break;
    case 1: s += "Sierpinski carpet lattice, "; break;
    case 2: s += "triangular lattice, "; break;
    case 3: s += "Honeycomb lattice, "; break;
    default: break;
    }
    char buf[400];
    std::snprintf(buf, sizeof buf, "Coordinate: 0 - %d, ", doc.params.N());
    s += buf;
    s += doc.params.IsBond() ? "Bond percolation" : "Site percolation";
    if (settings.ShowProbability() != 0) {
        const int f = settings.ShowProbabilityFactor();
        if (f == 2) {
            s += " (0 or 1)";
        } else if (f != 1) {
            std::snprintf(buf, sizeof buf, " (1 - %d)", f);
            s += buf;
        }
    } else {
        std::snprintf(buf, sizeof buf, "; open <= %f", doc.params.P());
        s += buf;
    }
    return s;
}

void LatticePainter::DrawCaption(Surface& surface, const CZorviDoc& doc,
                                 const ViewSettings& settings, const LatticeGeometry& geometry) {
    surface.SetTextAlign(TextAlign::LeftTop);
    const int y = static_cast<int>(geometry.H * 1.3);
    const BkMode kept = surface.SetBkMode(BkMode::Transparent);
    surface.TextOut(geometry.u() / 2, y, Caption(doc, settings));
    surface.SetBkMode(kept);
}

}  // namespace zorvi
