// Every window of the program, in each of its views and tabs, fits the most
// common school laptop screen, 1366×768 less a 40-pixel panel: none may ask
// for more room than that, nor open larger. The windows are taken from the
// registry, so a window added later is checked without touching this test.

#include "app/application.h"
#include "support/program_folder.h"
#include "support/render_dir.h"
#include "ui/message.h"
#include "ui/window_registry.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <cxxabi.h>

namespace {

const QSize kScreen(1366, 728);

QString describe(const QSize& size)
{
    return QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
}

QByteArray className(const ui::WindowRegistry::Key& key)
{
    int status = 0;
    char* name = abi::__cxa_demangle(key.name(), nullptr, nullptr, &status);
    const QByteArray result = status == 0 ? QByteArray(name) : QByteArray(key.name());
    std::free(name);
    return result;
}

// Each way the window's views can be turned to: every page of every stack and
// tab widget, one at a time.
QList<std::function<void()>> viewSwitches(QWidget* window)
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

    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    std::unique_ptr<ui::MessageHook> m_hook;
};

void TestWindowSizes::initTestCase()
{
    app::setupApplication(*qApp);
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), kScreen);
    m_hook = std::make_unique<ui::MessageHook>();
    m_folder = std::make_unique<testing::ProgramFolder>();
    m_folder->exec(
        QStringLiteral("UPDATE optionform SET marhala = ?"), { QStringLiteral("متوسط") });
    m_session = m_folder->session();
    QCOMPARE(m_session->cur_user_role, QStringLiteral("admin"));
}

void TestWindowSizes::cleanupTestCase()
{
    m_session.reset();
    m_hook.reset();
}

void TestWindowSizes::everyWindowFits_data()
{
    QTest::addColumn<int>("index");
    ui::WindowRegistry& windows = m_session->windows();
    const QList<ui::WindowRegistry::Key> keys = windows.registered();
    QVERIFY(keys.size() >= 16);
    for (int i = 0; i < keys.size(); ++i)
        QTest::newRow(className(keys.at(i)).constData()) << i;
}

void TestWindowSizes::everyWindowFits()
{
    QFETCH(int, index);
    ui::WindowRegistry& windows = m_session->windows();
    const ui::WindowRegistry::Key key = windows.registered().at(index);
    QWidget* window = windows.load(key);
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QString name = QString::fromLatin1(window->metaObject()->className());

    checkFits(window, name);
    // The size it opens with is what the user first sees.
    QVERIFY2(window->width() <= kScreen.width() && window->height() <= kScreen.height(),
        qPrintable(name + QStringLiteral(" opens at ") + describe(window->size())));
    const auto switches = viewSwitches(window);
    for (int i = 0; i < switches.size(); ++i) {
        switches.at(i)();
        QApplication::processEvents();
        checkFits(window, QStringLiteral("%1 view %2").arg(name).arg(i + 1));
        if (QTest::currentTestFailed())
            break;
    }
    // Its close steps may ask a question; the hook answers it.
    windows.unload(key);
}

void TestWindowSizes::checkFits(QWidget* window, const QString& view)
{
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    if (!testing::renderDir().isEmpty()) {
        // As it shows on the screen: maximised when it can grow that far.
        const QSize shown = window->maximumSize().boundedTo(QSize(1366, 768)).expandedTo(least);
        const QSize before = window->size();
        window->resize(shown);
        QApplication::processEvents();
        QVERIFY(testing::saveRender(window,
            QStringLiteral("size_") + QString(view).replace(QLatin1Char(' '), QLatin1Char('_'))));
        window->resize(before);
    }
    QVERIFY2(least.width() <= kScreen.width() && least.height() <= kScreen.height(),
        qPrintable(view + QStringLiteral(" needs at least ") + describe(least)));
}

// The windows open on a screen the size of the laptop's free area, so that
// what they make of the screen they find is checked too.
int main(int argc, char* argv[])
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"laptop\", \"x\": 0, \"y\": 0, "
                              "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                              "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(kScreen.width())
                   .arg(kScreen.height())
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication application(argc, argv);
    TestWindowSizes test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_window_sizes.moc"
