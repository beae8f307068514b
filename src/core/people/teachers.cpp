/*
 * Reads and writes the teacher table: a writable recordset over every teacher, a duplicate check
 * on identity numbers, saving and deleting through storeEntry and deleteEntry with id_nom as key,
 * and the names letters list. A save writes only id_nom and nam. The check it hands storeEntry
 * looks only in the teacher table, so a student's identity number does not bar a teacher.
 */
#include "core/people/teachers.h"

#include "core/db/database.h"
#include "core/db/recordset.h"
#include "core/people/entry_rules.h"

namespace people {

namespace {
const QString kThisTeacher = QStringLiteral("المعلم");
}

void openTeachers(db::Recordset& rows, db::Database& database)
{
    rows.reopen(database, QStringLiteral("select * from teacher order by nam COLLATE ar"));
}

bool teacherIdentityTaken(db::Database& database, const QString& id)
{
    return !database.query(QStringLiteral("select id_nom from teacher where id_nom = ?"), { id })
                .rows.isEmpty();
}

void saveTeacher(db::Database& database, const db::Recordset& rows, const TeacherEntry& entry,
    const std::optional<QString>& idBeforeEdit)
{
    checkIdentityNumber(entry.idNom);
    storeEntry(database, rows, QStringLiteral("id_nom"), !idBeforeEdit, kThisTeacher,
        [&] {
            // As for students: identityTaken builds the refusal, flagged as an add when there was
            // no earlier number.
            if (keyToTest(idBeforeEdit, entry.idNom) && teacherIdentityTaken(database, entry.idNom))
                throw identityTaken(entry.idNom, !idBeforeEdit);
        },
        { { QStringLiteral("id_nom"), entry.idNom }, { QStringLiteral("nam"), entry.name } });
}

void deleteTeacher(db::Database& database, const db::Recordset& rows)
{
    deleteEntry(database, rows, QStringLiteral("id_nom"), kThisTeacher);
}

QStringList teacherNames(db::Database& database)
{
    QStringList names;
    for (const auto& row :
        database.query(QStringLiteral("select nam from teacher order by nam COLLATE ar")).rows) {
        // Only null names are dropped; a name stored as empty text is kept.
        if (!row.at(0).isNull())
            names << row.at(0).toString();
    }
    return names;
}

} // namespace people
