#pragma once

#include "core/users/rights.h"

#include <optional>

#include "gui/ui/window_registry.h"

#include "core/db/recordset.h"
#include "gui/ui/data_grid.h"
#include "gui/ui/wheel_scroll.h"

#include <QList>
#include <QString>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace db {
class Session;
}

namespace people {

// One box of the entry view: the field it reads and writes and how it is checked.
struct EntryField
{
    QString field; // also the object name of its box
    QString caption;
    bool required = false;
    // An identity number: only digits typed, at most ten. What is saved is
    // checked by the logic, however the text reached the box.
    bool identity = false;
};

// What sets one editor window apart from the others.
struct GridEditorSetup
{
    QString caption;
    QList<ui::GridColumn> columns; // a text without a display of its own shows on one line
    QList<EntryField> fields; // the entry boxes in this order
    QString keyField; // remembered when Edit begins; a changed key is tested for uniqueness
    QString nameField; // named by the delete question
    QString deleteQuestion; // the row's name follows it
    // Rights of New, Edit and Delete; none when the command checks none.
    std::optional<users::Right> rightNew, rightEdit, rightDelete;
    // Whether closing hands this window's state (normal, maximised) to the main window.
    bool handsStateToMainWindow = false;
};

// The editor shared by the teachers, students and reference-lists windows:
// a browse view (grid, position label, navigation, New, Edit, Delete) and an
// entry view (the boxes, Save, Back) in the same place, one shown at a time.
// Nothing is written before Save; Back writes nothing.
class GridEditor : public QWidget
{
    Q_OBJECT
public:
    enum class EntryMode
    {
        None,
        Adding,
        Editing
    };

    ~GridEditor() override;

    EntryMode entryMode() const { return m_entryMode; }
    bool browsing() const;

    // The rows the grid shows, the window's own; the current row is the
    // one the commands act on.
    db::Recordset& rows() { return m_rows; }

    // Reopens the rows on the window's query, binds the grid, moves to the
    // last row and shows its position.
    void reloadRows();

    // Clears the boxes and shows the entry view for a new row.
    void startAdding();
    // Fills the boxes from the current row and shows the entry view.
    void startEditing();
    // Checks the boxes and writes them; back to the browse view when stored.
    void save();
    // Leaves the entry view without writing, on the row current before it.
    void goBack();
    // Asks, then deletes the current row.
    void deleteCurrent();
    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();

Q_SIGNALS:
    // The window beeped (moving past either end, deleting the first row).
    void beeped();

protected:
    GridEditor(db::Session& session, ui::WindowRegistry& windows, ui::WheelGrid wheelGrid,
        QWidget* parent = nullptr);

    // Builds the two views from the setup. The entry boxes are placed one per
    // row unless `placeEntryFields` is false; the window then places them in
    // `entryLayout` itself.
    void setUp(GridEditorSetup setup, bool placeEntryFields = true);

    // Opens m_rows on the window's query.
    virtual void openGridQuery() = 0;
    // Saves the boxes through the logic: a new row when `keyBeforeEdit` is
    // empty, else the current row, whose key it was. Throws
    // people::EntryRefused for an entry the logic refuses, db::RowGone for
    // an edited row another program deleted meanwhile, common::Error when
    // the database fails. The rows are left as read.
    virtual void storeEntry(const std::optional<QString>& keyBeforeEdit) = 0;
    // Deletes the current row through the logic. Throws db::RowGone for a
    // row another program deleted meanwhile, common::Error when the database
    // fails. The rows are left as read.
    virtual void removeEntry() = 0;

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The parts a window of its own places or reads: the entry box of setup
    // field `index`, its caption, its red mark (null for a box not required),
    // and the grid.
    QLineEdit* entryBox(int index) const { return entryBoxes.at(index); }
    QLabel* entryLabel(int index) const { return entryLabels.at(index); }
    QLabel* requiredMark(int index) const { return requiredMarks.at(index); }
    ui::DataGrid* grid() const { return rowsGrid; }

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
    ui::WheelGrid m_wheelGrid; // the run-long remainder of this window's grid wheel
    GridEditorSetup m_setup;
    db::Recordset m_rows;
    QHBoxLayout* browseTopLayout = nullptr; // above the grid, for choice boxes
    QGridLayout* entryLayout = nullptr;

private:
    // Browse view
    QWidget* browseView = nullptr;
    ui::DataGrid* rowsGrid = nullptr;
    QLabel* positionLabel = nullptr; // position of the current row
    QPushButton* firstButton = nullptr;
    QPushButton* previousButton = nullptr;
    QPushButton* nextButton = nullptr;
    QPushButton* lastButton = nullptr;
    QPushButton* newButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* deleteButton = nullptr;
    // Entry view
    QWidget* entryView = nullptr;
    // One per setup field, named for its field ("id_nom").
    QList<QLineEdit*> entryBoxes;
    // Caption of each box, same order as entryBoxes ("entryLabels_1").
    QList<QLabel*> entryLabels;
    // Red "*" of each required box ("requiredMarks_0"), null otherwise.
    QList<QLabel*> requiredMarks;
    QPushButton* saveButton = nullptr;
    QPushButton* backButton = nullptr;

    void showPosition();
    void showEntryView();
    void showBrowseView();
    // Makes row `position` current again; none leaves the cursor where it is.
    void returnTo(std::optional<int> position);
    // Reads the rows anew and makes row `position` current, the last row
    // when fewer are left.
    void reloadAt(std::optional<int> position);
    void beep();
    bool identityKeyAccepted(QLineEdit* box, const QString& typed) const;

    EntryMode m_entryMode = EntryMode::None;
    std::optional<int> m_positionBeforeEntry;
    QString m_keyBeforeEdit;
    QStackedWidget* m_views = nullptr;
};

} // namespace people
