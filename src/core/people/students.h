#pragma once

// The students table as the windows read it: the students window's class and
// section lists and rows, whether an identity number is taken, the students a
// letter window lists and the student's row a letter reads. A database failure
// throws db::DbError.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace db {
class Database;
class Recordset;
}

namespace people {

// The classes of the stored students, distinct, in Arabic order. A student
// without a class (empty text or no value at all) stands in the empty class,
// listed like any other; classes that differ only in Latin letter case are one.
QStringList classesIncludingEmpty(db::Database& database);
// The sections of `studentClass` the same way (the empty class takes the
// students without one).
QStringList sectionsIncludingEmpty(db::Database& database, const QString& studentClass);

// Opens `rows` on the students of a class and section, matched as the two
// lists above match them, in Arabic order of name. The rows can be written.
void openStudentsOfSection(db::Recordset& rows, db::Database& database, const QString& studentClass,
    const QString& section);

// Whether a student of any class holds the identity number.
bool studentIdentityTaken(db::Database& database, const QString& id);

// A student as the students window's boxes hold it.
struct StudentEntry
{
    QString idNom;
    QString name; // nam
    QString nationality;
    QString region; // manteka
    QString city; // madena
    QString identityDate; // id_dat
    QString identityIssuer; // id_from
    QString birthDate; // dat_melad
    // The class and section a new student joins; an edit never moves a student.
    QString studentClass; // s_class
    QString section; // s_section
};

// Saves `entry`: a new student when `idBeforeEdit` is empty, else into the
// current row of `rows` (opened by openStudentsOfSection), whose identity
// number was `idBeforeEdit`. Refused, nothing written: an identity number
// that is not ten digits (people::EntryRefused); a row another program
// deleted since it was read, or gave another identity number
// (db::RowGone); an identity number a student of any class holds, tested
// only when it is new or changed (people::EntryRefused). The test and the
// write are one transaction holding the write lock, so another program
// cannot store the same number in between. `rows` is left as read.
void saveStudent(db::Database& database, const db::Recordset& rows, const StudentEntry& entry,
    const std::optional<QString>& idBeforeEdit);

// Deletes the current row of `rows` (opened by openStudentsOfSection), when
// it is still stored as read; else throws db::RowGone and deletes nothing.
// `rows` is left as read.
void deleteStudent(db::Database& database, const db::Recordset& rows);

// Whether any student is stored.
bool hasStudents(db::Database& database);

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

// A student's row as the letters read it: the fields the students window
// keeps and the four parts of the name. A field without a value reads as an
// empty text.
struct StudentRecord : StudentEntry
{
    // nam1 … nam4: the first name, the father's, the grandfather's and the
    // family name.
    std::array<QString, 4> nameParts;
};

// The student whose identity number is `id`; nothing when no row has that
// number.
std::optional<StudentRecord> findStudent(db::Database& database, const QString& id);

} // namespace people
