// One school shared by two Linux accounts through a group, set up as the
// README's "Sharing one school between accounts" says: each account has a
// program folder of its own whose data_folder is a link to one folder of the
// group's. Whatever either account's program and tools make there stays the
// group's, a backup made by one is put back by the other and both go on
// using it, and an account kept off the data is told whose it is, never to
// check its rights.
//
// The accounts are two user ids with a group of their own each and the
// school's group; none needs an entry in the system's list of accounts. The
// test runs as root, the system's administrator of the README's steps, and
// runs every step of an account as that account with setpriv. "The program"
// is this test executable run again with VARDELIO_TEST_PROGRAM set: it takes
// the program folder's lock and the guard of the school's data as the program
// does, opens the database and adds a student in a transaction it keeps open
// (so that the engine's journal is there to see), says "held", and commits
// and ends when its input closes.

#include "core/app/config.h"
#include "core/db/database.h"
#include "core/program_folder/database_files.h"
#include "core/program_folder/locks.h"
#include "core/program_folder/school_data.h"
#include "support/group_shared_folder.h"
#include "support/tool_runs.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using testing::filesUnder;
using testing::ToolRun;

const QString kKey = QStringLiteral("مفتاح-shared");
constexpr const char* kProgramVariable = "VARDELIO_TEST_PROGRAM";
// The school's group, and the two accounts, each with a group of its own.
constexpr gid_t kSchoolGroup = 41000;
constexpr uid_t kFirstAccount = 41001;
constexpr uid_t kSecondAccount = 41002;

// What a user is pointed to when the data folder is not shared with him.
const QString kSharingSection = QStringLiteral("Sharing one school between accounts");
// What an account kept off a folder by its rights must never be told: it
// may not write there, and nothing it may change would help.
const QString kCheckYourRights = QStringLiteral("check that you may write");

int actAsTheProgram(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    namespace pf = program_folder;
    const pf::fs::path folder
        = pf::fs::absolute(qEnvironmentVariable(kProgramVariable).toStdString());
    try {
        const auto lock = pf::takeProgramLock(folder, pf::Work::Program);
        if (!lock) {
            std::fputs("The program is open from this program folder already.\n", stderr);
            return 2;
        }
        const pf::SchoolData data
            = pf::openSchoolData(folder, { { pf::Work::Program, folder }, false, false, false },
                app::databaseKey().toStdString());
        db::Database database;
        database.open(QString::fromStdString((data.place.folder / pf::kDatabaseName).string()),
            app::databaseKey());
        database.begin();
        database.exec(QStringLiteral("insert into student (id_nom, nam) values (?, ?)"),
            { QStringLiteral("%1-%2").arg(::getuid()).arg(::getpid()), QStringLiteral("سارة") });
        std::puts("held");
        std::fflush(stdout);
        std::string line;
        while (std::getline(std::cin, line)) { }
        database.commit();
    } catch (const pf::StepFailed& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 3;
    } catch (const common::Error& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 4;
    }
    return 0;
}

// The tools and this test executable, where every account may run them
// whatever folder the build lies in.
class Programs
{
public:
    Programs()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(QFile::setPermissions(m_folder.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        for (const QString& from : { QStringLiteral(TOOLS_FOR_TESTS "/vardelio-makedb"),
                 QStringLiteral(TOOLS_FOR_TESTS "/vardelio-backup"),
                 QCoreApplication::applicationFilePath() })
            QVERIFY2(QFile::copy(from, path(QFileInfo(from).fileName())), qPrintable(from));
    }

    QString path(const QString& name) const { return QDir(m_folder.path()).filePath(name); }
    QString maker() const { return path(QStringLiteral("vardelio-makedb")); }
    QString backupTool() const { return path(QStringLiteral("vardelio-backup")); }
    QString program() const
    {
        return path(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    }

private:
    QTemporaryDir m_folder;
};

std::unique_ptr<Programs> programs;

// A Linux account of the school: its home, and its program folder there.
struct Account
{
    uid_t uid;
    QString home;

    QString programFolder() const { return QDir(home).filePath(QStringLiteral("vardelio")); }
    QString dataFolder() const
    {
        return QDir(programFolder()).filePath(QStringLiteral("data_folder"));
    }
    QString backupTool() const
    {
        return QDir(programFolder()).filePath(QStringLiteral("vardelio-backup"));
    }
    QString usb() const { return QDir(home).filePath(QStringLiteral("usb")); }
    // "account 41001", as a message names it.
    QString named() const { return QStringLiteral("account %1").arg(uid); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = testing::toolEnvironment(home, kKey);
        env.insert(QStringLiteral("VARDELIO_ADMIN_PASSWORD"), QStringLiteral("secret"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir(home).filePath(QStringLiteral("run")));
        return env;
    }

    // The command that runs `program` as this account, a member of the
    // school's group.
    QStringList as(const QString& program) const
    {
        return { QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(uid),
            QStringLiteral("--groups=%1").arg(kSchoolGroup), QStringLiteral("--"), program };
    }

    ToolRun run(const QString& program, const QStringList& arguments) const
    {
        return testing::runTool(QStringLiteral("setpriv"), as(program) + arguments, environment());
    }
};

// A step that must go through.
#define RUN_AS(account, program, ...)                                                              \
    do {                                                                                           \
        const ToolRun step = (account).run(QStringLiteral(program), __VA_ARGS__);                  \
        QVERIFY2(                                                                                  \
            step.exitCode == 0, qPrintable(QStringLiteral(program) + ": " + step.described()));    \
    } while (false)

// A step of the computer's administrator.
ToolRun asAdministrator(const QString& program, const QStringList& arguments)
{
    return testing::runTool(program, arguments, QProcessEnvironment::systemEnvironment());
}

// The program, run as an account from its program folder.
class Program
{
public:
    explicit Program(const Account& account)
    {
        QProcessEnvironment env = account.environment();
        env.insert(QString::fromLatin1(kProgramVariable), account.programFolder());
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral("setpriv"), account.as(programs->program()));
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(60000);
        }
    }

    // Whether it holds the school's data, its write begun.
    bool holds()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(60000))
                return false;
        }
        return m_process.readLine().trimmed() == "held";
    }
    // Ends it, its write committed; whether that went through.
    bool ends()
    {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(60000) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }
    QString said() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
};

// The program run as `account` until it has written to the database.
#define PROGRAM_WRITES(account)                                                                    \
    do {                                                                                           \
        Program program(account);                                                                  \
        QVERIFY2(program.holds(), qPrintable(program.said()));                                     \
        QVERIFY2(program.ends(), qPrintable(program.said()));                                      \
    } while (false)

// What in `folder` (itself included) does not stand as in a folder shared
// with the school's group: a folder 02770, a file 0660, each the group's.
QStringList notShared(const QString& folder)
{
    QStringList found;
    auto check = [&](const QString& path, bool isFolder) {
        const auto got = testing::ownershipOf(path);
        if (!got)
            found << path + QStringLiteral(": gone");
        else if (got->group != kSchoolGroup || got->mode != (isFolder ? 02770 : 0660))
            found << path + QStringLiteral(": ") + testing::described(*got);
    };
    check(folder, true);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        check(path, it.fileInfo().isDir() && !it.fileInfo().isSymLink());
    }
    return found;
}

// Everything in the folder stands as in a folder shared with the school's
// group; what does not is named.
#define VERIFY_SHARED(folder)                                                                      \
    do {                                                                                           \
        const QStringList unshared = notShared(folder);                                            \
        QVERIFY2(unshared.isEmpty(), qPrintable(unshared.join(QLatin1Char('\n'))));                \
    } while (false)

// The students' numbers in the database at `path`.
QStringList students(const QString& path)
{
    db::Database database;
    database.open(path, kKey);
    QStringList found;
    for (const auto& row :
        database.query(QStringLiteral("select id_nom from student order by id_nom")).rows)
        found << row.value(0).toString();
    return found;
}

// Two accounts of a school, each with a home of its own, in a folder of the
// test's, and the folder where the administrator keeps schools' shared data
// (the README's /srv/vardelio).
class Computer
{
    QTemporaryDir m_root;

public:
    Computer()
    {
        QVERIFY(m_root.isValid());
        // Every account reaches its home and the shared folder.
        QVERIFY(QFile::setPermissions(m_root.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        for (const Account* account : { &first, &second }) {
            QVERIFY(QDir().mkpath(account->home));
            QVERIFY(QDir().mkpath(QDir(account->home).filePath(QStringLiteral("run"))));
            const ToolRun given = asAdministrator(QStringLiteral("chown"),
                { QStringLiteral("-R"), QStringLiteral("%1:%1").arg(account->uid), account->home });
            QVERIFY2(given.exitCode == 0, qPrintable(given.described()));
            QVERIFY(QFile::setPermissions(
                account->home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
    }

    Account first { kFirstAccount, home(QStringLiteral("first")) };
    Account second { kSecondAccount, home(QStringLiteral("second")) };

    // The README's /srv/vardelio, and the school's data folder in it.
    QString sharedFolder() const { return QDir(m_root.path()).filePath(QStringLiteral("srv")); }
    QString schoolData() const { return QDir(sharedFolder()).filePath(QStringLiteral("school")); }

    // An account's first run: its program folder, with the backup tool
    // beside where the program lies, and a new school of its own.
    void firstRun(const Account& account) const
    {
        RUN_AS(account, "mkdir", { QStringLiteral("-p"), account.usb() });
        const ToolRun made = account.run(programs->maker(), { account.programFolder() });
        QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
        RUN_AS(account, "cp", { programs->backupTool(), account.backupTool() });
    }

    // The administrator's folder for the school's data, which the group may
    // write.
    void makeSharedFolder() const
    {
        const ToolRun made = asAdministrator(QStringLiteral("sh"),
            { QStringLiteral("-c"),
                QStringLiteral("mkdir \"$1\" && chgrp %1 \"$1\" && chmod 2770 \"$1\"")
                    .arg(kSchoolGroup),
                QStringLiteral("sh"), sharedFolder() });
        QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
    }

    // The README's steps: the first account's school moved to the shared
    // folder and given to the group, and both accounts' data_folder a link
    // to it, the second's own new school moved aside.
    void shareAsTheReadmeSays() const
    {
        firstRun(first);
        if (QTest::currentTestFailed())
            return;
        makeSharedFolder();
        if (QTest::currentTestFailed())
            return;
        const QString group = QString::number(kSchoolGroup);
        RUN_AS(first, "mv", { first.dataFolder(), schoolData() });
        RUN_AS(first, "chgrp", { QStringLiteral("-R"), group, schoolData() });
        RUN_AS(first, "chmod", { QStringLiteral("-R"), QStringLiteral("g+rwX"), schoolData() });
        RUN_AS(first, "find",
            { schoolData(), QStringLiteral("-type"), QStringLiteral("d"), QStringLiteral("-exec"),
                QStringLiteral("chmod"), QStringLiteral("g+s"), QStringLiteral("{}"),
                QStringLiteral("+") });
        RUN_AS(first, "ln", { QStringLiteral("-s"), schoolData(), first.dataFolder() });
        firstRun(second);
        if (QTest::currentTestFailed())
            return;
        RUN_AS(second, "mv", { second.dataFolder(), second.dataFolder() + QStringLiteral(".own") });
        RUN_AS(second, "ln", { QStringLiteral("-s"), schoolData(), second.dataFolder() });
    }

    // The backups on an account's stick.
    QStringList backups(const Account& account) const
    {
        QStringList found;
        for (const QString& name :
            QDir(account.usb()).entryList({ QStringLiteral("vardelio-backup-*") }, QDir::Dirs))
            found << QDir(account.usb()).filePath(name);
        return found;
    }

private:
    QString home(const QString& name) const { return QDir(m_root.path()).filePath(name); }
};

// A tool of the second account's, run on the school's data: the maker, a
// backup or a restore of the backup `backup`.
ToolRun secondAccountRuns(const Computer& computer, const QString& tool, const QString& backup)
{
    const Account& account = computer.second;
    if (tool == QLatin1String("maker"))
        return account.run(programs->maker(), { account.programFolder() });
    if (tool == QLatin1String("backup"))
        return account.run(account.backupTool(), { account.usb() });
    return account.run(account.backupTool(), { QStringLiteral("--restore"), backup });
}

void addToolRows()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("database maker") << "maker";
    QTest::newRow("backup") << "backup";
    QTest::newRow("restore") << "restore";
}

} // namespace

class TestSharedSchool : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("Only the system's administrator may run programs as other accounts");
        programs = std::make_unique<Programs>();
        // Every account can run what it is given.
        const Account someone { kFirstAccount, QDir::tempPath() };
        const ToolRun reached = someone.run(QStringLiteral("test"),
            { QStringLiteral("-x"), programs->program(), QStringLiteral("-a"), QStringLiteral("-x"),
                programs->maker() });
        QVERIFY2(reached.exitCode == 0,
            qPrintable(QStringLiteral("another account cannot run the programs in ")
                + programs->path(QString())));
    }

    void cleanupTestCase() { programs.reset(); }

    // The README's steps, word for word: both accounts then use the school,
    // and what each one's program writes stays the group's.
    void readmeStepsShareOneSchool()
    {
        Computer computer;
        computer.shareAsTheReadmeSays();
        QVERIFY(!QTest::currentTestFailed());
        VERIFY_SHARED(computer.schoolData());

        // Each account's maker finds the school there.
        for (const Account* account : { &computer.first, &computer.second }) {
            const ToolRun made = account->run(programs->maker(), { account->programFolder() });
            QVERIFY2(made.exitCode == 0 && made.err.contains(QStringLiteral("already exists")),
                qPrintable(made.described()));
        }
        for (const Account* account : { &computer.first, &computer.second }) {
            Program program(*account);
            QVERIFY2(program.holds(), qPrintable(program.said()));
            QVERIFY(
                QFileInfo::exists(computer.schoolData() + QStringLiteral("/vardelio.db-journal")));
            VERIFY_SHARED(computer.schoolData());
            QVERIFY2(program.ends(), qPrintable(program.said()));
        }
        const QStringList written
            = students(computer.schoolData() + QStringLiteral("/vardelio.db"));
        QCOMPARE(written.filter(QRegularExpression(QStringLiteral("^41001-"))).size(), 1);
        QCOMPARE(written.filter(QRegularExpression(QStringLiteral("^41002-"))).size(), 1);
        VERIFY_SHARED(computer.schoolData());
    }

    // A new school made in the shared folder: the database, the guard's lock
    // file and the journal are the group's, whichever account made them, and
    // the other account's program works on them.
    void makerSharesWhatItMakes()
    {
        Computer computer;
        const Account& first = computer.first;
        computer.makeSharedFolder();
        RUN_AS(first, "mkdir", { computer.schoolData() });
        RUN_AS(first, "chmod", { QStringLiteral("2770"), computer.schoolData() });
        RUN_AS(
            first, "mkdir", { QStringLiteral("-m"), QStringLiteral("700"), first.programFolder() });
        RUN_AS(first, "ln", { QStringLiteral("-s"), computer.schoolData(), first.dataFolder() });

        const ToolRun made = first.run(programs->maker(), { first.programFolder() });

        QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
        QVERIFY(QFileInfo::exists(computer.schoolData() + QStringLiteral("/vardelio.db")));
        QVERIFY(QFileInfo::exists(computer.schoolData() + QLatin1Char('/') + testing::kGuardFile));
        VERIFY_SHARED(computer.schoolData());
        {
            Program program(first);
            QVERIFY2(program.holds(), qPrintable(program.said()));
            QVERIFY(
                QFileInfo::exists(computer.schoolData() + QStringLiteral("/vardelio.db-journal")));
            VERIFY_SHARED(computer.schoolData());
            QVERIFY2(program.ends(), qPrintable(program.said()));
        }
        const Account& second = computer.second;
        computer.firstRun(second);
        RUN_AS(second, "mv", { second.dataFolder(), second.dataFolder() + QStringLiteral(".own") });
        RUN_AS(second, "ln", { QStringLiteral("-s"), computer.schoolData(), second.dataFolder() });
        PROGRAM_WRITES(second);
        QCOMPARE(students(computer.schoolData() + QStringLiteral("/vardelio.db")).size(), 2);
        VERIFY_SHARED(computer.schoolData());
    }

    // The second account backs up the school and puts the backup back: the
    // data folder is then the group's as before, and both accounts go on
    // using it.
    void otherAccountBacksUpAndRestores()
    {
        Computer computer;
        computer.shareAsTheReadmeSays();
        QVERIFY(!QTest::currentTestFailed());
        const Account& second = computer.second;
        const ToolRun backedUp = second.run(second.backupTool(), { second.usb() });
        QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.described()));
        QCOMPARE(computer.backups(second).size(), 1);
        const QMap<QString, QByteArray> backedUpData = filesUnder(computer.schoolData());
        // A change after the backup, which the restore takes back.
        PROGRAM_WRITES(computer.first);
        QVERIFY(filesUnder(computer.schoolData()) != backedUpData);

        const ToolRun restored = second.run(
            second.backupTool(), { QStringLiteral("--restore"), computer.backups(second).first() });

        QVERIFY2(restored.exitCode == 0, qPrintable(restored.described()));
        QCOMPARE(filesUnder(computer.schoolData()), backedUpData);
        VERIFY_SHARED(computer.schoolData());
        PROGRAM_WRITES(computer.first);
        PROGRAM_WRITES(computer.second);
        QCOMPARE(students(computer.schoolData() + QStringLiteral("/vardelio.db")).size(), 2);
        VERIFY_SHARED(computer.schoolData());
    }

    // While the first account's program has the school open, the second
    // account's tools change nothing and say which program folder and which
    // account have it.
    void openSchoolNamesTheAccountThatHasIt_data() { addToolRows(); }
    void openSchoolNamesTheAccountThatHasIt()
    {
        QFETCH(QString, tool);
        Computer computer;
        computer.shareAsTheReadmeSays();
        QVERIFY(!QTest::currentTestFailed());
        const ToolRun backedUp
            = computer.second.run(computer.second.backupTool(), { computer.second.usb() });
        QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.described()));
        Program program(computer.first);
        QVERIFY2(program.holds(), qPrintable(program.said()));
        const QMap<QString, QByteArray> before = filesUnder(computer.schoolData());

        const ToolRun refused
            = secondAccountRuns(computer, tool, computer.backups(computer.second).value(0));

        const QString said = refused.out + refused.err;
        QVERIFY2(said.contains(computer.first.programFolder())
                && said.contains(computer.first.named()) && !said.contains(kCheckYourRights),
            qPrintable(refused.described()));
        if (tool != QLatin1String("maker"))
            QVERIFY2(refused.exitCode != 0, qPrintable(refused.described()));
        QCOMPARE(filesUnder(computer.schoolData()), before);
        QVERIFY2(program.ends(), qPrintable(program.said()));
    }

    // The data folder is the first account's alone: the second account's
    // tools change nothing, and say whose the folder is and how a school is
    // shared.
    void dataOfOneAccountAloneIsTold_data() { addToolRows(); }
    void dataOfOneAccountAloneIsTold()
    {
        QFETCH(QString, tool);
        Computer computer;
        const Account& first = computer.first;
        const Account& second = computer.second;
        computer.firstRun(first);
        computer.firstRun(second);
        // A backup of the second account's own school, to put back.
        const ToolRun backedUp = second.run(second.backupTool(), { second.usb() });
        QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.described()));
        // The first account's data moved to the administrator's folder for
        // shared data, but neither given to the group nor opened to it.
        computer.makeSharedFolder();
        RUN_AS(first, "mv", { first.dataFolder(), computer.schoolData() });
        RUN_AS(first, "ln", { QStringLiteral("-s"), computer.schoolData(), first.dataFolder() });
        RUN_AS(second, "mv", { second.dataFolder(), second.dataFolder() + QStringLiteral(".own") });
        RUN_AS(second, "ln", { QStringLiteral("-s"), computer.schoolData(), second.dataFolder() });
        const auto data = testing::ownershipOf(computer.schoolData());
        QVERIFY(data);
        QVERIFY2(data->owner == kFirstAccount && data->mode == 0700,
            qPrintable(testing::described(*data)));
        const QMap<QString, QByteArray> before = filesUnder(computer.schoolData());

        const ToolRun refused
            = secondAccountRuns(computer, tool, computer.backups(second).value(0));

        const QString said = refused.out + refused.err;
        QVERIFY2(refused.exitCode != 0 && said.contains(first.named())
                && said.contains(kSharingSection) && !said.contains(kCheckYourRights),
            qPrintable(refused.described()));
        QCOMPARE(filesUnder(computer.schoolData()), before);
        PROGRAM_WRITES(first);
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kProgramVariable))
        return actAsTheProgram(argc, argv);
    QCoreApplication application(argc, argv);
    TestSharedSchool test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shared_school.moc"
