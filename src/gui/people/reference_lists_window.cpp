#include "people/reference_lists_window.h"

#include "db/session.h"
#include "ui/window_registry.h"

#include <QLabel>
#include <QLineEdit>

ReferenceListsWindow::ReferenceListsWindow(
    db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : GridEditor(session, windows, ui::WheelGrid::Lists, parent)
{
    people::GridEditorSetup setup;
    setup.recordset = &session.rs_first_data;
    setup.columns = { { QString(), QStringLiteral("info") } };
    setup.fields = { { QStringLiteral("info"), QString(), true, false } };
    setup.keyField = QStringLiteral("info");
    setup.nameField = QStringLiteral("info");
    setup.deleteQuestion = QStringLiteral("هل تريد حذف  : ");
    // Whoever may open a list may edit it: New, Edit and Delete check no right.
    setUp(std::move(setup));

    resize(560, 440);
    ui::centreOnScreen(this);
    reloadRows();
}

void ReferenceListsWindow::setListCaptions(QString windowCaption, QString itemCaption)
{
    setWindowTitle(windowCaption);
    entryLabels.at(0)->setText(itemCaption);
    // Kept in the setup too: every refill after a save binds the grid anew.
    m_setup.columns[0].caption = itemCaption;
    rowsGrid->setColumnCaption(0, itemCaption);
}

void ReferenceListsWindow::openGridQuery()
{
    // In entry order, so a new entry comes last.
    m_session.rs_first_data.reopen(m_session.db_conn,
        QStringLiteral("select * from first_data where kind_data = ? order by nom"),
        { m_session.data_kind });
}

QString ReferenceListsWindow::keyTakenMessage(bool)
{
    const QString info = entryBoxes.at(0)->text();
    // Only the shown list counts: the same text may stand in another list.
    m_session.rs_check_first_data.reopen(m_session.db_conn,
        QStringLiteral("select * from first_data where kind_data = ? and info = ?"),
        { m_session.data_kind, info });
    return m_session.rs_check_first_data.recordCount() > 0
        ? m_session.data_kind + QStringLiteral(" : ") + info + QStringLiteral(" موجودة من قبل")
        : QString();
}

void ReferenceListsWindow::writeExtraFields(bool)
{
    m_session.rs_first_data.setValue(QStringLiteral("kind_data"), m_session.data_kind);
}
