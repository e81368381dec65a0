#include "QSettingsStore.h"

#include <QSettings>
#include <QStringList>
#include <memory>

namespace zorvi {

namespace {

QString Key(const std::string& name) {
    return QString::fromLatin1(QSettingsStore::kGroup) + '/' + QString::fromStdString(name);
}

std::unique_ptr<QSettings> Open() {
    return std::make_unique<QSettings>(QString::fromLatin1(QSettingsStore::kOrganisation),
                                       QString::fromLatin1(QSettingsStore::kApplication));
}

}  // namespace

std::optional<std::int32_t> QSettingsStore::ReadInt(const std::string& name) const {
    const QVariant v = Open()->value(Key(name));
    if (!v.isValid()) return std::nullopt;
    bool ok = false;
    const int i = v.toString().trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return i;
}

std::optional<std::string> QSettingsStore::ReadString(const std::string& name) const {
    const QVariant v = Open()->value(Key(name));
    if (!v.isValid()) return std::nullopt;
    return v.toString().toStdString();
}

void QSettingsStore::WriteInt(const std::string& name, std::int32_t value) {
    auto s = Open();
    s->setValue(Key(name), value);
    s->sync();
}

void QSettingsStore::WriteString(const std::string& name, const std::string& value) {
    auto s = Open();
    s->setValue(Key(name), QString::fromStdString(value));
    s->sync();
}

QStringList QSettingsStore::RecentFiles() const {
    auto s = Open();
    QStringList files;
    for (int i = 1; i <= kRecentFiles; ++i) {
        const QString f = s->value(QStringLiteral("Recent File List/File%1").arg(i)).toString();
        if (!f.isEmpty()) files << f;
    }
    return files;
}

void QSettingsStore::SetRecentFiles(const QStringList& files) {
    auto s = Open();
    for (int i = 1; i <= kRecentFiles; ++i) {
        const QString key = QStringLiteral("Recent File List/File%1").arg(i);
        if (i <= files.size())
            s->setValue(key, files[i - 1]);
        else
            s->remove(key);
    }
    s->sync();
}

}  // namespace zorvi
