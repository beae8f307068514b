// The typed window registry: one instance of each window, opened afresh by
// load and found by type; every window it made goes before the session.

#include "gui/ui/app_session.h"

#include <QCloseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Counts the close steps of every instance, to tell an unload (close steps
// run) from a teardown (none).
class CountingWindow : public QWidget
{
public:
    explicit CountingWindow(db::Session&) { }
    static inline int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        QWidget::closeEvent(event);
    }
};

class CallerWindow : public QWidget
{
public:
    CallerWindow(db::Session&, ui::WindowRegistry& windows)
        : registry(&windows)
    {
    }
    ui::WindowRegistry* registry;
};

class NeverAddedWindow : public QWidget
{
public:
    explicit NeverAddedWindow(db::Session&) { }
};

// Closes itself as the letter windows do (forgotten, deleted later) and reads
// the session when it goes.
class SelfClosingWindow : public QWidget
{
public:
    SelfClosingWindow(db::Session& session, ui::WindowRegistry& windows)
        : m_session(session)
        , m_sessionAlive(&session)
        , m_windows(windows)
    {
    }
    ~SelfClosingWindow() override
    {
        folderSeenAtDestruction = m_sessionAlive ? m_session.programFolder() : QString();
    }
    static inline QString folderSeenAtDestruction;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        m_windows.forget(this);
        deleteLater();
    }

private:
    db::Session& m_session;
    QPointer<db::Session> m_sessionAlive;
    ui::WindowRegistry& m_windows;
};

} // namespace

class TestWindowRegistry : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<ui::AppSession> m_session;
    ui::WindowRegistry* m_windows = nullptr;

private Q_SLOTS:
    void init()
    {
        // The registry needs a session only to hand it to the windows.
        m_session = std::make_unique<ui::AppSession>(m_dir.path());
        m_windows = &m_session->windows();
        m_windows->add<CountingWindow>();
        m_windows->add<CallerWindow>();
        CountingWindow::closes = 0;
    }

    void cleanup()
    {
        m_windows = nullptr;
        m_session.reset();
    }

    void ensureLoadedKeepsTheOneInstance()
    {
        QVERIFY(!m_windows->find<CountingWindow>());
        CountingWindow* first = m_windows->ensureLoaded<CountingWindow>();
        QVERIFY(first);
        QVERIFY(!first->isVisible()); // loaded hidden
        QCOMPARE(m_windows->ensureLoaded<CountingWindow>(), first);
        QCOMPARE(m_windows->find<CountingWindow>(), first);
        QCOMPARE(CountingWindow::closes, 0);
    }

    void loadReplacesTheLoadedInstance()
    {
        QPointer<CountingWindow> first = m_windows->show<CountingWindow>();
        QVERIFY(first && first->isVisible());
        CountingWindow* second = m_windows->load<CountingWindow>();
        QVERIFY(!first); // destroyed
        QCOMPARE(CountingWindow::closes, 1); // after its close steps ran
        QVERIFY(second);
        QVERIFY(!second->isVisible());
        QCOMPARE(m_windows->find<CountingWindow>(), second);
    }

    void windowsAreBuiltWithTheRegistry()
    {
        auto* caller = m_windows->load<CallerWindow>();
        QVERIFY(caller);
        QCOMPARE(caller->registry, m_windows);
    }

    void windowNotAddedIsNeitherLoadedNorFound()
    {
        QVERIFY(!m_windows->has<NeverAddedWindow>());
        QVERIFY(m_windows->has<CountingWindow>());
        QCOMPARE(m_windows->load<NeverAddedWindow>(), nullptr);
        QCOMPARE(m_windows->find<NeverAddedWindow>(), nullptr);
    }

    void forgetLeavesTheWindowToItsOwner()
    {
        auto* window = m_windows->load<CountingWindow>();
        m_windows->forget(window);
        QCOMPARE(m_windows->find<CountingWindow>(), nullptr);
        // Opening afresh no longer touches the forgotten one.
        auto* next = m_windows->load<CountingWindow>();
        QVERIFY(next != window);
        QCOMPARE(CountingWindow::closes, 0);
        delete window;
    }

    // A window that closed itself is no longer the loaded one, yet it still
    // goes before the session when the session ends first: whether the
    // session holds the registry (tests) or the registry owns the session
    // (the program).
    void windowsGoBeforeTheirSession_data()
    {
        QTest::addColumn<bool>("registryOwnsSession");
        QTest::addColumn<bool>("deferredDeleteRan");
        QTest::newRow("session's registry, delete pending") << false << false;
        QTest::newRow("session's registry, window already deleted") << false << true;
        QTest::newRow("registry owning the session, delete pending") << true << false;
    }
    void windowsGoBeforeTheirSession()
    {
        QFETCH(bool, registryOwnsSession);
        QFETCH(bool, deferredDeleteRan);
        std::unique_ptr<ui::AppSession> session;
        std::unique_ptr<ui::WindowRegistry> owner;
        if (registryOwnsSession)
            owner
                = std::make_unique<ui::WindowRegistry>(std::make_unique<db::Session>(m_dir.path()));
        else
            session = std::make_unique<ui::AppSession>(m_dir.path());
        ui::WindowRegistry& windows = owner ? *owner : session->windows();
        windows.add<SelfClosingWindow>();
        QPointer<SelfClosingWindow> window = windows.show<SelfClosingWindow>();
        QVERIFY(window);
        window->close();
        QCOMPARE(windows.find<SelfClosingWindow>(), nullptr);
        QVERIFY(windows.load<SelfClosingWindow>() != window.data());
        if (deferredDeleteRan) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!window);
        }
        QVERIFY(deferredDeleteRan || window);
        SelfClosingWindow::folderSeenAtDestruction.clear();
        owner.reset();
        session.reset();
        QVERIFY(!window);
        QCOMPARE(SelfClosingWindow::folderSeenAtDestruction, m_dir.path());
    }

    void unloadAllLeavesNothingAndRunsNoCloseSteps()
    {
        QPointer<CountingWindow> counting = m_windows->show<CountingWindow>();
        QPointer<CallerWindow> caller = m_windows->load<CallerWindow>();
        m_windows->unloadAll();
        QVERIFY(!counting);
        QVERIFY(!caller);
        QCOMPARE(m_windows->find<CountingWindow>(), nullptr);
        QCOMPARE(m_windows->find<CallerWindow>(), nullptr);
        QCOMPARE(CountingWindow::closes, 0);
        // The windows stay added: they open again.
        QVERIFY(m_windows->load<CountingWindow>());
    }
};

QTEST_MAIN(TestWindowRegistry)
#include "tst_window_registry.moc"
