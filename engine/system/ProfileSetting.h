#pragma once

#include <cstdint>
#include <string>

namespace zorvi {

class SettingsStore;

// One named value persisted in the "Settings" section: an integer, or a real that is
// stored as its "%f" text (so a real survives a restart only to six decimals).
struct ProfileSetting {
    std::string name;
    int isReal = 0;
    union Value {
        std::int32_t i;
        double d;
    } value{0};
    std::string text;

    ProfileSetting() = default;
    explicit ProfileSetting(std::string n) : name(std::move(n)) {}

    std::int32_t Int() const { return isReal ? static_cast<std::int32_t>(value.d) : value.i; }
    double Real() const { return isReal ? value.d : value.i; }
    void SetInt(std::int32_t v) {
        isReal = 0;
        value.i = v;
    }

    // value = the stored integer, or def when the store has none.
    void ReadIntSetting(const SettingsStore& store, std::int32_t def);
    // text = the stored string, or def formatted with "%f"; value = the number at its start.
    void ReadRealSetting(const SettingsStore& store, double def);
    void WriteSetting(SettingsStore& store) const;
    // Takes x when it differs from the value held, writes it, and says whether it did.
    bool SetReal(SettingsStore* store, double x);

    static std::string FormatReal(double x);
    // The decimal number at the start of text after white space, or 0.0 (strtod rules).
    static double ParseLeadingReal(const std::string& text);
};

}  // namespace zorvi
