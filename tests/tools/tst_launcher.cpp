// A refresh of the program folder puts the program in the desktop's menu of
// the account: a desktop entry in ${XDG_DATA_HOME}/applications that starts
// the folder's sinbraq from the folder, one for each program folder, written
// only when what it should hold changes.
//
// Each test makes a build folder of its own and a program folder in the
// temporary folder, with XDG_DATA_HOME there too; nothing here reaches the
// menu of the account that runs the tests.

#include "support/tool_runs.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

using testing::ToolRun;
using testing::writeFile;

const QString kKey = QStringLiteral("مفتاح-launcher");
const QString kName = QStringLiteral("سنبراق");

QString under(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

// A home with a build of the program, its data files under data/.
class Home
{
public:
    Home()
    {
        writeFile(build(QStringLiteral("program_files.txt")), "own\tsinbraq\n");
        writeFile(build(QStringLiteral("sinbraq")), "sinbraq");
    }

    QString path(const QString& relative) const { return under(m_home.path(), relative); }
    QString build(const QString& relative = QString()) const
    {
        return path(QStringLiteral("build/") + relative);
    }
    QString applications() const { return path(QStringLiteral("data/applications")); }

    ToolRun refresh(const QString& folder) const
    {
        QProcessEnvironment env = testing::toolEnvironment(m_home.path(), kKey);
        return testing::runTool(
            under(QStringLiteral(TOOLS_FOR_TESTS), QStringLiteral("vardelio-update-folder")),
            { build(), folder }, env);
    }

    // The launchers in the menu, by file name.
    QStringList launchers() const
    {
        return QDir(applications())
            .entryList({ QStringLiteral("*.desktop") }, QDir::Files | QDir::Hidden, QDir::Name);
    }

private:
    QTemporaryDir m_home;
};

// The keys of a desktop entry's group, with their values as the file holds
// them.
QMap<QString, QString> entryOf(const QString& file)
{
    QMap<QString, QString> keys;
    const QStringList lines = QString::fromUtf8(testing::bytesOf(file)).split(QLatin1Char('\n'));
    if (lines.first() != QLatin1String("[Desktop Entry]"))
        return keys;
    for (const QString& line : lines.mid(1)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            keys.insert(line.left(equals), line.mid(equals + 1));
    }
    return keys;
}

struct FileStamp
{
    ino_t inode = 0;
    qint64 seconds = 0;
    long nanoseconds = 0;
    bool operator==(const FileStamp& other) const
    {
        return inode == other.inode && seconds == other.seconds && nanoseconds == other.nanoseconds;
    }
};

FileStamp stampOf(const QString& file)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return {};
    return { info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec };
}

} // namespace

class TestLauncher : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The default program folder's launcher is vardelio.desktop, named for
    // the program alone; another folder's has a name of its own and names
    // the folder. Exec is the folder's sinbraq, quoted when its path holds
    // a space.
    void launcherStartsTheFoldersProgram_data()
    {
        QTest::addColumn<QString>("folder"); // under the home
        QTest::addColumn<QString>("fileName"); // a pattern
        QTest::addColumn<bool>("namesFolder");
        QTest::addColumn<bool>("quoted");
        QTest::newRow("default folder") << QStringLiteral("data/vardelio")
                                        << QStringLiteral("^vardelio\\.desktop$") << false << false;
        QTest::newRow("another folder")
            << QStringLiteral("school/vardelio")
            << QStringLiteral("^vardelio-[0-9a-f]{12}\\.desktop$") << true << false;
        QTest::newRow("a folder with a space")
            << QStringLiteral("the school/vardelio")
            << QStringLiteral("^vardelio-[0-9a-f]{12}\\.desktop$") << true << true;
    }
    void launcherStartsTheFoldersProgram()
    {
        QFETCH(QString, folder);
        QFETCH(QString, fileName);
        QFETCH(bool, namesFolder);
        QFETCH(bool, quoted);
        const Home home;
        const QString programFolder = home.path(folder);
        const ToolRun run = home.refresh(programFolder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.described()));

        const QStringList launchers = home.launchers();
        QCOMPARE(launchers.size(), 1);
        QVERIFY2(QRegularExpression(fileName).match(launchers.first()).hasMatch(),
            qPrintable(launchers.first()));
        const QString file = under(home.applications(), launchers.first());
        QVERIFY2(run.out.contains(file), qPrintable(run.described()));

        const QString program = under(programFolder, QStringLiteral("sinbraq"));
        const QString name
            = namesFolder ? kName + QStringLiteral(" (") + programFolder + QLatin1Char(')') : kName;
        const QMap<QString, QString> entry = entryOf(file);
        QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(entry.value(QStringLiteral("Name")), name);
        QCOMPARE(entry.value(QStringLiteral("Name[ar]")), name);
        QCOMPARE(entry.value(QStringLiteral("Exec")),
            quoted ? QLatin1Char('"') + program + QLatin1Char('"') : program);
        QCOMPARE(entry.value(QStringLiteral("Path")), programFolder);
        QCOMPARE(entry.value(QStringLiteral("Categories")), QStringLiteral("Office;Education;"));
        QCOMPARE(entry.value(QStringLiteral("Terminal")), QStringLiteral("false"));
        const QString icon = entry.value(QStringLiteral("Icon"));
        QVERIFY2(icon.startsWith(programFolder + QLatin1Char('/')), qPrintable(icon));
        // A PNG, which every menu reads, named without spaces: IceWM's menu
        // splits an entry's icon at a space and then drops the entry.
        const QString iconName = icon.mid(programFolder.size() + 1);
        QVERIFY2(iconName.endsWith(QStringLiteral(".png")) && !iconName.contains(QLatin1Char(' ')),
            qPrintable(icon));
        // The program's build puts that icon in every program folder.
        const QByteArray listed = testing::bytesOf(QStringLiteral(BUILD_ROOT "/program_files.txt"));
        QVERIFY2(listed.contains("own\t" + iconName.toUtf8() + '\n'), listed.constData());
    }

    // A later run leaves a launcher that holds what it should as it is, and
    // says nothing of it; one changed since is written again. A program
    // folder moved elsewhere gets a launcher of its own beside the first.
    void launcherIsWrittenOnlyWhenItChanges()
    {
        const Home home;
        const QString first = home.path(QStringLiteral("school/vardelio"));
        const ToolRun made = home.refresh(first);
        QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
        QCOMPARE(home.launchers().size(), 1);
        const QString file = under(home.applications(), home.launchers().first());
        const QByteArray text = testing::bytesOf(file);
        const FileStamp stamp = stampOf(file);
        QVERIFY(stamp.inode != 0);

        const ToolRun again = home.refresh(first);
        QVERIFY2(again.exitCode == 0, qPrintable(again.described()));
        QVERIFY2(!again.out.contains(QStringLiteral(".desktop")), qPrintable(again.described()));
        QVERIFY(stampOf(file) == stamp);
        QCOMPARE(home.launchers().size(), 1);

        writeFile(file, "[Desktop Entry]\nType=Application\nName=old\nExec=/nowhere\n");
        const ToolRun repaired = home.refresh(first);
        QVERIFY2(repaired.exitCode == 0, qPrintable(repaired.described()));
        QVERIFY2(repaired.out.contains(file), qPrintable(repaired.described()));
        QCOMPARE(testing::bytesOf(file), text);

        const QString moved = home.path(QStringLiteral("elsewhere/vardelio"));
        QVERIFY(QDir().mkpath(home.path(QStringLiteral("elsewhere"))));
        QVERIFY(QDir().rename(first, moved));
        const ToolRun afterMove = home.refresh(moved);
        QVERIFY2(afterMove.exitCode == 0, qPrintable(afterMove.described()));
        const QStringList launchers = home.launchers();
        QCOMPARE(launchers.size(), 2);
        QStringList paths;
        for (const QString& name : launchers)
            paths << entryOf(under(home.applications(), name)).value(QStringLiteral("Path"));
        paths.sort();
        QCOMPARE(paths, (QStringList { moved, first }));
        QCOMPARE(testing::bytesOf(file), text);
    }

    // A launcher that cannot be written (a file stands where the
    // applications folder should be) is said in one line; the program
    // folder is brought up to date all the same.
    void launcherThatCannotBeWrittenStopsNothing()
    {
        const Home home;
        writeFile(home.applications(), "a file, not a folder");
        const QString folder = home.path(QStringLiteral("school/vardelio"));
        const ToolRun run = home.refresh(folder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
        const QStringList said = run.out.split(QLatin1Char('\n'))
                                     .filter(QStringLiteral("No launcher in the desktop's menu: "));
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(home.applications()), qPrintable(run.described()));
        QCOMPARE(testing::bytesOf(under(folder, QStringLiteral("sinbraq"))), QByteArray("sinbraq"));
        QVERIFY(QFileInfo::exists(under(folder, QStringLiteral("data_folder/vardelio.db"))));
    }

    // desktop-file-validate (desktop-file-utils) finds no error and nothing
    // to warn of in the launcher, whatever the program folder's path holds.
    void launcherIsAValidDesktopEntry_data()
    {
        QTest::addColumn<QString>("folder"); // under the home
        QTest::newRow("default folder") << QStringLiteral("data/vardelio");
        QTest::newRow("quotes, a dollar, a percent and a backslash")
            << QStringLiteral("it's \"the\" $chool 100% a\\b/vardelio");
    }
    void launcherIsAValidDesktopEntry()
    {
        QFETCH(QString, folder);
        const QString validator
            = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed (desktop-file-utils)");
        const Home home;
        const ToolRun run = home.refresh(home.path(folder));
        QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
        QCOMPARE(home.launchers().size(), 1);
        const QString file = under(home.applications(), home.launchers().first());
        const ToolRun check
            = testing::runTool(validator, { file }, QProcessEnvironment::systemEnvironment());
        // A hint is no fault: it says that an entry under two main
        // categories (Office and Education) shows in both menus, as meant.
        QStringList said = (check.out + check.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        said.removeIf([](const QString& line) { return line.contains(QLatin1String(": hint: ")); });
        QVERIFY2(check.exitCode == 0 && said.isEmpty(),
            qPrintable(check.described() + QLatin1Char('\n') + testing::bytesOf(file)));
    }
};

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
