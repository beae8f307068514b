/*
 * Works from the stored stage word rather than a typed stage. It builds the results-import cell
 * presets for the intermediate and secondary words and sorts any word into one of three stage
 * kinds. Every word is compared exactly with the three constants.
 */
#include "core/app/stage_presets.h"

namespace app {

namespace {
const QString kPrimary = QStringLiteral("ابتدائي");
const QString kIntermediate = QStringLiteral("متوسط");
const QString kSecondary = QStringLiteral("ثانوي");
}

ResultsCellPresets resultsPresetsForStage(const QString& stage)
{
    ResultsCellPresets presets;
    if (stage == kIntermediate) {
        // Thirteen slots: AO37 to AO49 for the names and U37 to U49 for the grades.
        for (int i = 0; i <= 12; ++i) {
            presets.subjectCells << QStringLiteral("AO%1").arg(37 + i);
            presets.gradeCells << QStringLiteral("U%1").arg(37 + i);
        }
        presets.studentCells
            = { QStringLiteral("P32"), QStringLiteral("F52"), QStringLiteral("F53") };
    } else if (stage == kSecondary) {
        // Fifteen slots: AP34 to AP48 for the names and V34 to V48 for the grades.
        for (int i = 0; i <= 14; ++i) {
            presets.subjectCells << QStringLiteral("AP%1").arg(34 + i);
            presets.gradeCells << QStringLiteral("V%1").arg(34 + i);
        }
        presets.studentCells
            = { QStringLiteral("Q29"), QStringLiteral("F52"), QStringLiteral("F53") };
    }
    return presets;
}

SchoolStage schoolStage(const QString& stage)
{
    if (stage == kPrimary)
        return SchoolStage::Primary;
    if (stage == kIntermediate || stage == kSecondary)
        return SchoolStage::IntermediateSecondary;
    // Any other word, including a known one with blanks around it, lands here.
    return SchoolStage::Other;
}

} // namespace app
