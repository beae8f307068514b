// Layout of a Hijri month in the date picker: where day 1 falls, the days of
// the neighbouring months around it, the day correction and today's mark.

#include "core/calendar/month_layout.h"

#include <QTest>

using calendar::DayCellKind;
using calendar::HijriDate;

class TestMonthLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layout_data();
    void layout();
    void pickNeighbours_data();
    void pickNeighbours();
    void todayMark();
    void todayBeyondShortMonth();
};

void TestMonthLayout::layout_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("sins");
    QTest::addColumn<int>("column"); // of day 1: 0 Saturday … 6 Friday
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("previousDays");

    // First days from the official table, one month per weekday.
    QTest::newRow("Saturday 1445/7") << 1445 << 7 << 0 << 0 << 29 << 30;
    QTest::newRow("Sunday 1446/1 (previous month in 1445)") << 1446 << 1 << 0 << 1 << 29 << 30;
    QTest::newRow("Monday 1446/2") << 1446 << 2 << 0 << 2 << 30 << 29;
    QTest::newRow("Tuesday 1446/11") << 1446 << 11 << 0 << 3 << 29 << 30;
    QTest::newRow("Wednesday 1445/10") << 1445 << 10 << 0 << 4 << 29 << 30;
    QTest::newRow("Thursday 1445/6") << 1445 << 6 << 0 << 5 << 30 << 29;
    QTest::newRow("Friday 1445/12 (next month in 1446)") << 1445 << 12 << 0 << 6 << 30 << 29;

    // A positive correction moves day 1 to the earlier weekday, a negative one
    // to the later, wrapping around the week.
    QTest::newRow("Sunday +1 lands on Saturday") << 1446 << 1 << 1 << 0 << 29 << 30;
    QTest::newRow("Saturday +1 wraps to Friday") << 1445 << 7 << 1 << 6 << 29 << 30;
    QTest::newRow("Wednesday +3") << 1445 << 10 << 3 << 1 << 29 << 30;
    QTest::newRow("Friday -1 wraps to Saturday") << 1445 << 12 << -1 << 0 << 30 << 29;
    QTest::newRow("Monday -1") << 1446 << 2 << -1 << 3 << 30 << 29;
    QTest::newRow("Tuesday -6") << 1446 << 11 << -6 << 2 << 29 << 30;
    QTest::newRow("a correction outside -6..6 leaves it") << 1446 << 2 << 9 << 2 << 30 << 29;
}

void TestMonthLayout::layout()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, sins);
    QFETCH(int, column);
    QFETCH(int, days);
    QFETCH(int, previousDays);

    const auto l = calendar::layoutMonth(year, month, sins, 0);
    QCOMPARE(l.startColumn, column);
    QCOMPARE(l.days, days);
    QCOMPARE(l.previousDays, previousDays);

    QCOMPARE(l.cells[column].day, 1);
    QCOMPARE(l.cells[column].kind, DayCellKind::Shown);
    QCOMPARE(l.cells[column + days - 1].day, days);
    QCOMPARE(l.cells[column + days - 1].kind, DayCellKind::Shown);
    // Leading cells end with the previous month's last day.
    if (column > 0) {
        QCOMPARE(l.cells[column - 1].day, previousDays);
        QCOMPARE(l.cells[0].day, previousDays - column + 1);
        QCOMPARE(l.cells[0].kind, DayCellKind::Other);
    }
    // Trailing cells count the next month from 1 to the last button.
    QCOMPARE(l.cells[column + days].day, 1);
    QCOMPARE(l.cells[column + days].kind, DayCellKind::Other);
    QCOMPARE(l.cells[41].day, 42 - column - days);
    QCOMPARE(l.todayCell, -1);
}

void TestMonthLayout::pickNeighbours_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("picked");

    // 1446/1 starts on Sunday (column 1): cell 0 is the last day of 1445/12.
    QTest::newRow("leading cell, previous year") << 1446 << 1 << 0 << "1445/12/30";
    QTest::newRow("day of the shown month") << 1446 << 1 << 15 << "1446/01/15";
    QTest::newRow("trailing cell") << 1446 << 1 << 30 << "1446/02/01";
    // 1445/12 starts on Friday (column 6), 30 days: cell 36 is 1446/1/1.
    QTest::newRow("trailing cell, next year") << 1445 << 12 << 36 << "1446/01/01";
    QTest::newRow("leading cell") << 1445 << 12 << 5 << "1445/11/29";
}

void TestMonthLayout::pickNeighbours()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, cell);
    QFETCH(QString, picked);
    const auto l = calendar::layoutMonth(year, month, 0, 0);
    const auto date = calendar::pickedDate(l, cell);
    QVERIFY(date.has_value());
    QCOMPARE(calendar::HijriCalendar::format(*date), picked);
}

void TestMonthLayout::todayMark()
{
    // Today the 10th: 1446/2 starts in column 2, so cell 11 is marked.
    const auto l = calendar::layoutMonth(1446, 2, 0, 10);
    QCOMPARE(l.todayCell, 11);
    QCOMPARE(l.cells[11].kind, DayCellKind::Today);
    QCOMPARE(l.cells[11].day, 10);
    QVERIFY(l.todayInShownMonth);
    QCOMPARE(calendar::HijriCalendar::format(*calendar::pickedDate(l, 11)), "1446/02/10");
    QCOMPARE(calendar::dayCellColour(DayCellKind::Today), QColor(255, 192, 192));
}

void TestMonthLayout::todayBeyondShortMonth()
{
    // Today the 30th shown in a 29-day month: the mark falls on the first
    // trailing cell, and a click there picks the next month's first day.
    const auto l = calendar::layoutMonth(1446, 1, 0, 30);
    QCOMPARE(l.todayCell, 30);
    QCOMPARE(l.cells[30].kind, DayCellKind::Today);
    QVERIFY(!l.todayInShownMonth);
    QCOMPARE(calendar::HijriCalendar::format(*calendar::pickedDate(l, 30)), "1446/02/01");
}

QTEST_GUILESS_MAIN(TestMonthLayout)
#include "tst_month_layout.moc"
