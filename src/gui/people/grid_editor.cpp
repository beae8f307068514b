/*
 * Implements the shared browse-and-edit window. setUp builds a browse view and an entry view in
 * one stacked widget from a GridEditorSetup, and subclasses supply the query, the save and the
 * delete. m_rows is the recordset the grid binds to; navigation, Edit and Delete all act on its
 * current row, and the position label follows its 1-based absolute position. New and Edit record
 * the position before the switch to the entry view, and Edit also records the row's key. Save
 * passes that key to storeEntry, then reloads and returns near that position, while Back only
 * returns to it. Most recordset steps run under skipOnFailure, so a refused move or read leaves
 * the window where it was.
 */
#include "gui/people/grid_editor.h"
#include "core/common/one_line.h"

#include "core/common/bidi.h"
#include "core/common/skip_on_failure.h"
#include "core/db/recordset.h"
#include "core/db/row_gone.h"
#include "core/db/session.h"
#include "core/people/entry_rules.h"
#include "gui/app/application.h"
#include "gui/app/main_window.h"
#include "gui/ui/entry_box.h"
#include "gui/ui/message.h"
#include "gui/ui/wheel_scroll.h"
#include "gui/ui/window_registry.h"
#include "gui/users/check_right.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace people {

namespace {
// Shown by save when a required box is empty; the first such box in field order takes the focus.
const QString kIncomplete = QStringLiteral("بعض البيانات غير مكتملة");
// Shown by startEditing and deleteCurrent when the recordset holds no rows.
const QString kNothingToEdit = QStringLiteral("لا يوجد بيانات ليتم التعديل عليها");
const QString kNothingToDelete = QStringLiteral("لا يوجد بيانات ليتم حذفها");

}

GridEditor::GridEditor(
    db::Session& session, ui::WindowRegistry& windows, ui::WheelGrid wheelGrid, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
    , m_wheelGrid(wheelGrid)
{
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    setLayoutDirection(Qt::RightToLeft);
}

GridEditor::~GridEditor()
{
    // The grid goes with the window's children, after the rows it shows.
    if (rowsGrid)
        rowsGrid->unbind();
}

void GridEditor::setUp(GridEditorSetup setup, bool placeEntryFields)
{
    // The views, boxes, buttons and grid are created here, not in the constructor; until setUp
    // runs, browsing() reports false and the other members have no widgets to use.
    m_setup = std::move(setup);
    setWindowTitle(m_setup.caption);
    // A text an import took from a spreadsheet cell over several lines shows
    // on one line, as every list shows a name; the row keeps it as stored,
    // and Edit fills the boxes from the row, not from the grid.
    for (ui::GridColumn& column : m_setup.columns) {
        if (!column.display)
            column.display
                = [](const QVariant& value) { return common::oneLine(value.toString()); };
    }

    auto button = [](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
        return b;
    };

    // Browse view
    browseView = new QWidget;
    browseView->setObjectName(QStringLiteral("browseView"));
    rowsGrid = new ui::DataGrid;
    rowsGrid->setObjectName(QStringLiteral("rowsGrid"));
    // Three rows per wheel notch, each editor window with its own accumulator.
    ui::installGridWheel(rowsGrid, m_wheelGrid);
    // Starts at 0, the value showPosition gives when there is no current row.
    positionLabel = new QLabel(QStringLiteral("0"));
    positionLabel->setObjectName(QStringLiteral("positionLabel"));
    positionLabel->setToolTip(QStringLiteral("ترتيب السجل الحالي"));
    positionLabel->setAlignment(Qt::AlignCenter);
    positionLabel->setMinimumWidth(60);
    positionLabel->setFrameShape(QFrame::StyledPanel);
    firstButton = button(QStringLiteral("firstButton"), QStringLiteral("الأول"));
    previousButton = button(QStringLiteral("previousButton"), QStringLiteral("السابق"));
    nextButton = button(QStringLiteral("nextButton"), QStringLiteral("التالي"));
    lastButton = button(QStringLiteral("lastButton"), QStringLiteral("الأخير"));
    newButton = button(QStringLiteral("newButton"), QStringLiteral("جديد"));
    editButton = button(QStringLiteral("editButton"), QStringLiteral("تعديل"));
    deleteButton = button(QStringLiteral("deleteButton"), QStringLiteral("حذف"));

    browseTopLayout = new QHBoxLayout;
    auto* navigation = new QHBoxLayout;
    navigation->addWidget(firstButton);
    navigation->addWidget(previousButton);
    navigation->addWidget(positionLabel);
    navigation->addWidget(nextButton);
    navigation->addWidget(lastButton);
    navigation->addStretch();
    navigation->addWidget(newButton);
    navigation->addWidget(editButton);
    navigation->addWidget(deleteButton);
    auto* browse = new QVBoxLayout(browseView);
    browse->addLayout(browseTopLayout);
    browse->addWidget(rowsGrid, 1);
    browse->addLayout(navigation);

    // Entry view
    entryView = new QWidget;
    entryView->setObjectName(QStringLiteral("entryView"));
    auto* entryBox = new QFrame;
    entryBox->setFrameShape(QFrame::StyledPanel);
    entryLayout = new QGridLayout(entryBox);
    entryLayout->setHorizontalSpacing(10);
    entryLayout->setVerticalSpacing(12);
    // One box, label and mark are built per setup field, in setup order, so entryBoxes,
    // entryLabels and requiredMarks stay index-aligned with m_setup.fields; save, startEditing and
    // eventFilter rely on that index match.
    for (int i = 0; i < m_setup.fields.size(); ++i) {
        const EntryField& f = m_setup.fields.at(i);
        auto* box = new QLineEdit;
        box->setObjectName(f.field);
        ui::watchEntryBox(box);
        // The window filters each entry box's events; eventFilter refuses keys only for identity
        // boxes and passes everything else on.
        box->installEventFilter(this);
        box->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        if (f.identity) {
            // Typed keys are filtered; pasting and dropping would pass the filter by.
            box->setContextMenuPolicy(Qt::NoContextMenu);
            box->setAcceptDrops(false);
        }
        auto* label = new QLabel(f.caption);
        label->setObjectName(QStringLiteral("entryLabels_%1").arg(i));
        QLabel* mark = nullptr;
        if (f.required) {
            mark = new QLabel(QStringLiteral("*"));
            mark->setObjectName(QStringLiteral("requiredMarks_%1").arg(i));
            mark->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        }
        entryBoxes << box;
        entryLabels << label;
        // A null entry for a box that is not required keeps requiredMarks aligned with the other
        // lists.
        requiredMarks << mark;
        // Left out of the layout, the boxes, labels and marks have no parent until the subclass
        // adds them to entryLayout.
        if (placeEntryFields) {
            entryLayout->addWidget(label, i, 0);
            entryLayout->addWidget(box, i, 1);
            if (mark)
                entryLayout->addWidget(mark, i, 2);
        }
    }
    if (placeEntryFields)
        entryLayout->setColumnStretch(1, 1);
    saveButton = button(QStringLiteral("saveButton"), QStringLiteral("حفظ"));
    backButton = button(QStringLiteral("backButton"), QStringLiteral("رجوع"));
    auto* entryButtons = new QHBoxLayout;
    entryButtons->addStretch();
    entryButtons->addWidget(saveButton);
    entryButtons->addWidget(backButton);
    entryButtons->addStretch();
    auto* entry = new QVBoxLayout(entryView);
    entry->addWidget(entryBox);
    entry->addStretch();
    entry->addLayout(entryButtons);

    // The browse view is added first, so it is the page the stack shows after setUp.
    m_views = new QStackedWidget;
    m_views->setObjectName(QStringLiteral("views"));
    m_views->addWidget(browseView);
    m_views->addWidget(entryView);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_views);

    connect(firstButton, &QPushButton::clicked, this, &GridEditor::moveFirst);
    connect(previousButton, &QPushButton::clicked, this, &GridEditor::movePrevious);
    connect(nextButton, &QPushButton::clicked, this, &GridEditor::moveNext);
    connect(lastButton, &QPushButton::clicked, this, &GridEditor::moveLast);
    connect(newButton, &QPushButton::clicked, this, &GridEditor::startAdding);
    connect(editButton, &QPushButton::clicked, this, &GridEditor::startEditing);
    connect(deleteButton, &QPushButton::clicked, this, &GridEditor::deleteCurrent);
    connect(saveButton, &QPushButton::clicked, this, &GridEditor::save);
    connect(backButton, &QPushButton::clicked, this, &GridEditor::goBack);
    // The label also follows the position changes the grid signals, not only those made by the
    // buttons.
    connect(rowsGrid, &ui::DataGrid::positionChanged, this, &GridEditor::showPosition);
}

bool GridEditor::browsing() const
{
    // A null m_views means setUp has not run yet, and the window then counts as not browsing.
    return m_views && m_views->currentWidget() == browseView;
}

void GridEditor::reloadRows()
{
    db::Recordset& rs = m_rows;
    // A query the database refuses shows an empty grid; an empty grid has no last row.
    common::skipOnFailure([this] { openGridQuery(); });
    // The grid is bound after the query, so it picks up the recordset just opened or left empty by
    // a refused query.
    rowsGrid->bind(&rs, m_setup.columns);
    common::skipOnFailure([&rs] { rs.moveLast(); });
    showPosition();
}

void GridEditor::showPosition()
{
    const db::Recordset& rs = m_rows;
    // No position (an empty or closed recordset) shows as 0; rows count from 1.
    positionLabel->setText(QString::number(rs.absolutePosition().value_or(0)));
}

void GridEditor::showEntryView()
{
    m_views->setCurrentWidget(entryView);
}

void GridEditor::showBrowseView()
{
    m_views->setCurrentWidget(browseView);
}

void GridEditor::beep()
{
    QApplication::beep();
    Q_EMIT beeped();
}

void GridEditor::returnTo(std::optional<int> position)
{
    // Nothing recorded (no current row when New or Edit began) leaves the cursor where reloadRows
    // or the grid put it.
    if (!position)
        return;
    db::Recordset& rs = m_rows;
    // A position no longer there (the rows changed meanwhile) leaves the cursor where it is.
    common::skipOnFailure([&rs, position] { rs.setAbsolutePosition(*position); });
}

// The moves go on past a step the recordset refuses (an empty or closed
// recordset): the window stays where it was.
void GridEditor::moveFirst()
{
    db::Recordset& rs = m_rows;
    common::skipOnFailure([&rs] { rs.moveFirst(); });
    showPosition();
}

void GridEditor::movePrevious()
{
    db::Recordset& rs = m_rows;
    common::skipOnFailure([&rs] { rs.movePrevious(); });
    // A step before the first row leaves the recordset at BOF with no current row, so it moves
    // back to the first row and beeps.
    if (rs.bof()) {
        common::skipOnFailure([&rs] { rs.moveFirst(); });
        beep();
    }
    showPosition();
}

void GridEditor::moveNext()
{
    db::Recordset& rs = m_rows;
    common::skipOnFailure([&rs] { rs.moveNext(); });
    // A step past the last row leaves the recordset at EOF, so it moves back to the last row and
    // beeps.
    if (rs.eof()) {
        common::skipOnFailure([&rs] { rs.moveLast(); });
        beep();
    }
    showPosition();
}

void GridEditor::moveLast()
{
    db::Recordset& rs = m_rows;
    common::skipOnFailure([&rs] { rs.moveLast(); });
    showPosition();
}

void GridEditor::startAdding()
{
    // With no right in the setup the command runs unchecked; a refused right leaves the window in
    // the browse view.
    if (m_setup.rightNew && !users::checkRight(m_session, *m_setup.rightNew, users::Refusal::Add))
        return;
    for (QLineEdit* box : std::as_const(entryBoxes))
        box->clear();
    showEntryView();
    // Recorded so that Back returns to the row current before New, and Save after a refused or
    // failed store can still return near it.
    m_positionBeforeEntry = m_rows.absolutePosition();
    m_entryMode = EntryMode::Adding;
}

void GridEditor::startEditing()
{
    if (m_setup.rightEdit
        && !users::checkRight(m_session, *m_setup.rightEdit, users::Refusal::Edit))
        return;
    db::Recordset& rs = m_rows;
    if (rs.recordCount() == 0) {
        ui::msg(kNothingToEdit, ui::MsgStyle::Ok);
        return;
    }
    // The boxes are cleared first, so a box whose field the row cannot give stays empty instead of
    // keeping the last entry's text.
    for (QLineEdit* box : std::as_const(entryBoxes))
        box->clear();
    // A field the row cannot give leaves its box empty.
    for (int i = 0; i < entryBoxes.size(); ++i) {
        const QString field = m_setup.fields.at(i).field;
        common::skipOnFailure([&] { entryBoxes.at(i)->setText(rs.text(field)); });
    }
    showEntryView();
    m_positionBeforeEntry = rs.absolutePosition();
    m_entryMode = EntryMode::Editing;
    // The key as it stood before editing goes to storeEntry, so the logic can find the row and see
    // whether the key was changed.
    common::skipOnFailure([&] { m_keyBeforeEdit = rs.text(m_setup.keyField); });
}

void GridEditor::save()
{
    // Save outside an entry (mode None, before any New or Edit) does nothing.
    if (m_entryMode == EntryMode::None)
        return;
    for (int i = 0; i < entryBoxes.size(); ++i) {
        if (m_setup.fields.at(i).required && entryBoxes.at(i)->text().isEmpty()) {
            ui::msg(kIncomplete, ui::MsgStyle::Ok);
            entryBoxes.at(i)->setFocus();
            return;
        }
    }
    // Adding passes no key, so storeEntry writes a new row; editing passes the key read when Edit
    // began.
    const bool adding = m_entryMode == EntryMode::Adding;
    try {
        storeEntry(adding ? std::nullopt : std::optional<QString>(m_keyBeforeEdit));
    } catch (const EntryRefused& e) {
        // The boxes keep what was typed; the one to mend takes the focus.
        ui::msg(e.message(), ui::MsgStyle::Ok);
        for (int i = 0; i < entryBoxes.size(); ++i)
            if (m_setup.fields.at(i).field == e.field())
                entryBoxes.at(i)->setFocus();
        return;
    } catch (const db::RowGone& e) {
        // Another program deleted the row meanwhile: nothing is left to
        // edit, and the grid shows the rows as they now stand.
        ui::msg(e.message(), ui::MsgStyle::Ok);
        showBrowseView();
        reloadAt(m_positionBeforeEntry);
        if (browsing())
            rowsGrid->setFocus();
        return;
    } catch (const common::Error& e) {
        // A database failure: nothing was written, the window stays in its
        // entry view.
        ui::msg(e.message(), ui::MsgStyle::Ok);
        return;
    }

    showBrowseView();
    // A new row's place in the order is unknown, so adding reloads on the last row; editing
    // returns to the position the edited row had.
    if (adding)
        reloadRows();
    else
        reloadAt(m_positionBeforeEntry);
    if (browsing())
        rowsGrid->setFocus();
}

void GridEditor::reloadAt(std::optional<int> position)
{
    db::Recordset& rs = m_rows;
    reloadRows();
    // reloadRows has already made the last row current, so only a position inside the rows is
    // restored. Example: with 5 rows left, position 3 returns to row 3, while position 5 or 7
    // fails the test and stays on the last row, row 5.
    if (rs.recordCount() > 0 && position && *position < rs.recordCount())
        returnTo(position);
    showPosition();
}

void GridEditor::goBack()
{
    showBrowseView();
    returnTo(m_positionBeforeEntry);
    if (browsing())
        rowsGrid->setFocus();
}

void GridEditor::deleteCurrent()
{
    if (m_setup.rightDelete
        && !users::checkRight(m_session, *m_setup.rightDelete, users::Refusal::Delete))
        return;
    db::Recordset& rs = m_rows;
    if (rs.recordCount() == 0) {
        ui::msg(kNothingToDelete, ui::MsgStyle::Ok);
        return;
    }
    // A name the database refuses leaves the question blank.
    QString name;
    common::skipOnFailure([&] { name = rs.text(m_setup.nameField); });
    // The name is put on one line, as the grid shows it, and is passed through common::isolated
    // before it is joined to the question; any answer other than Yes deletes nothing.
    if (ui::msg(
            m_setup.deleteQuestion + common::isolated(common::oneLine(name)), ui::MsgStyle::YesNo)
        != ui::MsgAnswer::Yes)
        return;
    // Read before removeEntry, because the position is needed after the rows have been read again.
    const std::optional<int> deleted = rs.absolutePosition();
    try {
        removeEntry();
    } catch (const common::Error& e) {
        // A row another program deleted meanwhile (db::RowGone), or a
        // database failure: nothing was deleted, and the grid shows the rows
        // as they now stand.
        ui::msg(e.message(), ui::MsgStyle::Ok);
        reloadAt(deleted);
        return;
    }
    // The row before the deleted one becomes current; the first row stays
    // first, with a beep.
    reloadRows();
    // Example: deleting row 4 of 6 reloads and then makes row 3 current; deleting row 1, or a row
    // with no position recorded, stays on the first row and beeps.
    if (deleted && *deleted > 1) {
        returnTo(*deleted - 1);
    } else {
        common::skipOnFailure([&rs] { rs.moveFirst(); });
        beep();
    }
    showPosition();
}

bool GridEditor::identityKeyAccepted(QLineEdit* box, const QString& typed) const
{
    // Only a single typed character from 0 to 9 passes; a letter or a multi-character text is
    // refused outright.
    if (typed.size() != 1 || typed.at(0) < QLatin1Char('0') || typed.at(0) > QLatin1Char('9'))
        return false;
    // An eleventh digit is not taken; a longer number stored by an import
    // still shows whole and can be shortened.
    return box->text().size() - box->selectedText().size() < kIdentityDigits;
}

bool GridEditor::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    // Only this window's own entry boxes are handled; any other watched object goes to the base
    // filter.
    const int index = box ? entryBoxes.indexOf(box) : -1;
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && m_setup.fields.at(index).identity) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        // Deleting and focus keys always pass, so an identity box can be shortened and left even
        // when it is full.
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false;
        default:
            break;
        }
        // Returning false lets the box handle the event; returning true swallows the key.
        if (key->text().isEmpty())
            return false; // moving the cursor
        return !identityKeyAccepted(box, key->text());
    }
    return QWidget::eventFilter(watched, event);
}

void GridEditor::closeEvent(QCloseEvent* event)
{
    // Only a visible window hands its state over, so closing one that is already hidden leaves the
    // main window's state unchanged.
    if (m_setup.handsStateToMainWindow && isVisible()) {
        if (QWidget* main = m_windows.find<app::MainWindow>())
            main->setWindowState(windowState());
    }
    // The main window is shown on every close of an editor, whether or not the state was handed
    // over.
    app::showMainWindow(m_windows);
    QWidget::closeEvent(event);
}

} // namespace people
