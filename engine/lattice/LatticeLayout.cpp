#include "LatticeLayout.h"

#include "LatticeTraits.h"

namespace zorvi {

std::int64_t LatticeLayout::BondCount(std::int64_t kind, std::int32_t n) {
    const LatticeFacts* f = FindFacts(kind);
    if (!f || n <= 0) return 0;
    const std::int64_t N = n;
    return (f->rowWidth.At(N) - 1) * (N + 1) + f->crossPerRow.At(N) * N;
}

std::int64_t LatticeLayout::SiteCount(std::int64_t kind, std::int32_t n) {
    const LatticeFacts* f = FindFacts(kind);
    if (!f || n < 0) return 0;
    const std::int64_t N = n;
    return f->rowWidth.At(N) * (N + 1);
}

LatticeLayout::LatticeLayout(LatticeKind kind, std::int32_t n, bool bonds)
    : kind_(kind), n_(n), bonds_(bonds) {
    const LatticeFacts& f = FactsOf(ShapeOf(kind));
    rowWidth_ = static_cast<std::int32_t>(f.rowWidth.At(n));
    crossPerRow_ = static_cast<std::int32_t>(f.crossPerRow.At(n));
    count_ = bonds ? BondCount(kind, n) : SiteCount(kind, n);
    if (bonds && count_ > 0) firstCross_ = std::int64_t{HorizontalPerRow()} * (n + 1);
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
