#pragma once

#include <cstdint>
#include <vector>

namespace zorvi {

// The averages of a sweep: every observable with its standard error at each p, and the
// threshold estimated from the p at which each realisation first spans top to bottom.
struct SweepResult {
    struct Estimate {
        double mean = 0.0;
        double se = 0.0;  // standard error of the mean; NaN for a single realisation
    };
    struct Point {
        double p = 0.0;
        Estimate spanTb;  // one cluster joins row 0 and the top row
        Estimate spanLr;  // one cluster joins the first and the last column
        Estimate spanAny;
        Estimate spanBoth;
        Estimate pInf;             // largest cluster / sites
        Estimate meanSize;         // sum of s^2 over the other clusters / sites
        Estimate clustersPerSite;  // clusters / sites
        // The mean size of the other clusters, S = sum of s^2 / sum of s over all clusters but
        // the largest (the ratio of the two means). Not mean_size, which divides by the sites.
        Estimate susceptibility;
        // On the torus: a cluster wraps horizontally, vertically, either way, both ways, one
        // given way only (the mean of horizontally only and vertically only).
        Estimate wrapH, wrapV, wrapEither, wrapBoth, wrapOne;
        // The canonical probabilities of spanning top-bottom, left-right, either, both (on the
        // torus: wrapping vertically, horizontally, either way, both ways) from the
        // realisations' own thresholds; filled only when asked for.
        Estimate canonicalTb, canonicalLr, canonicalAny, canonicalBoth;
        // The canonical p_inf, mean_size, susceptibility and clusters per site (when asked
        // for): every realisation's own values at each number of open elements, averaged with
        // the binomial weights of p.
        Estimate canonicalPInf, canonicalMeanSize, canonicalSusceptibility, canonicalClusters;
    };
    struct Threshold {
        double mean = 0.0;
        double stddev = 0.0;  // of the single realisations; NaN for one
        double lo = 0.0;      // 95 % interval of the mean (Student's t)
        double hi = 0.0;
    };

    std::int64_t runs = 0;
    bool periodic = false;  // the lattice closed into a torus: wrapping instead of spanning
    // Sites that take part (for bonds: the points); carpet holes are left out.
    std::int64_t sites = 0;
    std::vector<Point> points;
    Threshold threshold;
};

}  // namespace zorvi
