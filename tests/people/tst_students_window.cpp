/*
 * Tests of the students window that act on it only through its widgets (class and section boxes,
 * buttons, entry boxes and the grid) against the session's database. initTestCase starts the
 * fixture once, and init resets it before every test. Each test first seeds the student table with
 * addStudents or open, then acts, then checks three things: grid cells, the window's current row
 * read by column name, and the table's rows read back as pipe-joined text. A MessageHook created
 * inside a test records each message the window shows and answers its questions, so no dialog
 * blocks the run. Data-driven tests take their rows from the matching _data slot or from shared
 * row helpers.
 */
#include "core/common/bidi.h"
#include "core/common/one_line.h"
#include "gui/app/main_window.h"
#include "gui/people/students_window.h"
#include "gui/ui/data_grid.h"
#include "gui/ui/message.h"
#include "support/find_part.h"
#include "support/grid_text.h"
#include "support/program_folder.h"
#include "support/render_dir.h"

#include "editor_support.h"

#include "gui/calendar/date_picker.h"
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace testing;

namespace {
// The entry boxes, each named for its field, in the order of the window's setup.
const QStringList kEntryBoxes = { QStringLiteral("id_nom"), QStringLiteral("nam"),
    QStringLiteral("nationality"), QStringLiteral("manteka"), QStringLiteral("madena"),
    QStringLiteral("id_dat"), QStringLiteral("id_from"), QStringLiteral("dat_melad") };

// The message the save checks expect when the identity, name or nationality box is left empty.
const QString kIncomplete = QStringLiteral("بعض البيانات غير مكتملة");

// One seeded student with every field given as text; the marker "<null>" in class or section means
// the column gets no value at all rather than an empty string.
struct Student
{
    QString id, name, cls, section;
    // Turns the "<null>" marker into an empty QVariant, so the row is written without a class
    // value; any other text, including an empty one, is written as is.
    QVariant classValue() const { return cls == QLatin1String("<null>") ? QVariant() : cls; }
};

// Two classes; "الأول" has sections "أ" and "ب"; "الثاني" has section "أ".
// In name order in الأول/أ: بدر, خالد, سعد.
const QList<Student> kSchool = {
    { QStringLiteral("1000000001"), QStringLiteral("خالد"), QStringLiteral("الأول"),
        QStringLiteral("أ") },
    { QStringLiteral("1000000002"), QStringLiteral("بدر"), QStringLiteral("الأول"),
        QStringLiteral("أ") },
    { QStringLiteral("1000000003"), QStringLiteral("سعد"), QStringLiteral("الأول"),
        QStringLiteral("أ") },
    { QStringLiteral("1000000004"), QStringLiteral("فهد"), QStringLiteral("الأول"),
        QStringLiteral("ب") },
    { QStringLiteral("1000000005"), QStringLiteral("ماجد"), QStringLiteral("الثاني"),
        QStringLiteral("أ") },
};

QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    // Item texts in the box's own order, which is the order the window filled it in, so
    // comparisons also check sorting.
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Picks an item as a user does, through the box's list.
void pick(QComboBox* box, const QString& text)
{
    // Exact matching keeps a short text such as an empty class from matching a longer item; a
    // missing item fails the test with the text as the message.
    const int index = box->findText(text, Qt::MatchExactly);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so it
    // is emitted here to make the window react as it does to a click.
    Q_EMIT box->activated(index);
}
}

// Each slot below is one Qt Test case run in declaration order; the fixture and session live
// across all of them and are reset by init, not rebuilt.
class StudentsWindowTest : public QObject
{
    Q_OBJECT

    EditorFixture m_fixture;
    // Borrowed from the fixture in initTestCase and owned by it; helpers use it for the database
    // and for loading or finding windows.
    testing::AppSession* m_session = nullptr;

    // Every seeded student gets the same nationality, which savingLeavesAnUntouchedNameAsStored
    // relies on when nothing is typed over it; the five optional columns stay unset.
    void addStudents(const QList<Student>& students)
    {
        for (const auto& s : students)
            m_session->database().exec(
                QStringLiteral("INSERT INTO student (id_nom, nam, nationality, "
                               "s_class, s_section) VALUES (?, ?, ?, ?, ?)"),
                { s.id, s.name, QStringLiteral("سعودي"), s.classValue(),
                    s.section == QLatin1String("<null>") ? QVariant() : QVariant(s.section) });
    }

    // Rows are inserted before the window is loaded, so the window lists them when it opens; tests
    // that change the table afterwards must pick a box again to make the window reread.
    people::StudentsWindow* open(const QList<Student>& students)
    {
        addStudents(students);
        auto* w = m_session->windows().load<people::StudentsWindow>();
        w->show();
        return w;
    }

    // Ten columns in a fixed order, one string per row with fields joined by '|' and empty fields
    // left blank, so "1000000009|نايف|يمني|الأول|أ|||||" is a row whose last five fields are
    // empty; ordering by rowid keeps the before and after snapshots comparable.
    QStringList students()
    {
        return rowsOf(*m_session,
            QStringLiteral("SELECT id_nom, nam, nationality, s_class, s_section, manteka, madena, "
                           "id_dat, id_from, dat_melad FROM student ORDER BY rowid"));
    }

    // A field of the window's current row.
    QString current(const char* field)
    {
        // Reads the field by column name from the window's row cursor, so it reports the current
        // row even when the grid sorts differently.
        return m_session->windows().find<people::StudentsWindow>()->rows().text(
            QString::fromLatin1(field));
    }

private Q_SLOTS:
    // The application setup runs before the fixture starts, and the session pointer can only be
    // taken once the fixture has started.
    void initTestCase()
    {
        app::setupApplication(*qApp);
        m_fixture.start();
        m_session = m_fixture.session.get();
    }
    // Each test starts from what reset leaves; emptyTableAddsAStudentWithoutClass depends on that
    // being no students at all.
    void init() { m_fixture.reset(); }
    void cleanupTestCase() { m_fixture.stop(); }

    // On opening, the class box lists every class, the section box lists only the first class's
    // sections, and the grid shows that section's three students in name order; the window stands
    // on the last of them, so the position reads 3 and the current name is سعد.
    void opensOnFirstClassAndSection()
    {
        auto* w = open(kSchool);
        QCOMPARE(w->windowTitle(), QStringLiteral("الطلاب"));
        QCOMPARE(itemsOf(part<QComboBox>(*w, "classBox")),
            (QStringList { QStringLiteral("الأول"), QStringLiteral("الثاني") }));
        QCOMPARE(itemsOf(part<QComboBox>(*w, "sectionBox")),
            (QStringList { QStringLiteral("أ"), QStringLiteral("ب") }));
        QCOMPARE(part<QComboBox>(*w, "sectionBox")->currentText(), QStringLiteral("أ"));
        QCOMPARE(gridRows(w), 3);
        // The grid has ten columns, and its order differs from the students() query: name is
        // column 1, class 3, section 4.
        QCOMPARE(part<ui::DataGrid>(*w, "rowsGrid")->model()->columnCount(), 10);
        QCOMPARE(
            part<ui::DataGrid>(*w, "rowsGrid")->model()->headerData(7, Qt::Horizontal).toString(),
            QStringLiteral("تاريخ الميلاد"));
        QCOMPARE(cell(w, 0, 1), QStringLiteral("بدر"));
        QCOMPARE(cell(w, 2, 1), QStringLiteral("سعد"));
        QCOMPARE(cell(w, 2, 3), QStringLiteral("الأول"));
        QCOMPARE(position(w), QStringLiteral("3"));
        QCOMPARE(current("nam"), QStringLiteral("سعد"));
    }

    // Picking الثاني refills the section box with its single section and shows its one student;
    // going back to الأول and picking ب shows فهد alone, at position 1.
    void pickingClassShowsItsFirstSection()
    {
        auto* w = open(kSchool);
        pick(part<QComboBox>(*w, "classBox"), QStringLiteral("الثاني"));
        QCOMPARE(itemsOf(part<QComboBox>(*w, "sectionBox")), QStringList { QStringLiteral("أ") });
        QCOMPARE(gridRows(w), 1);
        QCOMPARE(cell(w, 0, 1), QStringLiteral("ماجد"));
        pick(part<QComboBox>(*w, "classBox"), QStringLiteral("الأول"));
        pick(part<QComboBox>(*w, "sectionBox"), QStringLiteral("ب"));
        QCOMPARE(gridRows(w), 1);
        QCOMPARE(cell(w, 0, 1), QStringLiteral("فهد"));
        QCOMPARE(position(w), QStringLiteral("1"));
    }

    // Typed letters change neither box; the keys that move through a list
    // pick, and the window shows the picked class or section as after a click.
    void boxesArePickOnly()
    {
        // Neither typed letters nor Backspace change the class box, so the grid keeps its three
        // rows.
        auto* w = open(kSchool);
        part<QComboBox>(*w, "classBox")->setFocus();
        typeKeys(part<QComboBox>(*w, "classBox"), QStringLiteral("ال"));
        QTest::keyClick(part<QComboBox>(*w, "classBox"), Qt::Key_Backspace);
        QCOMPARE(part<QComboBox>(*w, "classBox")->currentText(), QStringLiteral("الأول"));
        QCOMPARE(gridRows(w), 3);

        // Down moves the section box from أ to ب, and the grid refilters to فهد as after a click.
        QTest::keyClick(part<QComboBox>(*w, "sectionBox"), Qt::Key_Down);
        QCOMPARE(part<QComboBox>(*w, "sectionBox")->currentText(), QStringLiteral("ب"));
        QCOMPARE(gridRows(w), 1);
        QCOMPARE(cell(w, 0, 1), QStringLiteral("فهد"));
        // End jumps to the last class, which both refills the section box and refilters the grid.
        QTest::keyClick(part<QComboBox>(*w, "classBox"), Qt::Key_End);
        QCOMPARE(part<QComboBox>(*w, "classBox")->currentText(), QStringLiteral("الثاني"));
        QCOMPARE(itemsOf(part<QComboBox>(*w, "sectionBox")), QStringList { QStringLiteral("أ") });
        QCOMPARE(gridRows(w), 1);
        QCOMPARE(cell(w, 0, 1), QStringLiteral("ماجد"));
    }

    // The expected lists put the Arabic class ثالث before Art, the section ج before A, and the
    // names أحمد, يوسف before Zaid, which byte order would reverse.
    void listsSortInArabicOrder()
    {
        // Byte order would put the Latin names first; Arabic order puts them last.
        auto* w = open({
            { QStringLiteral("1000000011"), QStringLiteral("Zaid"), QStringLiteral("Art"),
                QStringLiteral("B") },
            { QStringLiteral("1000000012"), QStringLiteral("يوسف"), QStringLiteral("Art"),
                QStringLiteral("B") },
            { QStringLiteral("1000000013"), QStringLiteral("أحمد"), QStringLiteral("Art"),
                QStringLiteral("B") },
            { QStringLiteral("1000000014"), QStringLiteral("علي"), QStringLiteral("ثالث"),
                QStringLiteral("ج") },
            { QStringLiteral("1000000015"), QStringLiteral("علي"), QStringLiteral("ثالث"),
                QStringLiteral("A") },
        });
        QCOMPARE(itemsOf(part<QComboBox>(*w, "classBox")),
            (QStringList { QStringLiteral("ثالث"), QStringLiteral("Art") }));
        QCOMPARE(itemsOf(part<QComboBox>(*w, "sectionBox")),
            (QStringList { QStringLiteral("ج"), QStringLiteral("A") }));
        pick(part<QComboBox>(*w, "classBox"), QStringLiteral("Art"));
        QCOMPARE(cell(w, 0, 1), QStringLiteral("أحمد"));
        QCOMPARE(cell(w, 1, 1), QStringLiteral("يوسف"));
        QCOMPARE(cell(w, 2, 1), QStringLiteral("Zaid"));
    }

    // Each row gives the eight texts typed into the entry boxes and either the one expected
    // message or the row the table must hold afterwards.
    void saveChecks_data()
    {
        QTest::addColumn<bool>("editing"); // edit the current student (سعد), else add
        QTest::addColumn<QStringList>("boxes"); // the eight entry boxes in order
        QTest::addColumn<QString>("message"); // empty: saved
        // An index into kEntryBoxes for the box that must have focus after a refused save; -1 is
        // unused because nothing is refused.
        QTest::addColumn<int>("focusBox");
        QTest::addColumn<QString>("storedRow"); // the student's row afterwards, if saved

        auto boxes = [](const char* id, const char* name, const char* nationality) {
            return QStringList { QString::fromUtf8(id), QString::fromUtf8(name),
                QString::fromUtf8(nationality), {}, {}, {}, {}, {} };
        };
        // The three required boxes are each tried empty; each case expects the same message, with
        // focus on the empty box.
        QTest::newRow("id empty") << false << boxes("", "نايف", "سعودي") << kIncomplete << 0
                                  << QString();
        QTest::newRow("name empty")
            << false << boxes("1000000009", "", "سعودي") << kIncomplete << 1 << QString();
        QTest::newRow("nationality empty")
            << false << boxes("1000000009", "نايف", "") << kIncomplete << 2 << QString();
        // Nine digits are refused with the identity-check message, not the incomplete one.
        QTest::newRow("short id") << false << boxes("100000009", "نايف", "سعودي")
                                  << QStringLiteral("تحقق من كتابة رقم الهوية") << 0 << QString();
        // ماجد's number is in another class, so the duplicate check covers the whole table, not
        // just the shown section.
        QTest::newRow("duplicate on add, other class")
            << false << boxes("1000000005", "نايف", "سعودي")
            << QStringLiteral("رقم الهوية :1000000005 موجود من قبل") << 0 << QString();
        // A new student takes the class and section chosen in the boxes at open time, here الأول
        // and أ, even though the entry view has no class box.
        QTest::newRow("added, optional boxes empty")
            << false << boxes("1000000009", "نايف", "يمني") << QString() << -1
            << QStringLiteral("1000000009|نايف|يمني|الأول|أ|||||");
        QTest::newRow("added, every box")
            << false
            << QStringList { QStringLiteral("1000000009"), QStringLiteral("نايف"),
                   QStringLiteral("سعودي"), QStringLiteral("الرياض"), QStringLiteral("الخرج"),
                   QStringLiteral("1440/01/02"), QStringLiteral("الأحوال"),
                   QStringLiteral("1430/05/06") }
            << QString() << -1
            << QStringLiteral(
                   "1000000009|نايف|سعودي|الأول|أ|الرياض|الخرج|1440/01/02|الأحوال|1430/05/06");
        // Giving سعد the number of فهد is refused; the duplicate texts on add and on edit are
        // compared exactly, including their different spacing around the colon.
        QTest::newRow("duplicate on edit, number changed")
            << true << boxes("1000000004", "سعد", "سعودي")
            << QStringLiteral("رقم الهوية : 1000000004 موجود من قبل") << 0 << QString();
        // Keeping one's own number must not count as a duplicate of the row being edited.
        QTest::newRow("edit, number unchanged")
            << true << boxes("1000000003", "سعد علي", "كويتي") << QString() << -1
            << QStringLiteral("1000000003|سعد علي|كويتي|الأول|أ|||||");
        QTest::newRow("edit, number changed to a free one")
            << true << boxes("1000000099", "سعد", "سعودي") << QString() << -1
            << QStringLiteral("1000000099|سعد|سعودي|الأول|أ|||||");
    }

    // One case of saveChecks_data: open on الأول/أ, start an edit of the current student سعد or a
    // new entry, type the eight boxes, save, then check either the stored result or the refusal.
    void saveChecks()
    {
        QFETCH(bool, editing);
        QFETCH(QStringList, boxes);
        QFETCH(QString, message);
        QFETCH(int, focusBox);
        QFETCH(QString, storedRow);

        auto* w = open(kSchool);
        // Snapshot of the table, compared after a refused save to prove nothing was written.
        const QStringList before = students();
        ui::MessageHook hook;
        click(editing ? part<QPushButton>(*w, "editButton") : part<QPushButton>(*w, "newButton"));
        QVERIFY(part<QWidget>(*w, "entryView")->isVisible());
        // Opening the entry view hides the browse controls such as the class box.
        QVERIFY(!part<QComboBox>(*w, "classBox")->isVisible());
        // The expected stored rows hold only the typed texts, so typeInto must replace what the
        // edit view filled in rather than append to it.
        for (int i = 0; i < 8; ++i)
            typeInto(part<QLineEdit>(*w, kEntryBoxes.at(i)), boxes.at(i));
        click(part<QPushButton>(*w, "saveButton"));

        // An empty message means success: no message shown, the browse view is back, the row is
        // stored, and the row count grows by one only when adding.
        if (message.isEmpty()) {
            QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.last()));
            QVERIFY(part<QWidget>(*w, "browseView")->isVisible());
            QVERIFY(students().contains(storedRow));
            QCOMPARE(students().size(), before.size() + (editing ? 0 : 1));
        } else {
            // Exactly one message, with the Ok style, and the window stays in the entry view with
            // focus on the offending box and the table unchanged.
            QCOMPARE(hook.texts(), QStringList { message });
            QCOMPARE(hook.shown().first().style, ui::MsgStyle::Ok);
            QVERIFY(part<QWidget>(*w, "entryView")->isVisible());
            QCOMPARE(w->focusWidget(), part<QLineEdit>(*w, kEntryBoxes.at(focusBox)));
            QCOMPARE(students(), before);
        }
    }

    // Whatever way a text reaches the identity box past its key filter
    // (pasted with Shift+Insert, or set by any other means), Save refuses
    // anything but ten digits and stores nothing.
    void identityGotPastTheKeyFilterIsRefused_data() { addPastTheKeyFilterRows(); }

    // The paste column comes from addPastTheKeyFilterRows and chooses how the text is put into the
    // box.
    void identityGotPastTheKeyFilterIsRefused()
    {
        QFETCH(bool, paste);
        // Quotes and letters are not ten digits, so only the check made at Save can refuse this
        // text.
        const QString hostile = QStringLiteral("' OR ''='A");
        auto* w = open(kSchool);
        const QStringList before = students();
        ui::MessageHook hook;
        click(part<QPushButton>(*w, "newButton"));
        QLineEdit* box = part<QLineEdit>(*w, "id_nom");
        putPastTheKeyFilter(box, hostile, paste);
        // Confirms the text really reached the box intact, so the refusal below comes from Save
        // and not from the key filter.
        QCOMPARE(box->text(), hostile);
        typeInto(part<QLineEdit>(*w, "nam"), QStringLiteral("نايف"));
        typeInto(part<QLineEdit>(*w, "nationality"), QStringLiteral("سعودي"));
        click(part<QPushButton>(*w, "saveButton"));
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("تحقق من كتابة رقم الهوية") });
        QVERIFY(part<QWidget>(*w, "entryView")->isVisible());
        QCOMPARE(w->focusWidget(), box);
        QCOMPARE(students(), before);
    }

    // An edit shows every stored field in its box, a NULL birth date as an empty box, and saving
    // keeps the row's class and section and its place in the grid.
    void editFillsEveryBoxAndKeepsTheClass()
    {
        auto* w = open(kSchool);
        // The update runs after the window opened, so the window does not hold these values yet.
        m_session->database().exec(
            QStringLiteral("UPDATE student SET manteka = ?, madena = ?, id_dat = ?, id_from = ?, "
                           "dat_melad = NULL WHERE id_nom = ?"),
            { QStringLiteral("مكة"), QStringLiteral("جدة"), QStringLiteral("1441/02/03"),
                QStringLiteral("جدة"), QStringLiteral("1000000002") });
        // Picking the section again makes the window reread its rows and see the update above.
        pick(part<QComboBox>(*w, "sectionBox"), QStringLiteral("أ"));
        // Positions count from 1; 1 is بدر, the first name in الأول/أ.
        w->rows().setAbsolutePosition(1);
        click(part<QPushButton>(*w, "editButton"));
        const QStringList shown = { part<QLineEdit>(*w, "id_nom")->text(),
            part<QLineEdit>(*w, "nam")->text(), part<QLineEdit>(*w, "nationality")->text(),
            part<QLineEdit>(*w, "manteka")->text(), part<QLineEdit>(*w, "madena")->text(),
            part<QLineEdit>(*w, "id_dat")->text(), part<QLineEdit>(*w, "id_from")->text(),
            part<QLineEdit>(*w, "dat_melad")->text() };
        QCOMPARE(shown,
            (QStringList { QStringLiteral("1000000002"), QStringLiteral("بدر"),
                QStringLiteral("سعودي"), QStringLiteral("مكة"), QStringLiteral("جدة"),
                QStringLiteral("1441/02/03"), QStringLiteral("جدة"), QString() }));
        typeInto(part<QLineEdit>(*w, "nam"), QStringLiteral("بدر محمد"));
        click(part<QPushButton>(*w, "saveButton"));
        QCOMPARE(position(w), QStringLiteral("1"));
        QCOMPARE(current("nam"), QStringLiteral("بدر محمد"));
        QCOMPARE(current("s_class"), QStringLiteral("الأول"));
        QCOMPARE(current("s_section"), QStringLiteral("أ"));
    }

    // A student added while section ب is shown joins ب; أنس sorts first, yet afterwards the window
    // stands on the last row, فهد at position 2, with focus on the grid.
    void addJoinsTheChosenSectionAndLandsOnItsLastRow()
    {
        auto* w = open(kSchool);
        ui::MessageHook hook;
        pick(part<QComboBox>(*w, "sectionBox"), QStringLiteral("ب"));
        click(part<QPushButton>(*w, "newButton"));
        typeInto(part<QLineEdit>(*w, "id_nom"), QStringLiteral("1000000010"));
        typeInto(part<QLineEdit>(*w, "nam"), QStringLiteral("أنس"));
        typeInto(part<QLineEdit>(*w, "nationality"), QStringLiteral("سعودي"));
        click(part<QPushButton>(*w, "saveButton"));
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(gridRows(w), 2);
        QCOMPARE(cell(w, 0, 1), QStringLiteral("أنس"));
        QCOMPARE(cell(w, 0, 4), QStringLiteral("ب"));
        QCOMPARE(position(w), QStringLiteral("2"));
        QCOMPARE(current("nam"), QStringLiteral("فهد"));
        QCOMPARE(w->focusWidget(), part<ui::DataGrid>(*w, "rowsGrid"));
    }

    // With no students both boxes are empty and the position reads 0; edit and delete each show
    // their no-data message, in that order.
    void emptyTableAddsAStudentWithoutClass()
    {
        auto* w = open({});
        ui::MessageHook hook;
        QCOMPARE(part<QComboBox>(*w, "classBox")->count(), 0);
        QCOMPARE(part<QComboBox>(*w, "sectionBox")->count(), 0);
        QCOMPARE(gridRows(w), 0);
        QCOMPARE(position(w), QStringLiteral("0"));
        click(part<QPushButton>(*w, "editButton"));
        click(part<QPushButton>(*w, "deleteButton"));
        QCOMPARE(hook.texts(),
            (QStringList { QStringLiteral("لا يوجد بيانات ليتم التعديل عليها"),
                QStringLiteral("لا يوجد بيانات ليتم حذفها") }));
        // Clears the two messages so that the save below can be checked for showing none.
        hook.clear();
        click(part<QPushButton>(*w, "newButton"));
        typeInto(part<QLineEdit>(*w, "id_nom"), QStringLiteral("1000000001"));
        typeInto(part<QLineEdit>(*w, "nam"), QStringLiteral("أحمد"));
        typeInto(part<QLineEdit>(*w, "nationality"), QStringLiteral("سعودي"));
        click(part<QPushButton>(*w, "saveButton"));
        QVERIFY(hook.shown().isEmpty());
        // The new student has no class or section to take, so every field after the nationality
        // comes back empty.
        QCOMPARE(students(), QStringList { QStringLiteral("1000000001|أحمد|سعودي|||||||") });
        QCOMPARE(gridRows(w), 1);
        QCOMPARE(position(w), QStringLiteral("1"));
    }

    // Students without a class or section (empty text, or no value at all as an
    // import may leave them) are listed under an empty class or section and can
    // be edited and deleted like any other.
    void studentsWithoutClassStayReachable_data()
    {
        // Section or class text for the two extra students; "<null>" stores no value at all.
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("section");
        QTest::newRow("empty class") << QString("") << QStringLiteral("أ");
        QTest::newRow("empty section") << QStringLiteral("الأول") << QString("");
        QTest::newRow("no class value") << QStringLiteral("<null>") << QStringLiteral("<null>");
    }

    // Two students without a usable class or section are found under an empty item in the boxes,
    // listed in name order, edited and deleted like any others.
    void studentsWithoutClassStayReachable()
    {
        QFETCH(QString, cls);
        QFETCH(QString, section);

        auto* w = open(kSchool
            + QList<Student> {
                { QStringLiteral("2000000001"), QStringLiteral("طلال"), cls, section },
                { QStringLiteral("2000000002"), QStringLiteral("نادر"), cls, section } });
        ui::MessageHook hook;
        // A class stored with no value is expected under the same empty item as an empty text.
        const QString shownClass = cls == QLatin1String("<null>") ? QString() : cls;
        const QString shownSection = section == QLatin1String("<null>") ? QString() : section;
        pick(part<QComboBox>(*w, "classBox"), shownClass);
        pick(part<QComboBox>(*w, "sectionBox"), shownSection);
        QCOMPARE(gridRows(w), 2);
        QCOMPARE(cell(w, 0, 1), QStringLiteral("طلال"));
        // The window stands on the last row of the picked group, نادر, so the edit below applies
        // to him.
        QCOMPARE(current("nam"), QStringLiteral("نادر"));

        click(part<QPushButton>(*w, "editButton"));
        typeInto(part<QLineEdit>(*w, "nam"), QStringLiteral("نادر سالم"));
        click(part<QPushButton>(*w, "saveButton"));
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(cell(w, 1, 1), QStringLiteral("نادر سالم"));

        click(part<QPushButton>(*w, "deleteButton"));
        // With no answer queued the hook lets the deletion proceed, as the drop to one row shows;
        // the question names the student through common::isolated.
        QCOMPARE(hook.last(), "هل تريد حذف بيانات الطالب  : " + common::isolated("نادر سالم"));
        QCOMPARE(gridRows(w), 1);
        QVERIFY(!students().join(QLatin1Char('\n')).contains(QStringLiteral("2000000002")));
        // Only نادر is gone: the five seeded students plus طلال remain.
        QCOMPARE(students().size(), kSchool.size() + 1);
    }

    // A name stored over several lines is asked about on one line.
    void deleteQuestionNamesTheStudentOnOneLine()
    {
        // The stored name mixes LF and CRLF breaks; each one must become a single space in the
        // question.
        auto* w = open({ { QStringLiteral("1000000009"), QStringLiteral("عبد\nالله\r\nسالم"),
            QStringLiteral("الأول"), QStringLiteral("أ") } });
        ui::MessageHook hook;
        // Declines the deletion, so the test checks only the wording of the question.
        hook.answerNext(ui::MsgAnswer::No);
        w->rows().setAbsolutePosition(1);
        click(part<QPushButton>(*w, "deleteButton"));
        QCOMPARE(hook.texts(),
            QStringList { "هل تريد حذف بيانات الطالب  : " + common::isolated("عبد الله سالم") });
    }

    // A text a spreadsheet cell held over several lines (the name, or any
    // other text the import stored) shows in the grid on one line, whole.
    void textOverSeveralLinesShowsOnOneLine_data()
    {
        // Each row names a text column, its grid column, the text as stored and the single line
        // the grid must show.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        const QString name = QStringLiteral("خالد عبدالله العتيبي");
        QTest::newRow("name, LF") << QStringLiteral("nam") << 1
                                  << QStringLiteral("خالد\nعبدالله\nالعتيبي") << name;
        QTest::newRow("name, CRLF")
            << QStringLiteral("nam") << 1 << QStringLiteral("خالد\r\nعبدالله\r\nالعتيبي") << name;
        // A tab turns into a space and a trailing break is dropped, giving the same single line as
        // the other name rows.
        QTest::newRow("name, tab and a break at the end")
            << QStringLiteral("nam") << 1 << QStringLiteral("خالد\tعبدالله العتيبي\r\n") << name;
        QTest::newRow("identity issuer, CRLF")
            << QStringLiteral("id_from") << 6 << QStringLiteral("الأحوال\r\nالمدنية")
            << QStringLiteral("الأحوال المدنية");
        QTest::newRow("city, LF") << QStringLiteral("madena") << 9
                                  << QStringLiteral("المدينة\nالمنورة")
                                  << QStringLiteral("المدينة المنورة");
    }

    // Stores a text over several lines in one field and checks that the grid cell holds its
    // one-line form and shows it whole, not cut.
    void textOverSeveralLinesShowsOnOneLine()
    {
        QFETCH(QString, field);
        QFETCH(int, column);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        addStudents({ { QStringLiteral("1000000001"), QStringLiteral("بدر"),
            QStringLiteral("الأول"), QStringLiteral("أ") } });
        // The update has no WHERE clause and changes the only student seeded above.
        m_session->database().exec(
            QStringLiteral("UPDATE student SET %1 = ?").arg(field), { stored });
        // Loaded after the update, so the window reads the text as stored.
        auto* w = m_session->windows().load<people::StudentsWindow>();
        w->show();
        // A fixed size, the wait until the window is exposed and the processed events let the grid
        // settle its column widths before the width check.
        w->resize(1366, 728);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QApplication::processEvents();
        QCOMPARE(cell(w, 0, column), shown);
        checkCellShowsWhole(part<ui::DataGrid>(*w, "rowsGrid"), 0, column);
        QVERIFY(saveRender(w, QStringLiteral("students_lines_") + QTest::currentDataTag()));
    }

    // Opening a student whose name is stored over several lines and saving
    // leaves the name as it is stored, byte for byte, when its box was not
    // touched, whether another box changed or none did.
    void savingLeavesAnUntouchedNameAsStored_data()
    {
        // Stored name text, and a nationality to type, or empty to leave every box untouched.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("nationality"); // typed over the stored one; empty: untouched
        QTest::newRow("LF, nothing changed")
            << QStringLiteral("خالد\nعبدالله\nالعتيبي") << QString();
        QTest::newRow("CRLF, nothing changed")
            << QStringLiteral("خالد\r\nعبدالله\r\nالعتيبي") << QString();
        QTest::newRow("CRLF, nationality changed")
            << QStringLiteral("خالد\r\nعبدالله\r\nالعتيبي") << QStringLiteral("يمني");
        QTest::newRow("tab, nationality changed")
            << QStringLiteral("خالد\tعبدالله") << QStringLiteral("يمني");
    }

    // Opens an edit of a student whose name is stored over several lines, changes only the
    // nationality or nothing, saves, and compares the stored name byte for byte.
    void savingLeavesAnUntouchedNameAsStored()
    {
        QFETCH(QString, stored);
        QFETCH(QString, nationality);
        auto* w = open({ { QStringLiteral("1000000001"), stored, QStringLiteral("الأول"),
            QStringLiteral("أ") } });
        ui::MessageHook hook;
        click(part<QPushButton>(*w, "editButton"));
        QVERIFY(saveRender(w, QStringLiteral("students_entry_lines_") + QTest::currentDataTag()));
        if (!nationality.isEmpty())
            typeInto(part<QLineEdit>(*w, "nationality"), nationality);
        click(part<QPushButton>(*w, "saveButton"));
        QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.last()));
        QVERIFY(part<QWidget>(*w, "browseView")->isVisible());
        // SQLite's hex gives the stored UTF-8 bytes in upper case, so a name rewritten in its
        // one-line form or with other line breaks would not match; an untouched nationality is the
        // value addStudents stores.
        QCOMPARE(rowsOf(*m_session, QStringLiteral("SELECT hex(nam), nationality FROM student")),
            QStringList { QString::fromLatin1(stored.toUtf8().toHex().toUpper()) + u'|'
                + (nationality.isEmpty() ? QStringLiteral("سعودي") : nationality) });
        // The grid still shows the one-line form of the unchanged stored name.
        QCOMPARE(cell(w, 0, 1), common::oneLine(stored));
    }

    // Deleting a student keeps his rows in student_results and moves the window back to the row
    // before him, without a beep.
    void deleteKeepsResultsAndMovesBack()
    {
        auto* w = open(kSchool);
        m_session->database().exec(
            QStringLiteral("INSERT INTO student_results (id_nom, subject_nam, "
                           "subject_grade) VALUES (?, ?, ?)"),
            { QStringLiteral("1000000001"), QStringLiteral("الرياضيات"), QStringLiteral("ممتاز") });
        // Counts beeps from the window; the deletion path must emit none.
        QSignalSpy beeps(w, &people::GridEditor::beeped);
        ui::MessageHook hook;
        // Positions in الأول/أ are بدر 1, خالد 2, سعد 3.
        w->rows().setAbsolutePosition(2); // خالد
        click(part<QPushButton>(*w, "deleteButton"));
        QCOMPARE(hook.texts(),
            QStringList { "هل تريد حذف بيانات الطالب  : " + common::isolated("خالد") });
        // The deletion asks a yes/no question; the hook's default answer lets it go ahead.
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::YesNo);
        QCOMPARE(gridRows(w), 2);
        // After the deletion the window stands on the row before خالد, not on the one that took
        // his place.
        QCOMPARE(position(w), QStringLiteral("1"));
        QCOMPARE(current("nam"), QStringLiteral("بدر"));
        QCOMPARE(beeps.count(), 0);
        QCOMPARE(
            rowsOf(*m_session, QStringLiteral("SELECT id_nom, subject_nam FROM student_results")),
            QStringList { QStringLiteral("1000000001|الرياضيات") });
    }

    // Another program deleted the student after the window read him.
    void rowGoneMeanwhile_data()
    {
        // The two messages expected when the edited or deleted student no longer exists; the
        // shared helper adds the deleting and message columns.
        addRowGoneRows(QStringLiteral("لم يعد هذا الطالب موجوداً، فلم يحفظ التعديل."),
            QStringLiteral("لم يعد هذا الطالب موجوداً، فلم يحذف شيء."));
    }

    // Removes خالد from outside the window after it has read him, then edits or deletes him and
    // expects the matching message.
    void rowGoneMeanwhile()
    {
        QFETCH(bool, deleting);
        QFETCH(QString, message);
        auto* w = open(kSchool);
        w->rows().setAbsolutePosition(2); // خالد
        checkRowGoneMeanwhile(
            *m_session, w, QStringLiteral("student"), deleting,
            [this] {
                // Runs through the fixture's folder, not the session, so the window learns of the
                // deletion only when it acts.
                m_fixture.folder->exec(
                    QStringLiteral("DELETE FROM student WHERE id_nom = '1000000001'"));
            },
            QStringLiteral("nam"), QStringLiteral("خالد بن سعد"), message);
        // The window reread its rows: خالد is gone and position 2 now holds سعد.
        QCOMPARE(position(w), QStringLiteral("2"));
        QCOMPARE(current("nam"), QStringLiteral("سعد"));
    }

    void rightsRefused_data()
    {
        // One row per right, each with its button and expected refusal text.
        testing::addEditorRightRows(
            users::Right::AddStudent, users::Right::EditStudent, users::Right::DeleteStudent);
    }

    // A user lacking the right for adding, editing or deleting is refused at the matching button,
    // and the table keeps its seeded rows.
    void rightsRefused()
    {
        QFETCH(QString, right);
        QFETCH(QString, button);
        QFETCH(QString, refusal);

        auto* w = open(kSchool);
        checkRightRefused(*m_session, w, right, button, refusal);
        QCOMPARE(students().size(), kSchool.size());
    }

    // Quotes, percent and underscore in class, section and name are handled as plain text: listed,
    // filtered and stored exactly.
    void quotesAndPercentInClassSectionAndName()
    {
        const QString cls = QStringLiteral("الأول 'ثانوي'");
        // In a LIKE pattern % and _ are wildcards, so this section would also match the other
        // student's "50xyA".
        const QString section = QStringLiteral("50%_A");
        auto* w = open({
            { QStringLiteral("3000000001"), QStringLiteral("O'Hara عمر"), cls, section },
            // Would match if the section were compared with LIKE.
            { QStringLiteral("3000000002"), QStringLiteral("سامي"), cls, QStringLiteral("50xyA") },
        });
        ui::MessageHook hook;
        // With only one class it is the class box's current choice on opening.
        QCOMPARE(part<QComboBox>(*w, "classBox")->currentText(), cls);
        pick(part<QComboBox>(*w, "sectionBox"), section);
        QCOMPARE(gridRows(w), 1);
        QCOMPARE(cell(w, 0, 1), QStringLiteral("O'Hara عمر"));
        click(part<QPushButton>(*w, "newButton"));
        typeInto(part<QLineEdit>(*w, "id_nom"), QStringLiteral("3000000003"));
        typeInto(part<QLineEdit>(*w, "nam"), QStringLiteral("عبد الله 'الصغير' 100%"));
        typeInto(part<QLineEdit>(*w, "nationality"), QStringLiteral("سعودي"));
        click(part<QPushButton>(*w, "saveButton"));
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(gridRows(w), 2);
        QVERIFY(students().contains(QStringLiteral("3000000003|عبد الله 'الصغير' 100%|سعودي|") + cls
            + QLatin1Char('|') + section + QStringLiteral("|||||")));
    }

    // Each row names a date button, the box it fills and the other date box that must stay empty.
    void dateButtonsHandTheBoxToThePicker_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("other"); // the other date box, left alone
        QTest::newRow("identity date") << QStringLiteral("identityDateButton")
                                       << QStringLiteral("id_dat") << QStringLiteral("dat_melad");
        QTest::newRow("birth date") << QStringLiteral("birthDateButton")
                                    << QStringLiteral("dat_melad") << QStringLiteral("id_dat");
    }

    // A date button opens the date picker in the Hijri calendar and disables the window until a
    // day is clicked, which writes that date into its own box only.
    void dateButtonsHandTheBoxToThePicker()
    {
        QFETCH(QString, button);
        QFETCH(QString, box);
        QFETCH(QString, other);

        auto* w = open(kSchool);
        click(part<QPushButton>(*w, "newButton"));
        // Starts from the Gregorian calendar so the check below shows the button switching the
        // session to Hijri.
        m_session->setCalendarKind(calendar::CalendarKind::Gregorian);
        click(w->findChild<QPushButton*>(button));
        QVERIFY(m_session->calendarKind() == calendar::CalendarKind::Hijri);
        QVERIFY(!w->isEnabled());
        auto* picker = m_session->windows().find<calendar::DatePicker>();
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->caller(), w);

        // A click on the first day of the shown month writes it into the box.
        const calendar::MonthLayout& layout = picker->layout();
        // The cell of the grid holding the first day of the shown month; the month's days begin at
        // its start column.
        const int cell = layout.startColumn;
        // The date the layout gives for that cell, formatted below in the Hijri form the box must
        // receive.
        const auto picked = calendar::pickedDate(layout, cell);
        QVERIFY(picked.has_value());
        click(testing::partAt<QPushButton>(*picker, "dayButtons", cell));
        QCOMPARE(w->findChild<QLineEdit*>(box)->text(), calendar::HijriCalendar::format(*picked));
        QVERIFY(w->findChild<QLineEdit*>(other)->text().isEmpty());
        QVERIFY(w->isEnabled());
    }

    // The entry boxes and both date buttons keep the class box's height even at another window
    // size.
    void entryBoxesTakeTheClassBoxHeight()
    {
        auto* w = open(kSchool);
        w->resize(1200, 760);
        QCoreApplication::processEvents();
        // Measured in the browse view at one size, then compared in the entry view at a smaller
        // size.
        const int height = part<QComboBox>(*w, "classBox")->height();
        click(part<QPushButton>(*w, "editButton"));
        w->resize(900, 520);
        QCoreApplication::processEvents();
        for (const QString& box : kEntryBoxes)
            QCOMPARE(part<QLineEdit>(*w, box)->height(), height);
        QCOMPARE(part<QPushButton>(*w, "identityDateButton")->height(), height);
        QCOMPARE(part<QPushButton>(*w, "birthDateButton")->height(), height);
    }

    // The students window opens in the main window's maximized state; when it is closed the main
    // window returns in whatever state this window last had.
    void closingShowsMainWindowWithThisWindowsState()
    {
        addStudents(kSchool);
        auto* main = m_session->windows().load<app::MainWindow>();
        main->showMaximized();
        click(testing::part<QPushButton>(*main, "studentsButton"));
        auto* w = m_session->windows().find<people::StudentsWindow>();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        QCOMPARE(gridRows(w), 3);
        // Leaves maximized before closing, so the main window must come back not maximized to
        // pass.
        w->showNormal();
        w->close();
        QVERIFY(main->isVisible());
        QVERIFY(!(main->windowState() & Qt::WindowMaximized));
    }

    // Each column is as wide as what it holds, so that no name or class is
    // cut; the name takes the width left over, and every text starts at the
    // right of its cell.
    void columnsFitTheirContents()
    {
        // Long enough in the name and class columns to test that their widths fit the whole text.
        const QString longName = QStringLiteral("طالب الثاني عبدالرحمن بن محمد بن عبدالله العتيبي");
        const QString longClass = QStringLiteral("الثالث المتوسط - مسار العلوم الطبيعية");
        auto* w = open({ { QStringLiteral("1000000001"), longName, longClass, QStringLiteral("أ") },
            { QStringLiteral("1000000002"), QStringLiteral("علي"), longClass,
                QStringLiteral("أ") } });
        w->resize(1366, 728);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QApplication::processEvents();
        const ui::DataGrid* grid = part<ui::DataGrid>(*w, "rowsGrid");
        const int columns = grid->model()->columnCount();
        QCOMPARE(columns, 10);
        int used = 0;
        for (int c = 0; c < columns; ++c) {
            // A column must fit the wider of its contents and its header; the cast reaches
            // sizeHintForColumn through QAbstractItemView, where it is public, while QTableView
            // declares its override protected.
            const int needed
                = std::max(static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(c),
                    grid->horizontalHeader()->sectionSizeHint(c));
            QVERIFY2(grid->columnWidth(c) >= needed,
                qPrintable(grid->model()->headerData(c, Qt::Horizontal).toString()));
            // Column 1, the name, must be wider than every other column, since it takes the width
            // left over.
            if (c != 1)
                QVERIFY2(grid->columnWidth(c) < grid->columnWidth(1),
                    qPrintable(grid->model()->headerData(c, Qt::Horizontal).toString()));
            // Summed to check that the columns fill the viewport exactly, with no blank strip and
            // no scrolling.
            used += grid->columnWidth(c);
        }
        // Nothing is left blank beside the last column, and nothing scrolls.
        QCOMPARE(used, grid->viewport()->width());
        // The sort order decides which row holds the long name, so it is found rather than
        // assumed.
        const int nameRow = cell(w, 0, 1) == longName ? 0 : 1;
        QCOMPARE(cell(w, nameRow, 1), longName);
        checkTextAtRight(part<ui::DataGrid>(*w, "rowsGrid"), 1 - nameRow, 1);
        checkTextAtRight(part<ui::DataGrid>(*w, "rowsGrid"), nameRow, 3);
        QVERIFY(saveRender(w, QStringLiteral("students_columns")));

        // A narrower window keeps every column whole and lets the grid scroll.
        w->resize(800, 600);
        // Each column is checked only against its content width here, since the grid may now
        // scroll.
        QApplication::processEvents();
        for (int c = 0; c < columns; ++c)
            QVERIFY(part<ui::DataGrid>(*w, "rowsGrid")->columnWidth(c)
                >= static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(c));
    }

    // What a person sees of both views; pictures of them go to RENDER_DIR when it is set.
    void bothViewsInSight()
    {
        // Checks, at the window's opening size, that it fits the screen, that its rows and all ten
        // columns are in sight, and that both boxes show; then it checks the same for the entry
        // view's labelled boxes and date buttons.
        auto* w = open(kSchool);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        checkFitsScreen(w);
        checkRowsInSight(w);
        // Ten columns share the width: the last one is in sight too.
        const int lastColumn = part<ui::DataGrid>(*w, "rowsGrid")->model()->columnCount() - 1;
        // A non-negative viewport position is taken to mean that the start of the last column is
        // in sight.
        QVERIFY(part<ui::DataGrid>(*w, "rowsGrid")->columnViewportPosition(lastColumn) >= 0);
        QVERIFY(part<QComboBox>(*w, "classBox")->isVisible()
            && part<QComboBox>(*w, "sectionBox")->isVisible());
        QVERIFY(saveRender(w, QStringLiteral("students_browse")));
        click(part<QPushButton>(*w, "editButton"));
        checkEntryBoxesLabelled(w, kEntryBoxes);
        QVERIFY(part<QPushButton>(*w, "identityDateButton")->isVisible()
            && part<QPushButton>(*w, "birthDateButton")->isVisible());
        // The edit starts from the current row, the last student of الأول/أ.
        QCOMPARE(part<QLineEdit>(*w, "nam")->text(), QStringLiteral("سعد"));
        QVERIFY(saveRender(w, QStringLiteral("students_entry")));
    }
};

// Builds the application object Qt Test needs and runs every private slot of the test class.
QTEST_MAIN(StudentsWindowTest)
#include "tst_students_window.moc"
