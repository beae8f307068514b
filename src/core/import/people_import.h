#pragma once

// Fills the student or the teacher table from the school information
// system's export: one person per row from a first row down to the first
// row whose identity cell is empty.

#include "core/common/progress.h"
#include "core/import/import_common.h"

#include <QString>

namespace db {
class Database;
}
namespace platform::sheet {
class Workbook;
}

namespace imports {

// Column letters of the students' export.
struct StudentColumns
{
    QString idNom = QStringLiteral("C");
    QString nam1 = QStringLiteral("D"); // first name
    QString nam2 = QStringLiteral("E"); // father's name
    QString nam3 = QStringLiteral("F"); // grandfather's name
    QString nam4 = QStringLiteral("G"); // family name
    QString nationality = QStringLiteral("H");
    QString sClass = QStringLiteral("I");
    QString sSection = QStringLiteral("J");
};

// Column letters of the teachers' export.
struct TeacherColumns
{
    QString idNom = QStringLiteral("C");
    QString nam1 = QStringLiteral("D");
    QString nam2 = QStringLiteral("E");
    QString nam3 = QStringLiteral("F");
    QString nam4 = QStringLiteral("G");
};

// Where the people stand in the workbook: a sheet number and a first row,
// both from 1, as the user typed them (0 for an empty box).
struct SheetPlace
{
    int sheetNumber = 0;
    int firstRow = 0;
};

// Both imports check the sheet and the first row before they touch the
// table (ImportError otherwise, and the table keeps its rows), then empty
// the table and add the rows in one transaction, reading the sheet row by
// row. A row the database refuses is skipped; a document found damaged or
// too large while it is read (SheetError) leaves the table as it was.
// `progress` is told in thousandths of the sheet read. They return the
// number of rows stored.
//
// Students: the first row that carries an identity number wins; later rows
// with the same number add nothing.
int importStudents(db::Database& database, const platform::sheet::Workbook& workbook,
    SheetPlace place, const StudentColumns& columns = {}, const common::Progress& progress = {});
// Teachers: every row adds one teacher.
int importTeachers(db::Database& database, const platform::sheet::Workbook& workbook,
    SheetPlace place, const TeacherColumns& columns = {}, const common::Progress& progress = {});

// Empty the student or the teacher table before a new school year's import.
// Nothing else goes: a student's results stay until the period is deleted.
// A database failure throws db::DbError.
void deleteAllStudents(db::Database& database);
void deleteAllTeachers(db::Database& database);

} // namespace imports
