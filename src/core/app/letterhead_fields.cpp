/*
 * Builds the ten lines' field names once and restores the default fonts on a settings recordset.
 */
#include "core/app/letterhead_fields.h"

#include "core/db/recordset.h"

namespace app {

const std::array<LetterheadFields, kLetterheadLines>& letterheadFields()
{
    static const auto fields = [] {
        std::array<LetterheadFields, kLetterheadLines> lines;
        // i runs from 0 to 4: line i+1 fills slot i for Arabic and slot i+5 for English, so i=0
        // gives a_1/sa_1/ka_1 and e_1/se_1/ke_1.
        for (int i = 0; i < 5; ++i) {
            const QString n = QString::number(i + 1);
            lines[size_t(i)] = { QStringLiteral("a_") + n, QStringLiteral("sa_") + n,
                QStringLiteral("ka_") + n };
            lines[size_t(i + 5)] = { QStringLiteral("e_") + n, QStringLiteral("se_") + n,
                QStringLiteral("ke_") + n };
        }
        return lines;
    }();
    return fields;
}

void restoreDefaultFonts(db::Recordset& option)
{
    for (int i = 0; i < kLetterheadLines; ++i) {
        const LetterheadFields& line = letterheadFields()[size_t(i)];
        // A field without a value counts as an empty text.
        if (option.text(line.text).isEmpty())
            continue;
        // Indices 0 and 5 start their language, so those two lines get 14 points.
        const bool firstOfItsLanguage = i % 5 == 0;
        option.setValue(line.size, firstOfItsLanguage ? 14 : 10);
        option.setValue(line.font, QStringLiteral("MS Sans Serif"));
    }
    option.setValue(kBodySizeField, 9);
    option.setValue(kBodyFontField, QStringLiteral("Arial"));
    // The row is stored only after every field has been set.
    option.update();
}

} // namespace app
