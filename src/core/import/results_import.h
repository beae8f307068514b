#pragma once

// Reads a results document (one sheet per student) into student_results for
// the loaded period. The primary notice finds its student by name, class
// and section; the intermediate and secondary notice by identity number.

#include "common/progress.h"
#include "import/import_common.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace db {
class Database;
}
namespace platform::sheet {
class Sheet;
class Workbook;
}

namespace imports {

// The text of an address box that switches its datum off.
inline const QString kOff = QStringLiteral("NO");

// One subject of a notice: the boxes of its subject-name cell and of its
// grade (or level) cell.
struct ResultSlot
{
    QString subjectCell;
    QString gradeCell;
    // Neither box is empty nor holds exactly "NO"; the cells are not looked at.
    bool inUse() const;
};

struct ResultsLayout
{
    enum class Stage
    {
        Primary,
        IntermediateSecondary,
    };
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
        OverallGradeCell, // "NO" leaves the overall grade out
        RankedStudentCellCount
    };
    Stage stage = Stage::Primary;
    QStringList studentCells;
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
// table. Everything is written in one transaction.
//
// A box that holds no cell address, or a row the database refuses, ends the
// import with SheetError or DbError; the rows added before stay. `progress`
// is told after each sheet.
ResultsOutcome importResults(db::Database& database, const ResultsDocument& document,
    const ResultsLayout& layout, const common::Progress& progress = {});
// Reads the document (readResultsDocument), then imports it.
ResultsOutcome importResults(db::Database& database, const platform::sheet::Workbook& workbook,
    const ResultsLayout& layout, const common::Progress& progress = {});

// The line of the unmatched list for a name no student carries, and for a
// name that more than one student of the class and section carries.
QString unmatchedLine(const QString& name);
QString ambiguousLine(const QString& name);

} // namespace imports
