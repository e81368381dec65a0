/*
 * Accumulates, for each p of a grid, integer sums, squares and one cross product over
 * realisations, and turns them into means with standard errors. Realisations enter through Add(),
 * AddCanonical() and AddRealisation(); partial totals are joined by Merge() or carried as 64-bit
 * words by Pack() and Unpack(). Because the sums are integers, the order of merging does not
 * change them. Result() does the division at the end, using the realisation count for every point,
 * so each counted realisation must have been added at every p.
 */
#include "SweepTotals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace zorvi {

namespace {

using Wide = SweepTotals::Wide;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Widened before multiplying, as a 64-bit product would wrap once x reaches 2^32.
Wide Square(std::uint64_t x) {
    return Wide{x} * x;
}

constexpr std::size_t kWidePerPoint = 9;  // wide sums of a point, two words each
// The four span counts take one word each, so a point needs 4 + 18 = 22 words.
constexpr std::size_t kWordsPerPoint = 4 + 2 * kWidePerPoint;
constexpr std::size_t kHeader = 2 + 4;  // runs, spanned, threshold sums

// Fixes the order in which Pack() writes the wide sums and Unpack() reads them. A sum added here
// needs kWidePerPoint raised with it, or the packed size no longer matches. P may be const for
// writing out or mutable for reading in.
template <typename P, typename F>
void ForEachWide(P& p, F&& f) {
    f(p.largest);
    f(p.largestSq);
    f(p.others);
    f(p.othersSq);
    f(p.clusters);
    f(p.clustersSq);
    f(p.rest);
    f(p.restSq);
    f(p.othersRest);
}

void AddTo(SweepTotals::Point& t, const SweepTotals::State& s) {
    t.spanTb += s.spanTb ? 1u : 0u;
    t.spanLr += s.spanLr ? 1u : 0u;
    t.spanAny += (s.spanTb || s.spanLr) ? 1u : 0u;
    t.spanBoth += (s.spanTb && s.spanLr) ? 1u : 0u;
    t.largest += s.largest;
    t.largestSq += Square(s.largest);
    t.others += s.others;
    t.othersSq += Square(s.others);
    t.clusters += s.clusters;
    t.clustersSq += Square(s.clusters);
    // The occupied sites outside the largest cluster. The subtraction is unsigned, so occupied
    // must be at least largest and, for canonical states, in the same fixed-point unit.
    const std::uint64_t rest = s.occupied - s.largest;
    t.rest += rest;
    t.restSq += Square(rest);
    // The cross product is what lets Ratio() account for others and rest varying together.
    t.othersRest += Wide{s.others} * rest;
}

// Points are matched by index, so both sides must come from the same grid. A shorter from leaves
// the remaining points of into as they are.
void MergeInto(std::vector<SweepTotals::Point>& into, const std::vector<SweepTotals::Point>& from) {
    if (into.size() < from.size()) into.resize(from.size());
    for (std::size_t j = 0; j < from.size(); ++j) {
        SweepTotals::Point& a = into[j];
        const SweepTotals::Point& b = from[j];
        a.spanTb += b.spanTb;
        a.spanLr += b.spanLr;
        a.spanAny += b.spanAny;
        a.spanBoth += b.spanBoth;
        a.largest += b.largest;
        a.largestSq += b.largestSq;
        a.others += b.others;
        a.othersSq += b.othersSq;
        a.clusters += b.clusters;
        a.clustersSq += b.clustersSq;
        a.rest += b.rest;
        a.restSq += b.restSq;
        a.othersRest += b.othersRest;
    }
}

}  // namespace

void SweepTotals::Add(std::size_t point, const State& s) {
    AddTo(points_[point], s);
}

void SweepTotals::AddCanonical(std::size_t point, const State& s) {
    AddTo(canonical_[point], s);
}

// Fraction bits for the canonical others, which can grow with the square of the sites. With b the
// bit width of sites, sites^2 is below 2^(2b), so scaling it by 2^(49 - 2b) stays below 2^49. 2^20
// sites have b = 21 and give 7 bits before the upper clamp; from 2^24 sites on the result is 0.
int SweepTotals::OthersBits(std::int64_t sites) {
    const int b = static_cast<int>(
        std::bit_width(static_cast<std::uint64_t>(std::max<std::int64_t>(sites, 1))));
    return std::clamp(49 - 2 * b, 0, kCanonicalBits);
}

// Every realisation counts as a run, but only those that spanned enter the threshold sums, which
// is why Result() averages the threshold over spanned_ and not over runs_.
void SweepTotals::AddRealisation(bool spanned, std::uint32_t thresholdWord) {
    ++runs_;
    if (!spanned) return;
    ++spanned_;
    threshold_ += thresholdWord;
    thresholdSq_ += Square(thresholdWord);
}

void SweepTotals::Merge(const SweepTotals& other) {
    runs_ += other.runs_;
    spanned_ += other.spanned_;
    threshold_ += other.threshold_;
    thresholdSq_ += other.thresholdSq_;
    MergeInto(points_, other.points_);
    MergeInto(canonical_, other.canonical_);
}

// For 101 points this is 6 + 101 x 22 = 2228 words, and 1818 more with canonical sums.
std::size_t SweepTotals::PackedSize(std::size_t gridSize, bool canonical) {
    return kHeader + gridSize * kWordsPerPoint + (canonical ? gridSize * 2 * kWidePerPoint : 0);
}

std::vector<std::uint64_t> SweepTotals::Pack() const {
    std::vector<std::uint64_t> w;
    w.reserve(PackedSize(points_.size(), HasCanonical()));
    auto wide = [&w](Wide x) {
        w.push_back(static_cast<std::uint64_t>(x));
        w.push_back(static_cast<std::uint64_t>(x >> 64));
    };
    w.push_back(static_cast<std::uint64_t>(runs_));
    w.push_back(static_cast<std::uint64_t>(spanned_));
    wide(threshold_);
    wide(thresholdSq_);
    for (const Point& p : points_) {
        w.insert(w.end(), {p.spanTb, p.spanLr, p.spanAny, p.spanBoth});
        ForEachWide(p, wide);
    }
    // Canonical points travel without their span counts, which Result() does not read.
    for (const Point& p : canonical_) ForEachWide(p, wide);
    return w;
}

SweepTotals SweepTotals::Unpack(const std::vector<std::uint64_t>& w, std::size_t gridSize,
                                bool canonical) {
    SweepTotals t(gridSize, canonical);
    // Words of the wrong length are not read at all, and the totals come back just as constructed.
    // The grid size and the canonical flag are not in the words, so the caller must pass those of
    // the sender.
    if (w.size() != PackedSize(gridSize, canonical)) return t;
    std::size_t i = 0;
    auto wide = [&w, &i] {
        const Wide x = Wide{w[i]} | (Wide{w[i + 1]} << 64);
        i += 2;
        return x;
    };
    t.runs_ = static_cast<std::int64_t>(w[i++]);
    t.spanned_ = static_cast<std::int64_t>(w[i++]);
    t.threshold_ = wide();
    t.thresholdSq_ = wide();
    for (Point& p : t.points_) {
        p.spanTb = w[i++];
        p.spanLr = w[i++];
        p.spanAny = w[i++];
        p.spanBoth = w[i++];
        ForEachWide(p, [&wide](Wide& x) { x = wide(); });
    }
    for (Point& p : t.canonical_) ForEachWide(p, [&wide](Wide& x) { x = wide(); });
    return t;
}

// The 0.975 quantile of Student's t, the half-width factor of a two-sided 95 % interval. Ten
// values have df = 9 and use 2.262157163; df = 100 goes through the expansion and gives about
// 1.984. Below one degree of freedom the NaN carries into the limits computed from it.
double SweepTotals::StudentT975(std::int64_t df) {
    static const double kTable[] = {
        12.706204736, 4.302652730, 3.182446305, 2.776445105, 2.570581836, 2.446911851,
        2.364624252,  2.306004135, 2.262157163, 2.228138852, 2.200985160, 2.178812830,
        2.160368656,  2.144786688, 2.131449546, 2.119905299, 2.109815578, 2.100922040,
        2.093024054,  2.085963447, 2.079613845, 2.073873068, 2.068657610, 2.063898562,
        2.059538553,  2.055529439, 2.051830516, 2.048407142, 2.045229642, 2.042272456};
    if (df < 1) return kNaN;
    if (df <= 30) return kTable[df - 1];
    // Cornish-Fisher expansion about the normal quantile; below 1e-6 off from 30 on.
    const double z = 1.959963984540054;
    const double z2 = z * z;
    const double v = static_cast<double>(df);
    const double g1 = (z2 + 1.0) * z / 4.0;
    const double g2 = ((5.0 * z2 + 16.0) * z2 + 3.0) * z / 96.0;
    const double g3 = (((3.0 * z2 + 19.0) * z2 + 17.0) * z2 - 15.0) * z / 384.0;
    const double g4 =
        ((((79.0 * z2 + 776.0) * z2 + 1482.0) * z2 - 1920.0) * z2 - 945.0) * z / 92160.0;
    return z + g1 / v + g2 / (v * v) + g3 / (v * v * v) + g4 / (v * v * v * v);
}

// The sample deviation, with n - 1 in the denominator. Values 1, 2 and 3 have sum 6 and squares
// 14: 3 x 14 - 6 x 6 = 6, divided by 3 and then by 2 gives a variance of 1. One value yields a
// mean but a NaN deviation.
void SweepTotals::MeanAndDeviation(Wide sum, Wide squares, std::int64_t n, double& mean,
                                   double& stddev) {
    if (n < 1) {
        mean = stddev = kNaN;
        return;
    }
    const auto count = static_cast<long double>(n);
    mean = static_cast<double>(static_cast<long double>(sum) / count);
    if (n < 2) {
        stddev = kNaN;
        return;
    }
    // n * squares - sum^2 exactly where it fits in 128 bits, so that a spread that is tiny
    // next to the mean keeps its digits.
    Wide scaled = 0, sumSq = 0;
    long double d;
    // If either product overflows, the difference is taken in long double instead, where
    // cancellation can leave it slightly negative; hence the clamp in that branch.
    if (!__builtin_mul_overflow(squares, static_cast<Wide>(n), &scaled) &&
        !__builtin_mul_overflow(sum, sum, &sumSq)) {
        d = scaled >= sumSq ? static_cast<long double>(scaled - sumSq) : 0.0L;
        d /= count;
    } else {
        const long double s = static_cast<long double>(sum);
        d = static_cast<long double>(squares) - s * s / count;
        if (d < 0) d = 0;
    }
    stddev = static_cast<double>(std::sqrt(d / (count - 1.0L)));
}

// Sample covariance from the two sums and the sum of products; passing the same sum twice with its
// squares gives the variance. The pairs (1, 4), (2, 2), (3, 0) give 3 x 8 - 6 x 6 = -12, then -4,
// then -2.
long double SweepTotals::Covariance(Wide a, Wide b, Wide ab, std::int64_t n) {
    if (n < 2) return kNaN;
    const auto count = static_cast<long double>(n);
    // n * ab - a * b exactly where it fits in 128 bits.
    Wide scaled = 0, product = 0;
    long double d;
    if (!__builtin_mul_overflow(ab, static_cast<Wide>(n), &scaled) &&
        !__builtin_mul_overflow(a, b, &product)) {
        // A covariance may be negative, so the smaller product is taken from the larger and the
        // sign is put back afterwards, since an unsigned difference would wrap.
        d = scaled >= product ? static_cast<long double>(scaled - product)
                              : -static_cast<long double>(product - scaled);
        d /= count;
    } else {
        d = static_cast<long double>(ab) -
            static_cast<long double>(a) * static_cast<long double>(b) / count;
    }
    return d / (count - 1.0L);
}

// The ratio of the two sums, not the mean of the single ratios, so a realisation with b = 0 causes
// no division by zero. The error is the first-order one for a ratio of correlated means. Pairs (2,
// 1) and (4, 3) give 6 / 4 = 1.5, v = 2 - 6 + 4.5 = 0.5 and an error of sqrt(0.5 / 2) / 2 = 0.25.
SweepResult::Estimate SweepTotals::Ratio(Wide a, Wide aa, Wide b, Wide bb, Wide ab,
                                         std::int64_t n) {
    SweepResult::Estimate e;
    if (n < 1) return {kNaN, kNaN};
    // If b is zero in every realisation the ratio is defined as 0, not NaN.
    if (b == 0) return {0.0, n < 2 ? kNaN : 0.0};
    const long double ratio = static_cast<long double>(a) / static_cast<long double>(b);
    e.mean = static_cast<double>(ratio);
    if (n < 2) {
        e.se = kNaN;
        return e;
    }
    const long double meanB = static_cast<long double>(b) / static_cast<long double>(n);
    long double v = Covariance(a, a, aa, n) - 2.0L * ratio * Covariance(a, b, ab, n) +
                    ratio * ratio * Covariance(b, b, bb, n);
    if (v < 0) v = 0;
    e.se = static_cast<double>(std::sqrt(v / static_cast<long double>(n)) / meanB);
    return e;
}

SweepResult SweepTotals::Result(const std::vector<double>& grid, std::int64_t sites,
                                bool periodic) const {
    SweepResult r;
    r.periodic = periodic;
    r.runs = runs_;
    r.sites = sites;
    const double root = std::sqrt(static_cast<double>(runs_));
    // Scaling after the deviation is taken lets the exact integer arithmetic run on the raw sums;
    // mean and error are divided by the same scale.
    auto estimate = [&](Wide sum, Wide squares, double scale) {
        SweepResult::Estimate e;
        double stddev = 0.0;
        MeanAndDeviation(sum, squares, runs_, e.mean, stddev);
        e.mean /= scale;
        e.se = stddev / scale / root;
        return e;
    };
    const auto s = static_cast<double>(sites);
    for (std::size_t j = 0; j < points_.size() && j < grid.size(); ++j) {
        const Point& p = points_[j];
        SweepResult::Point out;
        out.p = grid[j];
        // An indicator is its own square.
        out.spanTb = estimate(p.spanTb, p.spanTb, 1.0);
        out.spanLr = estimate(p.spanLr, p.spanLr, 1.0);
        out.spanAny = estimate(p.spanAny, p.spanAny, 1.0);
        out.spanBoth = estimate(p.spanBoth, p.spanBoth, 1.0);
        if (periodic) {
            // The span counts hold the wrapping results on a torus, top-bottom as vertical and
            // left-right as horizontal. The exchange moves each one over and resets the span field
            // to its default.
            out.wrapV = std::exchange(out.spanTb, {});
            out.wrapH = std::exchange(out.spanLr, {});
            out.wrapEither = std::exchange(out.spanAny, {});
            out.wrapBoth = std::exchange(out.spanBoth, {});
            // One given way only: half the realisations that wrap one way but not both.
            const std::uint64_t one = p.spanAny - p.spanBoth;
            out.wrapOne = estimate(one, one, 2.0);
        }
        out.pInf = estimate(p.largest, p.largestSq, s);
        out.meanSize = estimate(p.others, p.othersSq, s);
        out.clustersPerSite = estimate(p.clusters, p.clustersSq, s);
        out.susceptibility = Ratio(p.others, p.othersSq, p.rest, p.restSq, p.othersRest, runs_);
        if (j < canonical_.size()) {
            // Fixed point: all but others in units of 2^-kCanonicalBits.
            const Point& c = canonical_[j];
            const double unit = static_cast<double>(std::uint64_t{1} << kCanonicalBits);
            // Must equal the scaling used when the canonical others were added, so sites has to be
            // the same count there and here.
            const int bits = OthersBits(sites);
            out.canonicalPInf = estimate(c.largest, c.largestSq, s * unit);
            out.canonicalMeanSize =
                estimate(c.others, c.othersSq, s * static_cast<double>(std::uint64_t{1} << bits));
            out.canonicalClusters = estimate(c.clusters, c.clustersSq, s * unit);
            out.canonicalSusceptibility =
                Ratio(c.others, c.othersSq, c.rest, c.restSq, c.othersRest, runs_);
            // In the ratio the units do not cancel: others carries bits fraction bits and rest
            // carries kCanonicalBits. A difference of 13 bits means a factor of 8192 on both the
            // mean and the error. The clamp in OthersBits() keeps the shift from going negative.
            const auto shift = static_cast<double>(std::uint64_t{1} << (kCanonicalBits - bits));
            out.canonicalSusceptibility.mean *= shift;
            out.canonicalSusceptibility.se *= shift;
        }
        r.points.push_back(out);
    }
    double mean = 0.0, stddev = 0.0;
    // With no spanned realisation all four threshold values are NaN; with one, only the mean is a
    // number. Words of 2^31 and 3 x 2^30 average to a threshold of 0.625.
    MeanAndDeviation(threshold_, thresholdSq_, spanned_, mean, stddev);
    constexpr double kWordScale = 4294967296.0;
    r.threshold.mean = mean / kWordScale;
    r.threshold.stddev = stddev / kWordScale;
    const double half =
        StudentT975(spanned_ - 1) * r.threshold.stddev / std::sqrt(static_cast<double>(spanned_));
    r.threshold.lo = r.threshold.mean - half;
    r.threshold.hi = r.threshold.mean + half;
    return r;
}

}  // namespace zorvi
