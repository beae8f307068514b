#include "import/people_import.h"

#include "db/database.h"
#include "import/prepared_insert.h"
#include "platform/sheet/workbook.h"

#include <QSet>
#include <QStringList>
#include <QVariantList>

using platform::sheet::Sheet;
using platform::sheet::Workbook;

namespace imports {

namespace {

// Checks everything that can be checked before the table is emptied:
// the sheet exists, the first row is a row, the column letters are
// columns. Returns the sheet.
const Sheet& checkedSheet(
    const Workbook& workbook, SheetPlace place, const QStringList& columnLetters)
{
    if (place.sheetNumber < 1 || place.sheetNumber > workbook.sheetCount())
        throw ImportError(QStringLiteral("لا توجد في المستند ورقة بالرقم المحدد، عدد أوراق "
                                         "المستند : %1")
                              .arg(workbook.sheetCount()));
    if (place.firstRow < 1 || place.firstRow > Workbook::maxRows)
        throw ImportError(QStringLiteral("يرجى إدخال رقم الصف الذي يبدأ منه الجلب بشكل صحيح"));
    for (const QString& letter : columnLetters) {
        int row = 0, column = 0;
        if (!Workbook::parseAddress(letter + QString::number(place.firstRow), row, column))
            throw ImportError(QStringLiteral("ربما كتبت رمز خطأ"));
    }
    return workbook.sheet(place.sheetNumber);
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

int importStudents(
    db::Database& database, const Workbook& workbook, SheetPlace place, const StudentColumns& c)
{
    const Sheet& sheet = checkedSheet(workbook, place,
        { c.idNom, c.nam1, c.nam2, c.nam3, c.nam4, c.nationality, c.sClass, c.sSection });
    const QString insertSql = QStringLiteral(
        "INSERT INTO student (id_nom, nam, nam1, nam2, nam3, nam4, s_class, s_section, "
        "nationality, order_class, Order_Section, count_daeef, count_makpol, count_jaeed, "
        "count_jaeedjedan, count_momtaz, manteka, madena, id_dat, id_from, dat_melad) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString empty = QLatin1String("");
    int added = 0;
    db::inTransactionKeepingRows(database, [&] {
        database.exec(QStringLiteral("DELETE FROM student"));
        PreparedInsert insert(database, insertSql);
        QSet<QString> seen;
        for (int row = place.firstRow; row <= Workbook::maxRows; ++row) {
            const QString id = cellText(sheet, c.idNom, row);
            if (id.isEmpty())
                break;
            // The first stored row with a number wins; a row the database
            // refused stored nothing, so a later row with its number may.
            if (seen.contains(matchKey(id)))
                continue;
            const QString n1 = cellText(sheet, c.nam1, row);
            const QString n2 = cellText(sheet, c.nam2, row);
            const QString n3 = cellText(sheet, c.nam3, row);
            const QString n4 = cellText(sheet, c.nam4, row);
            const QVariantList values { id, fullName(n1, n2, n3, n4), n1, n2, n3, n4,
                cellText(sheet, c.sClass, row), cellText(sheet, c.sSection, row),
                cellText(sheet, c.nationality, row), 0, 0, empty, empty, empty, empty, empty, empty,
                empty, empty, empty, empty };
            if (tryInsert(insert, values)) {
                seen.insert(matchKey(id));
                ++added;
            }
        }
    });
    return added;
}

int importTeachers(
    db::Database& database, const Workbook& workbook, SheetPlace place, const TeacherColumns& c)
{
    const Sheet& sheet = checkedSheet(workbook, place, { c.idNom, c.nam1, c.nam2, c.nam3, c.nam4 });
    const QString insertSql = QStringLiteral("INSERT INTO teacher (id_nom, nam) VALUES (?, ?)");
    int added = 0;
    db::inTransactionKeepingRows(database, [&] {
        database.exec(QStringLiteral("DELETE FROM teacher"));
        PreparedInsert insert(database, insertSql);
        for (int row = place.firstRow; row <= Workbook::maxRows; ++row) {
            const QString id = cellText(sheet, c.idNom, row);
            if (id.isEmpty())
                break;
            const QString name
                = fullName(cellText(sheet, c.nam1, row), cellText(sheet, c.nam2, row),
                    cellText(sheet, c.nam3, row), cellText(sheet, c.nam4, row));
            if (tryInsert(insert, { id, name }))
                ++added;
        }
    });
    return added;
}

} // namespace imports
