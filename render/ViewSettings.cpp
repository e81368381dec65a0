#include "ViewSettings.h"

#include <algorithm>
#include <limits>

#include "engine/document/ChangeFlags.h"
#include "engine/system/SettingsStore.h"

namespace zorvi {

namespace {

constexpr std::int32_t kAny = std::numeric_limits<std::int32_t>::max();

// A number read from the settings is brought into the widest range any of the program's
// editors accepts (the option window's page for the unit length and the factor, the image
// options for the size), so a value edited by hand cannot ask for gigabytes of picture.
struct Entry {
    const char* name;
    std::int32_t def;
    std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    std::int32_t hi = kAny;
};

constexpr Entry kTable[ViewSettings::kCount] = {
    {"ViewMode", 0},
    {"UnitLength", 10, 1, 1000},
    {"BMPFixedUnit", 0},
    {"BMP_x", 1024, 5, 10000},
    {"BMP_y", 768, 5, 10000},
    {"ColorMode", 2},
    {"AutoSave", 0},
    {"AutoSaveType", 1},
    {"DrawDual", 0},
    {"ShowProbability", 0},
    {"ShowProbabilityFactor", 1, 0, 1000},
};

}  // namespace

const char* ViewSettings::Name(Index i) {
    return kTable[i].name;
}
std::int32_t ViewSettings::Default(Index i) {
    return kTable[i].def;
}

ViewSettings::ViewSettings() {
    for (int i = 0; i < kCount; ++i) {
        ProfileSetting& s = (*this)[i];
        s.name = kTable[i].name;
        s.SetInt(kTable[i].def);
    }
}

void ViewSettings::Load(const SettingsStore& store) {
    for (int i = 0; i < kCount; ++i) {
        ProfileSetting& s = (*this)[i];
        s.ReadIntSetting(store, kTable[i].def);
        s.SetInt(std::clamp(s.Int(), kTable[i].lo, kTable[i].hi));
    }
}

void ViewSettings::Write(Index i, SettingsStore& store) const {
    (*this)[i].WriteSetting(store);
}

int ViewSettings::ApplyFrom(const ViewSettings& edited, SettingsStore& store) {
    int flags = 0;
    auto take = [&](Index i, int flag) {
        if (edited.Value(i) == Value(i)) return;
        Set(i, edited.Value(i));
        Write(i, store);
        flags |= flag;
    };
    take(kDrawDual, CHG_DRAWING);
    take(kColorMode, CHG_COLOR_MODE);
    take(kShowProbability, CHG_DRAWING);
    take(kShowProbabilityFactor, CHG_DRAWING);
    take(kUnitLength, CHG_DRAWING);
    take(kViewMode, CHG_VIEW_MODE);
    if (flags != 0) flags |= CHG_VIEW_ANY;
    take(kBMPFixedUnit, 0);
    take(kBMP_x, 0);
    take(kBMP_y, 0);
    take(kAutoSave, 0);
    take(kAutoSaveType, 0);
    return flags;
}

}  // namespace zorvi
