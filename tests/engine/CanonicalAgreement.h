#pragma once

#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace zorvi
