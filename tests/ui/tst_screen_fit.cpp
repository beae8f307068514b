// How a window takes its place on the screen: centred with the window
// manager's frame counted, once its layout has given it its final size, and
// never larger than the screen's free area holds.

#include "gui/ui/screen_fit.h"
#include "support/laptop_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QWidget>

namespace {

// A window whose layout asks for at least `least`.
std::unique_ptr<QWidget> windowNeeding(const QSize& least)
{
    auto window = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QLabel(QStringLiteral("محتوى"));
    content->setMinimumSize(least);
    layout->addWidget(content);
    return window;
}

QRect freeArea()
{
    return QRect(QPoint(0, 0), testing::kLaptopScreen);
}

} // namespace

class TestScreenFit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void centredWithItsFrameWhenShown_data();
    void centredWithItsFrameWhenShown();
    void centringAShownWindowActsAtOnce();
    void aWindowLargerThanTheScreenKeepsItsTitleBarInReach();
    void placedOnlyAtItsFirstShow();
    void resizeKeepsTheFrameOnTheScreen_data();
    void resizeKeepsTheFrameOnTheScreen();
};

void TestScreenFit::centredWithItsFrameWhenShown_data()
{
    QTest::addColumn<QSize>("asked"); // the size given before the window is shown
    QTest::addColumn<QSize>("least"); // what its layout needs
    QTest::addColumn<QSize>("shown");
    const QSize room = testing::kLaptopScreen.shrunkBy(ui::kFrameAllowance);
    QTest::newRow("as asked") << QSize(500, 300) << QSize(100, 100) << QSize(500, 300);
    // The layout makes the window larger as it is shown, after it was centred.
    QTest::newRow("grown by its layout") << QSize(300, 200) << QSize(700, 400) << QSize(700, 400);
    QTest::newRow("larger than the screen") << QSize(1500, 900) << QSize(100, 100) << room;
    QTest::newRow("only as high as the screen")
        << QSize(900, 760) << QSize(100, 100) << QSize(900, room.height());
}

void TestScreenFit::centredWithItsFrameWhenShown()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, least);
    QFETCH(QSize, shown);
    auto window = windowNeeding(least);
    window->resize(asked);
    ui::centreOnScreen(window.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->size(), shown);
    const QRect framed = ui::framedGeometry(window.get());
    QCOMPARE(framed, window->geometry().marginsAdded(ui::kFrameAllowance));
    QVERIFY(freeArea().contains(framed));
    QVERIFY((framed.center() - freeArea().center()).manhattanLength() <= 1);
}

void TestScreenFit::centringAShownWindowActsAtOnce()
{
    auto window = windowNeeding(QSize(200, 100));
    window->setGeometry(10, 50, 400, 300);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    ui::centreOnScreen(window.get());
    const QRect framed = ui::framedGeometry(window.get());
    QCOMPARE(framed.size(), QSize(400, 300).grownBy(ui::kFrameAllowance));
    QVERIFY((framed.center() - freeArea().center()).manhattanLength() <= 1);
}

void TestScreenFit::aWindowLargerThanTheScreenKeepsItsTitleBarInReach()
{
    auto window = windowNeeding(QSize(1500, 900));
    ui::centreOnScreen(window.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->size(), QSize(1500, 900));
    QCOMPARE(ui::framedGeometry(window.get()).topLeft(), freeArea().topLeft());
}

// A window the user moved stays where he put it when it is hidden and shown
// again (the main window, each time a tool window closes).
void TestScreenFit::placedOnlyAtItsFirstShow()
{
    auto window = windowNeeding(QSize(200, 100));
    window->resize(400, 300);
    ui::centreOnScreen(window.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->move(30, 60);
    const QPoint moved = window->pos();
    window->hide();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->pos(), moved);
}

void TestScreenFit::resizeKeepsTheFrameOnTheScreen_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("given");
    const QSize room = testing::kLaptopScreen.shrunkBy(ui::kFrameAllowance);
    QTest::newRow("fits") << QSize(900, 600) << QSize(900, 600);
    QTest::newRow("too high") << QSize(1071, 746) << QSize(1071, room.height());
    QTest::newRow("too wide and high") << QSize(1400, 800) << room;
}

void TestScreenFit::resizeKeepsTheFrameOnTheScreen()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, given);
    auto window = windowNeeding(QSize(100, 100));
    ui::resizeWithinScreen(window.get(), asked);
    QCOMPARE(window->size(), given);
}

TEST_MAIN_ON_LAPTOP_SCREEN(TestScreenFit)
#include "tst_screen_fit.moc"
