/*
 * Primary-stage subject analysis: it supplies the level scale and the weakness and excellence box
 * choices, and leaves the counting to SubjectsAnalysis::count.
 */
#include "core/analysis/primary_subjects_analysis.h"

namespace analysis {

QList<QStringList> PrimarySubjectsAnalysis::weakChoices()
{
    // Each weakness set grows upward from the lowest level.
    return { { Level::NotPassed }, { Level::NotPassed, Level::Capable },
        { Level::NotPassed, Level::Capable, Level::Advanced } };
}

QList<QStringList> PrimarySubjectsAnalysis::excelChoices()
{
    // Each excellence set grows downward from the highest level.
    return { { Level::Outstanding }, { Level::Outstanding, Level::Advanced },
        { Level::Outstanding, Level::Advanced, Level::Capable } };
}

const SubjectsScale& PrimarySubjectsAnalysis::levelScale()
{
    // Built once on first use; both fields hold Level::all, low to high.
    static const SubjectsScale scale { Level::all, Level::all };
    return scale;
}

SubjectsResult PrimarySubjectsAnalysis::run(
    db::Session& session, const SubjectsChoice& choice, const common::Progress& progress)
{
    return SubjectsAnalysis::count(session, choice, levelScale(), progress);
}

} // namespace analysis
