#pragma once

// Reads a results document (one sheet per student) into student_results for
// the loaded period. The primary notice finds its student by name, class
// and section; the intermediate and secondary notice by identity number.

#include "core/app/school_stage.h"
#include "core/common/progress.h"
#include "core/import/import_common.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace db {
class Database;
class Session;
}
namespace platform::sheet {
class Sheet;
class Workbook;
}

namespace imports {

// One subject of a notice: the cell of its name and the cell of its grade
// (or level).
struct ResultSlot
{
    QString subjectCell;
    QString gradeCell;
};

struct ResultsLayout
{
    // Where each student cell stands in studentCells, by stage.
    enum PrimaryStudentCell
    {
        NameCell,
        ClassCell,
        SectionCell,
        PrimaryStudentCellCount
    };
    enum RankedStudentCell
    {
        IdentityCell,
        ClassRankCell,
        SectionRankCell,
        OverallGradeCell, // taken as overallGradeCell, not in studentCells
        RankedStudentCellCount
    };
    // Which notice the document holds. The intermediate and the secondary
    // notices are read alike; only the primary one finds its student by name.
    app::SchoolStage stage = app::SchoolStage::Primary;
    QStringList studentCells;
    // The cell of the notice's overall grade (intermediate and secondary);
    // none leaves the overall grade out, stored empty.
    std::optional<QString> overallGradeCell;
    // The subjects read, in the notice's order; a slot the user switched off
    // is not among them.
    QList<ResultSlot> resultSlots;
};

struct ResultsOutcome
{
    int sheetCount = 0;
    int studentsGiven = 0; // students given at least one new row
    int rowsAdded = 0;
    // Primary only: one line per sheet whose student is not found or is not
    // found alone, each ending with a line break.
    QString unmatched;
};

// The cells of each sheet of a results document that the layout reads, and
// nothing else: a few dozen cells a sheet whatever the sheets hold.
struct ResultsDocument
{
    std::vector<platform::sheet::Sheet> sheets;
};

// Reads every sheet's cells for the layout before anything is written, so
// that a damaged or oversized document is refused (SheetError) with nothing
// changed. `progress` is told after each sheet.
ResultsDocument readResultsDocument(const platform::sheet::Workbook& workbook,
    const ResultsLayout& layout, const common::Progress& progress = {});

// Adds, for each sheet's student, one row per slot in use whose subject the
// student has no row for yet; the subject names go through the subjects
// table. Writes within the caller's transaction.
//
// A box that holds no cell address ends it with SheetError, a row or a
// query the database refuses with DbError; what was added before is left to
// the caller. `progress` is told after each sheet.
ResultsOutcome storeResults(db::Database& database, const ResultsDocument& document,
    const ResultsLayout& layout, const common::Progress& progress = {});

// What the user chose in a results window.
struct ResultsImportChoices
{
    QString documentPath; // empty: no document chosen
    QString period; // the title the results are loaded under
    ResultsLayout layout;
};

// How an import shows its course; any of them may be left empty.
struct ResultsImportSteps
{
    // Told after each sheet read; every sheet is read before anything is written.
    common::Progress reading;
    // Given the announcement of the period once the document is read; the
    // import writes when it returns.
    std::function<void(const QString& announcement)> announce;
    // Told after each sheet whose results are stored.
    common::Progress storing;
};

// How a results import ended.
enum class ResultsImportEnd
{
    Imported, // every sheet was gone through
    // Refused before anything was read or written:
    NoDocument,
    NoStudents,
    NoPeriod,
    UnreadableDocument, // the document cannot be opened or read; nothing written
    WrongCode, // a box holds no cell address: the period and the rows added before stay
    DatabaseFailure, // the database failed or refused: nothing changed
};

struct ResultsImportReport
{
    ResultsImportEnd end = ResultsImportEnd::Imported;
    // What the user is told when the import did not end Imported.
    QString message;
    // What was added (Imported only).
    ResultsOutcome stored;

    // Whether the results are loaded under the chosen title now.
    bool periodLoaded() const
    {
        return end == ResultsImportEnd::Imported || end == ResultsImportEnd::WrongCode;
    }
};

// The whole import of a results document, in this order: a document is
// chosen, students are stored, the period has a title; every sheet is read;
// the announcement; then, in one transaction, the results are stored
// (storeResults) and the period is loaded under the title. The report says
// how it ended; nothing is thrown for what it reports.
ResultsImportReport importResults(db::Session& session, const ResultsImportChoices& choices,
    const ResultsImportSteps& steps = {});

// The line of the unmatched list for a name no student carries, and for a
// name that more than one student of the class and section carries; a name
// its cell holds over several lines is told on one.
QString unmatchedLine(const QString& name);
QString ambiguousLine(const QString& name);

} // namespace imports
