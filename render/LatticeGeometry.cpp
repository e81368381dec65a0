#include "LatticeGeometry.h"

#include <climits>
#include <cstdint>

namespace zorvi {

namespace {

// trunc of a double towards zero to an int, saturating outside the int range.
int Trunc(double v) {
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

int Clamp(std::int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

void LatticeGeometry::Compute(int n, LatticeKind kind, int unitLength) {
    const std::int64_t L = unitLength < 1 ? 1 : unitLength;
    const std::int64_t N = n < 0 ? 0 : n;
    // Step 1: d := 1; while L (N + 1) d < 1000, d += 1.
    std::int64_t dd = 1;
    while (L * (N + 1) * dd < 1000) ++dd;
    d = Clamp(dd);
    unitLength_ = static_cast<int>(L);
    u_ = Clamp(L * dd);
    kind_ = kind;
    const double u = u_;
    const double Nd = static_cast<double>(N);
    if (!IsLatticeKind(kind)) return;
    switch (ShapeOf(kind)) {
        case kSquare:
        case kCarpet:
            W = H = Clamp((N + 1) * u_ + 2);
            break;
        case kTriangular:
            // trunc(the integer product u N, plus u x 1.5), plus 2
            W = Clamp(std::int64_t{Trunc(static_cast<double>(std::int64_t{u_} * N) + u * 1.5)} + 2);
            // trunc(u / 0.866) plus trunc((N x 0.866) x u), plus 4
            H = Clamp(std::int64_t{Trunc(u / 0.866)} + Trunc((Nd * 0.866) * u) + 4);
            break;
        case kHoneycomb:
            // trunc(u x 1.732) plus trunc(((2N + 1) x 0.866) x u), plus 4
            W = Clamp(std::int64_t{Trunc(u * 1.732)} +
                      Trunc((static_cast<double>(2 * N + 1) * 0.866) * u) + 4);
            // trunc(((N + 1) x 1.5) x u), plus 4
            H = Clamp(std::int64_t{Trunc((static_cast<double>(N + 1) * 1.5) * u)} + 4);
            break;
    }
}

}  // namespace zorvi
