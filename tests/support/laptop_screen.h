#pragma once
// Tests of what a window looks like on the most common school laptop screen:
// 1366×768 less a 40-pixel panel, the free area the windows find there.

#include <QApplication>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

namespace testing {

inline const QSize kLaptopScreen(1366, 728);

// Runs `test` on an offscreen screen of kLaptopScreen's size.
template <typename Test> int runOnLaptopScreen(int argc, char* argv[], const char* sourceFile)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"laptop\", \"x\": 0, \"y\": 0, "
                              "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                              "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(kLaptopScreen.width())
                   .arg(kLaptopScreen.height())
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication application(argc, argv);
    Test test;
    QTest::setMainSourcePath(sourceFile);
    return QTest::qExec(&test, argc, argv);
}

} // namespace testing

// QTEST_MAIN on the laptop's screen.
#define TEST_MAIN_ON_LAPTOP_SCREEN(TestObject)                                                     \
    int main(int argc, char* argv[])                                                               \
    {                                                                                              \
        return testing::runOnLaptopScreen<TestObject>(argc, argv, __FILE__);                       \
    }
