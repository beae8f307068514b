#include "analysis/class_choices.h"

#include "analysis/analysis_common.h"
#include "db/session.h"

namespace analysis {

namespace {

QStringList choices(db::Session& session, const QString& sql, const QString& s_class)
{
    const auto rows = session.db_conn.query(sql, { s_class }).rows;
    QStringList items;
    // A class whose rows all lack the value still offers "الكل".
    if (!rows.isEmpty())
        items << kAll;
    for (const auto& row : rows)
        if (!row.at(0).isNull())
            items << row.at(0).toString();
    return items;
}

} // namespace

QStringList sectionChoices(db::Session& session, const QString& s_class)
{
    return choices(session,
        QStringLiteral("SELECT DISTINCT s_section FROM student WHERE s_class = ? "
                       "ORDER BY s_section COLLATE ar"),
        s_class);
}

QStringList subjectChoices(db::Session& session, const QString& s_class)
{
    return choices(session,
        QStringLiteral("SELECT DISTINCT subject_nam FROM student_results WHERE s_class = ? "
                       "ORDER BY subject_nam COLLATE ar"),
        s_class);
}

} // namespace analysis
