#pragma once

// What the letter windows list and read from the database, as values: the
// students of a class and section, the teachers, the entries of a reference
// list and the fields of one student's row. Texts are ordered by the Arabic
// collation; a database failure throws db::DbError.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace db {
class Database;
}

namespace letters {

// A student as a letter window lists it: the name shown and the identity
// number the letter finds the student's row by again.
struct ListedStudent
{
    QString name; // nam
    QString id; // id_nom
};

// The students of a class and section in the order of their names, only
// those of `nationality` when one is given. A row without a name or an
// identity number cannot be listed and is left out.
QList<ListedStudent> sectionStudents(db::Database& database, const QString& studentClass,
    const QString& section, const std::optional<QString>& nationality = std::nullopt);

// The names of the teachers in their order; rows without a name are left out.
QStringList teacherNames(db::Database& database);

enum class EntryOrder
{
    AsEntered, // the order in which the entries were added (nom)
    ByText, // the order of their texts
};

// The non-empty entries (info) of the reference list `kind` (first_data of
// that kind_data).
QStringList referenceEntries(db::Database& database, const QString& kind, EntryOrder order);

// The texts of `fields` of the student whose identity number is `id`, in the
// order asked; a field without a value gives an empty text. Nothing when no
// row has that number. `fields` are names of the student table.
std::optional<QStringList> studentFields(
    db::Database& database, const QString& id, const QStringList& fields);

} // namespace letters
