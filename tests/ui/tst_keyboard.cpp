// The keyboard layout switch of the data-entry boxes: "a" leaves US English
// for the next layout, "e" goes back to the previous one from anything else.

#include "gui/ui/keyboard.h"

#include <QTest>

// Each row below gives the layout names, the index of the active one and the letter typed, and the
// index `nextLayoutGroup` must return.
class TestKeyboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nextLayoutGroup_data();
    void nextLayoutGroup();
};

void TestKeyboard::nextLayoutGroup_data()
{
    QTest::addColumn<QStringList>("layouts");
    QTest::addColumn<int>("active");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<int>("switchTo"); // -1: nothing changes

    // Most rows use this pair, US English at index 0 and Arabic at 1, so "a" from 0 gives 1 and
    // "e" from 1 gives 0.
    const QStringList pair { QStringLiteral("English (US)"), QStringLiteral("Arabic") };
    QTest::newRow("a from US English") << pair << 0 << "a" << 1;
    QTest::newRow("A works as a") << pair << 0 << "A" << 1;
    QTest::newRow("a from Arabic stays") << pair << 1 << "a" << -1;
    QTest::newRow("e from Arabic") << pair << 1 << "e" << 0;
    QTest::newRow("E works as e") << pair << 1 << "E" << 0;
    QTest::newRow("e from US English stays") << pair << 0 << "e" << -1;
    QTest::newRow("another direction") << pair << 0 << "x" << -1;
    // Only US English counts as the layout "a" leaves, so a UK English layout keeps its place.
    QTest::newRow("a from another English layout stays")
        << QStringList { QStringLiteral("English (UK)"), QStringLiteral("Arabic") } << 0 << "a"
        << -1;
    QTest::newRow("e goes to the previous layout even when not English")
        << QStringList { QStringLiteral("Arabic"), QStringLiteral("French") } << 1 << "e" << 0;
    // From index 0 of three layouts, "e" is expected to give 2, the last one.
    QTest::newRow("e wraps to the last layout") << QStringList { QStringLiteral("Arabic"),
        QStringLiteral("English (US)"), QStringLiteral("French") }
                                                << 0 << "e" << 2;
    // The row expects the name "us" to count as US English, so "a" at index 1 moves to 2.
    QTest::newRow("a takes the next of three")
        << QStringList { QStringLiteral("Arabic"), QStringLiteral("us"), QStringLiteral("French") }
        << 1 << "a" << 2;
    // With a single layout there is no other to switch to, so each letter gives -1.
    QTest::newRow("one layout only, a")
        << QStringList { QStringLiteral("English (US)") } << 0 << "a" << -1;
    QTest::newRow("one layout only, e")
        << QStringList { QStringLiteral("Arabic") } << 0 << "e" << -1;
}

void TestKeyboard::nextLayoutGroup()
{
    QFETCH(QStringList, layouts);
    QFETCH(int, active);
    QFETCH(QString, direction);
    QFETCH(int, switchTo);
    QCOMPARE(ui::nextLayoutGroup(layouts, active, direction), switchTo);
    // Focusing the same box again after the switch changes nothing more.
    if (switchTo >= 0 && direction.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0)
        QCOMPARE(ui::nextLayoutGroup(layouts, switchTo, direction), -1);
}

// The test starts only a QCoreApplication; these rows need no widgets.
QTEST_GUILESS_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
