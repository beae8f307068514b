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

namespace parents {

enum class LetterKind
{
    Letter, // letters to parents
    Summons // summonses of parents: adds the attendance date, day and teacher
};

// The student's values a letter prints, copied from the student's row.
struct StudentValues
{
    QString nam;
    QString id_nom;
    QString id_dat;
    QString id_from;
    QString dat_melad;
    QString nationality;
    QString s_class;
    QString s_section;
    QString manteka; // the student's region
    QString madena;
};

// What the window gives every letter of one run. The dates are already in
// the printed form ("07/05/1434" or empty).
struct RunValues
{
    QString lettersDate;
    QString notes; // any length; put in whole
    QString attendanceDate; // summonses only
    QString attendanceDay; // summonses only
    QString teacher; // summonses only
};

// Every placeholder of one letter with its value, in the order of
// replacement: the year and the date, the three summons values (summonses
// only), the ten student values, the school's letterhead values
// (letters::kLetterhead), then the logo and the notes.
QList<platform::docx::Replacement> letterReplacements(LetterKind kind, const StudentValues& student,
    const RunValues& run, const app::SchoolSettings& school);

// The attendance date as a summons prints it: a "yyyy/mm/dd" date in the
// letters' order ("1445/10/03" gives "03/10/1445"), any other text as it was
// typed.
QString attendanceDate(const QString& box);

// Reads the student's row by its identity number. Nothing when no row has
// that number any more. Throws db::DbError when the database cannot be read.
std::optional<StudentValues> readStudent(db::Session& session, const QString& id);

// The reference list whose entries the ready phrases are: the violations and
// notes on students.
inline const QString kReadyPhrases = QStringLiteral("المخالفات");

// The notes with the chosen phrases appended, each on a line of its own
// after what the notes held, in the order given.
QString appendPhrases(const QString& notes, const QStringList& phrases);

} // namespace parents
