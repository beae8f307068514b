#pragma once

#include <QString>

class QSettings;

namespace app {

// The per-user settings store: application "vardelio", section "Settings".
// Tests point it at a private file with setSettingsFile().
QSettings& userSettings();
void setSettingsFile(const QString& path);

QString settingValue(const QString& key);
void setSettingValue(const QString& key, const QString& value);

// The folder the user last chose a file of one kind from ("templates",
// "logo", "workbooks"), kept in the section "LastFolders" beside the
// settings; empty text when none is kept.
QString lastFolder(const QString& kind);
void setLastFolder(const QString& kind, const QString& folder);

// The database key: the environment variable VARDELIO_DB_KEY, else the
// setting "db_key", else the program's default.
QString databaseKey();

} // namespace app
