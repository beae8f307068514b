// One program per program folder: while a program holds the folder, a second
// start is told plainly that the program is already open; a program that
// ends, normally or by a crash, leaves the folder free for the next start.
//
// The other program is this test executable started again with
// HOLD_PROGRAM_FOLDER set: it takes the folder's lock and the guard of the
// school's data as the program does, says "held" and keeps both until its
// input closes.
//
// One program at a time works on the school's data, wherever it is reached
// from: a program whose data_folder leads to data another program has open
// is told which program folder has it, and a start that finds a backup half
// put back finishes putting it back first.

#include "gui/app/application.h"
#include "gui/app/instance_lock.h"
#include "gui/app/school_data_guard.h"
#include "gui/ui/message.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <iostream>
#include <string>
#include <sys/file.h>

namespace {

constexpr const char* kHoldVariable = "HOLD_PROGRAM_FOLDER";

int holdProgramFolder(int argc, char** argv)
{
    // Named as the program names itself, which is not its executable's name.
    QApplication::setApplicationName(QStringLiteral("vardelio"));
    QApplication application(argc, argv);
    const auto lock = app::lockProgramFolder(qEnvironmentVariable(kHoldVariable));
    if (!lock)
        return 2;
    const auto data = app::guardSchoolData(qEnvironmentVariable(kHoldVariable));
    if (!data)
        return 3;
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
    void secondProgramOnTheSameDataIsTold();
    void dataThatCannotBeOpenedIsTold_data();
    void dataThatCannotBeOpenedIsTold();
    void startFinishesACutOffRestore();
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
        const auto holder = program_folder::DataGuard::holderOfFile(path.toStdString());
        QVERIFY(holder && holder->known);
        QCOMPARE(holder->pid, QCoreApplication::applicationPid());
        QCOMPARE(holder->work, program_folder::Work::Program);
    }
}

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Two program folders whose data_folder leads to one folder (the data on a
// shared disk, two staff accounts): the second program is told that the
// program is open on the same data, and from which program folder.
void TestSingleInstance::secondProgramOnTheSameDataIsTold()
{
    QTemporaryDir first;
    QTemporaryDir second;
    const QString data = QDir(first.path()).filePath(QStringLiteral("data_folder"));
    writeFile(QDir(data).filePath(QStringLiteral("vardelio.db")), "the school's database");
    QVERIFY(QFile::link(data, QDir(second.path()).filePath(QStringLiteral("data_folder"))));
    {
        OtherProgram program(first.path());
        QVERIFY(program.holdsTheFolder());
        ui::MessageHook hook;
        QVERIFY(app::lockProgramFolder(second.path()));
        QVERIFY(!app::guardSchoolData(second.path()));
        QCOMPARE(hook.texts().size(), 1);
        QVERIFY2(
            hook.last().contains(QStringLiteral("البرنامج مفتوح الآن على بيانات المدرسة نفسها"))
                && hook.last().contains(first.path()),
            qPrintable(hook.last()));
        QVERIFY(program.endNormally());
    }
    ui::MessageHook hook;
    QVERIFY(app::guardSchoolData(second.path()));
    QVERIFY(hook.shown().isEmpty());
}

// A data folder that cannot be opened is told, with what to do.
void TestSingleInstance::dataThatCannotBeOpenedIsTold_data()
{
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<QString>("said");
    QTest::newRow("a link to a disk that is not connected")
        << "link" << QStringLiteral("رابط إلى مجلد لا يمكن الوصول إليه");
    QTest::newRow("a link to a folder gone from a disk that is there")
        << "gone" << QStringLiteral("رابط إلى مجلد ليس موجوداً في");
    QTest::newRow("a file in the place of the data folder")
        << "file" << QStringLiteral("ليس مجلداً ولا رابطاً إلى مجلد");
}

void TestSingleInstance::dataThatCannotBeOpenedIsTold()
{
    QFETCH(QString, dataFolder);
    QFETCH(QString, said);
    QTemporaryDir folder;
    const QString data = QDir(folder.path()).filePath(QStringLiteral("data_folder"));
    if (dataFolder == QLatin1String("link"))
        QVERIFY(
            QFile::link(QDir(folder.path()).filePath(QStringLiteral("unplugged/school")), data));
    else if (dataFolder == QLatin1String("gone"))
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("disk"))
            && QFile::link(QDir(folder.path()).filePath(QStringLiteral("disk/school")), data));
    else
        writeFile(data, "not a folder");
    ui::MessageHook hook;
    QVERIFY(!app::guardSchoolData(folder.path()));
    QCOMPARE(hook.texts().size(), 1);
    QVERIFY2(hook.last().contains(said), qPrintable(hook.last()));
}

// A restore cut off once the data folder was set aside: the program's start
// finishes it, as every tool does, and tells the user.
void TestSingleInstance::startFinishesACutOffRestore()
{
    QTemporaryDir folder;
    const QDir home(folder.path());
    writeFile(home.filePath(QStringLiteral(".data_folder.restored/vardelio.db")), "the backup's");
    writeFile(
        home.filePath(QStringLiteral("data_folder.before-restore-2026-12-14-0805/vardelio.db")),
        "as it was");
    ui::MessageHook hook;
    const auto data = app::guardSchoolData(folder.path());
    QVERIFY(data);
    QCOMPARE(hook.texts().size(), 1);
    QVERIFY2(
        hook.last().contains(QStringLiteral("اكتمل إرجاع نسخة احتياطية")), qPrintable(hook.last()));
    QFile restored(home.filePath(QStringLiteral("data_folder/vardelio.db")));
    QVERIFY(restored.open(QIODevice::ReadOnly));
    QCOMPARE(restored.readAll(), QByteArray("the backup's"));
    QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral(".data_folder.restored"))));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kHoldVariable))
        return holdProgramFolder(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vardelio"));
    QApplication application(argc, argv);
    app::setupApplication(application);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_single_instance.moc"
