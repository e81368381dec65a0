#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace zorvi {

// Provisional cluster labels of a Hoshen-Kopelman scan: a union-find table whose roots are
// always the smallest label of their set, and per label what it has collected: the smallest
// element position seen under it (bond lattices), its element count and which of row 0, row N,
// the first and the last column it touches.
struct LabelTable {
    using Label = std::int32_t;
    static constexpr Label kNone = -1;
    static constexpr std::uint8_t kBottom = 1;
    static constexpr std::uint8_t kTop = 2;
    static constexpr std::uint8_t kLeft = 4;
    static constexpr std::uint8_t kRight = 8;

    bool keys = false;
    bool stats = false;
    std::vector<Label> parent;
    std::vector<std::uint32_t> key;
    std::vector<std::uint32_t> count;
    std::vector<std::uint8_t> flags;

    Label New(std::int64_t pos = 0) {
        const auto l = static_cast<Label>(parent.size());
        parent.push_back(l);
        if (keys) key.push_back(static_cast<std::uint32_t>(pos));
        if (stats) {
            count.push_back(0);
            flags.push_back(0);
        }
        return l;
    }
    Label Find(Label l) {
        while (parent[Index(l)] != l) {
            auto& p = parent[Index(l)];
            p = parent[Index(p)];
            l = p;
        }
        return l;
    }
    // Joins the sets of a and b; the smaller root becomes the root, so a parent is never
    // larger than its child.
    Label Union(Label a, Label b) {
        a = Find(a);
        b = Find(b);
        if (a == b) return a;
        if (a > b) std::swap(a, b);
        parent[Index(b)] = a;
        return a;
    }
    // A label for the union of l (or nothing yet) and d.
    Label Join(Label l, Label d) { return l == kNone ? d : (l == d ? l : Union(l, d)); }
    void NoteKey(Label l, std::int64_t pos) {
        auto& k = key[Index(l)];
        k = std::min(k, static_cast<std::uint32_t>(pos));
    }
    void NoteElements(Label l, std::uint32_t elements, std::uint8_t f) {
        count[Index(l)] += elements;
        flags[Index(l)] |= f;
    }

    // Appends another table's labels after this one's, moved up by this table's size.
    void Append(const LabelTable& o) {
        const auto offset = static_cast<Label>(parent.size());
        for (Label p : o.parent) parent.push_back(p + offset);
        key.insert(key.end(), o.key.begin(), o.key.end());
        count.insert(count.end(), o.count.begin(), o.count.end());
        flags.insert(flags.end(), o.flags.begin(), o.flags.end());
    }

    static std::size_t Index(Label l) { return static_cast<std::size_t>(l); }
};

}  // namespace zorvi
