#pragma once

#include "LatticeKind.h"
#include "Percolation.h"
#include "engine/system/ProfileSetting.h"

namespace zorvi {

inline constexpr std::int32_t kMinSize = 1;
inline constexpr std::int32_t kMaxSize = 10000;

// The four simulation parameters and the seed choice, persisted under their own names.
struct SimulationParameters {
    ProfileSetting Size{"Size"};
    ProfileSetting Mode{"Mode"};  // read and written through Elements() and SetElements()
    ProfileSetting Prob{"Prob"};
    ProfileSetting LatticeType{"LatticeType"};
    // Every run takes Seed when FixedSeed is 1, a seed from the clock when it is 0.
    ProfileSetting FixedSeed{"FixedSeed"};
    ProfileSetting Seed{"Seed"};

    // Reads all four; values the program cannot use fall back to their defaults.
    void Load(const SettingsStore& store);

    Percolation Elements() const { return PercolationFromStored(Mode.Int()); }
    void SetElements(Percolation p) { Mode.SetInt(StoredPercolation(p)); }
    bool IsBond() const { return Elements() == Percolation::Bond; }
    double P() const { return Prob.Real(); }
    std::int32_t N() const { return Size.Int(); }
    LatticeKind Kind() const { return static_cast<LatticeKind>(LatticeType.Int()); }
    bool SeedFixed() const { return FixedSeed.Int() == 1; }
    std::uint32_t FixedSeedValue() const { return static_cast<std::uint32_t>(Seed.Int()); }

    static bool ValidSize(std::int64_t n) { return n >= kMinSize && n <= kMaxSize; }
    static bool ValidKind(std::int64_t k) { return IsLatticeKind(k); }
    // Finite and within [0, 1]; NaN fails the comparisons.
    static bool ValidProb(double p) { return p >= 0.0 && p <= 1.0; }
};

}  // namespace zorvi
