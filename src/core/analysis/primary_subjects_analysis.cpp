#include "core/analysis/primary_subjects_analysis.h"

namespace analysis {

QStringList PrimarySubjectsAnalysis::weakChoices()
{
    return { Level::NotPassed, QStringLiteral("غير مجتاز و متمكن"),
        QStringLiteral("غير مجتاز و متمكن و متقدم") };
}

QStringList PrimarySubjectsAnalysis::excelChoices()
{
    return { Level::Outstanding, QStringLiteral("متفوق و متقدم"),
        QStringLiteral("متفوق و متقدم و متمكن") };
}

QStringList PrimarySubjectsAnalysis::weakLevels(const QString& choice)
{
    const QList<QStringList> sets { { Level::NotPassed }, { Level::NotPassed, Level::Capable },
        { Level::NotPassed, Level::Capable, Level::Advanced } };
    return sets.value(int(weakChoices().indexOf(choice)));
}

QStringList PrimarySubjectsAnalysis::excelLevels(const QString& choice)
{
    const QList<QStringList> sets { { Level::Outstanding }, { Level::Outstanding, Level::Advanced },
        { Level::Outstanding, Level::Advanced, Level::Capable } };
    return sets.value(int(excelChoices().indexOf(choice)));
}

const SubjectsScale& PrimarySubjectsAnalysis::levelScale()
{
    static const SubjectsScale scale { Level::all, Level::all, &PrimarySubjectsAnalysis::weakLevels,
        &PrimarySubjectsAnalysis::excelLevels };
    return scale;
}

SubjectsResult PrimarySubjectsAnalysis::run(
    db::Session& session, const SubjectsChoice& choice, const common::Progress& progress)
{
    return SubjectsAnalysis::count(session, choice, levelScale(), progress);
}

} // namespace analysis
