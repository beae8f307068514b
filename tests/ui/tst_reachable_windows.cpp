// The windows that are left only through their own buttons (login, users,
// Hijri date correction, progress, instructions) ask the window manager for
// no title-bar boxes, and the progress window for no title bar at all. Where
// a window manager draws the boxes all the same (Openbox draws them on every
// window with a title), each box does what it says: the close does what the
// window's own way out does, a minimise minimises. The progress of a job,
// which no box can stop, stays in sight: minimised all the same (a key of
// the desktop) it comes back at once, and a close changes nothing.

#include "gui/app/application.h"
#include "gui/app/instructions_window.h"
#include "gui/app/login_window.h"
#include "gui/app/main_window.h"
#include "gui/calendar/date_correction_window.h"
#include "gui/ui/buttonless_window.h"
#include "gui/ui/message.h"
#include "gui/ui/progress_window.h"
#include "gui/ui/window_registry.h"
#include "gui/users/users_window.h"
#include "support/program_folder.h"
#include "support/window_manager_close.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using Loader = std::function<QWidget*(ui::WindowRegistry&)>;
Q_DECLARE_METATYPE(Loader)

namespace {

QWidget* loadLogin(ui::WindowRegistry& w)
{
    return w.load<app::LoginWindow>();
}
QWidget* loadUsers(ui::WindowRegistry& w)
{
    return w.load<users::UsersWindow>();
}
QWidget* loadDateCorrection(ui::WindowRegistry& w)
{
    return w.load<calendar::DateCorrectionWindow>();
}
QWidget* loadProgress(ui::WindowRegistry& w)
{
    return w.load<ui::ProgressWindow>();
}
QWidget* loadInstructions(ui::WindowRegistry& w)
{
    return w.load<app::InstructionsWindow>();
}

} // namespace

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

    void init() { m_hook->clear(); }
    void cleanup() { m_session->windows().unloadAll(); }

    void cleanupTestCase()
    {
        m_session.reset();
        m_hook.reset();
    }

    void asksForNoBoxes_data()
    {
        QTest::addColumn<Loader>("load");
        QTest::addColumn<bool>("titled");
        QTest::newRow("login") << Loader(loadLogin) << true;
        QTest::newRow("users") << Loader(loadUsers) << true;
        QTest::newRow("date correction") << Loader(loadDateCorrection) << true;
        QTest::newRow("instructions") << Loader(loadInstructions) << true;
        QTest::newRow("progress") << Loader(loadProgress) << false;
    }

    void asksForNoBoxes()
    {
        QFETCH(Loader, load);
        QFETCH(bool, titled);
        QWidget* window = load(m_session->windows());
        QVERIFY(window);
        const Qt::WindowFlags flags = window->windowFlags();
        QCOMPARE(flags.testFlag(Qt::FramelessWindowHint), !titled);
        if (titled) {
            QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
            QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        }
        for (Qt::WindowType box : { Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                 Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint })
            QVERIFY2(!flags.testFlag(box), qPrintable(QString::number(box, 16)));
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

    // A minimise box drawn all the same minimises: the window waits in the
    // window list and Alt+Tab. Only the progress comes back at once.
    void minimiseDoesWhatItSays_data()
    {
        QTest::addColumn<Loader>("load");
        QTest::addColumn<bool>("comesBack");
        QTest::newRow("login") << Loader(loadLogin) << false;
        QTest::newRow("users") << Loader(loadUsers) << false;
        QTest::newRow("date correction") << Loader(loadDateCorrection) << false;
        QTest::newRow("instructions") << Loader(loadInstructions) << false;
        QTest::newRow("progress") << Loader(loadProgress) << true;
    }

    void minimiseDoesWhatItSays()
    {
        QFETCH(Loader, load);
        QFETCH(bool, comesBack);
        QWidget* window = load(m_session->windows());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->setWindowState(Qt::WindowMinimized);
        if (comesBack) {
            QTRY_VERIFY(!window->isMinimized());
            QVERIFY(window->isVisible());
            QVERIFY(QTest::qWaitForWindowExposed(window));
            // A second minimise is undone as the first.
            window->showMinimized();
            QTRY_VERIFY(!window->isMinimized());
        } else {
            QTest::qWait(50);
            QVERIFY(window->isMinimized());
            window->showNormal();
        }
        QVERIFY(window->isVisible());
        window->hide();
    }

    // What the program hides while it is minimised stays hidden: only the
    // user's minimise is undone, never the program's own hiding.
    void hiddenWhileMinimisedStaysHidden()
    {
        auto* window = m_session->windows().load<ui::ProgressWindow>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->setWindowState(Qt::WindowMinimized);
        window->hide();
        QTest::qWait(50);
        QVERIFY(!window->isVisible());
    }

    // The close box a window manager draws all the same (or Alt+F4) leaves
    // each titled window as its own button does. The users window's own
    // cases (a refusal, an account being typed) are in its test.
    void closeDoesWhatTheOwnButtonDoes_data()
    {
        QTest::addColumn<Loader>("load");
        QTest::newRow("date correction: back to the main window") << Loader(loadDateCorrection);
        QTest::newRow("instructions: read, back to the main window") << Loader(loadInstructions);
        QTest::newRow("users: back to the main window") << Loader(loadUsers);
    }

    void closeDoesWhatTheOwnButtonDoes()
    {
        QFETCH(Loader, load);
        auto* main = m_session->windows().load<app::MainWindow>();
        QVERIFY(main);
        main->hide();
        main->setEnabled(false);
        QWidget* window = load(m_session->windows());
        window->show();
        testing::closeFromWindowManager(window);
        QVERIFY(!window->isVisible());
        QVERIFY(main->isVisible());
        if (qobject_cast<app::InstructionsWindow*>(window))
            QVERIFY(main->isEnabled());
        QVERIFY(m_hook->shown().isEmpty());
    }

    // The login window's close ends the program, as "خروج" does.
    void loginCloseEndsTheProgram()
    {
        auto* login = m_session->windows().load<app::LoginWindow>();
        login->show();
        QSignalSpy exit(login, &app::LoginWindow::exitRequested);
        testing::closeFromWindowManager(login);
        QCOMPARE(exit.size(), 1);
    }

    // The progress window has no close box; a close from the keys of the
    // window manager leaves the job's progress in sight and its caller
    // waiting.
    void progressStaysThroughItsJob()
    {
        QWidget caller;
        caller.show();
        auto* progress = ui::ProgressWindow::instance(m_session->windows());
        progress->beginJob(QStringLiteral("استيراد النتائج"), 3, &caller);
        QVERIFY(!testing::closeFromWindowManager(progress));
        QVERIFY(progress->isVisible());
        QVERIFY(!caller.isEnabled());
        progress->endJob();
        QVERIFY(caller.isEnabled());
    }

private:
    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    std::unique_ptr<ui::MessageHook> m_hook;
};

QTEST_MAIN(TestReachableWindows)
#include "tst_reachable_windows.moc"
