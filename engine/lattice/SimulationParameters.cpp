#include "SimulationParameters.h"

namespace zorvi {

void SimulationParameters::Load(const SettingsStore& store) {
    Size.ReadIntSetting(store, 25);
    Mode.ReadIntSetting(store, 1);
    Prob.ReadRealSetting(store, 0.5);
    LatticeType.ReadIntSetting(store, 0);
    FixedSeed.ReadIntSetting(store, 0);
    Seed.ReadIntSetting(store, 0);
    // A hand-edited store must not hang or crash a run: out-of-range values fall back.
    if (!ValidSize(Size.value.i)) Size.SetInt(25);
    if (Mode.value.i != 0 && Mode.value.i != 1) Mode.SetInt(1);
    if (!ValidKind(LatticeType.value.i)) LatticeType.SetInt(0);
    if (FixedSeed.value.i != 0 && FixedSeed.value.i != 1) FixedSeed.SetInt(0);
    if (!ValidProb(Prob.Real())) {
        Prob.value.d = 0.5;
        Prob.text = ProfileSetting::FormatReal(0.5);
    }
}

}  // namespace zorvi
