/*
 * Checks the Hijri calendar against fixed dates: Gregorian dates convert to "yyyy/mm/dd" Hijri
 * text and back to the same day, month lengths and weekdays come out as expected, and parse
 * accepts only well-formed dates that exist. The `_data` functions supply rows that the test
 * function of the same name fetches with QFETCH. The last two tests open a fresh ProgramFolder,
 * set the `sins` correction in `optionform` and then read the session's Hijri today. Today is
 * fixed at 2026-02-18, which is 1 Ramadan 1447, so each expected text is that day moved by the
 * correction.
 */
#include "core/calendar/hijri_calendar.h"
#include "support/program_folder.h"

#include <QTest>

using calendar::HijriCalendar;
using calendar::HijriDate;

class TestHijriCalendar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void conversions_data()
    {
        QTest::addColumn<QDate>("gregorian");
        QTest::addColumn<QString>("hijri");
        QTest::newRow("first day of the table") << QDate(1945, 12, 5) << "1365/01/01";
        QTest::newRow("1 Ramadan 1447") << QDate(2026, 2, 18) << "1447/09/01";
        QTest::newRow("last of Sha'ban 1447") << QDate(2026, 2, 17) << "1447/08/29";
        QTest::newRow("new year 1448") << QDate(2026, 6, 16) << "1448/01/01";
        QTest::newRow("last day of the table") << QDate(2077, 11, 16) << "1500/12/30";
        // This row lies before the first day of the table (1945-12-05), so it checks conversion
        // outside the table's range, both ways.
        QTest::newRow("before the table (ICU)") << QDate(1940, 1, 1) << "1358/11/21";
    }

    void conversions()
    {
        QFETCH(QDate, gregorian);
        QFETCH(QString, hijri);
        const HijriDate date = HijriCalendar::fromGregorian(gregorian);
        QCOMPARE(HijriCalendar::format(date), hijri);
        // The round trip must give back the same Gregorian day, so the two directions cannot drift
        // apart.
        QCOMPARE(HijriCalendar::toGregorian(date), gregorian);
    }

    void monthLengthsComeFromTheTable()
    {
        QCOMPARE(HijriCalendar::monthLength(1447, 8), 29);
        QCOMPARE(HijriCalendar::monthLength(1447, 9), 30);
        QCOMPARE(HijriCalendar::monthLength(1448, 1), 29);
        // Sha'ban 1447 has only 29 days, so asking for day 30 gives an invalid QDate rather than
        // rolling over into Ramadan.
        QVERIFY(!HijriCalendar::toGregorian({ 1447, 8, 30 }).isValid());
        QCOMPARE(HijriCalendar::weekday({ 1447, 9, 1 }), 3); // a Wednesday
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("good") << "1447/09/30" << true;
        QTest::newRow("day beyond month") << "1447/08/30" << false;
        QTest::newRow("month 13") << "1447/13/01" << false;
        QTest::newRow("single digits") << "1447/9/1" << false;
        QTest::newRow("dashes") << "1447-09-01" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("trailing blank") << "1447/09/01 " << false;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(HijriCalendar::parse(text).has_value(), valid);
    }

    void hijriTodayAddsTheCorrection_data()
    {
        QTest::addColumn<int>("sins");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << 0 << int(calendar::CalendarKind::Hijri) << "1447/09/01";
        // A correction of -1 from 1447/09/01 crosses into the 29-day Sha'ban, giving its last day,
        // 29.
        QTest::newRow("back into Sha'ban")
            << -1 << int(calendar::CalendarKind::Hijri) << "1447/08/29";
        QTest::newRow("forward six") << 6 << int(calendar::CalendarKind::Hijri) << "1447/09/07";
        // Under the Gregorian calendar kind the correction still applies: three days back from
        // 1447/09/01 gives 08/29, 08/28, then 08/27.
        QTest::newRow("hijri under the gregorian calendar")
            << -3 << int(calendar::CalendarKind::Gregorian) << "1447/08/27";
    }

    void hijriTodayAddsTheCorrection()
    {
        QFETCH(int, sins);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        calendar::setTodayForTests(QDate(2026, 2, 18));
        // Each row gets its own program folder, so one row's correction never reaches the next.
        testing::ProgramFolder folder;
        folder.exec("UPDATE optionform SET sins = ?", { sins });
        // The session is opened only after the correction is written, so the correction is already
        // in the table when the session starts.
        auto session = folder.session();
        session->setCalendarKind(calendar::CalendarKind(kind));
        QCOMPARE(session->hijriToday(), expected);
        // Clearing the fixed day lets later test functions see the real date again.
        calendar::setTodayForTests({});
    }

    void hijriTodayIsEmptyWithoutACorrection()
    {
        testing::ProgramFolder folder;
        // A NULL correction is not treated as zero: the session then gives no Hijri today at all.
        folder.exec("UPDATE optionform SET sins = NULL");
        auto session = folder.session();
        QCOMPARE(session->hijriToday(), QString());
    }
};

QTEST_GUILESS_MAIN(TestHijriCalendar)
#include "tst_hijri_calendar.moc"
