/*
 * Maps each school stage to the word the settings row stores and back, and builds the
 * results-import cell presets for a stage. stageOfWord finds a stage by comparing the word with
 * stageWord() of each stage, so the two directions agree for every stage.
 */
#include "core/app/school_stage.h"

namespace app {

QString stageWord(SchoolStage stage)
{
    switch (stage) {
    case SchoolStage::Primary:
        return QStringLiteral("ابتدائي");
    case SchoolStage::Intermediate:
        return QStringLiteral("متوسط");
    case SchoolStage::Secondary:
        return QStringLiteral("ثانوي");
    }
    // Reached only when stage holds a value outside the three listed stages.
    return {};
}

std::optional<SchoolStage> stageOfWord(const QString& word)
{
    // The comparison is exact, with no trimming: a stored word with a blank beside it names no
    // stage.
    for (const SchoolStage stage :
        { SchoolStage::Primary, SchoolStage::Intermediate, SchoolStage::Secondary }) {
        if (word == stageWord(stage))
            return stage;
    }
    return std::nullopt;
}

ResultsCellPresets resultsPresetsFor(SchoolStage stage)
{
    ResultsCellPresets presets;
    switch (stage) {
    case SchoolStage::Primary:
        // The primary stage keeps all three lists empty, so isEmpty() reports that it has no
        // presets.
        break;
    case SchoolStage::Intermediate:
        // i from 0 to 12 gives 13 subject slots, names in AO37 to AO49 and grades in U37 to U49,
        // paired by index.
        for (int i = 0; i <= 12; ++i) {
            presets.subjectCells << QStringLiteral("AO%1").arg(37 + i);
            presets.gradeCells << QStringLiteral("U%1").arg(37 + i);
        }
        presets.studentCells
            = { QStringLiteral("P32"), QStringLiteral("F52"), QStringLiteral("F53") };
        break;
    case SchoolStage::Secondary:
        // i from 0 to 14 gives 15 slots, names in AP34 to AP48 and grades in V34 to V48.
        for (int i = 0; i <= 14; ++i) {
            presets.subjectCells << QStringLiteral("AP%1").arg(34 + i);
            presets.gradeCells << QStringLiteral("V%1").arg(34 + i);
        }
        presets.studentCells
            = { QStringLiteral("Q29"), QStringLiteral("F52"), QStringLiteral("F53") };
        break;
    }
    return presets;
}

} // namespace app
