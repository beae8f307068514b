#pragma once

#include <QString>
#include <QStringList>

namespace app {

// Cell addresses that the results import of the intermediate and secondary
// stages starts with: per subject slot the subject-name and grade cells, then
// the rank-in-class, rank-in-section and overall-grade cells.
struct ResultsCellPresets
{
    QStringList subjectCells; // per subject slot: the cell of its name
    QStringList gradeCells; // per subject slot: the cell of its grade
    QStringList studentCells; // rank in class, rank in section, overall grade
    bool isEmpty() const { return subjectCells.isEmpty(); }
};

// The presets of a stage word; empty for any stage that is not "متوسط" or "ثانوي".
ResultsCellPresets resultsPresetsForStage(const QString& stage);

// The stage of the school, which decides the results import and the
// analysis window the main window opens. Any word but "ابتدائي", "متوسط" and
// "ثانوي" (exactly) opens neither.
enum class SchoolStage
{
    Primary,
    IntermediateSecondary,
    Other
};
SchoolStage schoolStage(const QString& stage);

} // namespace app
