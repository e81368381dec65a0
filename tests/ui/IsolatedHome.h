#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

// A temporary home folder for one test: the settings file, the pictures folder and the
// documents folder all land inside it, never in the user's own.
class IsolatedHome {
  public:
    IsolatedHome() {
        if (!dir_.isValid()) return;
        qputenv("HOME", dir_.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", ConfigPath().toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, ConfigPath());
    }

    bool Valid() const { return dir_.isValid(); }
    QString Path() const { return dir_.path(); }
    QString FilePath(const QString& name) const { return dir_.filePath(name); }
    QString SettingsFile() const {
        return ConfigPath() + QStringLiteral("/ramik/vaveduzu zudavu.conf");
    }

  private:
    QString ConfigPath() const { return dir_.path() + QStringLiteral("/config"); }

    QTemporaryDir dir_;
};
