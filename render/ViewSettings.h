#pragma once

#include <array>
#include <cstdint>

#include "Emphasis.h"
#include "RenderTypes.h"
#include "engine/system/ProfileSetting.h"

namespace zorvi {

class SettingsStore;

// The view's fixed, ordered table of eleven integer settings. Copyable: the
// dialogs, bars and the option window edit a copy and hand it to the view's apply operation.
class ViewSettings {
  public:
    enum Index {
        kViewMode = 0,
        kUnitLength,
        kBMPFixedUnit,
        kBMP_x,
        kBMP_y,
        kColorMode,
        kAutoSave,
        kAutoSaveType,
        kDrawDual,
        kShowProbability,
        kShowProbabilityFactor,
        kCount
    };

    // The eleven names in table order, every value at its default.
    ViewSettings();

    // Reads every entry in table order, the default where the store has none. The numbers are
    // brought into the ranges the editors accept: UnitLength 1 to 1000 (below 1 the
    // enlargement search never ends), ShowProbabilityFactor 0 to 1000, BMP_x and BMP_y 5 to
    // 10000.
    void Load(const SettingsStore& store);

    ProfileSetting& operator[](int i) { return items_[static_cast<std::size_t>(i)]; }
    const ProfileSetting& operator[](int i) const { return items_[static_cast<std::size_t>(i)]; }
    int Value(Index i) const { return (*this)[i].Int(); }
    void Set(Index i, int v) { (*this)[i].SetInt(v); }
    // WriteSetting for one entry.
    void Write(Index i, SettingsStore& store) const;

    ViewMode View() const { return ViewModeFromStored(Value(kViewMode)); }
    int UnitLength() const { return Value(kUnitLength); }
    int BMPFixedUnit() const { return Value(kBMPFixedUnit); }
    int BMP_x() const { return Value(kBMP_x); }
    int BMP_y() const { return Value(kBMP_y); }
    ColourMode Colours() const { return ColourModeFromStored(Value(kColorMode)); }
    int AutoSave() const { return Value(kAutoSave); }
    std::optional<ImageType> AutoSaveImage() const {
        return ImageTypeFromStored(Value(kAutoSaveType));
    }
    int DrawDual() const { return Value(kDrawDual); }
    int ShowProbability() const { return Value(kShowProbability); }
    int ShowProbabilityFactor() const { return Value(kShowProbabilityFactor); }

    // The comparison of ApplyViewSettings: every value of edited
    // that differs from this table is stored here and written to store at once, in the
    // order DrawDual, ColorMode, ShowProbability, ShowProbabilityFactor, UnitLength,
    // ViewMode (flagged), then BMPFixedUnit, BMP_x, BMP_y, AutoSave, AutoSaveType
    // (unflagged). Returns CHG_DRAWING | CHG_VIEW_MODE | CHG_COLOR_MODE, plus CHG_VIEW_ANY
    // when any of those is set.
    int ApplyFrom(const ViewSettings& edited, SettingsStore& store);

    static const char* Name(Index i);
    static std::int32_t Default(Index i);

    // The clusters pictures single out. Not a stored setting: the view sets it, and every copy
    // (prints, exports) draws with it.
    Emphasis emphasis;

  private:
    std::array<ProfileSetting, kCount> items_;
};

}  // namespace zorvi
