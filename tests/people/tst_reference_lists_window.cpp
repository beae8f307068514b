/*
 * Tests people::ReferenceListsWindow through the whole window: it is opened from the main window's
 * actions or with showList for one list kind, and its buttons are clicked by object name. Each
 * test puts first_data rows into the database before it opens the window. ui::MessageHook records
 * the messages the window shows. Results are checked in the grid, in the current row and in the
 * stored rows, which are read back ordered by nom. initTestCase must set up the application and
 * start the fixture before m_session is taken, and init resets the fixture before each test.
 */
#include "core/common/bidi.h"
#include "gui/app/main_window.h"
#include "gui/people/reference_lists_window.h"
#include "gui/ui/data_grid.h"
#include "gui/ui/message.h"
#include "support/find_part.h"
#include "support/grid_text.h"
#include "support/program_folder.h"
#include "support/render_dir.h"

#include "editor_support.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace testing;

namespace {
// kind_data values of two of the lists. The window is given them through showList, and the tests
// use them to tell one list's rows from another's.
const QString kViolations = QStringLiteral("المخالفات");
const QString kTravel = QStringLiteral("السفر");

// Finds the main window's action by object name. Callers check the pointer with QVERIFY before
// they trigger it.
QAction* listAction(const app::MainWindow* main, const QString& name)
{
    return testing::part<QAction>(*main, name);
}
}

class ReferenceListsWindowTest : public QObject
{
    Q_OBJECT

    EditorFixture m_fixture;
    // Borrowed from m_fixture. It is set in initTestCase and used by every test after that.
    testing::AppSession* m_session = nullptr;

    // Writes straight to the database, so the window plays no part in it. The tests add their
    // entries before they open the window.
    void addEntry(const QString& kind, const QString& info)
    {
        m_session->database().exec(
            QStringLiteral("INSERT INTO first_data (kind_data, info) VALUES (?, ?)"),
            { kind, info });
    }

    // Loads the window through the session's window set, picks the list with showList, and only
    // then shows it.
    people::ReferenceListsWindow* open(const QString& kind)
    {
        auto* w = m_session->windows().load<people::ReferenceListsWindow>();
        w->showList(kind);
        w->show();
        return w;
    }

    // Reads the stored texts of one list in nom order, whatever the window shows. The expected
    // lists in the tests are written in that order.
    QStringList entries(const QString& kind)
    {
        return rowsOf(*m_session,
            QStringLiteral("SELECT info FROM first_data WHERE kind_data = ? ORDER BY nom"),
            { kind });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The application is set up before the fixture starts.
        app::setupApplication(*qApp);
        m_fixture.start();
        m_session = m_fixture.session.get();
    }
    // Each test starts from the reset fixture and adds only its own rows.
    void init() { m_fixture.reset(); }
    void cleanupTestCase() { m_fixture.stop(); }

    void mainWindowOpensTheListWithItsCaptions_data()
    {
        // Each row pairs an action's object name with its list kind, the window title and the
        // caption of the entry box and grid column.
        QTest::addColumn<QString>("menuItem"); // the main window's action
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("itemCaption");
        QTest::newRow("enrolment")
            << QStringLiteral("enrolmentListAction") << QStringLiteral("جهات التعريف")
            << QStringLiteral("الجهات المقدم لها شهادة التعريف") << QStringLiteral("جهة التعريف");
        QTest::newRow("violations") << QStringLiteral("violationsListAction") << kViolations
                                    << QStringLiteral("المخالفات و الملاحظات على الطلاب")
                                    << QStringLiteral("المخالفة أو الملاحظة");
        QTest::newRow("health") << QStringLiteral("healthReferralListAction")
                                << QStringLiteral("جهات التحويل")
                                << QStringLiteral("جهات التحويل الصحي")
                                << QStringLiteral("جهة التحويل");
        QTest::newRow("travel") << QStringLiteral("travelListAction") << kTravel
                                << QStringLiteral("جهات السفر لطلب تذاكر مخفضة")
                                << QStringLiteral("جهة السفر");
    }

    void mainWindowOpensTheListWithItsCaptions()
    {
        QFETCH(QString, menuItem);
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(QString, itemCaption);

        // Two entries of the list with one of another list between them. Only the two may reach
        // the grid, and they come in entry order.
        addEntry(kind, QStringLiteral("الأولى"));
        addEntry(QStringLiteral("غير ذلك"), QStringLiteral("من قائمة أخرى"));
        addEntry(kind, QStringLiteral("الثانية"));
        auto* main = m_session->windows().load<app::MainWindow>();
        main->show();
        QAction* action = listAction(main, menuItem);
        QVERIFY(action);
        action->trigger();
        auto* w = m_session->windows().find<people::ReferenceListsWindow>();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Opening the list window hides the main window.
        QVERIFY(!main->isVisible());
        checkCentred(w);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(partAt<QLabel>(*w, "entryLabels", 0)->text(), itemCaption);
        QCOMPARE(
            part<ui::DataGrid>(*w, "rowsGrid")->model()->headerData(0, Qt::Horizontal).toString(),
            itemCaption);
        QCOMPARE(gridRows(w), 2);
        QCOMPARE(cell(w, 0, 0), QStringLiteral("الأولى"));
        QCOMPARE(cell(w, 1, 0), QStringLiteral("الثانية"));
        // The window opens on its last row, so with two rows the position reads 2.
        QCOMPARE(position(w), QStringLiteral("2"));
        // The cell's text is expected to sit at the right.
        checkTextAtRight(part<ui::DataGrid>(*w, "rowsGrid"), 0, 0);

        // The grid is refilled after a save; its caption stays.
        click(part<QPushButton>(*w, "newButton"));
        typeInto(part<QLineEdit>(*w, "info"), QStringLiteral("الثالثة"));
        click(part<QPushButton>(*w, "saveButton"));
        // After the save there are three rows, so the grid was read again, and the captions must
        // still be there.
        QCOMPARE(gridRows(w), 3);
        QCOMPARE(
            part<ui::DataGrid>(*w, "rowsGrid")->model()->headerData(0, Qt::Horizontal).toString(),
            itemCaption);
        QCOMPARE(partAt<QLabel>(*w, "entryLabels", 0)->text(), itemCaption);

        // Closing shows the main window again without handing it this window's state.
        w->setWindowState(Qt::WindowMaximized);
        w->close();
        QVERIFY(main->isVisible());
        // The list window was maximised, but the main window comes back without that state.
        QVERIFY(!(main->windowState() & Qt::WindowMaximized));
    }

    // A save leaves its entry the current row; the caption above keeps the
    // look it has with no row picked.
    void headerKeepsItsLookAfterSave()
    {
        addEntry(kTravel, QStringLiteral("جدة"));
        auto* w = open(kTravel);
        w->setListCaptions(
            QStringLiteral("جهات السفر لطلب تذاكر مخفضة"), QStringLiteral("جهة السفر"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        click(part<QPushButton>(*w, "newButton"));
        typeInto(part<QLineEdit>(*w, "info"), QStringLiteral("أبها"));
        click(part<QPushButton>(*w, "saveButton"));
        // Row 1 counts from zero: the saved entry is the second row, and it is selected.
        QVERIFY(part<ui::DataGrid>(*w, "rowsGrid")->selectionModel()->isRowSelected(1, {}));
        QHeaderView* header = part<ui::DataGrid>(*w, "rowsGrid")->horizontalHeader();
        const QImage afterSave = header->grab().toImage();
        part<ui::DataGrid>(*w, "rowsGrid")->clearSelection();
        // Once the selection is cleared, the header must match the picture taken after the save
        // pixel for pixel.
        QCOMPARE(header->grab().toImage(), afterSave);
    }

    void saveChecks_data()
    {
        // When editing, the window's current row is the last violation, غياب, as the window opens
        // on its last row.
        QTest::addColumn<bool>("editing"); // edit the current (last) entry, else add
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<QStringList>("violationsAfter");

        const QStringList two = { QStringLiteral("تأخر صباحي"), QStringLiteral("غياب") };
        // Empty text is refused with the incomplete-data message, and nothing is written.
        QTest::newRow("empty") << false << QString() << QStringLiteral("بعض البيانات غير مكتملة")
                               << two;
        QTest::newRow("duplicate on add")
            << false << QStringLiteral("تأخر صباحي")
            << QStringLiteral("المخالفات : تأخر صباحي موجودة من قبل") << two;
        // جدة is stored only in the travel list, so adding it to the violations list is allowed.
        // Duplicates are looked for within one list.
        QTest::newRow("text only in another list") << false << QStringLiteral("جدة") << QString()
                                                   << (two + QStringList { QStringLiteral("جدة") });
        QTest::newRow("added") << false << QStringLiteral("نوم في الفصل") << QString()
                               << (two + QStringList { QStringLiteral("نوم في الفصل") });
        // Renaming غياب to a text that is already in the list is refused, just as an add would be.
        QTest::newRow("duplicate on edit, text changed")
            << true << QStringLiteral("تأخر صباحي")
            << QStringLiteral("المخالفات : تأخر صباحي موجودة من قبل") << two;
        // Saving an entry with its own text unchanged is not counted as a duplicate.
        QTest::newRow("edit, text unchanged") << true << QStringLiteral("غياب") << QString() << two;
        QTest::newRow("edit, text changed")
            << true << QStringLiteral("غياب بعذر") << QString()
            << QStringList { QStringLiteral("تأخر صباحي"), QStringLiteral("غياب بعذر") };
        // A quote, a percent sign and mixed scripts are stored exactly as typed.
        QTest::newRow("quote, percent, mixed scripts")
            << false << QStringLiteral("تأخر 50% عن الـ 'Assembly'") << QString()
            << (two + QStringList { QStringLiteral("تأخر 50% عن الـ 'Assembly'") });
    }

    void saveChecks()
    {
        QFETCH(bool, editing);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QStringList, violationsAfter);

        addEntry(kViolations, QStringLiteral("تأخر صباحي"));
        addEntry(kViolations, QStringLiteral("غياب"));
        addEntry(kTravel, QStringLiteral("جدة"));
        auto* w = open(kViolations);
        ui::MessageHook hook;
        click(editing ? part<QPushButton>(*w, "editButton") : part<QPushButton>(*w, "newButton"));
        typeInto(part<QLineEdit>(*w, "info"), text);
        click(part<QPushButton>(*w, "saveButton"));

        // Success goes back to the browse view with no message shown. A refusal shows one Ok
        // message and keeps the entry view open, with the focus back in the info box.
        if (message.isEmpty()) {
            QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.last()));
            QVERIFY(part<QWidget>(*w, "browseView")->isVisible());
            // The saved entry is current: a new one comes last in entry order.
            QCOMPARE(w->rows().text(QStringLiteral("info")), text);
            // The position counts from 1 and equals the number of entries. A new entry comes last,
            // and the edited entry was already last.
            QCOMPARE(position(w), QString::number(violationsAfter.size()));
            QCOMPARE(cell(w, violationsAfter.size() - 1, 0), text);
        } else {
            QCOMPARE(hook.texts(), QStringList { message });
            QCOMPARE(hook.shown().first().style, ui::MsgStyle::Ok);
            QVERIFY(part<QWidget>(*w, "entryView")->isVisible());
            QCOMPARE(w->focusWidget(), part<QLineEdit>(*w, "info"));
        }
        QCOMPARE(entries(kViolations), violationsAfter);
        QCOMPARE(entries(kTravel), QStringList { QStringLiteral("جدة") });
    }

    void editReturnsToTheEditedEntry()
    {
        for (const char* e : { "أ", "ب", "ج", "د" })
            addEntry(kTravel, QString::fromUtf8(e));
        auto* w = open(kTravel);
        ui::MessageHook hook;
        // Positions count from 1 and grid rows from 0, so position 2 is ب, the grid's row 1.
        w->rows().setAbsolutePosition(2);
        click(part<QPushButton>(*w, "editButton"));
        QCOMPARE(part<QLineEdit>(*w, "info")->text(), QStringLiteral("ب"));
        typeInto(part<QLineEdit>(*w, "info"), QStringLiteral("الرياض"));
        click(part<QPushButton>(*w, "saveButton"));
        QVERIFY(hook.shown().isEmpty());
        // After the edit the window stays on the edited entry's place and does not jump to the
        // end.
        QCOMPARE(position(w), QStringLiteral("2"));
        QCOMPARE(cell(w, 1, 0), QStringLiteral("الرياض"));
        QCOMPARE(w->rows().text(QStringLiteral("info")), QStringLiteral("الرياض"));
    }

    // An entry stored over several lines shows in the grid on one line, and
    // saving it untouched keeps it as stored.
    void entryOverSeveralLinesShowsOnOneLine()
    {
        // An entry stored with CR LF between its lines.
        const QString stored = QStringLiteral("مستشفى\r\nالملك فهد");
        addEntry(kTravel, stored);
        auto* w = open(kTravel);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // In the grid the line break shows as one space.
        QCOMPARE(cell(w, 0, 0), QStringLiteral("مستشفى الملك فهد"));
        checkCellShowsWhole(part<ui::DataGrid>(*w, "rowsGrid"), 0, 0);
        ui::MessageHook hook;
        click(part<QPushButton>(*w, "editButton"));
        click(part<QPushButton>(*w, "saveButton"));
        QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.last()));
        // Saving with the text untouched keeps the stored CR LF.
        QCOMPARE(entries(kTravel), QStringList { stored });
        QCOMPARE(cell(w, 0, 0), QStringLiteral("مستشفى الملك فهد"));
    }

    void deleteAsksWithTheEntryText()
    {
        addEntry(kTravel, QStringLiteral("الدمام"));
        addEntry(kTravel, QStringLiteral("أبها"));
        auto* w = open(kTravel);
        ui::MessageHook hook;
        click(part<QPushButton>(*w, "deleteButton"));
        QCOMPARE(hook.texts(), QStringList { "هل تريد حذف  : " + common::isolated("أبها") });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::YesNo);
        QCOMPARE(entries(kTravel), QStringList { QStringLiteral("الدمام") });
        QCOMPARE(position(w), QStringLiteral("1"));
    }

    // Another program deleted the entry after the window read it.
    void rowGoneMeanwhile_data()
    {
        // Adds the data rows for an edit and a delete, each with the refusal it expects.
        addRowGoneRows(QStringLiteral("لم يعد هذا العنصر موجوداً، فلم يحفظ التعديل."),
            QStringLiteral("لم يعد هذا العنصر موجوداً، فلم يحذف شيء."));
    }

    void rowGoneMeanwhile()
    {
        QFETCH(bool, deleting);
        QFETCH(QString, message);
        for (const char* e : { "أ", "ب", "ج" })
            addEntry(kTravel, QString::fromUtf8(e));
        auto* w = open(kTravel);
        // Makes ب current. The fixture's folder connection deletes it before the save or delete,
        // which would otherwise write الرياض or delete it.
        w->rows().setAbsolutePosition(2);
        checkRowGoneMeanwhile(
            *m_session, w, QStringLiteral("first_data"), deleting,
            [this] {
                m_fixture.folder->exec(
                    QStringLiteral("DELETE FROM first_data WHERE kind_data = ? AND info = 'ب'"),
                    { kTravel });
            },
            QStringLiteral("info"), QStringLiteral("الرياض"), message);
        // Only the other connection's delete shows in the store, and الرياض was never written.
        QCOMPARE(entries(kTravel), (QStringList { QStringLiteral("أ"), QStringLiteral("ج") }));
    }

    void emptyList()
    {
        addEntry(kTravel, QStringLiteral("جدة"));
        // The violations list is empty while the travel list has an entry. Edit and delete each
        // show one message and change nothing.
        auto* w = open(kViolations);
        ui::MessageHook hook;
        QCOMPARE(gridRows(w), 0);
        QCOMPARE(position(w), QStringLiteral("0"));
        click(part<QPushButton>(*w, "editButton"));
        click(part<QPushButton>(*w, "deleteButton"));
        QCOMPARE(hook.texts(),
            (QStringList { QStringLiteral("لا يوجد بيانات ليتم التعديل عليها"),
                QStringLiteral("لا يوجد بيانات ليتم حذفها") }));
        QCOMPARE(entries(kTravel), QStringList { QStringLiteral("جدة") });
    }

    void commandsCheckNoRights()
    {
        addEntry(kTravel, QStringLiteral("جدة"));
        addEntry(kTravel, QStringLiteral("تبوك"));
        for (const char* right :
            { "Right_5", "Right_6", "Right_7", "Right_16", "Right_17", "Right_21" })
            refuseRight(*m_session, QString::fromLatin1(right));
        auto* w = open(kTravel);
        ui::MessageHook hook;
        click(part<QPushButton>(*w, "editButton"));
        QVERIFY(part<QWidget>(*w, "entryView")->isVisible());
        // Back to the browse view before the delete, which asks about تبوك, the current last row.
        click(part<QPushButton>(*w, "backButton"));
        click(part<QPushButton>(*w, "deleteButton"));
        QCOMPARE(hook.texts(), QStringList { "هل تريد حذف  : " + common::isolated("تبوك") });
        click(part<QPushButton>(*w, "newButton"));
        typeInto(part<QLineEdit>(*w, "info"), QStringLiteral("أبها"));
        click(part<QPushButton>(*w, "saveButton"));
        // تبوك was deleted and أبها added, which shows that both commands ran.
        QCOMPARE(entries(kTravel), (QStringList { QStringLiteral("جدة"), QStringLiteral("أبها") }));
    }

    // What a person sees of both views; pictures of them go to RENDER_DIR when it is set.
    void bothViewsInSight()
    {
        addEntry(kViolations, QStringLiteral("تأخر صباحي"));
        addEntry(kViolations, QStringLiteral("غياب بدون عذر"));
        auto* w = open(kViolations);
        w->setListCaptions(QStringLiteral("المخالفات و الملاحظات على الطلاب"),
            QStringLiteral("المخالفة أو الملاحظة"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The window fits the screen and its rows are in sight before the browse view is saved as
        // a picture.
        checkFitsScreen(w);
        checkRowsInSight(w);
        QCOMPARE(cell(w, 1, 0), QStringLiteral("غياب بدون عذر"));
        QVERIFY(saveRender(w, QStringLiteral("lists_browse")));
        click(part<QPushButton>(*w, "editButton"));
        // In the entry view the info box has its label, which reads the caption set above, and the
        // box holds the current entry.
        checkEntryBoxesLabelled(w, { QStringLiteral("info") });
        QCOMPARE(
            partAt<QLabel>(*w, "entryLabels", 0)->text(), QStringLiteral("المخالفة أو الملاحظة"));
        QCOMPARE(part<QLineEdit>(*w, "info")->text(), QStringLiteral("غياب بدون عذر"));
        QVERIFY(saveRender(w, QStringLiteral("lists_entry")));
    }
};

// A full QApplication is used, as the tests show widgets.
QTEST_MAIN(ReferenceListsWindowTest)
#include "tst_reference_lists_window.moc"
