#pragma once

#include <cstdint>

#include "Lattice.h"

namespace zorvi {

// The document's sites or bonds as an array of records, read from the compact lattice.
// Empty unless the lattice holds elements of this kind.
template <typename Record, bool Bonds>
class ElementArray {
  public:
    explicit ElementArray(const Lattice& lattice) : lattice_(lattice) {}

    bool empty() const { return lattice_.Empty() || lattice_.Layout().Bonds() != Bonds; }
    std::int64_t size() const { return empty() ? 0 : lattice_.Count(); }
    Record operator[](std::int64_t i) const {
        if constexpr (Bonds)
            return lattice_.Bond(i);
        else
            return lattice_.Site(i);
    }

  private:
    const Lattice& lattice_;
};

using SiteArray = ElementArray<SiteRecord, false>;
using BondArray = ElementArray<BondRecord, true>;

}  // namespace zorvi
