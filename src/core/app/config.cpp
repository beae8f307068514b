/*
 * Keeps one QSettings for the whole process, created on first use under the application name
 * unless setSettingsFile has already replaced it with an INI file. Settings and last folders are
 * keys under their own section prefixes, and each write is synced at once. databaseKey uses the
 * first non-empty of its three sources.
 */
#include "core/app/config.h"

#include <QSettings>
#include <memory>

namespace app {
namespace {
std::unique_ptr<QSettings>& store()
{
    static std::unique_ptr<QSettings> settings;
    return settings;
}
// The database password the delivered database is keyed with.
constexpr const char* kDefaultDatabaseKey = "pelnitorb";
}

QSettings& userSettings()
{
    auto& s = store();
    if (!s)
        s = std::make_unique<QSettings>(QStringLiteral("vardelio"), QStringLiteral("vardelio"));
    return *s;
}

void setSettingsFile(const QString& path)
{
    store() = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QString settingValue(const QString& key)
{
    return userSettings().value(QStringLiteral("Settings/") + key).toString();
}

void setSettingValue(const QString& key, const QString& value)
{
    userSettings().setValue(QStringLiteral("Settings/") + key, value);
    // sync writes the value to storage now, not when the store is destroyed.
    userSettings().sync();
}

QString lastFolder(const QString& kind)
{
    return userSettings().value(QStringLiteral("LastFolders/") + kind).toString();
}

void setLastFolder(const QString& kind, const QString& folder)
{
    userSettings().setValue(QStringLiteral("LastFolders/") + kind, folder);
    userSettings().sync();
}

QString databaseKey()
{
    const QByteArray env = qgetenv("VARDELIO_DB_KEY");
    // A variable that is set but empty falls through to the stored setting, then to the built-in
    // default.
    if (!env.isEmpty())
        return QString::fromUtf8(env);
    const QString stored = settingValue(QStringLiteral("db_key"));
    if (!stored.isEmpty())
        return stored;
    return QString::fromLatin1(kDefaultDatabaseKey);
}

} // namespace app
