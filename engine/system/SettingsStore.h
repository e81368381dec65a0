#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zorvi {

// The per-user settings section "Settings". The desktop program implements it over
// QSettings; tests and the command line use MemorySettingsStore.
class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    virtual std::optional<std::int32_t> ReadInt(const std::string& name) const = 0;
    virtual std::optional<std::string> ReadString(const std::string& name) const = 0;
    virtual void WriteInt(const std::string& name, std::int32_t value) = 0;
    virtual void WriteString(const std::string& name, const std::string& value) = 0;
};

}  // namespace zorvi
