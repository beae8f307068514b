/*
 * Keeps the loaded period's title in the session's settings and clears a period. deletePeriod runs
 * its steps in one transaction: it empties student_results, blanks the title, resets each
 * student's rank and count columns, and reports progress as 0 and then the student count.
 */
#include "core/import/results_period.h"

#include "core/db/session.h"

namespace imports {

QString loadedPeriod(const db::Session& session)
{
    return session.settings().period;
}

void setLoadedPeriod(db::Session& session, const QString& title)
{
    // The period is changed on a copy of the settings, and storeSettings receives the whole copy.
    app::SchoolSettings changed = session.settings();
    changed.period = title;
    session.storeSettings(changed);
}

void deletePeriod(db::Session& session, const common::Progress& progress)
{
    db::Database& database = session.database();
    db::inTransactionKeepingRows(database, [&] {
        database.exec(QStringLiteral("DELETE FROM student_results"));
        setLoadedPeriod(session, QLatin1String(""));
        const int students
            = database.query(QStringLiteral("SELECT COUNT(*) FROM student")).rows[0][0].toInt();
        // Progress is reported only when there are students, so an empty table gives no 0-of-0
        // report.
        if (students > 0 && progress)
            progress(0, students);
        const QString empty = QLatin1String("");
        // Both ranks become 0 and the five count columns become empty text. The values are bound
        // in the order of the placeholders.
        database.exec(QStringLiteral("UPDATE student SET order_class = ?, Order_Section = ?, "
                                     "count_daeef = ?, count_makpol = ?, count_jaeed = ?, "
                                     "count_jaeedjedan = ?, count_momtaz = ?"),
            { 0, 0, empty, empty, empty, empty, empty });
        if (students > 0 && progress)
            progress(students, students);
    });
}

} // namespace imports
