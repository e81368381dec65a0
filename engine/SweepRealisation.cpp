#include "SweepRealisation.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "RandomSource.h"

namespace zorvi {

namespace {

constexpr std::size_t kBlock = 4992;  // 8 x 624 words: the generator's natural stride
constexpr std::uint32_t kCancelStride = 1u << 16;
// How far ahead the memory of the next elements is asked for: enough misses in flight to
// hide most of their latency. Keys of the next, not yet sorted bucket are near enough.
constexpr std::uint32_t kAhead = 16;

// Buckets of a few keys each on average, at most 2^22 of them.
int BucketBits(std::int64_t elements) {
    const auto bits = static_cast<int>(
        std::bit_width(static_cast<std::uint64_t>(std::max<std::int64_t>(elements, 1))));
    return std::clamp(bits - 3, 8, 22);
}

void SortBucket(std::uint64_t* a, std::uint64_t* b) {
    if (b - a > 32) {
        std::sort(a, b);
        return;
    }
    for (std::uint64_t* i = a + 1; i < b; ++i) {
        const std::uint64_t k = *i;
        std::uint64_t* j = i;
        for (; j > a && *(j - 1) > k; --j) *j = *(j - 1);
        *j = k;
    }
}

// The clusters of one realisation as a union-find forest over the points (union by size,
// path halving). parent[i] >= 0 is i's parent; a root holds -(size * 16 + edges), where edges
// are the lattice edges its cluster touches, so a union reads and writes only the two roots;
// a site not yet open holds kClosed. W is wide enough for the lattice: size * 16 + 15 fits.
template <typename W>
class Forest {
  public:
    static constexpr W kClosed = std::numeric_limits<W>::min();

    Forest(W* parent, const SweepLattice& lattice) : parent_(parent), lattice_(lattice) {}

    void Reset() {
        const auto points = static_cast<std::size_t>(lattice_.Points());
        if (!lattice_.Bonds()) {
            std::fill(parent_, parent_ + points, kClosed);
            return;
        }
        // Bonds: every point starts as a cluster of one.
        for (std::size_t pt = 0; pt < points; ++pt)
            parent_[pt] = Root(1, lattice_.EdgeFlags(static_cast<std::uint32_t>(pt)));
        const auto sites = static_cast<std::uint64_t>(lattice_.Sites());
        clusters_ = squares_ = sites;
        largest_ = sites > 0 ? 1 : 0;
    }

    void Open(std::uint32_t element) {
        if (lattice_.Bonds()) {
            std::uint32_t a = 0, b = 0;
            lattice_.BondEnds(element, a, b);
            const W ra = Find(static_cast<W>(a)), rb = Find(static_cast<W>(b));
            if (ra != rb) Unite(ra, rb);
            return;
        }
        parent_[element] = Root(1, lattice_.EdgeFlags(element));
        ++clusters_;
        ++squares_;
        largest_ = std::max<std::uint64_t>(largest_, 1);
        // The new site's root is carried along, so only the neighbours are looked up.
        W root = static_cast<W>(element);
        lattice_.ForEachNeighbour(element, [&](std::uint32_t nb) {
            if (parent_[nb] == kClosed) return;
            const W other = Find(static_cast<W>(nb));
            if (other != root) root = Unite(root, other);
        });
    }

    // Asks for the memory that opening the element will touch, some elements ahead.
    void Prefetch(std::uint32_t element) const {
        if (lattice_.Bonds()) {
            std::uint32_t a = 0, b = 0;
            lattice_.BondEnds(element, a, b);
            __builtin_prefetch(parent_ + a);
            __builtin_prefetch(parent_ + b);
            return;
        }
        // The site's row and the rows above and below hold all its neighbours.
        const std::uint32_t w = lattice_.Width();
        const auto points = static_cast<std::uint32_t>(lattice_.Points());
        __builtin_prefetch(parent_ + element, 1);
        if (element >= w) __builtin_prefetch(parent_ + element - w);
        if (element + w < points) __builtin_prefetch(parent_ + element + w);
    }

    bool SpansTopBottom() const { return spanTb_; }

    SweepTotals::State State() const {
        SweepTotals::State s;
        s.spanTb = spanTb_;
        s.spanLr = spanLr_;
        s.largest = largest_;
        s.others = squares_ - largest_ * largest_;
        s.clusters = clusters_;
        return s;
    }

  private:
    static W Root(std::uint64_t size, std::uint8_t edges) {
        return -static_cast<W>(size << 4 | edges);
    }

    W Find(W i) {
        for (;;) {
            const W p = parent_[i];
            if (p < 0) return i;
            const W g = parent_[p];
            if (g < 0) return p;
            parent_[i] = g;  // path halving
            i = g;
        }
    }

    // Joins two different roots; returns the root of the joined cluster.
    W Unite(W a, W b) {
        const auto ia = static_cast<std::uint64_t>(-parent_[a]);
        const auto ib = static_cast<std::uint64_t>(-parent_[b]);
        std::uint64_t sa = ia >> 4, sb = ib >> 4;
        if (sa < sb) {
            std::swap(a, b);
            std::swap(sa, sb);
        }
        const auto edges = static_cast<std::uint8_t>((ia | ib) & 15u);
        parent_[b] = a;
        parent_[a] = Root(sa + sb, edges);
        squares_ += 2 * sa * sb;
        --clusters_;
        largest_ = std::max(largest_, sa + sb);
        constexpr std::uint8_t kTb = SweepLattice::kBottom | SweepLattice::kTop;
        constexpr std::uint8_t kLr = SweepLattice::kLeft | SweepLattice::kRight;
        spanTb_ = spanTb_ || (edges & kTb) == kTb;
        spanLr_ = spanLr_ || (edges & kLr) == kLr;
        return a;
    }

    W* parent_;
    const SweepLattice& lattice_;
    std::uint64_t clusters_ = 0;
    std::uint64_t squares_ = 0;  // sum of s^2 over all clusters
    std::uint64_t largest_ = 0;
    bool spanTb_ = false;
    bool spanLr_ = false;
};

}  // namespace

SweepRealisation::SweepRealisation(const SweepLattice& lattice,
                                   const std::vector<std::int64_t>& limits)
    : lattice_(lattice),
      limits_(limits),
      shift_(32 - BucketBits(lattice.Elements())),
      wide_(Wide(lattice)) {}

bool SweepRealisation::Wide(const SweepLattice& lattice) {
    // A root keeps its cluster's size times 16 plus its edges in a parent word.
    return lattice.Points() >= (std::int64_t{1} << 27);
}

std::uint64_t SweepRealisation::BytesNeeded(const SweepLattice& lattice) {
    const auto elements = static_cast<std::uint64_t>(lattice.Elements());
    const auto points = static_cast<std::uint64_t>(lattice.Points());
    const std::uint64_t buckets = std::uint64_t{1} << BucketBits(lattice.Elements());
    return elements * sizeof(std::uint64_t) + points * (Wide(lattice) ? 8 : 4) +
           buckets * sizeof(std::uint32_t) + kBlock * sizeof(std::uint32_t);
}

bool SweepRealisation::Allocate() {
    const auto elements = static_cast<std::size_t>(lattice_.Elements());
    const auto points = static_cast<std::size_t>(lattice_.Points());
    if (!keys_.Allocate(elements)) return false;
    if (!(wide_ ? parent64_.Allocate(points) : parent32_.Allocate(points))) return false;
    bucketEnd_.assign(std::size_t{1} << (32 - shift_), 0);
    return true;
}

void SweepRealisation::Scatter(std::uint32_t seed) {
    RandomSource first;
    first.Seed(seed);
    RandomSource second = first;  // the same stream again, without a second warm-up
    const auto count = static_cast<std::uint32_t>(lattice_.Elements());
    const bool holes = lattice_.HasHoles();
    std::uint32_t words[kBlock];
    std::fill(bucketEnd_.begin(), bucketEnd_.end(), 0u);
    for (std::uint32_t i = 0; i < count; i += kBlock) {
        const std::uint32_t m = std::min<std::uint32_t>(kBlock, count - i);
        first.Fill(words, m);
        for (std::uint32_t k = 0; k < m; ++k)
            if (!holes || !lattice_.IsHole(i + k)) ++bucketEnd_[words[k] >> shift_];
    }
    // Start of every bucket; placing the keys moves each to the end of its bucket.
    std::uint32_t sum = 0;
    for (auto& b : bucketEnd_) {
        const std::uint32_t c = b;
        b = sum;
        sum += c;
    }
    std::uint64_t* keys = keys_.data();
    for (std::uint32_t i = 0; i < count; i += kBlock) {
        const std::uint32_t m = std::min<std::uint32_t>(kBlock, count - i);
        second.Fill(words, m);
        for (std::uint32_t k = 0; k < m; ++k) {
            if (holes && lattice_.IsHole(i + k)) continue;
            keys[bucketEnd_[words[k] >> shift_]++] = (std::uint64_t{words[k]} << 32) | (i + k);
        }
    }
}

bool SweepRealisation::Run(std::uint32_t seed, SweepTotals& totals,
                           const std::atomic<bool>& cancel) {
    Scatter(seed);
    if (wide_) return Walk<std::int64_t>(parent64_.data(), totals, cancel);
    return Walk<std::int32_t>(parent32_.data(), totals, cancel);
}

template <typename W>
bool SweepRealisation::Walk(W* parent, SweepTotals& totals, const std::atomic<bool>& cancel) {
    Forest<W> forest(parent, lattice_);
    forest.Reset();
    // The states are gathered first, so a cancelled realisation leaves totals untouched.
    std::vector<SweepTotals::State> states;
    states.reserve(limits_.size());
    const std::size_t grid = limits_.size();
    bool spanned = false;
    std::uint32_t thresholdWord = 0;
    const std::uint64_t* keys = keys_.data();
    const auto count = static_cast<std::uint32_t>(bucketEnd_.back());
    std::uint32_t begin = 0;
    std::uint32_t sinceCheck = 0;
    for (const std::uint32_t end : bucketEnd_) {
        if (begin == end) continue;
        std::uint64_t* bucket = keys_.data() + begin;
        SortBucket(bucket, keys_.data() + end);
        for (std::uint32_t k = begin; k < end; ++k) {
            const auto word = static_cast<std::uint32_t>(keys[k] >> 32);
            while (states.size() < grid && std::int64_t{word} > limits_[states.size()])
                states.push_back(forest.State());
            if (states.size() == grid && spanned) break;
            if (k + kAhead < count) forest.Prefetch(static_cast<std::uint32_t>(keys[k + kAhead]));
            forest.Open(static_cast<std::uint32_t>(keys[k]));
            if (!spanned && forest.SpansTopBottom()) {
                spanned = true;
                thresholdWord = word;
            }
        }
        if (states.size() == grid && spanned) break;
        sinceCheck += end - begin;
        begin = end;
        if (sinceCheck >= kCancelStride) {
            sinceCheck = 0;
            if (cancel.load(std::memory_order_relaxed)) return false;
        }
    }
    while (states.size() < grid) states.push_back(forest.State());
    for (std::size_t j = 0; j < grid; ++j) totals.Add(j, states[j]);
    totals.AddRealisation(spanned, thresholdWord);
    return true;
}

}  // namespace zorvi
