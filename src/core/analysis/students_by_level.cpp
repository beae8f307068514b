#include "core/analysis/students_by_level.h"

namespace analysis {

QStringList StudentsByLevel::choices()
{
    return { Level::NotPassed, Level::Capable, Level::Advanced, QStringLiteral("غير مجتاز و متمكن"),
        QStringLiteral("غير مجتاز و متمكن و متقدم") };
}

QStringList StudentsByLevel::levelsOf(const QString& choice)
{
    if (choice == Level::NotPassed || choice == Level::Capable || choice == Level::Advanced)
        return { choice };
    if (choice == QStringLiteral("غير مجتاز و متمكن"))
        return { Level::NotPassed, Level::Capable };
    if (choice == QStringLiteral("غير مجتاز و متمكن و متقدم"))
        return { Level::NotPassed, Level::Capable, Level::Advanced };
    return {};
}

const LevelWording& StudentsByLevel::wording()
{
    static const LevelWording wording { &StudentsByLevel::levelsOf,
        QStringLiteral("الطلاب الحاصلين على مستوى ( "),
        QStringLiteral("الطالبات الحاصلات على مستوى ( "), QStringLiteral("المستوى") };
    return wording;
}

WeakStudentsResult StudentsByLevel::run(
    db::Session& session, const WeakStudentsChoice& choice, const common::Progress& progress)
{
    return WeakStudents::list(session, choice, wording(), progress);
}

} // namespace analysis
