// The windows that are left only through their own buttons (login, users,
// Hijri date correction, progress, instructions) ask the window manager for
// no title-bar boxes, and one that is minimised all the same (a window
// manager that draws the boxes anyway, a key of the desktop) comes back at
// once: the user is never left with nothing to reach.

#include "gui/app/application.h"
#include "gui/app/instructions_window.h"
#include "gui/app/login_window.h"
#include "gui/calendar/date_correction_window.h"
#include "gui/ui/buttonless_window.h"
#include "gui/ui/message.h"
#include "gui/ui/progress_window.h"
#include "gui/ui/window_registry.h"
#include "gui/users/users_window.h"
#include "support/program_folder.h"

#include <QApplication>
#include <QTest>

#include <functional>

using Loader = std::function<QWidget*(ui::WindowRegistry&)>;
Q_DECLARE_METATYPE(Loader)

class TestReachableWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        app::setupApplication(*qApp);
        m_hook = std::make_unique<ui::MessageHook>();
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_session = m_folder->session();
    }

    void cleanupTestCase()
    {
        m_session.reset();
        m_hook.reset();
    }

    void minimisedWindowComesBack_data()
    {
        QTest::addColumn<Loader>("load");
        QTest::newRow("login") << Loader(
            [](ui::WindowRegistry& w) -> QWidget* { return w.load<app::LoginWindow>(); });
        QTest::newRow("users") << Loader(
            [](ui::WindowRegistry& w) -> QWidget* { return w.load<users::UsersWindow>(); });
        QTest::newRow("date correction") << Loader([](ui::WindowRegistry& w) -> QWidget* {
            return w.load<calendar::DateCorrectionWindow>();
        });
        QTest::newRow("progress") << Loader(
            [](ui::WindowRegistry& w) -> QWidget* { return w.load<ui::ProgressWindow>(); });
        QTest::newRow("instructions") << Loader(
            [](ui::WindowRegistry& w) -> QWidget* { return w.load<app::InstructionsWindow>(); });
    }

    void minimisedWindowComesBack()
    {
        QFETCH(Loader, load);
        QWidget* window = load(m_session->windows());
        QVERIFY(window);
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        for (Qt::WindowType box : { Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                 Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint })
            QVERIFY2(!flags.testFlag(box), qPrintable(QString::number(box, 16)));

        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(!window->isMinimized());
        QVERIFY(window->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // A second minimise is undone as the first.
        window->showMinimized();
        QTRY_VERIFY(!window->isMinimized());
        QVERIFY(window->isVisible());
        window->hide();
    }

    // The request to an X11 window manager names both halves of the Motif
    // hints: the functions (moving and resizing, nothing else) and the
    // decorations (a title and a border, without the window menu or boxes).
    // The bits are those of the Motif convention the window managers read.
    void motifHintsAskForNoBoxes()
    {
        enum : long
        {
            hintFunctions = 1,
            hintDecorations = 2,
            allBit = 1, // in either field, inverts its meaning
            functionResize = 2,
            functionMove = 4,
            functionMinimise = 8,
            functionMaximise = 16,
            functionClose = 32,
            decorationBorder = 2,
            decorationTitle = 8,
            decorationMenu = 16,
            decorationMinimise = 32,
            decorationMaximise = 64,
        };
        const std::array<long, 5> hints = ui::buttonlessMotifHints();
        QCOMPARE(hints[0], long(hintFunctions | hintDecorations));

        const long functions = hints[1];
        QCOMPARE(functions & (functionMove | functionResize), long(functionMove | functionResize));
        QCOMPARE(functions & (allBit | functionMinimise | functionMaximise | functionClose), 0L);

        const long decorations = hints[2];
        QCOMPARE(decorations & (decorationTitle | decorationBorder),
            long(decorationTitle | decorationBorder));
        QCOMPARE(
            decorations & (allBit | decorationMenu | decorationMinimise | decorationMaximise), 0L);
    }

    // What the program hides while it is minimised stays hidden: only the
    // user's minimise is undone, never the program's own hiding.
    void hiddenWhileMinimisedStaysHidden()
    {
        auto* window = m_session->windows().load<calendar::DateCorrectionWindow>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->setWindowState(Qt::WindowMinimized);
        window->hide();
        QTest::qWait(50);
        QVERIFY(!window->isVisible());
    }

private:
    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    std::unique_ptr<ui::MessageHook> m_hook;
};

QTEST_MAIN(TestReachableWindows)
#include "tst_reachable_windows.moc"
