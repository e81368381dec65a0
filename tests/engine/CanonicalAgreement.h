#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/sweep/PercolationSweep.h"
#include "engine/sweep/SweepResult.h"
#include "engine/sweep/SweepSettings.h"
#include "engine/sweep/SweepTotals.h"

namespace zorvi {

// Runs the canonical sweep of s on its threads, on one thread and split over `parts` processes:
// the three must give the same totals, and every canonical observable must agree with its
// sampled value within four of their joint standard errors.
inline void ExpectCanonicalAgreesAndSplits(SweepSettings s, int parts) {
    s.canonical = true;
    const std::size_t points = s.grid.size();
    PercolationSweep sweep(s);
    SweepTotals whole(points, true);
    ASSERT_EQ(sweep.Run(whole), PercolationSweep::Status::Done);
    s.threads = 1;
    PercolationSweep single(s);
    SweepTotals one(points, true), merged(points, true);
    ASSERT_EQ(single.Run(one), PercolationSweep::Status::Done);
    for (int k = 0; k < parts; ++k) {
        SweepTotals part(points, true);
        ASSERT_EQ(sweep.Run(part, nullptr, k, parts), PercolationSweep::Status::Done);
        merged.Merge(SweepTotals::Unpack(part.Pack(), points, true));
    }
    EXPECT_EQ(one.Pack(), whole.Pack());
    EXPECT_EQ(merged.Pack(), whole.Pack());
    ASSERT_EQ(whole.Pack().size(), SweepTotals::PackedSize(points, true));
    for (const SweepResult::Point& pt : sweep.Result(whole).points) {
        SCOPED_TRACE(testing::Message() << "p " << pt.p);
        const auto agree = [](SweepResult::Estimate a, SweepResult::Estimate b) {
            EXPECT_GT(b.se, 0.0);
            EXPECT_NEAR(a.mean, b.mean, 4.0 * std::hypot(a.se, b.se));
        };
        agree(pt.pInf, pt.canonicalPInf);
        agree(pt.meanSize, pt.canonicalMeanSize);
        agree(pt.susceptibility, pt.canonicalSusceptibility);
        agree(pt.clustersPerSite, pt.canonicalClusters);
    }
}

// The canonical values of one realisation of r are the binomial mixtures over n = 0 .. M of
// the observed states at[n] after its first n elements (largest, others, clusters and
// occupied, counted from scratch by the caller), at every p of grid.
template <typename Observed>
void ExpectCanonicalIsMixture(const SweepResult& r, const std::vector<double>& grid,
                              const std::vector<Observed>& at) {
    const double sites = static_cast<double>(r.sites);
    const std::size_t m = at.size() - 1;
    const auto mm = static_cast<long double>(m);
    for (std::size_t j = 0; j < grid.size(); ++j) {
        SCOPED_TRACE(testing::Message() << "p " << grid[j]);
        const long double p = grid[j];
        double largest = 0, others = 0, clusters = 0, rest = 0;
        for (std::size_t n = 0; n <= m; ++n) {
            const auto k = static_cast<long double>(n);
            const auto w = static_cast<double>(
                p == 0 || p == 1
                    ? ((p == 0) == (n == 0) && (p == 1) == (n == m) ? 1.0L : 0.0L)
                    : std::exp(std::lgamma(mm + 1) - std::lgamma(k + 1) - std::lgamma(mm - k + 1) +
                               k * std::log(p) + (mm - k) * std::log1p(-p)));
            largest += w * static_cast<double>(at[n].largest);
            others += w * static_cast<double>(at[n].others);
            clusters += w * static_cast<double>(at[n].clusters);
            rest += w * static_cast<double>(at[n].occupied - at[n].largest);
        }
        const SweepResult::Point& pt = r.points[j];
        EXPECT_NEAR(pt.canonicalPInf.mean * sites, largest, 1e-4);
        EXPECT_NEAR(pt.canonicalMeanSize.mean * sites, others, 1e-4 * (1.0 + others));
        EXPECT_NEAR(pt.canonicalClusters.mean * sites, clusters, 1e-4);
        EXPECT_NEAR(pt.canonicalSusceptibility.mean, rest > 0 ? others / rest : 0.0,
                    rest > 0 ? 1e-4 * (1.0 + others / rest + 1.0 / rest) : 0.0);
    }
}

}  // namespace zorvi
