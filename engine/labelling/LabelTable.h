#pragma once

#include <algorithm>
#include <cstdint>
#include <new>

#include "engine/system/PageBuffer.h"

namespace zorvi {

// Provisional cluster labels of a Hoshen-Kopelman scan: a union-find forest whose roots are
// always the smallest label of their set, and per label the smallest element position seen
// under it (bond lattices). A root's parent entry holds its set's element count instead, as
// -1 - count, so counting costs no memory of its own: counts are joined with their sets. The
// storage is address space for every label the scan could hand out, taken from the system
// untouched, so only the labels handed out cost memory; each band of rows hands out labels
// from its own stretch of it, so the bands' labels need no moving when they are joined, and
// a band's labels all come after those of the bands below it.
class LabelStore {
  public:
    using Label = std::int32_t;

    // Room for `labels` labels; keys only when asked for.
    LabelStore(std::int64_t labels, bool keys) {
        const auto n = static_cast<std::size_t>(labels);
        if (!parent_.Allocate(n) || (keys && !key_.Allocate(n))) throw std::bad_alloc();
    }

    Label* Parents() { return parent_.data(); }
    std::uint32_t* Keys() { return key_.data(); }

  private:
    PageBuffer<Label> parent_;
    PageBuffer<std::uint32_t> key_;
};

// A root's parent entry: -1 - its element count.
[[gnu::always_inline]] inline bool IsRoot(std::int32_t parent) {
    return parent < 0;
}
[[gnu::always_inline]] inline std::int64_t CountOf(std::int32_t parent) {
    return -1 - std::int64_t{parent};
}

// One band's view of the store: it hands out labels first, first+1, ... and joins them with
// any label of the store.
struct LabelTable {
    using Label = LabelStore::Label;
    static constexpr Label kNone = -1;

    LabelTable(LabelStore& store, Label from, bool keepCounts)
        : parent(store.Parents()), key(store.Keys()), counts(keepCounts), first(from), next(from) {}

    Label* parent;
    std::uint32_t* key;  // null when not kept
    bool counts;         // whether element counts are kept
    Label first;
    Label next;  // labels first .. next-1 are handed out

    Label New(std::int64_t pos = 0) {
        const Label l = next++;
        parent[l] = -1;
        if (key) key[l] = static_cast<std::uint32_t>(pos);
        return l;
    }
    Label Find(Label l) const {
        while (!IsRoot(parent[l])) {
            Label& p = parent[l];
            if (!IsRoot(parent[p])) p = parent[p];
            l = p;
        }
        return l;
    }
    // Joins the sets of a and b; the smaller root becomes the root, so a parent is never
    // larger than its child, and takes the other's count.
    Label Union(Label a, Label b) const {
        a = Find(a);
        b = Find(b);
        if (a == b) return a;
        if (a > b) std::swap(a, b);
        parent[a] += parent[b] + 1;
        parent[b] = a;
        return a;
    }
    // A label for the union of l (or nothing yet) and d.
    Label Join(Label l, Label d) const { return l == kNone ? d : (l == d ? l : Union(l, d)); }
    void NoteKey(Label l, std::int64_t pos) const {
        key[l] = std::min(key[l], static_cast<std::uint32_t>(pos));
    }
    void NoteElements(Label l, std::uint32_t elements) const {
        parent[Find(l)] -= static_cast<Label>(elements);
    }
};

}  // namespace zorvi
