#include "MemorySettingsStore.h"

#include <charconv>

namespace zorvi {

std::optional<std::int32_t> MemorySettingsStore::ReadInt(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    std::int32_t v = 0;
    const auto& s = it->second;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<std::string> MemorySettingsStore::ReadString(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemorySettingsStore::WriteInt(const std::string& name, std::int32_t value) {
    values_[name] = std::to_string(value);
    writeLog_.push_back(name);
}

void MemorySettingsStore::WriteString(const std::string& name, const std::string& value) {
    values_[name] = value;
    writeLog_.push_back(name);
}

}  // namespace zorvi
