#include "core/db/session.h"
#include "core/common/bidi.h"

#include "core/app/config.h"
#include "core/db/schema.h"
#include "core/program_folder/names.h"
#include "core/users/password.h"

#include <QDir>

namespace db {

namespace {
void readThrough(Database& database, const QString& table)
{
    Statement rows(database, QStringLiteral("select * from ") + table);
    while (rows.next()) {
        for (int column = 0; column < rows.columnCount(); ++column)
            rows.value(column);
    }
}
}

void openUserRow(Recordset& row, Database& database, qint64 nom)
{
    row.reopen(database, QStringLiteral("select * from users where nom = ?"), { nom });
}

Session::Session(const QString& programFolder, QObject* parent)
    : QObject(parent)
    , m_programFolder(QDir::cleanPath(programFolder))
{
}

Session::~Session()
{
    shutdown();
}

QString Session::path(const QString& relative) const
{
    return QDir(m_programFolder).filePath(relative);
}

QString Session::dataPath(const QString& name) const
{
    const QString folder = path(QString::fromLatin1(program_folder::kDataFolderName));
    return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

QString Session::databasePath() const
{
    return dataPath(QString::fromLatin1(program_folder::kDatabaseName));
}

void Session::shutdown()
{
    if (m_opening.valid())
        m_opening.wait();
    m_opening = {};
    m_userRow.close();
    m_settings = {};
    m_database.close();
    m_started = false;
}

void Session::beginStart()
{
    shutdown();
    m_opening = std::async(std::launch::async,
        [this, path = databasePath(), key = app::databaseKey()] { m_database.open(path, key); });
}

bool Session::start(QString* error)
{
    std::future<void> opening = std::move(m_opening);
    if (!opening.valid())
        shutdown();
    try {
        bool openedAhead = opening.valid();
        if (openedAhead) {
            try {
                opening.get();
            } catch (const DbError&) {
                // The file may have been replaced while it opened: what
                // stands now is opened below, and tells its own failure.
                openedAhead = false;
            }
        }
        // Opened ahead, while the program took the guard of its data: what
        // it opened then may have been set aside since (a backup put back
        // from another program folder), and the school's work must go into
        // the file the data folder holds now.
        if (!openedAhead || !m_database.isFileAt(databasePath()))
            m_database.open(databasePath(), app::databaseKey());
        for (const auto& table : schema::requiredTables()) {
            if (!m_database.hasTable(table))
                throw DbError(QStringLiteral("قاعدة البيانات ناقصة: الجدول %1 غير موجود")
                                  .arg(common::isolated(table)),
                    DbFailure::Incomplete);
        }
        // Every row is read once, so that a damaged file is found now, before
        // anyone logs in, and not in the middle of a window's work.
        for (const auto& table : schema::requiredTables())
            readThrough(m_database, table);
        if (!readSettings())
            throw DbError(QStringLiteral("قاعدة البيانات ناقصة: لا يوجد صف الإعدادات"),
                DbFailure::Incomplete);
        m_started = true;
        m_startFailure = std::nullopt;
        return true;
    } catch (const DbError& e) {
        shutdown();
        m_startFailure = e.failure();
        if (error)
            *error = e.message();
        return false;
    }
}

bool Session::login(const QString& name, const QString& password)
{
    if (!m_started)
        return false;
    QueryResult candidates = m_database.query(
        QStringLiteral("SELECT nom, user_pass FROM users WHERE user_nam = ? ORDER BY nom"),
        { name });
    qint64 found = 0;
    for (const auto& row : candidates.rows) {
        if (users::verifyPassword(password, row.at(1).toString())) {
            found = row.at(0).toLongLong();
            break;
        }
    }
    openUserRow(m_userRow, m_database, found);
    if (m_userRow.recordCount() < 1)
        return false;
    m_user.nom = found;
    m_user.name = m_userRow.text(QStringLiteral("user_nam"));
    m_user.code = m_userRow.text(QStringLiteral("user_cod"));
    const QVariant admin = m_userRow.value(QStringLiteral("Right_0"));
    m_user.role = (!admin.isNull() && !admin.toBool()) ? QStringLiteral("unadmin")
                                                       : QStringLiteral("admin");
    return true;
}

bool Session::reloadUser()
{
    if (!m_started || m_user.nom <= 0)
        return false;
    openUserRow(m_userRow, m_database, m_user.nom);
    if (m_userRow.recordCount() < 1)
        return false;
    m_user.name = m_userRow.text(QStringLiteral("user_nam"));
    m_user.code = m_userRow.text(QStringLiteral("user_cod"));
    return true;
}

void Session::reloadSettings()
{
    readSettings();
}

bool Session::readSettings()
{
    std::optional<app::SchoolSettings> settings = app::readSchoolSettings(m_database);
    // Without its row the settings read as empty, as a row that holds nothing.
    m_settings = settings.value_or(app::SchoolSettings {});
    m_settings.logoFile = dataPath(QString::fromLatin1(program_folder::kLogoName));
    return settings.has_value();
}

void Session::storeSettings(const app::SchoolSettings& changed)
{
    app::writeSchoolSettings(m_database, m_settings, changed);
    reloadSettings();
}

QString Session::hijriToday() const
{
    const std::optional<int> days = m_settings.dayCorrection;
    if (!days)
        return {};
    // Date boxes and letters always take a Hijri date; the calendar in force
    // only decides what the main window's clock shows.
    return calendar::todayText(*days, calendar::CalendarKind::Hijri);
}

void Session::setCalendarKind(calendar::CalendarKind kind)
{
    if (kind == m_calendarKind)
        return;
    m_calendarKind = kind;
    Q_EMIT calendarKindChanged(kind);
}

} // namespace db
