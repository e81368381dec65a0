#include <gtest/gtest.h>

#include <cmath>

#include "engine/sweep/ClusterStatistics.h"
#include "engine/sweep/PercolationSweep.h"

using namespace zorvi;

namespace {

ClusterSettings Settings(LatticeKind kind, int n, bool bonds, double p, std::int64_t runs,
                         std::uint32_t seed) {
    ClusterSettings s;
    s.kind = kind;
    s.n = n;
    s.bonds = bonds;
    s.p = p;
    s.runs = runs;
    s.seed = seed;
    return s;
}

}  // namespace

// The same realisations as the sweep's: the clusters counted in the bins, the largest cluster
// and the share that spans are the sweep's clusters per site, P-infinity and span_tb at p.
TEST(ClusterStatistics, CountsAreTheSweepsAtTheSameP) {
    struct Case {
        LatticeKind kind;
        int n;
        bool bonds;
        double p;
    } cases[] = {
        {kSquare, 20, false, 0.59}, {kSquare, 17, true, 0.5},      {kCarpet, 27, false, 0.7},
        {kCarpet, 9, true, 0.6},    {kTriangular, 15, false, 0.5}, {kHoneycomb, 12, true, 0.65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " bonds " << c.bonds);
        ClusterStatistics stats(Settings(c.kind, c.n, c.bonds, c.p, 30, 9));
        ClusterStatistics::Result r;
        ASSERT_TRUE(stats.Run(r)) << stats.Problem();
        SweepSettings s;
        s.kind = c.kind;
        s.n = c.n;
        s.bonds = c.bonds;
        s.runs = 30;
        s.seed = 9;
        s.grid = {c.p};
        s.threads = 1;
        PercolationSweep sweep(s);
        SweepResult sr;
        ASSERT_EQ(sweep.Run(sr), PercolationSweep::Status::Done);
        ASSERT_EQ(r.sites, sr.sites);
        double clusters = 0.0;
        for (const auto& bin : r.bins)
            clusters += bin.ns * static_cast<double>(bin.to - bin.from + 1);
        EXPECT_NEAR(clusters, sr.points[0].clustersPerSite.mean, 1e-12);
        EXPECT_NEAR(r.largest / static_cast<double>(r.sites), sr.points[0].pInf.mean, 1e-12);
        EXPECT_DOUBLE_EQ(r.spanning, sr.points[0].spanTb.mean);
        EXPECT_LE(r.mass, r.largest);
        EXPECT_GT(r.xi, 0.0);
    }
}

TEST(ClusterStatistics, SmallCasesAndExponents) {
    // All open: one cluster of four points, the largest, so no cluster is left for xi.
    ClusterStatistics::Result r;
    ASSERT_TRUE(ClusterStatistics(Settings(kSquare, 1, false, 1.0, 3, 1)).Run(r));
    ASSERT_EQ(r.bins.size(), 1u);
    EXPECT_EQ(r.bins[0].from, 4u);
    EXPECT_DOUBLE_EQ(r.bins[0].ns, 0.25 / 4.0);
    EXPECT_EQ(r.mass, 4.0);
    EXPECT_EQ(r.spanning, 1.0);
    EXPECT_EQ(r.xi, 0.0);
    // No bond open: every point alone, at no distance from itself.
    ASSERT_TRUE(ClusterStatistics(Settings(kTriangular, 5, true, 0.0, 2, 1)).Run(r));
    ASSERT_EQ(r.bins.size(), 1u);
    EXPECT_DOUBLE_EQ(r.bins[0].ns, 1.0);
    EXPECT_EQ(r.xi, 0.0);
    EXPECT_EQ(r.spanning, 0.0);
    // At p_c n_s falls as s^-187/91 over the default range (sizes 16 to a hundredth of the
    // sites), and the correlation length is of the order of the lattice.
    ClusterSettings pc = Settings(kSquare, 127, false, 0.59274621, 60, 3);
    ASSERT_TRUE(ClusterStatistics(pc).Run(r));
    EXPECT_NEAR(r.tau, 187.0 / 91.0, 0.15);
    EXPECT_EQ(r.fitBins, 3);
    EXPECT_GT(r.xi, 5.0);
    EXPECT_LT(r.xi, 128.0);
    // Below p_c the correlation length is short.
    ASSERT_TRUE(ClusterStatistics(Settings(kSquare, 127, false, 0.4, 20, 3)).Run(r));
    EXPECT_LT(r.xi, 5.0);
    EXPECT_GT(r.xi, 0.5);

    ClusterStatistics bad(Settings(kSquare, 0, false, 0.5, 2, 1));
    EXPECT_FALSE(bad.Run(r));
    EXPECT_NE(bad.Problem().find("size"), std::string::npos);
    ClusterSettings range = Settings(kSquare, 8, false, 0.5, 2, 1);
    range.fitTo = 4;
    EXPECT_FALSE(ClusterStatistics(range).Run(r));
}
