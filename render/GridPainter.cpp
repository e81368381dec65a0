#include "GridPainter.h"

#include <vector>

#include "LatticeGeometry.h"
#include "Surface.h"
#include "engine/document/CZorviDoc.h"

namespace zorvi {

int GridPainter::Step(int n) {
    if (n <= 20) return 1;
    if (n <= 50) return 3;
    if (n <= 200) return 20;
    if (n <= 500) return 50;
    return 100;
}

void GridPainter::Draw(Surface& surface, const CZorviDoc& doc, const LatticeGeometry& geometry) {
    Draw(surface, doc.params.N(), doc.params.Kind(), geometry);
}

void GridPainter::Draw(Surface& surface, int n, LatticeKind kind, const LatticeGeometry& g) {
    if (!IsLatticeKind(kind) || n < 0) return;
    const LatticeKind shape = ShapeOf(kind);
    const int s = Step(n);
    const Surface::Pen pen = surface.CreatePen(PenKind::Solid, 1, kGridGray);
    const Surface::Pen kept = surface.SelectPen(pen);
    auto P = [&g](int i, int j) { return g.Point(i, j); };
    std::vector<LatticePoint> line;
    auto flush = [&] {
        surface.Polyline(line.data(), line.size());
        line.clear();
    };

    if (shape == kSquare) {
        for (int c = 0; c <= n; c += s) surface.Line(P(c, 0), P(c, n));
        int last = 0;
        for (int r = 0; r <= n; r += s) {
            surface.Line(P(0, r), P(n, r));
            last = r;
        }
        if (last != n) {
            line = {P(0, n), P(n, n), P(n, 0)};
            flush();
        }
    } else if (shape == kTriangular) {
        auto column = [&](int c) {
            for (int j = 0; j <= n; ++j) line.push_back(P(c, j));
            flush();
        };
        for (int c = 0; c <= n; c += s) column(c);
        column(n);
        if (s == 1) {
            for (int j = 0; j < n; ++j) {
                const int a = (j % 2 == 0) ? j : j + 1;
                const int b = (j % 2 == 0) ? j + 1 : j;
                for (int i = 0; i <= n; ++i) {
                    line.push_back(P(i, a));
                    line.push_back(P(i, b));
                }
                flush();
            }
        }
        for (int r = 0; r <= n; r += s) surface.Line(P(0, r), P(n, r));
        surface.Line(P(0, n), P(n, n));
    } else {
        auto pair = [&](int k) {
            line.push_back(P(k + 1, 0));
            line.push_back(P(k, 0));
            for (int m = 1; m <= n; ++m) {
                if (m % 2 == 1) {
                    line.push_back(P(k, m));
                    line.push_back(P(k + 1, m));
                } else {
                    line.push_back(P(k + 1, m));
                    line.push_back(P(k, m));
                }
            }
            flush();
        };
        auto row = [&](int r) {
            for (int i = 0; i <= 2 * n + 1; ++i) line.push_back(P(i, r));
            flush();
        };
        for (int k = 0; k <= 2 * n; k += 2 * s) pair(k);
        pair(2 * n);
        for (int r = 0; r <= n; r += s) row(r);
        row(n);
    }

    surface.SelectPen(kept);
    surface.DeletePen(pen);
}

}  // namespace zorvi
