/*
 * Keeps one record per realisation of when it first joined each way, and derives the threshold
 * statistics and the canonical curves from those records. Records arrive through Add(),
 * AddPacked() or Merge(), and Step() reduces the two stored steps to the one that a definition
 * asks for. Summarise() describes only the realisations that joined, while Canonical() averages
 * over all of them. Crossing() inverts the curve that Canonical() gives.
 */
#include "SweepThresholds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "BinomialWindow.h"
#include "SweepTable.h"
#include "SweepTotals.h"

namespace zorvi {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kWordScale = 4294967296.0;
}  // namespace

// Both objects should describe lattices with the same number of elements, as elements_ is not
// compared, and other must be a different object. Sorting by run makes the order, and so the
// rounding of the floating-point sums, independent of how distinct runs were shared out.
void SweepThresholds::Merge(SweepThresholds& other) {
    records_.insert(records_.end(), other.records_.begin(), other.records_.end());
    other.records_.clear();
    Sort();
}

void SweepThresholds::Sort() {
    std::sort(records_.begin(), records_.end(),
              [](const Record& a, const Record& b) { return a.run < b.run; });
}

// The element count is not among the words, so the receiver has to be constructed with the same
// one. Each pair puts top-bottom in the low 32 bits and left-right in the high 32 bits.
std::vector<std::uint64_t> SweepThresholds::Pack() const {
    std::vector<std::uint64_t> words;
    words.reserve(3 * records_.size());
    for (const Record& r : records_) {
        words.push_back(static_cast<std::uint64_t>(r.run));
        words.push_back(std::uint64_t{r.joins.step[1]} << 32 | r.joins.step[0]);
        words.push_back(std::uint64_t{r.joins.word[1]} << 32 | r.joins.word[0]);
    }
    return words;
}

// Appends in the order given; call Sort() afterwards if run order matters. One or two words left
// over at the end are ignored.
void SweepThresholds::AddPacked(const std::uint64_t* words, std::size_t count) {
    for (std::size_t k = 0; k + 3 <= count; k += 3) {
        Joins j;
        j.step[0] = static_cast<std::uint32_t>(words[k + 1]);
        j.step[1] = static_cast<std::uint32_t>(words[k + 1] >> 32);
        j.word[0] = static_cast<std::uint32_t>(words[k + 2]);
        j.word[1] = static_cast<std::uint32_t>(words[k + 2] >> 32);
        Add(static_cast<std::int64_t>(words[k]), j);
    }
}

std::uint32_t SweepThresholds::Step(const Joins& j, Way way) {
    const std::uint32_t a = j.step[0], b = j.step[1];
    switch (way) {
        case kTb:
            return a;
        case kLr:
            return b;
        case kAny:
            // Zero means never, not earliest, so it must not reach min: steps 40 and 0 give 40 for
            // either way and 0 for both, while 40 and 55 give 40 and 55.
            return a == 0 ? b : b == 0 ? a : std::min(a, b);
        case kBoth:
            return a == 0 || b == 0 ? 0 : std::max(a, b);
    }
    return 0;
}

double SweepThresholds::Threshold(const Joins& j, Way way) {
    const std::uint32_t step = Step(j, way);
    if (step == 0) return kNaN;
    // The word of whichever way decided the step.
    const std::uint32_t word = step == j.step[0] ? j.word[0] : j.word[1];
    return word / kWordScale;
}

// The mean, median and interval are conditional on joining. With a single joined realisation the
// mean and median are set, but the deviation and both limits are NaN.
SweepThresholds::Summary SweepThresholds::Summarise(Way way) const {
    Summary s;
    std::vector<double> p;
    p.reserve(records_.size());
    long double sum = 0.0L;
    for (const Record& r : records_)
        if (Step(r.joins, way) != 0) {
            p.push_back(Threshold(r.joins, way));
            sum += p.back();
        }
    s.joined = static_cast<std::int64_t>(p.size());
    if (p.empty()) {
        s.mean = s.median = s.stddev = s.lo = s.hi = kNaN;
        return s;
    }
    const auto n = static_cast<long double>(p.size());
    s.mean = static_cast<double>(sum / n);
    long double squares = 0.0L;
    for (double x : p) squares += (x - static_cast<long double>(s.mean)) * (x - s.mean);
    s.stddev = p.size() > 1 ? static_cast<double>(std::sqrt(squares / (n - 1.0L))) : kNaN;
    std::sort(p.begin(), p.end());
    const std::size_t mid = p.size() / 2;
    // An even count takes the middle of the two central values: 0.58, 0.60, 0.61 and 0.65 give
    // 0.605.
    s.median = p.size() % 2 == 1 ? p[mid] : 0.5 * (p[mid - 1] + p[mid]);
    const double half = SweepTotals::StudentT975(s.joined - 1) * s.stddev /
                        std::sqrt(static_cast<double>(s.joined));
    s.lo = s.mean - half;
    s.hi = s.mean + half;
    return s;
}

SweepResult::Estimate SweepThresholds::Canonical(Way way, double p) const {
    if (records_.empty()) return {kNaN, kNaN};
    const BinomialWindow window(elements_, p);
    long double sum = 0.0L, squares = 0.0L;
    for (const Record& r : records_) {
        const std::uint32_t step = Step(r.joins, way);
        // A realisation that never joined adds 0 but still counts in n, so the curve levels off at
        // the share that joined.
        const double t = step == 0 ? 0.0 : window.Tail(step);
        sum += t;
        squares += static_cast<long double>(t) * t;
    }
    const auto n = static_cast<long double>(records_.size());
    const long double mean = sum / n;
    SweepResult::Estimate e;
    e.mean = static_cast<double>(mean);
    if (records_.size() < 2) {
        e.se = kNaN;
        return e;
    }
    // Rounding can push the difference slightly below zero, which the square root could not take.
    // Tails of 0.2 and 0.6 give a variance of 0.4 - 0.8 x 0.4 = 0.08 and an error of 0.2.
    const long double var = std::max(0.0L, (squares - sum * mean) / (n - 1.0L));
    e.se = static_cast<double>(std::sqrt(var / n));
    return e;
}

// Sets the four spanning or wrapping probabilities only; the other canonical fields come from
// SweepTotals::Result(), so result must already hold its points.
void SweepThresholds::AddCanonical(SweepResult& result) const {
    for (SweepResult::Point& pt : result.points) {
        pt.canonicalTb = Canonical(kTb, pt.p);
        pt.canonicalLr = Canonical(kLr, pt.p);
        pt.canonicalAny = Canonical(kAny, pt.p);
        pt.canonicalBoth = Canonical(kBoth, pt.p);
    }
}

const char* SweepThresholds::Name(Way way, bool periodic) {
    // Both lists are indexed by the value of Way and must keep its order.
    static const char* const kOpen[] = {"span_tb", "span_lr", "span_any", "span_both"};
    static const char* const kTorus[] = {"wrap_v", "wrap_h", "wrap_either", "wrap_both"};
    return (periodic ? kTorus : kOpen)[way];
}

std::string SweepThresholds::Csv(std::uint32_t seed, bool periodic) const {
    std::string out = "run,seed";
    for (int w = 0; w < kWays; ++w)
        for (const char* what : {"_step", "_p"})
            out.append(",").append(Name(static_cast<Way>(w), periodic)).append(what);
    out += '\n';
    for (const Record& r : records_) {
        const auto s = static_cast<std::uint32_t>(seed + static_cast<std::uint64_t>(r.run));
        out.append(std::to_string(r.run)).append(",");
        // Written as a signed number: seed 4294967295 gives -1 for run 0 and 0 for run 1.
        out.append(std::to_string(static_cast<std::int32_t>(s)));
        for (int w = 0; w < kWays; ++w) {
            const auto way = static_cast<Way>(w);
            out.append(",").append(std::to_string(Step(r.joins, way)));
            out.append(",").append(SweepTable::Number(Threshold(r.joins, way)));
        }
        out += '\n';
    }
    return out;
}

SweepResult::Estimate SweepThresholds::Crossing(Way way, double level) const {
    if (records_.empty() || !(level > 0.0 && level < 1.0)) return {kNaN, kNaN};
    double lo = 0.0, hi = 1.0;
    // The curve is highest at p = 1, so a level above that is never reached.
    if (Canonical(way, hi).mean < level) return {kNaN, kNaN};
    // The curve rises with p; 48 halvings leave the bracket far below any error.
    for (int i = 0; i < 48; ++i) {
        // The curve stays below level at lo and at or above it at hi. Every step evaluates
        // Canonical() over all the records.
        const double mid = 0.5 * (lo + hi);
        (Canonical(way, mid).mean < level ? lo : hi) = mid;
    }
    const double p = 0.5 * (lo + hi);
    const SweepResult::Estimate at = Canonical(way, p);
    // The slope over about a tenth of the binomial's width, so it is smooth but local.
    const double m = static_cast<double>(std::max<std::int64_t>(elements_, 1));
    // For 10000 elements at p = 0.5 the width is 0.005 and h is 0.0005. The floor of 1e-9 keeps
    // the interval from vanishing near 0 or 1, where it is also cut to the valid range and divided
    // by its actual width.
    const double h = std::max(1e-9, 0.1 * std::sqrt(p * (1.0 - p) / m));
    const double slope =
        (Canonical(way, std::min(1.0, p + h)).mean - Canonical(way, std::max(0.0, p - h)).mean) /
        (std::min(1.0, p + h) - std::max(0.0, p - h));
    return {p, slope > 0.0 ? at.se / slope : kNaN};
}

}  // namespace zorvi
