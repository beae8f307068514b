/*
 * Builds the section and subject box lists for a chosen class from the values the db lists return,
 * putting the every-one choice first.
 */
#include "core/analysis/class_choices.h"

#include "core/analysis/analysis_common.h"
#include "core/db/session.h"
#include "core/db/student_lists.h"

namespace analysis {

namespace {

// A class whose rows all lack the value still offers every one.
QList<std::optional<QString>> withEvery(const QStringList& values, bool anyRow)
{
    // No row at all gives an empty list. Rows whose values are all NULL give just the every-one
    // choice.
    QList<std::optional<QString>> choices;
    if (anyRow)
        choices << kEvery;
    for (const QString& value : values)
        choices << value;
    return choices;
}

} // namespace

QList<std::optional<QString>> sectionChoices(db::Session& session, const QString& s_class)
{
    bool anyRow = false;
    const QStringList sections = db::studentSections(session.database(), s_class, &anyRow);
    return withEvery(sections, anyRow);
}

QList<std::optional<QString>> subjectChoices(db::Session& session, const QString& s_class)
{
    bool anyRow = false;
    const QStringList subjects = db::resultSubjects(session.database(), s_class, &anyRow);
    return withEvery(subjects, anyRow);
}

} // namespace analysis
