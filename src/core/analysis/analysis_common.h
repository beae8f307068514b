#pragma once

#include "core/common/progress.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

namespace db {
class Session;
}

namespace analysis {

// The words of the intermediate-secondary grade scale, low to high, as stored.
namespace Grade {
inline const QString Weak = QStringLiteral("ضعيف");
inline const QString Pass = QStringLiteral("مقبول");
inline const QString Good = QStringLiteral("جيد");
inline const QString VeryGood = QStringLiteral("جيد جداً");
inline const QString Excellent = QStringLiteral("ممتاز");
inline const QStringList all { Weak, Pass, Good, VeryGood, Excellent };
}

// The words of the primary level scale, low to high, as stored.
namespace Level {
inline const QString NotPassed = QStringLiteral("غير مجتاز");
inline const QString Capable = QStringLiteral("متمكن");
inline const QString Advanced = QStringLiteral("متقدم");
inline const QString Outstanding = QStringLiteral("متفوق");
inline const QStringList all { NotPassed, Capable, Advanced, Outstanding };
}

// A section or a subject as chosen: one of the class's (an empty text is
// none chosen), or no value for every one.
inline constexpr std::nullopt_t kEvery = std::nullopt;

// How a choice of every section or subject reads: in the boxes and the titles.
inline const QString kAll = QStringLiteral("الكل");

// The text of a section or subject choice: its value, or "الكل" for every one.
QString choiceText(const std::optional<QString>& choice);

// How a choice of one or more grades or levels reads: "ضعيف و مقبول".
QString levelsText(const QStringList& levels);

// Line break of the two-line titles (reports copy the titles as they stand).
inline const QString kTitleBreak = QStringLiteral("\r\n");

// A count as a percentage of `total`: two decimals, a tie going to the even
// digit, no trailing zeros, then " %" ("33.33 %", "3.12 %", "50 %", "0 %").
QString percentText(int count, int total);

// First line of every analysis title: the period and the school year.
QString periodLine(const db::Session& session);

// A title of two lines: the period line, `lineBreak`, then what was chosen
// (the class, section, subject, levels). Each is put on one line
// (common::printedOnOneLine), so that a class or a subject a spreadsheet
// cell stored over several lines leaves the title of two lines in the
// window, the reports and the chart.
QString twoLineTitle(
    const QString& periodLine, const QString& choice, const QString& lineBreak = kTitleBreak);

// The students of a class, or of one section of it (no value for all
// sections), ordered by section and name: rowid, id_nom, nam, s_class, s_section.
struct StudentRow
{
    qint64 rowid = 0;
    QString id_nom;
    QString nam;
    QString s_class;
    QString s_section;
};
QList<StudentRow> studentsOf(
    db::Session& session, const QString& s_class, const std::optional<QString>& section);
// The same students; when there are none the analysis stops with
// common::Error "لا يوجد طلاب".
QList<StudentRow> studentsOrStop(
    db::Session& session, const QString& s_class, const std::optional<QString>& section);

// Whether two UTF-8 texts are equal as the database compares them: Latin
// letters without regard to case.
bool sameText(QByteArrayView a, QByteArrayView b);

// The positions of the students in `students`, by rowid.
QHash<qint64, int> positionsByRowid(const QList<StudentRow>& students);

// The join of the class's students (or one section's) with
// their result rows, as a condition for "FROM student s JOIN student_results
// r ON r.id_nom = s.id_nom WHERE ...", its values added to `params`.
QString studentsJoinCondition(
    const QString& s_class, const std::optional<QString>& section, QVariantList& params);

// Runs `step` on rows 0 to total - 1: the bar starts at 0 of `total` and
// moves on after each row.
void walkRows(
    int total, const common::Progress& progress, const std::function<void(int row)>& step);

// The choices every analysis starts with, in order: a class, then a section.
// Stops with common::Error carrying the message of the first one missing.
void requireClassAndSection(const QString& s_class, const std::optional<QString>& section);

// Stops the analysis with common::Error carrying `message` when `missing`.
void stopIf(bool missing, const QString& message);

} // namespace analysis
