/*
 * Shared helpers of the analyses. They build the texts of percentages, choices and two-line
 * titles, load a class's students in Arabic order, and stop an analysis with common::Error when a
 * choice is missing. studentsOf reads the rows in rowid order and then sorts them in memory by
 * collation keys. positionsByRowid and studentsJoinCondition let a later joined query map its rows
 * back to positions in that list. walkRows drives the progress bar across any row loop.
 */
#include "core/analysis/analysis_common.h"

#include "core/analysis/result_table.h"
#include "core/common/error.h"
#include "core/common/one_line.h"
#include "core/db/arabic_collation.h"
#include "core/db/session.h"

#include <QHash>
#include <algorithm>
#include <tuple>
#include <vector>

namespace analysis {

QString percentText(int count, int total)
{
    return Value::share(count, total).text();
}

QString choiceText(const std::optional<QString>& choice)
{
    // No value (every one) reads as "الكل"; a chosen empty text stays empty.
    return choice.value_or(kAll);
}

QString levelsText(const QStringList& levels)
{
    return levels.join(QStringLiteral(" و "));
}

QString periodLine(const db::Session& session)
{
    return session.settings().period + QStringLiteral(" للعام الدراسي ")
        + session.settings().schoolYear;
}

QString twoLineTitle(const QString& periodLine, const QString& choice, const QString& lineBreak)
{
    // Each part is flattened on its own, so the break between them is the only line break left in
    // the title.
    return common::printedOnOneLine(periodLine) + lineBreak + common::printedOnOneLine(choice);
}

QList<StudentRow> studentsOf(
    db::Session& session, const QString& s_class, const std::optional<QString>& section)
{
    // Reading in rowid order makes each Keyed entry's `index` follow storage order, and the stable
    // sort keeps that order for ties.
    QString sql = QStringLiteral(
        "SELECT rowid, id_nom, nam, s_class, s_section FROM student WHERE s_class = ?");
    QVariantList params { s_class };
    // Only no value widens the query to every section; an empty text is still a filter.
    if (section) {
        sql += QStringLiteral(" AND s_section = ?");
        params << *section;
    }
    sql += QStringLiteral(" ORDER BY rowid");
    // Ordered by class, section and name in the Arabic order (a NULL first),
    // ties kept in the order they were stored. Each text's key is computed
    // once: the class and the section repeat on every row.
    const db::ArabicCollation collation;
    QHash<QString, QByteArray> keys;
    struct Keyed
    {
        QByteArray s_class, s_section, nam;
        qsizetype index;
    };
    QList<StudentRow> students;
    std::vector<Keyed> order;
    db::Statement rows(session.database(), sql);
    rows.bind(params);
    // A NULL column gets an empty key, which compares no greater than any other key and so sorts
    // first. It is not cached. A text's key is computed once and then reused.
    auto keyOf = [&](int col, const QString& text) {
        if (rows.isNull(col))
            return QByteArray();
        auto found = keys.constFind(text);
        if (found == keys.constEnd())
            found = keys.insert(text, collation.sortKey(text));
        return found.value();
    };
    while (rows.next()) {
        StudentRow student { rows.integer(0), rows.text(1), rows.text(2), rows.text(3),
            rows.text(4) };
        // `index` is taken before the append, so it is the new student's position in `students`.
        order.push_back({ keyOf(3, student.s_class), keyOf(4, student.s_section),
            keyOf(2, student.nam), students.size() });
        students.append(std::move(student));
    }
    // Ties on all three keys keep rowid order. Two students in the same class and section with the
    // same name, at rowids 5 and 9, come out 5 then 9.
    std::stable_sort(order.begin(), order.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.s_class, a.s_section, a.nam) < std::tie(b.s_class, b.s_section, b.nam);
    });
    QList<StudentRow> sorted;
    sorted.reserve(students.size());
    // Each index appears exactly once in `order`, so each student is moved out exactly once.
    for (const Keyed& k : order)
        sorted.append(std::move(students[k.index]));
    return sorted;
}

QList<StudentRow> studentsOrStop(
    db::Session& session, const QString& s_class, const std::optional<QString>& section)
{
    const QList<StudentRow> students = studentsOf(session, s_class, section);
    stopIf(students.isEmpty(), QStringLiteral("لا يوجد طلاب"));
    return students;
}

bool sameText(QByteArrayView a, QByteArrayView b)
{
    // Compares byte by byte and folds only ASCII A–Z, so every other byte, Arabic UTF-8 included,
    // must match exactly. "Ab" and "aB" are equal; texts of different lengths are unequal at once.
    if (a.size() != b.size())
        return false;
    auto folded = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (folded(a[i]) != folded(b[i]))
            return false;
    }
    return true;
}

QHash<qint64, int> positionsByRowid(const QList<StudentRow>& students)
{
    QHash<qint64, int> positions;
    positions.reserve(students.size());
    for (int i = 0; i < students.size(); ++i)
        positions.insert(students.at(i).rowid, i);
    return positions;
}

QString studentsJoinCondition(
    const QString& s_class, const std::optional<QString>& section, QVariantList& params)
{
    // Values are appended in the order of the placeholders in the returned condition, so any later
    // values must come after them.
    params << s_class;
    if (!section)
        return QStringLiteral("s.s_class = ?");
    params << *section;
    return QStringLiteral("s.s_class = ? AND s.s_section = ?");
}

void walkRows(int total, const common::Progress& progress, const std::function<void(int row)>& step)
{
    // The bar is reset to 0 before the first step; when total is 0 this is the only call.
    if (progress)
        progress(0, total);
    for (int i = 0; i < total; ++i) {
        step(i);
        if (progress)
            progress(i + 1, total);
    }
}

void requireClassAndSection(const QString& s_class, const std::optional<QString>& section)
{
    stopIf(s_class.isEmpty(), QStringLiteral("يرجى تحديد الصف"));
    // No value (every section) passes; only a chosen empty text stops the analysis.
    stopIf(section && section->isEmpty(), QStringLiteral("يرجى تحديد الفصل"));
}

void stopIf(bool missing, const QString& message)
{
    // It throws rather than returns, so a check inside a helper such as studentsOrStop ends the
    // whole run.
    if (missing)
        throw common::Error(message);
}

} // namespace analysis
