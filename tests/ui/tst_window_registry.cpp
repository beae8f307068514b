// The typed window registry: one instance of each window, opened afresh by
// load and found by type.

#include "db/session.h"
#include "ui/window_registry.h"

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

} // namespace

class TestWindowRegistry : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<db::Session> m_session;
    std::unique_ptr<ui::WindowRegistry> m_windows;

private Q_SLOTS:
    void init()
    {
        // The registry needs a session only to hand it to the windows.
        m_session = std::make_unique<db::Session>(m_dir.path());
        m_windows = std::make_unique<ui::WindowRegistry>(*m_session);
        m_windows->add<CountingWindow>();
        m_windows->add<CallerWindow>();
        CountingWindow::closes = 0;
    }

    void cleanup()
    {
        m_windows.reset();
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
        QCOMPARE(caller->registry, m_windows.get());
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
