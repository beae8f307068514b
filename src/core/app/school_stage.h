#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// The stage of the school. It decides which results import and which
// analysis window the main window opens. The intermediate and the secondary
// stage differ only in where their results sheets hold the subjects and
// grades; they share the results import window, the analysis window and the
// letters it hands students to, which tell only the primary stage apart.
enum class SchoolStage
{
    Primary, // "ابتدائي"
    Intermediate, // "متوسط"
    Secondary, // "ثانوي"
};

// The word the settings row stores for a stage, and the stage a stored word
// names (exactly; any other word names none).
QString stageWord(SchoolStage stage);
std::optional<SchoolStage> stageOfWord(const QString& word);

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

// The presets of a stage; empty for the primary stage, whose import has none.
ResultsCellPresets resultsPresetsFor(SchoolStage stage);

} // namespace app
