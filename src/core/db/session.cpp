#include "core/db/session.h"
#include "core/common/bidi.h"

#include "core/app/config.h"
#include "core/db/schema.h"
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

QString Session::databasePath() const
{
    return path(QStringLiteral("data_folder/vardelio.db"));
}

void Session::shutdown()
{
    if (m_opening.valid())
        m_opening.wait();
    m_opening = {};
    for (Recordset* rs : { &rs_option, &rs_cur_user })
        rs->close();
    db_conn.close();
    m_started = false;
}

void Session::beginStart()
{
    shutdown();
    m_opening = std::async(std::launch::async,
        [this, path = databasePath(), key = app::databaseKey()] { db_conn.open(path, key); });
}

bool Session::start(QString* error)
{
    std::future<void> opening = std::move(m_opening);
    if (!opening.valid())
        shutdown();
    try {
        if (opening.valid())
            opening.get();
        else
            db_conn.open(databasePath(), app::databaseKey());
        for (const auto& table : schema::requiredTables()) {
            if (!db_conn.hasTable(table))
                throw DbError(QStringLiteral("قاعدة البيانات ناقصة: الجدول %1 غير موجود")
                                  .arg(common::isolated(table)),
                    DbFailure::Incomplete);
        }
        // Every row is read once, so that a damaged file is found now, before
        // anyone logs in, and not in the middle of a window's work.
        for (const auto& table : schema::requiredTables())
            readThrough(db_conn, table);
        reloadSettingsRow();
        if (rs_option.recordCount() < 1)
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
    QueryResult candidates = db_conn.query(
        QStringLiteral("SELECT nom, user_pass FROM users WHERE user_nam = ? ORDER BY nom"),
        { name });
    qint64 found = 0;
    for (const auto& row : candidates.rows) {
        if (users::verifyPassword(password, row.at(1).toString())) {
            found = row.at(0).toLongLong();
            break;
        }
    }
    openUserRow(rs_cur_user, db_conn, found);
    if (rs_cur_user.recordCount() < 1)
        return false;
    cur_user_nom = found;
    cur_user_nam = rs_cur_user.text(QStringLiteral("user_nam"));
    cur_user_cod = rs_cur_user.text(QStringLiteral("user_cod"));
    const QVariant admin = rs_cur_user.value(QStringLiteral("Right_0"));
    cur_user_role = (!admin.isNull() && !admin.toBool()) ? QStringLiteral("unadmin")
                                                         : QStringLiteral("admin");
    return true;
}

bool Session::reloadUser()
{
    if (!m_started || cur_user_nom <= 0)
        return false;
    openUserRow(rs_cur_user, db_conn, cur_user_nom);
    if (rs_cur_user.recordCount() < 1)
        return false;
    cur_user_nam = rs_cur_user.text(QStringLiteral("user_nam"));
    cur_user_cod = rs_cur_user.text(QStringLiteral("user_cod"));
    return true;
}

void Session::reloadSettingsRow()
{
    rs_option.reopen(db_conn, QStringLiteral("select * from optionform"));
}

QString Session::option(const QString& field) const
{
    if (!rs_option.isOpen() || rs_option.bof() || rs_option.eof() || !rs_option.hasField(field))
        return {};
    return rs_option.text(field);
}

std::optional<int> Session::sins() const
{
    if (!rs_option.isOpen() || rs_option.bof() || rs_option.eof())
        return std::nullopt;
    const QVariant v = rs_option.value(QStringLiteral("sins"));
    bool ok = false;
    const int days = v.toString().trimmed().toInt(&ok);
    if (v.isNull() || !ok)
        return std::nullopt;
    return days;
}

QString Session::hijri_today() const
{
    const auto days = sins();
    if (!days)
        return {};
    // Date boxes and letters always take a Hijri date; the calendar in force
    // only decides what the main window's clock shows.
    return calendar::todayText(*days, calendar::CalendarKind::Hijri);
}

} // namespace db
