#pragma once

// The class and section boxes of the windows that pick students by class and
// section, filled from the students stored: each shown on one line, the
// stored text read back with ui::storedText.

#include <QString>

class QComboBox;

namespace db {
class Database;

// Lists the classes that have students in `box`, in place of what it held,
// and picks the first. A list the database refuses stays empty, so that a
// window still opens. Returns whether a class was picked.
bool listClasses(QComboBox* box, Database& database);

// The same for the sections of `className`.
bool listSections(QComboBox* box, Database& database, const QString& className);

} // namespace db
