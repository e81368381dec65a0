#include "ClusterLabeller.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "BandRunner.h"
#include "LabelTable.h"
#include "RowRuns.h"
#include "engine/lattice/Lattice.h"
#include "engine/lattice/LatticeTraits.h"
#include "engine/lattice/ProgressMeter.h"
#include "engine/system/PageBuffer.h"

namespace zorvi {

namespace {

using Label = LabelTable::Label;
constexpr Label kNone = LabelTable::kNone;
constexpr std::uint8_t kOpen = Lattice::kOpen;
using Tick = BandRunner::Tick;

// The rows of lattice points a scan walks, and where a bond lattice keeps its rows.
struct Shape {
    std::int32_t n = 0;
    std::int32_t width = 0;  // points per row
    std::int64_t horizontal = 0;
    std::int64_t firstCross = 0;
    std::int32_t linksPerRow = 0;

    std::uint8_t* HorizontalRow(std::uint8_t* st, std::int32_t y) const {
        return st + y * horizontal;
    }
    // The cross records between rows y and y+1.
    std::int64_t CrossBase(std::int32_t y) const {
        return firstCross + y * std::int64_t{linksPerRow};
    }
    // Row 0 and row N, which the spanning statistic looks for.
    std::uint8_t RowFlags(std::int32_t y) const {
        return static_cast<std::uint8_t>((y == 0 ? kBottom : 0) | (y == n ? kTop : 0));
    }
    // A link from row y down to row y-1 touches row 0 when y is 1.
    std::uint8_t LinkFlags(std::int32_t y) const {
        return static_cast<std::uint8_t>((y == 1 ? kBottom : 0) | (y == n ? kTop : 0));
    }
    // A run of sites a..b touches the first or the last column.
    std::uint8_t RunFlags(const Run& r) const {
        return static_cast<std::uint8_t>((r.a == 0 ? kLeft : 0) | (r.b == width - 1 ? kRight : 0));
    }
    static constexpr std::uint8_t kBottom = 1;
    static constexpr std::uint8_t kTop = 2;
    static constexpr std::uint8_t kLeft = 4;
    static constexpr std::uint8_t kRight = 8;
};

// The links between row y-1 and row y of kind K as compile-time constants: f(links) with
// the pattern of the lower row's parity.
template <int K, typename F>
inline void WithLinksBelow(std::int32_t y, F&& f) {
    if ((y - 1) & 1)
        f(std::integral_constant<int, 1>{});
    else
        f(std::integral_constant<int, 0>{});
}
template <int K, int P>
inline constexpr RowLinks kLinks = kLatticeTraits[K].links[P];

// What a band's label pass leaves: its labels, the labels of its first and last row of
// points for the joins at its seams, and the labels it saw touch row 0, row N, the first or the
// last column.
struct BandLabels {
    LabelTable table;
    std::vector<Label> firstRow;
    std::vector<Label> lastRow;
    std::vector<std::pair<Label, std::uint8_t>> edges;
};

// The two passes walk the rows the same way and differ only in what a value is and what is
// done with it. The label pass hands out provisional labels and joins them in the band's
// table; the paint pass replays it, handing out the resolved colour of each label in the
// same order, and writes the colours.
class LabelPass {
  public:
    using Value = Label;
    static constexpr Value kEmpty = kNone;

    explicit LabelPass(BandLabels& band) : band_(band), t_(band.table) {}

    Value New(std::int64_t pos) { return t_.New(pos); }
    Value Meet(Value v, Value d) { return t_.Join(v, d); }
    void NoteKey(Value v, std::int64_t pos) { t_.NoteKey(v, pos); }
    void NoteElements(Value v, std::uint32_t elements, std::uint8_t f) {
        if (!t_.counts) return;
        t_.NoteElements(v, elements);
        if (f) [[unlikely]]
            NoteEdge(v, f);
    }
    void SiteRun(std::uint8_t*, const Run& r, std::uint8_t f) {
        NoteElements(r.value, static_cast<std::uint32_t>(r.b - r.a + 1), f);
    }
    // The points of a row (width of them); those of the first and the last column that hold a
    // value are end points of open bonds, so their clusters touch that side.
    void EdgePoints(const Value* points, std::int32_t width) {
        if (!t_.counts) return;
        if (points[0] != kEmpty) NoteElements(points[0], 0, Shape::kLeft);
        if (points[width - 1] != kEmpty) NoteElements(points[width - 1], 0, Shape::kRight);
    }
    // The values of a row of points, final once the row is done.
    template <typename Points>
    void Row(bool first, bool last, Points&& points) {
        if (first) points(band_.firstRow);
        if (last) points(band_.lastRow);
    }
    void Paint(std::uint8_t*, std::int32_t, Value) {}
    template <const RowLinks&>
    void PaintLinks(std::uint8_t*, std::int32_t, const Value*) {}
    // Every neighbour's value counts.
    static constexpr bool kEveryNeighbour = true;

  private:
    [[gnu::noinline]] void NoteEdge(Value v, std::uint8_t f) { band_.edges.emplace_back(v, f); }

    BandLabels& band_;
    LabelTable& t_;
};

class PaintPass {
  public:
    using Value = std::uint8_t;
    static constexpr Value kEmpty = 0;

    PaintPass(const std::uint8_t* colourOf, Label first) : colourOf_(colourOf), next_(first) {}

    Value New(std::int64_t) { return colourOf_[next_++]; }
    static Value Meet(Value v, Value d) { return v == kEmpty ? d : v; }
    void NoteKey(Value, std::int64_t) {}
    void NoteElements(Value, std::uint32_t, std::uint8_t) {}
    void SiteRun(std::uint8_t* row, const Run& r, std::uint8_t) {
        Paint(row + r.a, r.b - r.a + 1, static_cast<Value>(r.value));
    }
    static void EdgePoints(const Value*, std::int32_t) {}
    template <typename Points>
    void Row(bool, bool, Points&&) {}
    // Open elements take the colour of their unit: a site that of its run, a horizontal bond
    // that of the points it joins, a link that of its upper point.
    static void Paint(std::uint8_t* at, std::int32_t count, Value colour) {
        std::memset(at, kOpen | colour, static_cast<std::size_t>(count));
    }
    // An open link takes the colour of its upper point, which is in a unit of the row
    // above it (closed links keep their byte).
    template <const RowLinks& L>
    static void PaintLinks(std::uint8_t* cross, std::int32_t count, const Value* upper) {
        // b >> 7 is 1 for an open link and 0 for a closed one.
        static_assert(kOpen == 0x80);
        auto paint = [](std::uint8_t& b, Value colour) {
            b = static_cast<std::uint8_t>(b | (colour & (0u - (b >> 7))));
        };
        // Repeat by repeat of the pattern, so the points are plain strides.
        const Value* up = upper + L.shift;
        std::int32_t j = 0;
        for (std::int32_t x = 0; j + L.period <= count; ++x, j += L.period) {
            paint(cross[j], up[L.columns * x + L.upper[0]]);
            if constexpr (L.period == 2) paint(cross[j + 1], up[L.columns * x + L.upper[1]]);
        }
        for (; j < count; ++j) paint(cross[j], upper[L.Upper(j)]);
    }
    // All neighbours have one colour: the first one found is enough.
    static constexpr bool kEveryNeighbour = false;

  private:
    const std::uint8_t* colourOf_;
    Label next_;
};

// ---- site lattices -------------------------------------------------------------------

// Calls f(d) for every run d of the row below that holds a neighbour of run r, until f
// returns false. `first` is the first run below that may do so; it only moves forward along
// a row.
template <const RowLinks& L, typename F>
inline void ForRunsBelow(const RowRuns& below, std::size_t& first, const Run& r, std::int32_t count,
                         F&& f) {
    std::int32_t lo = r.a, hi = r.b;
    if constexpr (L.period > 1 || L.columns > 1 || L.lower[0] != L.upper[0]) {
        // Links do not simply go straight down: find the range of points they reach.
        const std::int32_t j0 = L.FirstUpperFrom(r.a);
        const std::int32_t j1 = std::min(L.LastUpperTo(r.b), count - 1);
        if (j1 < j0) return;
        lo = L.Lower(j0), hi = L.Lower(j1);
    }
    while (first < below.size() && below[first].b < lo) ++first;
    for (std::size_t k = first; k < below.size() && below[k].a <= hi; ++k) {
        if constexpr (L.columns == 2) {
            // Only every second point of the row below is linked, from lo on: a run that
            // meets the range in a single point may miss them.
            const std::int32_t from = std::max(lo, below[k].a), to = std::min(hi, below[k].b);
            if (from == to && ((from - lo) & 1)) continue;
        }
        if (!f(below[k])) return;
    }
}

void ExpandRuns(const RowRuns& runs, std::int32_t width, std::vector<Label>& points) {
    points.assign(static_cast<std::size_t>(width), kNone);
    for (const Run& r : runs) std::fill(points.begin() + r.a, points.begin() + r.b + 1, r.value);
}

// A run of open sites joins every run below that holds a neighbour; a run that joins none
// starts a cluster.
template <int K, typename Pass>
void SiteRows(std::uint8_t* st, const Shape& s, BandRunner::Rows rows, Pass& pass,
              const Tick& tick) {
    RowBits bits;
    RowRuns ra, rb;
    RowRuns* prev = &ra;
    RowRuns* cur = &rb;
    for (std::int32_t y = rows.y0; y < rows.y1; ++y) {
        std::uint8_t* row = st + std::int64_t{y} * s.width;
        bits.Load(row, s.width);
        cur->Find(bits);
        const std::uint8_t f = s.RowFlags(y);
        const bool below = y > rows.y0;
        WithLinksBelow<K>(y, [&](auto parity) {
            static constexpr const RowLinks& L = kLinks<K, decltype(parity)::value>;
            const std::int32_t count = L.Count(s.width);
            std::size_t first = 0;
            for (Run& r : *cur) {
                typename Pass::Value v = Pass::kEmpty;
                if (below)
                    ForRunsBelow<L>(*prev, first, r, count, [&](const Run& d) {
                        v = pass.Meet(v, static_cast<typename Pass::Value>(d.value));
                        return Pass::kEveryNeighbour;
                    });
                if (v == Pass::kEmpty) v = pass.New(0);
                r.value = v;
                pass.SiteRun(row, r, static_cast<std::uint8_t>(f | s.RunFlags(r)));
            }
        });
        pass.Row(y == rows.y0, y == rows.y1 - 1,
                 [&](std::vector<Label>& points) { ExpandRuns(*cur, s.width, points); });
        std::swap(prev, cur);
        tick();
    }
}

// ---- bond lattices -------------------------------------------------------------------

// Points are labelled for the bonds they hold: a point of row y gets a value when an open
// horizontal bond or an open link down to row y-1 meets it. The points joined by open
// horizontal bonds form a unit, and so does every other point with an open link down; units
// are taken left to right. A unit takes the values of the points its open links reach below,
// and starts a cluster when none of them has one yet. A point below that has none (its only
// open bonds lead up) takes the unit's value then, so the next unit reaching it joins the same
// cluster; on a band's first row every point below counts as such a point. Only open bonds
// are visited: the gaps between runs of open horizontal bonds are searched for open links a
// word of bits at a time.
template <int K, typename Pass>
void BondRows(std::uint8_t* st, const Shape& s, BandRunner::Rows rows, Pass& pass,
              const Tick& tick) {
    using Value = typename Pass::Value;
    const auto w = static_cast<std::size_t>(s.width);
    std::vector<Value> pa(w + 1, Pass::kEmpty), pb(w + 1, Pass::kEmpty);  // one spare at the end
    Value* prev = pa.data();
    Value* cur = pb.data();
    RowBits hbits, down;
    RowRuns runs;
    for (std::int32_t y = rows.y0; y < rows.y1; ++y) {
        std::uint8_t* hrow = s.HorizontalRow(st, y);
        const std::int64_t hbase = hrow - st;
        hbits.Load(hrow, static_cast<std::int32_t>(s.horizontal));
        runs.Find(hbits);
        std::fill(cur, cur + w, Pass::kEmpty);
        const std::uint8_t fh = s.RowFlags(y), fd = s.LinkFlags(y);
        std::uint8_t* cross = y > 0 ? st + s.CrossBase(y - 1) : nullptr;
        if (cross) down.Load(cross, s.linksPerRow);
        WithLinksBelow<K>(y, [&](auto parity) {
            static constexpr const RowLinks& L = kLinks<K, decltype(parity)::value>;
            const std::int64_t cbase = cross ? cross - st : 0;
            const std::int32_t lastLink = s.linksPerRow - 1;
            std::uint32_t links = 0;
            // A unit's first open link j decides its value: that of the point below, or a new
            // one when that point has none yet.
            auto start = [&](std::int32_t j) {
                links = 1;
                Value& d = prev[L.Lower(j)];
                if (d == Pass::kEmpty) d = pass.New(cbase + j);
                return d;
            };
            // A further open link j down from the unit with value v. The label pass joins the
            // value of the point below; the paint pass has the unit's colour already.
            auto further = [&](Value v, std::int32_t j) {
                if constexpr (Pass::kEveryNeighbour) {
                    ++links;
                    Value& d = prev[L.Lower(j)];
                    if (d == Pass::kEmpty) {
                        pass.NoteKey(v, cbase + j);
                        d = v;
                    } else {
                        v = pass.Meet(v, d);
                    }
                }
                return v;
            };
            // The unit with value v whose last open link is j. A point below without a value
            // takes the unit's; in the paint pass only the last one matters, the only one the
            // next unit can reach as well.
            auto finish = [&](Value v, std::int32_t j) {
                if constexpr (!Pass::kEveryNeighbour) {
                    Value& d = prev[L.Lower(j)];
                    if (d == Pass::kEmpty) d = v;
                }
            };
            // Points from..to meet no open horizontal bond: each one with open links down is a
            // unit of its own.
            auto singles = [&](std::int32_t from, std::int32_t to) {
                if (!cross || to < from) return;
                const std::int32_t j1 = std::min(L.LastUpperTo(to), lastLink);
                std::int32_t at = -1, last = -1;
                Value v = Pass::kEmpty;
                auto close = [&] {
                    cur[at] = v;
                    pass.NoteElements(v, links, fd);
                    finish(v, last);
                };
                down.ForEach(L.FirstUpperFrom(from), j1, [&](std::int32_t j) {
                    const std::int32_t u = L.Upper(j);
                    if (u != at) {
                        if (at >= 0) close();
                        at = u, v = start(j);
                    } else {
                        v = further(v, j);
                    }
                    last = j;
                });
                if (at >= 0) close();
            };
            std::int32_t next = 0;       // the first point not yet in a unit
            for (const Run& r : runs) {  // bonds a..b join the points a..b+1
                singles(next, r.a - 1);
                Value v = Pass::kEmpty;
                links = 0;
                if (cross) {
                    const std::int32_t j1 = std::min(L.LastUpperTo(r.b + 1), lastLink);
                    const std::int32_t j0 = down.FirstIn(L.FirstUpperFrom(r.a), j1);
                    if (j0 >= 0) {
                        v = start(j0);
                        if constexpr (Pass::kEveryNeighbour)
                            down.ForEach(j0 + 1, j1, [&](std::int32_t j) { v = further(v, j); });
                        else
                            finish(v, down.LastIn(j0, j1));
                    }
                }
                if (v == Pass::kEmpty)
                    v = pass.New(hbase + r.a);
                else
                    pass.NoteKey(v, hbase + r.a);
                pass.NoteElements(v, static_cast<std::uint32_t>(r.b - r.a + 1) + links,
                                  static_cast<std::uint8_t>(fh | (links ? fd : 0)));
                std::fill(cur + r.a, cur + r.b + 2, v);
                pass.Paint(hrow + r.a, r.b - r.a + 1, v);
                next = r.b + 2;
            }
            singles(next, s.width - 1);
        });
        // A point's value comes from its own row or, when its only open bonds lead up, from
        // the row above: looking at both rows each time sees every end point of an open bond
        // (on a band's first row, prev stands for the band below's last row).
        pass.EdgePoints(cur, s.width);
        if (cross) {
            pass.EdgePoints(prev, s.width);
            WithLinksBelow<K>(y, [&](auto parity) {
                pass.template PaintLinks<kLinks<K, decltype(parity)::value>>(cross, s.linksPerRow,
                                                                             cur);
            });
        }
        pass.Row(y == rows.y0, y == rows.y1 - 1,
                 [&](std::vector<Label>& points) { points.assign(cur, cur + w); });
        std::swap(prev, cur);
        tick();
    }
}

// ---- seams ---------------------------------------------------------------------------

// Joins the labels across the seam between two bands: for every link between the lower
// band's last row and the upper band's first row that is open (bonds) or joins two open
// sites, the labels at its two ends. A lower end without a label (a point whose only open
// bonds lead up) takes the upper end's label, as it would have within a band.
template <int K>
void JoinSeam(const std::uint8_t* st, const Shape& s, bool bonds, std::int32_t y, BandLabels& lower,
              const BandLabels& upper) {
    const LabelTable& t = upper.table;
    WithLinksBelow<K>(y, [&](auto parity) {
        static constexpr const RowLinks& L = kLinks<K, decltype(parity)::value>;
        const std::int32_t count = L.Count(s.width);
        const std::uint8_t* cross = st + s.CrossBase(y - 1);
        for (std::int32_t j = 0; j < count; ++j) {
            if (bonds && !(cross[j] & kOpen)) continue;
            const Label u = upper.firstRow[static_cast<std::size_t>(L.Upper(j))];
            Label& d = lower.lastRow[static_cast<std::size_t>(L.Lower(j))];
            if (u == kNone) continue;
            if (d == kNone) {
                if (bonds) d = u;
                continue;
            }
            t.Union(u, d);
        }
    });
}

// ---- colours -------------------------------------------------------------------------

inline std::uint8_t ColourOfRank(int first, std::int64_t rank) {
    return static_cast<std::uint8_t>((first - 1 + rank % 126) % 126 + 1);
}

// Calls f(k) for k in 0..parts-1, each on its own thread, k = 0 on the calling one.
template <typename F>
void OnThreads(std::size_t parts, F&& f) {
    std::vector<std::thread> workers;
    for (std::size_t k = 1; k < parts; ++k) workers.emplace_back([&f, k] { f(k); });
    f(std::size_t{0});
    for (auto& w : workers) w.join();
}

// Final colour of every provisional label, each band's labels on a thread of their own.
// Roots are numbered by the first element of their cluster: the label order itself for
// sites, the smallest bond position for bonds.
class ColourResolver {
  public:
    ColourResolver(LabelStore& store, std::vector<BandLabels>& bands, bool keys, bool counts)
        : parent_(store.Parents()),
          key_(keys ? store.Keys() : nullptr),
          counts_(counts),
          bands_(bands),
          roots_(bands.size(), 0),
          largest_(bands.size(), 0) {}

    // Every label points at its root; roots hold the smallest key of their cluster (and have
    // held its element count since the labels were joined).
    void Gather() {
        OnThreads(bands_.size(), [&](std::size_t k) { PointAtRoots(k); });
        OnThreads(bands_.size(), [&](std::size_t k) { Collect(k); });
    }

    std::int64_t Clusters() const {
        std::int64_t n = 0;
        for (std::int64_t r : roots_) n += r;
        return n;
    }

    ClusterStats Stats() const {
        ClusterStats st;
        st.clusters = Clusters();
        for (std::int64_t l : largest_) st.largest = std::max(st.largest, l);
        // A cluster spans when its labels touch row 0 and row N (the first and the last column).
        std::vector<std::pair<Label, std::uint8_t>> touches;
        for (const BandLabels& b : bands_)
            for (const auto& [l, f] : b.edges) touches.emplace_back(RootOf(l), f);
        std::sort(touches.begin(), touches.end());
        constexpr std::uint8_t kRows = Shape::kBottom | Shape::kTop;
        constexpr std::uint8_t kColumns = Shape::kLeft | Shape::kRight;
        for (std::size_t i = 0; i < touches.size();) {
            std::uint8_t f = 0;
            const Label r = touches[i].first;
            for (; i < touches.size() && touches[i].first == r; ++i) f |= touches[i].second;
            st.spanning = st.spanning || (f & kRows) == kRows;
            st.spanningHorizontally = st.spanningHorizontally || (f & kColumns) == kColumns;
        }
        return st;
    }

    // colourOf[l] for every label l handed out. Roots are numbered in label order (sites) or
    // in the order of their keys, the positions of their clusters' first elements (bonds).
    // Those elements are open and their colour bits still clear, so a cluster's first element
    // is marked in its own state byte, and the marks, numbered in array order, take their
    // colour there; the paint pass then writes the same colour over it.
    void Colour(std::uint8_t* colourOf, std::uint8_t* st, std::int64_t count, int first) {
        std::vector<std::int64_t> below(bands_.size(), 0);  // roots of the bands below
        for (std::size_t k = 1; k < bands_.size(); ++k) below[k] = below[k - 1] + roots_[k - 1];
        if (key_) {
            // The states are numbered in one stretch per thread; marking counts the marks of
            // each stretch as well.
            const std::size_t parts = bands_.size();
            // Position i lies in stretch i * parts / count: stretch k starts at the first such i.
            const auto from = [&](std::size_t k) {
                return static_cast<std::int64_t>(
                    (static_cast<std::uint64_t>(count) * k + parts - 1) / parts);
            };
            std::vector<std::vector<std::int64_t>> inStretch(
                parts, std::vector<std::int64_t>(parts + 1, 0));
            OnThreads(bands_.size(), [&](std::size_t k) {
                const LabelTable& t = bands_[k].table;
                std::vector<std::int64_t>& n = inStretch[k];
                for (Label l = t.first; l < t.next; ++l) {
                    if (!IsRoot(parent_[l])) continue;
                    const std::uint32_t key = key_[l];
                    st[key] = static_cast<std::uint8_t>(kOpen | 1);
                    ++n[static_cast<std::uint64_t>(key) * parts /
                            static_cast<std::uint64_t>(count) +
                        1];
                }
            });
            std::vector<std::int64_t> marked(parts + 1, 0);
            for (const auto& n : inStretch)
                for (std::size_t k = 1; k <= parts; ++k) marked[k] += n[k];
            for (std::size_t k = 1; k <= parts; ++k) marked[k] += marked[k - 1];
            OnThreads(parts, [&](std::size_t k) {
                std::int64_t rank = marked[k];
                for (std::int64_t i = from(k); i < from(k + 1); ++i)
                    if (st[i] > kOpen)
                        st[i] = static_cast<std::uint8_t>(kOpen | ColourOfRank(first, rank++));
            });
        }
        OnThreads(bands_.size(), [&](std::size_t k) {
            const LabelTable& t = bands_[k].table;
            std::int64_t next = below[k];  // sites: the roots come in label order
            for (Label l = t.first; l < t.next; ++l) {
                const Label r = parent_[l];
                if (!IsRoot(r)) {
                    if (r >= t.first) colourOf[l] = colourOf[r];
                    continue;
                }
                if (!key_) {
                    colourOf[l] = ColourOfRank(first, next++);
                    continue;
                }
                colourOf[l] = st[key_[l]] & Lattice::kColourMask;
            }
        });
        // Labels whose root lies in a band below, once every root has its colour.
        OnThreads(bands_.size(), [&](std::size_t k) {
            const LabelTable& t = bands_[k].table;
            for (Label l = t.first; l < t.next; ++l)
                if (!IsRoot(parent_[l]) && parent_[l] < t.first) colourOf[l] = colourOf[parent_[l]];
        });
    }

  private:
    // Labels come after their parents, and a band's parents lie in it or in the bands
    // below, which other threads are rewriting meanwhile: every value read there is still an
    // ancestor, so following them ends at the root all the same. A root in the band takes
    // what the labels under it collected.
    void PointAtRoots(std::size_t k) {
        const LabelTable& t = bands_[k].table;
        std::int64_t roots = 0;
        for (Label l = t.first; l < t.next; ++l) {
            Label p = parent_[l];
            if (IsRoot(p)) {
                ++roots;
                continue;
            }
            if (p >= t.first) {
                if (!IsRoot(parent_[p])) p = parent_[p];  // done already: a root
            } else {
                for (Label q = Load(p); !IsRoot(q); q = Load(p)) p = q;
            }
            std::atomic_ref<Label>(parent_[l]).store(p, std::memory_order_relaxed);
            if (p >= t.first) Take(p, l);
        }
        roots_[k] = roots;
    }
    Label Load(Label l) const {
        return std::atomic_ref<Label>(parent_[l]).load(std::memory_order_relaxed);
    }
    // Once every label points at its root.
    Label RootOf(Label l) const { return IsRoot(parent_[l]) ? l : parent_[l]; }

    void Take(Label root, Label l) {
        if (key_) key_[root] = std::min(key_[root], key_[l]);
    }

    // The roots of band k take what the labels under them in the bands above collected.
    void Collect(std::size_t k) {
        const LabelTable& own = bands_[k].table;
        std::int64_t largest = 0;
        if (key_)
            for (std::size_t b = k + 1; b < bands_.size(); ++b) {
                const LabelTable& t = bands_[b].table;
                for (Label l = t.first; l < t.next; ++l) {
                    const Label r = parent_[l];
                    if (!IsRoot(r) && r >= own.first && r < own.next) Take(r, l);
                }
            }
        if (counts_)
            for (Label l = own.first; l < own.next; ++l)
                if (IsRoot(parent_[l])) largest = std::max(largest, CountOf(parent_[l]));
        largest_[k] = largest;
    }

    Label* parent_;
    std::uint32_t* key_;
    bool counts_;
    std::vector<BandLabels>& bands_;
    std::vector<std::int64_t> roots_;
    std::vector<std::int64_t> largest_;
};

// ---- driver --------------------------------------------------------------------------

// Moves the stage's bar through one of the labelling's two passes over the rows: the label
// pass is the first half of the elements, the paint pass the second.
class MeterHalves : public Progress {
  public:
    MeterHalves(ProgressMeter* meter, std::int64_t count) : meter_(meter), count_(count) {}
    // Itself, set to the half whose rows start at base (0, or all rows for the second).
    Progress* At(std::int64_t base) {
        base_ = base;
        return meter_ ? this : nullptr;
    }
    void Reached(std::int64_t done, std::int64_t total) override {
        meter_->Reach(std::min(count_ - 1, (base_ + done) * count_ / (2 * total)));
    }

  private:
    ProgressMeter* meter_;
    std::int64_t count_;
    std::int64_t base_ = 0;
};

template <int K>
std::int64_t LabelKind(Lattice& lattice, const Shape& s, const BandRunner& runner, int first,
                       ProgressMeter* meter, ClusterStats* stats) {
    const bool bonds = lattice.Layout().Bonds();
    std::uint8_t* st = lattice.States();
    const std::int64_t count = lattice.Count();
    const std::int64_t rows = s.n + 1;
    // The two passes over the rows are the stage's two halves, counted in elements.
    MeterHalves halves(meter, count);
    if (meter) meter->Reach(0);
    // Walks every band with the pass that make(band) gives.
    auto walk = [&](auto make, std::int64_t base) {
        runner.Run(
            [&](std::size_t i, const Tick& tick) {
                auto pass = make(i);
                if (bonds)
                    BondRows<K>(st, s, runner.Bands()[i], pass, tick);
                else
                    SiteRows<K>(st, s, runner.Bands()[i], pass, tick);
            },
            halves.At(base));
    };

    // A label per point at most: band i hands out labels from the first point of its rows on.
    const std::int64_t space = rows * s.width;
    PageBuffer<std::uint8_t> colourOf;
    std::vector<BandLabels> bands;
    std::int64_t clusters = 0;
    {
        LabelStore store(space, bonds);
        for (const BandRunner::Rows& r : runner.Bands())
            bands.push_back({LabelTable(store, static_cast<Label>(std::int64_t{r.y0} * s.width),
                                        stats != nullptr),
                             {},
                             {},
                             {}});
        walk([&](std::size_t i) { return LabelPass(bands[i]); }, 0);
        for (std::size_t i = 1; i < bands.size(); ++i)
            JoinSeam<K>(st, s, bonds, runner.Bands()[i].y0, bands[i - 1], bands[i]);

        ColourResolver resolver(store, bands, bonds, stats != nullptr);
        resolver.Gather();
        clusters = resolver.Clusters();
        if (stats) *stats = resolver.Stats();
        if (!colourOf.Allocate(static_cast<std::size_t>(space))) throw std::bad_alloc();
        resolver.Colour(colourOf.data(), st, count, first);
    }
    walk([&](std::size_t i) { return PaintPass(colourOf.data(), bands[i].table.first); }, rows);
    if (meter) meter->Reach(count - 1);
    return clusters;
}

}  // namespace

std::int8_t ClusterLabeller::AdvanceColour(std::int8_t c) {
    const auto next = static_cast<std::int8_t>(static_cast<std::uint8_t>(c) + 1u);
    return next % 127 == 0 ? std::int8_t{1} : next;
}

std::int8_t ClusterLabeller::ColourAfter(std::int8_t c, std::int64_t clusters) {
    return static_cast<std::int8_t>(ColourOfRank(c, clusters));
}

void ClusterLabeller::Label(Lattice& lattice, std::int8_t& nextColour, ProgressMeter* meter,
                            const Options& options) {
    if (nextColour < 1 || nextColour > 126) nextColour = 1;
    const LatticeLayout& layout = lattice.Layout();
    if (lattice.Empty()) {
        if (options.stats) *options.stats = ClusterStats{};
        return;
    }
    Shape s;
    s.n = layout.N();
    s.width = layout.RowWidth();
    s.horizontal = layout.HorizontalPerRow();
    s.firstCross = layout.FirstCrossBond();
    s.linksPerRow = layout.CrossPerRow();
    const BandRunner runner(s.n + 1, options.threads);
    const std::int64_t clusters = WithLatticeKind(layout.Kind(), [&](auto kind) {
        return LabelKind<decltype(kind)::value>(lattice, s, runner, nextColour, meter,
                                                options.stats);
    });
    nextColour = ColourAfter(nextColour, clusters);
}

}  // namespace zorvi
