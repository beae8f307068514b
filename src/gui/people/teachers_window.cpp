/*
 * Lists and edits teachers through a GridEditor set up with two columns and two entry fields, both
 * over id_nom and nam, with id_nom as the key. The three overrides pass the database and the grid
 * rows to the core teacher functions, and the grid is loaded as soon as setup is done.
 */
#include "gui/people/teachers_window.h"

#include "core/db/session.h"
#include "core/people/teachers.h"
#include "core/users/rights.h"
#include "gui/ui/window_registry.h"

#include <QLineEdit>

namespace people {

namespace {
// The teacher's boxes, named apart from the students' window's, with which
// this file may be compiled.
enum TeacherBox
{
    // These are indexes into entryBox(), in the order of setup.fields: TeacherId 0, TeacherName 1.
    TeacherId,
    TeacherName
};
}

TeachersWindow::TeachersWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : GridEditor(session, windows, ui::WheelGrid::Teachers, parent)
{
    people::GridEditorSetup setup;
    setup.caption = QStringLiteral("المعلمين");
    setup.columns = { { QStringLiteral("رقم الهوية"), QStringLiteral("id_nom") },
        { QStringLiteral("الاسم"), QStringLiteral("nam") } };
    setup.fields = {
        { QStringLiteral("id_nom"), QStringLiteral("رقم الهوية"), true, true },
        { QStringLiteral("nam"), QStringLiteral("الاسم"), true, false },
    };
    setup.keyField = QStringLiteral("id_nom");
    setup.nameField = QStringLiteral("nam");
    setup.deleteQuestion = QStringLiteral("هل تريد حذف  : ");
    setup.rightNew = users::Right::AddTeacher;
    setup.rightEdit = users::Right::EditTeacher;
    setup.rightDelete = users::Right::DeleteTeacher;
    setup.handsStateToMainWindow = true;
    setUp(std::move(setup));

    resize(640, 480);
    ui::centreOnScreen(this);
    // Loaded at once here: unlike the students window, no pick box has to be filled first.
    reloadRows();
}

void TeachersWindow::openGridQuery()
{
    people::openTeachers(m_rows, m_session.database());
}

void TeachersWindow::removeEntry()
{
    people::deleteTeacher(m_session.database(), m_rows);
}

void TeachersWindow::storeEntry(const std::optional<QString>& idBeforeEdit)
{
    // The texts go in field order, identity number then name; idBeforeEdit is passed through
    // untouched.
    people::saveTeacher(m_session.database(), m_rows,
        { entryBox(TeacherId)->text(), entryBox(TeacherName)->text() }, idBeforeEdit);
}

} // namespace people
