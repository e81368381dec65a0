/*
 * Converts one named setting between its typed value and what the store holds, keeping a real's
 * text and number in step so that WriteSetting can save either kind.
 */
#include "ProfileSetting.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "SettingsStore.h"

namespace zorvi {

std::string ProfileSetting::FormatReal(double x) {
    // The largest double needs 318 bytes: sign, 309 digits, point, six decimals and the
    // terminator.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%f", x);
    return buf;
}

double ProfileSetting::ParseLeadingReal(const std::string& text) {
    // The settings always use the C locale's decimal point.
    const char* begin = text.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    return end == begin ? 0.0 : v;
}

void ProfileSetting::ReadIntSetting(const SettingsStore& store, std::int32_t def) {
    isReal = 0;
    value.i = store.ReadInt(name).value_or(def);
}

void ProfileSetting::ReadRealSetting(const SettingsStore& store, double def) {
    text = store.ReadString(name).value_or(FormatReal(def));
    isReal = 1;
    // Parsing the text back rounds def too: 0.1234567 becomes 0.123457.
    value.d = ParseLeadingReal(text);
}

void ProfileSetting::WriteSetting(SettingsStore& store) const {
    if (isReal == 0)
        store.WriteInt(name, value.i);
    else
        store.WriteString(name, text);
}

bool ProfileSetting::SetReal(SettingsStore* store, double x) {
    // A NaN never equals value.d, so it is written every time.
    if (isReal && x == value.d) return false;
    value.d = x;
    text = FormatReal(x);
    isReal = 1;
    if (store) WriteSetting(*store);
    return true;
}

}  // namespace zorvi
