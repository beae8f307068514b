/*
 * Edits one pick list at a time: a GridEditor set up with one column and one entry field, both
 * over info, which is also the key and the name field. showList chooses the list and reloads, and
 * the three overrides hand the list kind, the entry text and the grid rows to the core
 * reference-list functions.
 */
#include "gui/people/reference_lists_window.h"

#include "core/db/session.h"
#include "core/people/reference_lists.h"
#include "gui/ui/window_registry.h"

#include <QLabel>
#include <QLineEdit>

namespace people {

ReferenceListsWindow::ReferenceListsWindow(
    db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : GridEditor(session, windows, ui::WheelGrid::Lists, parent)
{
    people::GridEditorSetup setup;
    setup.columns = { { QString(), QStringLiteral("info") } };
    setup.fields = { { QStringLiteral("info"), QString(), true, false } };
    setup.keyField = QStringLiteral("info");
    setup.nameField = QStringLiteral("info");
    setup.deleteQuestion = QStringLiteral("هل تريد حذف  : ");
    // Whoever may open a list may edit it: New, Edit and Delete check no right.
    setUp(std::move(setup));

    resize(560, 440);
    ui::centreOnScreen(this);
    // This first load runs before any showList call, so m_kind is not yet set when the grid is
    // queried.
    reloadRows();
}

void ReferenceListsWindow::showList(const QString& kind)
{
    m_kind = kind;
    reloadRows();
}

void ReferenceListsWindow::setListCaptions(QString windowCaption, QString itemCaption)
{
    setWindowTitle(windowCaption);
    entryLabel(0)->setText(itemCaption);
    // Kept in the setup too: every refill after a save binds the grid anew.
    m_setup.columns[0].caption = itemCaption;
    grid()->setColumnCaption(0, itemCaption);
}

void ReferenceListsWindow::openGridQuery()
{
    people::openReferenceList(m_rows, m_session.database(), m_kind);
}

void ReferenceListsWindow::removeEntry()
{
    people::deleteReferenceEntry(m_session.database(), m_rows);
}

void ReferenceListsWindow::storeEntry(const std::optional<QString>& infoBeforeEdit)
{
    // m_kind is passed so that a saved entry lands in the list being shown.
    people::saveReferenceEntry(
        m_session.database(), m_rows, m_kind, entryBox(0)->text(), infoBeforeEdit);
}

} // namespace people
