#include "LatticeLayout.h"

#include "LatticeTraits.h"

namespace zorvi {

std::int64_t LatticeLayout::BondCount(std::int32_t kind, std::int32_t n) {
    const std::int64_t N = n;
    if (N <= 0) return 0;
    switch (kind) {
        case 0:
        case 1:
            return 2 * N * (N + 1);
        case 2:
            return N * (3 * N + 2);
        case 3:
            return (3 * N + 1) * (N + 1);
        default:
            return 0;
    }
}

std::int64_t LatticeLayout::SiteCount(std::int32_t kind, std::int32_t n) {
    const std::int64_t N = n;
    if (N < 0) return 0;
    switch (kind) {
        case 0:
        case 1:
        case 2:
            return (N + 1) * (N + 1);
        case 3:
            return 2 * (N + 1) * (N + 1);
        default:
            return 0;
    }
}

LatticeLayout::LatticeLayout(std::int32_t kind, std::int32_t n, bool bonds)
    : kind_(kind), n_(n), bonds_(bonds) {
    count_ = bonds ? BondCount(kind, n) : SiteCount(kind, n);
    if (bonds && count_ > 0)
        firstCross_ = kind == 3 ? std::int64_t{n + 1} * (2 * n + 1) : std::int64_t{n} * (n + 1);
}

void LatticeLayout::BondEnds(std::int64_t pos, std::int32_t& x1, std::int32_t& y1, std::int32_t& x2,
                             std::int32_t& y2) const {
    if (pos < firstCross_) {
        const std::int32_t h = HorizontalPerRow();
        y1 = y2 = static_cast<std::int32_t>(pos / h);
        x1 = static_cast<std::int32_t>(pos % h);
        x2 = x1 + 1;
        return;
    }
    const std::int64_t q = pos - firstCross_;
    const std::int32_t w = CrossPerRow();
    const auto y = static_cast<std::int32_t>(q / w);
    const auto r = static_cast<std::int32_t>(q % w);
    y1 = y;
    y2 = y + 1;
    const RowLinks& links = TraitsOf(kind_).Above(y);
    x1 = links.Lower(r);
    x2 = links.Upper(r);
}

SiteRecord LatticeLayout::SiteShape(std::int64_t pos) const {
    SiteRecord s;
    SiteAt(pos, s.x, s.y);
    return s;
}

BondRecord LatticeLayout::BondShape(std::int64_t pos) const {
    BondRecord b;
    BondEnds(pos, b.end1.x, b.end1.y, b.end2.x, b.end2.y);
    return b;
}

}  // namespace zorvi
