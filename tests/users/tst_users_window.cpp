// The users window: what an administrator and a non-administrator see and
// may do, the save checks and their messages, the delete rules, the rule
// that some user must keep the rights, and that passwords never show.

#include "core/common/bidi.h"
#include "core/db/schema.h"
#include "core/users/password.h"
#include "core/users/rights.h"
#include "gui/app/main_window.h"
#include "gui/ui/data_grid.h"
#include "gui/ui/message.h"
#include "gui/ui/screen_fit.h"
#include "gui/users/check_right.h"
#include "gui/users/users_window.h"
#include "support/find_part.h"
#include "support/grid_text.h"
#include "support/laptop_screen.h"
#include "support/program_folder.h"
#include "support/render_dir.h"
#include "support/window_manager_close.h"
#include "user_rows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTextDocumentFragment>

#include <functional>

namespace {

// The window's right boxes, one per right it lets the user set, each named
// for the right's field.
const QList<QCheckBox*> rightBoxes(const users::UsersWindow& window)
{
    // The list holds one box per entry of users::checkBoxRights(), in that order, so callers can
    // compare its size with that list's size.
    QList<QCheckBox*> boxes;
    for (users::Right right : users::checkBoxRights())
        boxes << testing::part<QCheckBox>(window, users::rightField(right));
    return boxes;
}

// The texts a user sees on the visible widgets of type T inside `window`,
// outside `skip`, row by row from the top and each row from the right.
template <typename T>
QStringList visibleTexts(
    QWidget* window, const std::function<QString(const T*)>& text, const QWidget* skip = nullptr)
{
    // Each entry pairs a widget's rectangle, in the window's coordinates, with its text, so the
    // texts can later be put in reading order.
    QList<QPair<QRect, QString>> found;
    for (const T* widget : window->findChildren<T*>()) {
        // isAncestorOf is true only for widgets below `skip`, so a `skip` that is itself of type T
        // is still counted.
        if (!widget->isVisible() || (skip && skip->isAncestorOf(widget)))
            continue;
        const QString shown = text(widget);
        // An empty result drops the widget, so the `text` function decides what counts as showing
        // nothing; for example, a line edit with neither text nor placeholder is dropped.
        if (!shown.isEmpty())
            found.append({ QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()), shown });
    }
    // Rows are fixed 8-pixel bands of the centre's y: centres at 20 and 23 both give band 2 and
    // are ordered by right edge, while centres at 23 and 24 give bands 2 and 3 and are ordered top
    // first. Two widgets one pixel apart can therefore land in different rows.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.first.center().y() / 8 != b.first.center().y() / 8)
            return a.first.center().y() < b.first.center().y();
        // Within a band the widget whose right edge lies further right comes first, which matches
        // right-to-left reading.
        return a.first.right() > b.first.right();
    });
    QStringList texts;
    // Only the texts leave the function; the rectangles served only for the ordering.
    for (const auto& [rect, shown] : found)
        texts << shown;
    return texts;
}

// The tests compare these message texts whole against what the message hook recorded. kIncomplete
// is expected when a required box is empty, kCodeTaken when another row holds the code, and
// kNoAdmin whenever no row would keep the ManageUsers right.
const QString kIncomplete = QStringLiteral("بعض البيانات غير مكتملة");
const QString kCodeTaken = QStringLiteral("كود المستخدم يخص مستخدم آخر يرجى تغيير الكود");
const QString kNoAdmin = QStringLiteral("جميع المستخدمين لا يملكون التحكم بالصلاحيات !!! يرجى "
                                        "اختيار مستخدم واحد على الأقل يملك الصلاحيات");

} // namespace

// A Qt Test class: each private slot is a test function. A slot ending in _data fills the table
// that its namesake reads through QFETCH, and QTest runs the namesake once per row of that table.
class TestUsersWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // initTestCase runs once before all tests; init runs before every test function and before
    // every data row, so each run starts from a fresh folder and session.
    void initTestCase();
    void init();
    void adminSeesEveryUserWithoutPasswords();
    void newTicksEveryRightAndCancelStoresNothing();
    void newUserIsStoredWithHash();
    void saveChecks_data();
    void saveChecks();
    void editPasswordKeepsOrReplacesHash();
    void nameLengthLimitsTypingOnly();
    void typedNamesShowWhole_data();
    void typedNamesShowWhole();
    void nameBoxEditsAtTheCursor_data();
    void nameBoxEditsAtTheCursor();
    void passwordHintOnlyWhenEditing();
    void everyRightInSight();
    void adminEditsOwnRow();
    void nonAdministrator();
    void deleteRules();
    void editOfAccountDeletedMeanwhile();
    void lastAdministrator();
    void newUserWithoutManagerRefused_data();
    void newUserWithoutManagerRefused();
    void ownRightRemovedIsRefusedAtOnce();
    void openedFromMainWindowAndBack();
    void closeBoxDoesWhatBackDoes_data();
    void closeBoxDoesWhatBackDoes();
    void eachViewShowsItsCaptions_data();
    void eachViewShowsItsCaptions();

private:
    // Writes a row straight into the folder's database, below the window and outside any session;
    // init calls it before the session is opened.
    void addUser(const QString& name, const QString& code, const QString& password, bool admin);
    // Returns the listed columns of the row whose code is given, or an empty list when no such row
    // exists.
    QVariantList userRow(const QString& code, const QStringList& fields);
    // Loads the users window through the session's window list and shows it; callers use the
    // pointer without checking it.
    users::UsersWindow* open();
    // `position` counts from 1, as rows().absolutePosition() does; the grid's model counts from 0.
    void selectRow(users::UsersWindow* w, int position);

    // The session below is made from this folder, so init drops the session before it replaces the
    // folder.
    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    // Tests read the messages the window raised through this hook, and they choose the answer to
    // the next yes/no question with answerNext. It is created anew in init after the session.
    ui::MessageHook* m_hook = nullptr;
};

void TestUsersWindow::initTestCase()
{
    // The application-wide setup runs once for the process, not before each test.
    app::setupApplication(*qApp);
}

void TestUsersWindow::init()
{
    // The previous run's hook and session go first, before the folder they were made against is
    // replaced.
    delete m_hook;
    m_session.reset();
    m_folder = std::make_unique<testing::ProgramFolder>();
    // admin (code 1, the delivered administrator), omar (2, no rights
    // control), sara (3, administrator)
    addUser(QStringLiteral("omar"), QStringLiteral("2"), QStringLiteral("omar-pw"), false);
    // With the delivered administrator this gives three rows. Two of them (codes 1 and 3) hold the
    // rights control and one (code 2) does not; the tests of the last-holder rule start from this.
    addUser(QStringLiteral("sara"), QStringLiteral("3"), QStringLiteral("sara-pw"), true);
    // The session opens already logged in. The tests that read the session's own row show that the
    // user is code 1.
    m_session = m_folder->session();
    QVERIFY(m_session->isLoggedIn());
    // The hook is created after the session, so it records only what the test itself provokes.
    m_hook = new ui::MessageHook;
}

void TestUsersWindow::addUser(
    const QString& name, const QString& code, const QString& password, bool admin)
{
    // Tests call this wrapper only from init, while no session is open yet.
    testing::addUserRow(*m_folder, name, code, password, admin);
}

QVariantList TestUsersWindow::userRow(const QString& code, const QStringList& fields)
{
    // The field names are joined into the SELECT and the code is bound as a parameter. For
    // example, {"user_nam","Right_0"} with code "3" runs "SELECT user_nam,Right_0 FROM users WHERE
    // user_cod = ?" with "3" bound to the placeholder.
    const auto result
        = m_session->database().query(QStringLiteral("SELECT %1 FROM users WHERE user_cod = ?")
                                          .arg(fields.join(QLatin1Char(','))),
            { code });
    // The empty list is how tests prove that a row is gone; value(0) on it gives an invalid
    // QVariant, whose text is empty.
    if (result.rows.isEmpty())
        return {};
    // Only the first row is returned, which is enough because a code identifies one user in these
    // tests.
    return QVariantList(result.rows.first().begin(), result.rows.first().end());
}

users::UsersWindow* TestUsersWindow::open()
{
    // load may return null, so show is called only on a real window.
    auto* w = m_session->windows().load<users::UsersWindow>();
    if (w)
        w->show();
    return w;
}

void TestUsersWindow::selectRow(users::UsersWindow* w, int position)
{
    // Position 2 selects model row 1, omar's; the tests use the same 1-based number as
    // absolutePosition.
    testing::part<ui::DataGrid>(*w, "usersGrid")
        ->setCurrentIndex(
            testing::part<ui::DataGrid>(*w, "usersGrid")->model()->index(position - 1, 0));
}

void TestUsersWindow::adminSeesEveryUserWithoutPasswords()
{
    users::UsersWindow* w = open();
    QAbstractItemModel* grid = testing::part<ui::DataGrid>(*w, "usersGrid")->model();
    // The three rows are the delivered administrator, omar and sara.
    QCOMPARE(grid->rowCount(), 3);
    // Column 2 is the password column; the loop below checks what it shows.
    QCOMPARE(grid->headerData(2, Qt::Horizontal).toString(), QStringLiteral("رمز المرور"));
    // omar's stored hash. The loop checks that its first ten characters appear in no row of the
    // password column.
    const QString hash
        = userRow(QStringLiteral("2"), { QStringLiteral("user_pass") }).first().toString();
    for (int r = 0; r < 3; ++r) {
        const QString shown = grid->index(r, 2).data().toString();
        QVERIFY(!shown.contains(hash.left(10)));
        // Every seeded password contains "pw", so finding it would mean a plain password reached
        // the grid.
        QVERIFY(!shown.contains(QStringLiteral("pw")));
    }
    QCOMPARE(grid->index(1, 0).data().toString(), QStringLiteral("omar"));
    // Column 3 shows role text; omar (model row 1) lacks the rights control and sara (row 2) holds
    // it, so the two texts differ.
    QCOMPARE(grid->index(1, 3).data().toString(), QStringLiteral("غير مسؤول"));
    QCOMPARE(grid->index(2, 3).data().toString(), QStringLiteral("مسؤول"));
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // testing::checkTextAtRight is run on a name cell and on a role cell, and only after the
    // window has been exposed.
    testing::checkTextAtRight(testing::part<ui::DataGrid>(*w, "usersGrid"), 1, 0);
    testing::checkTextAtRight(testing::part<ui::DataGrid>(*w, "usersGrid"), 2, 3);
    // The last row is current.
    QCOMPARE(w->rows().absolutePosition(), 3);
    // The current row of the grid and the record position must agree: model row 2 is position 3.
    QCOMPARE(testing::part<ui::DataGrid>(*w, "usersGrid")->currentIndex().row(), 2);
    // Both buttons are enabled for the administrator; nonAdministrator checks that they are
    // disabled for others.
    QVERIFY(testing::part<QPushButton>(*w, "newButton")->isEnabled());
    QVERIFY(testing::part<QPushButton>(*w, "deleteButton")->isEnabled());
}

void TestUsersWindow::newTicksEveryRightAndCancelStoresNothing()
{
    users::UsersWindow* w = open();
    // Moving off the last row first lets the check after Cancel prove that the position returns to
    // 2 rather than to the default last row.
    selectRow(w, 2);
    QTest::mouseClick(testing::part<QPushButton>(*w, "newButton"), Qt::LeftButton);
    QVERIFY(testing::part<QWidget>(*w, "entryView")->isVisible());
    QVERIFY(!testing::part<QWidget>(*w, "browseView")->isVisible());
    QCOMPARE(w->editMode(), users::EditMode::NewUser);
    // One box per settable right, and for a new user every one of them starts ticked.
    QCOMPARE(rightBoxes(*w).size(), users::checkBoxRights().size());
    for (QCheckBox* box : rightBoxes(*w))
        QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
    QVERIFY(testing::part<QLineEdit>(*w, "nameBox")->text().isEmpty());
    QVERIFY(testing::part<QLineEdit>(*w, "passwordBox")->text().isEmpty());

    QTest::mouseClick(testing::part<QPushButton>(*w, "cancelButton"), Qt::LeftButton);
    QVERIFY(testing::part<QWidget>(*w, "browseView")->isVisible());
    // The count comes from the database, not from the window, so nothing can have been written and
    // then hidden.
    QCOMPARE(m_session->database()
                 .query(QStringLiteral("SELECT count(*) FROM users"))
                 .rows.first()
                 .first()
                 .toInt(),
        3);
    // After Cancel the window's record set still holds three rows and its position is back on the
    // row chosen before New.
    QCOMPARE(w->rows().recordCount(), 3);
    QCOMPARE(w->rows().absolutePosition(), 2);
    // Cancelling a new entry asks nothing and reports nothing.
    QVERIFY(m_hook->shown().isEmpty());
}

void TestUsersWindow::newUserIsStoredWithHash()
{
    users::UsersWindow* w = open();
    // addUser is called directly instead of through the button; it switches to the entry view as
    // the button does.
    w->addUser();
    testing::part<QLineEdit>(*w, "nameBox")->setText(QStringLiteral("خالد"));
    // The code and the password are typed key by key, while the name is set whole.
    QTest::keyClicks(testing::part<QLineEdit>(*w, "codeBox"), QStringLiteral("7"));
    QTest::keyClicks(testing::part<QLineEdit>(*w, "passwordBox"), QStringLiteral("k'1%"));
    // AddStudent is stored in Right_5, so unticking it must give 0 in the third selected column
    // while the other three stay 1.
    testing::part<QCheckBox>(*w, users::rightField(users::Right::AddStudent))->setChecked(false);
    QTest::mouseClick(testing::part<QPushButton>(*w, "saveButton"), Qt::LeftButton);
    QVERIFY2(m_hook->shown().isEmpty(), qPrintable(m_hook->last()));
    QVERIFY(testing::part<QWidget>(*w, "browseView")->isVisible());

    const auto row = userRow(QStringLiteral("7"),
        { QStringLiteral("user_nam"), QStringLiteral("user_pass"), QStringLiteral("Right_5"),
            QStringLiteral("Right_6"), QStringLiteral("Right_33"), QStringLiteral("Right_34") });
    // Six values mean the row with code 7 exists; a missing row would give an empty list.
    QCOMPARE(row.size(), 6);
    QCOMPARE(row.at(0).toString(), QStringLiteral("خالد"));
    // The stored value is not the typed text; the next line checks that it still verifies against
    // that text.
    QVERIFY(row.at(1).toString() != QStringLiteral("k'1%"));
    QVERIFY(users::verifyPassword(QStringLiteral("k'1%"), row.at(1).toString()));
    QCOMPARE(row.at(2).toInt(), 0);
    QCOMPARE(row.at(3).toInt(), 1);
    QCOMPARE(row.at(4).toInt(), 1);
    QCOMPARE(row.at(5).toInt(), 1);
    // The new user becomes the fourth record, and the record set moves onto it.
    QCOMPARE(w->rows().recordCount(), 4);
    QCOMPARE(w->rows().absolutePosition(), 4);
    QCOMPARE(testing::part<ui::DataGrid>(*w, "usersGrid")->model()->rowCount(), 4);
}

void TestUsersWindow::saveChecks_data()
{
    QTest::addColumn<int>("editRow"); // 0: a new user; else the row edited
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message"); // empty: stored

    // Each row gives, in order, the row edited, the name, the code, the password and the expected
    // message.
    QTest::newRow("new without a name") << 0 << ""
                                        << "9"
                                        << "p" << kIncomplete;
    QTest::newRow("new without a code") << 0 << "x"
                                        << ""
                                        << "p" << kIncomplete;
    QTest::newRow("new without a password") << 0 << "x"
                                            << "9"
                                            << "" << kIncomplete;
    QTest::newRow("new with a code in use") << 0 << "x"
                                            << "2"
                                            << "p" << kCodeTaken;
    QTest::newRow("new with a fresh code") << 0 << "x"
                                           << "9"
                                           << "p"
                                           << "";
    // Only codes must be unique: a second "omar" with a fresh code is stored without a message.
    QTest::newRow("new with a repeated name") << 0 << "omar"
                                              << "9"
                                              << "p"
                                              << "";
    // An edit passes an empty password, which keeps the hash, so only the name and the code are
    // checked; an empty code still fails.
    QTest::newRow("edit without a code") << 2 << "omar"
                                         << ""
                                         << "" << kIncomplete;
    QTest::newRow("edit to another user's code") << 2 << "omar"
                                                 << "3"
                                                 << "" << kCodeTaken;
    // omar keeping his own code "2" does not count as a code in use.
    QTest::newRow("edit keeping the code") << 2 << "omar2"
                                           << "2"
                                           << ""
                                           << "";
    QTest::newRow("edit to a fresh code") << 2 << "omar"
                                          << "22"
                                          << ""
                                          << "";
}

void TestUsersWindow::saveChecks()
{
    QFETCH(int, editRow);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(QString, message);

    users::UsersWindow* w = open();
    // The window must be active for the focus check below, because QApplication::focusWidget
    // follows the active window.
    QVERIFY(QTest::qWaitForWindowActive(w));
    if (editRow == 0) {
        w->addUser();
    } else {
        selectRow(w, editRow);
        w->editUser();
        // Row 2 is omar's while the administrator is logged in, so the edit is of another user's
        // row.
        QCOMPARE(w->editMode(), users::EditMode::AdministratorOtherRow);
    }
    testing::part<QLineEdit>(*w, "nameBox")->setText(name);
    testing::part<QLineEdit>(*w, "codeBox")->setText(code);
    testing::part<QLineEdit>(*w, "passwordBox")->setText(password);
    // saveUser is called directly, so the checks run without a button click.
    w->saveUser();

    if (message.isEmpty()) {
        QVERIFY2(m_hook->shown().isEmpty(), qPrintable(m_hook->last()));
        QVERIFY(testing::part<QWidget>(*w, "browseView")->isVisible());
        // The row is looked up by the code just typed, so an edit that changed omar's code to "22"
        // is found under the new code.
        QCOMPARE(userRow(code, { QStringLiteral("user_nam") }).value(0).toString(), name);
    } else {
        // Exactly one message is shown, and it is the expected text.
        QCOMPARE(m_hook->texts(), QStringList { message });
        QCOMPARE(m_hook->shown().first().style, ui::MsgStyle::Ok);
        // The entry view and what was typed stay; nothing was stored.
        QVERIFY(testing::part<QWidget>(*w, "entryView")->isVisible());
        // A refused save keeps what was typed; for a new user the row count is still 3.
        QCOMPARE(testing::part<QLineEdit>(*w, "nameBox")->text(), name);
        QCOMPARE(m_session->database()
                     .query(QStringLiteral("SELECT count(*) FROM users"))
                     .rows.first()
                     .first()
                     .toInt(),
            3);
        // omar's stored name is unchanged, which covers the refused edits of his row.
        QCOMPARE(userRow(QStringLiteral("2"), { QStringLiteral("user_nam") }).value(0).toString(),
            QStringLiteral("omar"));
        // A code in use leaves the focus in the code box.
        if (message == kCodeTaken)
            QCOMPARE(QApplication::focusWidget(), testing::part<QLineEdit>(*w, "codeBox"));
    }
}

void TestUsersWindow::editPasswordKeepsOrReplacesHash()
{
    users::UsersWindow* w = open();
    const QString before
        = userRow(QStringLiteral("2"), { QStringLiteral("user_pass") }).first().toString();
    selectRow(w, 2);
    w->editUser();
    // In edit mode the password box opens empty even though a hash is stored.
    QVERIFY(testing::part<QLineEdit>(*w, "passwordBox")->text().isEmpty());
    QCOMPARE(testing::part<QLineEdit>(*w, "nameBox")->text(), QStringLiteral("omar"));
    // Saving with the box empty leaves the stored hash exactly as it was.
    w->saveUser();
    QCOMPARE(
        userRow(QStringLiteral("2"), { QStringLiteral("user_pass") }).first().toString(), before);
    // Saving an edit keeps the record position on the edited row.
    QCOMPARE(w->rows().absolutePosition(), 2);

    // The second edit is again of omar's row, which is still current.
    w->editUser();
    testing::part<QLineEdit>(*w, "passwordBox")->setText(QStringLiteral("new-secret"));
    w->saveUser();
    const QString after
        = userRow(QStringLiteral("2"), { QStringLiteral("user_pass") }).first().toString();
    QVERIFY(users::verifyPassword(QStringLiteral("new-secret"), after));
    // The old password no longer verifies, so the hash was replaced and not added to.
    QVERIFY(!users::verifyPassword(QStringLiteral("omar-pw"), after));
}

void TestUsersWindow::nameLengthLimitsTypingOnly()
{
    // A name longer than the box takes, as the delivered administrator's may be.
    const QString longName = QStringLiteral("عبدالرحمن بن عبدالعزيز");
    // This check makes sure the name really is longer than the 17-character limit; otherwise the
    // test would prove nothing.
    QVERIFY(longName.size() > 17);
    // The name is written straight into the database before the window opens, so the window reads
    // it as stored.
    m_folder->exec(QStringLiteral("UPDATE users SET user_nam = ? WHERE user_cod = ?"),
        { longName, QStringLiteral("2") });
    users::UsersWindow* w = open();
    selectRow(w, 2);
    w->editUser();
    QCOMPARE(testing::part<QLineEdit>(*w, "nameBox")->text(), longName);
    // Typing adds nothing to a name at or beyond the limit.
    testing::part<QLineEdit>(*w, "nameBox")->setFocus();
    // end(false) moves the cursor to the end without selecting, so the keys would append rather
    // than replace.
    testing::part<QLineEdit>(*w, "nameBox")->end(false);
    QTest::keyClicks(testing::part<QLineEdit>(*w, "nameBox"), QStringLiteral("xy"));
    // The long name is shown whole when edited, and typed keys cannot make it longer.
    QCOMPARE(testing::part<QLineEdit>(*w, "nameBox")->text(), longName);
    w->saveUser();
    // Saving writes the long name back whole, not cut down to 17 characters.
    QCOMPARE(
        userRow(QStringLiteral("2"), { QStringLiteral("user_nam") }).first().toString(), longName);

    // A new name stops at 17 typed characters.
    w->addUser();
    QTest::keyClicks(
        testing::part<QLineEdit>(*w, "nameBox"), QStringLiteral("abcdefghijklmnopqrstu"));
    // Of 21 letters, 'a' to 'u', only the first 17 ('a' to 'q') are taken.
    QCOMPARE(testing::part<QLineEdit>(*w, "nameBox")->text(), QStringLiteral("abcdefghijklmnopq"));
    // Cancelling leaves the new entry unstored, so the table holds only the three seeded rows.
    w->cancelEntry();
}

// Every name a user can type (17 characters of the widest either keyboard
// gives) shows whole in its column of the list, on the school laptop's
// screen, and so do the other columns' texts and captions.
void TestUsersWindow::typedNamesShowWhole_data()
{
    QTest::addColumn<QString>("name");
    // Each row is 17 characters of a wide glyph, the most that can be typed.
    QTest::newRow("17 W") << QString(17, QLatin1Char('W'));
    QTest::newRow("17 @") << QString(17, QLatin1Char('@'));
    QTest::newRow("17 m") << QString(17, QLatin1Char('m'));
    QTest::newRow("17 meem") << QString(17, QChar(0x0645));
    QTest::newRow("17 sheen") << QString(17, QChar(0x0634));
    QTest::newRow("17 dad") << QString(17, QChar(0x0636));
    QTest::newRow("17 tatweel") << QString(17, QChar(0x0640));
    // Nine meem and eight spaces make 17 characters.
    QTest::newRow("meem and space apart") << QStringLiteral("م م م م م م م م م");
    // Three Arabic letters, six Latin letters and eight W make 17 characters of mixed direction.
    QTest::newRow("Arabic then Latin") << QStringLiteral("سالabcdefWWWWWWWW");
    QTest::newRow("Latin then Arabic") << QString(9, QLatin1Char('W')) + QString(8, QChar(0x0634));
}

void TestUsersWindow::typedNamesShowWhole()
{
    QFETCH(QString, name);
    // Every data row must be exactly the typing limit long.
    QCOMPARE(name.size(), 17);
    // What the view needs to draw the name whole: its text, the margins the
    // view keeps on either side of a cell's text, and the grid line.
    const auto needed = [&name](const ui::DataGrid* grid) {
        // Margins on both sides of a cell's text plus one grid line. For example, a
        // PM_FocusFrameHMargin of 2 gives 2*(2+1)+1 = 7 pixels added to the text's width.
        const int margins
            = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
        return QFontMetrics(grid->font()).horizontalAdvance(name) + margins;
    };
    // The list has room for the name before anyone typed it.
    users::UsersWindow* w = open();
    auto* grid = testing::part<ui::DataGrid>(*w, "usersGrid");
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The column width is checked before the name is stored, so the column must be wide enough in
    // advance rather than fitted to what it holds.
    QVERIFY2(needed(grid) <= grid->columnWidth(0),
        qPrintable(QStringLiteral("%1 px needed, %2 px kept")
                       .arg(needed(grid))
                       .arg(grid->columnWidth(0))));

    // Stored, it shows whole, and so do the other columns' texts and captions.
    w->addUser();
    testing::part<QLineEdit>(*w, "nameBox")->setText(name);
    // Code 40 and password "p" only make the save pass its checks.
    testing::part<QLineEdit>(*w, "codeBox")->setText(QStringLiteral("40"));
    testing::part<QLineEdit>(*w, "passwordBox")->setText(QStringLiteral("p"));
    w->saveUser();
    QVERIFY2(m_hook->shown().isEmpty(), qPrintable(m_hook->last()));
    // The window, its frame counted, stays on the screen.
    QVERIFY(ui::availableArea(w).contains(ui::framedGeometry(w)));
    // The stored name is the fourth row, model index 3.
    QCOMPARE(grid->model()->index(3, 0).data().toString(), name);
    QVERIFY2(needed(grid) <= grid->columnWidth(0),
        qPrintable(QStringLiteral("%1 px needed, %2 px given")
                       .arg(needed(grid))
                       .arg(grid->columnWidth(0))));
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        // Every column of the new row is checked: its cell shows whole, its header's size hint
        // fits its width, and its cell lies inside the viewport.
        testing::checkCellShowsWhole(grid, 3, column);
        QVERIFY2(grid->horizontalHeader()->sectionSizeHint(column) <= grid->columnWidth(column),
            qPrintable(QString::number(column)));
        // Each column lies within the view: nothing is scrolled out of sight.
        QVERIFY(
            grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(3, column))));
    }
    // Spaces in the data tag become underscores in the render's name; for example, "17 W" gives
    // users_names_17_W.
    QVERIFY(testing::saveRender(w,
        QStringLiteral("users_names_%1")
            .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), '_'))));
}

// The name box edits as any box does (typing replaces the selection and goes
// in at the cursor; Home, End, Delete and Backspace act where the cursor
// is) while its length stays bound: 17 typed characters, and a longer stored
// name shown and kept whole, never grown past its length. The row of omar is
// edited through the buttons and his name box clicked, which selects its
// text; then the keys, then Save.
void TestUsersWindow::nameBoxEditsAtTheCursor_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("keys"); // text typed, or a key in brackets
    QTest::addColumn<QString>("shown"); // the box's text after the keys, then stored

    const QString longName = QStringLiteral("عبدالرحمن بن عبدالعزيز");
    // Clicking the box selects all of its text, so the first key typed replaces the whole name.
    QTest::newRow("typing over the selected name") << "omar" << QStringList { "x" } << "x";
    QTest::newRow("typing at the start") << "omar" << QStringList { "<Home>", "ab" } << "abomar";
    QTest::newRow("typing at the end") << "omar" << QStringList { "<End>", "ab" } << "omarab";
    QTest::newRow("delete at the start") << "omar" << QStringList { "<Home>", "<Delete>" } << "mar";
    QTest::newRow("backspace at the end")
        << "omar" << QStringList { "<End>", "<Backspace>" } << "oma";
    QTest::newRow("select all and erase, then type")
        << "omar" << QStringList { "<End>", "<Ctrl+A>", "<Backspace>", "zaid" } << "zaid";
    // Home, then 16 letters into "omar" (4 characters): only 13 fit under 17, giving
    // "abcdefghijklm" followed by "omar".
    QTest::newRow("typing at the start up to the limit")
        << "omar" << QStringList { "<Home>", "abcdefghijklmnop" } << "abcdefghijklmomar";
    // Typing 21 letters over the selected name keeps the first 17.
    QTest::newRow("typing over the selected name up to the limit")
        << "omar" << QStringList { "abcdefghijklmnopqrstu" } << "abcdefghijklmnopq";
    QTest::newRow("a longer name untouched") << longName << QStringList {} << longName;
    // At 23 characters the stored name is already past 17, so every key in this row is refused.
    QTest::newRow("a longer name does not grow")
        << longName << QStringList { "<End>", "xy", "<Home>", "z" } << longName;
    // Two Deletes take the name down by 2 characters; of "xyz" only 2 fit back, so the length
    // returns to the stored length and no further.
    QTest::newRow("a longer name shortened grows back only to its length")
        << longName << QStringList { "<Home>", "<Delete>", "<Delete>", "xyz" }
        << QStringLiteral("xy") + longName.mid(2);
    // Typing over the selected long name replaces it with a short one.
    QTest::newRow("a longer name replaced") << longName << QStringList { "zaid" } << "zaid";
}

void TestUsersWindow::nameBoxEditsAtTheCursor()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, keys);
    QFETCH(QString, shown);

    // The stored name is set before the window opens, so the edit reads it from the database.
    m_folder->exec(QStringLiteral("UPDATE users SET user_nam = ? WHERE user_cod = ?"),
        { stored, QStringLiteral("2") });
    users::UsersWindow* w = open();
    // The window must be active so the mouse clicks and keys reach it.
    QVERIFY(QTest::qWaitForWindowActive(w));
    selectRow(w, 2);
    // The edit starts through the button, as a user would start it, and not through editUser.
    QTest::mouseClick(testing::part<QPushButton>(*w, "editButton"), Qt::LeftButton);
    auto* nameBox = testing::part<QLineEdit>(*w, "nameBox");
    QVERIFY(nameBox->isVisible());
    QCOMPARE(nameBox->text(), stored);
    QTest::mouseClick(nameBox, Qt::LeftButton);
    // QTRY_COMPARE retries because the selection made by the click may only settle after further
    // events.
    QTRY_COMPARE(nameBox->selectedText(), stored);
    // Only the row without keys renders the selected name.
    if (keys.isEmpty())
        QVERIFY(testing::saveRender(w, QStringLiteral("users_entry_name_selected")));

    // Names in angle brackets are sent as single key presses with modifiers; any other entry is
    // typed character by character.
    const QHash<QString, QKeyCombination> named {
        { QStringLiteral("<Home>"), Qt::Key_Home },
        { QStringLiteral("<End>"), Qt::Key_End },
        { QStringLiteral("<Delete>"), Qt::Key_Delete },
        { QStringLiteral("<Backspace>"), Qt::Key_Backspace },
        { QStringLiteral("<Ctrl+A>"), QKeyCombination(Qt::ControlModifier, Qt::Key_A) },
    };
    for (const QString& key : keys) {
        if (named.contains(key))
            QTest::keyClick(nameBox, named.value(key).key(), named.value(key).keyboardModifiers());
        else
            QTest::keyClicks(nameBox, key);
    }
    // The box must show the expected text before Save; the check after Save compares the stored
    // name with the same text.
    QCOMPARE(nameBox->text(), shown);

    QTest::mouseClick(testing::part<QPushButton>(*w, "saveButton"), Qt::LeftButton);
    QVERIFY2(m_hook->shown().isEmpty(), qPrintable(m_hook->last()));
    QCOMPARE(
        userRow(QStringLiteral("2"), { QStringLiteral("user_nam") }).value(0).toString(), shown);
}

// The hint about keeping the password stands only where there is one to
// keep: a new user's password is required.
void TestUsersWindow::passwordHintOnlyWhenEditing()
{
    const QString hint = QStringLiteral("اتركه فارغاً لإبقاء رمز المرور الحالي");
    users::UsersWindow* w = open();
    w->addUser();
    // A new user's password box carries no placeholder.
    QVERIFY(testing::part<QLineEdit>(*w, "passwordBox")->placeholderText().isEmpty());
    w->cancelEntry();
    // editUser acts on the current row, which is the last one (sara's) after opening.
    w->editUser();
    QCOMPARE(testing::part<QLineEdit>(*w, "passwordBox")->placeholderText(), hint);
    w->cancelEntry();
    w->addUser();
    // Opening New after an edit clears the hint again, so it is not carried over from the edit.
    QVERIFY(testing::part<QLineEdit>(*w, "passwordBox")->placeholderText().isEmpty());
}

// As the window opens on a laptop's screen, its frame on the screen, every
// right of the entry view is in sight at once, its caption whole, without
// scrolling.
void TestUsersWindow::everyRightInSight()
{
    users::UsersWindow* w = open();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->addUser();
    // processEvents lets the layout settle after the switch to the entry view, before geometry is
    // measured.
    QApplication::processEvents();
    // The framed window must fit inside the laptop screen's rectangle placed at the origin.
    QVERIFY(QRect(QPoint(0, 0), testing::kLaptopScreen).contains(ui::framedGeometry(w)));
    QCOMPARE(rightBoxes(*w).size(), users::checkBoxRights().size());
    for (QCheckBox* box : rightBoxes(*w)) {
        const QString name = box->objectName();
        QVERIFY2(box->isVisible(), qPrintable(name));
        // A visible region equal to the whole box means no parent or scroll area clips it.
        QVERIFY2(box->visibleRegion().boundingRect() == box->rect(), qPrintable(name));
        QVERIFY2(
            w->rect().contains(QRect(box->mapTo(w, QPoint(0, 0)), box->size())), qPrintable(name));
        // A width below the size hint would cut the caption, so the caption's text is added to the
        // failure message.
        QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(name + box->text()));
    }
    QVERIFY(testing::saveRender(w, QStringLiteral("users_entry_1366")));
}

void TestUsersWindow::adminEditsOwnRow()
{
    users::UsersWindow* w = open();
    selectRow(w, 1);
    w->editUser();
    // Row 1 is the logged-in administrator, which gives this mode.
    QCOMPARE(w->editMode(), users::EditMode::AdministratorOwnRow);
    testing::part<QLineEdit>(*w, "nameBox")->setText(QStringLiteral("director"));
    testing::part<QLineEdit>(*w, "codeBox")->setText(QStringLiteral("100"));
    w->saveUser();
    QVERIFY(m_hook->shown().isEmpty());
    // He goes on under his new name and code, and still sees every user.
    QCOMPARE(m_session->user().name, QStringLiteral("director"));
    QCOMPARE(m_session->user().code, QStringLiteral("100"));
    QCOMPARE(w->rows().recordCount(), 3);
    // The record stays on row 1 after the code changed from 1 to 100.
    QCOMPARE(w->rows().absolutePosition(), 1);
    // And cannot delete himself under the new name either.
    w->deleteUser();
    // Only the last message is compared: deleting the current user is refused.
    QCOMPARE(m_hook->last(), QStringLiteral("لا يمكن حذف المستخدم الحالي"));
}

void TestUsersWindow::nonAdministrator()
{
    // Logging in as omar replaces the administrator in the same session.
    QVERIFY(m_session->login(QStringLiteral("omar"), QStringLiteral("omar-pw")));
    QCOMPARE(m_session->user().role, QStringLiteral("unadmin"));
    users::UsersWindow* w = open();
    // A user without the rights control sees only his own row, and New and Delete are disabled for
    // him.
    QCOMPARE(testing::part<ui::DataGrid>(*w, "usersGrid")->model()->rowCount(), 1);
    QCOMPARE(w->rows().recordCount(), 1);
    QVERIFY(!testing::part<QPushButton>(*w, "newButton")->isEnabled());
    QVERIFY(!testing::part<QPushButton>(*w, "deleteButton")->isEnabled());

    // editUser on his only row opens the entry view for his password alone.
    w->editUser();
    QCOMPARE(w->editMode(), users::EditMode::OwnPasswordOnly);
    QVERIFY(!testing::part<QGroupBox>(*w, "rightsFrame")->isVisible());
    // Without the rights each box still stands right under its label.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    for (QLineEdit* box :
        { testing::part<QLineEdit>(*w, "nameBox"), testing::part<QLineEdit>(*w, "codeBox"),
            testing::part<QLineEdit>(*w, "passwordBox") }) {
        // The label is looked up as the first QLabel child of the box's parent, so each label is
        // expected to share that parent with its box.
        const auto* label = box->parentWidget()->findChild<QLabel*>();
        QVERIFY(label);
        const int labelBottom = label->mapTo(w, QPoint(0, label->height())).y();
        const int boxTop = box->mapTo(w, QPoint(0, 0)).y();
        // The box starts at or below its label's bottom edge, and the gap is under 16 pixels.
        QVERIFY2(boxTop >= labelBottom && boxTop - labelBottom < 16,
            qPrintable(
                QStringLiteral("label ends at %1, box starts at %2").arg(labelBottom).arg(boxTop)));
    }
    QVERIFY(testing::saveRender(w, QStringLiteral("users_entry_own_password")));
    QVERIFY(!testing::part<QLineEdit>(*w, "nameBox")->isEnabled());
    QVERIFY(!testing::part<QLineEdit>(*w, "codeBox")->isEnabled());
    // Even a name typed past the disabled box is not stored: only the password is.
    testing::part<QLineEdit>(*w, "nameBox")->setText(QStringLiteral("boss"));
    testing::part<QLineEdit>(*w, "passwordBox")->setText(QStringLiteral("omar-new"));
    w->saveUser();
    QVERIFY(m_hook->shown().isEmpty());
    const auto row
        = userRow(QStringLiteral("2"), { QStringLiteral("user_nam"), QStringLiteral("user_pass") });
    QCOMPARE(row.at(0).toString(), QStringLiteral("omar"));
    QVERIFY(users::verifyPassword(QStringLiteral("omar-new"), row.at(1).toString()));
    QCOMPARE(w->rows().recordCount(), 1);
    // After his save the record set is still his single row, code 2.
    QCOMPARE(w->rows().text(QStringLiteral("user_cod")), QStringLiteral("2"));

    // When nobody holds the rights, the refusal still shows him only his own row.
    m_folder->exec(QStringLiteral("UPDATE users SET Right_0 = 0"));
    w->returnToMainWindow();
    // Back is refused with the no-holder message and the window stays open, still showing one row.
    QCOMPARE(m_hook->texts(), QStringList { kNoAdmin });
    QCOMPARE(w->rows().recordCount(), 1);
    QCOMPARE(testing::part<ui::DataGrid>(*w, "usersGrid")->model()->rowCount(), 1);
    QVERIFY(w->isVisible());
}

void TestUsersWindow::deleteRules()
{
    users::UsersWindow* w = open();
    selectRow(w, 1);
    // Row 1 is the logged-in user; his delete is refused before any question is asked.
    w->deleteUser();
    QCOMPARE(m_hook->texts(), QStringList { QStringLiteral("لا يمكن حذف المستخدم الحالي") });

    m_hook->clear();
    selectRow(w, 2);
    // The answer is queued before deleteUser asks its yes/no question.
    m_hook->answerNext(ui::MsgAnswer::No);
    w->deleteUser();
    // The name in the question is wrapped by common::isolated, so the comparison builds the text
    // the same way.
    QCOMPARE(m_hook->texts(), QStringList { "هل تريد حذف المستخدم : " + common::isolated("omar") });
    QCOMPARE(m_hook->shown().first().style, ui::MsgStyle::YesNo);
    // Answering No leaves all three records.
    QCOMPARE(w->rows().recordCount(), 3);

    m_hook->answerNext(ui::MsgAnswer::Yes);
    w->deleteUser();
    // No row comes back for code 2 once the answer is Yes.
    QVERIFY(userRow(QStringLiteral("2"), { QStringLiteral("nom") }).isEmpty());
    QCOMPARE(w->rows().recordCount(), 2);
    // Deleting position 2 of 3 leaves the record set on position 2, which now holds sara, formerly
    // position 3.
    QCOMPARE(w->rows().absolutePosition(), 2);
    QCOMPARE(w->rows().text(QStringLiteral("user_nam")), QStringLiteral("sara"));
    QCOMPARE(testing::part<ui::DataGrid>(*w, "usersGrid")->model()->rowCount(), 2);
}

// Another program deletes the account while it is being edited: Save tells
// so, stores nothing, and goes back to the list as it now stands.
void TestUsersWindow::editOfAccountDeletedMeanwhile()
{
    users::UsersWindow* w = open();
    selectRow(w, 2);
    w->editUser();
    QCOMPARE(testing::part<QLineEdit>(*w, "nameBox")->text(), QStringLiteral("omar"));
    // The row is removed through the folder, outside the window, while its entry view is open.
    m_folder->exec(QStringLiteral("DELETE FROM users WHERE user_cod = '2'"));
    testing::part<QLineEdit>(*w, "nameBox")->setText(QStringLiteral("omar2"));
    testing::part<QLineEdit>(*w, "passwordBox")->setText(QStringLiteral("new-pw"));
    // Save is clicked through the button, which sends the edit to a row that no longer exists.
    QTest::mouseClick(testing::part<QPushButton>(*w, "saveButton"), Qt::LeftButton);
    QCOMPARE(m_hook->texts(),
        QStringList { QStringLiteral("لم يعد هذا المستخدم موجوداً، فلم يحفظ التعديل.") });
    QCOMPARE(m_hook->shown().first().style, ui::MsgStyle::Ok);
    QVERIFY(testing::part<QWidget>(*w, "browseView")->isVisible());
    // The typed password is cleared when the window goes back to the list.
    QVERIFY(testing::part<QLineEdit>(*w, "passwordBox")->text().isEmpty());
    QStringList codes;
    for (const auto& row :
        m_session->database().query(QStringLiteral("SELECT user_cod FROM users ORDER BY nom")).rows)
        codes << row.first().toString();
    // Only codes 1 and 3 remain; the edit created no new row.
    QCOMPARE(codes, (QStringList { QStringLiteral("1"), QStringLiteral("3") }));
    QCOMPARE(w->rows().recordCount(), 2);
    QCOMPARE(testing::part<ui::DataGrid>(*w, "usersGrid")->model()->rowCount(), 2);
}

void TestUsersWindow::lastAdministrator()
{
    users::UsersWindow* w = open();
    // The box is looked up again at each call, after every switch between views.
    const auto manageBox = [&] {
        return testing::part<QCheckBox>(*w, users::rightField(users::Right::ManageUsers));
    };
    // sara loses the rights control: the administrator still holds it.
    selectRow(w, 3);
    w->editUser();
    manageBox()->setChecked(false);
    w->saveUser();
    QVERIFY2(m_hook->shown().isEmpty(), qPrintable(m_hook->last()));
    // Right_0 is the stored column of the rights-control box.
    QCOMPARE(userRow(QStringLiteral("3"), { QStringLiteral("Right_0") }).first().toInt(), 0);

    // Now the only holder, he unticks his own and saves: refused, nothing
    // stored, the entry left as typed with the box to tick again in focus.
    selectRow(w, 1);
    w->editUser();
    QCOMPARE(w->editMode(), users::EditMode::AdministratorOwnRow);
    // The window must be active so the focus check below can see the box.
    QVERIFY(QTest::qWaitForWindowActive(w));
    testing::part<QLineEdit>(*w, "nameBox")->setText(QStringLiteral("director"));
    manageBox()->setChecked(false);
    w->saveUser();
    QCOMPARE(m_hook->texts(), QStringList { kNoAdmin });
    QCOMPARE(m_hook->shown().first().style, ui::MsgStyle::Ok);
    QVERIFY(testing::part<QWidget>(*w, "entryView")->isVisible());
    QCOMPARE(testing::part<QLineEdit>(*w, "nameBox")->text(), QStringLiteral("director"));
    QVERIFY(!manageBox()->isChecked());
    QCOMPARE(QApplication::focusWidget(), manageBox());
    QVERIFY(testing::saveRender(w, QStringLiteral("users_last_administrator_refused")));
    // Neither the typed name "director" nor the unticked right reached the database.
    QCOMPARE(
        userRow(QStringLiteral("1"), { QStringLiteral("user_nam"), QStringLiteral("Right_0") }),
        (QVariantList { QStringLiteral("admin"), 1 }));
    // The back button would let him go: the stored rows still have a holder.
    w->cancelEntry();
    m_hook->clear();

    // Nor can he delete sara's row once she holds it alone.
    m_folder->exec(QStringLiteral("UPDATE users SET Right_0 = (user_cod = '3')"));
    selectRow(w, 3);
    // The delete is refused before any yes/no question: the hook holds only kNoAdmin.
    w->deleteUser();
    QCOMPARE(m_hook->texts(), QStringList { kNoAdmin });
    QCOMPARE(userRow(QStringLiteral("3"), { QStringLiteral("user_nam") }).value(0).toString(),
        QStringLiteral("sara"));
    QCOMPARE(w->rows().recordCount(), 3);
    m_hook->clear();

    // A database where nobody holds it (kept from before this rule): the
    // back button refuses and lists every user in key order.
    m_folder->exec(QStringLiteral("UPDATE users SET Right_0 = 0"));
    // Back reads the stored rows again and finds no holder, so it is refused.
    w->returnToMainWindow();
    QCOMPARE(m_hook->texts(), QStringList { kNoAdmin });
    QVERIFY(w->isVisible());
    QCOMPARE(w->rows().recordCount(), 3);
    // After the refusal the list holds all three rows and stands on the first, with sara in model
    // row 2.
    QCOMPARE(w->rows().absolutePosition(), 1);
    QCOMPARE(testing::part<ui::DataGrid>(*w, "usersGrid")->model()->index(2, 0).data().toString(),
        QStringLiteral("sara"));

    // His role was read at login: he may still give the rights to sara.
    selectRow(w, 3);
    // The administrator can still reach the rights of sara's row, so the rule can be put right
    // from this window.
    w->editUser();
    QVERIFY(testing::part<QGroupBox>(*w, "rightsFrame")->isVisible());
    manageBox()->setChecked(true);
    m_hook->clear();
    // Giving sara the right passes the check, so the save succeeds.
    w->saveUser();
    QVERIFY2(m_hook->shown().isEmpty(), qPrintable(m_hook->last()));
    // With a holder stored again, back now closes the window without a message.
    w->returnToMainWindow();
    QVERIFY(m_hook->shown().isEmpty());
    QVERIFY(!w->isVisible());
    // The session's own row is still the single row of code 1.
    QCOMPARE(m_session->userRow().recordCount(), 1);
    QCOMPARE(m_session->userRow().text(QStringLiteral("user_cod")), QStringLiteral("1"));
}

// A new user may be saved without the rights control while someone else
// holds it, never when he would be the only one left without a holder.
void TestUsersWindow::newUserWithoutManagerRefused_data()
{
    QTest::addColumn<bool>("anotherHolds");
    QTest::newRow("another holds it") << true;
    QTest::newRow("nobody holds it") << false;
}

void TestUsersWindow::newUserWithoutManagerRefused()
{
    QFETCH(bool, anotherHolds);
    // With this row every seeded user loses the right before the window opens.
    if (!anotherHolds)
        m_folder->exec(QStringLiteral("UPDATE users SET Right_0 = 0"));
    users::UsersWindow* w = open();
    w->addUser();
    testing::part<QLineEdit>(*w, "nameBox")->setText(QStringLiteral("huda"));
    testing::part<QLineEdit>(*w, "codeBox")->setText(QStringLiteral("9"));
    testing::part<QLineEdit>(*w, "passwordBox")->setText(QStringLiteral("p"));
    // The new user is saved without the rights control.
    testing::part<QCheckBox>(*w, users::rightField(users::Right::ManageUsers))->setChecked(false);
    w->saveUser();
    // With a holder present, the row is stored with Right_0 equal to 0; with none, the save is
    // refused and no row with code 9 exists.
    if (anotherHolds) {
        QVERIFY2(m_hook->shown().isEmpty(), qPrintable(m_hook->last()));
        QCOMPARE(
            userRow(QStringLiteral("9"), { QStringLiteral("user_nam"), QStringLiteral("Right_0") }),
            (QVariantList { QStringLiteral("huda"), 0 }));
    } else {
        QCOMPARE(m_hook->texts(), QStringList { kNoAdmin });
        QVERIFY(testing::part<QWidget>(*w, "entryView")->isVisible());
        QVERIFY(userRow(QStringLiteral("9"), { QStringLiteral("nom") }).isEmpty());
    }
}

void TestUsersWindow::ownRightRemovedIsRefusedAtOnce()
{
    users::UsersWindow* w = open();
    selectRow(w, 1);
    w->editUser();
    // The administrator removes his own repair right and saves.
    testing::part<QCheckBox>(*w, users::rightField(users::Right::RepairDatabase))
        ->setChecked(false);
    w->saveUser();
    w->returnToMainWindow();
    // checkRight returns false and shows Refusal::Repair, so the session reads the change at once,
    // without a new login.
    QVERIFY(!users::checkRight(*m_session, users::Right::RepairDatabase, users::Refusal::Repair));
    QCOMPARE(m_hook->last(), users::Refusal::Repair);
    // The other rights stay held after the save.
    QVERIFY(users::hasRight(*m_session, users::Right::AddStudent));
}

void TestUsersWindow::openedFromMainWindowAndBack()
{
    // The main window is loaded and shown first, so opening the users window from it can hide it.
    auto* main = m_session->windows().load<app::MainWindow>();
    main->show();
    // Triggering the action opens the users window; find then returns that same instance.
    testing::part<QAction>(*main, "usersAction")->trigger();
    auto* w = m_session->windows().find<users::UsersWindow>();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    // The main window is hidden while the users window is shown.
    QVERIFY(!main->isVisible());
    QCOMPARE(w->rows().recordCount(), 3);
    // The rights checks go on reading the logged-in user's row alone.
    QCOMPARE(m_session->userRow().recordCount(), 1);
    QCOMPARE(m_session->userRow().text(QStringLiteral("user_cod")), QStringLiteral("1"));
    // The back button returns to the main window and hides the users window.
    QTest::mouseClick(testing::part<QPushButton>(*w, "backButton"), Qt::LeftButton);
    QVERIFY(main->isVisible());
    QVERIFY(!w->isVisible());
    // The session's own row is still a single row after going back.
    QCOMPARE(m_session->userRow().recordCount(), 1);
}

// The close box a window manager draws all the same (Openbox), and Alt+F4,
// do what the shown view's back button does, with the same checks: from the
// list back to the main window, unless nobody would hold the rights control
// (then said, and the window stays); from an account being typed back to
// the list, nothing stored.
void TestUsersWindow::closeBoxDoesWhatBackDoes_data()
{
    QTest::addColumn<bool>("typing");
    QTest::addColumn<bool>("nobodyManages");
    QTest::newRow("the list") << false << false;
    QTest::newRow("the list, nobody holds the rights control") << false << true;
    QTest::newRow("an account being typed") << true << false;
}

void TestUsersWindow::closeBoxDoesWhatBackDoes()
{
    QFETCH(bool, typing);
    QFETCH(bool, nobodyManages);
    auto* main = m_session->windows().load<app::MainWindow>();
    main->show();
    testing::part<QAction>(*main, "usersAction")->trigger();
    auto* w = m_session->windows().find<users::UsersWindow>();
    QVERIFY(w && w->isVisible() && !main->isVisible());
    // The right is cleared after the window has opened, so only the close-time check can find that
    // nobody holds it.
    if (nobodyManages)
        m_folder->exec(QStringLiteral("UPDATE users SET Right_0 = 0"));
    if (typing) {
        w->addUser();
        testing::part<QLineEdit>(*w, "nameBox")->setText(QStringLiteral("huda"));
        testing::part<QLineEdit>(*w, "codeBox")->setText(QStringLiteral("9"));
        testing::part<QLineEdit>(*w, "passwordBox")->setText(QStringLiteral("p"));
    }

    // closeFromWindowManager returns false in every data row, including the one where the window
    // goes; the checks below show what happened.
    QVERIFY(!testing::closeFromWindowManager(w));
    if (typing) {
        QVERIFY(w->isVisible());
        QVERIFY(testing::part<QWidget>(*w, "browseView")->isVisible());
        // From the entry view, closing goes back to the list and stores nothing: no row with code
        // 9 exists and no message is shown.
        QVERIFY(userRow(QStringLiteral("9"), { QStringLiteral("nom") }).isEmpty());
        QCOMPARE(w->rows().recordCount(), 3);
        QVERIFY(m_hook->shown().isEmpty());
    } else if (nobodyManages) {
        // With no holder the close is refused with the message, and the window stays open.
        QCOMPARE(m_hook->texts(), QStringList { kNoAdmin });
        QVERIFY(w->isVisible());
        QVERIFY(!main->isVisible());
    } else {
        QVERIFY(m_hook->shown().isEmpty());
        QVERIFY(!w->isVisible());
        QVERIFY(main->isVisible());
    }
}

// What each view puts before an administrator, right to left: the list with
// its commands, then one user's boxes with save and back.
void TestUsersWindow::eachViewShowsItsCaptions_data()
{
    QTest::addColumn<bool>("entry");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("captions"); // the grid's headers, or the boxes' labels
    QTest::addColumn<QStringList>("boxes");
    // In the list, the back button's text is empty (only its tooltip names it), so visibleTexts
    // leaves it out of these three.
    QTest::newRow("browse") << false << QStringList { "جديد", "حذف", "تعديل" }
                            << QStringList { "اسم المستخدم", "كود المستخدم", "رمز المرور",
                                   "الصلاحيات" }
                            << QStringList {};
    // Omar's password box is empty in an edit, so it shows its hint in place of a text.
    QTest::newRow("entry") << true << QStringList { "حفظ", "رجوع" }
                           << QStringList { "اسم المستخدم *", "كود المستخدم *", "رمز المرور *" }
                           << QStringList { "omar", "2", "اتركه فارغاً لإبقاء رمز المرور الحالي" };
}

void TestUsersWindow::eachViewShowsItsCaptions()
{
    QFETCH(bool, entry);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, boxes);
    users::UsersWindow* w = open();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Row 2 (omar) is selected for both views; the entry row expects his name and code in the
    // boxes.
    selectRow(w, 2);
    if (entry)
        w->editUser();
    QCOMPARE(w->windowTitle(), QStringLiteral("المستخدمون و الصلاحيات"));
    QCOMPARE(testing::part<QWidget>(*w, "browseView")->isVisible(), !entry);
    QCOMPARE(testing::part<QWidget>(*w, "entryView")->isVisible(), entry);
    // The buttons come in reading order: top row first, then from right to left.
    QCOMPARE(visibleTexts<QPushButton>(w, &QPushButton::text), buttons);
    // The back arrow of the list speaks through its tip.
    QCOMPARE(testing::part<QPushButton>(*w, "backButton")->isVisible(), !entry);
    QCOMPARE(testing::part<QPushButton>(*w, "backButton")->toolTip(), QStringLiteral("رجوع"));
    if (entry) {
        // Label texts are turned from HTML into plain text, and labels inside the rights frame are
        // skipped.
        QCOMPARE(visibleTexts<QLabel>(
                     w,
                     [](const QLabel* label) {
                         return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
                     },
                     testing::part<QGroupBox>(*w, "rightsFrame")),
            captions);
        // An empty box shows its hint.
        QCOMPARE(visibleTexts<QLineEdit>(w,
                     [](const QLineEdit* box) {
                         // An empty box is read by its placeholder, so the hint counts as shown
                         // text.
                         return box->text().isEmpty() ? box->placeholderText() : box->text();
                     }),
            boxes);
        QVERIFY(testing::part<QGroupBox>(*w, "rightsFrame")->isVisible());
        // The title is trimmed before it is compared.
        QCOMPARE(testing::part<QGroupBox>(*w, "programRightsFrame")->title().trimmed(),
            QStringLiteral("البرنامج"));
        // Adding a student and adding a teacher read alike.
        for (const char* add : { "Right_5", "Right_16" })
            QCOMPARE(testing::part<QCheckBox>(*w, add)->text(), QStringLiteral("إضافة"));
    } else {
        QStringList headers;
        // Each header is keyed by the negative x of its cell, so the rightmost column sorts first.
        // For example, x=300 gives -300, which comes before -100 from x=100.
        QMap<int, QString> byPosition; // the first column stands at the right
        for (int column = 0;
             column < testing::part<ui::DataGrid>(*w, "usersGrid")->model()->columnCount();
             ++column)
            byPosition.insert(
                -testing::part<ui::DataGrid>(*w, "usersGrid")
                     ->visualRect(
                         testing::part<ui::DataGrid>(*w, "usersGrid")->model()->index(0, column))
                     .x(),
                testing::part<ui::DataGrid>(*w, "usersGrid")
                    ->model()
                    ->headerData(column, Qt::Horizontal)
                    .toString());
        // QMap::values returns the headers in key order, which is right to left.
        QCOMPARE(byPosition.values(), captions);
    }
    QVERIFY(testing::saveRender(
        w, entry ? QStringLiteral("users_entry") : QStringLiteral("users_browse")));
}

TEST_MAIN_ON_LAPTOP_SCREEN(TestUsersWindow)
#include "tst_users_window.moc"
