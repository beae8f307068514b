// The dates letters print, read from the letter windows' date boxes: a
// letters date is a "yyyy/mm/dd" date or nothing, printed day first; an
// attendance date is rearranged only when it is such a date.

#include "core/calendar/letter_dates.h"

#include <QTest>

// Both functions are pure text-to-text, so these tests need no database or window.
class TestLetterDates : public QObject
{
    Q_OBJECT

private slots:
    void lettersDate_data();
    void lettersDate();
    void attendanceDateAsTyped_data();
    void attendanceDateAsTyped();
};

void TestLetterDates::lettersDate_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("isDate");
    QTest::addColumn<QString>("printed");
    // The three fields are reversed, so the day comes first: 1434/05/07 prints as 07/05/1434.
    QTest::newRow("date") << "1434/05/07" << true << "07/05/1434";
    // An empty box still counts as a date and prints as empty, while a malformed box gives no
    // value at all.
    QTest::newRow("empty") << "" << true << "";
    // Month and day need two digits each; a short form is refused, not padded.
    QTest::newRow("short") << "1434/5/7" << false << "";
    QTest::newRow("month 13") << "1434/13/01" << false << "";
    QTest::newRow("day 0") << "1434/01/00" << false << "";
    QTest::newRow("letters") << "abcd/ef/gh" << false << "";
}

void TestLetterDates::lettersDate()
{
    QFETCH(QString, box);
    QFETCH(bool, isDate);
    QFETCH(QString, printed);
    const std::optional<QString> date = calendar::lettersDate(box);
    QCOMPARE(date.has_value(), isDate);
    // The printed text is compared only when a value exists, since dereferencing an empty optional
    // would be undefined.
    if (isDate)
        QCOMPARE(*date, printed);
}

void TestLetterDates::attendanceDateAsTyped_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("printed");
    QTest::newRow("a date") << "1445/10/03"
                            << "03/10/1445";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("words") << "الأحد القادم"
                           << "الأحد القادم";
    // Text already in day-first order matches no yyyy/mm/dd pattern, so it is printed exactly as
    // typed.
    QTest::newRow("the letters' order") << "03/10/1445"
                                        << "03/10/1445";
    QTest::newRow("single digits") << "1445/9/7"
                                   << "1445/9/7";
    // Unlike lettersDate, a date that does not exist is neither refused nor rearranged here; the
    // box's text passes through unchanged.
    QTest::newRow("month 13") << "1445/13/01"
                              << "1445/13/01";
    // Words after a date keep the whole box as typed, so only a box that holds nothing but the
    // date is rearranged.
    QTest::newRow("a date and an hour") << "1445/10/03 الساعة 9"
                                        << "1445/10/03 الساعة 9";
}

void TestLetterDates::attendanceDateAsTyped()
{
    QFETCH(QString, box);
    QFETCH(QString, printed);
    QCOMPARE(calendar::attendanceDate(box), printed);
}

QTEST_GUILESS_MAIN(TestLetterDates)
#include "tst_letter_dates.moc"
