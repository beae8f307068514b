#include "core/analysis/class_choices.h"

#include "core/analysis/analysis_common.h"
#include "core/db/session.h"
#include "core/db/student_lists.h"

namespace analysis {

namespace {

// A class whose rows all lack the value still offers "الكل".
QStringList withAll(QStringList values, bool anyRow)
{
    if (anyRow)
        values.prepend(kAll);
    return values;
}

} // namespace

QStringList sectionChoices(db::Session& session, const QString& s_class)
{
    bool anyRow = false;
    QStringList sections = db::studentSections(session.database(), s_class, &anyRow);
    return withAll(std::move(sections), anyRow);
}

QStringList subjectChoices(db::Session& session, const QString& s_class)
{
    bool anyRow = false;
    QStringList subjects = db::resultSubjects(session.database(), s_class, &anyRow);
    return withAll(std::move(subjects), anyRow);
}

} // namespace analysis
