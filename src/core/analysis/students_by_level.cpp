/*
 * Lists students by primary-scale level by calling WeakStudents::list, giving it only wording for
 * levels in place of grades. The level box offers its own five choices.
 */
#include "core/analysis/students_by_level.h"

namespace analysis {

QList<QStringList> StudentsByLevel::choices()
{
    return { { Level::NotPassed }, { Level::Capable }, { Level::Advanced },
        { Level::NotPassed, Level::Capable },
        { Level::NotPassed, Level::Capable, Level::Advanced } };
}

const LevelWording& StudentsByLevel::wording()
{
    // A function-local static is built on the first call, so the returned reference stays valid
    // for the program's life.
    static const LevelWording wording { QStringLiteral("الطلاب الحاصلين على مستوى ( "),
        QStringLiteral("الطالبات الحاصلات على مستوى ( "), QStringLiteral("المستوى") };
    return wording;
}

WeakStudentsResult StudentsByLevel::run(
    db::Session& session, const WeakStudentsChoice& choice, const common::Progress& progress)
{
    return WeakStudents::list(session, choice, wording(), progress);
}

} // namespace analysis
