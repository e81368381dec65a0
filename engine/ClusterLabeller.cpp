#include "ClusterLabeller.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "Lattice.h"
#include "PageBuffer.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "ProgressMeter.h"

namespace zorvi {

namespace {

using Label = std::int32_t;
constexpr Label kNone = -1;
constexpr std::uint8_t kOpen = Lattice::kOpen;
constexpr std::uint8_t kColourMask = Lattice::kColourMask;
constexpr std::uint8_t kBottom = 1;
constexpr std::uint8_t kTop = 2;

inline bool Open(std::uint8_t s) {
    return (s & kOpen) != 0;
}

// The shape of the rows of lattice points that a scan walks.
struct Geometry {
    int kind = 0;  // 0 (square and carpet), 2 or 3
    int n = 0;
    int width = 0;                // points per row
    std::int64_t horizontal = 0;  // horizontal bonds per row
    std::int64_t firstCross = 0;
    std::int64_t crossPerRow = 0;
};

// Provisional labels of one band and what each has collected.
struct LabelTable {
    bool keys = false;   // bonds: the smallest element position seen under each label
    bool stats = false;  // element count and row-0 / row-N flags
    std::vector<Label> parent;
    std::vector<std::uint32_t> key;
    std::vector<std::uint32_t> count;
    std::vector<std::uint8_t> flags;

    Label New() {
        const auto l = static_cast<Label>(parent.size());
        parent.push_back(l);
        if (keys) key.push_back(std::numeric_limits<std::uint32_t>::max());
        if (stats) {
            count.push_back(0);
            flags.push_back(0);
        }
        return l;
    }
    Label Find(Label l) {
        while (parent[static_cast<std::size_t>(l)] != l) {
            auto& p = parent[static_cast<std::size_t>(l)];
            p = parent[static_cast<std::size_t>(p)];
            l = p;
        }
        return l;
    }
    // Joins the sets of a and b; the smaller label becomes the root, so a parent is never
    // larger than its child.
    Label Union(Label a, Label b) {
        a = Find(a);
        b = Find(b);
        if (a == b) return a;
        if (a < b) {
            parent[static_cast<std::size_t>(b)] = a;
            return a;
        }
        parent[static_cast<std::size_t>(a)] = b;
        return b;
    }
    Label Join(Label l, Label d) { return l == kNone ? d : (l == d ? l : Union(l, d)); }
    void Note(Label l, std::int64_t pos, std::uint8_t f, std::uint32_t elements = 1) {
        const auto i = static_cast<std::size_t>(l);
        if (keys) key[i] = std::min(key[i], static_cast<std::uint32_t>(pos));
        if (stats) {
            count[i] += elements;
            flags[i] |= f;
        }
    }
};

struct Band {
    int y0 = 0;
    int y1 = 0;  // rows y0 .. y1-1
    LabelTable table;
    std::vector<Label> firstRow;
    std::vector<Label> lastRow;
    Label offset = 0;
};

inline std::uint8_t RowFlags(int y, int n) {
    return static_cast<std::uint8_t>((y == 0 ? kBottom : 0) | (y == n ? kTop : 0));
}

// ---- site lattices -------------------------------------------------------------------

// Calls f(x') for every neighbour (x', y-1) of site (x, y) in the row below, y > 0.
template <int K, typename F>
inline void ForSitesBelow(const Geometry& g, int x, int y, F&& f) {
    if constexpr (K == 2) {
        if (y & 1) {
            f(x);
            if (x < g.n) f(x + 1);
        } else {
            if (x > 0) f(x - 1);
            f(x);
        }
    } else if constexpr (K == 3) {
        if ((x ^ y) & 1) f(x);
    } else {
        f(x);
    }
}

// A run of consecutive open sites in a row, a..b inclusive: it is connected along the row,
// so the scans handle runs rather than single sites.
struct Run {
    int a;
    int b;
    Label label;
    std::uint8_t colour;
};

// The open runs of row[0..w), found through a bit per site (the open bit is each byte's top
// bit, which is what movemask gathers); run starts and ends are the bits whose left or
// right neighbour is clear.
// bits[x / 64] bit x % 64 = element x of row[0..w) is open; one spare zero word at the end.
void OpenBits(const std::uint8_t* row, int w, std::vector<std::uint64_t>& bits) {
    bits.assign(static_cast<std::size_t>(w / 64 + 2), 0);
    int x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= w; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const auto m = static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v)));
        bits[static_cast<std::size_t>(x / 64)] |= m << (x % 64);
    }
#endif
    for (; x < w; ++x)
        if (Open(row[x])) bits[static_cast<std::size_t>(x / 64)] |= std::uint64_t{1} << (x % 64);
}

// Calls f(j) for every set bit j in i0..i1, in order, until f returns false.
template <typename F>
inline void ForBits(const std::uint64_t* bits, int i0, int i1, F&& f) {
    if (i1 < i0) return;
    const int last = i1 >> 6;
    for (int k = i0 >> 6; k <= last; ++k) {
        std::uint64_t m = bits[k];
        if (k == (i0 >> 6)) m &= ~std::uint64_t{0} << (i0 & 63);
        if (k == last) m &= ~std::uint64_t{0} >> (63 - (i1 & 63));
        for (; m; m &= m - 1)
            if (!f(k * 64 + std::countr_zero(m))) return;
    }
}

inline bool AnyBits(const std::uint64_t* bits, int i0, int i1) {
    bool any = false;
    ForBits(bits, i0, i1, [&](int) { return !(any = true); });
    return any;
}

class RowRuns {
  public:
    void Scan(const std::uint8_t* row, int w) {
        const auto words = static_cast<std::size_t>(w / 64 + 1);
        OpenBits(row, w, bits_);
        if (runs_.size() < static_cast<std::size_t>(w / 2 + 2))
            runs_.resize(static_cast<std::size_t>(w / 2 + 2));
        std::size_t starts = 0, ends = 0;
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < words; ++i) {
            const std::uint64_t word = bits_[i];
            std::uint64_t first = word & ~((word << 1) | carry);
            std::uint64_t last = word & ~((word >> 1) | (bits_[i + 1] << 63));
            const int base = static_cast<int>(i * 64);
            for (; first; first &= first - 1)
                runs_[starts++] = {base + std::countr_zero(first), 0, kNone, 0};
            for (; last; last &= last - 1) runs_[ends++].b = base + std::countr_zero(last);
            carry = word >> 63;
        }
        size_ = starts;
    }
    std::size_t size() const { return size_; }
    Run& operator[](std::size_t k) { return runs_[k]; }
    const Run& operator[](std::size_t k) const { return runs_[k]; }
    Run* begin() { return runs_.data(); }
    Run* end() { return runs_.data() + size_; }
    const Run* begin() const { return runs_.data(); }
    const Run* end() const { return runs_.data() + size_; }

  private:
    std::vector<std::uint64_t> bits_;
    std::vector<Run> runs_;
    std::size_t size_ = 0;
};

// Calls f(k) for every run k of the row below that touches run r of row y. `first` is the
// first run of the row below that may touch r; it only moves forward along a row.
template <int K, typename F>
inline void ForRunsBelow(const Geometry& g, const RowRuns& below, std::size_t& first, const Run& r,
                         int y, F&& f) {
    int lo = r.a, hi = r.b;
    if constexpr (K == 2) {
        if (y & 1)
            hi = std::min(hi + 1, g.n);  // (x, y) meets (x, y-1) and (x+1, y-1)
        else
            lo = std::max(lo - 1, 0);  // (x, y) meets (x-1, y-1) and (x, y-1)
    }
    while (first < below.size() && below[first].b < lo) ++first;
    for (std::size_t k = first; k < below.size() && below[k].a <= hi; ++k) {
        if constexpr (K == 3) {
            // A honeycomb point meets the one below only where x + y is odd.
            const int from = std::max(lo, below[k].a), to = std::min(hi, below[k].b);
            if (from == to && ((from ^ y) & 1) == 0) continue;
        }
        if (!f(k)) return;
    }
}

void ExpandRuns(const RowRuns& runs, int w, std::vector<Label>& labels) {
    labels.assign(static_cast<std::size_t>(w), kNone);
    for (const Run& r : runs) std::fill(labels.begin() + r.a, labels.begin() + r.b + 1, r.label);
}

template <int K>
void SiteScan(const std::uint8_t* st, const Geometry g, Band& band,
              const std::function<void()>& tick) {
    RowRuns a, b;
    RowRuns* prevp = &a;
    RowRuns* curp = &b;
    LabelTable& t = band.table;
    for (int y = band.y0; y < band.y1; ++y) {
        RowRuns& prev = *prevp;
        RowRuns& cur = *curp;
        cur.Scan(st + static_cast<std::int64_t>(y) * g.width, g.width);
        const bool below = y > band.y0;
        const std::uint8_t f = RowFlags(y, g.n);
        std::size_t first = 0;
        for (Run& r : cur) {
            Label l = kNone;
            if (below)
                ForRunsBelow<K>(g, prev, first, r, y, [&](std::size_t k) {
                    l = t.Join(l, prev[k].label);
                    return true;
                });
            if (l == kNone) l = t.New();
            r.label = l;
            if (t.stats) t.Note(l, 0, f, static_cast<std::uint32_t>(r.b - r.a + 1));
        }
        if (y == band.y0) ExpandRuns(cur, g.width, band.firstRow);
        std::swap(prevp, curp);
        tick();
    }
    ExpandRuns(*prevp, g.width, band.lastRow);
}

template <int K>
void SitePaint(std::uint8_t* st, const Geometry g, const Band& band, const std::uint8_t* colourOf,
               const std::function<void()>& tick) {
    Label next = band.offset;
    RowRuns a, b;
    RowRuns* prevp = &a;
    RowRuns* curp = &b;
    for (int y = band.y0; y < band.y1; ++y) {
        RowRuns& prev = *prevp;
        RowRuns& cur = *curp;
        std::uint8_t* row = st + static_cast<std::int64_t>(y) * g.width;
        cur.Scan(row, g.width);
        const bool below = y > band.y0;
        std::size_t first = 0;
        for (Run& r : cur) {
            std::uint8_t c = 0;
            if (below)
                ForRunsBelow<K>(g, prev, first, r, y, [&](std::size_t k) {
                    c = prev[k].colour;
                    return false;
                });
            if (c == 0) c = colourOf[next++];
            r.colour = c;
            std::memset(row + r.a, kOpen | c, static_cast<std::size_t>(r.b - r.a + 1));
        }
        std::swap(prevp, curp);
        tick();
    }
}

void SiteSeam(const Geometry& g, const Band& lower, const Band& upper, LabelTable& t) {
    const int y = upper.y0;
    for (int x = 0; x < g.width; ++x) {
        const Label u = upper.firstRow[static_cast<std::size_t>(x)];
        if (u == kNone) continue;
        auto join = [&](int xd) {
            const Label d = lower.lastRow[static_cast<std::size_t>(xd)];
            if (d != kNone) t.Union(u + upper.offset, d + lower.offset);
        };
        switch (g.kind) {
            case 2:
                ForSitesBelow<2>(g, x, y, join);
                break;
            case 3:
                ForSitesBelow<3>(g, x, y, join);
                break;
            default:
                ForSitesBelow<0>(g, x, y, join);
                break;
        }
    }
}

// ---- bond lattices -------------------------------------------------------------------

struct Reach {
    std::int64_t pos[2];
    int x[2];
    int n = 0;
};

// The bonds from point (x, y) down to row y-1 (with the lower point), and up to row y+1.
template <int K>
inline void BondsBelow(const Geometry& g, int x, int y, Reach& r) {
    r.n = 0;
    if (y == 0) return;
    if constexpr (K == 2) {
        const std::int64_t base = g.firstCross + (y - 1) * g.crossPerRow;
        r.pos[0] = base + 2 * x;
        r.x[0] = x;
        r.n = 1;
        if ((y - 1) & 1) {  // odd rows rise to the right: (x-1, y-1)-(x, y)
            if (x > 0) r.pos[1] = base + 2 * x - 1, r.x[1] = x - 1, r.n = 2;
        } else {  // even rows rise to the left: (x+1, y-1)-(x, y)
            if (x < g.n) r.pos[1] = base + 2 * x + 1, r.x[1] = x + 1, r.n = 2;
        }
    } else if constexpr (K == 3) {
        if ((x ^ y) & 1) {
            r.pos[0] = g.firstCross + (y - 1) * g.crossPerRow + x / 2;
            r.x[0] = x;
            r.n = 1;
        }
    } else {
        r.pos[0] = g.firstCross + (y - 1) * g.crossPerRow + x;
        r.x[0] = x;
        r.n = 1;
    }
}

// The cross row between rows yl and yl+1: its open records as bits, which records end on
// a range of upper points or start at a range of lower points (always a contiguous range),
// and the lower point of a record.
template <int K>
struct CrossRow {
    std::uint8_t* row = nullptr;
    std::int64_t base = 0;
    int n = 0;
    int lowerOdd = 0;
    std::vector<std::uint64_t> bits;

    bool Load(std::uint8_t* st, const Geometry& g, int yl) {
        if (yl < 0 || yl >= g.n) {
            row = nullptr;
            return false;
        }
        base = g.firstCross + yl * g.crossPerRow;
        row = st + base;
        n = g.n;
        lowerOdd = yl & 1;
        OpenBits(row, static_cast<int>(g.crossPerRow), bits);
        return true;
    }
    const std::uint64_t* Bits() const { return bits.data(); }

    void UpperRange(int a, int b, int& i0, int& i1) const {
        if constexpr (K == 2) {
            i0 = lowerOdd ? std::max(2 * a - 1, 0) : 2 * a;
            i1 = lowerOdd ? 2 * b : std::min(2 * b + 1, 2 * n);
        } else {
            LowerRange(a, b, i0, i1);  // the same points stand above and below
        }
    }
    void LowerRange(int a, int b, int& i0, int& i1) const {
        if constexpr (K == 2) {
            i0 = lowerOdd ? 2 * a : std::max(2 * a - 1, 0);
            i1 = lowerOdd ? std::min(2 * b + 1, 2 * n) : 2 * b;
        } else if constexpr (K == 3) {
            // records stand at the points lowerOdd + 2k
            i0 = (a - lowerOdd + 1) / 2;
            i1 = b < lowerOdd ? -1 : std::min((b - lowerOdd) / 2, n);
        } else {
            i0 = a;
            i1 = b;
        }
    }
    int Lower(int j) const {
        if constexpr (K == 2)
            return (j % 2 == 1 && !lowerOdd) ? j / 2 + 1 : j / 2;
        else if constexpr (K == 3)
            return lowerOdd + 2 * j;
        else
            return j;
    }
    bool AnyBelowUpper(int a, int b) const {
        int i0, i1;
        UpperRange(a, b, i0, i1);
        return AnyBits(Bits(), i0, i1);
    }
    bool AnyAboveLower(int a, int b) const {
        int i0, i1;
        LowerRange(a, b, i0, i1);
        return AnyBits(Bits(), i0, i1);
    }
};

// Walks one row of points as the scans see it, in order of x: runs of points joined by open
// horizontal bonds, and the single points between them. For each such unit, run(a, b) or
// point(x) is called with the points it covers.
template <typename Run2, typename Point>
inline void ForUnits(const RowRuns& h, int width, Run2&& run, Point&& point) {
    int x = 0;
    for (const Run& r : h) {
        for (; x < r.a; ++x) point(x);
        run(r.a, r.b + 1);  // bonds a..b join the points a..b+1
        x = r.b + 2;
    }
    for (; x < width; ++x) point(x);
}

template <int K>
void BondScan(std::uint8_t* st, const Geometry g, Band& band, const std::function<void()>& tick) {
    const auto w = static_cast<std::size_t>(g.width);
    std::vector<Label> pa(w, kNone), pb(w, kNone);
    Label* prev = pa.data();
    Label* cur = pb.data();
    LabelTable& t = band.table;
    RowRuns h;
    CrossRow<K> down, up;
    down.Load(st, g, band.y0 - 1);
    for (int y = band.y0; y < band.y1; ++y) {
        const std::int64_t hbase = y * g.horizontal;
        h.Scan(st + hbase, static_cast<int>(g.horizontal));
        up.Load(st, g, y);
        const bool below = y > band.y0;
        const bool seam = y == band.y0 && y > 0;
        const std::uint8_t fh = RowFlags(y, g.n);
        const std::uint8_t fd =
            static_cast<std::uint8_t>((y == 1 ? kBottom : 0) | (y == g.n ? kTop : 0));
        // Joins the unit of points a..b with the points below it; returns the unit's label.
        auto joinBelow = [&](int a, int b) {
            Label l = kNone;
            int i0, i1;
            down.UpperRange(a, b, i0, i1);
            ForBits(down.Bits(), i0, i1, [&](int j) {
                l = t.Join(l, prev[down.Lower(j)]);
                t.Note(l, down.base + j, fd);
                return true;
            });
            return l;
        };
        ForUnits(
            h, g.width,
            [&](int a, int b) {
                Label l = below ? joinBelow(a, b) : kNone;
                if (l == kNone) l = t.New();
                t.Note(l, hbase + a, fh, static_cast<std::uint32_t>(b - a));
                std::fill(cur + a, cur + b + 1, l);
            },
            [&](int x) {
                Label l = below ? joinBelow(x, x) : kNone;
                if (l == kNone &&
                    ((seam && down.AnyBelowUpper(x, x)) || (up.row && up.AnyAboveLower(x, x))))
                    l = t.New();
                cur[x] = l;
            });
        if (y == band.y0) band.firstRow.assign(cur, cur + w);
        std::swap(prev, cur);
        std::swap(down, up);
        tick();
    }
    band.lastRow.assign(prev, prev + w);
}

template <int K>
void BondPaint(std::uint8_t* st, const Geometry g, const Band& band, const std::uint8_t* colourOf,
               const std::function<void()>& tick) {
    const auto w = static_cast<std::size_t>(g.width);
    std::vector<std::uint8_t> pa(w, 0), pb(w, 0);
    std::uint8_t* prev = pa.data();
    std::uint8_t* cur = pb.data();
    Label next = band.offset;
    RowRuns h;
    CrossRow<K> down, up;
    down.Load(st, g, band.y0 - 1);
    for (int y = band.y0; y < band.y1; ++y) {
        std::uint8_t* hrow = st + y * g.horizontal;
        h.Scan(hrow, static_cast<int>(g.horizontal));
        up.Load(st, g, y);
        const bool below = y > band.y0;
        const bool seam = y == band.y0 && y > 0;
        // The colour the unit a..b takes from the points below it, or 0.
        auto colourBelow = [&](int a, int b) {
            std::uint8_t c = 0;
            int i0, i1;
            down.UpperRange(a, b, i0, i1);
            ForBits(down.Bits(), i0, i1, [&](int j) {
                c = prev[down.Lower(j)];
                return false;
            });
            return c;
        };
        // Every open record reaching down from a..b takes colour c.
        auto paintBelow = [&](int a, int b, std::uint8_t c) {
            if (!down.row) return;
            int i0, i1;
            down.UpperRange(a, b, i0, i1);
            const auto open = static_cast<std::uint8_t>(kOpen | c);
            for (int j = i0; j <= i1; ++j) down.row[j] = Open(down.row[j]) ? open : down.row[j];
        };
        ForUnits(
            h, g.width,
            [&](int a, int b) {
                std::uint8_t c = below ? colourBelow(a, b) : 0;
                if (c == 0) c = colourOf[next++];
                std::memset(hrow + a, kOpen | c, static_cast<std::size_t>(b - a));
                std::fill(cur + a, cur + b + 1, c);
                paintBelow(a, b, c);
            },
            [&](int x) {
                std::uint8_t c = below ? colourBelow(x, x) : 0;
                if (c == 0 &&
                    ((seam && down.AnyBelowUpper(x, x)) || (up.row && up.AnyAboveLower(x, x))))
                    c = colourOf[next++];
                cur[x] = c;
                if (c != 0) paintBelow(x, x, c);
            });
        std::swap(prev, cur);
        std::swap(down, up);
        tick();
    }
}

void BondSeam(const std::uint8_t* st, const Geometry& g, const Band& lower, const Band& upper,
              LabelTable& t) {
    const int y = upper.y0;
    const std::uint8_t fd =
        static_cast<std::uint8_t>((y == 1 ? kBottom : 0) | (y == g.n ? kTop : 0));
    Reach r;
    for (int x = 0; x < g.width; ++x) {
        switch (g.kind) {
            case 2:
                BondsBelow<2>(g, x, y, r);
                break;
            case 3:
                BondsBelow<3>(g, x, y, r);
                break;
            default:
                BondsBelow<0>(g, x, y, r);
                break;
        }
        for (int k = 0; k < r.n; ++k) {
            if (!Open(st[r.pos[k]])) continue;
            const Label u = upper.firstRow[static_cast<std::size_t>(x)] + upper.offset;
            const Label d = lower.lastRow[static_cast<std::size_t>(r.x[k])] + lower.offset;
            t.Note(t.Union(u, d), r.pos[k], fd);
        }
    }
}

// ---- driver --------------------------------------------------------------------------

// Runs work(band, tick) for every band: band 0 on the calling thread, which alone talks to
// the progress meter, the others on worker threads.
void ForEachBand(std::vector<Band>& bands,
                 const std::function<void(Band&, const std::function<void()>&)>& work,
                 const std::function<void(std::int64_t)>& progress) {
    std::atomic<std::int64_t> rows{0};
    const std::function<void()> count = [&] { rows.fetch_add(1, std::memory_order_relaxed); };
    const std::function<void()> mainTick = [&] {
        rows.fetch_add(1, std::memory_order_relaxed);
        progress(rows.load(std::memory_order_relaxed));
    };
    std::vector<std::thread> workers;
    for (std::size_t i = 1; i < bands.size(); ++i)
        workers.emplace_back([&, i] { work(bands[i], count); });
    work(bands[0], mainTick);
    if (!workers.empty()) {
        std::atomic<bool> done{false};
        std::thread joiner([&] {
            for (auto& th : workers) th.join();
            done = true;
        });
        while (!done.load()) {
            progress(rows.load(std::memory_order_relaxed));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        joiner.join();
    }
    progress(rows.load());
}

// Address space for n elements, backed by huge pages as it is touched: small pages make the
// first touch of a large table slower than the scan that fills it.
template <typename T>
void Reserve(std::vector<T>& v, std::size_t n) {
    v.reserve(n);
    detail::AdviseHugePages(v.data(), v.capacity() * sizeof(T));
}

// One table for all bands, band after band. Band 0's vectors were reserved for every label a
// lattice can have (address space only: untouched pages cost no memory), so the others are
// appended without moving anything.
LabelTable MergeTables(std::vector<Band>& bands) {
    LabelTable all = std::move(bands[0].table);
    for (std::size_t i = 1; i < bands.size(); ++i) {
        Band& b = bands[i];
        b.offset = static_cast<Label>(all.parent.size());
        for (Label p : b.table.parent) all.parent.push_back(p + b.offset);
        all.key.insert(all.key.end(), b.table.key.begin(), b.table.key.end());
        all.count.insert(all.count.end(), b.table.count.begin(), b.table.count.end());
        all.flags.insert(all.flags.end(), b.table.flags.begin(), b.table.flags.end());
        b.table = LabelTable();
    }
    return all;
}

inline std::uint8_t ColourOfRank(int first, std::int64_t rank) {
    return static_cast<std::uint8_t>((first - 1 + rank % 126) % 126 + 1);
}

// Final colour of every provisional label. Roots are numbered by the first element of
// their cluster: the label order itself for sites, the smallest bond position for bonds.
std::vector<std::uint8_t> ResolveColours(LabelTable& t, bool bonds, std::int64_t elementCount,
                                         int first, std::int64_t& clusters, ClusterStats* stats) {
    const std::size_t n = t.parent.size();
    clusters = 0;
    for (std::size_t l = 0; l < n; ++l) {
        const auto p = static_cast<std::size_t>(t.parent[l]);
        t.parent[l] = t.parent[p];  // parents come first, so p already points at its root
        const auto r = static_cast<std::size_t>(t.parent[l]);
        if (r == l) {
            ++clusters;
            continue;
        }
        if (bonds) t.key[r] = std::min(t.key[r], t.key[l]);
        if (t.stats) {
            t.count[r] += t.count[l];
            t.flags[r] |= t.flags[l];
        }
    }
    if (stats) {
        *stats = ClusterStats{};
        stats->clusters = clusters;
        for (std::size_t l = 0; l < n; ++l) {
            if (static_cast<std::size_t>(t.parent[l]) != l) continue;
            stats->largest = std::max<std::int64_t>(stats->largest, t.count[l]);
            stats->spanning = stats->spanning || t.flags[l] == (kBottom | kTop);
        }
    }
    std::vector<std::uint8_t> colourOf(n);
    if (!bonds) {
        std::int64_t rank = 0;
        for (std::size_t l = 0; l < n; ++l) {
            const auto r = static_cast<std::size_t>(t.parent[l]);
            colourOf[l] = r == l ? ColourOfRank(first, rank++) : colourOf[r];
        }
        return colourOf;
    }
    // Rank of each root's first bond among all roots' first bonds: a bit per element
    // position and a running count per 64 positions.
    const auto words = static_cast<std::size_t>(elementCount / 64 + 1);
    std::vector<std::uint64_t> marks(words, 0);
    for (std::size_t l = 0; l < n; ++l)
        if (static_cast<std::size_t>(t.parent[l]) == l)
            marks[t.key[l] / 64] |= std::uint64_t{1} << (t.key[l] % 64);
    std::vector<std::uint32_t> before(words);
    std::uint32_t running = 0;
    for (std::size_t i = 0; i < words; ++i) {
        before[i] = running;
        running += static_cast<std::uint32_t>(std::popcount(marks[i]));
    }
    for (std::size_t l = 0; l < n; ++l) {
        const auto r = static_cast<std::size_t>(t.parent[l]);
        if (r == l) {
            const std::uint32_t k = t.key[l];
            const std::uint64_t lower = marks[k / 64] & ((std::uint64_t{1} << (k % 64)) - 1);
            colourOf[l] = ColourOfRank(
                first, before[k / 64] + static_cast<std::uint32_t>(std::popcount(lower)));
        } else {
            colourOf[l] = colourOf[r];
        }
    }
    return colourOf;
}

template <int K>
std::int64_t LabelKind(Lattice& lattice, const Geometry& g, std::vector<Band>& bands, int first,
                       ProgressMeter* meter, ClusterStats* stats) {
    const bool bonds = lattice.Layout().Bonds();
    std::uint8_t* st = lattice.States();
    const std::int64_t count = lattice.Count();
    const std::int64_t rows = g.n + 1;
    auto progress = [&](std::int64_t base) {
        return [=](std::int64_t done) {
            if (meter) meter->Reach(std::min(count - 1, (base + done) * count / (2 * rows)));
        };
    };
    if (meter) meter->Reach(0);
    // A label per point at most: reserve that much address space so the tables never move.
    for (auto& b : bands) {
        LabelTable& t = b.table;
        t.keys = bonds;
        t.stats = stats != nullptr;
        const auto most = static_cast<std::size_t>(&b == &bands[0] ? rows : b.y1 - b.y0) *
                          static_cast<std::size_t>(g.width);
        Reserve(t.parent, most);
        if (t.keys) Reserve(t.key, most);
        if (t.stats) Reserve(t.count, most), Reserve(t.flags, most);
    }
    ForEachBand(
        bands,
        [&](Band& b, const std::function<void()>& tick) {
            if (bonds)
                BondScan<K>(st, g, b, tick);
            else
                SiteScan<K>(st, g, b, tick);
        },
        progress(0));

    LabelTable table = MergeTables(bands);
    for (std::size_t i = 1; i < bands.size(); ++i) {
        if (bonds)
            BondSeam(st, g, bands[i - 1], bands[i], table);
        else
            SiteSeam(g, bands[i - 1], bands[i], table);
    }
    std::int64_t clusters = 0;
    const std::vector<std::uint8_t> colourOf =
        ResolveColours(table, bonds, count, first, clusters, stats);
    table = LabelTable();

    ForEachBand(
        bands,
        [&](Band& b, const std::function<void()>& tick) {
            if (bonds)
                BondPaint<K>(st, g, b, colourOf.data(), tick);
            else
                SitePaint<K>(st, g, b, colourOf.data(), tick);
        },
        progress(rows));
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
    Geometry g;
    g.kind = layout.Kind() == 1 ? 0 : layout.Kind();
    g.n = layout.N();
    g.width = layout.RowWidth();
    g.horizontal = layout.HorizontalPerRow();
    g.firstCross = layout.FirstCrossBond();
    g.crossPerRow = layout.CrossPerRow();

    int threads = options.threads > 0 ? options.threads
                                      : static_cast<int>(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, 64);
    const int rows = g.n + 1;
    const int bandCount = std::clamp(rows / 64, 1, threads);
    std::vector<Band> bands(static_cast<std::size_t>(bandCount));
    for (int i = 0; i < bandCount; ++i) {
        bands[static_cast<std::size_t>(i)].y0 = rows * i / bandCount;
        bands[static_cast<std::size_t>(i)].y1 = rows * (i + 1) / bandCount;
    }
    std::int64_t clusters = 0;
    switch (g.kind) {
        case 2:
            clusters = LabelKind<2>(lattice, g, bands, nextColour, meter, options.stats);
            break;
        case 3:
            clusters = LabelKind<3>(lattice, g, bands, nextColour, meter, options.stats);
            break;
        default:
            clusters = LabelKind<0>(lattice, g, bands, nextColour, meter, options.stats);
            break;
    }
    nextColour = ColourAfter(nextColour, clusters);
}

}  // namespace zorvi
