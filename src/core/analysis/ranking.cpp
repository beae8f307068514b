/*
 * Ranks a class's or section's students for the period. run checks the choices and then copies
 * onto each student row, in one transaction, the ranks, the count of results at each grade and the
 * overall grade from that student's result rows. It then reads the students back from the student
 * table, filtered and ordered by the chosen basis and count, and turns each into a table row. The
 * progress bar is walked once per pass and is reset to 0 after listing. The cells built in run
 * follow the column order of emptyTable.
 */
#include "core/analysis/ranking.h"
#include "core/common/one_line.h"

#include "core/db/session.h"

namespace analysis {

namespace {

const QString kByClass = QStringLiteral("الترتيب على الصف");
const QString kBySection = QStringLiteral("الترتيب على الفصل");

// Same order as Grade::all, so grade index g is stored in kCountFields[g].
const char* const kCountFields[]
    = { "count_daeef", "count_makpol", "count_jaeed", "count_jaeedjedan", "count_momtaz" };

QString cellText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Pass 1: what the period's result rows say about each student.
void storeStudentFields(
    db::Session& session, const QList<StudentRow>& students, const common::Progress& progress)
{
    auto& database = session.database();
    // All updates share one transaction; each student's result rows are queried inside it.
    db::inTransactionKeepingRows(database, [&] {
        walkRows(int(students.size()), progress, [&](int i) {
            const StudentRow& student = students.at(i);
            const auto rows
                = database
                      .query(QStringLiteral("SELECT order_class, Order_Section, takder_aam, "
                                            "subject_grade FROM student_results "
                                            "WHERE id_nom = ? ORDER BY rowid"),
                          { student.id_nom })
                      .rows;
            // A student without result rows is not updated and keeps the fields stored earlier.
            if (!rows.isEmpty()) {
                int counts[5] = { 0, 0, 0, 0, 0 };
                for (const auto& r : rows) {
                    // A NULL grade, or a word that is not exactly one in Grade::all, is not
                    // counted.
                    if (r.at(3).isNull())
                        continue;
                    const int g = int(Grade::all.indexOf(r.at(3).toString()));
                    if (g >= 0)
                        ++counts[g];
                }
                QStringList sets;
                QVariantList params;
                // A rank that is missing or not a whole number leaves the stored one.
                const char* const rankFields[] = { "order_class", "Order_Section" };
                for (int k = 0; k < 2; ++k) {
                    bool ok = false;
                    // Ranks come from the first result row in rowid order. "3" is stored as 3,
                    // while "" or "3.5" fail toInt and that column is left out of the SET.
                    const int rank = rows.first().at(k).toString().toInt(&ok);
                    if (ok) {
                        sets << QString::fromLatin1(rankFields[k]) + QStringLiteral(" = ?");
                        params << rank;
                    }
                }
                for (int k = 0; k < 5; ++k) {
                    sets << QString::fromLatin1(kCountFields[k]) + QStringLiteral(" = ?");
                    params << QString::number(counts[k]);
                }
                sets << QStringLiteral("takder_aam = ?");
                // The overall grade is always written from the first row. The rowid is appended
                // last to match the WHERE placeholder.
                params << cellText(rows.first().at(2)) << student.rowid;
                database.exec(QStringLiteral("UPDATE student SET %1 WHERE rowid = ?")
                                  .arg(sets.join(QStringLiteral(", "))),
                    params);
            }
        });
    });
}

} // namespace

// 0 means no limit, and -1 marks any text outside the list, which run treats as asking for no
// ranking.
int Ranking::limitOf(const QString& howMany)
{
    if (howMany == kAll)
        return 0;
    if (howMany == QStringLiteral("العشرة الأوائل"))
        return 10;
    if (howMany == QStringLiteral("الخمسة الأوائل"))
        return 5;
    if (howMany == QStringLiteral("الثلاثة الأوائل"))
        return 3;
    return -1;
}

QString Ranking::title(const QString& periodLine, const RankingChoice& choice)
{
    // The count words open the title unless every student is listed.
    const QString prefix = choice.howMany == kAll
        ? QStringLiteral("طلاب الصف ( ")
        : choice.howMany + QStringLiteral(" من طلاب الصف ( ");
    return twoLineTitle(periodLine,
        prefix + choice.s_class + QStringLiteral(" ) الفصل ( ") + choiceText(choice.section)
            + QStringLiteral(" ) مرتبين حسب ( ") + choice.basis + QStringLiteral(" )"));
}

ResultTable Ranking::emptyTable()
{
    ResultTable t;
    t.columns = { { Column::Serial, QStringLiteral("م") },
        { Column::Name, QStringLiteral("الاسم") }, { Column::Class, QStringLiteral("الصف") },
        { Column::Section, QStringLiteral("الفصل") }, { Column::ClassRank, kByClass },
        { Column::SectionRank, kBySection } };
    // One column per grade in Grade::all order, matching kCountFields, so each count read in run
    // falls under its grade.
    for (const QString& grade : Grade::all)
        t.columns << ResultColumn { Column::ResultsAtGrade, grade, grade };
    t.columns << ResultColumn { Column::OverallGrade, QStringLiteral("التقدير العام") };
    return t;
}

RankingResult Ranking::run(
    db::Session& session, const RankingChoice& choice, const common::Progress& progress)
{
    requireClassAndSection(choice.s_class, choice.section);
    const QList<StudentRow> students = studentsOrStop(session, choice.s_class, choice.section);
    RankingResult result;
    result.choice = choice;
    result.title = title(periodLine(session), choice);
    result.table = emptyTable();

    storeStudentFields(session, students, progress);

    const QString fields = QStringLiteral(
        "nam, s_class, s_section, order_class, Order_Section, count_daeef, count_makpol, "
        "count_jaeed, count_jaeedjedan, count_momtaz, takder_aam");
    QString sql = QStringLiteral("SELECT %1 FROM student WHERE s_class = ?").arg(fields);
    QVariantList params { choice.s_class };
    if (choice.section) {
        sql += QStringLiteral(" AND s_section = ?");
        params << *choice.section;
    }
    const int limit = limitOf(choice.howMany);
    // Ranking needs both a listed basis and a listed count.
    const bool known = (choice.basis == kByClass || choice.basis == kBySection) && limit >= 0;
    if (known) {
        const QString rank = choice.basis == kByClass ? QStringLiteral("order_class")
                                                      : QStringLiteral("Order_Section");
        const QString other = choice.basis == kByClass ? QStringLiteral("Order_Section")
                                                       : QStringLiteral("order_class");
        // A student without a rank this period (stored 0 or nothing) neither
        // passes a limit nor heads the list: he follows the ranked students.
        if (limit > 0) {
            // With limit 5 by class, only order_class 1 to 5 pass, while 0 and NULL are excluded.
            sql += QStringLiteral(" AND %1 >= 1 AND %1 <= ?").arg(rank);
            params << limit;
        }
        // The first key is 0 for a ranked student and 1 for an unranked one, so ranks 2, NULL, 1
        // list as 1, 2, NULL. Ties go by name in Arabic order, then by the other rank. With a
        // limit the unranked rows are already filtered out.
        sql += QStringLiteral(" ORDER BY (%1 IS NULL OR %1 < 1), %1, nam COLLATE ar, %2")
                   .arg(rank, other);
    } else {
        // A basis or a count outside the lists asks for no ranking: the
        // students come in the order of the class list.
        sql += QStringLiteral(" ORDER BY s_class COLLATE ar, s_section COLLATE ar, nam COLLATE ar");
    }
    // No rows returns the title and columns only, with the bar where pass 1 left it.
    const auto rows = session.database().query(sql, params).rows;
    if (rows.isEmpty())
        return result;

    const int total = int(rows.size());
    walkRows(total, progress, [&](int i) {
        const auto& fields = rows.at(i);
        // Name, class, section and the overall grade are text; the ranks and
        // the counts numbers.
        QList<Value> cells { Value(qint64(i + 1)), Value(common::oneLine(cellText(fields.at(0)))),
            Value(cellText(fields.at(1))), Value(cellText(fields.at(2))) };
        // Columns 3 to 9 are the two ranks and the five counts, read through Value::stored as
        // numbers.
        for (int f = 3; f < 10; ++f)
            cells << Value::stored(fields.at(f));
        cells << Value(cellText(fields.at(10)));
        result.table.rows << cells;
    });
    // Leaves the bar empty once the table is built.
    if (progress)
        progress(0, total);
    return result;
}

} // namespace analysis
