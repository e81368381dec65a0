#pragma once

#include <map>
#include <vector>

#include "SettingsStore.h"

namespace zorvi {

// A settings store held in memory; it also keeps the log of writes, in order.
class MemorySettingsStore : public SettingsStore {
  public:
    std::optional<std::int32_t> ReadInt(const std::string& name) const override;
    std::optional<std::string> ReadString(const std::string& name) const override;
    void WriteInt(const std::string& name, std::int32_t value) override;
    void WriteString(const std::string& name, const std::string& value) override;

    const std::map<std::string, std::string>& Values() const { return values_; }
    const std::vector<std::string>& WriteLog() const { return writeLog_; }
    void ClearWriteLog() { writeLog_.clear(); }

  private:
    std::map<std::string, std::string> values_;
    std::vector<std::string> writeLog_;
};

}  // namespace zorvi
