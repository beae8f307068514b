// The follow-up sheet wizard driven as a user would: its steps, their checks
// and messages, and the sheet it builds, read back from the opened file.

#include "core/db/session.h"
#include "core/platform/desktop/desktop.h"
#include "core/users/rights.h"
#include "gui/app/main_window.h"
#include "gui/services/follow_up_sheets_window.h"
#include "gui/ui/message.h"
#include "gui/ui/progress_window.h"
#include "services/sheet_reader.h"
#include "support/find_part.h"
#include "support/program_folder.h"
#include "support/render_dir.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

using Window = services::FollowUpSheetsWindow;
using users::Right;

namespace {

// The class the wizard shows first in its class box, as loadsItsLists checks. Its section أ holds
// the three students whose names the built sheet lists.
const QString kClass = QStringLiteral("الأول متوسط");
// The one message every refused section count produces. The rows of sectionCountChecked_data show
// it for empty, 0, 1, 11 and a three-digit entry, while 2, 02 and 10 pass, so the accepted range
// is 2 to 10.
const QString kSectionCountWanted
    = QStringLiteral("أدخل عدد أقسام السجل بحيث لا يقل عن 2 و لا يزيد عن 10");
// Shared by three rows of buildRefusals_data: an empty class, an empty section, and a class no
// student belongs to all end in this same message.
const QString kNoStudents = QStringLiteral("الفصل المحدد لا يحتوي على طلاب");

// A real mouse press and release, so the button's clicked signal fires through the event path the
// way a user's click would.
void click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// An editable box hands its focus to its line edit.
bool focusIsOn(QComboBox* box)
{
    // The focus is read from the top-level window. An editable combo box passes focus to its line
    // edit, so either widget counts as the box having focus.
    QWidget* focus = box->window()->focusWidget();
    return focus == box || focus == box->lineEdit();
}

// The leftmost column of `area` in `shot` where something is drawn on the
// background (the colour at the area's corner), -1 when nothing is.
int inkLeft(const QImage& shot, const QRect& area)
{
    // The corner pixel is taken as the background, so the label's text must not reach its top-left
    // corner.
    const QColor background = shot.pixelColor(area.topLeft());
    // Columns run left to right and each is scanned top to bottom. The first column holding any
    // ink is returned, which for right-to-left text is where the drawn text ends.
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QColor c = shot.pixelColor(x, y);
            // A lightness difference above 40 out of 255 counts as ink. Slight shading close to
            // the background colour is ignored.
            if (qAbs(c.lightness() - background.lightness()) > 40)
                return x;
        }
    }
    return -1;
}

// Clearing first makes the typed text replace the old text rather than add to it. keyClicks goes
// through the box's own input rules, which the data rows rely on: "a5x" ends as 5 and "345" as 34.
void type(QLineEdit* box, const QString& text)
{
    box->clear();
    QTest::keyClicks(box, text);
}

} // namespace

// Each test gets a fresh program folder, session and wizard from init(), so rights, students and
// typed values never carry from one test to the next. Built sheets are caught by the desktop open
// hook and read back from disk.
class TestFollowUpSheetsWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;
    // Created from m_folder in init and reset in cleanup before the folder, so the session never
    // outlives the folder it came from.
    std::unique_ptr<testing::AppSession> m_session;
    // Comes from the session's window list and is unloaded through it in cleanup. The test never
    // deletes it itself.
    Window* m_window = nullptr;
    // The paths the wizard asked the desktop to open, in order. Its size counts the builds done in
    // the current test.
    QStringList m_opened;

    // Writes straight into the folder's database. init calls it before the window is shown, so the
    // lists the wizard loads include these rows.
    void addStudent(
        const QString& id, const QString& name, const QString& s_class, const QString& section)
    {
        m_folder->exec(QStringLiteral("INSERT INTO student (id_nom, nam, s_class, s_section) "
                                      "VALUES (?, ?, ?, ?)"),
            { id, name, s_class, section });
    }

    // The update has no WHERE clause, so it sets the right for every user row. A null QVariant
    // writes NULL. reloadUser makes the session pick up the new value before the next click.
    void setRight(Right right, const QVariant& value)
    {
        m_folder->exec(
            QStringLiteral("UPDATE users SET %1 = ?").arg(users::rightField(right)), { value });
        QVERIFY(m_session->reloadUser());
    }

    // The step the wizard shows.
    int shownStep() const
    {
        // The stacked widget's index is compared against the Window step constants, such as
        // LayoutStep and ClassStep.
        return testing::part<QStackedWidget>(*m_window, "steps")->currentIndex();
    }

    // Steps 1 and 2 accepted, two sections (homework and absence), and their
    // cell counts typed in step 3.
    void typeCellCounts(const QString& homework, const QString& absence)
    {
        // Relies on the default font size and orientation being acceptable, so only the count
        // decides whether step 1 passes.
        type(testing::part<QLineEdit>(*m_window, "sectionCountBox"), QStringLiteral("2"));
        click(testing::part<QPushButton>(*m_window, "layoutNextButton"));
        testing::partAt<QComboBox>(*m_window, "sectionNameBoxes", 0)
            ->setCurrentText(QStringLiteral("الواجبات"));
        testing::partAt<QComboBox>(*m_window, "sectionNameBoxes", 1)
            ->setCurrentText(QStringLiteral("الغياب"));
        click(testing::part<QPushButton>(*m_window, "namesNextButton"));
        // The counts are typed but not confirmed. Callers press cellsNextButton themselves, so
        // cellsChecked can hook the message of that one click.
        type(testing::partAt<QLineEdit>(*m_window, "cellCountBoxes", 0), homework);
        type(testing::partAt<QLineEdit>(*m_window, "cellCountBoxes", 1), absence);
    }

    // Steps 1 to 3 filled and accepted: two sections, homework of 4 cells and
    // absence of 2.
    void reachClassStep()
    {
        // 4 + 2 = 6 cells, the totalCells that cellsChecked expects for its accepted row.
        typeCellCounts(QStringLiteral("4"), QStringLiteral("2"));
        click(testing::part<QPushButton>(*m_window, "cellsNextButton"));
        QCOMPARE(shownStep(), int(Window::ClassStep));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Installed once for the whole run. The hook records each path the wizard asks to open and
        // returns true, so the build is reported as opened without leaving the test.
        platform::desktop::setOpenHook([this](const QString& path) {
            m_opened << path;
            return true;
        });
    }

    // Passing an empty function removes the hook once every test has finished.
    void cleanupTestCase() { platform::desktop::setOpenHook({}); }

    void init()
    {
        // Cleared per test, so m_opened.size() counts the builds of this test only.
        m_opened.clear();
        m_folder = std::make_unique<testing::ProgramFolder>();
        // Inserted out of order: the sheet lists the names in order.
        addStudent("1003", QStringLiteral("خالد فهد"), kClass, QStringLiteral("أ"));
        // Student 1004 in section ب gives kClass a second section. Student 2001 gives a second
        // class with its single section ج.
        addStudent("1001", QStringLiteral("أحمد علي"), kClass, QStringLiteral("أ"));
        addStudent("1002", QStringLiteral("بدر سالم"), kClass, QStringLiteral("أ"));
        addStudent("1004", QStringLiteral("سعد ناصر"), kClass, QStringLiteral("ب"));
        addStudent("2001", QStringLiteral("عمر يوسف"), QStringLiteral("الثاني متوسط"),
            QStringLiteral("ج"));
        // Three rows for student 1001, one subject repeated. loadsItsLists expects two subjects,
        // so the subject list holds each name once.
        for (const char* subject : { "العلوم", "الرياضيات", "العلوم" })
            m_folder->exec(QStringLiteral("INSERT INTO student_results (id_nom, subject_nam) "
                                          "VALUES ('1001', ?)"),
                { QString::fromUtf8(subject) });
        // The session is opened only after the rows exist, and show<Window> returns the shown
        // wizard, or null, which QVERIFY catches.
        m_session = m_folder->session();
        m_window = m_session->windows().show<Window>();
        QVERIFY(m_window);
    }

    void cleanup()
    {
        // Windows are unloaded while their session still exists, then the session is dropped, then
        // the folder it was opened from.
        m_session->windows().unloadAll();
        m_session.reset();
        m_folder.reset();
    }

    void mainWindowOpensTheWizard_data()
    {
        // The value written to the wizard's right column. The null row shows that a missing value
        // grants entry just as 1 does.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("opens");
        QTest::newRow("granted") << QVariant(1) << true;
        QTest::newRow("Null grants") << QVariant() << true;
        QTest::newRow("refused") << QVariant(0) << false;
    }

    void mainWindowOpensTheWizard()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, opens);
        // Unloads the wizard init opened, so the find below only sees a wizard opened by the main
        // window's button.
        m_session->windows().unload<Window>();
        setRight(Right::FollowUpSheets, value);
        auto* main = m_session->windows().show<app::MainWindow>();
        // Records the messages shown while it lives, so tests compare their texts and styles
        // instead of seeing boxes appear.
        ui::MessageHook hook;
        click(testing::part<QPushButton>(*main, "followUpSheetsButton"));
        auto* wizard = m_session->windows().find<Window>();
        QCOMPARE(bool(wizard && wizard->isVisible()), opens);
        QCOMPARE(main->isVisible(), !opens);
        // A refusal shows exactly one message and opening shows none.
        QCOMPARE(hook.texts(), opens ? QStringList() : QStringList { "لا تملك صلاحية الدخول" });
        if (opens) {
            QCOMPARE(wizard->windowTitle(), QStringLiteral("طباعة كشوف المتابعة"));
            wizard->close();
            QVERIFY(main->isVisible());
        }
    }

    void loadsItsLists()
    {
        QCOMPARE(shownStep(), int(Window::LayoutStep));
        // Defaults on opening: an empty section count, font size 8, portrait paper, and no Back on
        // the first step.
        QCOMPARE(testing::part<QLineEdit>(*m_window, "sectionCountBox")->text(), QString());
        QCOMPARE(
            testing::part<QComboBox>(*m_window, "fontSizeBox")->currentText(), QStringLiteral("8"));
        QVERIFY(testing::part<QRadioButton>(*m_window, "portraitButton")->isChecked());
        QVERIFY(!testing::part<QPushButton>(*m_window, "layoutBackButton")->isEnabled());
        // Two classes from the five students; kClass has sections أ and ب. The subject list is
        // deduplicated, as noted in init.
        QCOMPARE(testing::part<QComboBox>(*m_window, "classBox")->count(), 2);
        QCOMPARE(testing::part<QComboBox>(*m_window, "classBox")->currentText(), kClass);
        QCOMPARE(testing::part<QComboBox>(*m_window, "sectionBox")->count(), 2);
        QCOMPARE(
            testing::part<QComboBox>(*m_window, "sectionBox")->currentText(), QStringLiteral("أ"));
        QCOMPARE(testing::part<QComboBox>(*m_window, "subjectBox")->count(), 2);
        QCOMPARE(testing::part<QComboBox>(*m_window, "subjectBox")->currentText(),
            QStringLiteral("الرياضيات"));
        // Picking the other class lists its sections only.
        testing::part<QComboBox>(*m_window, "classBox")->setCurrentIndex(1);
        emit testing::part<QComboBox>(*m_window, "classBox")->activated(1);
        QCOMPARE(testing::part<QComboBox>(*m_window, "sectionBox")->count(), 1);
        QCOMPARE(
            testing::part<QComboBox>(*m_window, "sectionBox")->currentText(), QStringLiteral("ج"));
        QVERIFY(testing::saveRender(m_window, QStringLiteral("follow-up-step1")));
    }

    void sectionCountChecked_data()
    {
        QTest::addColumn<QString>("typed");
        // Zero marks a refused entry; any other value is the section count the wizard must take.
        QTest::addColumn<int>("accepted"); // 0: refused
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("1") << "1" << 0;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("11") << "11" << 0;
        // A leading zero is read as a number, so 02 gives 2 sections.
        QTest::newRow("02") << "02" << 2;
        QTest::newRow("10") << "10" << 10;
        QTest::newRow("letters dropped") << "a5x" << 5;
        // The box keeps only two digits, so 345 becomes 34, which is above 10 and refused.
        QTest::newRow("two digits at most") << "345" << 0; // 34
    }

    void sectionCountChecked()
    {
        QFETCH(QString, typed);
        QFETCH(int, accepted);
        ui::MessageHook hook;
        type(testing::part<QLineEdit>(*m_window, "sectionCountBox"), typed);
        click(testing::part<QPushButton>(*m_window, "layoutNextButton"));
        if (accepted == 0) {
            QCOMPARE(hook.texts(), QStringList { kSectionCountWanted });
            QCOMPARE(hook.shown().first().style, ui::MsgStyle::OkWithIcon);
            // A refused count leaves the wizard on step 1 with focus back in the count box, ready
            // for retyping.
            QCOMPARE(shownStep(), int(Window::LayoutStep));
            QCOMPARE(
                m_window->focusWidget(), testing::part<QLineEdit>(*m_window, "sectionCountBox"));
            return;
        }
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(m_window->sectionCount(), accepted);
        QCOMPARE(shownStep(), int(Window::NamesStep));
        // Every one of the kMaxSections rows is checked. The first `accepted` name boxes are
        // visible and the rest hidden, while all labels are numbered from 1 whether shown or not.
        for (int i = 0; i < Window::kMaxSections; ++i) {
            QCOMPARE(
                testing::partAt<QComboBox>(*m_window, "sectionNameBoxes", i)->isVisibleTo(m_window),
                i < accepted);
            QCOMPARE(testing::partAt<QLabel>(*m_window, "sectionNameLabels", i)->text(),
                QStringLiteral("القسم %1").arg(i + 1));
        }
    }

    // The font size is blanked and the count left empty. The first click reports only the count,
    // and after 3 is typed the second click reports the font size. So the count is checked first,
    // one message per click.
    void countIsCheckedBeforeFontSize()
    {
        ui::MessageHook hook;
        testing::part<QComboBox>(*m_window, "fontSizeBox")->setCurrentText(QString());
        click(testing::part<QPushButton>(*m_window, "layoutNextButton"));
        type(testing::part<QLineEdit>(*m_window, "sectionCountBox"), QStringLiteral("3"));
        click(testing::part<QPushButton>(*m_window, "layoutNextButton"));
        QCOMPARE(hook.texts(),
            (QStringList { kSectionCountWanted, QStringLiteral("فضلاً قم باختيار حجم الخط") }));
        QCOMPARE(shownStep(), int(Window::LayoutStep));
    }

    // Three sections, with only the first named. Box 1 is the first empty one among the visible
    // boxes, so it alone is reported and gets focus.
    void firstEmptyNameReported()
    {
        type(testing::part<QLineEdit>(*m_window, "sectionCountBox"), QStringLiteral("3"));
        click(testing::part<QPushButton>(*m_window, "layoutNextButton"));
        testing::partAt<QComboBox>(*m_window, "sectionNameBoxes", 0)
            ->setCurrentText(QStringLiteral("الواجبات"));
        // A hidden box left empty takes no part.
        testing::partAt<QComboBox>(*m_window, "sectionNameBoxes", 5)->setCurrentText(QString());
        ui::MessageHook hook;
        click(testing::part<QPushButton>(*m_window, "namesNextButton"));
        QCOMPARE(hook.texts(), QStringList { "يجب اختيار اسم القسم" });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::OkWithIcon);
        QVERIFY(focusIsOn(testing::partAt<QComboBox>(*m_window, "sectionNameBoxes", 1)));
        QCOMPARE(shownStep(), int(Window::NamesStep));

        // Blanks pass: only an empty name is refused.
        testing::partAt<QComboBox>(*m_window, "sectionNameBoxes", 1)
            ->setCurrentText(QStringLiteral(" "));
        testing::partAt<QComboBox>(*m_window, "sectionNameBoxes", 2)
            ->setCurrentText(QStringLiteral("الغياب"));
        hook.clear();
        click(testing::part<QPushButton>(*m_window, "namesNextButton"));
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(shownStep(), int(Window::CellsStep));
        // Cell-step labels carry the names chosen in step 2: label 2 reads the name given to box
        // 2. Box 3 stays hidden because only three sections exist.
        QCOMPARE(testing::partAt<QLabel>(*m_window, "cellCountLabels", 2)->text(),
            QStringLiteral("الغياب"));
        QVERIFY(!testing::partAt<QLineEdit>(*m_window, "cellCountBoxes", 3)->isVisibleTo(m_window));
    }

    void cellsChecked_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // An empty message means the counts are accepted.
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::newRow("second empty") << "4"
                                      << ""
                                      << "يجب اختيار عدد خانات القسم : الغياب";
        // With both counts empty, only the first section's count is reported.
        QTest::newRow("both empty, first named") << ""
                                                 << ""
                                                 << "يجب اختيار عدد خانات القسم : الواجبات";
        QTest::newRow("zero refused") << "4"
                                      << "0"
                                      << "يجب أن لا يقل عدد خانات القسم عن 1 : الغياب";
        // 00 is read as zero and gets the at-least-1 message, not the must-choose one. An empty
        // box and a zero count are told apart.
        QTest::newRow("00 refused") << "00"
                                    << "2"
                                    << "يجب أن لا يقل عدد خانات القسم عن 1 : الواجبات";
        QTest::newRow("accepted") << "4"
                                  << "2"
                                  << "";
    }

    void cellsChecked()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        typeCellCounts(first, second);
        ui::MessageHook hook;
        click(testing::part<QPushButton>(*m_window, "cellsNextButton"));
        if (message.isEmpty()) {
            QVERIFY(hook.shown().isEmpty());
            // 4 homework cells plus 2 absence cells make 6.
            QCOMPARE(m_window->totalCells(), 6);
            QCOMPARE(shownStep(), int(Window::ClassStep));
            return;
        }
        QCOMPARE(hook.texts(), QStringList { message });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::OkWithIcon);
        QCOMPARE(shownStep(), int(Window::CellsStep));
        // Each message ends with the refused section's name. Homework maps to box 0 and anything
        // else to box 1, which must then hold the focus.
        const bool firstRefused = message.endsWith(QStringLiteral("الواجبات"));
        QCOMPARE(m_window->focusWidget(),
            testing::partAt<QLineEdit>(*m_window, "cellCountBoxes", firstRefused ? 0 : 1));
    }

    // Going back keeps what was typed. Raising the count from 2 to 3 keeps the second name and
    // shows a third box; lowering it to 2 hides the third name box and its cell box again.
    void backKeepsTextsAndFewerSectionsHideBoxes()
    {
        reachClassStep();
        click(testing::part<QPushButton>(*m_window, "classBackButton"));
        QCOMPARE(shownStep(), int(Window::CellsStep));
        click(testing::part<QPushButton>(*m_window, "cellsBackButton"));
        click(testing::part<QPushButton>(*m_window, "namesBackButton"));
        QCOMPARE(shownStep(), int(Window::LayoutStep));
        QCOMPARE(
            testing::part<QLineEdit>(*m_window, "sectionCountBox")->text(), QStringLiteral("2"));
        type(testing::part<QLineEdit>(*m_window, "sectionCountBox"), QStringLiteral("3"));
        click(testing::part<QPushButton>(*m_window, "layoutNextButton"));
        QCOMPARE(testing::partAt<QComboBox>(*m_window, "sectionNameBoxes", 1)->currentText(),
            QStringLiteral("الغياب"));
        QVERIFY(
            testing::partAt<QComboBox>(*m_window, "sectionNameBoxes", 2)->isVisibleTo(m_window));
        click(testing::part<QPushButton>(*m_window, "namesBackButton"));
        type(testing::part<QLineEdit>(*m_window, "sectionCountBox"), QStringLiteral("2"));
        click(testing::part<QPushButton>(*m_window, "layoutNextButton"));
        QVERIFY(
            !testing::partAt<QComboBox>(*m_window, "sectionNameBoxes", 2)->isVisibleTo(m_window));
        QVERIFY(!testing::partAt<QLineEdit>(*m_window, "cellCountBoxes", 2)->isVisibleTo(m_window));
    }

    void buildsTheSheet()
    {
        // Orientation and font size are set on step 1 before the other steps. findText gives the
        // index of the "12" entry.
        testing::part<QRadioButton>(*m_window, "landscapeButton")->click();
        testing::part<QComboBox>(*m_window, "fontSizeBox")
            ->setCurrentIndex(testing::part<QComboBox>(*m_window, "fontSizeBox")->findText("12"));
        reachClassStep();
        QVERIFY(testing::saveRender(m_window, QStringLiteral("follow-up-step4")));
        ui::MessageHook hook;
        click(testing::part<QPushButton>(*m_window, "buildButton"));
        // A good build shows no message, opens one file, leaves the wizard enabled, and leaves any
        // progress window hidden.
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_window->isEnabled());
        auto* progress = m_session->windows().find<ui::ProgressWindow>();
        QVERIFY(!progress || !progress->isVisible());

        // Four rows: the header plus the three students of kClass section أ. Student 1004 in
        // section ب and student 2001 in the other class are left out.
        const testing::ReadSheet sheet(m_opened.first());
        QVERIFY(sheet.landscape());
        QCOMPARE(int(sheet.rows.size()), 4);
        // The header holds the numbering and name columns, then one column per section name in
        // step order.
        QCOMPARE(sheet.rowTexts(0), (QStringList { "م", "الاسم", "الواجبات", "الغياب" }));
        QStringList names;
        for (int r = 1; r <= 3; ++r)
            names << sheet.at(r, 1).text();
        // Column 1 lists the names in order even though 1003 was inserted first.
        QCOMPARE(names,
            (QStringList { QStringLiteral("أحمد علي"), QStringLiteral("بدر سالم"),
                QStringLiteral("خالد فهد") }));
        // The heading paragraph joins subject, class and section with this exact spacing.
        QVERIFY(sheet.paragraphTexts().contains(
            QStringLiteral("المادة : الرياضيات      الصف : الأول متوسط  أ")));

        // The wizard stays on its last step and builds again.
        click(testing::part<QPushButton>(*m_window, "buildButton"));
        QCOMPARE(m_opened.size(), 2);
        QVERIFY(m_opened[0] != m_opened[1]);
    }

    // Boxes narrower than a handwritten mark are refused before anything is
    // built, and the teacher is told what the paper holds; the same boxes on
    // landscape paper are wide enough.
    void boxesTooNarrowAreRefusedBeforeBuilding_data()
    {
        // 40 + 4 = 44 cells, more than the portrait limit the message names and within the
        // landscape one. The landscape row expects a normal build.
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("message");
        QTest::newRow("44 boxes, portrait")
            << false
            << QStringLiteral("خانات السجل أضيق من أن يُكتب فيها : عددها 44 خانة، ولا يتسع الورق "
                              "العمودي لأكثر من 43 خانة.\nاختر إتجاه الورق ( أفقي ) فيتسع لـ 64 "
                              "خانة، أو قلل عدد الخانات.");
        QTest::newRow("44 boxes, landscape") << true << QString();
    }

    void boxesTooNarrowAreRefusedBeforeBuilding()
    {
        QFETCH(bool, landscape);
        QFETCH(QString, message);
        if (landscape)
            testing::part<QRadioButton>(*m_window, "landscapeButton")->click();
        // Step 3 accepts 44 cells; the width check happens only when building.
        typeCellCounts(QStringLiteral("40"), QStringLiteral("4"));
        click(testing::part<QPushButton>(*m_window, "cellsNextButton"));
        QCOMPARE(shownStep(), int(Window::ClassStep));
        ui::MessageHook hook;
        click(testing::part<QPushButton>(*m_window, "buildButton"));
        if (message.isEmpty()) {
            QVERIFY(hook.shown().isEmpty());
            QCOMPARE(m_opened.size(), 1);
            return;
        }
        QCOMPARE(hook.texts(), QStringList { message });
        QCOMPARE(int(hook.shown().first().style), int(ui::MsgStyle::OkWithIcon));
        // Because the hook kept the real message from showing, a box with the same text, style and
        // title is built here only to save its picture.
        const std::unique_ptr<QDialog> box
            = ui::buildMessageBox(message, ui::MsgStyle::OkWithIcon, ui::messageTitle());
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QVERIFY(testing::saveRender(box.get(), QStringLiteral("follow-up-narrow-boxes")));
        box->close();
        // A refused build opens nothing, leaves the wizard enabled on step 4, and shows no
        // progress window.
        QVERIFY(m_opened.isEmpty());
        QVERIFY(m_window->isEnabled());
        QCOMPARE(shownStep(), int(Window::ClassStep));
        auto* progress = m_session->windows().find<ui::ProgressWindow>();
        QVERIFY(!progress || !progress->isVisible());
    }

    void buildRefusals_data()
    {
        QTest::addColumn<QVariant>("right");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("style");
        // The rights refusal uses the PlainOk style and the no-students message uses Ok, as the
        // rows' style column records.
        const int plain = int(ui::MsgStyle::PlainOk);
        const int info = int(ui::MsgStyle::Ok);
        // Class and section are empty here too, yet only the rights message appears, so the right
        // is checked before the selection.
        QTest::newRow("right refused first") << QVariant(0) << ""
                                             << ""
                                             << "لا تملك صلاحية الطباعة" << plain;
        // A null value also grants building, so this row reaches the class check.
        QTest::newRow("no class") << QVariant() << ""
                                  << "أ" << kNoStudents << info;
        QTest::newRow("no section") << QVariant(1) << kClass << "" << kNoStudents << info;
        QTest::newRow("class without students") << QVariant(1) << "الثالث متوسط"
                                                << "أ" << kNoStudents << info;
    }

    void buildRefusals()
    {
        QFETCH(QVariant, right);
        QFETCH(QString, className);
        QFETCH(QString, section);
        QFETCH(QString, message);
        QFETCH(int, style);
        setRight(Right::BuildFollowUpSheet, right);
        // The right is changed before steps 1 to 3, which pass whatever its value.
        reachClassStep();
        testing::part<QComboBox>(*m_window, "classBox")->setCurrentText(className);
        testing::part<QComboBox>(*m_window, "sectionBox")->setCurrentText(section);
        ui::MessageHook hook;
        click(testing::part<QPushButton>(*m_window, "buildButton"));
        QCOMPARE(hook.texts(), QStringList { message });
        QCOMPARE(int(hook.shown().first().style), style);
        QVERIFY(m_opened.isEmpty());
        QVERIFY(m_window->isEnabled());
    }

    // Step 3 labels each cells box with its section's name, Arabic or Latin,
    // typed or picked: each name's text ends just beside its box, the same
    // small gap for every name, at the size of a laptop's screen.
    void cellLabelsStandBesideTheirBoxes()
    {
        // 1366 by 768 is the laptop screen size the header comment mentions.
        m_window->resize(1366, 768);
        type(testing::part<QLineEdit>(*m_window, "sectionCountBox"), QStringLiteral("3"));
        click(testing::part<QPushButton>(*m_window, "layoutNextButton"));
        const QStringList names { QStringLiteral("الواجبات"), QStringLiteral("Quiz"),
            QStringLiteral("اختبار الفترة") };
        for (int i = 0; i < names.size(); ++i)
            testing::partAt<QComboBox>(*m_window, "sectionNameBoxes", i)->setCurrentText(names[i]);
        click(testing::part<QPushButton>(*m_window, "namesNextButton"));
        QCOMPARE(shownStep(), int(Window::CellsStep));
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // The grab renders the whole window; each widget rectangle is mapped into window
        // coordinates so it indexes the same pixels.
        const QImage shot = m_window->grab().toImage();
        QVERIFY(testing::saveRender(shot, QStringLiteral("follow-up-step3-names")));

        QList<int> gaps;
        for (int i = 0; i < names.size(); ++i) {
            auto* label = testing::partAt<QLabel>(*m_window, "cellCountLabels", i);
            auto* box = testing::partAt<QLineEdit>(*m_window, "cellCountBoxes", i);
            QCOMPARE(label->text(), names[i]);
            const QRect labelRect(label->mapTo(m_window, QPoint(0, 0)), label->size());
            const QRect boxRect(box->mapTo(m_window, QPoint(0, 0)), box->size());
            // The window is right to left: the box stands on its label's left.
            QVERIFY2(boxRect.right() < labelRect.left(), qPrintable(names[i]));
            const int ink = inkLeft(shot, labelRect);
            QVERIFY2(ink >= 0, qPrintable(names[i]));
            // The gap is the number of pixels from the box's right edge to the label's leftmost
            // ink. For example, ink at 420 and a box ending at 412 give 8.
            gaps << ink - boxRect.right();
        }
        for (int i = 0; i < gaps.size(); ++i) {
            const QString where = QStringLiteral("%1: %2 px").arg(names[i]).arg(gaps[i]);
            // Each gap must be 1 to 16 pixels and within 2 of the first name's gap. Gaps of 8, 9
            // and 7 pass; 8 and 11 fail.
            QVERIFY2(gaps[i] > 0 && gaps[i] <= 16, qPrintable(where));
            QVERIFY2(qAbs(gaps[i] - gaps[0]) <= 2, qPrintable(where));
        }
    }

    void rendersEachStep()
    {
        // Runs only when a render folder is given; QSKIP ends the test as skipped otherwise.
        if (testing::renderDir().isEmpty())
            QSKIP("RENDER_DIR not set");
        m_window->resize(1366, 768);
        type(testing::part<QLineEdit>(*m_window, "sectionCountBox"), QStringLiteral("4"));
        click(testing::part<QPushButton>(*m_window, "layoutNextButton"));
        QVERIFY(testing::saveRender(m_window, QStringLiteral("follow-up-step2")));
        // Each of the four boxes gets the i-th entry of its list, so step 3 is drawn with picked
        // names rather than typed ones.
        for (int i = 0; i < 4; ++i)
            testing::partAt<QComboBox>(*m_window, "sectionNameBoxes", i)->setCurrentIndex(i);
        click(testing::part<QPushButton>(*m_window, "namesNextButton"));
        QVERIFY(testing::saveRender(m_window, QStringLiteral("follow-up-step3")));
    }
};

// Builds the main function that runs each private slot between init and cleanup. The moc include
// is needed because Q_OBJECT is used in this .cpp file.
QTEST_MAIN(TestFollowUpSheetsWindow)
#include "tst_follow_up_sheets_window.moc"
