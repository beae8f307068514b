#pragma once

#include <QString>
#include <QStringList>

namespace app {

// Cell addresses that the results import of the intermediate and secondary
// stages starts with: per subject slot the subject-name and grade cells, then
// the rank-in-class, rank-in-section and overall-grade cells.
struct ResultsCellPresets
{
    QStringList subjectCells; // Combo1
    QStringList gradeCells; // Combo2
    QStringList otherCells; // Combo3
    bool isEmpty() const { return subjectCells.isEmpty(); }
};

// The presets of a stage word; empty for any stage that is not "متوسط" or "ثانوي".
ResultsCellPresets resultsPresetsForStage(const QString& stage);

// Which window a stage opens: the results import and the analysis.
QString resultsWindowForStage(const QString& stage);
QString analysisWindowForStage(const QString& stage);

} // namespace app
