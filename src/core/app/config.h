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

// The database key: the environment variable VARDELIO_DB_KEY, else the
// setting "db_key", else the program's default.
QString databaseKey();

} // namespace app
