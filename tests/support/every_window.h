#pragma once

// Walking every window of the registry and every view of each: the tests that
// hold a rule over all the program's windows take the windows from the
// registry, so a window added later is checked without touching them.

#include "gui/ui/message.h"
#include "gui/ui/window_registry.h"
#include "support/program_folder.h"

#include <QApplication>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <memory>

namespace testing {

// The school the tests over every window open the windows on: an
// intermediate school, its administrator logged in, its messages caught
// rather than shown. Made once the application is set up.
class EveryWindowSchool
{
public:
    EveryWindowSchool()
    {
        m_folder.exec(
            QStringLiteral("UPDATE optionform SET marhala = ?"), { QStringLiteral("متوسط") });
        m_session = m_folder.session();
    }

    AppSession& session() { return *m_session; }
    ui::WindowRegistry& windows() { return m_session->windows(); }

private:
    ui::MessageHook m_hook;
    ProgramFolder m_folder;
    std::unique_ptr<AppSession> m_session;
};

// The window class a registry key stands for, readable in a test's row name.
inline QByteArray className(const ui::WindowRegistry::Key& key)
{
    int status = 0;
    char* name = abi::__cxa_demangle(key.name(), nullptr, nullptr, &status);
    const QByteArray result = status == 0 ? QByteArray(name) : QByteArray(key.name());
    std::free(name);
    return result;
}

// Each way the window's views can be turned to: every page of every stack and
// tab widget, one at a time.
inline QList<std::function<void()>> viewSwitches(QWidget* window)
{
    QList<std::function<void()>> switches;
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            switches << [tabs, i] { tabs->setCurrentIndex(i); };
    for (QStackedWidget* stack : window->findChildren<QStackedWidget*>()) {
        // A tab widget's own stack is turned through its tabs.
        if (qobject_cast<QTabWidget*>(stack->parentWidget()))
            continue;
        for (int i = 0; i < stack->count(); ++i)
            switches << [stack, i] { stack->setCurrentIndex(i); };
    }
    for (QStackedLayout* stack : window->findChildren<QStackedLayout*>()) {
        if (qobject_cast<QStackedWidget*>(stack->parentWidget()))
            continue;
        for (int i = 0; i < stack->count(); ++i)
            switches << [stack, i] { stack->setCurrentIndex(i); };
    }
    return switches;
}

// One row per registered window, for a test's _data function.
inline void addWindowRows(ui::WindowRegistry& windows)
{
    QTest::addColumn<int>("index");
    const QList<ui::WindowRegistry::Key> keys = windows.registered();
    QVERIFY(keys.size() >= 16);
    for (int i = 0; i < keys.size(); ++i)
        QTest::newRow(className(keys.at(i)).constData()) << i;
}

// Opens registered window `index`, runs `check` on it as it opens and then in
// each of its views (named "<class> view <n>"), and unloads it.
inline void checkEveryView(ui::WindowRegistry& windows, int index,
    const std::function<void(QWidget*, const QString&)>& check)
{
    const ui::WindowRegistry::Key key = windows.registered().at(index);
    QWidget* window = windows.load(key);
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QString name = QString::fromLatin1(window->metaObject()->className());
    check(window, name);
    const auto switches = viewSwitches(window);
    for (int i = 0; i < switches.size() && !QTest::currentTestFailed(); ++i) {
        switches.at(i)();
        QApplication::processEvents();
        check(window, QStringLiteral("%1 view %2").arg(name).arg(i + 1));
    }
    windows.unload(key);
}

} // namespace testing
