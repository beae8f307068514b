#pragma once
// A temporary program folder holding a freshly delivered database, a private
// settings file and a session over it, for tests.

#include "app/application.h"
#include "app/config.h"
#include "db/database.h"
#include "db/schema.h"
#include "db/session.h"
#include "platform/office/show_document.h"
#include "ui/window_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace testing {

// A session with the registry of its windows beside it, as the program holds
// them. The windows go before the session.
class AppSession : public db::Session
{
public:
    using db::Session::Session;
    ui::WindowRegistry& windows() { return m_windows; }

private:
    ui::WindowRegistry m_windows { *this };
};

inline const QString kAdminName = QStringLiteral("admin");
inline const QString kAdminPassword = QStringLiteral("secret-1");

class ProgramFolder
{
public:
    // Creates data_folder/vardelio.db with the delivered contents and points the
    // per-user settings at a file inside the folder.
    explicit ProgramFolder(bool createDatabase = true)
    {
        // As a start of the program does: what test runs that were killed left
        // in the temporary folder goes.
        platform::office::removeEndedRunFolders();
        QDir(m_dir.path()).mkpath(QStringLiteral("data_folder"));
        app::setSettingsFile(m_dir.filePath(QStringLiteral("settings.ini")));
        if (createDatabase) {
            db::Database database;
            database.open(databasePath(), app::databaseKey(), true);
            db::schema::createTables(database);
            db::schema::fillDelivered(
                database, { kAdminName, QStringLiteral("1"), kAdminPassword });
        }
    }

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }
    QString databasePath() const { return file(QStringLiteral("data_folder/vardelio.db")); }

    // A session over this folder with every window registered. Started unless
    // asked otherwise; logged in as the administrator when `login` is true.
    std::unique_ptr<AppSession> session(bool login = true) const
    {
        auto s = std::make_unique<AppSession>(path());
        app::registerWindows(s->windows());
        if (s->start() && login)
            s->login(kAdminName, kAdminPassword);
        return s;
    }

    // Runs one statement on the database outside any session.
    void exec(const QString& sql, const QVariantList& params = {}) const
    {
        db::Database database;
        database.open(databasePath(), app::databaseKey());
        database.exec(sql, params);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace testing
