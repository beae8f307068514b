#include "core/analysis/outstanding_students.h"
#include "core/common/one_line.h"

#include "core/db/arabic_collation.h"
#include "core/db/session.h"

#include <QHash>
#include <algorithm>
#include <tuple>
#include <vector>

namespace analysis {

namespace {

const QString kAllSubjects = QStringLiteral("متفوق في جميع المواد");

// Pass 1: the number of "متفوق" among each student's result rows, stored for
// every student who has rows; the others are left out and keep their stored
// count. Returns the counts by position in `students`.
QHash<int, int> storeCounts(db::Session& session, const QList<StudentRow>& students,
    const OutstandingChoice& choice, const common::Progress& progress)
{
    auto& database = session.database();
    // The exact word only: a trailing blank or another form does not count.
    const QByteArray outstandingWord = Level::Outstanding.toUtf8();
    QHash<int, int> outstanding; // present once the student has a row
    {
        QVariantList params;
        const QString sql
            = QStringLiteral("SELECT s.rowid, r.subject_grade FROM student s JOIN student_results "
                             "r ON r.id_nom = s.id_nom WHERE ")
            + studentsJoinCondition(choice.s_class, choice.section, params);
        const QHash<qint64, int> positions = positionsByRowid(students);
        db::Statement rows(database, sql);
        rows.bind(params);
        while (rows.next()) {
            const auto position = positions.constFind(rows.integer(0));
            if (position == positions.constEnd())
                continue;
            int& count = outstanding[position.value()];
            if (!rows.isNull(1) && rows.utf8(1) == outstandingWord)
                ++count;
        }
    }
    db::Statement update(
        database, QStringLiteral("UPDATE student SET count_momtaz = ? WHERE rowid = ?"));
    db::inTransactionKeepingRows(database, [&] {
        walkRows(int(students.size()), progress, [&](int i) {
            const auto found = outstanding.constFind(i);
            if (found != outstanding.constEnd())
                update.run({ QString::number(found.value()), students.at(i).rowid });
        });
    });
    return outstanding;
}

} // namespace

QString OutstandingStudents::title(const QString& periodLine, const OutstandingChoice& choice)
{
    return twoLineTitle(periodLine,
        QStringLiteral("طلاب الصف ( ") + choice.s_class + QStringLiteral(" ) الفصل ( ")
            + choiceText(choice.section)
            + QStringLiteral(" ) الحاصلين على مستوى متفوق في جميع المواد"));
}

ResultTable OutstandingStudents::emptyTable()
{
    ResultTable t;
    t.columns = { { Column::Serial, QStringLiteral("م") },
        { Column::Name, QStringLiteral("الاسم") }, { Column::Class, QStringLiteral("الصف") },
        { Column::Section, QStringLiteral("الفصل") },
        { Column::OverallLevel, QStringLiteral("المستوى العام") } };
    return t;
}

OutstandingResult OutstandingStudents::run(
    db::Session& session, const OutstandingChoice& choice, const common::Progress& progress)
{
    requireClassAndSection(choice.s_class, choice.section);
    const QList<StudentRow> students = studentsOrStop(session, choice.s_class, choice.section);
    OutstandingResult result;
    result.choice = choice;
    result.title = title(periodLine(session), choice);
    result.table = emptyTable();

    const QHash<int, int> counts = storeCounts(session, students, choice, progress);

    // Listed: the students with results this period whose count, as just
    // stored, equals the number of subjects; by name, then as stored.
    const db::ArabicCollation collation;
    std::vector<std::pair<QByteArray, const StudentRow*>> listed;
    for (auto count = counts.constBegin(); count != counts.constEnd(); ++count) {
        if (count.value() != choice.subjectCount)
            continue;
        const StudentRow& student = students.at(count.key());
        listed.emplace_back(
            student.nam.isNull() ? QByteArray() : collation.sortKey(student.nam), &student);
    }
    std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first, a.second->rowid) < std::tie(b.first, b.second->rowid);
    });
    // Nobody listed: the bar stays full, as the counting left it.
    if (listed.empty())
        return result;

    const int total = int(listed.size());
    walkRows(total, progress, [&](int i) {
        const StudentRow& student = *listed.at(i).second;
        result.table.rows << QList<Value> { Value(qint64(i + 1)),
            Value(common::oneLine(student.nam)), Value(student.s_class), Value(student.s_section),
            Value(kAllSubjects) };
    });
    if (progress)
        progress(0, total);
    return result;
}

} // namespace analysis
