// The program folder that scripts/run.sh starts the program from, as
// vardelio-update-folder keeps it: outside the build, refreshed from each new
// build without touching the school's data, given the database an earlier
// version kept in the build folder, whole, and a new school's first database
// whole or not at all, whatever stops the run.
//
// Each test makes a build folder of its own (the program's files as a build
// lays them out, the real fixed templates and the real database maker) and a
// program folder in the temporary folder; nothing here reaches a real
// school's folder.

#include "core/db/database.h"
#include "core/program_folder/door/data_guard.h"
#include "core/program_folder/door/locks.h"
#include "core/users/password.h"
#include "gui/app/instance_lock.h"
#include "gui/ui/message.h"
#include "support/needs_root.h"
#include "support/outsider.h"
#include "support/program_builds.h"
#include "support/step_log.h"
#include "support/tool_runs.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing::bytesOf;
using testing::filesUnder;
using testing::repacked;
using testing::schoolsCertificate;
using testing::stockTemplate;
using testing::ToolRun;
using testing::writeFile;

const QString kKey = QStringLiteral("مفتاح-program-folder");
const QString kFirstPassword = QStringLiteral("First administrator");
const QString kTwoDatabases = QStringLiteral("Another one, left by an earlier version");

QString under(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

const char* const kOwnFiles[] = { "sinbraq", "doc/Zorederu vu Zazududad.gif", "Help1.pdf" };
constexpr auto& kTemplates = testing::ProgramBuild::kTemplates;

// A build folder as the build lays it out, with the program's own database
// maker.
class Build : public testing::ProgramBuild
{
public:
    Build(const QString& path, Existing existing)
        : ProgramBuild(path, existing)
    {
    }
    explicit Build(const QString& path)
        : ProgramBuild(path, { std::begin(kOwnFiles), std::end(kOwnFiles) }, WithMaker)
    {
    }
};

QProcessEnvironment toolEnvironment(const QString& home)
{
    return testing::toolEnvironment(home, kKey);
}

ToolRun update(const QString& build, const QString& folder, QProcessEnvironment env = {})
{
    if (env.isEmpty())
        env = toolEnvironment(QFileInfo(folder).path());
    return testing::runTool(
        under(QStringLiteral(TOOLS_FOR_TESTS), QStringLiteral("vardelio-update-folder")),
        { build, folder }, env);
}

// The students a database holds, by identity number.
QStringList studentsIn(const QString& database)
{
    db::Database connection;
    connection.open(database, kKey);
    QStringList ids;
    for (const auto& row :
        connection.query(QStringLiteral("select id_nom from student order by id_nom")).rows)
        ids << row.first().toString();
    return ids;
}

void addStudent(const QString& database, const QString& id)
{
    db::Database connection;
    connection.open(database, kKey);
    connection.exec(QStringLiteral("insert into student (id_nom, nam) values (?, ?)"),
        { id, QStringLiteral("خالد\nعبدالله") });
}

// A data folder as an earlier version left it in its build: the database
// with a student, the logo and `templates` stored templates.
void fillOldDataFolder(const Build& build, const QString& id, int templates = 2)
{
    QProcessEnvironment env = toolEnvironment(build.path());
    env.insert(QStringLiteral("VARDELIO_ADMIN_PASSWORD"), QStringLiteral("old-secret"));
    const ToolRun made
        = testing::runTool(build.file(QStringLiteral("vardelio-makedb")), { build.path() }, env);
    QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
    addStudent(build.file(QStringLiteral("data_folder/vardelio.db")), id);
    writeFile(build.file(QStringLiteral("data_folder/shear.gif")), "GIF89a the school's logo");
    const char* const names[]
        = { "data_folder/2024-01-02-03-04-05.dotx", "data_folder/2025-05-06-07-08-09.docx" };
    for (int i = 0; i < templates; ++i)
        writeFile(build.file(names[i]), QByteArray("a letter template ") + names[i]);
}

// The passwords a run printed for the first administrator, in order.
QStringList passwordsIn(const QString& out)
{
    QStringList passwords;
    const QRegularExpression shown(QStringLiteral("password \"([^\"]+)\""));
    for (auto match = shown.globalMatch(out); match.hasNext();)
        passwords << match.next().captured(1);
    return passwords;
}

// The administrator's hash in a database.
QString adminHash(const QString& database)
{
    db::Database connection;
    connection.open(database, kKey);
    return connection
        .query(QStringLiteral("select user_pass from users where user_nam = ?"), { "admin" })
        .rows.value(0)
        .value(0)
        .toString();
}

// The copies a refresh leaves while it works, anywhere in the folder.
QStringList refreshingCopiesIn(const QString& folder)
{
    QStringList copies;
    for (const QString& name : filesUnder(folder).keys()) {
        if (name.endsWith(QLatin1String(".refreshing")))
            copies << name;
    }
    return copies;
}

} // namespace

class TestProgramFolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A new school gets the delivered database and its password once; after
    // the build is deleted and made again, the same school is found.
    void sameSchoolAfterTheBuildIsDeleted()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        const QString database = under(folder, QStringLiteral("data_folder/vardelio.db"));
        {
            Build build(home.filePath(QStringLiteral("build")));
            const ToolRun first = update(build.path(), folder);
            QVERIFY2(first.exitCode == 0, qPrintable(first.described()));
            QCOMPARE(passwordsIn(first.out).size(), 1);
            QVERIFY(users::verifyPassword(passwordsIn(first.out).first(), adminHash(database)));
            QCOMPARE(bytesOf(under(folder, QStringLiteral("sinbraq"))),
                bytesOf(build.file(QStringLiteral("sinbraq"))));
            QVERIFY(QFileInfo(under(folder, QStringLiteral("sinbraq"))).isExecutable());
            QCOMPARE(QFile::permissions(folder) & 0x0077, QFileDevice::Permissions());
            addStudent(database, QStringLiteral("1012345678"));
            QVERIFY(QDir(build.path()).removeRecursively());
        }
        const QByteArray stored = bytesOf(database);
        const QMap<QString, QByteArray> data
            = filesUnder(under(folder, QStringLiteral("data_folder")));

        Build rebuilt(home.filePath(QStringLiteral("build")));
        rebuilt.setVersion("2");
        const ToolRun again = update(rebuilt.path(), folder);
        QVERIFY2(again.exitCode == 0, qPrintable(again.described()));
        QVERIFY2(!again.out.contains(kFirstPassword), qPrintable(again.described()));
        QCOMPARE(filesUnder(under(folder, QStringLiteral("data_folder"))), data);
        QCOMPARE(bytesOf(database), stored);
        QCOMPARE(studentsIn(database), QStringList { QStringLiteral("1012345678") });
        for (const char* name : kOwnFiles)
            QCOMPARE(bytesOf(under(folder, name)), bytesOf(rebuilt.file(name)));
        for (const char* name : kTemplates)
            QCOMPARE(bytesOf(under(folder, name)), bytesOf(rebuilt.stockFile(name)));
    }

    // What an earlier version kept in build/data_folder arrives whole in the
    // program folder, and the build no longer holds it; a copy that an
    // earlier move left unfinished goes. The run counts what it moved.
    void earlierBuildsDataIsMovedWhole_data()
    {
        QTest::addColumn<int>("templates");
        QTest::addColumn<QString>("said");
        QTest::newRow("two templates")
            << 2 << ": 4 files (the database, the logo, 2 stored templates), each compared";
        QTest::newRow("one template")
            << 1 << ": 3 files (the database, the logo, 1 stored template), each compared";
        QTest::newRow("no template") << 0 << ": 2 files (the database, the logo), each compared";
    }
    void earlierBuildsDataIsMovedWhole()
    {
        QFETCH(int, templates);
        QFETCH(QString, said);
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build(home.filePath(QStringLiteral("build")));
        fillOldDataFolder(build, QStringLiteral("1098765432"), templates);
        const QString old = build.file(QStringLiteral("data_folder"));
        const QMap<QString, QByteArray> before = filesUnder(old);
        const QFileDevice::Permissions databaseMode
            = QFile::permissions(under(old, QStringLiteral("vardelio.db")));
        // Unfinished copies of a cut-off move, as this and an earlier
        // version named them.
        const QStringList unfinished { under(folder, QStringLiteral(".data_folder.moving")),
            under(folder, QStringLiteral(".data_folder.moving.x1")) };
        for (const QString& copy : unfinished)
            writeFile(under(copy, QStringLiteral("vardelio.db")), "half a copy");

        const ToolRun run = update(build.path(), folder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
        QVERIFY2(run.out.contains(said), qPrintable(run.described()));
        QVERIFY2(!run.out.contains(kFirstPassword), qPrintable(run.described()));
        const QString data = under(folder, QStringLiteral("data_folder"));
        QCOMPARE(filesUnder(data), before);
        QCOMPARE(QFile::permissions(under(data, QStringLiteral("vardelio.db"))), databaseMode);
        QVERIFY(!QFileInfo::exists(old));
        for (const QString& copy : unfinished)
            QVERIFY2(!QFileInfo::exists(copy), qPrintable(copy));
        QCOMPARE(studentsIn(under(data, QStringLiteral("vardelio.db"))),
            QStringList { QStringLiteral("1098765432") });
    }

    // The same database in both places, and a template the school deleted
    // from the program folder's copy since the build's was last written:
    // the deletion is the last change, and the program folder's copy is told
    // as the one changed last.
    void deletionInTheProgramFoldersCopyIsTheLastChange()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build(home.filePath(QStringLiteral("build")));
        fillOldDataFolder(build, QStringLiteral("2"));
        const QString old = build.file(QStringLiteral("data_folder"));
        const QString data = under(folder, QStringLiteral("data_folder"));
        QVERIFY(QDir().mkpath(folder));
        testing::copyFolder(old, data);
        // An earlier version kept no lock file in its data folder: the run
        // makes one there, which is no change of the school's.
        QVERIFY(QFile::remove(under(old, QStringLiteral(".vardelio-data.lock"))));
        const QString deleted = QStringLiteral("2025-05-06-07-08-09.docx");
        // Every file an hour old, but for the template, written ten minutes
        // ago in both copies.
        const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
        for (const QString& copy : { old, data }) {
            for (const QString& name : QDir(copy).entryList(QDir::Files)) {
                QFile file(under(copy, name));
                QVERIFY(file.open(QIODevice::ReadWrite));
                QVERIFY(file.setFileTime(name == deleted ? hourAgo.addSecs(3000) : hourAgo,
                    QFileDevice::FileModificationTime));
            }
        }
        // The program folder's data has been in use (its guard made) for a
        // while before the template is deleted there.
        const ToolRun opened = testing::runTool(build.file(QStringLiteral("vardelio-makedb")),
            { folder }, toolEnvironment(home.path()));
        QVERIFY2(
            opened.err.contains(QStringLiteral("already exists")), qPrintable(opened.described()));
        QVERIFY(QFileInfo::exists(under(data, QStringLiteral(".vardelio-data.lock"))));
        QThread::sleep(2);
        QVERIFY(QFile::remove(under(data, deleted)));

        const ToolRun run = update(build.path(), folder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
        for (const QString& said :
            { QStringLiteral("their databases are the same, but not the other files"),
                QStringLiteral("the one changed last is in ") + data })
            QVERIFY2(
                run.out.contains(said), qPrintable(said + QLatin1Char('\n') + run.described()));
    }

    // Two different databases: the program folder's is used, both are left
    // as they are, and the run says where each lies, which changed last and
    // what copying one over the other would cost.
    void bothPlacesHoldDifferentDatabases()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build(home.filePath(QStringLiteral("build")));
        fillOldDataFolder(build, QStringLiteral("2"));
        const QString old = build.file(QStringLiteral("data_folder"));
        QVERIFY(QDir().rename(old, home.filePath(QStringLiteral("kept"))));
        QVERIFY(update(build.path(), folder).exitCode == 0);
        QVERIFY(QDir().rename(home.filePath(QStringLiteral("kept")), old));
        const QString data = under(folder, QStringLiteral("data_folder"));
        // The program folder's changed after the build's.
        QThread::msleep(20);
        addStudent(under(data, QStringLiteral("vardelio.db")), QStringLiteral("1"));
        // An earlier version made its data folder open to every account to
        // read: who may read it is no difference a school weighs.
        QVERIFY(QFile::setPermissions(old,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        const QMap<QString, QByteArray> oldFiles = filesUnder(old);
        const QMap<QString, QByteArray> newFiles = filesUnder(data);

        const ToolRun run = update(build.path(), folder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
        for (const QString& said :
            { QStringLiteral("The program uses the school's database in ") + data,
                kTwoDatabases + QStringLiteral(", lies in ") + old,
                QStringLiteral("The two differ: their databases hold different records"),
                QStringLiteral("the one changed last is in ") + data,
                QStringLiteral("would discard every change made in the one overwritten") })
            QVERIFY2(
                run.out.contains(said), qPrintable(said + QLatin1Char('\n') + run.described()));
        QVERIFY2(!run.out.contains(QLatin1String("permissions")), qPrintable(run.described()));
        QCOMPARE(filesUnder(old), oldFiles);
        QCOMPARE(filesUnder(data), newFiles);
    }

    // Where going on could lose or mix up data, or the folder is not the
    // user's to fill, nothing is moved, nothing is made and the run says why.
    void refusedWithNothingMoved_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("said");
        QTest::newRow("the earlier program is open from the build") << "open"
                                                                    << "the program (process ";
        QTest::newRow("the program folder's data folder holds files but no database")
            << "files"
            << "holds files but no database";
        QTest::newRow("the program folder inside the checkout")
            << "checkout"
            << "lies inside the project's checkout";
        QTest::newRow("the program folder holds the build") << "holds build"
                                                            << "holds the build";
        QTest::newRow("the program folder's data folder is a link that leads nowhere")
            << "dangling link"
            << "which is not a folder that can be reached";
        QTest::newRow("the build's data folder is a link") << "old link"
                                                           << "is a link to";
        QTest::newRow("the program folder belongs to another user") << "another user"
                                                                    << "belongs to";
        QTest::newRow("the program folder may not be written")
            << "read-only"
            << "You may not write in the program folder";
    }
    void refusedWithNothingMoved()
    {
        QFETCH(QString, situation);
        QFETCH(QString, said);
        const bool root = ::geteuid() == 0;
        if (situation == QLatin1String("another user") && !root)
            SKIP_OR_FAIL_IN_CI("Only root can give a folder to another user.");
        // Root may write any folder: the refusal is then the outsider's.
        const bool asOutsider = situation == QLatin1String("read-only") && root;
        QTemporaryDir home;
        QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build(home.filePath(QStringLiteral("build")));
        fillOldDataFolder(build, QStringLiteral("1098765432"));
        QString old = build.file(QStringLiteral("data_folder"));
        std::optional<program_folder::DataGuard> openProgram;
        const QString data = under(folder, QStringLiteral("data_folder"));
        if (situation == QLatin1String("open")) {
            // The lock a program started from the build holds.
            ui::MessageHook hook;
            openProgram = app::lockProgramFolder(build.path());
            QVERIFY(openProgram);
        } else if (situation == QLatin1String("files")) {
            writeFile(under(data, QStringLiteral("shear.gif")), "another logo");
        } else if (situation == QLatin1String("checkout")) {
            folder = QStringLiteral(SOURCE_ROOT "/school-folder");
        } else if (situation == QLatin1String("holds build")) {
            folder = home.path();
        } else if (situation == QLatin1String("dangling link")) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::link(home.filePath(QStringLiteral("unplugged-disk/school")), data));
        } else if (situation == QLatin1String("old link")) {
            const QString elsewhere = home.filePath(QStringLiteral("other-disk/school"));
            QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("other-disk"))));
            QVERIFY(QDir().rename(old, elsewhere));
            QVERIFY(QFile::link(elsewhere, old));
            old = elsewhere;
        } else if (situation == QLatin1String("another user")) {
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        } else {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        const QMap<QString, QByteArray> oldFiles = filesUnder(old);
        const QMap<QString, QByteArray> newFiles
            = filesUnder(under(folder, QStringLiteral("data_folder")));

        ToolRun run;
        if (asOutsider) {
            const QString tool = testing::toolInReach(
                QStringLiteral("vardelio-update-folder"), home.filePath(QStringLiteral("tools")));
            QVERIFY(!tool.isEmpty());
            const ToolRun given = testing::runTool(QStringLiteral("chown"),
                { QStringLiteral("-R"), QStringLiteral("%1:%1").arg(testing::kOutsider),
                    home.path() },
                QProcessEnvironment::systemEnvironment());
            QVERIFY2(given.exitCode == 0, qPrintable(given.described()));
            run = testing::runAsOutsider(
                tool, { build.path(), folder }, toolEnvironment(home.path()));
        } else {
            run = update(build.path(), folder, toolEnvironment(home.path()));
        }
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY2(run.exitCode == 1, qPrintable(run.described()));
        QVERIFY2(run.err.contains(said), qPrintable(run.described()));
        QVERIFY2(!run.out.contains(kFirstPassword), qPrintable(run.described()));
        QCOMPARE(filesUnder(old), oldFiles);
        QCOMPARE(filesUnder(under(folder, QStringLiteral("data_folder"))), newFiles);
        if (situation == QLatin1String("checkout"))
            QVERIFY(!QFileInfo::exists(folder));
        if (situation == QLatin1String("holds build"))
            QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("sinbraq"))));
    }

    // A school keeping its data on another disk links data_folder there:
    // the data of an earlier version goes where the link leads.
    void linkedDataFolderIsFollowed()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build(home.filePath(QStringLiteral("build")));
        fillOldDataFolder(build, QStringLiteral("1098765432"));
        const QMap<QString, QByteArray> before
            = filesUnder(build.file(QStringLiteral("data_folder")));
        const QString disk = home.filePath(QStringLiteral("other-disk/school"));
        QVERIFY(QDir().mkpath(disk));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(disk, under(folder, QStringLiteral("data_folder"))));

        const ToolRun run = update(build.path(), folder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
        QVERIFY2(run.out.contains(QStringLiteral("Moved the school's data")),
            qPrintable(run.described()));
        QVERIFY(QFileInfo(under(folder, QStringLiteral("data_folder"))).isSymLink());
        QCOMPARE(filesUnder(disk), before);
        QVERIFY(!QFileInfo::exists(build.file(QStringLiteral("data_folder"))));
        QVERIFY(update(build.path(), folder).exitCode == 0);
        QCOMPARE(filesUnder(disk), before);
    }

    // The school's data is never moved onto a disk whose driver loses what a
    // folder holds when it renames the folder (fusefat does): the move finds
    // it out first, with a probe folder of its own beside the data folder,
    // and leaves the data where it was, in the build, with no new school made
    // in its place and nothing of the move's own left on that disk.
    void moveOntoADiskThatLosesWhatItRenames()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build(home.filePath(QStringLiteral("build")));
        fillOldDataFolder(build, QStringLiteral("1098765432"));
        const QString old = build.file(QStringLiteral("data_folder"));
        const QMap<QString, QByteArray> before = filesUnder(old);
        const QString stick = home.filePath(QStringLiteral("stick"));
        const QString disk = under(stick, QStringLiteral("school"));
        QVERIFY(QDir().mkpath(disk));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(disk, under(folder, QStringLiteral("data_folder"))));
        QProcessEnvironment env = toolEnvironment(home.path());
        testing::badRenamesUnder(env, stick);

        const ToolRun run = update(build.path(), folder, env);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("Nothing was moved: ") + stick
                     + QStringLiteral(" lies on a disk whose driver loses what a folder holds "
                                      "when it renames the folder"))
                && run.err.contains(QStringLiteral("The data is still in ") + old),
            qPrintable(run.described()));
        QVERIFY2(!run.out.contains(QStringLiteral("Moved the school's data")),
            qPrintable(run.described()));
        QVERIFY2(!run.out.contains(kFirstPassword), qPrintable(run.described()));
        QCOMPARE(filesUnder(old), before);
        QCOMPARE(filesUnder(disk), (QMap<QString, QByteArray>()));
        QCOMPARE(
            QDir(stick).entryList({ QStringLiteral(".school.*") }, QDir::AllEntries | QDir::Hidden),
            QStringList());
    }

    // The school's data moved onto a disk mounted through FUSE (NTFS through
    // ntfs-3g, exFAT through exfat-fuse), whose driver keeps a file deleted
    // while open as a hidden one and can neither exchange two names nor
    // refuse to replace one (tests/support/fuse_disk.c): the data arrives
    // whole in the empty folder the link leads to, and nothing of the move
    // is left there.
    void moveOntoAFuseDisk()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build(home.filePath(QStringLiteral("build")));
        fillOldDataFolder(build, QStringLiteral("1098765432"));
        const QMap<QString, QByteArray> before
            = filesUnder(build.file(QStringLiteral("data_folder")));
        const QString disk = home.filePath(QStringLiteral("ntfs"));
        const QString school = under(disk, QStringLiteral("school"));
        QVERIFY(QDir().mkpath(school));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(school, under(folder, QStringLiteral("data_folder"))));
        QProcessEnvironment env = toolEnvironment(home.path());
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FUSE_DISK_LIBRARY));
        env.insert(QStringLiteral("VARDELIO_TEST_FUSE_UNDER"), disk);
        if (env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                env.value(QStringLiteral("ASAN_OPTIONS"))
                    + QStringLiteral(":verify_asan_link_order=0"));

        const ToolRun run = update(build.path(), folder, env);
        QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
        QVERIFY2(run.out.contains(QStringLiteral("Moved the school's data")),
            qPrintable(run.described()));
        QVERIFY2(!run.out.contains(kFirstPassword), qPrintable(run.described()));
        QCOMPARE(filesUnder(school), before);
        QCOMPARE(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("school") });
        QCOMPARE(studentsIn(under(school, QStringLiteral("vardelio.db"))),
            QStringList { QStringLiteral("1098765432") });
    }

    // A folder whose name a pattern would read otherwise: the run deletes
    // only the copies its own refresh left, never a file of the school's.
    void oddFolderNameTouchesNoSchoolFile()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("school [1]*?"));
        Build build(home.filePath(QStringLiteral("build")));
        QVERIFY(update(build.path(), folder).exitCode == 0);
        const QString data = under(folder, QStringLiteral("data_folder"));
        writeFile(under(data, QStringLiteral(".notes.refreshing")), "the school's notes");
        writeFile(under(data, QStringLiteral(".taareef.dotx.a1b2c3.refreshing")), "the school's");
        writeFile(under(folder, QStringLiteral("mine/.sinbraq.refreshing")), "the school's too");
        const QMap<QString, QByteArray> schools = filesUnder(data);
        // What refreshes cut off left, by this version and an earlier one.
        writeFile(under(folder, QStringLiteral(".sinbraq.refreshing")), "half");
        writeFile(under(folder, QStringLiteral("doc/.Zorederu vu Zazududad.gif.Xy12ab.refreshing")),
            "half");

        build.setVersion("2");
        const ToolRun run = update(build.path(), folder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
        QCOMPARE(filesUnder(data), schools);
        QVERIFY(QFileInfo::exists(under(folder, QStringLiteral("mine/.sinbraq.refreshing"))));
        QCOMPARE(refreshingCopiesIn(folder),
            QStringList({ QStringLiteral("data_folder/.notes.refreshing"),
                QStringLiteral("data_folder/.taareef.dotx.a1b2c3.refreshing"),
                QStringLiteral("mine/.sinbraq.refreshing") }));
    }

    // A fixed template the school replaced with its own is kept through
    // every later refresh, in the data folder; one it left alone follows the
    // build.
    void schoolsOwnTemplateKept()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build(home.filePath(QStringLiteral("build")));
        QVERIFY(update(build.path(), folder).exitCode == 0);
        const QString own = under(folder, QStringLiteral("taareef.dotx"));
        const QString kept = under(folder, QStringLiteral("data_folder/taareef.dotx"));
        writeFile(own, schoolsCertificate());

        for (const QByteArray version : { "2", "3" }) {
            build.setVersion(version);
            const ToolRun run = update(build.path(), folder);
            QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
            QCOMPARE(run.out.contains(QStringLiteral("Moved the school's own ") + own
                         + QStringLiteral(" to ") + kept),
                version == "2");
            QCOMPARE(bytesOf(kept), schoolsCertificate());
            QCOMPARE(bytesOf(own), bytesOf(build.stockFile(QStringLiteral("taareef.dotx"))));
            QCOMPARE(bytesOf(under(folder, QStringLiteral("tahweel.dotx"))),
                bytesOf(build.stockFile(QStringLiteral("tahweel.dotx"))));
            QCOMPARE(bytesOf(under(folder, QStringLiteral("sinbraq"))),
                bytesOf(build.file(QStringLiteral("sinbraq"))));
        }
    }

    // An earlier version built the fixed templates in the build folder, where
    // a school could put its own in their place: the school's survives the
    // move and every later refresh, in the data folder, and the program's own
    // of an earlier build is told from it by its parts.
    void templateOfAnEarlierBuild_data()
    {
        QTest::addColumn<QString>("inBuild"); // what build/taareef.dotx holds
        QTest::addColumn<QString>("inFolder"); // what the folder's taareef.dotx holds
        QTest::addColumn<QString>("kept"); // what the school's taareef.dotx holds afterwards
        QTest::addColumn<QString>("beside"); // what lies beside it afterwards
        QTest::addColumn<QString>("said");
        QTest::newRow("the school's own, a new folder")
            << "school"
            << "none"
            << "school"
            << ""
            << "Kept the school's own taareef.dotx from the build";
        QTest::newRow("the school's own, over the program's in the folder")
            << "school"
            << "stock"
            << "school"
            << ""
            << "Kept the school's own taareef.dotx from the build";
        QTest::newRow("the program's own as an earlier build zipped it") << "earlier stock"
                                                                         << "none"
                                                                         << "stock"
                                                                         << ""
                                                                         << "";
        QTest::newRow("the school's own, which an earlier version copied and recorded")
            << "school"
            << "recorded school"
            << "school"
            << ""
            << "the school's own";
        QTest::newRow("the school's own, and another of the school's in the folder")
            << "school"
            << "other school"
            << "other school"
            << "school"
            << "(from the build).dotx";
    }
    void templateOfAnEarlierBuild()
    {
        QFETCH(QString, inBuild);
        QFETCH(QString, inFolder);
        QFETCH(QString, kept);
        QFETCH(QString, beside);
        QFETCH(QString, said);
        const QMap<QString, QByteArray> contents { { QStringLiteral("school"),
                                                       schoolsCertificate() },
            { QStringLiteral("other school"), schoolsCertificate("شهادة أخرى") },
            { QStringLiteral("stock"), stockTemplate(QStringLiteral("taareef.dotx")) },
            { QStringLiteral("earlier stock"),
                repacked(stockTemplate(QStringLiteral("taareef.dotx"))) } };
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        const QString target = under(folder, QStringLiteral("taareef.dotx"));
        Build build(home.filePath(QStringLiteral("build")));
        writeFile(build.file(QStringLiteral("taareef.dotx")), contents.value(inBuild));
        if (inFolder == QLatin1String("recorded school")) {
            // An earlier version copied the build's into the folder and
            // recorded it as the program's own.
            writeFile(target, contents.value(QStringLiteral("school")));
            writeFile(under(folder, QStringLiteral(".program_files.sha256")),
                QCryptographicHash::hash(
                    contents.value(QStringLiteral("school")), QCryptographicHash::Sha256)
                        .toHex()
                    + "  taareef.dotx\n");
        } else if (inFolder != QLatin1String("none")) {
            writeFile(target, contents.value(inFolder));
        }

        const ToolRun run = update(build.path(), folder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
        if (said.isEmpty())
            QVERIFY2(!run.out.contains(QStringLiteral("Kept")), qPrintable(run.described()));
        else
            QVERIFY2(run.out.contains(said), qPrintable(run.described()));
        // The school's own lies in the data folder, the program's own in
        // the program folder.
        const QString schools = under(folder, QStringLiteral("data_folder/taareef.dotx"));
        const QString keptFile = kept == QLatin1String("stock") ? target : schools;
        QCOMPARE(bytesOf(keptFile), contents.value(kept));
        QCOMPARE(bytesOf(target), stockTemplate(QStringLiteral("taareef.dotx")));
        const QString besideFile
            = under(folder, QStringLiteral("data_folder/taareef (from the build).dotx"));
        QCOMPARE(bytesOf(besideFile), contents.value(beside));
        QVERIFY(!QFileInfo::exists(build.file(QStringLiteral("taareef.dotx"))));
        QVERIFY(!QFileInfo::exists(under(folder, QStringLiteral("taareef (from the build).dotx"))));

        // A build made anew, and later refreshes.
        QVERIFY(QDir(build.path()).removeRecursively());
        Build rebuilt(home.filePath(QStringLiteral("build")));
        for (const QByteArray version : { "2", "3" }) {
            rebuilt.setVersion(version);
            const ToolRun later = update(rebuilt.path(), folder);
            QVERIFY2(later.exitCode == 0, qPrintable(later.described()));
            QVERIFY2(!later.out.contains(QStringLiteral("Kept"))
                    && !later.out.contains(QStringLiteral("Moved")),
                qPrintable(later.described()));
            QCOMPARE(bytesOf(target), bytesOf(rebuilt.stockFile(QStringLiteral("taareef.dotx"))));
            if (kept != QLatin1String("stock"))
                QCOMPARE(bytesOf(schools), contents.value(kept));
            QCOMPARE(bytesOf(besideFile), contents.value(beside));
        }
    }

    // A program folder copied without its hidden files has no record of the
    // last refresh: the program's own templates, as this or an earlier build
    // packed them, are still the program's, and follow the build.
    void lostRecordKeepsNoTemplateAsTheSchools()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build(home.filePath(QStringLiteral("build")));
        QVERIFY(update(build.path(), folder).exitCode == 0);
        QVERIFY(QFile::remove(under(folder, QStringLiteral(".program_templates.sha256"))));
        writeFile(under(folder, QStringLiteral("tahweel.dotx")),
            repacked(stockTemplate(QStringLiteral("tahweel.dotx"))));

        for (int run = 0; run < 2; ++run) {
            const ToolRun again = update(build.path(), folder);
            QVERIFY2(again.exitCode == 0, qPrintable(again.described()));
            QVERIFY2(!again.out.contains(QStringLiteral("Kept")), qPrintable(again.described()));
            for (const char* name : kTemplates)
                QCOMPARE(bytesOf(under(folder, name)), bytesOf(build.stockFile(name)));
        }
    }

    // A second run on the same program folder waits for the first and says
    // so; it takes nothing of the first one's work away.
    void secondRunWaitsForTheFirst()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build(home.filePath(QStringLiteral("build")));
        fillOldDataFolder(build, QStringLiteral("1098765432"));
        const QMap<QString, QByteArray> before
            = filesUnder(build.file(QStringLiteral("data_folder")));
        QVERIFY(QDir().mkpath(folder));
        std::optional<program_folder::DataGuard> first
            = program_folder::takeToolLock(folder.toStdString(), program_folder::Work::Refresh);

        QProcess second;
        second.setProcessEnvironment(toolEnvironment(home.path()));
        second.start(
            under(QStringLiteral(TOOLS_FOR_TESTS), QStringLiteral("vardelio-update-folder")),
            { build.path(), folder });
        QByteArray said;
        for (int i = 0; i < 600 && !said.contains("waiting until it ends"); ++i) {
            second.waitForReadyRead(100);
            said += second.readAllStandardError();
        }
        QVERIFY2(
            said.contains("is working on " + QFile::encodeName(folder) + ": waiting until it ends"),
            said.constData());
        QVERIFY(!QFileInfo::exists(under(folder, QStringLiteral("sinbraq"))));
        QCOMPARE(filesUnder(build.file(QStringLiteral("data_folder"))), before);

        first.reset();
        QVERIFY(second.waitForFinished(120000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(filesUnder(under(folder, QStringLiteral("data_folder"))), before);
    }

    // While data leaves the build, the build's program lock is held: a
    // program started from the build then finds it open and ends, so it
    // cannot change the data being copied.
    void noProgramStartsFromTheBuildDuringTheMove()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build(home.filePath(QStringLiteral("build")));
        fillOldDataFolder(build, QStringLiteral("1098765432"));
        const QMap<QString, QByteArray> before
            = filesUnder(build.file(QStringLiteral("data_folder")));
        QTemporaryDir work;
        const testing::StepCounter steps(work.path());
        QProcessEnvironment env = toolEnvironment(home.path());
        // Stopped as it writes the first copied file.
        int copying = 0;
        {
            QTemporaryDir trial;
            testing::copyFolder(home.path(), trial.filePath(QStringLiteral("home")));
            const QString trialHome = trial.filePath(QStringLiteral("home"));
            QProcessEnvironment counted = toolEnvironment(trialHome);
            steps.reset();
            steps.addTo(counted);
            QVERIFY(update(under(trialHome, QStringLiteral("build")),
                        under(trialHome, QStringLiteral("vardelio")), counted)
                        .exitCode
                == 0);
            for (int n = 1; n <= steps.taken() && copying == 0; ++n) {
                if (steps.step(n).startsWith(QLatin1String("write "))
                    && steps.step(n).contains(QLatin1String(".data_folder.moving/")))
                    copying = n;
            }
        }
        QVERIFY(copying > 0);
        steps.reset();
        steps.addTo(env, 0, copying);
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(under(QStringLiteral(TOOLS_FOR_TESTS), QStringLiteral("vardelio-update-folder")),
            { build.path(), folder });
        QVERIFY(tool.waitForStarted());
        QVERIFY(testing::waitUntilStopped(tool.processId()));
        QVERIFY2(steps.step(copying).contains(QLatin1String(".data_folder.moving/")),
            qPrintable(steps.step(copying)));

        program_folder::GuardHolder holder;
        QVERIFY(!program_folder::takeProgramLock(
            build.path().toStdString(), program_folder::Work::Program, &holder));
        QCOMPARE(holder.work, program_folder::Work::Move);
        {
            // The program started from the build says why it cannot open,
            // and to wait: not that it is open already.
            ui::MessageHook hook;
            QVERIFY(!app::lockProgramFolder(build.path()));
            QCOMPARE(hook.texts().size(), 1);
            QVERIFY2(hook.last().contains(QStringLiteral("تُنقل بيانات المدرسة الآن"))
                    && hook.last().contains(QStringLiteral("انتظر")),
                qPrintable(hook.last()));
            QVERIFY(hook.last() != app::alreadyOpenMessage());
        }

        ::kill(pid_t(tool.processId()), SIGCONT);
        QVERIFY(tool.waitForFinished(120000));
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(filesUnder(under(folder, QStringLiteral("data_folder"))), before);
        QVERIFY(program_folder::takeProgramLock(
            build.path().toStdString(), program_folder::Work::Program));
    }

    // The move of an earlier version's data (with a template the school
    // replaced in the build) killed before each of its steps in turn: the
    // next run finishes or undoes it, so that the school's data ends in one
    // place, whole, the school's template is kept with it, and what the runs say is
    // true. A second program folder on the same data, brought up to date in
    // between, makes no school of its own in the data's place. Every step of
    // the copy, the rename into place and the deletion of the build's copy
    // was cut, and a power cut at any of them would lose nothing a rename had
    // put in place.
    void moveKilledAtEveryStep_data()
    {
        QTest::addColumn<bool>("secondInBetween");
        QTest::newRow("then run again") << false;
        QTest::newRow("then a second program folder on the same data, then run again") << true;
    }
    void moveKilledAtEveryStep()
    {
        QFETCH(bool, secondInBetween);
        QTemporaryDir pristine;
        const QString scenario = pristine.filePath(QStringLiteral("home"));
        Build build(under(scenario, QStringLiteral("build")));
        fillOldDataFolder(build, QStringLiteral("1098765432"));
        writeFile(build.file(QStringLiteral("taareef.dotx")), schoolsCertificate());
        writeFile(build.file(QStringLiteral("tahweel.dotx")),
            repacked(stockTemplate(QStringLiteral("tahweel.dotx"))));
        // The school's template ends with the rest of its data.
        QMap<QString, QByteArray> schoolData
            = filesUnder(build.file(QStringLiteral("data_folder")));
        schoolData.insert(QStringLiteral("taareef.dotx"), schoolsCertificate());
        // A second program folder whose data_folder leads to the first's,
        // with a build of its own that holds no data.
        Build secondBuild(under(scenario, QStringLiteral("second-build")));
        QVERIFY(QDir().mkpath(under(scenario, QStringLiteral("second"))));
        QVERIFY(QFile::link(QStringLiteral("../vardelio/data_folder"),
            under(scenario, QStringLiteral("second/data_folder"))));

        QTemporaryDir work;
        const testing::StepCounter steps(work.path());
        const int killed = testing::cutAtEveryStep(
            scenario, work.path(), steps, [&](const QString& home, int n) {
                const QString buildPath = under(home, QStringLiteral("build"));
                const QString folder = under(home, QStringLiteral("vardelio"));
                QProcessEnvironment env = toolEnvironment(home);
                steps.addTo(env, n);
                const ToolRun cut = update(buildPath, folder, env);
                const QString where = steps.where(n);
                QVERIFY2(steps.taken() >= n || cut.exitCode == 0,
                    qPrintable(where + QLatin1Char('\n') + cut.described()));
                QString said = cut.out;
                if (secondInBetween) {
                    const ToolRun second = update(under(home, QStringLiteral("second-build")),
                        under(home, QStringLiteral("second")), toolEnvironment(home));
                    QVERIFY2(!second.out.contains(kFirstPassword),
                        qPrintable(where + QLatin1Char('\n') + second.described()));
                    // It makes nothing while the data is not whole in its
                    // place: either there is no data folder yet, or a
                    // cut-off move's copy lies beside it.
                    QVERIFY2(second.exitCode == 0
                            || second.err.contains(QStringLiteral("No database was made"))
                            || second.err.contains(
                                QStringLiteral("which is not a folder that can be reached"))
                            || second.err.contains(QStringLiteral(", which is not there in ")),
                        qPrintable(where + QLatin1Char('\n') + second.described()));
                    said += second.out;
                }
                const ToolRun next = update(buildPath, folder, toolEnvironment(home));
                QVERIFY2(
                    next.exitCode == 0, qPrintable(where + QLatin1Char('\n') + next.described()));

                said += next.out;
                QVERIFY2(
                    !said.contains(kTwoDatabases), qPrintable(where + QLatin1Char('\n') + said));
                QVERIFY2(said.contains(QStringLiteral("Moved the school's data"))
                        || said.contains(QStringLiteral("had already been moved")),
                    qPrintable(where + QLatin1Char('\n') + said));
                QVERIFY2(!said.contains(kFirstPassword), qPrintable(where));
                QCOMPARE(filesUnder(under(folder, QStringLiteral("data_folder"))), schoolData);
                for (const char* gone :
                    { "data_folder", ".data_folder.moved", "taareef.dotx", "tahweel.dotx" })
                    QVERIFY2(!QFileInfo::exists(under(buildPath, gone)),
                        qPrintable(where + QLatin1Char(' ') + gone));
                QVERIFY2(!QFileInfo::exists(under(folder, QStringLiteral(".data_folder.moving"))),
                    qPrintable(where));
                QCOMPARE(bytesOf(under(folder, QStringLiteral("taareef.dotx"))),
                    stockTemplate(QStringLiteral("taareef.dotx")));
                QCOMPARE(bytesOf(under(folder, QStringLiteral("tahweel.dotx"))),
                    stockTemplate(QStringLiteral("tahweel.dotx")));
                for (const char* name : kOwnFiles)
                    QCOMPARE(bytesOf(under(folder, name)), bytesOf(under(buildPath, name)));
                QVERIFY2(refreshingCopiesIn(folder).isEmpty(),
                    qPrintable(where + refreshingCopiesIn(folder).join(' ')));
            });
        // The move is many steps: every one of them was cut.
        QVERIFY2(killed > 30, qPrintable(QString::number(killed)));
        const QVector<testing::Step> taken = testing::readSteps(steps.logFile());
        const QStringList missing = testing::missingMoments(taken,
            { { "a write into the copy",
                  "^(write|pwrite\\w*|writev|copy_file_range|sendfile\\w*) "
                  ".*/\\.data_folder\\.moving/vardelio\\.db$" },
                { "the sync of the copy's file system", "^syncfs .*/\\.data_folder\\.moving$" },
                { "a sync of the copy", "^fsync .*/\\.data_folder\\.moving$" },
                { "the copy put in place",
                    "^rename\\w*(-exchange)? .*/vardelio/data_folder <- "
                    ".*/\\.data_folder\\.moving$" },
                { "the sync of the program folder", "^fsync .*/vardelio$" },
                { "the build's copy renamed",
                    "^rename\\w* .*/build/\\.data_folder\\.moved <- .*/build/data_folder$" },
                { "the build's copy deleted",
                    "^unlink\\w* .*/build/\\.data_folder\\.moved/vardelio\\.db$" },
                { "the sync of the build", "^fsync .*/build$" } });
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        const QStringList unsafe = testing::unsafeAtPowerCut(taken);
        QVERIFY2(unsafe.isEmpty(), qPrintable(unsafe.join('\n')));
    }

    // A new school's first run killed before each step in turn, the
    // database maker's included: the next run ends with a database that
    // opens, made whole, and its first administrator's password shown: the
    // last one shown is the one that logs in.
    void firstDatabaseKilledAtEveryStep()
    {
        QTemporaryDir pristine;
        const QString scenario = pristine.filePath(QStringLiteral("home"));
        Build(under(scenario, QStringLiteral("build")));
        QTemporaryDir work;
        const testing::StepCounter steps(work.path());
        int killedInMaker = 0;
        testing::cutAtEveryStep(scenario, work.path(), steps, [&](const QString& home, int n) {
            const Build build(under(home, QStringLiteral("build")), Build::AsItIs);
            const QString folder = under(home, QStringLiteral("vardelio"));
            const QString database = under(folder, QStringLiteral("data_folder/vardelio.db"));
            QProcessEnvironment env = toolEnvironment(home);
            steps.addTo(env, n);
            const ToolRun cut = update(build.path(), folder, env);
            const QString where = steps.where(n);
            if (steps.taken() >= n && steps.step(n).contains(QLatin1String("data_folder/")))
                ++killedInMaker;
            const ToolRun next = update(build.path(), folder, toolEnvironment(home));
            QVERIFY2(next.exitCode == 0, qPrintable(where + QLatin1Char('\n') + next.described()));
            const QStringList shown = passwordsIn(cut.out + next.out);
            QVERIFY2(!shown.isEmpty(),
                qPrintable(where + QLatin1Char('\n') + cut.described() + next.described()));
            QVERIFY2(users::verifyPassword(shown.last(), adminHash(database)), qPrintable(where));
            QVERIFY2(!QFileInfo::exists(
                         under(folder, QStringLiteral("data_folder/.vardelio.db.making"))),
                qPrintable(where));
        });
        QVERIFY2(killedInMaker * testing::stepShare().shares > 10,
            qPrintable(QString::number(killedInMaker)));
        const QVector<testing::Step> taken = testing::readSteps(steps.logFile());
        const QStringList missing = testing::missingMoments(taken,
            { { "the database written aside",
                  "^(write|pwrite\\w*|writev) .*/data_folder/\\.vardelio\\.db\\.making$" },
                { "the database synced aside",
                    "^(fsync|fdatasync) .*/data_folder/\\.vardelio\\.db\\.making$" },
                { "the database put in place",
                    "^rename\\w* .*/data_folder/vardelio\\.db <- .*/\\.vardelio\\.db\\.making$" },
                { "the sync of the data folder", "^fsync .*/vardelio/data_folder$" },
                { "a program file put in place",
                    "^rename\\w* .*/vardelio/sinbraq <- .*/\\.sinbraq\\.refreshing$" } });
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        const QStringList unsafe = testing::unsafeAtPowerCut(taken);
        QVERIFY2(unsafe.isEmpty(), qPrintable(unsafe.join('\n')));
    }

    // What an earlier database maker, stopped part way, left in place of the
    // database holds no data: the next run makes a whole database and shows
    // its password. A school's database with a journal is its own.
    void unfinishedDatabaseOfAnEarlierMaker_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("an empty file and its journal") << "empty" << true;
        QTest::newRow("tables half written and their journal") << "half" << true;
        QTest::newRow("a school's database stopped while writing") << "school" << false;
    }
    void unfinishedDatabaseOfAnEarlierMaker()
    {
        QFETCH(QString, left);
        QFETCH(bool, replaced);
        QTemporaryDir home;
        Build build(home.filePath(QStringLiteral("build")));
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        const QString data = under(folder, QStringLiteral("data_folder"));
        const QString database = under(data, QStringLiteral("vardelio.db"));
        if (left == QLatin1String("empty")) {
            writeFile(database, QByteArray());
            writeFile(database + QStringLiteral("-journal"), QByteArray(512, '\x17'));
        } else {
            // The maker as it writes in place: stopped with its journal.
            QTemporaryDir maker;
            const testing::StepCounter steps(maker.path());
            QProcessEnvironment env = toolEnvironment(home.path());
            env.insert(QStringLiteral("VARDELIO_ADMIN_PASSWORD"), QStringLiteral("secret"));
            if (left == QLatin1String("half")) {
                int stop = 0;
                steps.reset();
                steps.addTo(env);
                testing::runTool(build.file(QStringLiteral("vardelio-makedb")), { folder }, env);
                for (int n = steps.taken(); n > 0 && stop == 0; --n) {
                    if (steps.step(n).startsWith(QLatin1String("pwrite"))
                        && steps.step(n).endsWith(QLatin1String(".making")))
                        stop = n;
                }
                QVERIFY(stop > 0);
                QVERIFY(QDir(data).removeRecursively());
                steps.reset();
                steps.addTo(env, stop);
                testing::runTool(build.file(QStringLiteral("vardelio-makedb")), { folder }, env);
                QVERIFY(
                    QFile::rename(under(data, QStringLiteral(".vardelio.db.making")), database));
                QVERIFY(QFile::rename(under(data, QStringLiteral(".vardelio.db.making-journal")),
                    database + QStringLiteral("-journal")));
            } else {
                QCOMPARE(
                    testing::runTool(build.file(QStringLiteral("vardelio-makedb")), { folder }, env)
                        .exitCode,
                    0);
                addStudent(database, QStringLiteral("1"));
                const pid_t child = ::fork();
                if (child == 0) {
                    // Another program writing, killed before it commits.
                    db::Database writer;
                    writer.open(database, kKey);
                    writer.begin();
                    writer.exec(QStringLiteral("delete from student"));
                    ::_exit(0);
                }
                int status = 0;
                ::waitpid(child, &status, 0);
            }
            QVERIFY(QFileInfo::exists(database + QStringLiteral("-journal")));
        }

        const ToolRun run = update(build.path(), folder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
        if (replaced) {
            QVERIFY2(run.out.contains(QStringLiteral("which holds no data")),
                qPrintable(run.described()));
            QCOMPARE(passwordsIn(run.out).size(), 1);
            QVERIFY(users::verifyPassword(passwordsIn(run.out).first(), adminHash(database)));
            QCOMPARE(studentsIn(database), QStringList());
            QVERIFY(!QFileInfo::exists(database + QStringLiteral("-journal")));
        } else {
            QVERIFY2(!run.out.contains(kFirstPassword), qPrintable(run.described()));
            QCOMPARE(studentsIn(database), QStringList { QStringLiteral("1") });
        }
    }

    // The fixed templates are packed to the same bytes whoever builds them
    // and whenever: parts with other times and permissions give the bytes
    // the build gave.
    void templatesPackedToTheSameBytes()
    {
        QTemporaryDir work;
        const QString parts = work.filePath(QStringLiteral("parts"));
        testing::copyFolder(QStringLiteral(SOURCE_ROOT "/resources/templates"), parts);
        QDirIterator it(parts, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile part(it.next());
            QVERIFY(part.open(QIODevice::ReadWrite));
            QVERIFY(part.setFileTime(
                QDateTime::currentDateTime().addDays(-400), QFileDevice::FileModificationTime));
            QVERIFY(part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther));
        }
        for (const char* name : { "taareef", "tahweel", "Ticket" }) {
            const QString packed
                = work.filePath(QString::fromLatin1(name) + QStringLiteral(".dotx"));
            const ToolRun run = testing::runTool(
                under(QStringLiteral(BUILD_ROOT), QStringLiteral("vardelio-pack-template")),
                { packed, under(parts, QStringLiteral("common")),
                    under(parts, QString::fromLatin1(name)) },
                QProcessEnvironment::systemEnvironment());
            QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
            QVERIFY(!bytesOf(packed).isEmpty());
            QCOMPARE(bytesOf(packed),
                stockTemplate(QString::fromLatin1(name) + QStringLiteral(".dotx")));
        }
    }

    // The program open on the school's data, from this program folder or
    // another that leads to the same data: the run brings the program's own
    // files up to date, leaves the data as it is, and says that the
    // earlier version's data waits for the program to close.
    void programOpenOnTheDataLeavesItAsItIs()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build(home.filePath(QStringLiteral("build")));
        QVERIFY(update(build.path(), folder).exitCode == 0);
        const QString data = under(folder, QStringLiteral("data_folder"));
        const QMap<QString, QByteArray> school = filesUnder(data);
        fillOldDataFolder(build, QStringLiteral("2"));
        const QMap<QString, QByteArray> old = filesUnder(build.file(QStringLiteral("data_folder")));
        namespace pf = program_folder;
        const auto program = pf::DataGuard::tryTake(data.toStdString(),
            { pf::Work::Program, home.filePath(QStringLiteral("second")).toStdString() });
        QVERIFY(program);

        build.setVersion("2");
        const ToolRun run = update(build.path(), folder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
        QVERIFY2(run.out.contains(QStringLiteral("The program is open on the school's data in "))
                && run.out.contains(QStringLiteral("was not moved. Close the program")),
            qPrintable(run.described()));
        QCOMPARE(bytesOf(under(folder, QStringLiteral("sinbraq"))),
            bytesOf(build.file(QStringLiteral("sinbraq"))));
        QCOMPARE(filesUnder(data), school);
        QCOMPARE(filesUnder(build.file(QStringLiteral("data_folder"))), old);
    }

    // A data_folder that leads into the build (item of an old habit: a link
    // to the earlier version's data), or to a folder that holds the program
    // folder: the run refuses before it changes anything, names both places
    // and says what to do. Never "already moved", never a deletion.
    void dataFolderLeadingWhereItMustNotIsRefused_data()
    {
        QTest::addColumn<QString>("folderName"); // the program folder, under the test's home
        QTest::addColumn<QString>("leadsTo"); // under the test's home
        QTest::addColumn<QString>("said");
        QTest::newRow("the build's own data folder")
            << "vardelio"
            << "build/data_folder"
            << "is the folder an earlier version kept the school's data in";
        QTest::newRow("a folder inside the build") << "vardelio"
                                                   << "build/school"
                                                   << "lies inside the build";
        QTest::newRow("a folder that holds the program folder") << "school/vardelio"
                                                                << "school"
                                                                << "which holds the program folder";
    }
    void dataFolderLeadingWhereItMustNotIsRefused()
    {
        QFETCH(QString, folderName);
        QFETCH(QString, leadsTo);
        QFETCH(QString, said);
        QTemporaryDir home;
        const QString folder = home.filePath(folderName);
        Build build(home.filePath(QStringLiteral("build")));
        fillOldDataFolder(build, QStringLiteral("1098765432"));
        const QString old = build.file(QStringLiteral("data_folder"));
        const QString target = QDir::cleanPath(home.filePath(leadsTo));
        QVERIFY(QDir().mkpath(target));
        QVERIFY(QDir().mkpath(folder));
        const QString link = under(folder, QStringLiteral("data_folder"));
        QVERIFY(QFile::link(target, link));
        const QMap<QString, QByteArray> before = filesUnder(old);

        const ToolRun run = update(build.path(), folder);
        QVERIFY2(run.exitCode == 1, qPrintable(run.described()));
        QVERIFY2(run.err.contains(QStringLiteral("Nothing was")) && run.err.contains(said)
                && run.err.contains(link),
            qPrintable(run.described()));
        QVERIFY2(
            !run.out.contains(QStringLiteral("already been moved")), qPrintable(run.described()));
        QCOMPARE(filesUnder(old), before);
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(!QFileInfo::exists(build.file(QStringLiteral(".data_folder.moved"))));
    }

    // A link inside the earlier version's data folder is moved as the link
    // it is, and the run says so: what it leads to stays where it is, and a
    // backup will not take the link. The command it gives puts a copy in its
    // place, run as printed from any folder, whatever the names hold.
    // A relative link that would lead elsewhere from the program folder (the
    // two lie at different depths) is not moved to lead nowhere: the run
    // moves nothing and gives the command that puts a copy in its place in
    // the build, after which the next run moves the data whole.
    void linkInsideTheMovedDataIsTold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target"); // under the test's home
        QTest::addColumn<bool>("relative");
        QTest::addColumn<QString>("folderName"); // the program folder, under the test's home
        QTest::newRow("plain names") << "letterhead.gif"
                                     << "letterhead.gif" << false << "vardelio";
        QTest::newRow("apostrophes") << "school's logo.png"
                                     << "it's here/logo.png" << false << "vardelio";
        QTest::newRow("a relative link") << "school's logo.png"
                                         << "it's here/logo.png" << true << "vardelio";
        QTest::newRow("a relative link that would lead elsewhere")
            << "school's logo.png"
            << "it's here/logo.png" << true << ".local/share/vardelio";
    }
    void linkInsideTheMovedDataIsTold()
    {
        QFETCH(QString, name);
        QFETCH(QString, target);
        QFETCH(bool, relative);
        QFETCH(QString, folderName);
        QTemporaryDir home;
        const QString folder = home.filePath(folderName);
        Build build(home.filePath(QStringLiteral("build")));
        fillOldDataFolder(build, QStringLiteral("1098765432"));
        const QString elsewhere = home.filePath(target);
        writeFile(elsewhere, "GIF89a a letterhead");
        const QString link = build.file(QStringLiteral("data_folder/") + name);
        QVERIFY(QFile::link(
            relative ? QDir(QFileInfo(link).path()).relativeFilePath(elsewhere) : elsewhere, link));
        const QString moved = under(folder, QStringLiteral("data_folder/") + name);

        ToolRun run = update(build.path(), folder);
        if (folderName != QLatin1String("vardelio")) {
            QVERIFY2(run.exitCode == 1
                    && run.err.contains(QStringLiteral("Nothing was moved: ") + link)
                    && run.err.contains(QStringLiteral(" it would lead to ")),
                qPrintable(run.described()));
            QVERIFY(!QFileInfo::exists(moved));
            // The command on the line after the refusal, set in by two spaces.
            const QString command = run.err.section(QStringLiteral("Nothing was moved: "), 1)
                                        .section(QLatin1Char('\n'), 1, 1);
            QVERIFY2(command.startsWith(QStringLiteral("  rm ")), qPrintable(run.described()));
            const ToolRun copied = testing::runTool(QStringLiteral("sh"),
                { QStringLiteral("-c"), command.mid(2) }, QProcessEnvironment::systemEnvironment());
            QVERIFY2(copied.exitCode == 0, qPrintable(command + copied.described()));
            run = update(build.path(), folder);
            QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
            QVERIFY(!QFileInfo(moved).isSymLink());
            QCOMPARE(bytesOf(moved), QByteArray("GIF89a a letterhead"));
            return;
        }
        QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
        QVERIFY2(
            run.out.contains(QStringLiteral("Note: ") + moved + QStringLiteral(" is a link to ")),
            qPrintable(run.described()));
        QVERIFY2(run.out.contains(QStringLiteral(": it was moved as a link")),
            qPrintable(run.described()));
        QCOMPARE(QFileInfo(moved).isSymLink(), true);
        const QRegularExpressionMatch advice
            = QRegularExpression(QStringLiteral("in its place \\(([^\\n]*)\\)\\.\\n"))
                  .match(run.out);
        QVERIFY2(advice.hasMatch(), qPrintable(run.described()));

        const ToolRun done = testing::runTool(QStringLiteral("sh"),
            { QStringLiteral("-c"), advice.captured(1) }, QProcessEnvironment::systemEnvironment());
        QVERIFY2(done.exitCode == 0, qPrintable(advice.captured(1) + done.described()));
        QVERIFY(!QFileInfo(moved).isSymLink());
        QCOMPARE(bytesOf(moved), QByteArray("GIF89a a letterhead"));
    }

    // The maker run while an earlier version's data waits in its build's
    // data_folder (before the first refresh, or after one cut before it
    // copied anything) makes no new school where that data is to go: it says
    // where the data lies and gives the refresh that moves it, which, run as
    // printed, moves it whole.
    void makerBeforeTheMoveMakesNoSchool_data()
    {
        QTest::addColumn<QString>("programFolder");
        QTest::newRow("no program folder yet") << "none";
        QTest::newRow("a program folder without a data folder") << "without data";
        QTest::newRow("data_folder a link to an empty folder") << "linked";
    }
    void makerBeforeTheMoveMakesNoSchool()
    {
        QFETCH(QString, programFolder);
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build(home.filePath(QStringLiteral("build")));
        fillOldDataFolder(build, QStringLiteral("1098765432"));
        const QString old = build.file(QStringLiteral("data_folder"));
        const QMap<QString, QByteArray> before = filesUnder(old);
        QString data = under(folder, QStringLiteral("data_folder"));
        if (programFolder != QLatin1String("none"))
            writeFile(under(folder, QStringLiteral("sinbraq")), "sinbraq of build 1");
        if (programFolder == QLatin1String("linked")) {
            const QString disk = home.filePath(QStringLiteral("disk/school"));
            QVERIFY(QDir().mkpath(disk));
            QVERIFY(QFile::link(disk, data));
            data = disk;
        }

        const ToolRun made = testing::runTool(build.file(QStringLiteral("vardelio-makedb")),
            { folder }, toolEnvironment(home.path()));

        QVERIFY2(made.exitCode != 0 && !made.out.contains(kFirstPassword)
                && made.err.contains(QStringLiteral("No database was made"))
                && made.err.contains(old) && made.err.contains(QStringLiteral("moves it")),
            qPrintable(made.described()));
        QVERIFY(!QFileInfo::exists(under(data, QStringLiteral("vardelio.db"))));
        QCOMPARE(filesUnder(old), before);
        const QStringList commands
            = made.err.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^  ")));
        QCOMPARE(commands.size(), 1);

        const ToolRun moved = testing::runTool(QStringLiteral("sh"),
            { QStringLiteral("-c"), commands.first().trimmed() }, toolEnvironment(home.path()));
        QVERIFY2(moved.exitCode == 0 && !moved.out.contains(kFirstPassword),
            qPrintable(commands.first() + moved.described()));
        QCOMPARE(filesUnder(data), before);
        QVERIFY(!QFileInfo::exists(old));
        QCOMPARE(studentsIn(under(data, QStringLiteral("vardelio.db"))),
            QStringList { QStringLiteral("1098765432") });
    }

    // Something planted with the name of a refresh's leftover (a link to a
    // school's file) is cleared as the leftover it names, never followed:
    // the file it leads to is left whole, and the next runs go through.
    void leftoverNameThatIsALinkIsCleared()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build(home.filePath(QStringLiteral("build")));
        QVERIFY(update(build.path(), folder).exitCode == 0);
        const QString logo = under(folder, QStringLiteral("data_folder/shear.gif"));
        writeFile(logo, "GIF89a the school's logo");
        // The names of the record's and the program's refreshing copies.
        for (const char* name : { "..program_templates.sha256.refreshing", ".sinbraq.refreshing" })
            QVERIFY(QFile::link(logo, under(folder, name)));
        QVERIFY(QDir().mkpath(under(folder, QStringLiteral(".Help1.pdf.refreshing/inside"))));

        for (const QByteArray version : { "2", "3" }) {
            build.setVersion(version);
            const ToolRun run = update(build.path(), folder);
            QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
            QCOMPARE(bytesOf(logo), QByteArray("GIF89a the school's logo"));
            QVERIFY2(refreshingCopiesIn(folder).isEmpty(),
                qPrintable(refreshingCopiesIn(folder).join(' ')));
            QVERIFY(!QFileInfo::exists(under(folder, QStringLiteral(".Help1.pdf.refreshing"))));
            QCOMPARE(bytesOf(under(folder, QStringLiteral("sinbraq"))),
                bytesOf(build.file(QStringLiteral("sinbraq"))));
        }
    }

    // A data folder that is a mount point (a disk of its own) cannot take
    // the moved data in one step: refused up front, plainly, with nothing
    // left that a later run would call a cut-off move's.
    void moveIntoAMountPointIsToldPlainly()
    {
        if (!testing::canMakeMountPoints())
            SKIP_OR_FAIL_IN_CI("This machine lets no test make a mount point (unshare --mount).");
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build(home.filePath(QStringLiteral("build")));
        fillOldDataFolder(build, QStringLiteral("1098765432"));
        const QMap<QString, QByteArray> before
            = filesUnder(build.file(QStringLiteral("data_folder")));
        const QString data = under(folder, QStringLiteral("data_folder"));
        QVERIFY(QDir().mkpath(data));

        const ToolRun run = testing::runWithMountPoint(data,
            under(QStringLiteral(TOOLS_FOR_TESTS), QStringLiteral("vardelio-update-folder")),
            { build.path(), folder }, toolEnvironment(home.path()));
        QVERIFY2(run.exitCode == 1, qPrintable(run.described()));
        QVERIFY2(run.err.contains(QStringLiteral("is a mount point (a disk of its own)")),
            qPrintable(run.described()));
        // data_folder itself cannot become a link while the disk is mounted
        // on it: the disk goes elsewhere first.
        QVERIFY2(run.err.contains(QStringLiteral("mount the disk elsewhere rather than on ")
                     + QDir::cleanPath(data)),
            qPrintable(run.described()));
        QCOMPARE(filesUnder(build.file(QStringLiteral("data_folder"))), before);
        QVERIFY(!QFileInfo::exists(under(folder, QStringLiteral(".data_folder.moving"))));
        QVERIFY(QDir(data).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    // The school's data on a disk that cannot lock files (a network disk
    // mounted without locks) is told plainly, and nothing is made there.
    void dataOnADiskWithoutLocksIsToldPlainly()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build(home.filePath(QStringLiteral("build")));
        const QString disk = home.filePath(QStringLiteral("network-disk/school"));
        QVERIFY(QDir().mkpath(disk));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(disk, under(folder, QStringLiteral("data_folder"))));
        QProcessEnvironment env = toolEnvironment(home.path());
        testing::withoutLocksUnder(env, home.filePath(QStringLiteral("network-disk")));

        const ToolRun run = update(build.path(), folder, env);
        QVERIFY2(run.exitCode == 1, qPrintable(run.described()));
        QVERIFY2(run.err.contains(disk + QStringLiteral(" lies on a disk that cannot lock files")),
            qPrintable(run.described()));
        QVERIFY2(!run.out.contains(kFirstPassword), qPrintable(run.described()));
        QVERIFY(!QFileInfo::exists(under(disk, QStringLiteral("vardelio.db"))));
    }

    // The set-up asked for the desktop's packages and the tests' together
    // names one build of the word processor: the two cannot be installed
    // side by side, and apt would install nothing.
    void packageSetsNameOneWordProcessor_data()
    {
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<bool>("tests");
        QTest::addColumn<QString>("writer");
        QTest::newRow("the tests' set") << false << true << "libreoffice-writer-nogui";
        QTest::newRow("the desktop's set") << true << false << "libreoffice-writer";
        QTest::newRow("both") << true << true << "libreoffice-writer";
    }
    void packageSetsNameOneWordProcessor()
    {
        QFETCH(bool, desktop);
        QFETCH(bool, tests);
        QFETCH(QString, writer);
        QProcess script;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WITH_DESKTOP_PACKAGES"), desktop ? "1" : "0");
        env.insert(QStringLiteral("WITH_TEST_PACKAGES"), tests ? "1" : "0");
        script.setProcessEnvironment(env);
        script.start(QStringLiteral("bash"),
            { QStringLiteral(SOURCE_ROOT "/scripts/setup.sh"), QStringLiteral("--packages") });
        QVERIFY(script.waitForFinished(30000));
        QCOMPARE(script.exitCode(), 0);
        const QStringList packages
            = QString::fromUtf8(script.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(packages.filter(QRegularExpression(QStringLiteral("^libreoffice-writer"))),
            QStringList { writer });
    }

    // The folder run.sh uses: a relative name is taken from the folder the
    // user typed it in.
    void programFolderOfTheRun_data()
    {
        QTest::addColumn<QString>("named"); // VARDELIO_PROGRAM_FOLDER
        QTest::addColumn<QString>("dataHome"); // XDG_DATA_HOME
        QTest::addColumn<QString>("expected"); // under the test's home
        QTest::newRow("beside the folder typed in") << "../rel-school"
                                                    << ""
                                                    << "rel-school";
        QTest::newRow("a plain name") << "school"
                                      << ""
                                      << "sub/school";
        QTest::newRow("an absolute name") << "@/elsewhere/school"
                                          << ""
                                          << "elsewhere/school";
        QTest::newRow("the default") << ""
                                     << ""
                                     << ".local/share/vardelio";
        QTest::newRow("the data home") << ""
                                       << "@/data"
                                       << "data/vardelio";
        QTest::newRow("a relative data home is no setting") << ""
                                                            << "data"
                                                            << ".local/share/vardelio";
    }
    void programFolderOfTheRun()
    {
        QFETCH(QString, named);
        QFETCH(QString, dataHome);
        QFETCH(QString, expected);
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("sub/scripts"))));
        const auto placed
            = [&](QString value) { return value.replace(QLatin1Char('@'), home.path()); };
        QProcess script;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("CDPATH"), home.path());
        env.remove(QStringLiteral("VARDELIO_PROGRAM_FOLDER"));
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        if (!named.isEmpty())
            env.insert(QStringLiteral("VARDELIO_PROGRAM_FOLDER"), placed(named));
        if (!dataHome.isEmpty())
            env.insert(QStringLiteral("XDG_DATA_HOME"), placed(dataHome));
        script.setProcessEnvironment(env);
        script.setWorkingDirectory(home.filePath(QStringLiteral("sub")));
        script.start(
            QStringLiteral("bash"), { QStringLiteral(SOURCE_ROOT "/scripts/program-folder.sh") });
        QVERIFY(script.waitForFinished(30000));
        QCOMPARE(script.exitCode(), 0);
        const QString printed = QString::fromUtf8(script.readAllStandardOutput()).trimmed();
        QVERIFY2(QDir::isAbsolutePath(printed), qPrintable(printed));
        QCOMPARE(QDir::cleanPath(printed), home.filePath(expected));
    }

    // A vardelio.db that does not open with the key is the school's (a
    // database made with another key, or a file of the school's under that
    // name), never what a stopped maker left: with a journal beside it, as
    // a writer stopped part way leaves one, the maker, the refresh and the
    // backup each leave it where it is with its bytes. The file lies in the
    // data folder before the tool starts, and nothing else runs first, so
    // the tool meets it as it is.
    void databaseThatDoesNotOpenWithTheKeyIsKept_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("left");
        for (const char* tool :
            { "vardelio-makedb", "vardelio-update-folder", "vardelio-backup" }) {
            QTest::addRow("%s, a database made with another key", tool)
                << QString::fromLatin1(tool) << "another key";
            QTest::addRow("%s, a file that is no database", tool)
                << QString::fromLatin1(tool) << "no database";
        }
    }
    void databaseThatDoesNotOpenWithTheKeyIsKept()
    {
        QFETCH(QString, tool);
        QFETCH(QString, left);
        const QString otherKey = QStringLiteral("مفتاح مدرسة أخرى");
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        const QString data = under(folder, QStringLiteral("data_folder"));
        const QString database = under(data, QStringLiteral("vardelio.db"));
        const QString journal = database + QStringLiteral("-journal");
        if (left == QLatin1String("another key")) {
            // The school's database, made with another key, holding a
            // student, and a writer stopped before it committed.
            QProcessEnvironment env = testing::toolEnvironment(home.path(), otherKey);
            env.insert(QStringLiteral("VARDELIO_ADMIN_PASSWORD"), QStringLiteral("secret"));
            const ToolRun made = testing::runTool(
                under(QStringLiteral(TOOLS_FOR_TESTS), QStringLiteral("vardelio-makedb")),
                { folder }, env);
            QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
            {
                db::Database connection;
                connection.open(database, otherKey);
                connection.exec(QStringLiteral("insert into student (id_nom, nam) values (?, ?)"),
                    { QStringLiteral("1"), QStringLiteral("خالد") });
            }
            const pid_t child = ::fork();
            if (child == 0) {
                db::Database writer;
                writer.open(database, otherKey);
                writer.begin();
                writer.exec(QStringLiteral("delete from student"));
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
        } else {
            writeFile(database,
                QByteArray("the school's own notes, kept under this name\n").repeated(90));
            writeFile(journal, QByteArray(512, '\x01'));
        }
        QVERIFY(QFileInfo(journal).size() > 0);
        const QByteArray before = bytesOf(database);
        QVERIFY(before.size() > 0);

        ToolRun run;
        if (tool == QLatin1String("vardelio-makedb")) {
            run = testing::runTool(
                under(QStringLiteral(TOOLS_FOR_TESTS), QStringLiteral("vardelio-makedb")),
                { folder }, toolEnvironment(home.path()));
        } else if (tool == QLatin1String("vardelio-update-folder")) {
            const Build build(home.filePath(QStringLiteral("build")));
            run = update(build.path(), folder);
        } else {
            const QString usb = home.filePath(QStringLiteral("usb"));
            QVERIFY(QDir().mkpath(usb));
            QVERIFY(QFile::copy(
                under(QStringLiteral(TOOLS_FOR_TESTS), QStringLiteral("vardelio-backup")),
                under(folder, QStringLiteral("vardelio-backup"))));
            run = testing::runTool(under(folder, QStringLiteral("vardelio-backup")), { usb },
                toolEnvironment(home.path()));
        }
        QVERIFY2(!run.crashed, qPrintable(run.described()));
        QVERIFY2(QFileInfo(database).isFile(), qPrintable(run.described()));
        QVERIFY2(bytesOf(database) == before, qPrintable(run.described()));
        QVERIFY2(!run.out.contains(QStringLiteral("which holds no data"))
                && !run.err.contains(QStringLiteral("which holds no data")),
            qPrintable(run.described()));
        QVERIFY2(!run.out.contains(kFirstPassword), qPrintable(run.described()));
        if (left == QLatin1String("another key")) {
            db::Database connection;
            connection.open(database, otherKey);
            QCOMPARE(connection.query(QStringLiteral("select id_nom from student")).rows.size(), 1);
        }
    }

    // The move of an earlier version's data into a data_folder that is a
    // link to an empty folder elsewhere (a school that keeps its data on
    // another disk made the link before the move), killed before each of
    // its steps in turn. The copy, made beside the folder the link leads
    // to, takes that folder's place in one exchange of the two names
    // (renameat2 with RENAME_EXCHANGE), after which the folder holding both
    // is synced at once. The next run ends with the school's data whole
    // where the link leads, the link kept and nothing left beside it; a
    // power cut at any step would lose nothing the exchange put in place,
    // and the model of a power cut sees the sync after the exchange taken
    // out of the log.
    void moveIntoALinkedEmptyFolderKilledAtEveryStep()
    {
        QTemporaryDir pristine;
        const QString scenario = pristine.filePath(QStringLiteral("home"));
        Build build(under(scenario, QStringLiteral("build")));
        // Few steps besides the move's: the build lists the program alone,
        // and its data folder holds the database and the logo.
        writeFile(build.file(QStringLiteral("program_files.txt")), "own\tsinbraq\n");
        fillOldDataFolder(build, QStringLiteral("1098765432"), 0);
        const QMap<QString, QByteArray> schoolData
            = filesUnder(build.file(QStringLiteral("data_folder")));
        QVERIFY(QDir().mkpath(under(scenario, QStringLiteral("other-disk/school"))));
        QVERIFY(QDir().mkpath(under(scenario, QStringLiteral("vardelio"))));
        // Relative, so that each run's copy of the scenario leads to its own.
        QVERIFY(QFile::link(QStringLiteral("../other-disk/school"),
            under(scenario, QStringLiteral("vardelio/data_folder"))));

        QTemporaryDir work;
        const testing::StepCounter steps(work.path());
        const int killed = testing::cutAtEveryStep(
            scenario, work.path(), steps, [&](const QString& home, int n) {
                const QString buildPath = under(home, QStringLiteral("build"));
                const QString folder = under(home, QStringLiteral("vardelio"));
                const QString disk = under(home, QStringLiteral("other-disk"));
                QProcessEnvironment env = toolEnvironment(home);
                steps.addTo(env, n);
                const ToolRun cut = update(buildPath, folder, env);
                const QString where = steps.where(n);
                QVERIFY2(steps.taken() >= n || cut.exitCode == 0,
                    qPrintable(where + QLatin1Char('\n') + cut.described()));
                const ToolRun next = update(buildPath, folder, toolEnvironment(home));
                QVERIFY2(
                    next.exitCode == 0, qPrintable(where + QLatin1Char('\n') + next.described()));
                const QString said = cut.out + next.out;
                QVERIFY2(
                    !said.contains(kTwoDatabases), qPrintable(where + QLatin1Char('\n') + said));
                QVERIFY2(said.contains(QStringLiteral("Moved the school's data"))
                        || said.contains(QStringLiteral("had already been moved")),
                    qPrintable(where + QLatin1Char('\n') + said));
                QVERIFY2(!said.contains(kFirstPassword), qPrintable(where));
                const QFileInfo link(under(folder, QStringLiteral("data_folder")));
                QVERIFY2(link.isSymLink(), qPrintable(where));
                QCOMPARE(link.symLinkTarget(), under(disk, QStringLiteral("school")));
                QCOMPARE(filesUnder(under(disk, QStringLiteral("school"))), schoolData);
                QCOMPARE(
                    QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                    QStringList { QStringLiteral("school") });
                for (const char* gone : { "data_folder", ".data_folder.moved" })
                    QVERIFY2(!QFileInfo::exists(under(buildPath, gone)),
                        qPrintable(where + QLatin1Char(' ') + gone));
            });
        QVERIFY2(killed > 20, qPrintable(QString::number(killed)));
        const QVector<testing::Step> taken = testing::readSteps(steps.logFile());
        const QStringList missing = testing::missingMoments(taken,
            { { "a write into the copy",
                  "^(write|pwrite\\w*|writev|copy_file_range|sendfile\\w*) "
                  ".*/other-disk/\\.school\\.moving/vardelio\\.db$" },
                { "a sync of the copy", "^fsync .*/other-disk/\\.school\\.moving$" },
                { "the copy exchanged with the empty folder",
                    "^renameat2-exchange .*/other-disk/school <- "
                    ".*/other-disk/\\.school\\.moving$" },
                { "the sync of the folder that holds both", "^fsync .*/other-disk$" },
                { "the build's copy renamed",
                    "^rename\\w* .*/build/\\.data_folder\\.moved <- .*/build/data_folder$" },
                { "the build's copy deleted",
                    "^unlink\\w* .*/build/\\.data_folder\\.moved/vardelio\\.db$" } });
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        const QStringList unsafe = testing::unsafeAtPowerCut(taken);
        QVERIFY2(unsafe.isEmpty(), qPrintable(unsafe.join('\n')));

        // The exchange is a rename that puts the data in place: without the
        // sync that follows it, a power cut could lose it.
        QVector<testing::Step> lacking = taken;
        int exchange = -1;
        for (int i = 0; i < lacking.size(); ++i) {
            if (lacking[i].call == QLatin1String("renameat2-exchange"))
                exchange = i;
        }
        QVERIFY(exchange >= 0 && exchange + 1 < lacking.size());
        QCOMPARE(lacking[exchange + 1].call, QStringLiteral("fsync"));
        QVERIFY2(lacking[exchange + 1].path.endsWith(QLatin1String("/other-disk")),
            qPrintable(lacking[exchange + 1].text()));
        lacking.remove(exchange + 1);
        const QStringList lost = testing::unsafeAtPowerCut(lacking);
        QVERIFY2(!lost.isEmpty() && lost.first().contains(QLatin1String("/other-disk")),
            qPrintable(lost.join('\n')));
    }

    // Files written through streams, in a folder of the test's own, or in
    // VARDELIO_TEST_STREAM_FOLDER when stepCounterSeesStreams runs this
    // case under the step counter: std::ofstream makes, appends to and
    // writes over a file; stdio makes one, reads it and opens it again to
    // append.
    void fileWrittenThroughStreams()
    {
        QTemporaryDir own;
        QString folder = qEnvironmentVariable("VARDELIO_TEST_STREAM_FOLDER");
        if (folder.isEmpty())
            folder = own.path();
        const std::string made
            = QFile::encodeName(under(folder, QStringLiteral("made.txt"))).toStdString();
        const std::string stdio
            = QFile::encodeName(under(folder, QStringLiteral("stdio.txt"))).toStdString();
        {
            std::ofstream out(made);
            out << "made with std::ofstream\n";
        }
        {
            std::ofstream out(made, std::ios::app);
            out << "appended\n";
        }
        {
            std::fstream over(made, std::ios::in | std::ios::out);
            over << 'M';
        }
        {
            std::ifstream in(made);
            std::string line;
            std::getline(in, line);
            QCOMPARE(QString::fromStdString(line), QStringLiteral("Made with std::ofstream"));
        }
        FILE* stream = std::fopen(stdio.c_str(), "w");
        QVERIFY(stream);
        std::fputs("stdio\n", stream);
        std::fclose(stream);
        stream = std::fopen(stdio.c_str(), "r");
        QVERIFY(stream);
        stream = std::freopen(nullptr, "a", stream);
        QVERIFY(stream);
        std::fputs("again\n", stream);
        std::fclose(stream);
        QCOMPARE(bytesOf(QFile::decodeName(stdio.c_str())), QByteArray("stdio\nagain\n"));
    }

    // The step counter (tests/support/kill_at_step.c) sees a file made,
    // emptied or written over through a stream as it sees an open that
    // makes or empties one, and std::ofstream's writes; a stream opened to
    // read is no step.
    void stepCounterSeesStreams()
    {
        QTemporaryDir work;
        const testing::StepCounter steps(work.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VARDELIO_TEST_STREAM_FOLDER"), work.path());
        steps.addTo(env);
        const ToolRun run = testing::runTool(QCoreApplication::applicationFilePath(),
            { QStringLiteral("fileWrittenThroughStreams") }, env);
        QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
        QStringList seen;
        for (const testing::Step& step : testing::readSteps(steps.logFile())) {
            if (step.path.startsWith(work.path() + QLatin1Char('/')))
                seen << step.call + QLatin1Char(' ') + QFileInfo(step.path).fileName();
        }
        const QStringList expected { "^fopen(64)? made\\.txt$", "^writev? made\\.txt$",
            "^fopen(64)? made\\.txt$", "^writev? made\\.txt$", "^fopen(64)?-update made\\.txt$",
            "^writev? made\\.txt$", "^fopen(64)? stdio\\.txt$", "^freopen(64)? stdio\\.txt$" };
        bool matches = seen.size() == expected.size();
        for (int i = 0; matches && i < seen.size(); ++i)
            matches = QRegularExpression(expected[i]).match(seen[i]).hasMatch();
        QVERIFY2(matches, qPrintable(seen.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_program_folder.moc"
