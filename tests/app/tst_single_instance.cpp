// One program per program folder: while a program holds the folder, a second
// start is told plainly that the program is already open; a program that
// ends, normally or by a crash, leaves the folder free for the next start.
//
// The other program is this test executable started again with
// HOLD_PROGRAM_FOLDER set: it takes the folder's lock as the program does,
// says "held" and keeps the lock until its input closes.

#include "gui/app/application.h"
#include "gui/app/instance_lock.h"
#include "gui/ui/message.h"

#include <QApplication>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <string>
#include <sys/file.h>

namespace {

constexpr const char* kHoldVariable = "HOLD_PROGRAM_FOLDER";

int holdProgramFolder(int argc, char** argv)
{
    QApplication application(argc, argv);
    const auto lock = app::lockProgramFolder(qEnvironmentVariable(kHoldVariable));
    if (!lock)
        return 2;
    std::puts("held");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) { }
    return 0;
}

// Another program on the folder, as a child process.
class OtherProgram
{
public:
    explicit OtherProgram(const QString& folder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kHoldVariable), folder);
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~OtherProgram()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool holdsTheFolder()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(10000))
                return false;
        return m_process.readLine().trimmed() == "held";
    }
    bool endNormally()
    {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(10000) && m_process.exitCode() == 0;
    }
    bool crash()
    {
        m_process.kill();
        return m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void secondStartIsToldTheProgramIsOpen_data();
    void secondStartIsToldTheProgramIsOpen();
    void otherFolderIsFree();
    void lockFileNamingNoProgram_data();
    void lockFileNamingNoProgram();
};

void TestSingleInstance::secondStartIsToldTheProgramIsOpen_data()
{
    QTest::addColumn<bool>("crash");
    QTest::newRow("first program ends normally") << false;
    QTest::newRow("first program crashes") << true;
}

void TestSingleInstance::secondStartIsToldTheProgramIsOpen()
{
    QFETCH(bool, crash);
    QTemporaryDir folder;
    OtherProgram first(folder.path());
    QVERIFY(first.holdsTheFolder());
    {
        // However long the first program has been open.
        QFile lockFile(app::instanceLockPath(folder.path()));
        QVERIFY(lockFile.open(QIODevice::ReadOnly));
        QVERIFY(lockFile.setFileTime(
            QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }

    {
        ui::MessageHook hook;
        QVERIFY(!app::lockProgramFolder(folder.path()));
        QCOMPARE(hook.texts(), QStringList { app::alreadyOpenMessage() });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::Ok);
    }

    if (crash) {
        QVERIFY(first.crash());
        // The crashed program could not remove its lock file.
        QVERIFY(QFileInfo::exists(app::instanceLockPath(folder.path())));
    } else {
        QVERIFY(first.endNormally());
        QVERIFY(!QFileInfo::exists(app::instanceLockPath(folder.path())));
    }
    ui::MessageHook hook;
    const auto lock = app::lockProgramFolder(folder.path());
    QVERIFY(lock);
    QVERIFY(hook.shown().isEmpty());
}

void TestSingleInstance::otherFolderIsFree()
{
    QTemporaryDir folder;
    QTemporaryDir other;
    OtherProgram first(folder.path());
    QVERIFY(first.holdsTheFolder());
    ui::MessageHook hook;
    QVERIFY(app::lockProgramFolder(other.path()));
    QVERIFY(hook.shown().isEmpty());
}

// A program stopped between making its lock file and writing its name in it
// leaves the file empty: taken over by the next start, unless a program
// still holds it.
void TestSingleInstance::lockFileNamingNoProgram_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("left by a program that was stopped") << false;
    QTest::newRow("held by a program still writing its name") << true;
}

void TestSingleInstance::lockFileNamingNoProgram()
{
    QFETCH(bool, held);
    QTemporaryDir folder;
    const QString path = app::instanceLockPath(folder.path());
    QFile empty(path);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    QVERIFY(empty.setFileTime(
        QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    if (held)
        QCOMPARE(::flock(empty.handle(), LOCK_EX | LOCK_NB), 0);

    ui::MessageHook hook;
    const auto lock = app::lockProgramFolder(folder.path());
    QCOMPARE(bool(lock), !held);
    QCOMPARE(hook.texts(), held ? QStringList { app::alreadyOpenMessage() } : QStringList());
    if (!held) {
        qint64 pid = 0;
        QString host, name;
        QVERIFY(lock->getLockInfo(&pid, &host, &name));
        QCOMPARE(pid, QCoreApplication::applicationPid());
    }
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kHoldVariable))
        return holdProgramFolder(argc, argv);
    QApplication application(argc, argv);
    app::setupApplication(application);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_single_instance.moc"
