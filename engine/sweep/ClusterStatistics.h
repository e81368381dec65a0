#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/lattice/LatticeKind.h"

namespace zorvi {

// What a cluster-statistics run measures: R realisations of one open lattice at one p,
// realisation r drawn with seed + r exactly as a run (and a sweep) with that seed draws it.
struct ClusterSettings {
    LatticeKind kind = kSquare;
    bool bonds = false;
    std::int32_t n = 0;
    double p = 0.0;
    std::int64_t runs = 0;
    std::uint32_t seed = 0;
    // The sizes the exponent tau is fitted over (bins whose middle lies within).
    double fitFrom = 16.0;
    double fitTo = 0.0;  // 0: a hundredth of the sites

    std::string Problem() const;
};

// The cluster statistics researchers use, over the realisations at one p: the cluster-size
// distribution n_s (clusters of s points per site) in bins of doubling width with errors and
// its fitted exponent tau (n_s ~ s^-tau); the correlation length from the radii of gyration,
// xi^2 = sum 2 R_s^2 s^2 n_s / sum s^2 n_s over the clusters but the largest; and the mass of
// the cluster spanning top to bottom (the largest such), for its fractal dimension over
// several sizes. Clusters are counted as the sweep counts them: open sites, or for bonds the
// points, every point a cluster of one until an open bond joins it; carpet holes are left
// out. Distances are those of the drawn layout: the square's unit grid, the triangular
// lattice's rows sqrt(3)/2 apart and shifted by half a column in turn, the honeycomb's
// columns sqrt(3)/2 and rows 3/2 apart (unit bonds).
class ClusterStatistics {
  public:
    struct Bin {
        std::uint64_t from = 0, to = 0;  // sizes from..to
        double ns = 0.0, se = 0.0;       // mean clusters per site per size in the bin
    };
    struct Result {
        std::int64_t runs = 0;
        std::int64_t sites = 0;
        std::vector<Bin> bins;
        double tau = 0.0, tauSe = 0.0;  // NaN with fewer than two bins in the range
        double fitFrom = 0.0, fitTo = 0.0;
        int fitBins = 0;
        double xi = 0.0, xiSe = 0.0;            // the correlation length (root of xi^2)
        double spanning = 0.0;                  // share of realisations that span top to bottom
        double mass = 0.0, massSe = 0.0;        // the spanning cluster's points (0 when none)
        double largest = 0.0, largestSe = 0.0;  // the largest cluster's points
    };

    explicit ClusterStatistics(const ClusterSettings& settings) : settings_(settings) {}
    // False (with Problem()) when the settings cannot run.
    bool Run(Result& result);
    const std::string& Problem() const { return problem_; }

  private:
    ClusterSettings settings_;
    std::string problem_;
};

}  // namespace zorvi
