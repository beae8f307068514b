// One school shared by two Linux accounts through a group, set up as the
// README's "Sharing one school between accounts" says: each account has a
// program folder of its own whose data_folder is a link to one folder of the
// group's. Whatever either account's program and tools make there stays the
// group's, a backup made by one is put back by the other and both go on
// using it, and an account kept off the data is told whose it is, never to
// check its rights.
//
// The accounts are user ids with a group of their own each and the school's
// group; none needs an entry in the system's list of accounts. Where names
// and the list of a group's members matter, the accounts' steps run in a
// mount namespace of their own that sees a list of accounts and groups of
// the test's in place of /etc/passwd and /etc/group: there, one more account
// is in the school's group by that list but not in its processes' groups
// (it was put in the group after it logged in), and another is in no group
// of the school's. The test runs as root, the system's administrator of the
// README's steps, and runs every step of an account as that account with
// setpriv. "The program"
// is this test executable run again with VARDELIO_TEST_PROGRAM set: it takes
// the program folder's lock and the guard of the school's data as the program
// does, opens the database and adds a student in a transaction it keeps open
// (so that the engine's journal is there to see), says "held", and commits
// and ends when its input closes.

#include "core/app/config.h"
#include "core/common/bidi.h"
#include "core/db/database.h"
#include "core/program_folder/door/database_files.h"
#include "core/program_folder/door/locks.h"
#include "core/program_folder/door/school_data.h"
#include "gui/app/school_data_guard.h"
#include "support/group_shared_folder.h"
#include "support/needs_root.h"
#include "support/program_builds.h"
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
// An account the school's group lists, whose processes do not have the group
// yet (it has not logged in again since), and one in no group of the
// school's.
constexpr uid_t kNewMemberAccount = 41003;
constexpr uid_t kOutsiderAccount = 41004;

// What a user is pointed to when the data folder is not shared with him.
const QString kSharingSection = QStringLiteral("Sharing one school between accounts");
// What an account kept off a folder by its rights must never be told: it
// may not write there, and nothing it may change would help.
const QString kCheckYourRights = QStringLiteral("check that you may write");
// What an account kept off a folder by its rights must never be told either:
// the folder is there.
const QString kConnectTheDisk = QStringLiteral("connect the disk");
const QString kConnectTheDiskInArabic = QStringLiteral("صِل القرص");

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
        const pf::SchoolData data = pf::openSchoolData(folder,
            { .self = { pf::Work::Program, folder }, .waitForTools = false },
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
    } catch (const pf::DataProblem& problem) {
        // What the program tells the user of it.
        std::fprintf(stderr, "%s\n", qPrintable(app::dataProblemMessage(problem)));
        return 3;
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
                 QStringLiteral(TOOLS_FOR_TESTS "/vardelio-update-folder"),
                 QCoreApplication::applicationFilePath() })
            QVERIFY2(QFile::copy(from, path(QFileInfo(from).fileName())), qPrintable(from));
    }

    QString path(const QString& name) const { return QDir(m_folder.path()).filePath(name); }
    QString maker() const { return path(QStringLiteral("vardelio-makedb")); }
    QString backupTool() const { return path(QStringLiteral("vardelio-backup")); }
    QString refresh() const { return path(QStringLiteral("vardelio-update-folder")); }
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
    // Its name in the test's list of accounts.
    QString name;
    // Whether its processes have the school's group.
    bool hasSchoolGroup = true;
    // The folder of the test's list of accounts and groups (passwd, group),
    // which its steps see in place of the system's; empty: the system's.
    QString accountList;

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
    // "account 41001", or "account fatima" where the list of accounts names
    // it, as a message names it.
    QString named() const
    {
        return QStringLiteral("account ") + (accountList.isEmpty() ? QString::number(uid) : name);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = testing::toolEnvironment(home, kKey);
        env.insert(QStringLiteral("VARDELIO_ADMIN_PASSWORD"), QStringLiteral("secret"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir(home).filePath(QStringLiteral("run")));
        return testing::suppressionsInReach(env);
    }

    // The command (the first is the program) that runs `program` as this
    // account, with the school's group where it has it.
    QStringList as(const QString& program) const
    {
        const QStringList setpriv { QStringLiteral("setpriv"),
            QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(uid),
            hasSchoolGroup ? QStringLiteral("--groups=%1").arg(kSchoolGroup)
                           : QStringLiteral("--groups=%1").arg(uid),
            QStringLiteral("--"), program };
        if (accountList.isEmpty())
            return setpriv;
        const QDir list(accountList);
        return QStringList { QStringLiteral("unshare"), QStringLiteral("--mount"),
            QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("mount --bind \"$1\" /etc/passwd && mount --bind \"$2\" "
                           "/etc/group && shift 2 && exec \"$@\""),
            QStringLiteral("sh"), list.filePath(QStringLiteral("passwd")),
            list.filePath(QStringLiteral("group")) }
        + setpriv;
    }

    ToolRun run(const QString& program, const QStringList& arguments) const
    {
        const QStringList command = as(program);
        return testing::runTool(command.first(), command.mid(1) + arguments, environment());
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
        const QStringList command = account.as(programs->program());
        m_process.start(command.first(), command.mid(1));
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
    // Whether it ended at once, refused.
    bool refused()
    {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(60000) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() != 0;
    }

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

// The group and mode of everything in `folder` (itself included), by its
// path under it.
QMap<QString, testing::Ownership> rightsUnder(const QString& folder)
{
    QMap<QString, testing::Ownership> found;
    if (const auto top = testing::ownershipOf(folder))
        found.insert(QStringLiteral("."), *top);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (const auto got = testing::ownershipOf(path))
            found.insert(QDir(folder).relativeFilePath(path), *got);
    }
    return found;
}

// What in `after` is less open to the school's group than the same file or
// folder in `before`, or is not the group's; named.
QStringList narrowerForTheGroup(
    const QMap<QString, testing::Ownership>& before, const QMap<QString, testing::Ownership>& after)
{
    QStringList found;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()))
            continue;
        const testing::Ownership& now = after[it.key()];
        if (now.group != kSchoolGroup || (now.mode & it->mode & 0070) != (it->mode & 0070))
            found << it.key() + QStringLiteral(": ") + testing::described(*it)
                    + QStringLiteral(" before, ") + testing::described(now)
                    + QStringLiteral(" now");
    }
    return found;
}

// A command of the computer's administrator, run by sh with `arguments` as
// $1, $2, ….
ToolRun administratorRuns(const QString& script, const QStringList& arguments)
{
    return testing::runTool(QStringLiteral("sh"),
        QStringList { QStringLiteral("-c"), script, QStringLiteral("sh") } + arguments,
        QProcessEnvironment::systemEnvironment());
}

// A command of the computer's administrator that names the test's accounts
// (chown fatima …), run by sh where the test's list of accounts, that of
// `listed`, stands for the system's. A leading "sudo " is the
// administrator's own: root runs the rest.
ToolRun administratorRunsListed(const Account& listed, QString command)
{
    if (command.startsWith(QLatin1String("sudo ")))
        command = command.mid(5);
    const QDir list(listed.accountList);
    return testing::runTool(QStringLiteral("unshare"),
        { QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("mount --bind \"$1\" /etc/passwd && mount --bind \"$2\" /etc/group && "
                           "exec sh -c \"$3\""),
            QStringLiteral("sh"), list.filePath(QStringLiteral("passwd")),
            list.filePath(QStringLiteral("group")), command },
        QProcessEnvironment::systemEnvironment());
}

// The shell command that a message gives in parentheses after `lead`
// ("… lets the group write in it (chmod g+w '/…')"): what lies between
// `lead`'s "(" and the ")" that closes it, read as the shell reads quotes.
QString commandAfter(const QString& said, const QString& lead)
{
    const qsizetype at = said.indexOf(lead);
    if (at < 0)
        return QString();
    const qsizetype start = at + lead.size();
    bool quoted = false;
    for (qsizetype i = start; i < said.size(); ++i) {
        if (!quoted && said[i] == QLatin1Char('\\'))
            ++i;
        else if (said[i] == QLatin1Char('\''))
            quoted = !quoted;
        else if (said[i] == QLatin1Char(')') && !quoted)
            return said.mid(start, i - start);
    }
    return QString();
}

// Everything in the folder `backup` stands as the group's to read and never
// to write: folders 02750, files 0640, each the school's group's; what does
// not is named.
QStringList notTheGroupsToRead(const QString& backup)
{
    QStringList found;
    auto check = [&](const QString& path, bool isFolder) {
        const auto got = testing::ownershipOf(path);
        if (!got)
            found << path + QStringLiteral(": gone");
        else if (got->group != kSchoolGroup || got->mode != (isFolder ? 02750 : 0640))
            found << path + QStringLiteral(": ") + testing::described(*got);
    };
    check(backup, true);
    QDirIterator it(backup, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        check(path, it.fileInfo().isDir());
    }
    return found;
}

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
// (the README's /srv/vardelio); and two more accounts, one put in the
// school's group since it logged in, one in no group of the school's.
class Computer
{
    QTemporaryDir m_root;

public:
    // Whether the accounts' steps see the test's list of accounts and groups.
    enum Listing
    {
        SystemsList,
        TestsList,
    };

    explicit Computer(Listing listing = SystemsList)
    {
        QVERIFY(m_root.isValid());
        // Every account reaches its home and the shared folder.
        QVERIFY(QFile::setPermissions(m_root.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        if (listing == TestsList)
            listAccounts();
        for (const Account* account : { &first, &second, &newMember, &outsider }) {
            QVERIFY(QDir().mkpath(account->home));
            QVERIFY(QDir().mkpath(QDir(account->home).filePath(QStringLiteral("run"))));
            const ToolRun given = asAdministrator(QStringLiteral("chown"),
                { QStringLiteral("-R"), QStringLiteral("%1:%1").arg(account->uid), account->home });
            QVERIFY2(given.exitCode == 0, qPrintable(given.described()));
            QVERIFY(QFile::setPermissions(
                account->home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
    }

    Account first { kFirstAccount, home(QStringLiteral("first")), QStringLiteral("fatima"), true,
        {} };
    Account second { kSecondAccount, home(QStringLiteral("second")), QStringLiteral("ahmad"), true,
        {} };
    Account newMember { kNewMemberAccount, home(QStringLiteral("new")), QStringLiteral("sara"),
        false, {} };
    Account outsider { kOutsiderAccount, home(QStringLiteral("outsider")), QStringLiteral("omar"),
        false, {} };

    // The name of the school's group in the test's list.
    static QString schoolGroup() { return QStringLiteral("school"); }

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

    // An account that has a program folder of its own, with a school of its
    // own backed up on its stick, and whose data_folder now leads to the
    // shared school.
    void linkToTheSharedSchool(const Account& account) const
    {
        firstRun(account);
        if (QTest::currentTestFailed())
            return;
        const ToolRun backedUp = account.run(account.backupTool(), { account.usb() });
        QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.described()));
        RUN_AS(
            account, "mv", { account.dataFolder(), account.dataFolder() + QStringLiteral(".own") });
        RUN_AS(account, "ln", { QStringLiteral("-s"), schoolData(), account.dataFolder() });
    }

    // The backups on a stick.
    QStringList backups(const QString& stick) const
    {
        QStringList found;
        for (const QString& name :
            QDir(stick).entryList({ QStringLiteral("vardelio-backup-*") }, QDir::Dirs))
            found << QDir(stick).filePath(name);
        return found;
    }
    QStringList backups(const Account& account) const { return backups(account.usb()); }

    // A stick that every account may write, as one plugged into a computer
    // several accounts use.
    QString sharedStick() const
    {
        const QString stick = home(QStringLiteral("stick"));
        if (!QFileInfo::exists(stick)) {
            const ToolRun made = asAdministrator(QStringLiteral("sh"),
                { QStringLiteral("-c"), QStringLiteral("mkdir \"$1\" && chmod 1777 \"$1\""),
                    QStringLiteral("sh"), stick });
            if (made.exitCode != 0)
                return QString();
        }
        return stick;
    }

    // A build of the program, which every account may read.
    QString buildFolder() const { return home(QStringLiteral("build")); }

private:
    QString home(const QString& name) const { return QDir(m_root.path()).filePath(name); }

    // The test's list of accounts and groups: the system's, and the school's
    // accounts, the school's group listing the two that share the school and
    // the one put in it since it logged in.
    void listAccounts()
    {
        const QString folder = home(QStringLiteral("accounts"));
        QVERIFY(QDir().mkpath(folder));
        QByteArray passwd = testing::bytesOf(QStringLiteral("/etc/passwd"));
        QByteArray group = testing::bytesOf(QStringLiteral("/etc/group"));
        QVERIFY(!passwd.isEmpty() && !group.isEmpty());
        if (!passwd.endsWith('\n'))
            passwd += '\n';
        if (!group.endsWith('\n'))
            group += '\n';
        QStringList members;
        for (Account* account : { &first, &second, &newMember, &outsider }) {
            account->accountList = folder;
            passwd += QStringLiteral("%1:x:%2:%2::%3:/bin/sh\n")
                          .arg(account->name)
                          .arg(account->uid)
                          .arg(account->home)
                          .toUtf8();
            group += QStringLiteral("%1:x:%2:\n").arg(account->name).arg(account->uid).toUtf8();
            if (account != &outsider)
                members << account->name;
        }
        group += QStringLiteral("%1:x:%2:%3\n")
                     .arg(schoolGroup())
                     .arg(kSchoolGroup)
                     .arg(members.join(QLatin1Char(',')))
                     .toUtf8();
        testing::writeFile(QDir(folder).filePath(QStringLiteral("passwd")), passwd);
        testing::writeFile(QDir(folder).filePath(QStringLiteral("group")), group);
    }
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
            SKIP_OR_FAIL_IN_CI(
                "Only the system's administrator may run programs as other accounts");
        programs = std::make_unique<Programs>();
        // Every account can run what it is given.
        const Account someone { kFirstAccount, QDir::tempPath(), {}, true, {} };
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

    // An account that may not pass the shared folder the school's data lies
    // in (not in its group, or put in it since it logged in) is told by the
    // program and by every tool whose that folder is, why the account may
    // not pass, and how a school is shared; never to connect a disk, and
    // nothing changes.
    void barredAccountIsToldWhoseTheFolderIs_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("tool");
        // Whose the folder is and why the account may not pass, in the
        // tools' words or the program's.
        QTest::addColumn<QString>("whose");
        QTest::addColumn<QString>("why");
        const QString whose = QStringLiteral("belongs to the account root and the group ")
            + Computer::schoolGroup();
        const QString whoseInArabic = QStringLiteral("يخص حساب المستخدم %1 والمجموعة %2")
                                          .arg(common::isolated(QStringLiteral("root")),
                                              common::isolated(Computer::schoolGroup()));
        const QString notInGroup = QStringLiteral("is not in that group");
        const QString joinedSinceLogin
            = QStringLiteral("was put in that group after it logged in: a group joined counts "
                             "from the next login");
        for (const QString& tool : { QStringLiteral("maker"), QStringLiteral("backup"),
                 QStringLiteral("restore"), QStringLiteral("refresh") }) {
            QTest::addRow("outsider, %s", qPrintable(tool))
                << "outsider" << tool << whose << notInGroup;
            QTest::addRow("new member, %s", qPrintable(tool))
                << "new member" << tool << whose << joinedSinceLogin;
        }
        QTest::newRow("outsider, program")
            << "outsider"
            << "program" << whoseInArabic << QStringLiteral("ليس عضواً فيها");
        QTest::newRow("new member, program")
            << "new member"
            << "program" << whoseInArabic << QStringLiteral("بعد أن سجّل دخوله");
    }
    void barredAccountIsToldWhoseTheFolderIs()
    {
        QFETCH(QString, who);
        QFETCH(QString, tool);
        QFETCH(QString, whose);
        QFETCH(QString, why);
        Computer computer(Computer::TestsList);
        computer.shareAsTheReadmeSays();
        QVERIFY(!QTest::currentTestFailed());
        const Account& barred
            = who == QLatin1String("outsider") ? computer.outsider : computer.newMember;
        computer.linkToTheSharedSchool(barred);
        QVERIFY(!QTest::currentTestFailed());
        testing::ProgramBuild build(computer.buildFolder());
        const QMap<QString, QByteArray> before = filesUnder(computer.schoolData());

        ToolRun refused;
        if (tool == QLatin1String("program")) {
            Program program(barred);
            QVERIFY(program.refused());
            refused.exitCode = 1;
            refused.err = program.said();
        } else if (tool == QLatin1String("maker")) {
            refused = barred.run(programs->maker(), { barred.programFolder() });
        } else if (tool == QLatin1String("backup")) {
            refused = barred.run(barred.backupTool(), { barred.usb() });
        } else if (tool == QLatin1String("restore")) {
            refused = barred.run(barred.backupTool(),
                { QStringLiteral("--restore"), computer.backups(barred).value(0) });
        } else {
            refused = barred.run(programs->refresh(), { build.path(), barred.programFolder() });
        }

        // The folder on the way that the account may not pass, the README's
        // /srv/vardelio: the administrator's, and the school's group's.
        const QString said = refused.out + refused.err;
        QVERIFY2(refused.exitCode != 0 && said.contains(computer.sharedFolder())
                && said.contains(whose) && said.contains(why) && said.contains(kSharingSection)
                && !said.contains(kConnectTheDisk) && !said.contains(kConnectTheDiskInArabic),
            qPrintable(refused.described()));
        QCOMPARE(filesUnder(computer.schoolData()), before);
    }

    // A backup one account made of the shared school is the group's to read
    // and never to write: the other account checks it and puts it back, and
    // the data folder is the group's as before, but changes nothing in it,
    // neither a file nor its list of checksums. An account outside the group
    // may not read it, and is told whose it is.
    void secondAccountChecksAndRestoresTheFirstsBackup()
    {
        Computer computer(Computer::TestsList);
        computer.shareAsTheReadmeSays();
        QVERIFY(!QTest::currentTestFailed());
        const Account& first = computer.first;
        const Account& second = computer.second;
        const QString stick = computer.sharedStick();
        QVERIFY(!stick.isEmpty());
        RUN_AS(first, "sh",
            { QStringLiteral("-c"),
                QStringLiteral("mkdir \"$1/sub\" && echo note > \"$1/sub/note.txt\""),
                QStringLiteral("sh"), computer.schoolData() });
        // Made under the strictest mask an account may keep: what the group
        // must read is given its modes whatever the mask takes.
        const ToolRun backedUp = first.run(QStringLiteral("sh"),
            { QStringLiteral("-c"), QStringLiteral("umask 077 && exec \"$0\" \"$@\""),
                first.backupTool(), stick });
        QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.described()));
        QCOMPARE(computer.backups(stick).size(), 1);
        const QString backup = computer.backups(stick).first();
        const QMap<QString, QByteArray> backedUpData = filesUnder(computer.schoolData());
        const QStringList writable = notTheGroupsToRead(backup);
        QVERIFY2(writable.isEmpty(), qPrintable(writable.join(QLatin1Char('\n'))));
        const QMap<QString, QByteArray> inBackup = filesUnder(backup);
        for (const QString& file : { QStringLiteral("data_folder/sub/note.txt"),
                 QStringLiteral("data_folder/vardelio.db"), QStringLiteral("SHA256SUMS") }) {
            const ToolRun written = second.run(QStringLiteral("sh"),
                { QStringLiteral("-c"), QStringLiteral("echo x >> \"$1\""), QStringLiteral("sh"),
                    QDir(backup).filePath(file) });
            QVERIFY2(written.exitCode != 0, qPrintable(file + QStringLiteral(" was written")));
        }
        const ToolRun added = second.run(QStringLiteral("mkdir"),
            { QDir(backup).filePath(QStringLiteral("data_folder/sub/added")) });
        QVERIFY2(added.exitCode != 0, "a folder was added to the backup");
        QCOMPARE(filesUnder(backup), inBackup);
        PROGRAM_WRITES(first);

        const ToolRun checked
            = second.run(second.backupTool(), { QStringLiteral("--check"), backup });
        QVERIFY2(checked.exitCode == 0 && checked.out.contains(QStringLiteral("is a whole backup")),
            qPrintable(checked.described()));
        const ToolRun restored
            = second.run(second.backupTool(), { QStringLiteral("--restore"), backup });
        QVERIFY2(restored.exitCode == 0, qPrintable(restored.described()));
        QCOMPARE(filesUnder(computer.schoolData()), backedUpData);
        VERIFY_SHARED(computer.schoolData());
        PROGRAM_WRITES(first);
        PROGRAM_WRITES(second);

        const Account& outsider = computer.outsider;
        computer.firstRun(outsider);
        QVERIFY(!QTest::currentTestFailed());
        const ToolRun refused
            = outsider.run(outsider.backupTool(), { QStringLiteral("--check"), backup });
        QVERIFY2(refused.exitCode != 0 && refused.err.contains(QStringLiteral("may not read"))
                && refused.err.contains(first.named()) && refused.err.contains(kSharingSection)
                && !refused.err.contains(QStringLiteral("not a whole backup")),
            qPrintable(refused.described()));
    }

    // A file of a backup that this account may not read, in a folder of it
    // that it may read (its maker took it back), is met only when it is
    // read: the check and the restore name the backup and whose the file is,
    // never a bare "Permission denied", and the restore changes nothing.
    void unreadableFileInABackupNamesItsOwner_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("check") << "--check";
        QTest::newRow("restore") << "--restore";
    }
    void unreadableFileInABackupNamesItsOwner()
    {
        QFETCH(QString, option);
        Computer computer(Computer::TestsList);
        computer.shareAsTheReadmeSays();
        QVERIFY(!QTest::currentTestFailed());
        const Account& first = computer.first;
        const Account& second = computer.second;
        const QString stick = computer.sharedStick();
        QVERIFY(!stick.isEmpty());
        RUN_AS(first, "sh",
            { QStringLiteral("-c"),
                QStringLiteral("mkdir \"$1/sub\" && echo note > \"$1/sub/note.txt\""),
                QStringLiteral("sh"), computer.schoolData() });
        const ToolRun backedUp = first.run(first.backupTool(), { stick });
        QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.described()));
        QCOMPARE(computer.backups(stick).size(), 1);
        const QString backup = computer.backups(stick).first();
        const QString file = QDir(backup).filePath(QStringLiteral("data_folder/sub/note.txt"));
        RUN_AS(first, "chmod", { QStringLiteral("0600"), file });
        // Changed since, so that the restore has the backup to copy.
        RUN_AS(first, "sh",
            { QStringLiteral("-c"), QStringLiteral("echo since > \"$1/since.txt\""),
                QStringLiteral("sh"), computer.schoolData() });
        const QMap<QString, QByteArray> data = filesUnder(computer.schoolData());
        const QStringList beside
            = QDir(computer.schoolData() + QStringLiteral("/.."))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        const ToolRun refused = second.run(second.backupTool(), { option, backup });
        QVERIFY2(refused.exitCode != 0
                && refused.err.contains(QStringLiteral("may not read the backup ") + backup)
                && refused.err.contains(first.named()) && refused.err.contains(kSharingSection)
                && !refused.err.contains(QStringLiteral("Permission denied"))
                && !refused.err.contains(QStringLiteral("not a whole backup")),
            qPrintable(refused.described()));
        QCOMPARE(filesUnder(computer.schoolData()), data);
        QCOMPARE(QDir(computer.schoolData() + QStringLiteral("/.."))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            beside);
    }

    // A backup named that is not there is told as such, by the check and by
    // the restore, which changes nothing.
    void missingBackupIsToldMissing_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("check") << "--check";
        QTest::newRow("restore") << "--restore";
    }
    void missingBackupIsToldMissing()
    {
        QFETCH(QString, option);
        Computer computer;
        computer.shareAsTheReadmeSays();
        QVERIFY(!QTest::currentTestFailed());
        const Account& second = computer.second;
        const QString missing
            = QDir(second.usb()).filePath(QStringLiteral("vardelio-backup-2026-12-14-0805"));
        const QMap<QString, QByteArray> before = filesUnder(computer.schoolData());

        const ToolRun refused = second.run(second.backupTool(), { option, missing });

        QVERIFY2(refused.exitCode != 0
                && refused.err.contains(QStringLiteral("There is no folder ") + missing)
                && !refused.err.contains(QStringLiteral("not a whole backup")),
            qPrintable(refused.described()));
        QCOMPARE(filesUnder(computer.schoolData()), before);
    }

    // The shared data folder has lost the group's write (its files are still
    // the group's to read and write, its owner alone writes in it): a backup
    // either account makes is the group's to read, and a restore by either
    // leaves every file and folder as open to the group as the one it
    // replaces, and the group's; where the folder changed hands, the
    // restore says whose it was, that the program refuses to open the school
    // in that account while the group may not write in the folder, and the
    // two commands that mend it, each of which works as printed: the folder
    // given back by an administrator, or the group let write in it by the
    // account that now owns it.
    void restoreKeepsTheGroupsRightsWithoutItsWrite_data()
    {
        QTest::addColumn<QString>("restorer");
        QTest::addColumn<QString>("mended"); // the command run after another account's restore
        QTest::newRow("the owner restores") << "first"
                                            << "";
        QTest::newRow("another account of the group restores, then lets the group write")
            << "second"
            << "lets the group write in it (";
        QTest::newRow("another account of the group restores, then the folder is given back")
            << "second"
            << "gives the folder back (";
    }
    void restoreKeepsTheGroupsRightsWithoutItsWrite()
    {
        QFETCH(QString, restorer);
        QFETCH(QString, mended);
        Computer computer(Computer::TestsList);
        computer.shareAsTheReadmeSays();
        QVERIFY(!QTest::currentTestFailed());
        const Account& first = computer.first;
        const Account& doing = restorer == QLatin1String("first") ? first : computer.second;
        const Account& other = restorer == QLatin1String("first") ? computer.second : first;
        RUN_AS(first, "chmod", { QStringLiteral("g-w"), computer.schoolData() });
        const QString stick = computer.sharedStick();
        QVERIFY(!stick.isEmpty());
        const ToolRun backedUp = doing.run(doing.backupTool(), { stick });
        QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.described()));
        QCOMPARE(computer.backups(stick).size(), 1);
        const QString backup = computer.backups(stick).first();
        const ToolRun checked
            = other.run(other.backupTool(), { QStringLiteral("--check"), backup });
        QVERIFY2(checked.exitCode == 0 && checked.out.contains(QStringLiteral("is a whole backup")),
            qPrintable(checked.described()));
        const QMap<QString, QByteArray> backedUpData = filesUnder(computer.schoolData());
        PROGRAM_WRITES(first);
        const QMap<QString, testing::Ownership> before = rightsUnder(computer.schoolData());
        QVERIFY(before.size() >= 3);

        const ToolRun restored
            = doing.run(doing.backupTool(), { QStringLiteral("--restore"), backup });

        QVERIFY2(restored.exitCode == 0, qPrintable(restored.described()));
        QCOMPARE(filesUnder(computer.schoolData()), backedUpData);
        const QStringList narrower
            = narrowerForTheGroup(before, rightsUnder(computer.schoolData()));
        QVERIFY2(narrower.isEmpty(), qPrintable(narrower.join(QLatin1Char('\n'))));
        // The other account reads the school as before: it backs it up.
        const ToolRun again = other.run(other.backupTool(), { stick });
        QVERIFY2(again.exitCode == 0, qPrintable(again.described()));
        if (&doing == &first) {
            PROGRAM_WRITES(first);
            return;
        }
        QVERIFY2(restored.out.contains(QStringLiteral("was the account fatima's"))
                && restored.out.contains(
                    QStringLiteral("the program refuses to open the school in the account fatima"))
                && !restored.out.contains(QStringLiteral("may read the school"))
                && restored.out.contains(kSharingSection),
            qPrintable(restored.described()));
        // As the words say: the program refuses, until the command is run.
        {
            Program refused(first);
            QVERIFY(refused.refused());
        }
        const QString command = commandAfter(restored.out, mended);
        QVERIFY2(!command.isEmpty(), qPrintable(restored.out));
        const ToolRun ran = command.startsWith(QLatin1String("sudo "))
            ? administratorRunsListed(first, command)
            : doing.run(QStringLiteral("sh"), { QStringLiteral("-c"), command });
        QVERIFY2(ran.exitCode == 0, qPrintable(command + QStringLiteral(": ") + ran.described()));
        PROGRAM_WRITES(first);
        // The group may write again, or the folder is its owner's as before.
        if (!command.startsWith(QLatin1String("sudo ")))
            PROGRAM_WRITES(doing);
    }

    // An account of the school's group facing a folder the group may not
    // write is told whose the folder is, whom to ask and where the README
    // says how a school is shared: the program (its data folder), the
    // refresh moving the account's own template into it (which stays in the
    // program folder), the restore (the folder the data folder lies in).
    void folderTheGroupMayNotWriteNamesItsOwner_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("owner");
        QTest::newRow("program") << "program"
                                 << "fatima";
        QTest::newRow("refresh") << "refresh"
                                 << "account fatima";
        QTest::newRow("restore") << "restore"
                                 << "account root";
    }
    void folderTheGroupMayNotWriteNamesItsOwner()
    {
        QFETCH(QString, step);
        QFETCH(QString, owner);
        Computer computer(Computer::TestsList);
        computer.shareAsTheReadmeSays();
        QVERIFY(!QTest::currentTestFailed());
        const Account& second = computer.second;
        const ToolRun backedUp = second.run(second.backupTool(), { second.usb() });
        QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.described()));
        // A change since, which the restore would take back.
        PROGRAM_WRITES(computer.first);
        testing::ProgramBuild build(computer.buildFolder());
        const QString own = QDir(second.programFolder()).filePath(QStringLiteral("taareef.dotx"));
        const QByteArray certificate = testing::schoolsCertificate();
        QVERIFY(!certificate.isEmpty());
        testing::writeFile(own, certificate);
        const ToolRun given = asAdministrator(
            QStringLiteral("chown"), { QStringLiteral("%1:%1").arg(second.uid), own });
        QVERIFY2(given.exitCode == 0, qPrintable(given.described()));
        if (step == QLatin1String("restore")) {
            const ToolRun closed = administratorRuns(
                QStringLiteral("chmod g-w \"$1\""), { computer.sharedFolder() });
            QVERIFY2(closed.exitCode == 0, qPrintable(closed.described()));
        } else {
            RUN_AS(computer.first, "chmod", { QStringLiteral("g-w"), computer.schoolData() });
        }
        const QMap<QString, QByteArray> before = filesUnder(computer.schoolData());

        ToolRun told;
        if (step == QLatin1String("program")) {
            Program program(second);
            QVERIFY(program.refused());
            told.exitCode = 1;
            told.err = program.said();
        } else if (step == QLatin1String("refresh")) {
            told = second.run(programs->refresh(), { build.path(), second.programFolder() });
        } else {
            told = second.run(second.backupTool(),
                { QStringLiteral("--restore"), computer.backups(second).value(0) });
        }

        const QString said = told.out + told.err;
        QVERIFY2(said.contains(owner) && said.contains(kSharingSection)
                && !said.contains(QStringLiteral("Permission denied"))
                && !said.contains(QStringLiteral("اسمح بالكتابة في المجلد")),
            qPrintable(told.described()));
        if (step == QLatin1String("refresh")) {
            QVERIFY2(told.exitCode == 0, qPrintable(told.described()));
            QCOMPARE(testing::bytesOf(own), certificate);
        } else {
            QVERIFY2(told.exitCode != 0, qPrintable(told.described()));
        }
        if (step == QLatin1String("restore"))
            QVERIFY2(
                said.contains(QStringLiteral("Nothing was changed")), qPrintable(told.described()));
        QCOMPARE(filesUnder(computer.schoolData()), before);
    }

    // A folder in the data folder that the account may not read may hold
    // another school: the program and the tools refuse the data folder and
    // say which folder and whose it is, rather than pass it over as empty.
    void folderItMayNotReadInTheDataIsRefused_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("program") << "program";
        QTest::newRow("database maker") << "maker";
        QTest::newRow("backup") << "backup";
        QTest::newRow("refresh") << "refresh";
    }
    void folderItMayNotReadInTheDataIsRefused()
    {
        QFETCH(QString, tool);
        Computer computer(Computer::TestsList);
        computer.shareAsTheReadmeSays();
        QVERIFY(!QTest::currentTestFailed());
        const Account& second = computer.second;
        testing::ProgramBuild build(computer.buildFolder());
        // Another school, which only the administrator may read.
        const QString hidden = QDir(computer.schoolData()).filePath(QStringLiteral("other"));
        const ToolRun made = administratorRuns(
            QStringLiteral("mkdir -m 700 \"$1\" && touch \"$1/vardelio.db\""), { hidden });
        QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
        const QMap<QString, QByteArray> before = filesUnder(computer.schoolData());

        ToolRun refused;
        if (tool == QLatin1String("program")) {
            Program program(second);
            QVERIFY(program.refused());
            refused.exitCode = 1;
            refused.err = program.said();
        } else if (tool == QLatin1String("maker")) {
            refused = second.run(programs->maker(), { second.programFolder() });
        } else if (tool == QLatin1String("backup")) {
            refused = second.run(second.backupTool(), { second.usb() });
        } else {
            refused = second.run(programs->refresh(), { build.path(), second.programFolder() });
        }

        const QString said = refused.out + refused.err;
        QVERIFY2(refused.exitCode != 0 && said.contains(hidden)
                && said.contains(QStringLiteral("root"))
                && !said.contains(QStringLiteral("Permission denied")),
            qPrintable(refused.described()));
        QCOMPARE(filesUnder(computer.schoolData()), before);
    }

    // An account's restore over its data folder holding a folder it may not
    // read (another account's) sets the data aside whole and puts the backup
    // back: it succeeds, says so, and tells each copy set aside that holds
    // such a folder, and whose it is; the room the copies take is counted
    // without those folders alone.
    void restoreOverAFolderItMayNotReadSucceeds()
    {
        Computer computer(Computer::TestsList);
        const Account& first = computer.first;
        computer.firstRun(first);
        QVERIFY(!QTest::currentTestFailed());
        const ToolRun backedUp = first.run(first.backupTool(), { first.usb() });
        QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.described()));
        const QMap<QString, QByteArray> backedUpData = filesUnder(first.dataFolder());
        const QString hidden = QDir(first.dataFolder()).filePath(QStringLiteral("hidden"));

        // Twice: each copy set aside holds a folder of its own it may not read.
        ToolRun restored;
        for (int round = 0; round < 2; ++round) {
            const ToolRun made = administratorRuns(
                QStringLiteral("mkdir -m 700 \"$1\" && head -c 70000 /dev/zero > \"$1/other.db\""),
                { hidden });
            QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
            restored = first.run(first.backupTool(),
                { QStringLiteral("--restore"), computer.backups(first).value(0) });
            QVERIFY2(restored.exitCode == 0 && restored.out.contains(QStringLiteral("Put back")),
                qPrintable(restored.described()));
            QCOMPARE(filesUnder(first.dataFolder()), backedUpData);
        }
        const QDir program(first.programFolder());
        const QStringList aside
            = program.entryList({ QStringLiteral("data_folder.before-restore-*") }, QDir::Dirs);
        QCOMPARE(aside.size(), 2);
        std::uintmax_t readable = 0;
        for (const QString& copy : aside) {
            const QString held = program.filePath(copy + QStringLiteral("/hidden"));
            QVERIFY(QFileInfo(held).isDir());
            QVERIFY2(restored.out.contains(QStringLiteral("The copy ") + program.filePath(copy)
                         + QStringLiteral(" holds ") + held
                         + QStringLiteral(", which could not be read by this account (the folder ")
                         + held + QStringLiteral(" belongs to the account root")),
                qPrintable(restored.described()));
            QDirIterator it(
                program.filePath(copy), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                if (!it.filePath().startsWith(held + QLatin1Char('/')))
                    readable += std::uintmax_t(it.fileInfo().size());
            }
        }
        QVERIFY(readable > 0);
        const QString counted
            = QStringLiteral("2 copies of the data folder set aside by putting "
                             "backups back lie beside it (data_folder.before-"
                             "restore-…), taking %1.")
                  .arg(QString::fromStdString(program_folder::sizeInWords(readable)));
        QVERIFY2(restored.out.contains(counted), qPrintable(counted + '\n' + restored.described()));
    }

    // A file or folder an account keeps in its home and links into the
    // shared data folder: a backup is refused, and the advice it gives, run
    // as it stands by that account, puts a copy in the link's place that is
    // the group's like the rest of the school, so that the other account's
    // backup then goes through.
    void linkAdviceLeavesTheCopyTheGroups_data()
    {
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<bool>("setgid"); // whether the data folder gives its group itself
        QTest::newRow("a file") << false << true;
        QTest::newRow("a folder") << true << true;
        QTest::newRow("a file, in a folder shared without its setgid bit") << false << false;
    }
    void linkAdviceLeavesTheCopyTheGroups()
    {
        QFETCH(bool, isFolder);
        QFETCH(bool, setgid);
        Computer computer(Computer::TestsList);
        computer.shareAsTheReadmeSays();
        QVERIFY(!QTest::currentTestFailed());
        if (!setgid) {
            const ToolRun taken = asAdministrator(
                QStringLiteral("chmod"), { QStringLiteral("g-s"), computer.schoolData() });
            QVERIFY2(taken.exitCode == 0, qPrintable(taken.described()));
        }
        const Account& first = computer.first;
        const Account& second = computer.second;
        const QString kept = QDir(first.home).filePath(QStringLiteral("it's here"));
        const QString target = QDir(kept).filePath(
            isFolder ? QStringLiteral("letters") : QStringLiteral("school's logo.png"));
        RUN_AS(first, "sh",
            { QStringLiteral("-c"),
                isFolder
                    ? QStringLiteral("umask 077 && mkdir -p \"$1/old\" && echo GIF89a > "
                                     "\"$1/old/head.gif\"")
                    : QStringLiteral("umask 077 && mkdir -p \"${1%/*}\" && echo GIF89a > \"$1\""),
                QStringLiteral("sh"), target });
        const QString link = QDir(computer.schoolData()).filePath(QStringLiteral("logo2"));
        RUN_AS(first, "ln", { QStringLiteral("-s"), target, link });

        const ToolRun refused = first.run(first.backupTool(), { first.usb() });
        QCOMPARE(refused.exitCode, 1);
        const QString advice = commandAfter(refused.err, QStringLiteral("in its place ("));
        QVERIFY2(!advice.isEmpty(), qPrintable(refused.described()));
        RUN_AS(first, "sh", { QStringLiteral("-c"), advice });
        QVERIFY(!QFileInfo(link).isSymLink());
        if (setgid) {
            VERIFY_SHARED(computer.schoolData());
        } else {
            // Without the folder's setgid bit the copy would take its
            // maker's own group: the command gives it the school's.
            const auto copy = testing::ownershipOf(link);
            QVERIFY(copy && copy->group == kSchoolGroup && copy->mode == 0660);
        }

        const ToolRun backedUp = second.run(second.backupTool(), { second.usb() });
        QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.described()));
        QCOMPARE(filesUnder(computer.backups(second).value(0) + QStringLiteral("/data_folder")),
            filesUnder(computer.schoolData()));
    }

    // A file in the shared data folder that only its owner may read (put
    // there by hand, with the owner's own group): another account's backup
    // changes nothing and names the file, its owner and the command that
    // makes it the group's, never a bare "Permission denied"; that command,
    // run by the owner, lets the backup through.
    void unreadableFileInTheDataNamesItsOwner()
    {
        Computer computer(Computer::TestsList);
        computer.shareAsTheReadmeSays();
        QVERIFY(!QTest::currentTestFailed());
        const Account& first = computer.first;
        const Account& second = computer.second;
        const QString file = QDir(computer.schoolData()).filePath(QStringLiteral("logo2.png"));
        RUN_AS(first, "sh",
            { QStringLiteral("-c"),
                QStringLiteral("umask 077 && echo GIF89a > \"$1\" && chgrp %1 \"$1\"")
                    .arg(first.uid),
                QStringLiteral("sh"), file });

        const ToolRun refused = second.run(second.backupTool(), { second.usb() });
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("may not read ") + file)
                && refused.err.contains(QStringLiteral("belongs to the account fatima"))
                && refused.err.contains(kSharingSection)
                && !refused.err.contains(QStringLiteral("Permission denied")),
            qPrintable(refused.described()));
        QCOMPARE(computer.backups(second).size(), 0);
        const QString command
            = commandAfter(refused.err, QStringLiteral("to give it to the group ("));
        QVERIFY2(!command.isEmpty(), qPrintable(refused.described()));
        RUN_AS(first, "sh", { QStringLiteral("-c"), command });

        const ToolRun backedUp = second.run(second.backupTool(), { second.usb() });
        QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.described()));
    }

    // A backup to a folder this account may not write (another account's on
    // a stick they share): nothing is written, and the tool says whose the
    // folder is and what rights it gives, never to connect the disk.
    void backupToAFolderItMayNotWriteNamesItsOwner()
    {
        Computer computer(Computer::TestsList);
        computer.shareAsTheReadmeSays();
        QVERIFY(!QTest::currentTestFailed());
        const QString stick = computer.sharedStick();
        QVERIFY(!stick.isEmpty());
        const QString theirs = QDir(stick).filePath(QStringLiteral("fatima"));
        RUN_AS(computer.first, "mkdir", { QStringLiteral("-m"), QStringLiteral("755"), theirs });

        const ToolRun refused = computer.second.run(computer.second.backupTool(), { theirs });

        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("Nothing was backed up: this account (ahmad) "
                                                     "may not write in ")
                     + theirs)
                && refused.err.contains(QStringLiteral("belongs to the account fatima"))
                && !refused.err.contains(QStringLiteral("Connect the disk")),
            qPrintable(refused.described()));
        QCOMPARE(QDir(theirs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }

    // An earlier version's data, in a build of the first account's, moved by
    // the refresh into the shared folder's empty data folder: all of it is
    // the group's, the lock the move brought included, so that the other
    // account opens the school at once; a link among it is told with the
    // command that puts a copy in its place as the group's, after which the
    // other account backs the school up.
    void movedDataStaysTheGroups()
    {
        Computer computer(Computer::TestsList);
        computer.makeSharedFolder();
        QVERIFY(!QTest::currentTestFailed());
        const Account& first = computer.first;
        const ToolRun shared = asAdministrator(QStringLiteral("sh"),
            { QStringLiteral("-c"),
                QStringLiteral("mkdir \"$1\" && chgrp %1 \"$1\" && chmod 2770 \"$1\"")
                    .arg(kSchoolGroup),
                QStringLiteral("sh"), computer.schoolData() });
        QVERIFY2(shared.exitCode == 0, qPrintable(shared.described()));
        RUN_AS(first, "mkdir", { QStringLiteral("-p"), first.programFolder() });
        RUN_AS(first, "ln", { QStringLiteral("-s"), computer.schoolData(), first.dataFolder() });
        testing::ProgramBuild build(computer.buildFolder());
        const ToolRun given = asAdministrator(QStringLiteral("chown"),
            { QStringLiteral("-R"), QStringLiteral("%1:%1").arg(first.uid), build.path() });
        QVERIFY2(given.exitCode == 0, qPrintable(given.described()));
        const ToolRun made = first.run(programs->maker(), { build.path() });
        QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
        const QString logo = QDir(first.home).filePath(QStringLiteral("it's here/logo.png"));
        RUN_AS(first, "sh",
            { QStringLiteral("-c"),
                QStringLiteral("umask 077 && mkdir -p \"${1%/*}\" && echo GIF89a > \"$1\""),
                QStringLiteral("sh"), logo });
        RUN_AS(first, "ln",
            { QStringLiteral("-s"), logo, build.path() + QStringLiteral("/data_folder/logo2") });

        const ToolRun moved
            = first.run(programs->refresh(), { build.path(), first.programFolder() });
        QVERIFY2(
            moved.exitCode == 0 && moved.out.contains(QStringLiteral("Moved the school's data")),
            qPrintable(moved.described()));
        const auto lock = testing::ownershipOf(
            QDir(computer.schoolData()).filePath(QStringLiteral(".vardelio-data.lock")));
        QVERIFY(lock && lock->group == kSchoolGroup && lock->mode == 0660);
        computer.linkToTheSharedSchool(computer.second);
        QVERIFY(!QTest::currentTestFailed());
        {
            Program program(computer.second);
            QVERIFY2(program.holds(), qPrintable(program.said()));
            QVERIFY2(program.ends(), qPrintable(program.said()));
        }
        const QString advice = commandAfter(moved.out, QStringLiteral("in its place ("));
        QVERIFY2(!advice.isEmpty(), qPrintable(moved.described()));
        RUN_AS(first, "sh", { QStringLiteral("-c"), advice });
        VERIFY_SHARED(computer.schoolData());
        const ToolRun backedUp
            = computer.second.run(computer.second.backupTool(), { computer.second.usb() });
        QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.described()));
    }

    // The school's own template the refresh moves into the shared data
    // folder is the group's, as all there is: either account replaces it.
    // While another account's program has the data open, the refresh keeps
    // it in the program folder and says which account that is.
    void refreshSharesTheTemplateItMovesIn()
    {
        Computer computer;
        computer.shareAsTheReadmeSays();
        QVERIFY(!QTest::currentTestFailed());
        const Account& first = computer.first;
        testing::ProgramBuild build(computer.buildFolder());
        const QString own = QDir(first.programFolder()).filePath(QStringLiteral("taareef.dotx"));
        const QByteArray certificate = testing::schoolsCertificate();
        QVERIFY(!certificate.isEmpty());
        testing::writeFile(own, certificate);
        const ToolRun given = asAdministrator(
            QStringLiteral("chown"), { QStringLiteral("%1:%1").arg(first.uid), own });
        QVERIFY2(given.exitCode == 0, qPrintable(given.described()));
        const QString moved = QDir(computer.schoolData()).filePath(QStringLiteral("taareef.dotx"));
        {
            Program program(computer.second);
            QVERIFY2(program.holds(), qPrintable(program.said()));
            const ToolRun kept
                = first.run(programs->refresh(), { build.path(), first.programFolder() });
            QVERIFY2(kept.exitCode == 0
                    && kept.out.contains(QStringLiteral("once the program is closed (it is open "
                                                        "in the ")
                        + computer.second.named() + QLatin1Char(')')),
                qPrintable(kept.described()));
            QVERIFY(!QFileInfo::exists(moved));
            QVERIFY2(program.ends(), qPrintable(program.said()));
        }

        const ToolRun refreshed
            = first.run(programs->refresh(), { build.path(), first.programFolder() });

        QVERIFY2(refreshed.exitCode == 0, qPrintable(refreshed.described()));
        QCOMPARE(testing::bytesOf(moved), certificate);
        VERIFY_SHARED(computer.schoolData());
        RUN_AS(computer.second, "cp", { build.stockFile(QStringLiteral("taareef.dotx")), moved });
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
