// Nothing is left behind: the desktop's and the terminal's requests to end
// (SIGTERM, SIGHUP, SIGINT) end the program as its exit command does, the
// database closed and the run's private folder (students' letters) gone; and
// a start removes what runs that were killed left: their private folders in
// the temporary folder and the office converters still working in them, and
// the repair's work file and the database engine's super-journal in the data
// folder.
//
// The program is this test executable started again with RUN_PROGRAM_FOLDER
// set: it starts as the program does (the same start-up calls), shows a
// letter, keeps a write to the database open, says where its private folder
// is and runs its event loop until it is ended; with RUN_CONVERSION set, it
// converts that letter with the office suite instead of running its loop.
// The same executable stands in for a repair killed as it commits
// (RUN_REPAIR_KILLED_AT_COMMIT) and for the office suite's converting
// process (RUN_AS_CONVERTER).

#include "core/app/config.h"
#include "core/app/leftovers.h"
#include "core/app/termination_signals.h"
#include "core/db/repair.h"
#include "core/db/session.h"
#include "core/platform/desktop/desktop.h"
#include "core/platform/docx/document.h"
#include "core/platform/office/pdf_converter.h"
#include "core/platform/office/run_folders.h"
#include "core/platform/office/show_document.h"
#include "gui/app/instance_lock.h"
#include "support/needs_root.h"
#include "support/program_folder.h"
#include "support/program_start.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sqlcipher/sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kRunVariable = "RUN_PROGRAM_FOLDER";
constexpr const char* kConvertVariable = "RUN_CONVERSION";
constexpr const char* kRepairVariable = "RUN_REPAIR_KILLED_AT_COMMIT";
constexpr const char* kConverterVariable = "RUN_AS_CONVERTER";
// Where the stand-in converter writes its process and its parent's.
constexpr const char* kConverterFileVariable = "CONVERTER_FILE";
// The exit status of the repair stopped where a kill would stop it.
constexpr int kStoppedAtCommit = 9;
const QString kStudent = QStringLiteral("سعد بن عبد الله القحطاني");
const QString kUnsaved = QStringLiteral("كتابة لم تكتمل");

int runProgram(int argc, char** argv)
{
    QApplication application(argc, argv);
    app::endOnTerminationSignals(application);
    const QString folder = qEnvironmentVariable(kRunVariable);
    app::setSettingsFile(QDir(folder).filePath(QStringLiteral("settings.ini")));
    const auto lock = app::lockProgramFolder(folder);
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
    session.database().begin();
    session.database().exec(
        QStringLiteral("UPDATE optionform SET label_program = ?"), { kUnsaved });
    std::printf("%s\n", QFile::encodeName(platform::office::documentsFolder()).constData());
    std::fflush(stdout);
    if (qEnvironmentVariableIsSet(kConvertVariable)) {
        const QString letter
            = QDir(platform::office::documentsFolder()).filePath(kStudent + ".dotx");
        platform::office::convertDocuments({ letter },
            QDir(platform::office::documentsFolder()).filePath(QStringLiteral("converted")),
            QStringLiteral("pdf"), QStringLiteral("pdf"));
        return 5;
    }
    return application.exec();
}

// A repair of the program folder's database that stops as a kill would, at
// the moment its export commits: the engine is about to delete the
// super-journal, which is what makes a transaction over two files final.
int repairKilledAtCommit(const QString& folder)
{
    app::setSettingsFile(QDir(folder).filePath(QStringLiteral("settings.ini")));
    static sqlite3_vfs* const engine = sqlite3_vfs_find(nullptr);
    static sqlite3_vfs stopping = *engine;
    stopping.zName = "stopping-at-commit";
    stopping.xDelete = [](sqlite3_vfs*, const char* name, int syncFolder) {
        if (std::strstr(name, "-mj"))
            ::_exit(kStoppedAtCommit);
        return engine->xDelete(engine, name, syncFolder);
    };
    sqlite3_vfs_register(&stopping, 1);
    db::DatabaseRepair repair(
        QDir(folder).filePath(QStringLiteral("data_folder/vardelio.db")), app::databaseKey());
    repair.run();
    // The commit did not go through a super-journal.
    return 0;
}

// The office suite's converting process, as the launcher starts it with the
// launcher's arguments: it makes its work folder in its temporary folder as
// the office does (lu<process>.tmp), says who it is and works until it is
// ended.
int runAsConverter()
{
    const QByteArray work = qgetenv("TMPDIR") + "/lu" + QByteArray::number(::getpid()) + ".tmp";
    if (::mkdir(work.constData(), 0700) != 0)
        return 1;
    const QByteArray file = qgetenv(kConverterFileVariable);
    const QByteArray ids = QByteArray::number(::getpid()) + ' ' + QByteArray::number(::getppid());
    const QByteArray passing = file + ".part";
    const int fd = ::open(passing.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, ids.constData(), size_t(ids.size())) != ids.size())
        return 1;
    ::close(fd);
    ::rename(passing.constData(), file.constData());
    for (;;)
        ::pause();
}

// The program on a program folder, as a child process whose temporary
// folder is `temp`.
class Program
{
public:
    Program(const QString& programFolder, const QString& temp,
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
    {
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

// Whether a process has ended: gone, or dead and not yet collected.
bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype nameEnd = text.lastIndexOf(')');
    if (nameEnd < 0 || nameEnd + 2 >= text.size())
        return true;
    const char state = text[nameEnd + 2];
    return state == 'Z' || state == 'X';
}

// The super-journals beside the database.
QStringList superJournals(const testing::ProgramFolder& folder)
{
    return QDir(folder.file(QStringLiteral("data_folder")))
        .entryList({ QStringLiteral("vardelio.db-mj*") }, QDir::Files | QDir::System);
}

// Another program with the database open: a process holding the engine's
// shared lock on it until it is let go.
class DatabaseReader
{
public:
    explicit DatabaseReader(const QString& database)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_release) != 0)
            return;
        const QByteArray path = QFile::encodeName(database);
        m_pid = ::fork();
        if (m_pid == 0) {
            struct flock shared
            {
            };
            shared.l_type = F_RDLCK;
            shared.l_whence = SEEK_SET;
            shared.l_start = 0x40000002; // the engine's shared range
            shared.l_len = 510;
            const int fd = ::open(path.constData(), O_RDONLY);
            const char locked = fd >= 0 && ::fcntl(fd, F_SETLK, &shared) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &locked, 1);
            char go = 0;
            (void)!::read(m_release[0], &go, 1);
            ::_exit(0);
        }
        char locked = 'n';
        m_locked = m_pid > 0 && ::read(ready[0], &locked, 1) == 1 && locked == 'y';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~DatabaseReader() { letGo(); }
    bool locked() const { return m_locked; }
    void letGo()
    {
        if (m_pid <= 0)
            return;
        (void)!::write(m_release[1], "x", 1);
        ::waitpid(m_pid, nullptr, 0);
        ::close(m_release[0]);
        ::close(m_release[1]);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release[2] = { -1, -1 };
    bool m_locked = false;
};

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
    void staleSuperJournalIsClearedAtStart_data();
    void staleSuperJournalIsClearedAtStart();
    void superJournalsNotTheRepairsStay_data();
    void superJournalsNotTheRepairsStay();
    void converterOfAKilledRunDoesNotOutliveTheNextStart();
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
        SKIP_OR_FAIL_IN_CI("giving a folder to another user needs the super-user");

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

// A repair killed as its export committed leaves the engine's super-journal
// beside the database, which the engine itself would remove only on rolling
// back a journal that names it; the work file and its journal go at the next
// start, and the super-journal with them once nothing can need it.
void TestLeftovers::staleSuperJournalIsClearedAtStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("left by a repair killed as it committed") << "killed";
    QTest::newRow("while another program has the database open") << "open elsewhere";
    QTest::newRow("while the work file's journal still names it") << "named";
}

void TestLeftovers::staleSuperJournalIsClearedAtStart()
{
    QFETCH(QString, kind);
    testing::ProgramFolder folder;
    folder.exec(QStringLiteral("UPDATE optionform SET label_program = ?"), { kStudent });
    const QString work = db::DatabaseRepair::workPathOf(folder.databasePath());
    {
        QProcess repair;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kRepairVariable), folder.path());
        repair.setProcessEnvironment(env);
        repair.setProcessChannelMode(QProcess::ForwardedChannels);
        repair.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(repair.waitForFinished(60000));
        QCOMPARE(repair.exitCode(), kStoppedAtCommit);
    }
    const QStringList left = superJournals(folder);
    QCOMPARE(left.size(), 1);
    QVERIFY(QFileInfo::exists(work + QStringLiteral("-journal")));

    if (kind == QLatin1String("open elsewhere")) {
        DatabaseReader reader(folder.databasePath());
        QVERIFY(reader.locked());
        testing::startProgram(folder);
        QCOMPARE(superJournals(folder), left);
        reader.letGo();
    } else if (kind == QLatin1String("named")) {
        // The work file's journal names it: a start that kept the work file
        // would roll the journal back through it.
        QCOMPARE(db::DatabaseRepair::removeStaleSuperJournals(folder.databasePath()), 0);
        QCOMPARE(superJournals(folder), left);
    }

    testing::startProgram(folder);
    QCOMPARE(superJournals(folder), QStringList());
    QVERIFY(!QFileInfo::exists(work));
    QVERIFY(!QFileInfo::exists(work + QStringLiteral("-journal")));
    // The database is as the repair found it.
    db::Session session(folder.path());
    QVERIFY(session.start());
    QCOMPARE(session.database()
                 .query(QStringLiteral("SELECT label_program FROM optionform"))
                 .rows.first()
                 .first()
                 .toString(),
        kStudent);
    QCOMPARE(superJournals(folder), QStringList());
}

void TestLeftovers::superJournalsNotTheRepairsStay_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("link");
    QTest::newRow("a link of a super-journal's name") << "vardelio.db-mj0A1B2C9D3" << true;
    QTest::newRow("another database's super-journal") << "school.db-mj0A1B2C9D3" << false;
    QTest::newRow("a name near the engine's") << "vardelio.db-mj0A1B2C" << false;
}

void TestLeftovers::superJournalsNotTheRepairsStay()
{
    QFETCH(QString, name);
    QFETCH(bool, link);
    testing::ProgramFolder folder;
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("kept"));
    QVERIFY(writeFile(target));
    const QString path = folder.file(QStringLiteral("data_folder/") + name);
    if (link)
        QVERIFY(QFile::link(target, path));
    else
        QVERIFY(writeFile(path));

    testing::startProgram(folder);

    QVERIFY(QFileInfo(path).isSymLink() || QFileInfo(path).isFile());
    QVERIFY(QFileInfo(target).isFile());
}

// The office suite converts in a process that its launcher starts. Killed
// while a converter works, the program takes the launcher with it; the
// converting process, whose parent is then gone, is ended by the next start
// before the run's office profile is removed, so that it cannot make the
// folder again. The office suite here is a stand-in: a launcher script that
// starts this executable as its converter with the launcher's arguments.
void TestLeftovers::converterOfAKilledRunDoesNotOutliveTheNextStart()
{
    testing::ProgramFolder folder;
    QTemporaryDir temp;
    QTemporaryDir office;
    const QString launcher = office.filePath(QStringLiteral("soffice"));
    QVERIFY(writeFile(launcher,
        QByteArray("#!/bin/sh\n") + kConverterVariable + "=1 '"
            + QFile::encodeName(QCoreApplication::applicationFilePath()) + "' \"$@\" &\nwait\n"));
    QVERIFY(QFile::setPermissions(launcher, QFile::ReadOwner | QFile::ExeOwner));
    const QString ids = temp.filePath(QStringLiteral("converter"));

    qint64 converter = -1;
    qint64 starter = -1;
    const auto endAll = qScopeGuard([&] {
        for (qint64 pid : { converter, starter })
            if (pid > 0 && !processEnded(pid))
                ::kill(pid_t(pid), SIGKILL);
    });
    QString profile;
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kConvertVariable), QStringLiteral("1"));
        env.insert(QString::fromLatin1(kConverterFileVariable), ids);
        env.insert(QStringLiteral("PATH"), office.path() + QLatin1Char(':') + env.value("PATH"));
        Program killed(folder.path(), temp.path(), env);
        QVERIFY(!killed.privateFolder().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ids), 30000);
        QFile file(ids);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> both = file.readAll().split(' ');
        QCOMPARE(both.size(), 2);
        converter = both[0].toLongLong();
        starter = both[1].toLongLong();
        const QStringList profiles = QDir(temp.path())
                                         .entryList({ QStringLiteral("vardelio-*-office-*") },
                                             QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(profiles.size(), 1);
        profile = temp.filePath(profiles.first());
        QVERIFY(killed.end(SIGKILL));
    }
    // The launcher went with the program; its converter is still at work,
    // as the office suite's is, its work folder inside the run's profile
    // rather than loose in the temporary folder.
    QTRY_VERIFY_WITH_TIMEOUT(processEnded(starter), 30000);
    QVERIFY(!processEnded(converter));
    QVERIFY(QFileInfo::exists(profile));
    const QStringList workFolders { QStringLiteral("lu*.tmp") };
    QVERIFY(QDir(temp.path()).entryList(workFolders, QDir::Dirs).isEmpty());
    QCOMPARE(QDir(profile + QStringLiteral("/tmp")).entryList(workFolders, QDir::Dirs).size(), 1);

    Program next(folder.path(), temp.path());
    QVERIFY(!next.privateFolder().isEmpty());
    QVERIFY(processEnded(converter));
    QVERIFY(!QFileInfo::exists(profile));
    QVERIFY(QDir(temp.path()).entryList(workFolders, QDir::Dirs).isEmpty());
    QVERIFY(next.end(SIGTERM));
    QCOMPARE(next.process().exitCode(), 0);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kConverterVariable))
        return runAsConverter();
    if (qEnvironmentVariableIsSet(kRepairVariable))
        return repairKilledAtCommit(qEnvironmentVariable(kRepairVariable));
    if (qEnvironmentVariableIsSet(kRunVariable))
        return runProgram(argc, argv);
    QApplication application(argc, argv);
    TestLeftovers test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_leftovers.moc"
