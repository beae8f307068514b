#pragma once

// The dates a letter prints, read from the date boxes of the letter windows.
// A box holds a Hijri date as "yyyy/mm/dd" (typed or picked); letters print
// it day first, "dd/mm/yyyy".

#include <QString>

#include <optional>

namespace calendar {

// A letter date from a date box: "1434/05/07" gives "07/05/1434", an empty
// box an empty text; anything else is no date (nothing), so that it is
// refused rather than printed scrambled.
std::optional<QString> lettersDate(const QString& box);

// The attendance date as a summons prints it: a "yyyy/mm/dd" date in the
// letters' order ("1445/10/03" gives "03/10/1445"), any other text as it was
// typed ("بعد أسبوع").
QString attendanceDate(const QString& box);

} // namespace calendar
