#include "analysis/outstanding_students.h"

#include "db/session.h"

#include <QHash>

namespace analysis {

namespace {

const QString kAllSubjects = QStringLiteral("متفوق في جميع المواد");

// The class's students, or one section's, as a condition on the student table.
QString studentsOfChoice(const OutstandingChoice& choice, QVariantList& params)
{
    params << choice.s_class;
    if (choice.section == kAll)
        return QStringLiteral("s_class = ?");
    params << choice.section;
    return QStringLiteral("s_class = ? AND s_section = ?");
}

// Pass 1: the number of "متفوق" among each student's result rows, for every
// student who has rows; the others are left out and keep their stored count.
void storeCounts(db::Session& session, const QList<StudentRow>& students,
    const OutstandingChoice& choice, const common::Progress& progress)
{
    auto& database = session.db_conn;
    QVariantList params;
    const QString where = studentsOfChoice(choice, params);
    QHash<QString, int> outstanding; // by id_nom; present once the student has a row
    for (const auto& r : database
                             .query(QStringLiteral("SELECT id_nom, subject_grade FROM "
                                                   "student_results WHERE id_nom IN "
                                                   "(SELECT id_nom FROM student WHERE %1)")
                                        .arg(where),
                                 params)
                             .rows) {
        int& count = outstanding[r.at(0).toString()];
        // The exact word only: a trailing blank or another form does not count.
        if (!r.at(1).isNull() && r.at(1).toString() == Level::Outstanding)
            ++count;
    }
    db::inTransactionKeepingRows(database, [&] {
        walkRows(int(students.size()), progress, [&](int i) {
            const StudentRow& student = students.at(i);
            const auto found = outstanding.constFind(student.id_nom);
            if (found == outstanding.constEnd())
                return;
            database.exec(QStringLiteral("UPDATE student SET count_momtaz = ? WHERE rowid = ?"),
                { QString::number(found.value()), student.rowid });
        });
    });
}

} // namespace

QString OutstandingStudents::title(const QString& periodLine, const OutstandingChoice& choice)
{
    return periodLine + kTitleBreak + QStringLiteral("طلاب الصف ( ") + choice.s_class
        + QStringLiteral(" ) الفصل ( ") + choice.section
        + QStringLiteral(" ) الحاصلين على مستوى متفوق في جميع المواد");
}

GridTable OutstandingStudents::emptyTable()
{
    GridTable t;
    t.headers = { QStringLiteral("م"), QStringLiteral("الاسم"), QStringLiteral("الصف"),
        QStringLiteral("الفصل"), QStringLiteral("المستوى العام") };
    t.widths = { 400, 3500, 1500, 1500, 3000 };
    for (int c = 0; c < t.cols(); ++c)
        t.alignments << (c == 1 ? FlexAlign::LeftCenter : FlexAlign::CenterCenter);
    t.fixedCols = 4;
    return t;
}

OutstandingResult OutstandingStudents::run(
    db::Session& session, const OutstandingChoice& choice, const common::Progress& progress)
{
    requireClassAndSection(choice.s_class, choice.section);
    const QList<StudentRow> students = studentsOrStop(session, choice.s_class, choice.section);
    OutstandingResult result;
    result.title = title(periodLine(session), choice);
    result.table = emptyTable();

    storeCounts(session, students, choice, progress);

    QVariantList params;
    const QString where = studentsOfChoice(choice, params);
    params << QString::number(choice.subjectCount);
    const auto rows
        = session.db_conn
              .query(QStringLiteral("SELECT nam, s_class, s_section FROM student WHERE %1 "
                                    "AND count_momtaz = ? AND EXISTS (SELECT 1 FROM "
                                    "student_results r WHERE r.id_nom = student.id_nom) "
                                    "ORDER BY nam COLLATE ar, rowid")
                         .arg(where),
                  params)
              .rows;
    // Nobody listed: the bar stays full, as the counting left it.
    if (rows.isEmpty())
        return result;

    const int total = int(rows.size());
    walkRows(total, progress, [&](int i) {
        QStringList cells { QString::number(i + 1) };
        for (const QVariant& v : rows.at(i))
            cells << (v.isNull() ? QString() : v.toString());
        cells << kAllSubjects;
        result.table.rows << cells;
    });
    if (progress)
        progress(0, total);
    return result;
}

} // namespace analysis
