#pragma once

#include "common/skip_on_failure.h"
#include "users/rights.h"

#include <optional>

#include "ui/window_registry.h"

#include "db/database.h"
#include "ui/data_grid.h"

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
class Recordset;
class Session;
}

namespace people {

// One box of the entry view: the field it reads and writes and how it is checked.
struct EntryField
{
    QString field;
    QString caption;
    int labelIndex = 0; // the label's place in the window's Label1 array
    bool required = false;
    // An identity number: only digits typed, at most ten, and saved only at ten.
    bool identity = false;
    int markIndex = -1; // the red "*" of a required box, its place in the Label1 array
};

// What sets one editor window apart from the others.
struct GridEditorSetup
{
    QString caption;
    db::Recordset* recordset = nullptr;
    QList<ui::GridColumn> columns;
    QList<EntryField> fields; // Text1_0, Text1_1, … in this order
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

    // Browse view
    QWidget* Frame1_1 = nullptr;
    ui::DataGrid* DataGrid1 = nullptr;
    QLabel* Label1_0 = nullptr; // position of the current row
    QPushButton* Command6 = nullptr; // first
    QPushButton* Command7 = nullptr; // previous
    QPushButton* Command8 = nullptr; // next
    QPushButton* Command9 = nullptr; // last
    QPushButton* Command1 = nullptr; // new
    QPushButton* Command4 = nullptr; // edit
    QPushButton* Command3 = nullptr; // delete
    // Entry view
    QWidget* Frame1_2 = nullptr;
    QList<QLineEdit*> Text1;
    QList<QLabel*> entryLabels; // caption of each box, same order as Text1
    QList<QLabel*> requiredMarks; // red "*" of each required box, null otherwise
    QPushButton* Command2 = nullptr; // save
    QPushButton* Command10 = nullptr; // back

    EntryMode entryMode() const { return m_entryMode; }
    bool browsing() const;

    // Reopens the window's recordset on its query, binds the grid, moves to
    // the last row and shows its position.
    void searsh();

    void Command1_Click();
    void Command4_Click();
    void Command2_Click();
    void Command10_Click();
    void Command3_Click();
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();
    void Command9_Click();

Q_SIGNALS:
    // The window beeped (moving past either end, deleting the first row).
    void beeped();

protected:
    GridEditor(db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // Builds the two views from the setup. The entry boxes are placed one per
    // row unless `placeEntryFields` is false; the window then places them in
    // `entryLayout` itself.
    void setUp(GridEditorSetup setup, bool placeEntryFields = true);

    // Opens the window's recordset on its query.
    virtual void openGridQuery() = 0;
    // The uniqueness test of the key being saved; returns the message to show
    // when the key is taken, empty when it is free.
    virtual QString keyTakenMessage(bool adding) = 0;
    // Fields written besides the boxes (the class of a new student, the list of an entry).
    virtual void writeExtraFields(bool adding) { Q_UNUSED(adding); }

    // Browsing commands go on past a step the database refuses (a move off
    // the ends, a query that fails): the window stays where it was.
    template <typename Fn> static void skipOnFailure(Fn&& step) { common::skipOnFailure(step); }

    // "رقم الهوية :" + id + " موجود من قبل" on add, with a blank after the colon on edit.
    static QString identityTakenMessage(const QString& id, bool adding);

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
    GridEditorSetup m_setup;
    QHBoxLayout* browseTopLayout = nullptr; // above the grid, for choice boxes
    QGridLayout* entryLayout = nullptr;

private:
    void showPosition();
    void showEntryView();
    void showBrowseView();
    void returnTo(int position);
    void beep();
    bool identityKeyAccepted(QLineEdit* box, const QString& typed) const;

    EntryMode m_entryMode = EntryMode::None;
    int pos_before_edit = -1;
    QString edit_old_id;
    QStackedWidget* m_views = nullptr;
};

} // namespace people
