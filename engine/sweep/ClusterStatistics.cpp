/*
 * Draws the realisations one after another, joins their open elements into clusters with a
 * union-find, and reduces each realisation to a few numbers that go into running sums. Every root
 * carries its cluster's size, coordinate sums and edge flags, so one pass over the roots yields
 * sizes, radii and spanning. After the last realisation the sums become means with errors, a
 * fitted exponent and a correlation length. The per-point arrays are allocated once and reset at
 * the start of each realisation.
 */
#include "ClusterStatistics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

#include "SweepLattice.h"
#include "engine/lattice/Lattice.h"
#include "engine/lattice/LatticeTraits.h"
#include "engine/lattice/RandomSource.h"
#include "engine/lattice/SimulationParameters.h"
#include "engine/system/MemoryProbe.h"

namespace zorvi {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// One bin for each possible bit width of a 64-bit cluster size.
constexpr int kBins = 64;

struct Sums {
    double sum = 0.0, squares = 0.0;
    void Add(double v) {
        sum += v;
        squares += v * v;
    }
    double Mean(double n) const { return sum / n; }
    // Standard error of the mean from the sample variance. The values 1 and 3 give sum 4 and
    // squares 10, so a variance of (10 - 8) / 1 = 2 and an error of sqrt(2 / 2) = 1. The max
    // catches a difference that rounding pushes just below zero.
    double Se(double n) const {
        if (n < 2) return kNaN;
        const double var = std::max(0.0, (squares - sum * sum / n) / (n - 1.0));
        return std::sqrt(var / n);
    }
};

}  // namespace

// An empty string means the settings can run. The tests on p and fitFrom are written as negations
// so that NaN fails them too.
std::string ClusterSettings::Problem() const {
    if (!IsLatticeKind(kind)) return "unknown lattice";
    if (n < kMinSize || n > kMaxSize)
        return "the size must be from " + std::to_string(kMinSize) + " to " +
               std::to_string(kMaxSize);
    if (!(p >= 0.0 && p <= 1.0)) return "p must lie from 0 to 1";
    if (runs < 1 || runs > 1000000000) return "the number of realisations must be from 1 to 10^9";
    if (!(fitFrom >= 1.0) || fitTo < 0.0 || (fitTo > 0.0 && fitTo <= fitFrom))
        return "the fit range needs 1 <= from < to";
    return {};
}

bool ClusterStatistics::Run(Result& result) {
    problem_ = settings_.Problem();
    if (!problem_.empty()) return false;
    const SweepLattice lattice(settings_.kind, settings_.n, settings_.bonds);
    const auto points = static_cast<std::size_t>(lattice.Points());
    const auto elements = static_cast<std::size_t>(lattice.Elements());
    // A parent and a size per point, five sums per point for the radii, the words.
    const std::uint64_t bytes = points * (4 + 8 + 5 * 8) + elements * 4;
    if (bytes > MemoryProbe::BudgetBytes()) {
        problem_ =
            "not enough memory for one realisation (" + std::to_string(bytes / 1048576) + " MiB)";
        return false;
    }
    // Where every point is drawn.
    std::vector<double> rowShift(static_cast<std::size_t>(settings_.n) + 1, 0.0);
    const LatticeTraits& traits = TraitsOf(settings_.kind);
    double sx = 1.0, sy = 1.0;
    if (settings_.kind == kTriangular) {
        sy = std::sqrt(3.0) / 2.0;
        for (std::int32_t y = 0; y < settings_.n; ++y) {
            const RowLinks& links = traits.Above(y);
            double dx = 0.0;
            // The mean column step of a row's upward links is taken out of the next row's
            // position. If the links of a site led 0 and 1 columns on, the mean would be 1/2 and
            // the next row would move by -1/2, so that the links lean equally to both sides.
            for (std::int32_t j = 0; j < links.period; ++j) dx += links.Upper(j) - links.Lower(j);
            rowShift[static_cast<std::size_t>(y) + 1] =
                rowShift[static_cast<std::size_t>(y)] - dx / links.period;
        }
    } else if (settings_.kind == kHoneycomb) {
        sx = std::sqrt(3.0) / 2.0;
        sy = 1.5;
    }

    // An element is open when its random word is at most this limit. The 32-bit word is widened to
    // a signed 64-bit number in the comparison.
    const std::int64_t limit = Lattice::OpenLimit(settings_.p);
    const bool holes = lattice.HasHoles();
    const double sites = static_cast<double>(lattice.Sites());
    std::vector<std::uint32_t> words(elements), parent(points);
    std::vector<std::uint64_t> size(points);
    std::vector<double> mx(points), my(points), mxx(points), myy(points);
    std::vector<std::uint8_t> edges(points);
    std::vector<bool> member(points);
    std::vector<Sums> bins(kBins);
    Sums mass, largest, a, b;
    double ab = 0.0;
    std::int64_t spanning = 0;
    // Two passes: the first finds the root, the second points every node on the path straight at
    // it. The exchange stores the root and hands back the old parent, which is the next node to
    // visit.
    auto find = [&](std::uint32_t i) {
        std::uint32_t r = i;
        while (parent[r] != r) r = parent[r];
        while (parent[i] != r) i = std::exchange(parent[i], r);
        return r;
    };
    // The larger cluster's root survives, which keeps the paths short. Everything held per cluster
    // is additive or a union of flags, so folding v into u is enough; from then on the values at v
    // are stale and only those at roots count.
    auto join = [&](std::uint32_t u, std::uint32_t v) {
        u = find(u);
        v = find(v);
        if (u == v) return;
        if (size[u] < size[v]) std::swap(u, v);
        parent[v] = u;
        size[u] += size[v];
        mx[u] += mx[v];
        my[u] += my[v];
        mxx[u] += mxx[v];
        myy[u] += myy[v];
        edges[u] |= edges[v];
    };
    for (std::int64_t r = 0; r < settings_.runs; ++r) {
        RandomSource random;
        // The seed depends on r alone, so any realisation can be drawn again without those before
        // it.
        random.Seed(static_cast<std::uint32_t>(settings_.seed + static_cast<std::uint64_t>(r)));
        random.Fill(words.data(), words.size());
        for (std::uint32_t i = 0; i < points; ++i) {
            const SweepLattice::Place at = lattice.PlaceOf(i);
            const double x = (at.x + rowShift[at.y]) * sx, y = at.y * sy;
            parent[i] = i;
            size[i] = 1;
            mx[i] = x;
            my[i] = y;
            mxx[i] = x * x;
            myy[i] = y * y;
            edges[i] = lattice.EdgeFlags(at);
            // For sites, element i is point i and must be open and no hole; for bonds every point
            // outside a hole is a member, even when no open bond reaches it.
            member[i] = lattice.Bonds() ? !lattice.IsHolePoint(i)
                                        : !(holes && lattice.IsHole(i)) && words[i] <= limit;
        }
        for (std::uint32_t e = 0; e < elements; ++e) {
            if ((holes && lattice.IsHole(e)) || words[e] > limit) continue;
            if (lattice.Bonds()) {
                std::uint32_t u = 0, v = 0;
                lattice.BondEnds(e, u, v);
                join(u, v);
            } else {
                // A pair of open neighbours may come up from both ends; the second join finds
                // equal roots and returns, so sizes are not counted twice.
                lattice.ForEachNeighbour(e, lattice.PlaceOf(e), [&](std::uint32_t nb) {
                    if (member[nb]) join(e, nb);
                });
            }
        }
        std::vector<double> count(kBins, 0.0);
        std::uint64_t big = 0, span = 0;
        std::uint32_t bigRoot = 0;
        for (std::uint32_t i = 0; i < points; ++i)
            if (member[i] && parent[i] == i) {
                // On equal sizes the root with the lowest index stays, so exactly one cluster is
                // left out of the correlation length below.
                if (size[i] > big) big = size[i], bigRoot = i;
                constexpr std::uint8_t kTb = SweepLattice::kBottom | SweepLattice::kTop;
                if ((edges[i] & kTb) == kTb) span = std::max(span, size[i]);
            }
        double twoR2s2 = 0.0, s2 = 0.0;
        for (std::uint32_t i = 0; i < points; ++i) {
            if (!member[i] || parent[i] != i) continue;
            const std::uint64_t s = size[i];
            // A cluster of 5 points has bit width 3 and goes into bin 2, which holds sizes 4 to 7.
            count[static_cast<std::size_t>(std::bit_width(s) - 1)] += 1.0;
            // The largest cluster is counted in its bin but kept out of the radius sums.
            if (i == bigRoot) continue;
            const double ds = static_cast<double>(s);
            const double cx = mx[i] / ds, cy = my[i] / ds;
            // The squared radius is the mean square of the coordinates less the square of their
            // mean. Two points one unit apart give 1/2 - 1/4 = 1/4 and add 2 * 1/4 * 4 = 2 to
            // twoR2s2 and 4 to s2. A single point should give 0, and the max keeps rounding from
            // making it negative.
            const double r2 = std::max(0.0, mxx[i] / ds - cx * cx + myy[i] / ds - cy * cy);
            twoR2s2 += 2.0 * r2 * ds * ds;
            s2 += ds * ds;
        }
        // Empty bins are added as zeros too, so that means and errors refer to all realisations.
        for (std::size_t k = 0; k < kBins; ++k) bins[k].Add(count[k] / sites);
        a.Add(twoR2s2);
        b.Add(s2);
        ab += twoR2s2 * s2;
        // A realisation that does not span adds 0, so the mean mass is over all realisations, not
        // just the spanning ones.
        mass.Add(static_cast<double>(span));
        largest.Add(static_cast<double>(big));
        spanning += span > 0;
    }

    const double runs = static_cast<double>(settings_.runs);
    result = {};
    result.runs = settings_.runs;
    result.sites = lattice.Sites();
    result.fitFrom = settings_.fitFrom;
    result.fitTo = settings_.fitTo > 0.0 ? settings_.fitTo : sites / 100.0;
    // Weighted least squares of log n_s against log s over the bins in the range.
    double sw = 0, swx = 0, swy = 0, swxx = 0, swxy = 0;
    for (int k = 0; k < kBins; ++k) {
        const Sums& s = bins[static_cast<std::size_t>(k)];
        if (s.sum <= 0.0) continue;
        Bin bin;
        bin.from = std::uint64_t{1} << k;
        bin.to = (std::uint64_t{1} << (k + 1)) - 1;
        const double width = static_cast<double>(bin.to - bin.from + 1);
        bin.ns = s.Mean(runs) / width;
        bin.se = s.Se(runs) / width;
        result.bins.push_back(bin);
        // The geometric middle suits the logarithmic axis: sizes 8 to 15 have their middle at
        // sqrt(120), about 10.95.
        const double middle =
            std::sqrt(static_cast<double>(bin.from) * static_cast<double>(bin.to));
        // The bin is already in the result; this only keeps it out of the fit. A zero error would
        // give an infinite weight, and with a single realisation every error is NaN, so no bin is
        // fitted and tau becomes NaN.
        if (middle < result.fitFrom || middle > result.fitTo || !(bin.se > 0.0)) continue;
        // The error of a logarithm is the relative error of its argument, so e is se / ns.
        const double x = std::log(middle), y = std::log(bin.ns), e = bin.se / bin.ns;
        const double w = 1.0 / (e * e);
        sw += w;
        swx += w * x;
        swy += w * y;
        swxx += w * x * x;
        swxy += w * x * y;
        ++result.fitBins;
    }
    const double det = sw * swxx - swx * swx;
    if (result.fitBins >= 2 && det > 0.0) {
        // The slope of log n_s is -tau, hence the sign. A positive det needs at least two
        // different middles.
        result.tau = -(sw * swxy - swx * swy) / det;
        result.tauSe = std::sqrt(sw / det);
    } else {
        result.tau = result.tauSe = kNaN;
    }
    // xi^2 as the ratio of two means, its error by the delta method.
    if (b.sum > 0.0) {
        const double xi2 = a.sum / b.sum;
        result.xi = std::sqrt(xi2);
        if (settings_.runs > 1) {
            const double ma = a.sum / runs, mb = b.sum / runs;
            const double vaa = (a.squares - a.sum * ma) / (runs - 1.0);
            const double vbb = (b.squares - b.sum * mb) / (runs - 1.0);
            const double vab = (ab - a.sum * mb) / (runs - 1.0);
            // Both sums come from the same clusters and vary together, so their covariance is
            // taken off; leaving it out would misstate the error.
            const double v = std::max(0.0, vaa - 2.0 * xi2 * vab + xi2 * xi2 * vbb);
            const double xi2Se = std::sqrt(v / runs) / mb;
            // Since xi is the root of xi2, its error is that of xi2 divided by 2 xi.
            result.xiSe = result.xi > 0.0 ? xi2Se / (2.0 * result.xi) : kNaN;
        } else {
            result.xiSe = kNaN;
        }
    }
    result.spanning = static_cast<double>(spanning) / runs;
    result.mass = mass.Mean(runs);
    result.massSe = mass.Se(runs);
    result.largest = largest.Mean(runs);
    result.largestSe = largest.Se(runs);
    return true;
}

}  // namespace zorvi
