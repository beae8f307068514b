/*
 * Drives the teachers window through its buttons, boxes and grid, and checks both the stored
 * teacher table and what the window shows. Each test fills the table directly with open(), which
 * then loads and shows the window. The test acts on child widgets found by name with part<>, while
 * a ui::MessageHook records each message box in place of showing it. initTestCase must run first,
 * since it sets up the application and takes the session pointer that every helper uses. init
 * resets the shared fixture before each test and data row, so rows never carry over between tests.
 */
#include "core/common/bidi.h"
#include "core/common/one_line.h"
#include "gui/app/main_window.h"
#include "gui/people/teachers_window.h"
#include "gui/ui/data_grid.h"
#include "gui/ui/message.h"
#include "support/find_part.h"
#include "support/grid_text.h"
#include "support/program_folder.h"
#include "support/render_dir.h"

#include "editor_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace testing;

namespace {
// The entry boxes, each named for its field, in the order of the window's setup.
const QStringList kEntryBoxes = { QStringLiteral("id_nom"), QStringLiteral("nam") };

// Expected text of the message Save shows when a box is left empty; saveChecks_data compares
// against it word for word.
const QString kIncomplete = QStringLiteral("بعض البيانات غير مكتملة");
// Expected text when the identity box does not hold exactly ten digits; several tests share it.
const QString kCheckIdentity = QStringLiteral("تحقق من كتابة رقم الهوية");

// Five teachers; in name order: أحمد, بدر, خالد, سعد, فهد.
const QStringList kFiveTeachers = {
    QStringLiteral("1000000003|خالد"),
    QStringLiteral("1000000001|أحمد"),
    QStringLiteral("1000000005|فهد"),
    QStringLiteral("1000000002|بدر"),
    QStringLiteral("1000000004|سعد"),
};
}

// QtTest runs each private slot in turn, calling init before each one, and feeds every _data
// method's rows to the slot of the same name.
class TeachersWindowTest : public QObject
{
    Q_OBJECT

    EditorFixture m_fixture;
    // Taken with get() from the fixture's session pointer in initTestCase, so it stays null until
    // then; the fixture keeps ownership.
    testing::AppSession* m_session = nullptr;

    // Inserts each "id|name" entry as one teacher row before the window loads, so the window reads
    // them when it opens; an empty list gives an empty table. Each entry must hold a '|' between
    // the two parts.
    people::TeachersWindow* open(const QStringList& teachers)
    {
        for (const auto& t : teachers) {
            const auto parts = t.split(QLatin1Char('|'));
            // The values go in as bound parameters, so quotes and line breaks in a name reach the
            // table as written.
            m_session->database().exec(
                QStringLiteral("INSERT INTO teacher (id_nom, nam) VALUES (?, ?)"),
                { parts.at(0), parts.at(1) });
        }
        auto* w = m_session->windows().load<people::TeachersWindow>();
        // Shown so that isVisible checks on its views are meaningful, since a child of a hidden
        // window never reports visible.
        w->show();
        return w;
    }

    QStringList teachers()
    {
        // Rows come back as "id|name" in rowid order, which is insertion order and not the
        // window's name order, so the expected lists in the tests follow the order in which rows
        // were added.
        return rowsOf(*m_session, QStringLiteral("SELECT id_nom, nam FROM teacher ORDER BY rowid"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        app::setupApplication(*qApp);
        m_fixture.start();
        m_session = m_fixture.session.get();
    }
    // Runs before every test function and every data row; emptyTable shows that the table starts
    // empty afterwards.
    void init() { m_fixture.reset(); }
    void cleanupTestCase() { m_fixture.stop(); }

    // The grid lists rows in name order, but the current row starts at the last one. With five
    // rows, grid row 4 holds the fifth name and the position label reads "5".
    void opensOnLastRowInNameOrder()
    {
        auto* w = open(kFiveTeachers);
        QCOMPARE(w->windowTitle(), QStringLiteral("المعلمين"));
        QCOMPARE(gridRows(w), 5);
        QCOMPARE(cell(w, 0, 1), QStringLiteral("أحمد"));
        QCOMPARE(cell(w, 4, 0), QStringLiteral("1000000005"));
        QCOMPARE(cell(w, 4, 1), QStringLiteral("فهد"));
        QCOMPARE(position(w), QStringLiteral("5"));
        QVERIFY(part<QWidget>(*w, "browseView")->isVisible());
        QVERIFY(!part<QWidget>(*w, "entryView")->isVisible());
    }

    // Each row gives: Edit on the current row (the last, since the window opens there) or New; the
    // typed id and name; the expected message (empty means saved with none); the kEntryBoxes index
    // that should hold focus after a refusal (-1 when saved); and the stored rows afterwards, in
    // rowid order.
    void saveChecks_data()
    {
        QTest::addColumn<bool>("editing"); // edit the current (last) row, else add
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<int>("focusBox");
        QTest::addColumn<QStringList>("rowsAfter");

        const QStringList two
            = { QStringLiteral("1111111111|أحمد"), QStringLiteral("2222222222|بدر") };
        // With both boxes empty, focus goes to box 0, the identity box; with only the name empty,
        // it goes to box 1.
        QTest::newRow("both empty") << false << QString() << QString() << kIncomplete << 0 << two;
        QTest::newRow("name empty")
            << false << QStringLiteral("3333333333") << QString() << kIncomplete << 1 << two;
        // A single space is not treated as empty, so the row is saved with that blank name.
        QTest::newRow("blank name counts as filled")
            << false << QStringLiteral("3333333333") << QStringLiteral(" ") << QString() << -1
            << (two + QStringList { QStringLiteral("3333333333| ") });
        // Nine digits fail the ten-digit rule even though the name is filled.
        QTest::newRow("nine digits") << false << QStringLiteral("333333333")
                                     << QStringLiteral("جاسم") << kCheckIdentity << 0 << two;
        // The add-path duplicate message has no space after the colon, while the edit-path one has
        // a space; both are compared exactly.
        QTest::newRow("duplicate on add")
            << false << QStringLiteral("1111111111") << QStringLiteral("جاسم")
            << QStringLiteral("رقم الهوية :1111111111 موجود من قبل") << 0 << two;
        QTest::newRow("added") << false << QStringLiteral("3333333333") << QStringLiteral("جاسم")
                               << QString() << -1
                               << (two + QStringList { QStringLiteral("3333333333|جاسم") });
        // The window opens on the second teacher in name order, and giving that row the first
        // teacher's number is refused.
        QTest::newRow("duplicate on edit, number changed")
            << true << QStringLiteral("1111111111") << QStringLiteral("بدر")
            << QStringLiteral("رقم الهوية : 1111111111 موجود من قبل") << 0 << two;
        // Saving a row with its own unchanged number does not count as a duplicate.
        QTest::newRow("edit, number unchanged, name changed")
            << true << QStringLiteral("2222222222") << QStringLiteral("بدر الدين") << QString()
            << -1
            << QStringList { QStringLiteral("1111111111|أحمد"),
                   QStringLiteral("2222222222|بدر الدين") };
        // The number is changed in place, so the row keeps its second rowid place in the expected
        // list.
        QTest::newRow("edit, number changed to a free one")
            << true << QStringLiteral("4444444444") << QStringLiteral("بدر") << QString() << -1
            << QStringList { QStringLiteral("1111111111|أحمد"), QStringLiteral("4444444444|بدر") };
    }

    void saveChecks()
    {
        QFETCH(bool, editing);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(int, focusBox);
        QFETCH(QStringList, rowsAfter);

        auto* w = open({ QStringLiteral("1111111111|أحمد"), QStringLiteral("2222222222|بدر") });
        ui::MessageHook hook;
        // Edit fills the boxes from the current row. typeInto then replaces their text, as the
        // expected stored rows show: "2222222222" saves as itself, not doubled.
        click(editing ? part<QPushButton>(*w, "editButton") : part<QPushButton>(*w, "newButton"));
        QVERIFY(part<QWidget>(*w, "entryView")->isVisible());
        typeInto(part<QLineEdit>(*w, "id_nom"), id);
        typeInto(part<QLineEdit>(*w, "nam"), name);
        click(part<QPushButton>(*w, "saveButton"));

        // An empty expected message means no box at all, and the window is back in the browse
        // view.
        if (message.isEmpty()) {
            QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.last()));
            QVERIFY(part<QWidget>(*w, "browseView")->isVisible());
        } else {
            // A refusal shows exactly one Ok-style message, keeps the entry view open, and moves
            // focus to the box named in the data.
            QCOMPARE(hook.texts(), QStringList { message });
            QCOMPARE(hook.shown().first().style, ui::MsgStyle::Ok);
            QVERIFY(part<QWidget>(*w, "entryView")->isVisible());
            // focusBox indexes kEntryBoxes, so that list's order must match the data rows.
            QCOMPARE(w->focusWidget(), part<QLineEdit>(*w, kEntryBoxes.at(focusBox)));
            QCOMPARE(part<QLineEdit>(*w, "id_nom")->text(), id); // the boxes keep what was typed
            QCOMPARE(part<QLineEdit>(*w, "nam")->text(), name);
        }
        // Checked in both branches, so every refusal is shown to leave the stored rows untouched.
        QCOMPARE(teachers(), rowsAfter);
    }

    // Letters are dropped and Backspace works. Typing stops at ten digits: "12" plus "345678901"
    // makes ten, and a further "5" is ignored.
    void identityBoxTakesTenDigitsOnly()
    {
        auto* w = open({});
        click(part<QPushButton>(*w, "newButton"));
        QLineEdit* box = part<QLineEdit>(*w, "id_nom");
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("12a3b"));
        QCOMPARE(box->text(), QStringLiteral("123"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QStringLiteral("12"));
        QTest::keyClicks(box, QStringLiteral("345678901"));
        QCOMPARE(box->text(), QStringLiteral("1234567890"));
        QTest::keyClicks(box, QStringLiteral("5"));
        QCOMPARE(box->text(), QStringLiteral("1234567890"));
        // The name box takes anything.
        part<QLineEdit>(*w, "nam")->setFocus();
        typeKeys(part<QLineEdit>(*w, "nam"), QStringLiteral("a1 ب"));
        QCOMPARE(part<QLineEdit>(*w, "nam")->text(), QStringLiteral("a1 ب"));
    }

    // Whatever way a text reaches the identity box past its key filter
    // (pasted with Shift+Insert, or set by any other means), Save refuses
    // anything but ten digits and stores nothing.
    void identityGotPastTheKeyFilterIsRefused_data() { addPastTheKeyFilterRows(); }

    void identityGotPastTheKeyFilterIsRefused()
    {
        QFETCH(bool, paste);
        // A text of quotes and letters, far from ten digits. The box must hold it exactly, so that
        // Save, and not the key filter, is what refuses it.
        const QString hostile = QStringLiteral("' OR ''='A");
        auto* w = open({ QStringLiteral("1111111111|أحمد") });
        ui::MessageHook hook;
        click(part<QPushButton>(*w, "newButton"));
        QLineEdit* box = part<QLineEdit>(*w, "id_nom");
        // putPastTheKeyFilter places the text by whichever way the paste flag from the data row
        // selects.
        putPastTheKeyFilter(box, hostile, paste);
        QCOMPARE(box->text(), hostile);
        typeInto(part<QLineEdit>(*w, "nam"), QStringLiteral("جاسم"));
        click(part<QPushButton>(*w, "saveButton"));
        QCOMPARE(hook.texts(), QStringList { kCheckIdentity });
        QVERIFY(part<QWidget>(*w, "entryView")->isVisible());
        // Focus returns to the identity box and its text is left unchanged for the user to
        // correct.
        QCOMPARE(w->focusWidget(), box);
        QCOMPARE(box->text(), hostile);
        QCOMPARE(teachers(), QStringList { QStringLiteral("1111111111|أحمد") });
    }

    // A stored twelve-digit number loads into the box whole, because the length limit shows only
    // for typed keys. Save refuses it until it is cut back to ten.
    void importedNumberOfAnotherLengthIsShownWholeAndRefused()
    {
        auto* w = open({ QStringLiteral("123456789012|سالم") });
        ui::MessageHook hook;
        click(part<QPushButton>(*w, "editButton"));
        QCOMPARE(part<QLineEdit>(*w, "id_nom")->text(), QStringLiteral("123456789012"));
        click(part<QPushButton>(*w, "saveButton"));
        QCOMPARE(hook.last(), kCheckIdentity);
        // Shortening it works from the end of the box.
        part<QLineEdit>(*w, "id_nom")->setFocus();
        // end(false) moves the cursor to the end without selecting, so each Backspace drops the
        // last digit: twelve digits become ten.
        part<QLineEdit>(*w, "id_nom")->end(false);
        QTest::keyClick(part<QLineEdit>(*w, "id_nom"), Qt::Key_Backspace);
        QTest::keyClick(part<QLineEdit>(*w, "id_nom"), Qt::Key_Backspace);
        QCOMPARE(part<QLineEdit>(*w, "id_nom")->text(), QStringLiteral("1234567890"));
        // Cleared so that the empty check that follows sees only the second save.
        hook.clear();
        click(part<QPushButton>(*w, "saveButton"));
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(teachers(), QStringList { QStringLiteral("1234567890|سالم") });
    }

    void boxSelectsItsWholeTextOnFocus()
    {
        auto* w = open({ QStringLiteral("1000000001|أحمد بن علي") });
        // The window must be active before the click, or focus and the select-all would not land
        // in the name box.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        click(part<QPushButton>(*w, "editButton"));
        QTest::mouseClick(part<QLineEdit>(*w, "nam"), Qt::LeftButton);
        // Lets queued events run before the checks, so a selection made after the focus event is
        // already in place.
        QCoreApplication::processEvents();
        QCOMPARE(w->focusWidget(), part<QLineEdit>(*w, "nam"));
        QCOMPARE(part<QLineEdit>(*w, "nam")->selectedText(), QStringLiteral("أحمد بن علي"));
    }

    void refusedWriteKeepsTheEntryViewAndWritesNothing()
    {
        auto* w = open(kFiveTeachers);
        // A temporary trigger aborts every insert into teacher, so Save's write fails with an
        // error text from the database itself.
        m_session->database().exec(
            QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON teacher "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        ui::MessageHook hook;
        click(part<QPushButton>(*w, "newButton"));
        typeInto(part<QLineEdit>(*w, "id_nom"), QStringLiteral("1000000006"));
        typeInto(part<QLineEdit>(*w, "nam"), QStringLiteral("تركي"));
        click(part<QPushButton>(*w, "saveButton"));
        // Dropped right after the save, so no later insert in this session fails.
        m_session->database().exec(QStringLiteral("DROP TRIGGER refuse"));
        QCOMPARE(hook.shown().size(), 1);
        // The database's own words stay out of the message.
        QCOMPARE(hook.last(), db::failureMessage(db::DbFailure::Other));
        QVERIFY(part<QWidget>(*w, "entryView")->isVisible());
        QCOMPARE(part<QLineEdit>(*w, "nam")->text(), QStringLiteral("تركي"));
        // Neither the table nor the grid gained a row.
        QCOMPARE(teachers().size(), 5);
        QCOMPARE(gridRows(w), 5);
        // The window is still usable: Back returns to the row current before New.
        click(part<QPushButton>(*w, "backButton"));
        // Back restores position 5, and one Previous then gives the fourth name in order.
        QCOMPARE(position(w), QStringLiteral("5"));
        click(part<QPushButton>(*w, "previousButton"));
        QCOMPARE(w->rows().text(QStringLiteral("nam")), QStringLiteral("سعد"));
        QCOMPARE(teachers().size(), 5);
    }

    void emptyTable()
    {
        auto* w = open({});
        ui::MessageHook hook;
        // The position label reads "0" when there are no rows.
        QCOMPARE(position(w), QStringLiteral("0"));
        QCOMPARE(gridRows(w), 0);
        // On an empty table, Edit and Delete each show an Ok-style message in place of acting, and
        // the browse view stays.
        click(part<QPushButton>(*w, "editButton"));
        QCOMPARE(hook.last(), QStringLiteral("لا يوجد بيانات ليتم التعديل عليها"));
        QCOMPARE(hook.shown().last().style, ui::MsgStyle::Ok);
        QVERIFY(part<QWidget>(*w, "browseView")->isVisible());
        click(part<QPushButton>(*w, "deleteButton"));
        QCOMPARE(hook.last(), QStringLiteral("لا يوجد بيانات ليتم حذفها"));
        // Two messages so far: one for Edit and one for Delete.
        QCOMPARE(hook.shown().size(), 2);
        click(part<QPushButton>(*w, "newButton"));
        click(part<QPushButton>(*w, "backButton"));
        QVERIFY(part<QWidget>(*w, "browseView")->isVisible());
        QCOMPARE(position(w), QStringLiteral("0"));
        QVERIFY(teachers().isEmpty());
        // Navigation on an empty table stays at "0".
        for (QPushButton* b :
            { part<QPushButton>(*w, "firstButton"), part<QPushButton>(*w, "previousButton"),
                part<QPushButton>(*w, "nextButton"), part<QPushButton>(*w, "lastButton") }) {
            click(b);
            QCOMPARE(position(w), QStringLiteral("0"));
        }
    }

    void navigation()
    {
        auto* w = open(kFiveTeachers);
        // Counts beeped signals. A move past either end emits one; a move that succeeds emits
        // none.
        QSignalSpy beeps(w, &people::GridEditor::beeped);
        click(part<QPushButton>(*w, "firstButton"));
        QCOMPARE(position(w), QStringLiteral("1"));
        QCOMPARE(part<ui::DataGrid>(*w, "rowsGrid")->currentIndex().row(), 0);
        // Previous on the first row stays at "1" and beeps once.
        click(part<QPushButton>(*w, "previousButton"));
        QCOMPARE(position(w), QStringLiteral("1"));
        QCOMPARE(beeps.count(), 1);
        click(part<QPushButton>(*w, "nextButton"));
        click(part<QPushButton>(*w, "nextButton"));
        // Two Nexts from position 1 reach position 3, the third name in order.
        QCOMPARE(position(w), QStringLiteral("3"));
        QCOMPARE(w->rows().text(QStringLiteral("nam")), QStringLiteral("خالد"));
        click(part<QPushButton>(*w, "lastButton"));
        QCOMPARE(position(w), QStringLiteral("5"));
        click(part<QPushButton>(*w, "nextButton"));
        // Next on the last row stays at "5" and adds the second beep.
        QCOMPARE(position(w), QStringLiteral("5"));
        QCOMPARE(beeps.count(), 2);
        click(part<QPushButton>(*w, "previousButton"));
        QCOMPARE(position(w), QStringLiteral("4"));
        // A successful move adds no beep.
        QCOMPARE(beeps.count(), 2);

        // A row picked in the grid becomes current and the label follows.
        const QModelIndex second = part<ui::DataGrid>(*w, "rowsGrid")->model()->index(1, 1);
        // Clicking the centre of the cell at model row 1 makes it current; the label is 1-based,
        // so it reads "2".
        QTest::mouseClick(part<ui::DataGrid>(*w, "rowsGrid")->viewport(), Qt::LeftButton, {},
            part<ui::DataGrid>(*w, "rowsGrid")->visualRect(second).center());
        QCOMPARE(position(w), QStringLiteral("2"));
        QCOMPARE(w->rows().text(QStringLiteral("nam")), QStringLiteral("بدر"));
    }

    void cursorAfterEdit_data()
    {
        // row is the 1-based position set before Edit; positionAfter and currentNameAfter are what
        // the window shows after Save.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("positionAfter");
        QTest::addColumn<QString>("currentNameAfter");

        QTest::newRow("third of five, order kept")
            << 3 << QStringLiteral("خالد علي") << QStringLiteral("3") << QStringLiteral("خالد علي");
        QTest::newRow("last row") << 5 << QStringLiteral("فهد علي") << QStringLiteral("5")
                                  << QStringLiteral("فهد علي");
        // The cursor keeps the position, not the row, when the order changes.
        QTest::newRow("third renamed to sort first")
            << 3 << QStringLiteral("آدم") << QStringLiteral("3") << QStringLiteral("بدر");
        // Renaming the first to a name that sorts last keeps position 1, which now holds the next
        // name in the old order.
        QTest::newRow("first renamed to sort last")
            << 1 << QStringLiteral("يوسف") << QStringLiteral("1") << QStringLiteral("بدر");
    }

    void cursorAfterEdit()
    {
        QFETCH(int, row);
        QFETCH(QString, newName);
        QFETCH(QString, positionAfter);
        QFETCH(QString, currentNameAfter);

        auto* w = open(kFiveTeachers);
        ui::MessageHook hook;
        // setAbsolutePosition takes the same 1-based position that the label shows.
        w->rows().setAbsolutePosition(row);
        click(part<QPushButton>(*w, "editButton"));
        typeInto(part<QLineEdit>(*w, "nam"), newName);
        click(part<QPushButton>(*w, "saveButton"));
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(position(w), positionAfter);
        QCOMPARE(w->rows().text(QStringLiteral("nam")), currentNameAfter);
        // The grid's current row follows the position, 0-based: position 3 is grid row 2.
        QCOMPARE(
            part<ui::DataGrid>(*w, "rowsGrid")->currentIndex().row(), positionAfter.toInt() - 1);
        // After a successful save, focus is on the grid.
        QCOMPARE(w->focusWidget(), part<ui::DataGrid>(*w, "rowsGrid"));
    }

    // After a sixth teacher is added, the cursor is at position 6, which holds the name that sorts
    // last. The new name sorts third, at grid row 2.
    void addLeavesCursorOnLastRow()
    {
        auto* w = open(kFiveTeachers);
        ui::MessageHook hook;
        click(part<QPushButton>(*w, "newButton"));
        typeInto(part<QLineEdit>(*w, "id_nom"), QStringLiteral("1000000006"));
        typeInto(part<QLineEdit>(*w, "nam"), QStringLiteral("تركي"));
        click(part<QPushButton>(*w, "saveButton"));
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(gridRows(w), 6);
        QCOMPARE(position(w), QStringLiteral("6"));
        QCOMPARE(w->rows().text(QStringLiteral("nam")), QStringLiteral("فهد"));
        QCOMPARE(cell(w, 2, 1), QStringLiteral("تركي"));
    }

    void backAfterNewReturnsToTheCurrentRow()
    {
        auto* w = open(kFiveTeachers);
        // Position 2 is set before New, so returning there shows that Back restores the earlier
        // row and not the last one.
        w->rows().setAbsolutePosition(2);
        click(part<QPushButton>(*w, "newButton"));
        typeInto(part<QLineEdit>(*w, "id_nom"), QStringLiteral("1000000009"));
        click(part<QPushButton>(*w, "backButton"));
        QVERIFY(part<QWidget>(*w, "browseView")->isVisible());
        QCOMPARE(position(w), QStringLiteral("2"));
        QCOMPARE(teachers().size(), 5);
        // The boxes keep their text until the next New or Edit clears them.
        QCOMPARE(part<QLineEdit>(*w, "id_nom")->text(), QStringLiteral("1000000009"));
        click(part<QPushButton>(*w, "newButton"));
        QVERIFY(part<QLineEdit>(*w, "id_nom")->text().isEmpty());
    }

    void deleteMovesCursor_data()
    {
        // question is the expected Yes/No prompt with the name wrapped by common::isolated, and
        // beeps counts beeped signals during the delete.
        QTest::addColumn<QStringList>("preset");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("positionAfter");
        QTest::addColumn<QString>("currentNameAfter");
        QTest::addColumn<int>("beeps");

        // Deleting position 3 leaves the cursor one earlier, at 2, with no beep.
        QTest::newRow("middle row")
            << kFiveTeachers << 3 << "هل تريد حذف  : " + common::isolated("خالد")
            << QStringLiteral("2") << QStringLiteral("بدر") << 0;
        // Deleting the first row keeps position 1, which now holds the next name, and gives one
        // beep.
        QTest::newRow("first row")
            << kFiveTeachers << 1 << "هل تريد حذف  : " + common::isolated("أحمد")
            << QStringLiteral("1") << QStringLiteral("بدر") << 1;
        // Deleting the last row moves the cursor to 4 with no beep.
        QTest::newRow("last row") << kFiveTeachers << 5
                                  << "هل تريد حذف  : " + common::isolated("فهد")
                                  << QStringLiteral("4") << QStringLiteral("سعد") << 0;
        // Deleting the only row leaves position "0" and one beep; the empty name skips the
        // current-row checks.
        QTest::newRow("only row") << QStringList { QStringLiteral("1000000001|أحمد") } << 1
                                  << "هل تريد حذف  : " + common::isolated("أحمد")
                                  << QStringLiteral("0") << QString() << 1;
    }

    void deleteMovesCursor()
    {
        QFETCH(QStringList, preset);
        QFETCH(int, row);
        QFETCH(QString, question);
        QFETCH(QString, positionAfter);
        QFETCH(QString, currentNameAfter);
        QFETCH(int, beeps);

        auto* w = open(preset);
        QSignalSpy beepSpy(w, &people::GridEditor::beeped);
        ui::MessageHook hook;
        w->rows().setAbsolutePosition(row);
        click(part<QPushButton>(*w, "deleteButton"));
        // With no answerNext call, the hook's answer lets the delete go ahead, as the row counts
        // that follow show.
        QCOMPARE(hook.texts(), QStringList { question });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::YesNo);
        QCOMPARE(teachers().size(), preset.size() - 1);
        QCOMPARE(gridRows(w), preset.size() - 1);
        QCOMPARE(position(w), positionAfter);
        QCOMPARE(beepSpy.count(), beeps);
        // Skipped when no rows are left, since there is then no current row to read.
        if (!currentNameAfter.isEmpty()) {
            QCOMPARE(w->rows().text(QStringLiteral("nam")), currentNameAfter);
            QCOMPARE(part<ui::DataGrid>(*w, "rowsGrid")->currentIndex().row(),
                positionAfter.toInt() - 1);
        }
    }

    // Another program deleted the teacher after the window read him.
    void rowGoneMeanwhile_data()
    {
        addRowGoneRows(QStringLiteral("لم يعد هذا المعلم موجوداً، فلم يحفظ التعديل."),
            QStringLiteral("لم يعد هذا المعلم موجوداً، فلم يحذف شيء."));
    }

    void rowGoneMeanwhile()
    {
        QFETCH(bool, deleting);
        QFETCH(QString, message);
        auto* w = open(kFiveTeachers);
        // Third in name order, the row the lambda deletes.
        w->rows().setAbsolutePosition(3); // خالد
        // The lambda deletes the row through m_fixture.folder, not through the window's session.
        // checkRowGoneMeanwhile then tries the edit or the delete that the deleting flag selects,
        // and checks the refusal message.
        checkRowGoneMeanwhile(
            *m_session, w, QStringLiteral("teacher"), deleting,
            [this] {
                m_fixture.folder->exec(QStringLiteral("DELETE FROM teacher WHERE nam = 'خالد'"));
            },
            QStringLiteral("nam"), QStringLiteral("خالد بن سعد"), message);
        // After the refusal, position 3 holds the next name in order, since the deleted row is
        // gone.
        QCOMPARE(position(w), QStringLiteral("3"));
        QCOMPARE(w->rows().text(QStringLiteral("nam")), QStringLiteral("سعد"));
    }

    void deleteAnsweredNoKeepsTheRow()
    {
        auto* w = open(kFiveTeachers);
        ui::MessageHook hook;
        // The prompt is answered No, so nothing is deleted and the position stays at 5.
        hook.answerNext(ui::MsgAnswer::No);
        click(part<QPushButton>(*w, "deleteButton"));
        QCOMPARE(teachers().size(), 5);
        QCOMPARE(position(w), QStringLiteral("5"));
    }

    void rightsRefused_data()
    {
        // Builds the data rows from the three rights: add, edit and delete.
        testing::addEditorRightRows(
            users::Right::AddTeacher, users::Right::EditTeacher, users::Right::DeleteTeacher);
    }

    void rightsRefused()
    {
        QFETCH(QString, right);
        QFETCH(QString, button);
        QFETCH(QString, refusal);

        auto* w = open(kFiveTeachers);
        // checkRightRefused works the button against the named right and expected refusal; the
        // table must still hold its five rows afterwards.
        checkRightRefused(*m_session, w, right, button, refusal);
        QCOMPARE(teachers().size(), 5);
    }

    // A name a spreadsheet cell held over several lines shows in the grid on
    // one line, whole.
    void nameOverSeveralLinesShowsOnOneLine_data()
    {
        // Each row gives a name as stored and as the grid must show it: line breaks, CRLF pairs
        // and tabs, with any blanks around them, each become one space.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("LF") << QStringLiteral("خالد\nعبدالله\nالعتيبي")
                            << QStringLiteral("خالد عبدالله العتيبي");
        QTest::newRow("CRLF") << QStringLiteral("خالد\r\nعبدالله\r\nالعتيبي")
                              << QStringLiteral("خالد عبدالله العتيبي");
        QTest::newRow("tab, blanks around the break") << QStringLiteral(
            "خالد\tعبدالله \r\n العتيبي") << QStringLiteral("خالد عبدالله العتيبي");
    }

    void nameOverSeveralLinesShowsOnOneLine()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        auto* w
            = open({ QStringLiteral("1000000001|") + stored, QStringLiteral("1000000002|بدر") });
        // A fixed size, so whether the cell shows the whole name is judged at a known width.
        w->resize(1366, 728);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QApplication::processEvents();
        // Grid row 1, because the stored name sorts after the second teacher's.
        QCOMPARE(cell(w, 1, 1), shown);
        checkCellShowsWhole(part<ui::DataGrid>(*w, "rowsGrid"), 1, 1);
        // The render's file name carries the data tag, so each row leaves its own picture.
        QVERIFY(saveRender(w, QStringLiteral("teachers_lines_") + QTest::currentDataTag()));
    }

    // Opening a teacher whose name is stored over several lines and saving
    // leaves the name as it is stored, byte for byte, when its box was not
    // touched, whether the identity number changed or not.
    void savingLeavesAnUntouchedNameAsStored_data()
    {
        QTest::addColumn<QString>("stored");
        // When empty, the number box is left untouched as well, so nothing at all is typed.
        QTest::addColumn<QString>("id"); // typed over the stored one; empty: untouched
        QTest::newRow("LF, nothing changed")
            << QStringLiteral("خالد\nعبدالله\nالعتيبي") << QString();
        QTest::newRow("CRLF, nothing changed")
            << QStringLiteral("خالد\r\nعبدالله\r\nالعتيبي") << QString();
        QTest::newRow("CRLF, number changed")
            << QStringLiteral("خالد\r\nعبدالله\r\nالعتيبي") << QStringLiteral("2000000002");
        QTest::newRow("tab, number changed")
            << QStringLiteral("خالد\tعبدالله") << QStringLiteral("2000000002");
    }

    void savingLeavesAnUntouchedNameAsStored()
    {
        QFETCH(QString, stored);
        QFETCH(QString, id);
        auto* w = open({ QStringLiteral("1000000001|") + stored });
        ui::MessageHook hook;
        click(part<QPushButton>(*w, "editButton"));
        // Rendered right after Edit, before any typing, to show how the multi-line name sits in
        // its box.
        QVERIFY(saveRender(w, QStringLiteral("teachers_entry_lines_") + QTest::currentDataTag()));
        if (!id.isEmpty())
            typeInto(part<QLineEdit>(*w, "id_nom"), id);
        click(part<QPushButton>(*w, "saveButton"));
        QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.last()));
        QVERIFY(part<QWidget>(*w, "browseView")->isVisible());
        // hex() of the stored name is compared with the hex of the stored text's UTF-8 bytes. This
        // checks byte for byte, including CR and tab characters that a plain text compare would
        // show less clearly.
        QCOMPARE(rowsOf(*m_session, QStringLiteral("SELECT id_nom, hex(nam) FROM teacher")),
            QStringList { (id.isEmpty() ? QStringLiteral("1000000001") : id) + u'|'
                + QString::fromLatin1(stored.toUtf8().toHex().toUpper()) });
        // The grid shows the oneLine form of the stored text, not the raw form.
        QCOMPARE(cell(w, 0, 1), common::oneLine(stored));
    }

    void quotesPercentAndMixedTextStoredAsTyped()
    {
        auto* w = open({});
        ui::MessageHook hook;
        // Mixes two scripts with a quote and a percent sign, both of which have special meaning in
        // SQL text and patterns.
        const QString name = QStringLiteral("عبد الله O'Neil 100%");
        click(part<QPushButton>(*w, "newButton"));
        typeInto(part<QLineEdit>(*w, "id_nom"), QStringLiteral("1234567890"));
        typeInto(part<QLineEdit>(*w, "nam"), name);
        click(part<QPushButton>(*w, "saveButton"));
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(teachers(), QStringList { QStringLiteral("1234567890|") + name });
        QCOMPARE(cell(w, 0, 1), name);
        // The stored row is found by its number again.
        click(part<QPushButton>(*w, "newButton"));
        typeInto(part<QLineEdit>(*w, "id_nom"), QStringLiteral("1234567890"));
        typeInto(part<QLineEdit>(*w, "nam"), QStringLiteral("x"));
        click(part<QPushButton>(*w, "saveButton"));
        // The stored row is found again, so the add-path duplicate message appears.
        QCOMPARE(hook.last(), QStringLiteral("رقم الهوية :1234567890 موجود من قبل"));
    }

    // Opened from the main window it stands centred (its size is known only
    // once it is shown); closed, it hands the main window its state.
    void mainWindowOpensItCentredAndTakesItsStateBack()
    {
        auto* main = m_session->windows().load<app::MainWindow>();
        main->show();
        click(testing::part<QPushButton>(*main, "teachersButton"));
        // find returns the window the button already opened, so a second copy is not loaded.
        auto* w = m_session->windows().find<people::TeachersWindow>();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The main window hides while the teachers window is open.
        QVERIFY(!main->isVisible());
        checkCentred(w);
        // Maximised before closing, so the check below shows the state passed back to the main
        // window.
        w->setWindowState(Qt::WindowMaximized);
        w->close();
        QVERIFY(main->isVisible());
        QVERIFY(main->windowState() & Qt::WindowMaximized);
    }

    // What a person sees of both views; pictures of them go to RENDER_DIR when it is set.
    void bothViewsInSight()
    {
        auto* w = open(kFiveTeachers);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Checks that the window fits the screen and that all five rows can be seen without
        // scrolling.
        checkFitsScreen(w);
        checkRowsInSight(w);
        QCOMPARE(cell(w, 0, 1), QStringLiteral("أحمد"));
        QCOMPARE(cell(w, 4, 1), QStringLiteral("فهد"));
        // Text starts at the right of its cell, on the current row and off it.
        checkTextAtRight(part<ui::DataGrid>(*w, "rowsGrid"), 0, 1);
        // One cell off the current row and one on it, the last row, because the window opens
        // there.
        checkTextAtRight(part<ui::DataGrid>(*w, "rowsGrid"), 4, 0);
        QVERIFY(saveRender(w, QStringLiteral("teachers_browse")));
        click(part<QPushButton>(*w, "editButton"));
        // After Edit, each box in kEntryBoxes must carry a label.
        checkEntryBoxesLabelled(w, kEntryBoxes);
        // Edit fills the boxes from the current row, which is still the last one.
        QCOMPARE(part<QLineEdit>(*w, "nam")->text(), QStringLiteral("فهد"));
        QVERIFY(saveRender(w, QStringLiteral("teachers_entry")));
    }
};

// Builds main(), which creates the application object and runs every private slot of
// TeachersWindowTest.
QTEST_MAIN(TeachersWindowTest)
#include "tst_teachers_window.moc"
