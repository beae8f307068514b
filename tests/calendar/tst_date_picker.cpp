// The date picker window as a helper window: it opens on this month, hands
// the picked date and its weekday to the window that opened it, gives that
// window back, and hands nothing to a window unloaded meanwhile.

#include "gui/calendar/date_picker.h"
#include "gui/people/students_window.h"
#include "gui/ui/message.h"
#include "gui/ui/window_helpers.h"
#include "support/find_part.h"
#include "support/program_folder.h"
#include "support/render_dir.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Which way the chevrons drawn on a button point, read from the picture:
// +1 right, -1 left. The tip (the rows through the middle of the ink) lies
// beyond the ends (its top rows) in the way the arrow points.
int drawnArrowDirection(QPushButton* button)
{
    const QImage image = button->grab().toImage();
    QList<QPoint> ink;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            if (image.pixelColor(x, y).lightness() < 90)
                ink << QPoint(x, y);
    if (ink.isEmpty())
        return 0;
    int top = image.height(), bottom = 0;
    for (const QPoint& p : ink) {
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    const int middle = (top + bottom) / 2, band = std::max(1, (bottom - top) / 6);
    double tipX = 0, endX = 0;
    int tips = 0, ends = 0;
    for (const QPoint& p : ink) {
        if (std::abs(p.y() - middle) <= band) {
            tipX += p.x();
            ++tips;
        } else if (p.y() - top <= band) {
            endX += p.x();
            ++ends;
        }
    }
    if (tips == 0 || ends == 0)
        return 0;
    return tipX / tips > endX / ends ? 1 : -1;
}

// A window that opens the picker and keeps what it is handed.
class FakeCaller : public QWidget
{
public:
    explicit FakeCaller(db::Session&) { }
    calendar::DatePicker::Receive receiver()
    {
        return [this](const calendar::PickedDate& picked) { received << picked; };
    }
    QList<calendar::PickedDate> received;
};

QLineEdit* studentsBox(people::StudentsWindow* students, const char* field)
{
    return students->findChild<QLineEdit*>(QLatin1String(field));
}

} // namespace

class TestDatePicker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void opensOnThisMonth();
    void correctionMovesDayOne();
    void navigationWrapsYear();
    void keysPickMonthAndYear();
    void dayClickWritesIntoCaller();
    void leadingCellOfFirstMonth();
    void weekdayIsHandedWithTheDate();
    void secondCallerTakesOverOpenPicker();
    void callerClosedMeanwhile();
    void closeBoxWritesNothing();
    void withoutACallerNothingIsHanded();
    void monthInSight();
    void arrowsPointTheWayTheyMove_data();
    void arrowsPointTheWayTheyMove();

private:
    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    // Opened by the students window for one of its date boxes.
    calendar::DatePicker* openFromStudents(const char* box = "id_dat");
    ui::WindowRegistry& windows() { return m_session->windows(); }
    void storeDayCorrection(int days)
    {
        app::SchoolSettings changed = m_session->settings();
        changed.dayCorrection = days;
        m_session->storeSettings(changed);
    }
};

void TestDatePicker::initTestCase()
{
    app::setupApplication(*qApp);
}

void TestDatePicker::init()
{
    // 2024-07-07 is 1 Muharram 1446, a Sunday.
    calendar::setTodayForTests(QDate(2024, 7, 7));
    m_session.reset();
    m_folder = std::make_unique<testing::ProgramFolder>();
    m_session = m_folder->session();
    QVERIFY(m_session->isLoggedIn());
    windows().add<FakeCaller>();
}

calendar::DatePicker* TestDatePicker::openFromStudents(const char* box)
{
    people::StudentsWindow* students = windows().load<people::StudentsWindow>();
    students->show();
    return calendar::DatePicker::openFor(
        windows(), students, calendar::DatePicker::intoBox(studentsBox(students, box)));
}

void TestDatePicker::opensOnThisMonth()
{
    calendar::DatePicker* picker = openFromStudents();
    QVERIFY(picker);
    QVERIFY(picker->isVisible());
    QVERIFY(ui::isTopmost(picker));
    QVERIFY(!windows().find<people::StudentsWindow>()->isEnabled());
    QCOMPARE(picker->caller(), windows().find<people::StudentsWindow>());
    QCOMPARE(testing::part<QComboBox>(*picker, "yearBox")->count(), 141);
    QCOMPARE(testing::part<QComboBox>(*picker, "yearBox")->itemText(0), QStringLiteral("1376"));
    QCOMPARE(testing::part<QComboBox>(*picker, "yearBox")->currentText(), QStringLiteral("1446"));
    QCOMPARE(testing::part<QComboBox>(*picker, "monthBox")->currentText(), QStringLiteral("1"));
    // Sunday: day 1 in column 1, today marked on it, cell 0 from 1445/12.
    QCOMPARE(testing::partAt<QPushButton>(*picker, "dayButtons", 1)->text(), QStringLiteral("1"));
    QCOMPARE(picker->backColor(1), QColor(255, 192, 192));
    QCOMPARE(testing::partAt<QPushButton>(*picker, "dayButtons", 0)->text(), QStringLiteral("30"));
    QCOMPARE(picker->backColor(0), QColor(255, 255, 192));
    QCOMPARE(picker->backColor(2), QColor(192, 192, 255));

    // Browsing away and opening again shows the same years, this year chosen.
    picker->showNextYear();
    picker->showNextYear();
    picker->goBack();
    picker = openFromStudents();
    QCOMPARE(testing::part<QComboBox>(*picker, "yearBox")->count(), 141);
    QCOMPARE(testing::part<QComboBox>(*picker, "yearBox")->currentText(), QStringLiteral("1446"));
}

void TestDatePicker::correctionMovesDayOne()
{
    // With +1 the computed first day (Sunday) is really a Saturday, and
    // today is the 2nd.
    storeDayCorrection(1);
    calendar::DatePicker* picker = openFromStudents();
    QCOMPARE(testing::partAt<QPushButton>(*picker, "dayButtons", 0)->text(), QStringLiteral("1"));
    QCOMPARE(testing::partAt<QPushButton>(*picker, "dayButtons", 1)->text(), QStringLiteral("2"));
    QCOMPARE(picker->backColor(1), QColor(255, 192, 192));

    storeDayCorrection(-1);
    picker->showMonth();
    // Today is 1445/12/30 under -1: day 30 of whatever month is shown, here a
    // trailing cell of the 29-day 1446/1 that starts on Monday.
    QCOMPARE(testing::partAt<QPushButton>(*picker, "dayButtons", 2)->text(), QStringLiteral("1"));
    QCOMPARE(testing::partAt<QPushButton>(*picker, "dayButtons", 1)->text(), QStringLiteral("30"));
    QCOMPARE(testing::partAt<QPushButton>(*picker, "dayButtons", 31)->text(), QStringLiteral("1"));
    QCOMPARE(picker->backColor(31), QColor(255, 192, 192));
}

void TestDatePicker::navigationWrapsYear()
{
    calendar::DatePicker* picker = openFromStudents();
    picker->showPreviousMonth();
    QCOMPARE(testing::part<QComboBox>(*picker, "monthBox")->currentText(), QStringLiteral("12"));
    QCOMPARE(testing::part<QComboBox>(*picker, "yearBox")->currentText(), QStringLiteral("1445"));
    QCOMPARE(picker->layout().startColumn, 6); // 1445/12 starts on a Friday
    picker->showNextMonth();
    QCOMPARE(testing::part<QComboBox>(*picker, "monthBox")->currentText(), QStringLiteral("1"));
    QCOMPARE(testing::part<QComboBox>(*picker, "yearBox")->currentText(), QStringLiteral("1446"));
    picker->showPreviousYear();
    QCOMPARE(testing::part<QComboBox>(*picker, "yearBox")->currentText(), QStringLiteral("1445"));
    QCOMPARE(picker->layout().year, 1445);
    // A year outside the list is still shown.
    testing::part<QComboBox>(*picker, "yearBox")->setCurrentIndex(140);
    picker->showNextYear();
    QCOMPARE(testing::part<QComboBox>(*picker, "yearBox")->currentText(), QStringLiteral("1517"));
    QCOMPARE(picker->layout().year, 1517);
    QVERIFY(picker->layout().days >= 29);
}

// The month and year boxes take no typed digit, while the keys that move
// through their lists pick and show the picked month, as a click does.
void TestDatePicker::keysPickMonthAndYear()
{
    calendar::DatePicker* picker = openFromStudents();
    auto* monthBox = testing::part<QComboBox>(*picker, "monthBox");
    auto* yearBox = testing::part<QComboBox>(*picker, "yearBox");
    monthBox->setFocus();
    QTest::keyClicks(monthBox, QStringLiteral("7"));
    QCOMPARE(monthBox->currentText(), QStringLiteral("1"));
    QCOMPARE(picker->layout().month, 1);
    QTest::keyClick(monthBox, Qt::Key_Down);
    QCOMPARE(monthBox->currentText(), QStringLiteral("2"));
    QCOMPARE(picker->layout().month, 2);
    QCOMPARE(picker->layout().year, 1446);
    QTest::keyClick(monthBox, Qt::Key_End);
    QCOMPARE(picker->layout().month, 12);
    QTest::keyClick(yearBox, Qt::Key_Up);
    QCOMPARE(yearBox->currentText(), QStringLiteral("1445"));
    QCOMPARE(picker->layout().year, 1445);
    QCOMPARE(picker->layout().month, 12);
    QCOMPARE(picker->layout().startColumn, 6); // 1445/12 starts on a Friday
}

void TestDatePicker::dayClickWritesIntoCaller()
{
    calendar::DatePicker* picker = openFromStudents("dat_melad");
    auto* students = windows().find<people::StudentsWindow>();
    QTest::mouseClick(testing::partAt<QPushButton>(*picker, "dayButtons", 15), Qt::LeftButton);
    QCOMPARE(studentsBox(students, "dat_melad")->text(), QStringLiteral("1446/01/15"));
    QVERIFY(studentsBox(students, "id_dat")->text().isEmpty());
    QVERIFY(students->isEnabled());
    QVERIFY(!picker->isVisible());
    // Hidden, not unloaded: it keeps its lists for the next opening.
    QCOMPARE(windows().find<calendar::DatePicker>(), picker);
}

void TestDatePicker::leadingCellOfFirstMonth()
{
    calendar::DatePicker* picker = openFromStudents();
    auto* students = windows().find<people::StudentsWindow>();
    picker->pickDay(0);
    QCOMPARE(studentsBox(students, "id_dat")->text(), QStringLiteral("1445/12/30"));
}

void TestDatePicker::weekdayIsHandedWithTheDate()
{
    auto* caller = windows().load<FakeCaller>();
    calendar::DatePicker* picker
        = calendar::DatePicker::openFor(windows(), caller, caller->receiver());
    QVERIFY(!caller->isEnabled());
    picker->pickDay(2 + 7); // second row, Monday's column
    QCOMPARE(caller->received.size(), 1);
    QCOMPARE(caller->received[0].date, QStringLiteral("1446/01/09"));
    QCOMPARE(caller->received[0].weekday, QStringLiteral("الإثنين"));
    QVERIFY(caller->isEnabled());
    QVERIFY(!picker->caller());
    // Once answered, the caller gets nothing more from the picker.
    picker->pickDay(3);
    QCOMPARE(caller->received.size(), 1);
}

void TestDatePicker::secondCallerTakesOverOpenPicker()
{
    calendar::DatePicker* picker = openFromStudents();
    auto* students = windows().find<people::StudentsWindow>();
    auto* caller = windows().load<FakeCaller>();
    QCOMPARE(calendar::DatePicker::openFor(windows(), caller, caller->receiver()), picker);
    // The first caller is not left disabled behind a picker that now serves another.
    QVERIFY(students->isEnabled());
    QVERIFY(!caller->isEnabled());
    picker->pickDay(15);
    QCOMPARE(caller->received.size(), 1);
    QCOMPARE(caller->received[0].date, QStringLiteral("1446/01/15"));
    QVERIFY(studentsBox(students, "id_dat")->text().isEmpty());
    QVERIFY(caller->isEnabled());
    QVERIFY(students->isEnabled());
}

void TestDatePicker::callerClosedMeanwhile()
{
    calendar::DatePicker* picker = openFromStudents();
    windows().unload<people::StudentsWindow>();
    QVERIFY(!picker->caller());
    picker->pickDay(10);
    QVERIFY(!picker->isVisible());
    // Opening the students window again shows an empty box: nothing was kept.
    auto* students = windows().load<people::StudentsWindow>();
    QVERIFY(studentsBox(students, "id_dat")->text().isEmpty());
    QVERIFY(students->isEnabled());

    // Back and the close box with the caller gone do nothing harmful either.
    picker = openFromStudents();
    windows().unload<people::StudentsWindow>();
    picker->goBack();
    picker = openFromStudents();
    windows().unload<people::StudentsWindow>();
    picker->close();
    QVERIFY(!windows().find<calendar::DatePicker>());
}

void TestDatePicker::closeBoxWritesNothing()
{
    calendar::DatePicker* picker = openFromStudents();
    auto* students = windows().find<people::StudentsWindow>();
    picker->close();
    QVERIFY(students->isEnabled());
    QVERIFY(studentsBox(students, "id_dat")->text().isEmpty());
    QVERIFY(!windows().find<calendar::DatePicker>());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The next opening loads a fresh picker.
    QVERIFY(openFromStudents());
}

void TestDatePicker::withoutACallerNothingIsHanded()
{
    int received = 0;
    calendar::DatePicker* picker = calendar::DatePicker::openFor(
        windows(), nullptr, [&](const calendar::PickedDate&) { ++received; });
    QVERIFY(picker && picker->isVisible());
    picker->pickDay(10);
    QCOMPARE(received, 0);
    QVERIFY(!picker->isVisible());
}

// What a person sees of the picker; a picture of it goes to RENDER_DIR when it is set.
void TestDatePicker::monthInSight()
{
    storeDayCorrection(0);
    calendar::setTodayForTests(QDate(2025, 3, 12)); // 1446/09/12, a Wednesday
    calendar::DatePicker* picker = openFromStudents();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    // Saturday's column stands at the right, Friday's at the left.
    QVERIFY(testing::partAt<QLabel>(*picker, "weekdayLabels", 0)->x()
        > testing::partAt<QLabel>(*picker, "weekdayLabels", 6)->x());
    QVERIFY(testing::partAt<QPushButton>(*picker, "dayButtons", 0)->x()
        > testing::partAt<QPushButton>(*picker, "dayButtons", 6)->x());
    // 1446/09/01 is a Saturday: the 12th is the Wednesday of the second week.
    QCOMPARE(testing::partAt<QPushButton>(*picker, "dayButtons", 11)->text(), QStringLiteral("12"));
    QCOMPARE(picker->backColor(11), QColor(255, 192, 192));
    for (int i = 0; i < 42; ++i)
        QVERIFY(picker->rect().contains(
            testing::partAt<QPushButton>(*picker, "dayButtons", i)->geometry()));
    QVERIFY(testing::saveRender(picker, QStringLiteral("date_picker")));
}

// In a right-to-left calendar the days run to the left: the buttons that go
// back stand at the right of their box and point right, those that go
// forward stand at the left and point left.
void TestDatePicker::arrowsPointTheWayTheyMove_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("direction"); // +1 right, -1 left
    QTest::newRow("previous year") << QStringLiteral("previousYear") << 1;
    QTest::newRow("next year") << QStringLiteral("nextYear") << -1;
    QTest::newRow("previous month") << QStringLiteral("previousMonth") << 1;
    QTest::newRow("next month") << QStringLiteral("nextMonth") << -1;
}

void TestDatePicker::arrowsPointTheWayTheyMove()
{
    QFETCH(QString, button);
    QFETCH(int, direction);
    calendar::DatePicker* picker = openFromStudents();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    const QHash<QString, QPair<QPushButton*, QComboBox*>> buttons {
        { QStringLiteral("previousYear"),
            { testing::part<QPushButton>(*picker, "previousYearButton"),
                testing::part<QComboBox>(*picker, "yearBox") } },
        { QStringLiteral("nextYear"),
            { testing::part<QPushButton>(*picker, "nextYearButton"),
                testing::part<QComboBox>(*picker, "yearBox") } },
        { QStringLiteral("previousMonth"),
            { testing::part<QPushButton>(*picker, "previousMonthButton"),
                testing::part<QComboBox>(*picker, "monthBox") } },
        { QStringLiteral("nextMonth"),
            { testing::part<QPushButton>(*picker, "nextMonthButton"),
                testing::part<QComboBox>(*picker, "monthBox") } },
    };
    const auto [arrow, box] = buttons.value(button);
    QCOMPARE(arrow->x() > box->x() ? 1 : -1, direction);
    QCOMPARE(drawnArrowDirection(arrow), direction);
}

QTEST_MAIN(TestDatePicker)
#include "tst_date_picker.moc"
