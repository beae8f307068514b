#pragma once

#include "core/analysis/subjects_analysis.h"

namespace analysis {

// The subjects of a class on the primary level scale: per subject, the
// students at each level, or in a weakness set and an excellence set of
// levels, with their percentages and the chart of the counts. Grid, chart and
// titles are laid out as for the other stages.
class PrimarySubjectsAnalysis
{
public:
    // Checks the choices and counts; a missing choice or a class without
    // students stops it with common::Error carrying the message to show. The
    // view right is the caller's to check first. Writes nothing.
    static SubjectsResult run(
        db::Session& session, const SubjectsChoice& choice, const common::Progress& progress = {});

    // The choices of the weakness and the excellence boxes, in list order:
    // the levels each counts.
    static QList<QStringList> weakChoices();
    static QList<QStringList> excelChoices();

    static const SubjectsScale& levelScale();
};

} // namespace analysis
