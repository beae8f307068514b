/*
 * Fills a class or section box from the stored students. fill clears the box, adds what the read
 * returns unless the read fails, and selects the first item when there is one.
 */
#include "gui/db/student_boxes.h"

#include "core/common/skip_on_failure.h"
#include "core/db/student_lists.h"
#include "gui/ui/stored_items.h"

#include <QComboBox>

namespace db {

namespace {
template <typename Read> bool fill(QComboBox* box, Read&& read)
{
    box->clear();
    common::skipOnFailure([&] { ui::addStoredItems(box, read()); });
    // An empty box may mean there are no entries or that the read failed; both return false and
    // leave no item selected.
    if (box->count() == 0)
        return false;
    box->setCurrentIndex(0);
    return true;
}
}

bool listClasses(QComboBox* box, Database& database)
{
    return fill(box, [&] { return studentClasses(database); });
}

bool listSections(QComboBox* box, Database& database, const QString& className)
{
    return fill(box, [&] { return studentSections(database, className); });
}

} // namespace db
