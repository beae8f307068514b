/*
 * Reads only the layout's cells from every sheet of a results document, then matches each sheet to
 * a stored student: by name, class and section for the primary stage, by identity number
 * otherwise. For each new subject it inserts one student_results row through a single
 * PreparedInsert. Lookups loads subjects, existing student–subject pairs and students once, and
 * storeResults adds each pair it writes, so repeats within the document add nothing. importResults
 * checks the choices, reads the whole document, announces the period, then stores the results and
 * the period in one transaction. On a database failure, takeBack undoes both.
 */
#include "core/import/results_import.h"
#include "core/common/bidi.h"

#include "core/common/one_line.h"
#include "core/common/skip_on_failure.h"
#include "core/db/database.h"
#include "core/db/session.h"
#include "core/import/prepared_insert.h"
#include "core/import/results_period.h"
#include "core/people/students.h"
#include "core/platform/sheet/workbook.h"

#include <QHash>
#include <QSet>

using platform::sheet::Sheet;
using platform::sheet::Workbook;

namespace imports {

QString unmatchedLine(const QString& name)
{
    return QStringLiteral("الطالب : ") + common::isolated(common::oneLine(name))
        + QStringLiteral(" لم يتم جلب نتيجته لعدم وجود اسمه في قاعد بيانات الطلاب\r\n");
}

QString ambiguousLine(const QString& name)
{
    return QStringLiteral("الطالب : ") + common::isolated(common::oneLine(name))
        + QStringLiteral(" لم يتم جلب نتيجته لوجود أكثر من طالب بهذا الاسم في الصف و الفصل\r\n");
}

namespace {

struct StoredStudent
{
    QString idNom;
    QString sClass;
};

// Each part is normalised by matchKey and ended with the 0x1f separator, so the parts "ab","c" and
// "a","bc" give different keys.
QString joinKey(std::initializer_list<QString> parts)
{
    QString key;
    for (const QString& p : parts) {
        key += matchKey(p);
        key += QChar(0x1f);
    }
    return key;
}

// Everything the import compares against, read once: a query per sheet
// and per slot would cost a round trip each.
class Lookups
{
public:
    Lookups(db::Database& database, app::SchoolStage stage)
    {
        // For each normalised subject name, the first row by rowid wins and maps to its short
        // name; a row with no name is skipped.
        for (const auto& row :
            database
                .query(QStringLiteral("SELECT subject_nam, subject_short_nam FROM "
                                      "subjects ORDER BY rowid"))
                .rows) {
            if (row[0].isNull())
                continue;
            const QString key = matchKey(row[0].toString());
            if (!m_subjects.contains(key))
                m_subjects.insert(key, row[1].toString());
        }
        for (const auto& row :
            database.query(QStringLiteral("SELECT id_nom, subject_nam FROM student_results"))
                .rows) {
            // Every row already in student_results is a pair, so a subject a student already has
            // is never added again by this import.
            if (!row[0].isNull() && !row[1].isNull())
                m_pairs.insert(joinKey({ row[0].toString(), row[1].toString() }));
        }
        const auto students = database.query(
            QStringLiteral("SELECT id_nom, nam, s_class, s_section FROM student ORDER BY rowid"));
        for (const auto& row : students.rows) {
            const StoredStudent s { row[0].toString(), row[2].toString() };
            // Primary students are grouped under name, class and section, with every match kept,
            // so a key two students share is seen as ambiguous; a student missing any of the three
            // is left out. Other stages key by identity number, and the first by rowid wins.
            if (stage == app::SchoolStage::Primary) {
                if (row[1].isNull() || row[2].isNull() || row[3].isNull())
                    continue;
                m_byName[joinKey({ row[1].toString(), row[2].toString(), row[3].toString() })] << s;
            } else if (!row[0].isNull()) {
                const QString key = matchKey(s.idNom);
                if (!m_byId.contains(key))
                    m_byId.insert(key, s);
            }
        }
    }

    QString subjectName(const QString& printed) const
    {
        // A printed name that matches no stored subject is kept as printed.
        return m_subjects.value(matchKey(printed), printed);
    }
    bool hasPair(const QString& idNom, const QString& subject) const
    {
        return m_pairs.contains(joinKey({ idNom, subject }));
    }
    void addPair(const QString& idNom, const QString& subject)
    {
        m_pairs.insert(joinKey({ idNom, subject }));
    }
    QList<StoredStudent> byName(
        const QString& name, const QString& sClass, const QString& section) const
    {
        return m_byName.value(joinKey({ name, sClass, section }));
    }
    const StoredStudent* byId(const QString& id) const
    {
        const auto it = m_byId.constFind(matchKey(id));
        // The returned pointer stays valid because m_byId is never changed after construction.
        return it == m_byId.constEnd() ? nullptr : &it.value();
    }

private:
    QHash<QString, QString> m_subjects;
    QSet<QString> m_pairs;
    QHash<QString, QList<StoredStudent>> m_byName;
    QHash<QString, StoredStudent> m_byId;
};

QString studentCell(const ResultsLayout& layout, int index)
{
    // An index past the user's student cells gives an empty address.
    return index < layout.studentCells.size() ? layout.studentCells.at(index) : QString();
}

} // namespace

ResultsDocument readResultsDocument(
    const Workbook& workbook, const ResultsLayout& layout, const common::Progress& progress)
{
    // Only the student cells, the overall grade cell and each slot's two cells are asked for, so
    // each sheet holds just these however large it is.
    QStringList addresses = layout.studentCells;
    if (layout.overallGradeCell)
        addresses << *layout.overallGradeCell;
    for (const ResultSlot& slot : layout.resultSlots)
        addresses << slot.subjectCell << slot.gradeCell;
    const auto cells = platform::sheet::CellSelection::ofCells(addresses);
    ResultsDocument document;
    const int count = workbook.sheetCount();
    document.sheets.reserve(std::size_t(count));
    // Progress counts sheets numbered from 1: it is told 0 of N before the first sheet and n of N
    // after sheet n.
    if (progress)
        progress(0, count);
    for (int number = 1; number <= count; ++number) {
        document.sheets.push_back(workbook.sheet(number, cells));
        if (progress)
            progress(number, count);
    }
    return document;
}

ResultsOutcome storeResults(db::Database& database, const ResultsDocument& document,
    const ResultsLayout& layout, const common::Progress& progress)
{
    const bool primary = layout.stage == app::SchoolStage::Primary;
    const QString insertPrimary = QStringLiteral(
        "INSERT INTO student_results (id_nom, order_class, Order_Section, subject_nam, "
        "subject_grade, s_class) VALUES (?, ?, ?, ?, ?, ?)");
    const QString insertRanked = QStringLiteral(
        "INSERT INTO student_results (id_nom, order_class, Order_Section, takder_aam, "
        "subject_nam, subject_grade, s_class) VALUES (?, ?, ?, ?, ?, ?, ?)");

    ResultsOutcome outcome;
    outcome.sheetCount = int(document.sheets.size());
    if (progress)
        progress(0, outcome.sheetCount);

    Lookups lookups(database, layout.stage);
    PreparedInsert insert(database, primary ? insertPrimary : insertRanked);
    for (int number = 1; number <= outcome.sheetCount; ++number) {
        const Sheet& sheet = document.sheets[std::size_t(number - 1)];
        // lastCounted is reset for each sheet, so a sheet that adds 5 subjects adds 5 to rowsAdded
        // and 1 to studentsGiven.
        QString lastCounted;

        StoredStudent student;
        QString sheetClass;
        if (primary) {
            const QString name = sheet.cell(studentCell(layout, ResultsLayout::NameCell)).text();
            sheetClass = sheet.cell(studentCell(layout, ResultsLayout::ClassCell)).text();
            const QString section
                = sheet.cell(studentCell(layout, ResultsLayout::SectionCell)).text();
            const auto found = lookups.byName(name, sheetClass, section);
            // No match gives an unmatched line and two or more give an ambiguous line; either way
            // the sheet adds nothing, but progress still advances.
            if (found.size() != 1) {
                outcome.unmatched += found.isEmpty() ? unmatchedLine(name) : ambiguousLine(name);
                if (progress)
                    progress(number, outcome.sheetCount);
                continue;
            }
            student = found.first();
        } else {
            const auto* found
                = lookups.byId(sheet.cell(studentCell(layout, ResultsLayout::IdentityCell)).text());
            // An unknown identity number skips the sheet without a line in unmatched.
            if (!found) {
                if (progress)
                    progress(number, outcome.sheetCount);
                continue;
            }
            student = *found;
        }

        for (const ResultSlot& slot : layout.resultSlots) {
            const auto subjectCell = sheet.cell(slot.subjectCell);
            const QString subject = lookups.subjectName(subjectCell.text());
            // The pair is checked by the stored student's number, before the cells are looked at.
            if (lookups.hasPair(student.idNom, subject))
                continue;
            const auto gradeCell = sheet.cell(slot.gradeCell);
            // A slot with an empty subject cell or an empty grade cell adds no row.
            if (subjectCell.isEmpty() || gradeCell.isEmpty())
                continue;
            if (primary) {
                // Primary rows store empty class and section ranks, with the class text read from
                // the sheet.
                insert.run({ student.idNom, QLatin1String(""), QLatin1String(""), subject,
                    gradeCell.text(), sheetClass });
            } else {
                const QString overall = layout.overallGradeCell
                    ? sheet.cell(*layout.overallGradeCell).text()
                    : QLatin1String("");
                // Ranked rows store the identity as printed on the sheet, while the pair key uses
                // the stored student's number; the class comes from the stored student.
                insert.run({ sheet.cell(studentCell(layout, ResultsLayout::IdentityCell)).text(),
                    sheet.cell(studentCell(layout, ResultsLayout::ClassRankCell)).text(),
                    sheet.cell(studentCell(layout, ResultsLayout::SectionRankCell)).text(), overall,
                    subject, gradeCell.text(), student.sClass });
            }
            // Recording the pair at once means the same subject later on this sheet, or for the
            // same student on a later sheet, adds nothing.
            lookups.addPair(student.idNom, subject);
            ++outcome.rowsAdded;
            if (lastCounted != student.idNom) {
                ++outcome.studentsGiven;
                lastCounted = student.idNom;
            }
        }
        if (progress)
            progress(number, outcome.sheetCount);
    }
    return outcome;
}

namespace {

ResultsImportReport ended(ResultsImportEnd end, const QString& message)
{
    ResultsImportReport report;
    report.end = end;
    report.message = message;
    return report;
}

// Takes back what the import wrote: its transaction, and the period that
// the session's settings hold when it was stored but not kept.
void takeBack(db::Session& session, const QString& periodBefore)
{
    // The rollback runs only while a transaction is still open. The settings are reloaded only
    // when the loaded period differs from the one before, which means setLoadedPeriod ran before
    // the failure.
    db::Database& database = session.database();
    // A failure of the file may have ended the transaction already.
    common::skipOnFailure([&] {
        if (database.inTransaction())
            database.rollback();
    });
    if (loadedPeriod(session) != periodBefore)
        common::skipOnFailure([&] { session.reloadSettings(); });
}

} // namespace

ResultsImportReport importResults(
    db::Session& session, const ResultsImportChoices& choices, const ResultsImportSteps& steps)
{
    using End = ResultsImportEnd;
    // The checks run in this order: a document is chosen, students are stored, the period has a
    // title. Each refusal returns before the document is opened.
    if (choices.documentPath.isEmpty())
        return ended(End::NoDocument, kNoDocument);
    db::Database& database = session.database();
    try {
        // hasStudents may throw a DbError, which is reported as DatabaseFailure.
        if (!people::hasStudents(database))
            return ended(End::NoStudents,
                QStringLiteral(
                    "لا يوجد بيانات للطلاب فضلاً قم باستيراد بيانات الطلاب ثم استيراد نتائجهم"));
    } catch (const db::DbError& e) {
        return ended(End::DatabaseFailure, e.message());
    }
    if (choices.period.isEmpty())
        return ended(End::NoPeriod, QStringLiteral("يرجى إدخال عنوان للفترة بشكل صحيح"));

    // Every sheet is read before anything changes, so that a damaged or
    // oversized document leaves the period and the results as they were.
    ResultsDocument document;
    try {
        const auto workbook = Workbook::open(choices.documentPath);
        document = readResultsDocument(workbook, choices.layout, steps.reading);
    } catch (const platform::sheet::SheetError& e) {
        return ended(End::UnreadableDocument, e.message());
    }
    if (steps.announce)
        steps.announce(
            QStringLiteral("سوف يتم إضافة النتائج التي تم اختيارها للفترة : ") + choices.period);

    // The period and the results are stored in one transaction. The period
    // goes last, so that the session's settings change only when
    // everything before has been written.
    const QString periodBefore = loadedPeriod(session);
    ResultsImportReport report;
    try {
        database.begin();
        try {
            // On a SheetError, report is replaced by a fresh WrongCode report, so its stored
            // counts stay at zero although the rows added before the error are committed.
            report.stored = storeResults(database, document, choices.layout, steps.storing);
        } catch (const platform::sheet::SheetError&) {
            // The one sheet error left once the document is read: a box that
            // holds no cell address. The rows added before it stay, and the
            // period is loaded all the same.
            report = ended(End::WrongCode, kWrongCode);
        }
        // This also runs after WrongCode, which is why periodLoaded() is true for that end.
        setLoadedPeriod(session, choices.period);
        // A DbError from the commit itself takes the same undo path below.
        database.commit();
    } catch (const db::DbError& e) {
        // A database that is busy, full or read-only, or refuses a row: the
        // import changes nothing, so that it can simply be run again.
        takeBack(session, periodBefore);
        return ended(End::DatabaseFailure, e.message());
    } catch (...) {
        // Any other exception is undone the same way and then passed on to the caller.
        takeBack(session, periodBefore);
        throw;
    }
    return report;
}

} // namespace imports
