// Nothing is left behind: the desktop's and the terminal's requests to end
// (SIGTERM, SIGHUP, SIGINT) end the program as its exit command does, the
// database closed and the run's private folder (students' letters) gone; and
// a start removes what runs that were killed left: their private folders in
// the temporary folder, and the repair's work file in the data folder.
//
// The program is this test executable started again with RUN_PROGRAM_FOLDER
// set: it starts as the program does (the same start-up calls), shows a
// letter, keeps a write to the database open, says where its private folder
// is and runs its event loop until it is ended.

#include "app/config.h"
#include "app/instance_lock.h"
#include "app/leftovers.h"
#include "app/termination_signals.h"
#include "db/repair.h"
#include "db/session.h"
#include "platform/desktop/desktop.h"
#include "platform/docx/document.h"
#include "platform/office/run_folders.h"
#include "platform/office/show_document.h"
#include "support/program_folder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kRunVariable = "RUN_PROGRAM_FOLDER";
const QString kStudent = QStringLiteral("سعد بن عبد الله القحطاني");
const QString kUnsaved = QStringLiteral("كتابة لم تكتمل");

int runProgram(int argc, char** argv)
{
    QApplication application(argc, argv);
    app::endOnTerminationSignals(application);
    const QString folder = qEnvironmentVariable(kRunVariable);
    app::setSettingsFile(QDir(folder).filePath(QStringLiteral("settings.ini")));
    const std::unique_ptr<QLockFile> lock = app::lockProgramFolder(folder);
    if (!lock)
        return 2;
    db::Session session(folder);
    app::clearLeftovers(session.databasePath());
    if (!session.start())
        return 3;
    platform::desktop::setOpenHook([](const QString&) { return true; });
    platform::docx::Document letter;
    letter.addParagraph(QStringLiteral("خطاب شكر"));
    if (!platform::office::showDocument(letter, kStudent).ok)
        return 4;
    // A write under way, as during an import: the database's journal stays
    // until the connection is closed.
    session.db_conn.begin();
    session.db_conn.exec(QStringLiteral("UPDATE optionform SET label_program = ?"), { kUnsaved });
    std::printf("%s\n", QFile::encodeName(platform::office::documentsFolder()).constData());
    std::fflush(stdout);
    return application.exec();
}

// The program on a program folder, as a child process whose temporary
// folder is `temp`.
class Program
{
public:
    Program(const QString& programFolder, const QString& temp)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kRunVariable), programFolder);
        env.insert(QStringLiteral("TMPDIR"), temp);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // The run's private folder, once the program is running; empty when it
    // ended first.
    QString privateFolder()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(30000))
                return {};
        return QFile::decodeName(m_process.readLine().trimmed());
    }
    bool end(int signal)
    {
        ::kill(pid_t(m_process.processId()), signal);
        return m_process.waitForFinished(30000);
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

// The start time of a running process, as the system counts it.
QString startTimeOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? QString::fromLatin1(fields[19]) : QString();
}

bool writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestLeftovers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signalEndsTheProgramCleanly_data();
    void signalEndsTheProgramCleanly();
    void startClearsWhatAKilledRunLeft();
    void endedRunsFoldersAreRemoved_data();
    void endedRunsFoldersAreRemoved();
    void repairWorkFileIsClearedAtStart_data();
    void repairWorkFileIsClearedAtStart();
};

void TestLeftovers::signalEndsTheProgramCleanly_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM: logging out, shutting down") << int(SIGTERM);
    QTest::newRow("SIGHUP: the terminal closed") << int(SIGHUP);
    QTest::newRow("SIGINT: Ctrl+C") << int(SIGINT);
}

void TestLeftovers::signalEndsTheProgramCleanly()
{
    QFETCH(int, signal);
    testing::ProgramFolder folder;
    QTemporaryDir temp;
    Program program(folder.path(), temp.path());
    const QString privateFolder = program.privateFolder();
    QVERIFY(!privateFolder.isEmpty());
    QCOMPARE(QFileInfo(privateFolder).absolutePath(), temp.path());
    QCOMPARE(QDir(privateFolder).entryList(QDir::Files),
        QStringList { kStudent + QStringLiteral(".dotx") });
    const QString journal = folder.databasePath() + QStringLiteral("-journal");
    QVERIFY(QFileInfo::exists(journal));
    QVERIFY(QFileInfo::exists(app::instanceLockPath(folder.path())));

    QVERIFY(program.end(signal));
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
    QVERIFY(!QFileInfo::exists(privateFolder));
    QCOMPARE(QDir(temp.path())
                 .entryList({ QStringLiteral("vardelio*") },
                     QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList());
    // The database was closed: the open write was rolled back and its journal
    // removed; the lock, released after the database, is gone too.
    QVERIFY(!QFileInfo::exists(journal));
    QVERIFY(!QFileInfo::exists(app::instanceLockPath(folder.path())));
    db::Database database;
    database.open(folder.databasePath(), app::databaseKey());
    QVERIFY(database.query(QStringLiteral("SELECT label_program FROM optionform"))
                .rows.first()
                .first()
                .toString()
        != kUnsaved);
}

// Killed, the program leaves its private folder and the database's journal;
// the next start removes the folder and the repair's work file, and the
// database engine rolls the journal back.
void TestLeftovers::startClearsWhatAKilledRunLeft()
{
    testing::ProgramFolder folder;
    QTemporaryDir temp;
    QString left;
    {
        Program killed(folder.path(), temp.path());
        left = killed.privateFolder();
        QVERIFY(!left.isEmpty());
        QVERIFY(killed.end(SIGKILL));
        QCOMPARE(killed.process().exitStatus(), QProcess::CrashExit);
    }
    QVERIFY(QFileInfo::exists(left));
    const QString work = db::DatabaseRepair::workPathOf(folder.databasePath());
    QVERIFY(writeFile(work, QByteArray(4096, 'w')));
    QVERIFY(writeFile(work + QStringLiteral("-journal")));

    Program next(folder.path(), temp.path());
    const QString own = next.privateFolder();
    QVERIFY(!own.isEmpty());
    QVERIFY(!QFileInfo::exists(left));
    QVERIFY(!QFileInfo::exists(work));
    QVERIFY(!QFileInfo::exists(work + QStringLiteral("-journal")));
    QVERIFY(QFileInfo::exists(own));
    QVERIFY(next.end(SIGTERM));
    QCOMPARE(next.process().exitCode(), 0);
}

void TestLeftovers::endedRunsFoldersAreRemoved_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a run that ended") << "ended" << true;
    QTest::newRow("a run still running") << "running" << false;
    QTest::newRow("its number taken by a later process") << "reused" << true;
    QTest::newRow("this run's own") << "own" << false;
    QTest::newRow("another user's, of a run that ended") << "other user" << false;
    QTest::newRow("a link named as a run's folder") << "link" << false;
    QTest::newRow("a file named as a run's folder") << "file" << false;
    QTest::newRow("a folder of another name") << "other name" << false;
}

void TestLeftovers::endedRunsFoldersAreRemoved()
{
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    if (kind == QLatin1String("other user") && ::geteuid() != 0)
        QSKIP("giving a folder to another user needs the super-user");

    QTemporaryDir temp;
    QTemporaryDir outside; // what links inside the folders point at
    const QString kept = outside.filePath(QStringLiteral("kept.txt"));
    QVERIFY(writeFile(kept));
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", oldTemp); });

    QProcess running;
    running.start(QStringLiteral("sleep"), { QStringLiteral("60") });
    QVERIFY(running.waitForStarted());
    const auto stop = qScopeGuard([&] {
        running.kill();
        running.waitForFinished();
    });
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    QVERIFY(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    QVERIFY(ended.waitForFinished());
    QVERIFY(endedPid > 0);

    QString name;
    if (kind == QLatin1String("running"))
        name = QStringLiteral("vardelio-%1-%2-documents-AbC123")
                   .arg(running.processId())
                   .arg(startTimeOf(running.processId()));
    else if (kind == QLatin1String("reused"))
        name = QStringLiteral("vardelio-%1-%2-print-AbC123")
                   .arg(running.processId())
                   .arg(startTimeOf(running.processId()).toULongLong() + 1);
    else if (kind == QLatin1String("own"))
        name = QFileInfo(platform::office::runFolderPattern(QStringLiteral("office")))
                   .fileName()
                   .replace(QStringLiteral("XXXXXX"), QStringLiteral("AbC123"));
    else if (kind == QLatin1String("other name"))
        name = QStringLiteral("vardelio-cups-AbC123");
    else
        name = QStringLiteral("vardelio-%1-1234-documents-AbC123").arg(endedPid);
    QVERIFY(!startTimeOf(running.processId()).isEmpty());
    const QString path = QDir(temp.path()).filePath(name);

    if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(outside.path(), path));
    } else if (kind == QLatin1String("file")) {
        QVERIFY(writeFile(path));
    } else {
        // A run's folder as one leaves it: letters, a folder of the office
        // suite's, a file made read-only, a link to a file elsewhere.
        QVERIFY(QDir().mkpath(path + QStringLiteral("/office/user")));
        QVERIFY(writeFile(path + QStringLiteral("/") + kStudent + QStringLiteral(".dotx")));
        QVERIFY(writeFile(path + QStringLiteral("/office/user/registry.xcu")));
        QVERIFY(QFile::setPermissions(
            path + QStringLiteral("/office/user/registry.xcu"), QFile::ReadOwner));
        QVERIFY(QFile::setPermissions(
            path + QStringLiteral("/office"), QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(QFile::link(kept, path + QStringLiteral("/office/user/link")));
        QVERIFY(QFile::link(outside.path(), path + QStringLiteral("/outside")));
        if (kind == QLatin1String("other user"))
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }

    const int count = platform::office::removeEndedRunFolders();
    QCOMPARE(count, removed ? 1 : 0);
    QCOMPARE(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink(), removed);
    // Nothing a link pointed at went with it.
    QVERIFY(QFileInfo(kept).isFile());
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files), QStringList { "kept.txt" });
    if (!removed && kind != QLatin1String("link") && kind != QLatin1String("file"))
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/") + kStudent + QStringLiteral(".dotx")));
    // Let the folder go with the test, whoever owns it.
    ::chown(QFile::encodeName(path).constData(), ::geteuid(), ::getegid());
    QFile::setPermissions(
        path + QStringLiteral("/office"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestLeftovers::repairWorkFileIsClearedAtStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a work file and its journal") << "file" << true;
    QTest::newRow("a link of the work file's name") << "link" << false;
    QTest::newRow("a folder of the work file's name") << "folder" << false;
}

void TestLeftovers::repairWorkFileIsClearedAtStart()
{
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    testing::ProgramFolder folder;
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("target.db"));
    QVERIFY(writeFile(target));
    const QString work = db::DatabaseRepair::workPathOf(folder.databasePath());
    QCOMPARE(QFileInfo(work).fileName(), QStringLiteral("Temp.db"));
    QCOMPARE(QFileInfo(work).absolutePath(), folder.file(QStringLiteral("data_folder")));
    // A stored template and the logo beside it are the program's own.
    const QString stored = folder.file(QStringLiteral("data_folder/14450101120000.dotx"));
    QVERIFY(writeFile(stored));
    QVERIFY(writeFile(folder.file(QStringLiteral("data_folder/shear.gif"))));
    if (kind == QLatin1String("file")) {
        QVERIFY(writeFile(work, QByteArray(1 << 20, 'w')));
        QVERIFY(writeFile(work + QStringLiteral("-journal")));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(target, work));
    } else {
        QVERIFY(QDir().mkpath(work));
    }
    const QStringList before
        = QDir(folder.file(QStringLiteral("data_folder")))
              .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    app::clearLeftovers(folder.databasePath());

    QCOMPARE(!QFileInfo::exists(work) && !QFileInfo(work).isSymLink(), removed);
    QVERIFY(!QFileInfo::exists(work + QStringLiteral("-journal")));
    QVERIFY(QFileInfo(target).isFile());
    QStringList after = before;
    if (removed) {
        after.removeAll(QStringLiteral("Temp.db"));
        after.removeAll(QStringLiteral("Temp.db-journal"));
    }
    QCOMPARE(QDir(folder.file(QStringLiteral("data_folder")))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
        after);
    QVERIFY(QFileInfo(stored).isFile());
    QVERIFY(QFileInfo(folder.databasePath()).isFile());
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kRunVariable))
        return runProgram(argc, argv);
    QApplication application(argc, argv);
    TestLeftovers test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_leftovers.moc"
