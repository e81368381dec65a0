#pragma once

// A literal model of a run, written straight from the rules and independent of the
// engine's compact storage and labelling: full record arrays filled by the builders' loops,
// values from std::mt19937, the carpet test point by point, and labelling by traversal of
// the neighbour tables in their visiting order with an explicit stack.

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "engine/lattice/BondRecord.h"

namespace zorvi::reference {

struct Model {
    int kind = 0;
    int n = 0;
    bool bonds = true;
    std::vector<SiteRecord> sites;
    std::vector<BondRecord> bondRecords;
    std::int64_t firstCross = 0;
    int nextColour = 1;
    // What the last labelling found: clusters, elements in the largest, and whether one
    // cluster has an element touching row 0 and one touching row N (spanning), or one touching
    // the first column and one touching the last (spanningHorizontally).
    std::int64_t clusters = 0;
    std::int64_t largest = 0;
    bool spanning = false;
    bool spanningHorizontally = false;

    std::int64_t Count() const {
        return bonds ? static_cast<std::int64_t>(bondRecords.size())
                     : static_cast<std::int64_t>(sites.size());
    }
};

inline bool InHole(int x, int y, int n) {
    for (int b = 3; b < n; b *= 3)
        if ((x / b) % 3 == 1 && x % b != 0 && (y / b) % 3 == 1 && y % b != 0) return true;
    return false;
}

inline int Width(const Model& m) {
    return m.kind == 3 ? 2 * m.n + 2 : m.n + 1;
}

inline void Fill(Model& m) {
    const int n = m.n;
    auto bond = [&](int x1, int y1, int x2, int y2) {
        BondRecord b;
        b.end1.x = x1, b.end1.y = y1, b.end2.x = x2, b.end2.y = y2;
        m.bondRecords.push_back(b);
    };
    if (!m.bonds) {
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x < Width(m); ++x) {
                SiteRecord s;
                s.x = x, s.y = y;
                m.sites.push_back(s);
            }
        return;
    }
    const int hw = m.kind == 3 ? 2 * n + 1 : n;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x < hw; ++x) bond(x, y, x + 1, y);
    m.firstCross = static_cast<std::int64_t>(m.bondRecords.size());
    for (int y = 0; y < n; ++y) {
        if (m.kind == 2) {
            for (int x = 0; x < n; ++x) {
                bond(x, y, x, y + 1);
                if (y % 2 == 1)
                    bond(x, y, x + 1, y + 1);
                else
                    bond(x + 1, y, x, y + 1);
            }
            bond(n, y, n, y + 1);
        } else if (m.kind == 3) {
            for (int k = 0; k <= n; ++k) bond(y % 2 + 2 * k, y, y % 2 + 2 * k, y + 1);
        } else {
            for (int x = 0; x <= n; ++x) bond(x, y, x, y + 1);
        }
    }
}

inline std::vector<std::pair<int, int>> SiteNeighbours(const Model& m, int x, int y) {
    const int n = m.n;
    std::vector<std::pair<int, int>> r;
    if (m.kind == 3) {
        if (x > 0) r.push_back({x - 1, y});
        if ((x + y) % 2 == 1 && y > 0) r.push_back({x, y - 1});
        if (x < 2 * n + 1) r.push_back({x + 1, y});
        if ((x + y) % 2 == 0 && y < n) r.push_back({x, y + 1});
    } else if (m.kind == 2 && y % 2 == 1) {
        if (x > 0) r.push_back({x - 1, y});
        if (y > 0) r.push_back({x, y - 1});
        if (y > 0 && x < n) r.push_back({x + 1, y - 1});
        if (x < n) r.push_back({x + 1, y});
        if (y < n) r.push_back({x, y + 1});
        if (y < n && x < n) r.push_back({x + 1, y + 1});
    } else if (m.kind == 2) {
        if (x > 0) r.push_back({x - 1, y});
        if (y > 0 && x > 0) r.push_back({x - 1, y - 1});
        if (y > 0) r.push_back({x, y - 1});
        if (x < n) r.push_back({x + 1, y});
        if (y < n && x > 0) r.push_back({x - 1, y + 1});
        if (y < n) r.push_back({x, y + 1});
    } else {
        if (x > 0) r.push_back({x - 1, y});
        if (y > 0) r.push_back({x, y - 1});
        if (x < n) r.push_back({x + 1, y});
        if (y < n) r.push_back({x, y + 1});
    }
    return r;
}

// Position of the bond between two neighbouring points, found by look-up in a table of the
// records' end points: the model must not share the engine's position arithmetic.
using BondIndex = std::map<std::tuple<int, int, int, int>, std::int64_t>;

inline BondIndex IndexBonds(const Model& m) {
    BondIndex index;
    for (std::size_t i = 0; i < m.bondRecords.size(); ++i) {
        const auto& b = m.bondRecords[i];
        index[{b.end1.x, b.end1.y, b.end2.x, b.end2.y}] = static_cast<std::int64_t>(i);
        index[{b.end2.x, b.end2.y, b.end1.x, b.end1.y}] = static_cast<std::int64_t>(i);
    }
    return index;
}

inline void Advance(int& c) {
    auto v = static_cast<std::int8_t>(static_cast<std::uint8_t>(c) + 1u);
    if (v % 127 == 0) v = 1;
    c = v;
}

inline void Label(Model& m) {
    const std::int64_t count = m.Count();
    // Neighbour lists of every element, in visiting order.
    std::vector<std::vector<std::int64_t>> adj(static_cast<std::size_t>(count));
    if (!m.bonds) {
        for (std::int64_t i = 0; i < count; ++i) {
            const auto& s = m.sites[static_cast<std::size_t>(i)];
            for (auto [x, y] : SiteNeighbours(m, s.x, s.y))
                adj[static_cast<std::size_t>(i)].push_back(static_cast<std::int64_t>(y) * Width(m) +
                                                           x);
        }
    } else {
        const BondIndex index = IndexBonds(m);
        for (std::int64_t i = 0; i < count; ++i) {
            const auto& b = m.bondRecords[static_cast<std::size_t>(i)];
            for (const SiteRecord* e : {&b.end1, &b.end2}) {
                auto nb = SiteNeighbours(m, e->x, e->y);
                if (m.kind == 2) {  // bond order at a point differs from the site order
                    std::vector<std::pair<int, int>> order;
                    const int x = e->x, y = e->y;
                    if (y % 2 == 1)
                        order = {{x - 1, y}, {x, y - 1}, {x + 1, y - 1},
                                 {x, y + 1}, {x + 1, y}, {x + 1, y + 1}};
                    else
                        order = {{x - 1, y},     {x - 1, y - 1}, {x, y - 1},
                                 {x - 1, y + 1}, {x + 1, y},     {x, y + 1}};
                    std::vector<std::pair<int, int>> sorted;
                    for (auto p : order)
                        for (auto q : nb)
                            if (p == q) sorted.push_back(p);
                    nb = sorted;
                }
                for (auto [x, y] : nb)
                    adj[static_cast<std::size_t>(i)].push_back(index.at({e->x, e->y, x, y}));
            }
        }
    }
    auto open = [&](std::int64_t i) {
        return m.bonds ? m.bondRecords[static_cast<std::size_t>(i)].open
                       : m.sites[static_cast<std::size_t>(i)].open;
    };
    auto colour = [&](std::int64_t i) -> std::int8_t& {
        return m.bonds ? m.bondRecords[static_cast<std::size_t>(i)].colour
                       : m.sites[static_cast<std::size_t>(i)].colour;
    };
    auto rows = [&](std::int64_t i, int y) {
        if (m.bonds) {
            const auto& b = m.bondRecords[static_cast<std::size_t>(i)];
            return b.end1.y == y || b.end2.y == y;
        }
        return m.sites[static_cast<std::size_t>(i)].y == y;
    };
    auto columns = [&](std::int64_t i, int x) {
        if (m.bonds) {
            const auto& b = m.bondRecords[static_cast<std::size_t>(i)];
            return b.end1.x == x || b.end2.x == x;
        }
        return m.sites[static_cast<std::size_t>(i)].x == x;
    };
    m.clusters = 0, m.largest = 0, m.spanning = false, m.spanningHorizontally = false;
    for (std::int64_t i = 0; i < count; ++i) {
        if (!open(i) || colour(i) != 0) continue;
        std::vector<std::int64_t> stack{i};
        colour(i) = static_cast<std::int8_t>(m.nextColour);
        std::int64_t size = 0;
        bool bottom = false, top = false, left = false, right = false;
        while (!stack.empty()) {
            const std::int64_t e = stack.back();
            stack.pop_back();
            ++size;
            bottom = bottom || rows(e, 0);
            top = top || rows(e, m.n);
            left = left || columns(e, 0);
            right = right || columns(e, Width(m) - 1);
            for (std::int64_t nb : adj[static_cast<std::size_t>(e)]) {
                if (!open(nb) || colour(nb) != 0) continue;
                colour(nb) = static_cast<std::int8_t>(m.nextColour);
                stack.push_back(nb);
            }
        }
        ++m.clusters;
        m.largest = std::max(m.largest, size);
        m.spanning = m.spanning || (bottom && top);
        m.spanningHorizontally = m.spanningHorizontally || (left && right);
        Advance(m.nextColour);
    }
}

// A whole run: fill, draw from the seeded generator, open, carve, label.
inline Model Run(int kind, int n, bool bonds, double p, std::uint32_t seed, int nextColour) {
    Model m;
    m.kind = kind, m.n = n, m.bonds = bonds, m.nextColour = nextColour;
    Fill(m);
    std::mt19937 mt(seed);
    mt.discard(100000);
    auto draw = [&](auto& r) {
        r.value = static_cast<double>(mt()) * (1.0 / 4294967296.0);
        r.open = p >= r.value;
    };
    for (auto& s : m.sites) draw(s);
    for (auto& b : m.bondRecords) draw(b);
    if (kind == 1) {
        for (auto& s : m.sites)
            if (InHole(s.x, s.y, n)) s.value = 1.1, s.open = false;
        for (auto& b : m.bondRecords)
            if (InHole(b.end1.x, b.end1.y, n) || InHole(b.end2.x, b.end2.y, n))
                b.value = 1.1, b.open = false;
    }
    Label(m);
    return m;
}

// Re-open at a new p and label again, as a change of probability alone does.
inline void Relabel(Model& m, double p) {
    for (auto& s : m.sites) s.open = p >= s.value, s.colour = 0;
    for (auto& b : m.bondRecords) b.open = p >= b.value, b.colour = 0;
    Label(m);
}

}  // namespace zorvi::reference
