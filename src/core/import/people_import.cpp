#include "import/people_import.h"

#include "db/database.h"
#include "import/prepared_insert.h"
#include "platform/sheet/workbook.h"

#include <QSet>
#include <QStringList>
#include <QVariantList>

using platform::sheet::Workbook;

namespace imports {

namespace {

// Checks everything that can be checked before the table is emptied:
// the sheet exists, the first row is a row, the column letters are
// columns. Returns the column numbers in the order of the letters.
QList<int> checkedColumns(
    const Workbook& workbook, SheetPlace place, const QStringList& columnLetters)
{
    if (place.sheetNumber < 1 || place.sheetNumber > workbook.sheetCount())
        throw ImportError(QStringLiteral("لا توجد في المستند ورقة بالرقم المحدد، عدد أوراق "
                                         "المستند : %1")
                              .arg(workbook.sheetCount()));
    if (place.firstRow < 1 || place.firstRow > Workbook::maxRows)
        throw ImportError(QStringLiteral("يرجى إدخال رقم الصف الذي يبدأ منه الجلب بشكل صحيح"));
    QList<int> columns;
    for (const QString& letter : columnLetters) {
        int row = 0, column = 0;
        if (!Workbook::parseAddress(letter + QString::number(place.firstRow), row, column))
            throw ImportError(QStringLiteral("ربما كتبت رمز خطأ"));
        columns << column;
    }
    return columns;
}

// Empties the table and adds the rows the sheet holds, reading it row by
// row: memory stays that of one row whatever the sheet's size. A document
// that turns out damaged or too large part way leaves the table as it was.
template <typename AddRow>
int replaceRows(db::Database& database, const Workbook& workbook, SheetPlace place,
    const QList<int>& columns, const QString& deleteSql, const QString& insertSql,
    const common::Progress& progress, AddRow&& addRow)
{
    int added = 0;
    database.begin();
    try {
        database.exec(deleteSql);
        PreparedInsert insert(database, insertSql);
        workbook.readRows(
            place.sheetNumber, columns, place.firstRow,
            [&](int, const QList<platform::sheet::CellValue>& cells) {
                // The first empty identity cell ends the import.
                if (cells.at(0).isEmpty())
                    return false;
                QStringList texts;
                texts.reserve(cells.size());
                for (const auto& cell : cells)
                    texts << cell.text();
                if (addRow(insert, texts))
                    ++added;
                return true;
            },
            progress);
    } catch (const platform::sheet::SheetError&) {
        database.rollback();
        throw;
    } catch (...) {
        common::skipOnFailure([&] { database.commit(); });
        throw;
    }
    database.commit();
    return added;
}

// Adds one row; a row the database refuses is skipped.
bool tryInsert(PreparedInsert& insert, const QVariantList& values)
{
    try {
        insert.run(values);
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

} // namespace

QString fullName(
    const QString& first, const QString& father, const QString& grandfather, const QString& family)
{
    return first + QLatin1Char(' ') + father + QLatin1Char(' ') + grandfather + QLatin1Char(' ')
        + family;
}

int importStudents(db::Database& database, const Workbook& workbook, SheetPlace place,
    const StudentColumns& c, const common::Progress& progress)
{
    const QList<int> columns = checkedColumns(workbook, place,
        { c.idNom, c.nam1, c.nam2, c.nam3, c.nam4, c.nationality, c.sClass, c.sSection });
    const QString insertSql = QStringLiteral(
        "INSERT INTO student (id_nom, nam, nam1, nam2, nam3, nam4, s_class, s_section, "
        "nationality, order_class, Order_Section, count_daeef, count_makpol, count_jaeed, "
        "count_jaeedjedan, count_momtaz, manteka, madena, id_dat, id_from, dat_melad) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString empty = QLatin1String("");
    QSet<QString> seen;
    return replaceRows(database, workbook, place, columns, QStringLiteral("DELETE FROM student"),
        insertSql, progress, [&](PreparedInsert& insert, const QStringList& t) {
            // The first stored row with a number wins; a row the database
            // refused stored nothing, so a later row with its number may.
            const QString& id = t[0];
            if (seen.contains(matchKey(id)))
                return false;
            const QVariantList values { id, fullName(t[1], t[2], t[3], t[4]), t[1], t[2], t[3],
                t[4], t[6], t[7], t[5], 0, 0, empty, empty, empty, empty, empty, empty, empty,
                empty, empty, empty };
            if (!tryInsert(insert, values))
                return false;
            seen.insert(matchKey(id));
            return true;
        });
}

int importTeachers(db::Database& database, const Workbook& workbook, SheetPlace place,
    const TeacherColumns& c, const common::Progress& progress)
{
    const QList<int> columns
        = checkedColumns(workbook, place, { c.idNom, c.nam1, c.nam2, c.nam3, c.nam4 });
    return replaceRows(database, workbook, place, columns, QStringLiteral("DELETE FROM teacher"),
        QStringLiteral("INSERT INTO teacher (id_nom, nam) VALUES (?, ?)"), progress,
        [&](PreparedInsert& insert, const QStringList& t) {
            return tryInsert(insert, { t[0], fullName(t[1], t[2], t[3], t[4]) });
        });
}

} // namespace imports
