// Every window of the program, in each of its views and tabs, fits the most
// common school laptop screen, 1366×768 less a 40-pixel panel, with the
// window manager's frame around it: none may ask for more room than that,
// nor open larger, and each opens centred. Offscreen there is no frame, so
// the frame counted is the allowance the windows count until they know the
// real one. The windows are taken from the registry, so a window added later
// is checked without touching this test.

#include "gui/app/application.h"
#include "gui/ui/screen_fit.h"
#include "gui/ui/window_registry.h"
#include "support/every_window.h"
#include "support/laptop_screen.h"
#include "support/render_dir.h"

#include <QApplication>
#include <QScreen>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

namespace {

const QSize kScreen = testing::kLaptopScreen;

QString describe(const QSize& size)
{
    return QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
}

QString describe(const QRect& rect)
{
    return QStringLiteral("%1,%2 ").arg(rect.x()).arg(rect.y()) + describe(rect.size());
}

} // namespace

class TestWindowSizes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyWindowFits_data();
    void everyWindowFits();

private:
    void checkFits(QWidget* window, const QString& view);
    void checkOnScreen(QWidget* window, const QString& view);

    std::unique_ptr<testing::EveryWindowSchool> m_school;
};

void TestWindowSizes::initTestCase()
{
    app::setupApplication(*qApp);
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), kScreen);
    m_school = std::make_unique<testing::EveryWindowSchool>();
    QCOMPARE(m_school->session().user().role, QStringLiteral("admin"));
}

void TestWindowSizes::cleanupTestCase()
{
    m_school.reset();
}

void TestWindowSizes::everyWindowFits_data()
{
    testing::addWindowRows(m_school->windows());
}

void TestWindowSizes::everyWindowFits()
{
    QFETCH(int, index);
    testing::checkEveryView(
        m_school->windows(), index, [this](QWidget* window, const QString& view) {
            checkFits(window, view);
            checkOnScreen(window, view);
            // The place and size it opens with are what the user first sees.
            if (view != QString::fromLatin1(window->metaObject()->className()))
                return;
            const QRect opened = ui::framedGeometry(window);
            QVERIFY2(
                (opened.center() - QRect(QPoint(0, 0), kScreen).center()).manhattanLength() <= 1,
                qPrintable(view + QStringLiteral(" opens off centre at ") + describe(opened)));
            if (!testing::renderDir().isEmpty())
                QVERIFY(testing::saveRender(window, QStringLiteral("size_") + view));
        });
}

// The least the window lets itself be made still fits with its frame.
void TestWindowSizes::checkFits(QWidget* window, const QString& view)
{
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    const QSize framed = least.grownBy(ui::kFrameAllowance);
    QVERIFY2(framed.width() <= kScreen.width() && framed.height() <= kScreen.height(),
        qPrintable(view + QStringLiteral(" needs at least ") + describe(least)
            + QStringLiteral(", with its frame ") + describe(framed)));
}

// The window, frame included, lies within the screen's free area.
void TestWindowSizes::checkOnScreen(QWidget* window, const QString& view)
{
    // A window without a title bar (the progress of a job) has no frame.
    QCOMPARE(ui::frameMargins(window),
        window->windowFlags().testFlag(Qt::FramelessWindowHint) ? QMargins() : ui::kFrameAllowance);
    const QRect framed = ui::framedGeometry(window);
    QVERIFY2(QRect(QPoint(0, 0), kScreen).contains(framed),
        qPrintable(view + QStringLiteral(" lies at ") + describe(framed)));
}

// The windows open on a screen the size of the laptop's free area, so that
// what they make of the screen they find is checked too.
TEST_MAIN_ON_LAPTOP_SCREEN(TestWindowSizes)
#include "tst_window_sizes.moc"
