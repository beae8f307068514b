#pragma once

#include "core/app/school_settings.h"
#include "core/calendar/hijri_calendar.h"
#include "core/db/database.h"
#include "core/db/recordset.h"

#include <QObject>
#include <future>
#include <memory>
#include <optional>

namespace db {

// Opens `row` on the user whose key is `nom`; it holds no row when none has it.
void openUserRow(Recordset& row, Database& database, qint64 nom);

// The logged-in user, as the rights and the users window know him.
struct CurrentUser
{
    qint64 nom = 0; // his row's key in users
    QString name; // user_nam
    QString code; // user_cod
    QString role; // "admin" or "unadmin" (Right_0 false)
};

// Everything one run of the program shares: the connection, the settings row,
// the logged-in user and the calendar in force. Windows receive it and ask
// the logic for the rows they show; tests build one over a temporary program
// folder.
class Session : public QObject
{
    Q_OBJECT
public:
    explicit Session(const QString& programFolder, QObject* parent = nullptr);
    ~Session() override;

    QString programFolder() const { return m_programFolder; }
    // A path under the program folder, given with '/' separators ("doc/logo.gif").
    QString path(const QString& relative) const;
    // A file of the school's data folder, by its name there; the data folder
    // itself without one.
    QString dataPath(const QString& name = QString()) const;
    QString databasePath() const;

    // Opens the connection and the settings row. On failure returns
    // false with `error` set to a message for the user; the session then stays
    // closed and no login can succeed.
    bool start(QString* error = nullptr);
    // Begins opening the database file on a worker thread, so that deriving
    // its key overlaps with building the first window; the next start()
    // waits for it and goes on from there. Nothing else may touch the database
    // in between.
    void beginStart();
    bool isStarted() const { return m_started; }
    // Why the last start failed; nullopt after a successful one.
    std::optional<DbFailure> startFailure() const { return m_startFailure; }
    // Closes every recordset and the connection (the repair replaces the file).
    void shutdown();

    // Logs in the first user whose name matches (without regard to Latin case)
    // and whose password verifies. On success userRow() holds that one row.
    bool login(const QString& name, const QString& password);
    // Reopens userRow() on the logged-in user's row; false when it is gone.
    bool reloadUser();
    bool isLoggedIn() const { return m_user.nom > 0; }
    // The logged-in user. The password is never kept.
    const CurrentUser& user() const { return m_user; }
    // The logged-in user's row: every rights check reads it.
    const Recordset& userRow() const { return m_userRow; }

    Database& database() { return m_database; }
    const Database& database() const { return m_database; }

    // The school's settings as last read from the settings row. Empty while
    // the session is closed.
    const app::SchoolSettings& settings() const { return m_settings; }
    // Reads the settings row again (a settings window shows what is stored,
    // also what another connection wrote). Throws DbError.
    void reloadSettings();
    // Stores the fields of `changed` that differ from settings() and reads
    // the row again. Throws DbError; settings() then stays as it was.
    void storeSettings(const app::SchoolSettings& changed);
    // Today plus the day correction, as a Hijri "yyyy/mm/dd" whatever calendar
    // is in force. Empty when the correction holds no value.
    QString hijriToday() const;

    // The calendar in force, which decides what the main window's clock
    // shows; date boxes and letters are Hijri whatever it is.
    calendar::CalendarKind calendarKind() const { return m_calendarKind; }
    void setCalendarKind(calendar::CalendarKind kind);

Q_SIGNALS:
    void calendarKindChanged(calendar::CalendarKind kind);

private:
    // Reads the settings row into settings(); false when the table holds none.
    bool readSettings();

    Database m_database;
    Recordset m_userRow;
    app::SchoolSettings m_settings;
    CurrentUser m_user;
    calendar::CalendarKind m_calendarKind = calendar::CalendarKind::Gregorian;
    QString m_programFolder;
    bool m_started = false;
    std::future<void> m_opening; // the database being opened by beginStart()
    std::optional<DbFailure> m_startFailure;
};

} // namespace db
