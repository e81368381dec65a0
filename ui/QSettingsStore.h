#pragma once

#include <QString>

#include "engine/system/SettingsStore.h"
#include "ui/dialogs/ProgramTexts.h"

namespace zorvi {

// The per-user settings of the desktop program: QSettings for organisation "ramik" and
// application "vaveduzu zudavu", group "Settings". Every write reaches the file at once.
class QSettingsStore : public SettingsStore {
  public:
    static constexpr const char* kOrganisation = program_texts::kOrganisationName;
    static constexpr const char* kApplication = program_texts::kApplicationName;
    static constexpr const char* kGroup = "Settings";

    std::optional<std::int32_t> ReadInt(const std::string& name) const override;
    std::optional<std::string> ReadString(const std::string& name) const override;
    void WriteInt(const std::string& name, std::int32_t value) override;
    void WriteString(const std::string& name, const std::string& value) override;

    // The recent-file list, newest first, at most kRecentFiles entries.
    static constexpr int kRecentFiles = 4;
    QStringList RecentFiles() const;
    void SetRecentFiles(const QStringList& files);
};

}  // namespace zorvi
