#include "SweepRealisation.h"

#include <algorithm>
#include <bit>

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

}  // namespace

SweepRealisation::SweepRealisation(const SweepLattice& lattice,
                                   const std::vector<std::int64_t>& limits)
    : lattice_(lattice), limits_(limits), shift_(32 - BucketBits(lattice.Elements())) {}

std::uint64_t SweepRealisation::BytesNeeded(const SweepLattice& lattice) {
    const auto elements = static_cast<std::uint64_t>(lattice.Elements());
    const auto points = static_cast<std::uint64_t>(lattice.Points());
    const std::uint64_t buckets = std::uint64_t{1} << BucketBits(lattice.Elements());
    return elements * sizeof(std::uint64_t) + points * (sizeof(std::int32_t) + 1) +
           buckets * sizeof(std::uint32_t) + kBlock * sizeof(std::uint32_t);
}

bool SweepRealisation::Allocate() {
    const auto elements = static_cast<std::size_t>(lattice_.Elements());
    const auto points = static_cast<std::size_t>(lattice_.Points());
    if (!keys_.Allocate(elements) || !parent_.Allocate(points) || !flags_.Allocate(points))
        return false;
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

void SweepRealisation::Reset() {
    const auto points = static_cast<std::size_t>(lattice_.Points());
    spanTb_ = spanLr_ = false;
    if (!lattice_.Bonds()) {
        std::fill(parent_.data(), parent_.data() + points, kClosed);
        clusters_ = squares_ = largest_ = 0;
        return;
    }
    // Bonds: every point starts as a cluster of one.
    std::fill(parent_.data(), parent_.data() + points, -1);
    for (std::size_t pt = 0; pt < points; ++pt)
        flags_[pt] = lattice_.EdgeFlags(static_cast<std::uint32_t>(pt));
    const auto sites = static_cast<std::uint64_t>(lattice_.Sites());
    clusters_ = squares_ = sites;
    largest_ = sites > 0 ? 1 : 0;
}

std::uint32_t SweepRealisation::Find(std::uint32_t i) {
    std::int32_t* parent = parent_.data();
    for (;;) {
        const std::int32_t p = parent[i];
        if (p < 0) return i;
        const std::int32_t g = parent[p];
        if (g < 0) return static_cast<std::uint32_t>(p);
        parent[i] = g;  // path halving
        i = static_cast<std::uint32_t>(g);
    }
}

void SweepRealisation::Join(std::uint32_t a, std::uint32_t b) {
    a = Find(a);
    b = Find(b);
    if (a == b) return;
    std::int32_t* parent = parent_.data();
    auto sa = static_cast<std::uint64_t>(-parent[a]);
    auto sb = static_cast<std::uint64_t>(-parent[b]);
    if (sa < sb) {
        std::swap(a, b);
        std::swap(sa, sb);
    }
    parent[b] = static_cast<std::int32_t>(a);
    parent[a] = -static_cast<std::int32_t>(sa + sb);
    squares_ += 2 * sa * sb;
    --clusters_;
    largest_ = std::max(largest_, sa + sb);
    if (spanTb_ && spanLr_) return;  // spanning stays; the edges no longer matter
    const std::uint8_t f = flags_[a] |= flags_[b];
    constexpr std::uint8_t kTb = SweepLattice::kBottom | SweepLattice::kTop;
    constexpr std::uint8_t kLr = SweepLattice::kLeft | SweepLattice::kRight;
    spanTb_ = spanTb_ || (f & kTb) == kTb;
    spanLr_ = spanLr_ || (f & kLr) == kLr;
}

void SweepRealisation::Open(std::uint32_t element) {
    if (lattice_.Bonds()) {
        std::uint32_t a = 0, b = 0;
        lattice_.BondEnds(element, a, b);
        Join(a, b);
        return;
    }
    parent_[element] = -1;
    flags_[element] = lattice_.EdgeFlags(element);
    ++clusters_;
    ++squares_;
    largest_ = std::max<std::uint64_t>(largest_, 1);
    lattice_.ForEachNeighbour(element, [this, element](std::uint32_t nb) {
        if (parent_[nb] != kClosed) Join(element, nb);
    });
}

void SweepRealisation::Prefetch(std::uint32_t element) const {
    const std::int32_t* parent = parent_.data();
    if (lattice_.Bonds()) {
        std::uint32_t a = 0, b = 0;
        lattice_.BondEnds(element, a, b);
        __builtin_prefetch(parent + a);
        __builtin_prefetch(parent + b);
        return;
    }
    // The site's row and the rows above and below hold all its neighbours.
    const std::uint32_t w = lattice_.Width();
    const auto points = static_cast<std::uint32_t>(lattice_.Points());
    __builtin_prefetch(parent + element, 1);
    __builtin_prefetch(flags_.data() + element, 1);
    if (element >= w) __builtin_prefetch(parent + element - w);
    if (element + w < points) __builtin_prefetch(parent + element + w);
}

SweepTotals::State SweepRealisation::State() const {
    SweepTotals::State s;
    s.spanTb = spanTb_;
    s.spanLr = spanLr_;
    s.largest = largest_;
    s.others = squares_ - largest_ * largest_;
    s.clusters = clusters_;
    return s;
}

bool SweepRealisation::Run(std::uint32_t seed, SweepTotals& totals,
                           const std::atomic<bool>& cancel) {
    Scatter(seed);
    Reset();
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
                states.push_back(State());
            if (states.size() == grid && spanned) break;
            if (k + kAhead < count) Prefetch(static_cast<std::uint32_t>(keys[k + kAhead]));
            Open(static_cast<std::uint32_t>(keys[k]));
            if (!spanned && spanTb_) {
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
    while (states.size() < grid) states.push_back(State());
    for (std::size_t j = 0; j < grid; ++j) totals.Add(j, states[j]);
    totals.AddRealisation(spanned, thresholdWord);
    return true;
}

}  // namespace zorvi
