#pragma once
// A temporary program folder holding a freshly delivered database, a private
// settings file and a session over it, for tests.

#include "core/app/config.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/platform/office/run_folders.h"
#include "gui/app/application.h"
#include "gui/ui/app_session.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace testing {

// A session with the registry of its windows: the windows go before the
// session.
using AppSession = ui::AppSession;

namespace detail {
// Keeps a program folder's files until the last session over it has gone.
struct FolderHold
{
    std::shared_ptr<const QTemporaryDir> dir;
};

// A session made by a ProgramFolder. The hold is its first base, so the folder
// outlives the session and the windows even when the test drops the folder
// first.
class FolderSession : private FolderHold, public AppSession
{
public:
    explicit FolderSession(std::shared_ptr<const QTemporaryDir> folder)
        : FolderHold { std::move(folder) }
        , AppSession(FolderHold::dir->path())
    {
    }
};
} // namespace detail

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
        QDir(path()).mkpath(QStringLiteral("data_folder"));
        app::setSettingsFile(file(QStringLiteral("settings.ini")));
        if (createDatabase) {
            db::Database database;
            database.open(
                databasePath(), app::databaseKey(), db::Database::Opening::CreatingIfMissing);
            db::schema::createTables(database);
            db::schema::fillDelivered(
                database, { kAdminName, QStringLiteral("1"), kAdminPassword });
        }
    }

    QString path() const { return m_dir->path(); }
    QString file(const QString& relative) const { return m_dir->filePath(relative); }
    QString databasePath() const { return file(QStringLiteral("data_folder/vardelio.db")); }

    // A session over this folder with every window registered. Started unless
    // asked otherwise; logged in as the administrator when `login` is true.
    std::unique_ptr<AppSession> session(bool login = true) const
    {
        auto s = std::make_unique<detail::FolderSession>(m_dir);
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
    std::shared_ptr<const QTemporaryDir> m_dir = std::make_shared<const QTemporaryDir>();
};

} // namespace testing
