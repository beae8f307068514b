#pragma once

// The content of the letters to parents and of the summonses of parents: the
// placeholders of one letter with their values, in the order they are
// replaced. The window reads the run's values once; the student's and the
// school's values are read for each letter.

#include "core/platform/docx/template_fill.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {
struct SchoolSettings;
}

namespace db {
class Session;
}

namespace people {
struct StudentRecord;
}

namespace letters {

enum class ParentLetterKind
{
    Letter, // letters to parents
    Summons // summonses of parents: adds the attendance date, day and teacher
};

// What the window gives every letter of one run. The dates are already in
// the printed form ("07/05/1434" or empty).
struct ParentRunValues
{
    QString lettersDate;
    QString notes; // any length; put in whole, with the lines the user typed
    QString attendanceDate; // summonses only
    QString attendanceDay; // summonses only
    QString teacher; // summonses only
};

// Every placeholder of one letter with its value, in the order of
// replacement: the year and the date, the three summons values (summonses
// only), the ten student values, the school's letterhead values
// (letters::kLetterhead), then the logo and the notes.
QList<platform::docx::Replacement> parentLetterReplacements(ParentLetterKind kind,
    const people::StudentRecord& student, const ParentRunValues& run,
    const app::SchoolSettings& school);

// The reference list whose entries the ready phrases are: the violations and
// notes on students.
inline const QString kReadyPhrases = QStringLiteral("المخالفات");

// The notes with the chosen phrases appended, each on a line of its own
// after what the notes held, in the order given; a phrase stored over several
// lines goes in on one (common::oneLine).
QString appendPhrases(const QString& notes, const QStringList& phrases);

} // namespace letters
