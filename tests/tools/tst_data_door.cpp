// The one door to the school's data: the program and every tool (the maker,
// the refresh, the backup and the restore) refuse alike the places that can
// never be the school's data folder, before anything is made, copied or set
// aside; and what an interrupted step left is settled the same way whoever
// comes next, with true words.

#include "core/common/shared_folder.h"
#include "core/db/session.h"
#include "core/program_folder/door/data_place.h"
#include "core/program_folder/door/school_data.h"
#include "gui/app/school_data_guard.h"
#include "gui/ui/message.h"
#include "support/copied_from_window.h"
#include "support/needs_root.h"
#include "support/outsider.h"
#include "support/render_dir.h"
#include "support/step_log.h"
#include "support/tool_runs.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing::bytesOf;
using testing::filesUnder;
using testing::kOutsider;
using testing::runsAsRoot;
using testing::ToolRun;
using testing::writeFile;

const QString kKey = QStringLiteral("مفتاح-door");
// Set to a program folder, this test's program starts the program there and
// prints what it says (main()).
constexpr const char* kProgramStartVariable = "DOOR_PROGRAM_START";

QString under(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

QString tool(const QString& name)
{
    return under(QStringLiteral(TOOLS_FOR_TESTS), name);
}

// The names a folder holds, hidden ones included.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// The account that meets the system's own folders in these tests when they
// run as root is the outsider (support/outsider.h): one that may change
// nothing there. A tool or a program that no longer refused such a place
// would otherwise set /etc aside for a backup's copy; this way it fails on
// the system's rights instead, and the test fails with it.

// Where the program and the tools are run from: a program folder with the
// backup tool beside where the program lies, and a build to refresh it from.
class Home
{
public:
    Home()
    {
        QVERIFY(QDir().mkpath(folder()));
        QVERIFY(QDir().mkpath(usb()));
        QVERIFY(QFile::copy(tool(QStringLiteral("vardelio-backup")), backupTool()));
        writeFile(under(build(), QStringLiteral("program_files.txt")), "own\tsinbraq\n");
        writeFile(under(build(), QStringLiteral("sinbraq")), "the program");
    }

    QString root() const { return m_root.path(); }
    QString folder() const { return under(root(), QStringLiteral("vardelio")); }
    QString data(const QString& name = QString()) const
    {
        const QString named = under(folder(), QStringLiteral("data_folder"));
        return name.isEmpty() ? named : under(named, name);
    }
    QString usb() const { return under(root(), QStringLiteral("usb")); }
    QString build() const { return under(root(), QStringLiteral("program-build")); }
    QString backupTool() const { return under(folder(), QStringLiteral("vardelio-backup")); }

    // The build as a school's is: its program files bring the backup tool,
    // and the refresh lies in it, where a message's command names it.
    void buildBringsTheTools() const
    {
        writeFile(under(build(), QStringLiteral("program_files.txt")),
            "own\tsinbraq\nown\tvardelio-backup\n");
        for (const QString& name :
            { QStringLiteral("vardelio-backup"), QStringLiteral("vardelio-update-folder") })
            QVERIFY(QFile::copy(tool(name), under(build(), name)));
    }
    // The refresh as the build's own, which a message names.
    ToolRun refreshFromTheBuild(const QProcessEnvironment& env) const
    {
        return testing::runTool(
            under(build(), QStringLiteral("vardelio-update-folder")), { build(), folder() }, env);
    }

    QProcessEnvironment environment(const QString& home = QString()) const
    {
        QProcessEnvironment env = testing::toolEnvironment(root(), kKey);
        env.insert(QStringLiteral("VARDELIO_ADMIN_PASSWORD"), QStringLiteral("secret"));
        if (!home.isEmpty())
            env.insert(QStringLiteral("HOME"), home);
        return env;
    }

    ToolRun makeDatabase(const QString& home = QString()) const
    {
        return run(tools(QStringLiteral("vardelio-makedb")), { folder() }, home);
    }
    ToolRun refresh(const QString& home = QString()) const
    {
        return run(tools(QStringLiteral("vardelio-update-folder")), { build(), folder() }, home);
    }
    ToolRun backup(const QStringList& arguments, const QString& home = QString()) const
    {
        return run(backupTool(), arguments, home);
    }

    // From now on the tools run as the outsider when the test runs as root;
    // everything here becomes his, and the tools he runs are copied here,
    // where he may reach them wherever the tests' build lies.
    void runAsOutsider()
    {
        if (!runsAsRoot())
            return;
        const QString inReach = under(root(), QStringLiteral("tools"));
        for (const QString& name :
            { QStringLiteral("vardelio-makedb"), QStringLiteral("vardelio-update-folder") })
            QVERIFY2(!testing::toolInReach(name, inReach).isEmpty(), qPrintable(name));
        m_tools = inReach;
        const ToolRun given = testing::runTool(QStringLiteral("chown"),
            { QStringLiteral("-R"), QStringLiteral("%1:%1").arg(kOutsider), root() },
            QProcessEnvironment::systemEnvironment());
        QVERIFY2(given.exitCode == 0, qPrintable(given.described()));
        m_outsider = true;
    }

private:
    // The tool `name` as the tools are run here.
    QString tools(const QString& name) const { return under(m_tools, name); }

    ToolRun run(const QString& program, const QStringList& arguments, const QString& home) const
    {
        if (!m_outsider)
            return testing::runTool(program, arguments, environment(home));
        return testing::runAsOutsider(program, arguments, environment(home));
    }

    QTemporaryDir m_root;
    QString m_tools = QStringLiteral(TOOLS_FOR_TESTS);
    bool m_outsider = false;
};

// What makes a folder the program's source folder: the project's
// CMakeLists.txt beside the script that starts the program.
void writeProgramSource(const QString& folder)
{
    writeFile(under(folder, QStringLiteral("CMakeLists.txt")),
        "cmake_minimum_required(VERSION 3.25)\nproject(vardelio VERSION 1.0 LANGUAGES C CXX)\n");
    writeFile(under(folder, QStringLiteral("scripts/run.sh")), "#!/usr/bin/env bash\n");
}

// A whole backup of a school made in a program folder of its own, under
// `destination`, for a restore to put back.
QString backupOfAnotherSchool(const QString& destination)
{
    Home school;
    const ToolRun made = school.makeDatabase();
    if (made.exitCode != 0)
        return QString();
    const ToolRun backedUp = school.backup({ destination });
    if (backedUp.exitCode != 0)
        return QString();
    const QString backup = under(destination, namesIn(destination).value(0));
    return QFileInfo(backup).isDir() ? backup : QString();
}

// The lines of a message that appear more than once, the marks that keep a
// path's direction left out: a message names each place once.
QStringList repeatedLines(const QString& text)
{
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(QRegularExpression(QStringLiteral("[\u2066-\u2069\u200e\u200f]")));
        lines << line.trimmed();
    }
    QStringList repeated;
    for (const QString& line : lines) {
        if (!line.isEmpty() && lines.count(line) > 1 && !repeated.contains(line))
            repeated << line;
    }
    return repeated;
}

// A message as the user sees it, for a person to look at (RENDER_DIR).
void renderMessage(const QString& text, const QString& name)
{
    if (testing::renderDir().isEmpty())
        return;
    const auto box = ui::buildMessageBox(text, ui::MsgStyle::Ok, ui::messageTitle());
    box->show();
    QCoreApplication::processEvents();
    QVERIFY(testing::saveRender(box.get(), name));
    box->hide();
}

// The shell commands a message gives, each on a line of its own: set in by
// two spaces in the tools' words, as a place listed is, and a whole line
// isolated in the program's, as a path on its own line is; told from a path
// by its first character, and taken as a person copies it from the
// program's box.
QStringList commandsIn(const QString& said)
{
    QStringList commands;
    const QStringList lines = said.split(QLatin1Char('\n'));
    QStringList copied;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.startsWith(QLatin1String("  ")) && line.size() > 2
            && line.at(2) != QLatin1Char('/')) {
            commands << line.mid(2);
        } else if (line.size() > 2 && line.front() == QChar(0x2066) && line.back() == QChar(0x2069)
            && line.at(1) != QLatin1Char('/')) {
            if (copied.isEmpty()) {
                const auto box = ui::buildMessageBox(said, ui::MsgStyle::Ok, ui::messageTitle());
                box->show();
                if (QTest::qWaitForWindowExposed(box.get()))
                    copied = testing::linesCopiedFrom(*box, said);
            }
            // Three clicks take the line with its line break.
            QString command = copied.value(i);
            if (command.endsWith(QLatin1Char('\n')))
                command.chop(1);
            commands << command;
        }
    }
    return commands;
}

// Runs `commands` in turn as they would be pasted into a shell, stopping
// at the first that fails.
ToolRun runCommands(const QStringList& commands, const QProcessEnvironment& env)
{
    return testing::runTool(QStringLiteral("sh"),
        { QStringLiteral("-c"), QStringLiteral("set -e\n") + commands.join(QLatin1Char('\n')) },
        env);
}

// What is left of an Arabic message once the paths and commands it sets
// apart (each isolated left to right), the account and other names it sets
// apart (one word each, isolated) and the README's section it names are
// taken out: the words of the message itself, which must be Arabic.
QString ownWords(const QString& text)
{
    QString words = text;
    words.remove(QRegularExpression(QStringLiteral("\u2066[^\u2069]*\u2069")));
    words.remove(QRegularExpression(QStringLiteral("\u2068[^\u2069\\s]*\u2069")));
    words.remove(QStringLiteral("«Sharing one school between accounts» في ملف README"));
    return words;
}

// The Latin words of a message's own words, and each of its paths' or
// commands' characters that stands outside an isolate: a path set loose in
// an Arabic sentence is drawn out of order. The program folder's own names
// of what the school knows by them (data_folder, USB) are words of the
// message.
QStringList wordsOutOfPlace(const QString& text)
{
    QStringList found;
    QString words = ownWords(text);
    words.remove(QStringLiteral("data_folder"));
    words.remove(QStringLiteral("USB"));
    for (auto match = QRegularExpression(QStringLiteral("[A-Za-z]{2,}")).globalMatch(words);
         match.hasNext();)
        found << match.next().captured();
    int depth = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068)
            ++depth;
        else if (c.unicode() == 0x2069 && depth > 0)
            --depth;
        else if (depth == 0 && (c == QLatin1Char('/') || c == QLatin1Char('\'')))
            found << QStringLiteral("a loose %1").arg(c);
    }
    return found;
}

// What the program says when it opens the school's data (as main() does):
// empty when it opened.
QString programStart(const QString& folder, const QString& home = QString())
{
    const QByteArray oldHome = qgetenv("HOME");
    if (!home.isEmpty())
        qputenv("HOME", home.toUtf8());
    ui::MessageHook hook;
    const auto data = app::guardSchoolData(folder);
    qputenv("HOME", oldHome);
    if (data)
        return QString();
    return hook.texts().isEmpty() ? QStringLiteral("(refused without a word)") : hook.last();
}

// The same in a process of its own run as the outsider, when the test runs
// as root (see kOutsider).
QString programStartAsOutsider(const QString& folder, const QString& home = QString())
{
    if (!runsAsRoot())
        return programStart(folder, home);
    int said[2];
    if (::pipe(said) != 0)
        return QStringLiteral("(no pipe)");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(said[0]);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kOutsider, kOutsider, kOutsider) != 0
            || ::setresuid(kOutsider, kOutsider, kOutsider) != 0)
            ::_exit(2);
        const QByteArray text = programStart(folder, home).toUtf8();
        const bool written = ::write(said[1], text.constData(), size_t(text.size())) == text.size();
        ::_exit(written ? 0 : 3);
    }
    ::close(said[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(said[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, qsizetype(got));
    ::close(said[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("(the outsider's start ended with status %1)").arg(status);
    return QString::fromUtf8(text);
}

// An earlier version's data waiting in `home`'s build (a school made in a
// program folder of its own, its data folder moved into the build), and a
// build that brings the tools, for the refresh that moves it.
void dataLeftInTheBuild(Home& home)
{
    home.buildBringsTheTools();
    Home earlier;
    const ToolRun made = earlier.makeDatabase();
    QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
    QVERIFY(QDir().rename(earlier.data(), under(home.build(), QStringLiteral("data_folder"))));
}

// The number of the first step the build's refresh takes that matches
// `pattern` (as the step log names it), on that scenario made afresh; 0
// when it takes none.
int refreshStep(const QString& pattern)
{
    Home counted;
    dataLeftInTheBuild(counted);
    QTemporaryDir work;
    const testing::StepCounter steps(work.path());
    QProcessEnvironment env = counted.environment();
    steps.addTo(env);
    if (counted.refreshFromTheBuild(env).exitCode != 0)
        return 0;
    for (const testing::Step& step : testing::readSteps(steps.logFile())) {
        if (QRegularExpression(pattern).match(step.text()).hasMatch())
            return step.number;
    }
    return 0;
}

// The refresh's rename of its probe of the disk, before the data is moved.
const char* const kProbeRenamed = "^rename\\w* .*/\\.data_folder\\.rename-probe\\.renamed$";

} // namespace

class TestDataDoor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void placesThatAreNeverData_data();
    void placesThatAreNeverData();
    void cutOffRestoreWithTheFolderMadeAgain_data();
    void cutOffRestoreWithTheFolderMadeAgain();
    void folderNamedAsTheMakersLeftover_data();
    void folderNamedAsTheMakersLeftover();
    void linkWithTrailingSlashFinishesACutOffRestore();
    void moveCutOffIsToldAsSuch();
    void makerOnADiskWithoutLocksLeavesNothing();
    void restoreWhileTheProgramStarts();
    void placesHoldingAProgramOrASchool_data();
    void placesHoldingAProgramOrASchool();
    void homeKeptInGitHoldsTheSchool_data();
    void homeKeptInGitHoldsTheSchool();
    void firstInstallInAnotherCloneTouchesNothing();
    void dataWhereTheComputerEmptiesItIsWarnedOf_data();
    void dataWhereTheComputerEmptiesItIsWarnedOf();
    void walkOfTheDataFolderIsBounded();
    void makerMakesNothingWhereItRefuses_data();
    void makerMakesNothingWhereItRefuses();
    void backupIsToldAsABackup_data();
    void backupIsToldAsABackup();
    void rightsAreToldWithTheOwnerToAsk_data();
    void rightsAreToldWithTheOwnerToAsk();
    void backupCopiedInIsPutBackAsPrinted_data();
    void backupCopiedInIsPutBackAsPrinted();
    void everyRefusalSetsItsPathsApart_data();
    void everyRefusalSetsItsPathsApart();
    void diskThatLosesRenamedFoldersIsToldInArabic();
    void backupCopiedInBeforeTheFirstRefresh();
    void backupsCopiedIntoALinkedDataFolder_data();
    void backupsCopiedIntoALinkedDataFolder();
    void dataWaitingInTheBuildIsTold_data();
    void dataWaitingInTheBuildIsTold();
    void restoreCutOffSaidAlikeInBothLanguages_data();
    void restoreCutOffSaidAlikeInBothLanguages();
    void makerRefusesAnotherAccountsProgramFolder();
    void probeOfACheckAtWorkIsLeftAlone();
};

void TestDataDoor::initTestCase()
{
    qputenv("VARDELIO_DB_KEY", kKey.toUtf8());
}

// Each place, whoever is sent there: the maker, the refresh, the backup, the
// restore and the program.
void TestDataDoor::placesThatAreNeverData_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("caller");
    const QStringList places = { QStringLiteral("in a checkout"), QStringLiteral("in a build"),
        QStringLiteral("a home folder"), QStringLiteral("a folder holding a home folder"),
        QStringLiteral("another program folder"), QStringLiteral("the root folder"),
        QStringLiteral("a system folder"), QStringLiteral("in a system folder") };
    const QStringList callers = { QStringLiteral("maker"), QStringLiteral("refresh"),
        QStringLiteral("backup"), QStringLiteral("restore"), QStringLiteral("program") };
    for (const QString& place : places) {
        for (const QString& caller : callers)
            QTest::newRow(qPrintable(place + " / " + caller)) << place << caller;
    }
}

void TestDataDoor::placesThatAreNeverData()
{
    QFETCH(QString, place);
    QFETCH(QString, caller);
    Home home;
    // A whole backup of a school made elsewhere, for the restore.
    QString backup;
    if (caller == QLatin1String("restore")) {
        Home school;
        const ToolRun made = school.makeDatabase();
        QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
        const ToolRun backedUp = school.backup({ home.usb() });
        QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.described()));
        backup = under(home.usb(), namesIn(home.usb()).value(0));
        QVERIFY(QFileInfo(backup).isDir());
    }

    const QString places = under(home.root(), QStringLiteral("places"));
    QString target;
    QString homeFolder;
    if (place == QLatin1String("in a checkout")) {
        QVERIFY(QDir().mkpath(under(places, QStringLiteral("checkout/.git"))));
        writeProgramSource(under(places, QStringLiteral("checkout")));
        target = under(places, QStringLiteral("checkout/school"));
    } else if (place == QLatin1String("in a build")) {
        writeFile(under(places, QStringLiteral("build/CMakeCache.txt")),
            "# a build\nCMAKE_PROJECT_NAME:STATIC=vardelio\n");
        target = under(places, QStringLiteral("build/school"));
    } else if (place == QLatin1String("a home folder")) {
        target = homeFolder = under(places, QStringLiteral("ali"));
        writeFile(under(target, QStringLiteral(".bashrc")), "# ali's\n");
    } else if (place == QLatin1String("a folder holding a home folder")) {
        homeFolder = under(places, QStringLiteral("homes/ali"));
        QVERIFY(QDir().mkpath(homeFolder));
        target = under(places, QStringLiteral("homes"));
    } else if (place == QLatin1String("another program folder")) {
        target = under(places, QStringLiteral("other-program-folder"));
        writeFile(under(target, QStringLiteral("sinbraq")), "the program");
        QVERIFY(QDir().mkpath(under(target, QStringLiteral("data_folder"))));
    } else if (place == QLatin1String("the root folder")) {
        target = QStringLiteral("/");
    } else if (place == QLatin1String("a system folder")) {
        target = QStringLiteral("/etc");
    } else {
        target = QStringLiteral("/usr/share");
    }
    QVERIFY(QDir().mkpath(target));
    QVERIFY(QFile::link(target, home.data()));
    const QString parent = QFileInfo(QDir::cleanPath(target)).absolutePath();
    const QStringList targetBefore = namesIn(target);
    const QStringList parentBefore = namesIn(parent);

    const bool systemPlace = !target.startsWith(home.root());
    if (systemPlace)
        home.runAsOutsider();

    QString said;
    bool refused = false;
    if (caller == QLatin1String("program")) {
        said = systemPlace ? programStartAsOutsider(home.folder(), homeFolder)
                           : programStart(home.folder(), homeFolder);
        refused = !said.isEmpty();
        // Refused as a place that never holds the school's data, not for
        // another reason (the root folder holds the program folder itself,
        // which is told first).
        if (place != QLatin1String("the root folder"))
            QVERIFY2(said.contains(QStringLiteral("لا تُحفظ فيه بيانات المدرسة")), qPrintable(said));
        if (place == QLatin1String("in a checkout"))
            renderMessage(said, QStringLiteral("data-door-never-data"));
    } else {
        const ToolRun run = caller == QLatin1String("maker") ? home.makeDatabase(homeFolder)
            : caller == QLatin1String("refresh")             ? home.refresh(homeFolder)
            : caller == QLatin1String("backup")
            ? home.backup({ home.usb() }, homeFolder)
            : home.backup({ QStringLiteral("--restore"), backup }, homeFolder);
        said = run.err + run.out;
        refused = run.exitCode != 0 && !run.crashed;
        if (refused)
            QVERIFY2(said.contains(QLatin1String("Nothing was")), qPrintable(run.described()));
    }
    QVERIFY2(refused, qPrintable(said));
    QVERIFY2(said.contains(QDir::cleanPath(target)), qPrintable(said));
    // Nothing made, copied or set aside there.
    QCOMPARE(namesIn(target), targetBefore);
    QCOMPARE(namesIn(parent), parentBefore);
    if (caller == QLatin1String("backup"))
        QCOMPARE(namesIn(home.usb()), QStringList());
}

// A restore cut off after it set the data folder aside, while something
// made the data folder again: the copy of the backup waits beside it.
void TestDataDoor::cutOffRestoreWithTheFolderMadeAgain_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<bool>("madeFolderHoldsFiles");
    for (const char* caller : { "maker", "refresh", "backup", "program" }) {
        QTest::newRow(qPrintable(QStringLiteral("%1, empty folder").arg(caller)))
            << QString::fromLatin1(caller) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, folder with a file").arg(caller)))
            << QString::fromLatin1(caller) << true;
    }
}

void TestDataDoor::cutOffRestoreWithTheFolderMadeAgain()
{
    QFETCH(QString, caller);
    QFETCH(bool, madeFolderHoldsFiles);
    Home home;
    const ToolRun made = home.makeDatabase();
    QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
    writeFile(home.data(QStringLiteral("shear.gif")), "the school's logo");
    const QMap<QString, QByteArray> school = filesUnder(home.data());

    // What the restore leaves at its last step: the backup's copy, whole,
    // beside the data folder, the data set aside with a record of it.
    const QString copy = under(home.folder(), QStringLiteral(".data_folder.restored"));
    testing::copyFolder(home.data(), copy);
    writeFile(under(copy, QStringLiteral("shear.gif")), "the backup's logo");
    const QMap<QString, QByteArray> backup = filesUnder(copy);
    const QString aside = home.data() + QStringLiteral(".before-restore-2026-12-14-0805");
    QVERIFY(QDir().rename(home.data(), aside));
    writeFile(under(home.folder(), QStringLiteral(".data_folder.restore-record")),
        "data_folder.before-restore-2026-12-14-0805\n");
    // …and the data folder made again meanwhile.
    QVERIFY(QDir().mkpath(home.data()));
    if (madeFolderHoldsFiles)
        writeFile(home.data(QStringLiteral("notes.txt")), "made since");

    QString said;
    int exitCode = 0;
    if (caller == QLatin1String("program")) {
        said = programStart(home.folder());
        exitCode = said.isEmpty() ? 0 : 1;
        if (madeFolderHoldsFiles)
            renderMessage(said, QStringLiteral("data-door-restore-cut-off"));
    } else {
        const ToolRun run = caller == QLatin1String("maker") ? home.makeDatabase()
            : caller == QLatin1String("refresh")             ? home.refresh()
                                                             : home.backup({ home.usb() });
        said = run.out + run.err;
        exitCode = run.exitCode;
    }
    // Never a new school over the one set aside.
    QVERIFY2(!said.contains(QLatin1String("First administrator")), qPrintable(said));
    QCOMPARE(filesUnder(aside), school);
    if (madeFolderHoldsFiles) {
        QVERIFY2(exitCode != 0, qPrintable(said));
        QVERIFY2(
            said.contains(aside) || said.contains(QFileInfo(aside).fileName()), qPrintable(said));
        QCOMPARE(filesUnder(copy), backup);
        QCOMPARE(filesUnder(home.data()).keys(), QStringList { QStringLiteral("notes.txt") });
    } else {
        QVERIFY2(!said.contains(QLatin1String("is as it was")), qPrintable(said));
        QCOMPARE(filesUnder(home.data()), backup);
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(!QFileInfo::exists(
            under(home.folder(), QStringLiteral(".data_folder.restore-record"))));
    }
}

// A folder with the name of the maker's unfinished database.
void TestDataDoor::folderNamedAsTheMakersLeftover_data()
{
    QTest::addColumn<bool>("holdsFiles");
    QTest::newRow("empty") << false;
    QTest::newRow("holding a file") << true;
}

void TestDataDoor::folderNamedAsTheMakersLeftover()
{
    QFETCH(bool, holdsFiles);
    Home home;
    const QString making = home.data(QStringLiteral(".vardelio.db.making"));
    QVERIFY(QDir().mkpath(making));
    if (holdsFiles)
        writeFile(under(making, QStringLiteral("kept.txt")), "someone's file");

    const ToolRun made = home.makeDatabase();
    QVERIFY2(!made.out.contains(QLatin1String("Is a directory"))
            && !made.err.contains(QLatin1String("Is a directory")),
        qPrintable(made.described()));
    if (holdsFiles) {
        QVERIFY2(made.exitCode != 0 && made.err.contains(making), qPrintable(made.described()));
        QCOMPARE(bytesOf(under(making, QStringLiteral("kept.txt"))), QByteArray("someone's file"));
        QVERIFY(!QFileInfo::exists(home.data(QStringLiteral("vardelio.db"))));
    } else {
        QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
        QVERIFY(QFileInfo(home.data(QStringLiteral("vardelio.db"))).isFile());
        QVERIFY(!QFileInfo::exists(making));
    }
    // The other tools are not stopped by it.
    if (holdsFiles) {
        const ToolRun refreshed = home.refresh();
        QVERIFY2(!refreshed.err.contains(QLatin1String("Is a directory")),
            qPrintable(refreshed.described()));
    }
}

// data_folder written as a link with a trailing slash: a restore cut off
// after it set the data aside is finished all the same.
void TestDataDoor::linkWithTrailingSlashFinishesACutOffRestore()
{
    Home home;
    const ToolRun made = home.makeDatabase();
    QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
    const QString disk = under(home.root(), QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(disk));
    const QString school = under(disk, QStringLiteral("school"));
    QVERIFY(QDir().rename(home.data(), school));
    QVERIFY(QFile::link(school + QLatin1Char('/'), home.data()));
    const QMap<QString, QByteArray> before = filesUnder(school);
    testing::copyFolder(school, under(disk, QStringLiteral(".school.restored")));
    QVERIFY(QDir().rename(
        school, under(disk, QStringLiteral("school.before-restore-2026-12-14-0805"))));

    const ToolRun run = home.backup({ home.usb() });
    QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
    QVERIFY2(run.out.contains(QLatin1String("Finished putting back a backup")),
        qPrintable(run.described()));
    QCOMPARE(filesUnder(school), before);
    QVERIFY(!QFileInfo::exists(under(disk, QStringLiteral(".school.restored"))));
}

// A second program folder whose data_folder leads to a folder that a move
// out of a build was putting in place when it was cut off: the disk is
// there, and that is what it is told.
void TestDataDoor::moveCutOffIsToldAsSuch()
{
    Home home;
    const QString disk = under(home.root(), QStringLiteral("disk"));
    const QString moving = under(disk, QStringLiteral(".school.moving"));
    QVERIFY(QDir().mkpath(moving));
    writeFile(under(moving, QStringLiteral("vardelio.db")), "half a database");
    QVERIFY(QDir().rmdir(home.data()) || !QFileInfo::exists(home.data()));
    QVERIFY(QFile::link(under(disk, QStringLiteral("school")), home.data()));

    const QString said = programStart(home.folder());
    QVERIFY2(!said.contains(QStringLiteral("لا يمكن الوصول إليه")), qPrintable(said));
    const ToolRun made = home.makeDatabase();
    QVERIFY2(made.exitCode != 0, qPrintable(made.described()));
    QVERIFY2(!made.err.contains(QLatin1String("not a folder that can be reached"))
            && made.err.contains(QLatin1String("cut off")),
        qPrintable(made.described()));
    QCOMPARE(bytesOf(under(moving, QStringLiteral("vardelio.db"))), QByteArray("half a database"));
}

// The maker on a disk that cannot lock files makes no data folder there.
void TestDataDoor::makerOnADiskWithoutLocksLeavesNothing()
{
    Home home;
    const QString disk = under(home.root(), QStringLiteral("network-disk"));
    QVERIFY(QDir().mkpath(disk));
    const QString folder = under(disk, QStringLiteral("vardelio"));
    QProcessEnvironment env = home.environment();
    testing::withoutLocksUnder(env, disk);
    const ToolRun made = testing::runTool(tool(QStringLiteral("vardelio-makedb")), { folder }, env);
    QVERIFY2(made.exitCode != 0 && made.err.contains(QLatin1String("cannot lock files")),
        qPrintable(made.described()));
    QVERIFY2(!QFileInfo::exists(under(folder, QStringLiteral("data_folder"))),
        qPrintable(namesIn(folder).join(QLatin1Char(' '))));
    // Nor the program folder it made for it.
    QCOMPARE(namesIn(disk), QStringList());
}

namespace {

// Whether this process has the file `path` open.
bool holdsOpen(const QString& path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& fd :
        descriptors.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        if (QFileInfo(descriptors.filePath(fd)).symLinkTarget() == wanted)
            return true;
    }
    return false;
}

int studentCount(db::Database& database)
{
    return database.query(QStringLiteral("select count(*) from student"))
        .rows.value(0)
        .value(0)
        .toInt();
}

} // namespace

// The program begins to open the database before it holds the guard of the
// school's data; a backup put back from another program folder on the same
// data in that moment sets that file aside. Once the program holds the
// guard, the school's work goes into the data folder as it now is, not into
// the copy set aside.
void TestDataDoor::restoreWhileTheProgramStarts()
{
    Home home;
    const ToolRun made = home.makeDatabase();
    QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
    const ToolRun backedUp = home.backup({ home.usb() });
    QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.described()));
    const QString backup = under(home.usb(), namesIn(home.usb()).value(0));
    {
        db::Database database;
        database.open(home.data(QStringLiteral("vardelio.db")), kKey);
        database.exec(QStringLiteral("insert into student (id_nom, nam) values ('1', 'سارة')"));
    }
    // A second program folder on the same data, with its own backup tool.
    const QString second = under(home.root(), QStringLiteral("second"));
    QVERIFY(QDir().mkpath(second));
    QVERIFY(QFile::copy(
        tool(QStringLiteral("vardelio-backup")), under(second, QStringLiteral("vardelio-backup"))));
    QVERIFY(QFile::link(home.data(), under(second, QStringLiteral("data_folder"))));

    db::Session session(home.folder());
    session.beginStart();
    QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(home.data(QStringLiteral("vardelio.db"))), 30000);
    const ToolRun restored = testing::runTool(under(second, QStringLiteral("vardelio-backup")),
        { QStringLiteral("--restore"), backup }, home.environment());
    QVERIFY2(restored.exitCode == 0, qPrintable(restored.described()));
    const QStringList aside
        = QDir(home.folder())
              .entryList({ QStringLiteral("data_folder.before-restore-*") }, QDir::Dirs);
    QCOMPARE(aside.size(), 1);

    ui::MessageHook hook;
    const auto data = app::guardSchoolData(home.folder());
    QVERIFY(data);
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    QCOMPARE(studentCount(session.database()), 0);
    session.database().exec(
        QStringLiteral("insert into student (id_nom, nam) values ('2', 'هند')"));
    session.shutdown();

    db::Database now;
    now.open(home.data(QStringLiteral("vardelio.db")), kKey);
    QCOMPARE(studentCount(now), 1);
    db::Database setAside;
    setAside.open(under(under(home.folder(), aside.first()), QStringLiteral("vardelio.db")), kKey);
    QCOMPARE(studentCount(setAside), 1);
    QCOMPARE(setAside.query(QStringLiteral("select id_nom from student"))
                 .rows.value(0)
                 .value(0)
                 .toString(),
        QStringLiteral("1"));
}

// Folders that hold, somewhere below them, what is no part of a school's
// data: a link to a folder such as ~/.local/share, which holds the default
// program folder and the desktop's menu; a link to the folder that holds a
// shared school's data folder rather than to that data folder; and the
// program folder's own data folder into which a program folder was copied.
void TestDataDoor::placesHoldingAProgramOrASchool_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("caller");
    const QStringList places = { QStringLiteral("a folder holding a program folder"),
        QStringLiteral("the folder holding a school's data folder"),
        QStringLiteral("the data folder itself holding a program folder") };
    const QStringList callers = { QStringLiteral("maker"), QStringLiteral("refresh"),
        QStringLiteral("backup"), QStringLiteral("restore"), QStringLiteral("program") };
    for (const QString& place : places) {
        for (const QString& caller : callers)
            QTest::newRow(qPrintable(place + " / " + caller)) << place << caller;
    }
}

void TestDataDoor::placesHoldingAProgramOrASchool()
{
    QFETCH(QString, place);
    QFETCH(QString, caller);
    Home home;
    QString backup;
    if (caller == QLatin1String("restore")) {
        backup = backupOfAnotherSchool(home.usb());
        QVERIFY(!backup.isEmpty());
    }
    const QString places = under(home.root(), QStringLiteral("places"));
    QString target;
    QString found; // what the refusal must name
    QString rule; // the program's words for the rule
    bool linked = true;
    if (place == QLatin1String("a folder holding a program folder")) {
        target = under(places, QStringLiteral("share"));
        writeFile(
            under(target, QStringLiteral("applications/vardelio.desktop")), "[Desktop Entry]\n");
        found = under(target, QStringLiteral("vardelio"));
        writeFile(under(found, QStringLiteral("sinbraq")), "the program");
        writeFile(under(found, QStringLiteral("data_folder/vardelio.db")), "its school");
        rule = QStringLiteral("يحوي مجلد برنامج");
    } else if (place == QLatin1String("the folder holding a school's data folder")) {
        target = under(places, QStringLiteral("srv-vardelio"));
        found = under(target, QStringLiteral("school"));
        writeFile(under(found, QStringLiteral("vardelio.db")), "the shared school");
        writeFile(under(found, QStringLiteral("shear.gif")), "its logo");
        rule = QStringLiteral("يحوي مجلد بيانات مدرسة");
    } else {
        linked = false;
        target = home.data();
        found = under(target, QStringLiteral("copied/vardelio"));
        writeFile(under(found, QStringLiteral("sinbraq")), "the program");
        writeFile(under(found, QStringLiteral("program_files.txt")), "own\tsinbraq\n");
        rule = QStringLiteral("يحوي مجلد برنامج");
    }
    if (linked)
        QVERIFY(QFile::link(target, home.data()));
    const QString parent = QFileInfo(target).absolutePath();
    const QMap<QString, QByteArray> targetBefore = filesUnder(target);
    const QStringList targetNamesBefore = namesIn(target);
    const QStringList parentBefore = namesIn(parent);
    const QStringList folderBefore = namesIn(home.folder());
    const QStringList usbBefore = namesIn(home.usb());

    QString said;
    if (caller == QLatin1String("program")) {
        said = programStart(home.folder());
        QVERIFY2(said.contains(QStringLiteral("لا تُحفظ فيه بيانات المدرسة")) && said.contains(rule),
            qPrintable(said));
        QVERIFY2(repeatedLines(said).isEmpty(), qPrintable(said));
        if (linked && found.endsWith(QLatin1String("school")))
            QVERIFY2(
                said.contains(QStringLiteral("فاجعل data_folder رابطاً إليه")), qPrintable(said));
        if (!linked)
            QVERIFY2(!said.contains(QStringLiteral("رابط")), qPrintable(said));
        if (linked && found.endsWith(QLatin1String("school")))
            renderMessage(said, QStringLiteral("data-door-holds-a-school"));
    } else {
        const ToolRun run = caller == QLatin1String("maker") ? home.makeDatabase()
            : caller == QLatin1String("refresh")             ? home.refresh()
            : caller == QLatin1String("backup")
            ? home.backup({ home.usb() })
            : home.backup({ QStringLiteral("--restore"), backup });
        said = run.err + run.out;
        QVERIFY2(run.exitCode != 0 && !run.crashed, qPrintable(run.described()));
        QVERIFY2(said.contains(QLatin1String("Nothing was")), qPrintable(run.described()));
        // The step that fits: the link made to lead to the school's data
        // folder; no link to delete where there is none.
        if (linked && found.endsWith(QLatin1String("school")))
            QVERIFY2(said.contains(QStringLiteral("ln -sfn '%1'").arg(found)),
                qPrintable(run.described()));
        if (!linked)
            QVERIFY2(!said.contains(QLatin1String("link")), qPrintable(run.described()));
    }
    QVERIFY2(said.contains(found), qPrintable(said));
    // Nothing made, copied or set aside, the program folder and the desktop's
    // menu included.
    QCOMPARE(filesUnder(target), targetBefore);
    QCOMPARE(namesIn(target), targetNamesBefore);
    QCOMPARE(namesIn(parent), parentBefore);
    QCOMPARE(namesIn(home.folder()), folderBefore);
    QCOMPARE(namesIn(home.usb()), usbBefore);
    QVERIFY(!QFileInfo::exists(under(home.root(), QStringLiteral("data/applications"))));
}

// A home folder kept in git, as people keep their settings files, or with a
// stray CMakeCache.txt of another project in it, is a home: the program
// folder in it gets its school and the program opens it.
void TestDataDoor::homeKeptInGitHoldsTheSchool_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("caller");
    for (const char* home : { "kept in git", "with a stray CMakeCache.txt" }) {
        for (const char* caller : { "maker", "refresh" })
            QTest::newRow(qPrintable(QStringLiteral("a home %1 / %2").arg(home, caller)))
                << QString::fromLatin1(home) << QString::fromLatin1(caller);
    }
}

void TestDataDoor::homeKeptInGitHoldsTheSchool()
{
    QFETCH(QString, home);
    QFETCH(QString, caller);
    Home account;
    const QString folder = account.root();
    if (home == QLatin1String("kept in git")) {
        const ToolRun git = testing::runTool(QStringLiteral("git"),
            { QStringLiteral("init"), QStringLiteral("-q"), folder },
            QProcessEnvironment::systemEnvironment());
        QVERIFY2(git.exitCode == 0, qPrintable(git.described()));
        QVERIFY(QFileInfo(under(folder, QStringLiteral(".git"))).isDir());
    } else {
        writeFile(under(folder, QStringLiteral("CMakeCache.txt")),
            "# a build of something else\nCMAKE_PROJECT_NAME:STATIC=dotfiles\n");
    }

    const ToolRun made
        = caller == QLatin1String("maker") ? account.makeDatabase(folder) : account.refresh(folder);
    QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
    QVERIFY2(made.out.contains(QLatin1String("Created ")), qPrintable(made.described()));
    QVERIFY(QFileInfo(account.data(QStringLiteral("vardelio.db"))).isFile());
    QCOMPARE(programStart(account.folder(), folder), QString());
    const ToolRun backedUp = account.backup({ account.usb() }, folder);
    QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.described()));
}

// A first install whose program folder would lie in a clone of the
// program's source other than the one the refresh is built from: refused
// before the program folder or the menu entry is made, naming the source
// folder, with a step that fits (there is no link to delete); the program
// tells the same rule in its own words.
void TestDataDoor::firstInstallInAnotherCloneTouchesNothing()
{
    Home home;
    const QString clone = under(home.root(), QStringLiteral("another-clone"));
    QVERIFY(QDir().mkpath(under(clone, QStringLiteral(".git"))));
    writeProgramSource(clone);
    const QString folder = under(clone, QStringLiteral("school-folder"));
    const QStringList cloneBefore = namesIn(clone);

    const ToolRun run = testing::runTool(tool(QStringLiteral("vardelio-update-folder")),
        { home.build(), folder }, home.environment());
    QVERIFY2(run.exitCode == 1, qPrintable(run.described()));
    QVERIFY2(run.err.contains(QLatin1String("Nothing was done"))
            && run.err.contains(QStringLiteral("lies inside the program's source folder ") + clone)
            && !run.err.contains(QLatin1String("link")),
        qPrintable(run.described()));
    QVERIFY2(!QFileInfo::exists(folder), qPrintable(run.described()));
    QCOMPARE(namesIn(clone), cloneBefore);
    QVERIFY(!QFileInfo::exists(under(home.root(), QStringLiteral("data/applications"))));

    QVERIFY(QDir().mkpath(folder));
    const QString said = programStart(folder);
    QVERIFY2(said.contains(QStringLiteral("داخل مجلد مصدر البرنامج")) && said.contains(clone)
            && !said.contains(QStringLiteral("رابط")),
        qPrintable(said));
    QVERIFY2(repeatedLines(said).isEmpty(), qPrintable(said));
}

// The school's data in a folder the computer empties when it starts is
// worked on, and warned of; in one that lasts, it is not.
void TestDataDoor::dataWhereTheComputerEmptiesItIsWarnedOf_data()
{
    QTest::addColumn<QString>("disk");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<QString>("caller");
    for (const auto& [disk, warned] :
        { std::pair { "/tmp", true }, std::pair { "/var/tmp", false } }) {
        for (const char* caller : { "refresh", "backup", "restore" })
            QTest::newRow(qPrintable(QStringLiteral("%1 / %2").arg(disk, caller)))
                << QString::fromLatin1(disk) << warned << QString::fromLatin1(caller);
    }
}

void TestDataDoor::dataWhereTheComputerEmptiesItIsWarnedOf()
{
    QFETCH(QString, disk);
    QFETCH(bool, warned);
    QFETCH(QString, caller);
    Home home;
    QTemporaryDir place(under(disk, QStringLiteral("vardelio-door-XXXXXX")));
    QVERIFY(place.isValid());
    const QString school = under(place.path(), QStringLiteral("school"));
    QVERIFY(QDir().mkpath(school));
    QVERIFY(QFile::link(school, home.data()));
    const ToolRun made = home.makeDatabase();
    QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
    QString backup;
    if (caller == QLatin1String("restore")) {
        backup = backupOfAnotherSchool(home.usb());
        QVERIFY(!backup.isEmpty());
    }

    const ToolRun run = caller == QLatin1String("refresh") ? home.refresh()
        : caller == QLatin1String("backup")                ? home.backup({ home.usb() })
                                            : home.backup({ QStringLiteral("--restore"), backup });
    QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
    const QString warning
        = QStringLiteral("lies in %1, which the computer empties when it starts").arg(disk);
    QVERIFY2(run.err.contains(warning) == warned, qPrintable(run.described()));
}

// The walk that looks for what is no part of a school's data is bounded: a
// school of a few thousand files is walked and let through; a folder of
// more entries than any school's data holds is refused as such. A folder at
// the bound is let through before and after the program's guard file is
// made in it: that file is not the school's.
void TestDataDoor::walkOfTheDataFolderIsBounded()
{
    namespace pf = program_folder;
    Home home;
    const auto fill = [&](int from, int to) {
        for (int n = from; n < to; ++n) {
            const QString folder = home.data(QStringLiteral("letters-%1").arg(n / 1000));
            if (n % 1000 == 0)
                QVERIFY(QDir().mkpath(folder));
            QFile file(under(folder, QStringLiteral("%1.docx").arg(n)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    };
    writeFile(home.data(QStringLiteral("vardelio.db")), "the school");
    fill(0, 3000);
    QVERIFY(!pf::whyNeverData(pf::locateData(home.folder().toStdString())));
    // The database, 50 folders of files and the logo: the bound exactly.
    const int files = pf::NeverData::kMostEntries - 52;
    QCOMPARE((files + 999) / 1000, 50);
    fill(3000, files);
    writeFile(home.data(QStringLiteral("shear.gif")), "the logo");
    QVERIFY(!pf::whyNeverData(pf::locateData(home.folder().toStdString())));
    writeFile(home.data(QString::fromLatin1(pf::kGuardFile)), "");
    const auto atTheBound = pf::whyNeverData(pf::locateData(home.folder().toStdString()));
    QVERIFY2(!atTheBound, atTheBound ? atTheBound->described({}).c_str() : "");
    writeFile(home.data(QStringLiteral("one-more.docx")), "");
    const auto why = pf::whyNeverData(pf::locateData(home.folder().toStdString()));
    QVERIFY(why);
    QCOMPARE(why->kind, pf::NeverData::TooFull);
}

// The maker sent to make a program folder, two levels down, where the
// school's data can never lie: refused before it makes any folder there.
void TestDataDoor::makerMakesNothingWhereItRefuses_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("rule");
    QTest::newRow("in a checkout") << "checkout"
                                   << "lies inside the program's source folder";
    QTest::newRow("in a build") << "build"
                                << "lies inside the build";
    QTest::newRow("in a backup") << "backup"
                                 << "lies in the backup";
}

void TestDataDoor::makerMakesNothingWhereItRefuses()
{
    QFETCH(QString, place);
    QFETCH(QString, rule);
    Home home;
    QString top;
    if (place == QLatin1String("checkout")) {
        top = under(home.root(), QStringLiteral("checkout"));
        writeProgramSource(top);
    } else if (place == QLatin1String("build")) {
        top = under(home.root(), QStringLiteral("build"));
        writeFile(under(top, QStringLiteral("CMakeCache.txt")),
            "# a build\nCMAKE_PROJECT_NAME:STATIC=vardelio\n");
    } else {
        top = backupOfAnotherSchool(home.usb());
        QVERIFY(!top.isEmpty());
    }
    const QMap<QString, QByteArray> before = filesUnder(top);
    const QStringList namesBefore = namesIn(top);
    const QString folder = under(top, QStringLiteral("schools/vardelio"));

    const ToolRun made
        = testing::runTool(tool(QStringLiteral("vardelio-makedb")), { folder }, home.environment());

    QVERIFY2(made.exitCode == 1 && made.err.contains(QLatin1String("Nothing was done"))
            && made.err.contains(rule + QLatin1Char(' ') + top),
        qPrintable(made.described()));
    QCOMPARE(namesIn(top), namesBefore);
    QCOMPARE(filesUnder(top), before);
}

// A backup (a copy of a school's data that the backup tool made) where the
// school's data would lie: in the data folder, as the folder data_folder
// leads to, as the folder a link leads into, or among the backups of the
// folder a link leads to. Every caller tells it as a backup, never as a
// program folder, and says to put it back with the backup tool rather than
// to link into it; nothing is changed in it.
void TestDataDoor::backupIsToldAsABackup_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("caller");
    const QStringList places = { QStringLiteral("a backup in the data folder"),
        QStringLiteral("data_folder a link to a backup"),
        QStringLiteral("data_folder a link into a backup"),
        QStringLiteral("data_folder a link to the folder of backups") };
    const QStringList callers = { QStringLiteral("maker"), QStringLiteral("refresh"),
        QStringLiteral("backup"), QStringLiteral("restore"), QStringLiteral("program") };
    for (const QString& place : places) {
        for (const QString& caller : callers)
            QTest::newRow(qPrintable(place + " / " + caller)) << place << caller;
    }
}

void TestDataDoor::backupIsToldAsABackup()
{
    QFETCH(QString, place);
    QFETCH(QString, caller);
    Home home;
    const QString stick = under(home.root(), QStringLiteral("stick"));
    QVERIFY(QDir().mkpath(stick));
    const QString found = backupOfAnotherSchool(stick);
    QVERIFY(!found.isEmpty());
    QString backup;
    if (caller == QLatin1String("restore")) {
        backup = backupOfAnotherSchool(home.usb());
        QVERIFY(!backup.isEmpty());
    }
    QString target;
    QString backupFolder = found;
    const bool linked = place != QLatin1String("a backup in the data folder");
    if (!linked) {
        const ToolRun made = home.makeDatabase();
        QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
        target = home.data();
        backupFolder = under(target, QFileInfo(found).fileName());
        testing::copyFolder(found, backupFolder);
    } else if (place == QLatin1String("data_folder a link to a backup")) {
        target = found;
    } else if (place == QLatin1String("data_folder a link into a backup")) {
        target = under(found, QStringLiteral("data_folder"));
    } else {
        target = stick;
    }
    if (linked) {
        QVERIFY(QDir().rmdir(home.data()) || !QFileInfo::exists(home.data()));
        QVERIFY(QFile::link(target, home.data()));
    }
    const QMap<QString, QByteArray> backupBefore = filesUnder(backupFolder);
    const QStringList backupNames = namesIn(backupFolder);
    const QStringList folderBefore = namesIn(home.folder());
    // The restore names the backup where it is then: one in the data folder
    // where the commands move it, beside that folder; one linked to where it
    // stays.
    const QString restored = !linked ? under(home.folder(), QFileInfo(found).fileName())
        : place == QLatin1String("data_folder a link to the folder of backups")
        ? under(home.root(), QFileInfo(found).fileName())
        : found;

    QString said;
    if (caller == QLatin1String("program")) {
        said = programStart(home.folder());
        QVERIFY2(said.contains(QRegularExpression(QStringLiteral("نسخة (ال)?احتياطية")))
                && said.contains(QStringLiteral("--restore"))
                && !said.contains(QStringLiteral("فهو مجلد برنامج"))
                && !said.contains(QStringLiteral("يحوي مجلد برنامج"))
                && !said.contains(QStringLiteral("فهو مجلد البرنامج نفسه"))
                && !said.contains(QStringLiteral("رابطاً إلى مجلد بياناته")),
            qPrintable(said));
        QVERIFY2(repeatedLines(said).isEmpty(), qPrintable(said));
        // The commands work as printed: a backup still to be moved out of the
        // data folder is named where it is moved, the one linked to by its
        // place.
        QVERIFY2(
            !said.contains(QRegularExpression(QStringLiteral("<[A-Za-z ]+>"))), qPrintable(said));
        QVERIFY2(
            said.contains(QStringLiteral("'%1' --restore '%2'").arg(home.backupTool(), restored)),
            qPrintable(said));
        if (place == QLatin1String("data_folder a link into a backup"))
            renderMessage(said, QStringLiteral("data-door-linked-into-a-backup"));
        if (!linked)
            renderMessage(said, QStringLiteral("data-door-backup-in-the-data"));
    } else {
        const ToolRun run = caller == QLatin1String("maker") ? home.makeDatabase()
            : caller == QLatin1String("refresh")             ? home.refresh()
            : caller == QLatin1String("backup")
            ? home.backup({ home.usb() })
            : home.backup({ QStringLiteral("--restore"), backup });
        said = run.err + run.out;
        QVERIFY2(run.exitCode != 0 && !run.crashed, qPrintable(run.described()));
        QVERIFY2(said.contains(QLatin1String("Nothing was"))
                && (said.contains(QStringLiteral("the backup ") + backupFolder)
                    || said.contains(backupFolder + QStringLiteral(", which is a backup")))
                && said.contains(QStringLiteral("a copy of a school's data"))
                && said.contains(QStringLiteral("'%1' --restore ")
                                     .arg(under(home.folder(), QStringLiteral("vardelio-backup"))))
                && !said.contains(QLatin1String("program folder ") + backupFolder)
                && !said.contains(QLatin1String("ln -s")),
            qPrintable(run.described()));
        QVERIFY2(said.contains(QStringLiteral("--restore '%1'").arg(restored)),
            qPrintable(run.described()));
    }
    QCOMPARE(filesUnder(backupFolder), backupBefore);
    QCOMPARE(namesIn(backupFolder), backupNames);
    QCOMPARE(namesIn(home.folder()), folderBefore);
}

// What the program says to an account of the school's group that may read
// the school but not write in its folder, or that meets a folder it may not
// read in the data folder: the owner to ask, by name, and the README's
// section on sharing a school (drawn for a person to look at: RENDER_DIR).
void TestDataDoor::rightsAreToldWithTheOwnerToAsk_data()
{
    QTest::addColumn<QString>("problem");
    QTest::newRow("the group may not write") << "write";
    QTest::newRow("the account is not in the group") << "group";
}

void TestDataDoor::rightsAreToldWithTheOwnerToAsk()
{
    namespace pf = program_folder;
    QFETCH(QString, problem);
    const passwd* nobody = ::getpwnam("nobody");
    QVERIFY(nobody);
    const QString folder = QStringLiteral("/srv/vardelio/school");
    common::Barrier barrier;
    barrier.at = folder.toStdString();
    barrier.owner = nobody->pw_uid;
    barrier.group = nobody->pw_gid;
    barrier.right
        = problem == QLatin1String("write") ? common::Barrier::Write : common::Barrier::Enter;
    barrier.groupMay = problem != QLatin1String("write");
    pf::DataProblem refused(problem == QLatin1String("write") ? pf::DataProblem::CannotLock
                                                              : pf::DataProblem::MayNotEnter,
        barrier.at, "refused", barrier.at);
    refused.barrier = barrier;

    const QString said = app::dataProblemMessage(refused);

    QVERIFY2(said.contains(QString::fromLatin1(nobody->pw_name))
            && said.contains(QStringLiteral("Sharing one school between accounts"))
            && said.contains(folder) && !said.contains(QStringLiteral("اسمح بالكتابة في المجلد")),
        qPrintable(said));
    // The program does not open a school it may only read: said as it is.
    if (problem == QLatin1String("write"))
        QVERIFY2(
            said.contains(QStringLiteral("لا يفتح البرنامج بيانات المدرسة")), qPrintable(said));
    renderMessage(said, QStringLiteral("data-door-rights-") + problem);
}

// A backup copied in by hand as the data folder (cp -a
// <stick>/vardelio-backup-… <program folder>/data_folder), or into the data
// folder: every caller tells it as a backup there, and gives the commands
// that move it out and put it back with this program folder's own backup
// tool. Run as printed, from the default program folder or another, they
// make this program folder's school the backup's, keep what the data folder
// held beside it, leave the backup as it was and touch no other program
// folder's school; no new school is made.
void TestDataDoor::backupCopiedInIsPutBackAsPrinted_data()
{
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<bool>("asTheDataFolder");
    QTest::addColumn<QString>("caller");
    for (const char* folder : { "the default", "another" }) {
        for (const char* caller : { "maker", "refresh", "backup", "restore", "program" })
            QTest::newRow(qPrintable(
                QStringLiteral("%1 program folder, as the data folder / %2").arg(folder, caller)))
                << QString::fromLatin1(folder) << true << QString::fromLatin1(caller);
        for (const char* caller : { "refresh", "program" })
            QTest::newRow(qPrintable(
                QStringLiteral("%1 program folder, into the data folder / %2").arg(folder, caller)))
                << QString::fromLatin1(folder) << false << QString::fromLatin1(caller);
    }
}

void TestDataDoor::backupCopiedInIsPutBackAsPrinted()
{
    QFETCH(QString, programFolder);
    QFETCH(bool, asTheDataFolder);
    QFETCH(QString, caller);
    Home home;
    const QString homeFolder = under(home.root(), QStringLiteral("home"));
    const QString defaultFolder = under(homeFolder, QStringLiteral(".local/share/vardelio"));
    QVERIFY(QDir().mkpath(defaultFolder));
    QVERIFY(QFile::copy(tool(QStringLiteral("vardelio-backup")),
        under(defaultFolder, QStringLiteral("vardelio-backup"))));
    const bool fromTheDefault = programFolder == QLatin1String("the default");
    const QString folder = fromTheDefault ? defaultFolder : home.folder();
    const QString other = fromTheDefault ? home.folder() : defaultFolder;
    const QString data = under(folder, QStringLiteral("data_folder"));
    const QProcessEnvironment env = home.environment(homeFolder);
    // The other program folder's school, which nothing here may touch, and
    // this one's, where the backup is copied into its data folder.
    for (const QString& school :
        asTheDataFolder ? QStringList { other } : QStringList { other, folder }) {
        const ToolRun made
            = testing::runTool(tool(QStringLiteral("vardelio-makedb")), { school }, env);
        QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
    }
    const QMap<QString, QByteArray> otherSchool
        = filesUnder(under(other, QStringLiteral("data_folder")));
    const QMap<QString, QByteArray> ownSchool = filesUnder(data);
    const QString stick = under(home.root(), QStringLiteral("stick"));
    QVERIFY(QDir().mkpath(stick));
    const QString backup = backupOfAnotherSchool(stick);
    QVERIFY(!backup.isEmpty());
    const QMap<QString, QByteArray> backupFiles = filesUnder(backup);
    testing::copyFolder(backup, data);
    const QString copied = asTheDataFolder ? data : under(data, QFileInfo(backup).fileName());
    QVERIFY(QFileInfo(under(copied, QStringLiteral("SHA256SUMS"))).isFile());

    QString said;
    if (caller == QLatin1String("program")) {
        said = programStart(folder, homeFolder);
        QVERIFY2(said.contains(QStringLiteral("نسخة احتياطية")), qPrintable(said));
        QVERIFY2(repeatedLines(said).isEmpty(), qPrintable(said));
        if (fromTheDefault)
            renderMessage(said,
                asTheDataFolder ? QStringLiteral("data-door-backup-as-the-data-folder")
                                : QStringLiteral("data-door-backup-in-the-data-folder"));
    } else {
        const QString backupTool = under(folder, QStringLiteral("vardelio-backup"));
        const ToolRun run = caller == QLatin1String("maker")
            ? testing::runTool(tool(QStringLiteral("vardelio-makedb")), { folder }, env)
            : caller == QLatin1String("refresh") ? testing::runTool(
                  tool(QStringLiteral("vardelio-update-folder")), { home.build(), folder }, env)
            : caller == QLatin1String("backup")
            ? testing::runTool(backupTool, { home.usb() }, env)
            : testing::runTool(backupTool, { QStringLiteral("--restore"), backup }, env);
        QVERIFY2(run.exitCode != 0 && !run.crashed, qPrintable(run.described()));
        said = run.err + run.out;
        QVERIFY2(said.contains(QLatin1String("Nothing was"))
                && !said.contains(QLatin1String("Keep the program folder")),
            qPrintable(run.described()));
    }
    QVERIFY2(said.contains(copied), qPrintable(said));
    const QStringList commands = commandsIn(said);
    QCOMPARE(commands.size(), 2);
    QVERIFY2(commands.last().startsWith(
                 QString::fromStdString(common::shellQuoted(
                     under(folder, QStringLiteral("vardelio-backup")).toStdString()))
                 + QStringLiteral(" --restore ")),
        qPrintable(commands.join(QLatin1Char('\n'))));

    const ToolRun done = runCommands(commands, env);
    QVERIFY2(done.exitCode == 0, qPrintable(commands.join(QLatin1Char('\n')) + done.described()));
    QVERIFY2(
        !done.out.contains(QLatin1String("First administrator")), qPrintable(done.described()));
    QCOMPARE(filesUnder(data), filesUnder(under(backup, QStringLiteral("data_folder"))));
    QCOMPARE(filesUnder(backup), backupFiles);
    QCOMPARE(filesUnder(under(other, QStringLiteral("data_folder"))), otherSchool);
    const QStringList aside
        = QDir(folder).entryList({ QStringLiteral("data_folder.before-restore-*") }, QDir::Dirs);
    if (asTheDataFolder) {
        QCOMPARE(aside, QStringList());
    } else {
        QCOMPARE(aside.size(), 1);
        QCOMPARE(filesUnder(under(folder, aside.first())), ownSchool);
    }
    QCOMPARE(programStart(folder, homeFolder), QString());
}

// Every message the program shows of the door to the school's data, over
// places whose names would come apart in an Arabic sentence (Arabic words,
// spaces, brackets, an apostrophe): each path and command is set apart in
// its own direction, and every word of the message itself is Arabic, none
// of the tools' English.
void TestDataDoor::everyRefusalSetsItsPathsApart_data()
{
    namespace pf = program_folder;
    QTest::addColumn<QString>("said");
    const pf::fs::path top = QStringLiteral("/srv/مدرسة النور (1)/it's here").toStdString();
    pf::DataPlace place;
    place.programFolder = top / "vardelio";
    place.named = place.programFolder / "data_folder";
    place.folder = place.named;
    pf::DataPlace linked = place;
    linked.linked = true;
    linked.folder = top / "school's data";
    const pf::fs::path other = top / "another (2)";
    const passwd* nobody = ::getpwnam("nobody");
    QVERIFY(nobody);
    common::Barrier barrier;
    barrier.at = linked.folder;
    barrier.owner = nobody->pw_uid;
    barrier.group = nobody->pw_gid;

    const auto add
        = [](const QString& name, const QString& said) { QTest::newRow(qPrintable(name)) << said; };
    for (const pf::Work work : { pf::Work::Program, pf::Work::Refresh, pf::Work::Move,
             pf::Work::Maker, pf::Work::Backup, pf::Work::Restore }) {
        pf::GuardHolder holder { .pid = 12,
            .host = "another-computer",
            .account = "ali",
            .work = work,
            .programFolder = place.programFolder.string(),
            .known = true };
        add(QStringLiteral("busy: %1").arg(QString::fromStdString(pf::workName(work))),
            app::dataProblemMessage(
                pf::DataProblem(pf::DataProblem::Busy, place.folder, "busy", {}, holder)));
    }
    for (const auto& [kind, name] : { std::pair { pf::DataProblem::Unreachable, "unreachable" },
             std::pair { pf::DataProblem::MayNotEnter, "may not enter" },
             std::pair { pf::DataProblem::NotAFolder, "not a folder" },
             std::pair { pf::DataProblem::NoLocks, "no locks" },
             std::pair { pf::DataProblem::CannotLock, "cannot lock" },
             std::pair { pf::DataProblem::Gone, "gone" } }) {
        pf::DataProblem problem(kind, linked.named, "the tools' words", linked.folder);
        add(QString::fromLatin1(name), app::dataProblemMessage(problem));
        barrier.right
            = kind == pf::DataProblem::CannotLock ? common::Barrier::Write : common::Barrier::Enter;
        problem.barrier = barrier;
        add(QString::fromLatin1(name) + QStringLiteral(", with whose it is"),
            app::dataProblemMessage(problem));
    }
    for (int kind = pf::NeverData::SystemFolder; kind <= pf::NeverData::HoldsBackup; ++kind) {
        for (const pf::DataPlace& at : { place, linked }) {
            const pf::NeverData why { pf::NeverData::Kind(kind), other };
            add(QStringLiteral("never data %1%2").arg(kind).arg(at.linked ? ", linked" : ""),
                app::dataProblemMessage(pf::NeverDataProblem(at, why)));
        }
    }
    add(QStringLiteral("never data: a backup copied in as the data folder"),
        app::dataProblemMessage(
            pf::NeverDataProblem(place, { pf::NeverData::InBackup, place.folder })));
    pf::DataProblem cutOff(pf::DataProblem::RestoreCutOff, linked.folder, "cut off");
    cutOff.restore.dataFolder = pf::RestoreLeftovers::WithDatabase;
    const pf::fs::path aside = top / "school's data.before-restore-2026-12-14-0805";
    cutOff.restore.copies = { { .isBackup = false,
        .folder = aside,
        .commands
        = { "mv -T " + common::shellQuoted(aside) + " " + common::shellQuoted(linked.folder) } } };
    cutOff.restore.dropBackupCommand
        = "rm -r " + common::shellQuoted(top / ".school's data.restored");
    cutOff.restore.link = linked.named;
    add(QStringLiteral("restore cut off"), app::dataProblemMessage(cutOff));
    for (const pf::Settled::Kind kind : { pf::Settled::RestoreFinished,
             pf::Settled::RestoredCopyDropped, pf::Settled::MoveCutOff }) {
        pf::SchoolData data;
        data.place = linked;
        data.settled = { { kind, linked.folder, {} } };
        add(QStringLiteral("settled %1").arg(int(kind)), app::settledMessage(data));
    }
    add(QStringLiteral("a disk that loses renamed folders"),
        app::renameLossMessage(pf::LosesRenamedFolders("lost", top)));
}

void TestDataDoor::everyRefusalSetsItsPathsApart()
{
    QFETCH(QString, said);
    QVERIFY(!said.isEmpty());
    const QStringList outOfPlace = wordsOutOfPlace(said);
    QVERIFY2(outOfPlace.isEmpty(),
        qPrintable(outOfPlace.join(QLatin1String(", ")) + QLatin1Char('\n') + said));
}

// A restore cut off at its last rename, on a disk whose driver loses what a
// renamed folder holds (a stick opened through fusefat): the program changes
// nothing and says so, why, and how to mount the disk, in its own words.
void TestDataDoor::diskThatLosesRenamedFoldersIsToldInArabic()
{
    Home home;
    const ToolRun made = home.makeDatabase();
    QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
    const QMap<QString, QByteArray> school = filesUnder(home.data());
    const QString copy = under(home.folder(), QStringLiteral(".data_folder.restored"));
    testing::copyFolder(home.data(), copy);
    writeFile(under(copy, QStringLiteral("shear.gif")), "the backup's logo");
    const QString aside = home.data() + QStringLiteral(".before-restore-2026-12-14-0805");
    QVERIFY(QDir().rename(home.data(), aside));
    writeFile(under(home.folder(), QStringLiteral(".data_folder.restore-record")),
        "data_folder.before-restore-2026-12-14-0805\n");
    QProcessEnvironment env = home.environment();
    testing::badRenamesUnder(env, home.folder());
    env.insert(QString::fromLatin1(kProgramStartVariable), home.folder());

    const ToolRun run = testing::runTool(QCoreApplication::applicationFilePath(), {}, env);

    QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
    const QString said = run.out;
    QVERIFY2(said.contains(QStringLiteral("لم يُغيَّر شيء")) && said.contains(home.folder()),
        qPrintable(said));
    const QStringList outOfPlace = wordsOutOfPlace(said);
    QVERIFY2(outOfPlace.isEmpty(), qPrintable(outOfPlace.join(QLatin1String(", ")) + '\n' + said));
    QCOMPARE(filesUnder(aside), school);
    QVERIFY(QFileInfo(copy).isDir());
    QVERIFY(!QFileInfo::exists(home.data()));
    renderMessage(said.trimmed(), QStringLiteral("data-door-disk-loses-renamed-folders"));
}

// A new computer, where the backup was copied in by hand as the data folder
// before the first refresh: the program folder has no backup tool yet. The
// maker names no command that would need it; the refresh puts the program's
// own files in place (the tool among them) before it gives the commands,
// and they, run as printed, make the school the backup's, with no new school
// made on the way.
void TestDataDoor::backupCopiedInBeforeTheFirstRefresh()
{
    Home home;
    home.buildBringsTheTools();
    QVERIFY(QFile::remove(home.backupTool()));
    const QString stick = under(home.root(), QStringLiteral("stick"));
    QVERIFY(QDir().mkpath(stick));
    const QString backup = backupOfAnotherSchool(stick);
    QVERIFY(!backup.isEmpty());
    testing::copyFolder(backup, home.data());
    const QMap<QString, QByteArray> backupData
        = filesUnder(under(backup, QStringLiteral("data_folder")));
    const QProcessEnvironment env = home.environment();

    const ToolRun maker = home.makeDatabase();
    QVERIFY2(maker.exitCode != 0
            && maker.err.contains(QStringLiteral("does not hold its backup tool yet"))
            && commandsIn(maker.err).isEmpty(),
        qPrintable(maker.described()));

    const ToolRun refreshed = home.refreshFromTheBuild(env);
    QVERIFY2(refreshed.exitCode != 0 && QFileInfo(home.backupTool()).isExecutable(),
        qPrintable(refreshed.described()));
    const QStringList commands = commandsIn(refreshed.err);
    QCOMPARE(commands.size(), 2);
    const ToolRun done = runCommands(commands, env);
    QVERIFY2(done.exitCode == 0, qPrintable(commands.join(QLatin1Char('\n')) + done.described()));
    QCOMPARE(filesUnder(home.data()), backupData);

    const ToolRun again = home.refreshFromTheBuild(env);
    QVERIFY2(again.exitCode == 0 && !again.out.contains(QLatin1String("First administrator")),
        qPrintable(again.described()));
    QCOMPARE(filesUnder(home.data()), backupData);
    QCOMPARE(programStart(home.folder()), QString());
}

// The school's data on another disk (data_folder a link to it), and backups
// copied into that folder, one after the other: every caller gives the
// commands that move each backup out, beside the data folder, and put back
// the one copied in last. Run as printed, they leave the backups whole
// outside the data, the school's data as that backup holds it, and what it
// held before beside it.
void TestDataDoor::backupsCopiedIntoALinkedDataFolder_data()
{
    QTest::addColumn<QString>("caller");
    for (const char* caller : { "program", "refresh", "backup", "restore", "maker" })
        QTest::newRow(caller) << QString::fromLatin1(caller);
}

void TestDataDoor::backupsCopiedIntoALinkedDataFolder()
{
    QFETCH(QString, caller);
    Home home;
    const ToolRun made = home.makeDatabase();
    QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
    const QString disk = under(home.root(), QStringLiteral("disk"));
    const QString school = under(disk, QStringLiteral("school"));
    QVERIFY(QDir().mkpath(disk));
    QVERIFY(QDir().rename(home.data(), school));
    QVERIFY(QFile::link(school, home.data()));
    const QMap<QString, QByteArray> own = filesUnder(school);
    // Each made on a stick of its own and named as a backup of its day is;
    // the one copied in last is neither the first by name nor the newest.
    QStringList backups;
    for (const char* made : { "vardelio-backup-2026-11-02-0700", "vardelio-backup-2026-12-14-0805",
             "vardelio-backup-2026-12-01-0900" }) {
        const QString stick = under(home.root(), QStringLiteral("stick-") + made);
        QVERIFY(QDir().mkpath(stick));
        const QString backup = backupOfAnotherSchool(stick);
        QVERIFY(!backup.isEmpty());
        backups << under(stick, QString::fromLatin1(made));
        QVERIFY(QDir().rename(backup, backups.last()));
        testing::copyFolder(backups.last(), under(school, QString::fromLatin1(made)));
    }
    const QString restoreFrom = backupOfAnotherSchool(home.usb());
    QVERIFY(!restoreFrom.isEmpty());

    QString said;
    if (caller == QLatin1String("program")) {
        said = programStart(home.folder());
        renderMessage(said, QStringLiteral("data-door-backups-in-a-linked-data-folder"));
    } else {
        const ToolRun run = caller == QLatin1String("maker") ? home.makeDatabase()
            : caller == QLatin1String("refresh")             ? home.refresh()
            : caller == QLatin1String("backup")
            ? home.backup({ home.usb() })
            : home.backup({ QStringLiteral("--restore"), restoreFrom });
        QVERIFY2(run.exitCode != 0, qPrintable(run.described()));
        said = run.err + run.out;
    }
    const QStringList commands = commandsIn(said);
    QCOMPARE(commands.size(), 4);
    const QString last = under(disk, QFileInfo(backups.last()).fileName());
    QVERIFY2(
        commands.last().endsWith(QStringLiteral(" --restore '%1'").arg(last)), qPrintable(said));

    const ToolRun done = runCommands(commands, home.environment());
    QVERIFY2(done.exitCode == 0, qPrintable(commands.join(QLatin1Char('\n')) + done.described()));
    for (const QString& backup : backups)
        QCOMPARE(filesUnder(under(disk, QFileInfo(backup).fileName())), filesUnder(backup));
    QCOMPARE(filesUnder(school), filesUnder(under(backups.last(), QStringLiteral("data_folder"))));
    const QStringList aside
        = QDir(disk).entryList({ QStringLiteral("school.before-restore-*") }, QDir::Dirs);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(filesUnder(under(disk, aside.first())), own);
    QVERIFY(QFileInfo(home.data()).isSymLink());
    QCOMPARE(programStart(home.folder()), QString());
}

// A refresh cut off after it put the program's files and the menu entry in
// place, before it moved an earlier version's data out of its build (at the
// build's lock, or in the middle of its check of the disk): the program and
// every tool say that the data waits in the build and give the refresh that
// moves it, leave no probe of the disk behind and make nothing. The refresh,
// run as printed, moves the data whole, and the program opens it.
void TestDataDoor::dataWaitingInTheBuildIsTold_data()
{
    QTest::addColumn<QString>("cutAt");
    QTest::addColumn<QString>("caller");
    const QList<QPair<const char*, const char*>> cuts
        = { { "the build's lock", "^open\\w* .*/program-build/vardelio\\.lock$" },
              { "the check of the disk", kProbeRenamed } };
    for (const auto& [name, step] : cuts) {
        for (const char* caller : { "program", "backup", "restore", "maker" })
            QTest::newRow(qPrintable(QStringLiteral("%1 / %2").arg(name, caller)))
                << QString::fromLatin1(step) << QString::fromLatin1(caller);
    }
}

void TestDataDoor::dataWaitingInTheBuildIsTold()
{
    QFETCH(QString, cutAt);
    QFETCH(QString, caller);
    const int n = refreshStep(cutAt);
    QVERIFY2(n > 0, qPrintable(cutAt));
    Home home;
    dataLeftInTheBuild(home);
    const QString old = under(home.build(), QStringLiteral("data_folder"));
    const QMap<QString, QByteArray> data = filesUnder(old);
    QTemporaryDir work;
    const testing::StepCounter steps(work.path());
    QProcessEnvironment cutEnv = home.environment();
    steps.addTo(cutEnv, n);
    const ToolRun cut = home.refreshFromTheBuild(cutEnv);
    QVERIFY2(cut.crashed || cut.exitCode != 0, qPrintable(steps.where(n) + cut.described()));
    QVERIFY(!QFileInfo::exists(home.data()));

    QString said;
    if (caller == QLatin1String("program")) {
        said = programStart(home.folder());
        renderMessage(said, QStringLiteral("data-door-data-waiting-in-the-build"));
    } else {
        const QString backup = backupOfAnotherSchool(home.usb());
        const ToolRun run = caller == QLatin1String("maker") ? home.makeDatabase()
            : caller == QLatin1String("backup")
            ? home.backup({ home.usb() })
            : home.backup({ QStringLiteral("--restore"), backup });
        QVERIFY2(run.exitCode != 0, qPrintable(run.described()));
        said = run.err + run.out;
    }
    QVERIFY2(said.contains(old) && !said.contains(QLatin1String("First administrator")),
        qPrintable(said));
    QCOMPARE(commandsIn(said),
        QStringList { QStringLiteral("'%1/vardelio-update-folder' '%1' '%2'")
                          .arg(home.build(), home.folder()) });
    QVERIFY(!QFileInfo::exists(home.data()));
    QCOMPARE(QDir(home.folder())
                 .entryList({ QStringLiteral(".data_folder.rename-probe*") },
                     QDir::AllEntries | QDir::Hidden),
        QStringList());

    const ToolRun moved = runCommands(commandsIn(said), home.environment());
    QVERIFY2(moved.exitCode == 0, qPrintable(moved.described()));
    QCOMPARE(filesUnder(home.data()), data);
    QCOMPARE(programStart(home.folder()), QString());
}

// A restore cut off with the school's data set aside is told in the tools'
// English and the program's Arabic from one decision: the same commands, in
// the same order, the same places, and a sentence in each for each part of
// what was decided.
void TestDataDoor::restoreCutOffSaidAlikeInBothLanguages_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("linked");
    for (const char* state : { "made again with files", "made again with a database",
             "a file lost on the way", "missing without the backup's copy" }) {
        QTest::newRow(state) << QString::fromLatin1(state) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, linked").arg(state)))
            << QString::fromLatin1(state) << true;
    }
}

void TestDataDoor::restoreCutOffSaidAlikeInBothLanguages()
{
    namespace pf = program_folder;
    QFETCH(QString, state);
    QFETCH(bool, linked);
    Home home;
    const ToolRun made = home.makeDatabase();
    QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
    QString data = home.data();
    if (linked) {
        data = under(home.root(), QStringLiteral("disk/school"));
        QVERIFY(QDir().mkpath(under(home.root(), QStringLiteral("disk"))));
        QVERIFY(QDir().rename(home.data(), data));
        QVERIFY(QFile::link(data, home.data()));
    }
    writeFile(under(data, QStringLiteral("shear.gif")), "the school's logo");
    const QString copy = under(QFileInfo(data).path(), QStringLiteral(".school.restored"));
    const QString restored
        = linked ? copy : under(home.folder(), QStringLiteral(".data_folder.restored"));
    const QString name = QFileInfo(data).fileName();
    const QString asideName = name + QStringLiteral(".before-restore-2026-12-14-0805");
    QString record = asideName + QLatin1Char('\n');
    if (state == QLatin1String("a file lost on the way")) {
        // The restore put a copy of the school's files in place, listed with
        // their checksums, and the logo was lost on the way.
        testing::copyFolder(data, under(QFileInfo(data).path(), asideName));
        for (const QString& file : { QStringLiteral("vardelio.db"), QStringLiteral("shear.gif") })
            record += QString::fromLatin1(QCryptographicHash::hash(
                          bytesOf(under(data, file)), QCryptographicHash::Sha256)
                                              .toHex())
                + QStringLiteral("  data_folder/") + file + QLatin1Char('\n');
        QVERIFY(QFile::remove(under(data, QStringLiteral("shear.gif"))));
    } else {
        if (state != QLatin1String("missing without the backup's copy"))
            testing::copyFolder(data, restored);
        QVERIFY(QDir().rename(data, under(QFileInfo(data).path(), asideName)));
        if (state == QLatin1String("made again with files")) {
            writeFile(under(data, QStringLiteral("notes.txt")), "made since");
        } else if (state == QLatin1String("made again with a database")) {
            testing::copyFolder(under(QFileInfo(data).path(), asideName), data);
        }
    }
    writeFile(under(QFileInfo(data).path(), QStringLiteral(".%1.restore-record").arg(name)),
        record.toUtf8());

    std::optional<pf::DataProblem> told;
    try {
        pf::openSchoolData(home.folder().toStdString(),
            { .self = { pf::Work::Backup, home.folder().toStdString() } }, kKey.toStdString());
    } catch (const pf::DataProblem& problem) {
        told = problem;
    }
    QVERIFY(told && told->kind == pf::DataProblem::RestoreCutOff);
    const QString english = QString::fromStdString(told->what());
    const QString arabic = app::dataProblemMessage(*told);
    if (state == QLatin1String("a file lost on the way") && linked)
        renderMessage(arabic, QStringLiteral("data-door-restore-lost-a-file"));
    QCOMPARE(commandsIn(arabic), commandsIn(english));
    QVERIFY(!commandsIn(english).isEmpty());
    QStringList places { QString::fromStdString(told->folder.string()) };
    for (const pf::RestoreLeftovers::Copy& put : told->restore.copies)
        places << QString::fromStdString(put.folder.string());
    for (const QString& place : places)
        QVERIFY2(english.contains(place) && arabic.contains(place),
            qPrintable(place + QLatin1Char('\n') + english + QLatin1Char('\n') + arabic));
    const QList<QPair<QString, QString>> sentences = { { QStringLiteral("No new school is made"),
                                                           QStringLiteral("ولا تُنشأ مدرسة جديدة") },
        { QStringLiteral("delete the backup's copy"),
            QStringLiteral("تُحذف نسخة النسخة الاحتياطية") },
        { QStringLiteral("The backup itself is unchanged"),
            QStringLiteral("النسخة الاحتياطية نفسها لم تتغير") },
        { QStringLiteral("Do not delete or change the link"), QStringLiteral("لا تحذف الرابط") } };
    for (const auto& [inEnglish, inArabic] : sentences)
        QVERIFY2(english.contains(inEnglish) == arabic.contains(inArabic),
            qPrintable(inEnglish + QLatin1Char('\n') + english + QLatin1Char('\n') + arabic));
}

// The maker run by the system's administrator on another account's program
// folder makes no school there: it would be root's, which the account's
// program could not use. It says whose the folder is, as the refresh does.
void TestDataDoor::makerRefusesAnotherAccountsProgramFolder()
{
    if (!runsAsRoot())
        SKIP_OR_FAIL_IN_CI("Only root gives a program folder to another account.");
    Home home;
    const ToolRun given = testing::runTool(QStringLiteral("chown"),
        { QStringLiteral("-R"), QStringLiteral("%1:%1").arg(kOutsider), home.folder() },
        QProcessEnvironment::systemEnvironment());
    QVERIFY2(given.exitCode == 0, qPrintable(given.described()));
    const QStringList before = namesIn(home.folder());

    for (const ToolRun& run : { home.makeDatabase(), home.refresh() }) {
        QVERIFY2(run.exitCode != 0
                && run.err.contains(QStringLiteral("The program folder %1 belongs to the account ")
                                        .arg(home.folder()))
                && !run.out.contains(QLatin1String("First administrator")),
            qPrintable(run.described()));
        QCOMPARE(namesIn(home.folder()), before);
    }
}

// A probe of the disk beside the data folder is deleted by whoever comes
// next only when no check is at work on it. The refresh moving an earlier
// version's data, stopped in the middle of its check of the disk, holds its
// probe: the program started then says the data waits in the build and
// leaves the probe, and the refresh, let go on, moves the data whole. A
// probe no check holds is deleted.
void TestDataDoor::probeOfACheckAtWorkIsLeftAlone()
{
    const int n = refreshStep(QString::fromLatin1(kProbeRenamed));
    QVERIFY(n > 0);
    Home home;
    dataLeftInTheBuild(home);
    const QMap<QString, QByteArray> data
        = filesUnder(under(home.build(), QStringLiteral("data_folder")));
    QTemporaryDir work;
    const testing::StepCounter steps(work.path());
    QProcessEnvironment env = home.environment();
    steps.addTo(env, 0, n);
    QProcess refresh;
    refresh.setProcessEnvironment(env);
    refresh.start(under(home.build(), QStringLiteral("vardelio-update-folder")),
        { home.build(), home.folder() });
    QVERIFY(refresh.waitForStarted());
    QVERIFY(testing::waitUntilStopped(refresh.processId()));
    const QString probe = under(home.folder(), QStringLiteral(".data_folder.rename-probe"));
    QVERIFY(QFileInfo::exists(under(probe, QStringLiteral("probe"))));

    const QString said = programStart(home.folder());
    QVERIFY2(said.contains(QStringLiteral("تنتظر نقلها")), qPrintable(said));
    QVERIFY(QFileInfo::exists(under(probe, QStringLiteral("probe"))));
    ::kill(pid_t(refresh.processId()), SIGCONT);
    QVERIFY(refresh.waitForFinished(120000));
    QVERIFY2(refresh.exitCode() == 0, refresh.readAllStandardError().constData());
    QCOMPARE(filesUnder(home.data()), data);

    // One that no check holds.
    writeFile(under(probe, QStringLiteral("probe")), "a folder renamed keeps what it holds\n");
    QCOMPARE(programStart(home.folder()), QString());
    QVERIFY(!QFileInfo::exists(probe));
}

int main(int argc, char* argv[])
{
    // The program's start, in a process of its own (a disk's driver stood
    // in for by a preloaded library): what it says, on the standard output.
    if (qEnvironmentVariableIsSet(kProgramStartVariable)) {
        QApplication application(argc, argv);
        std::fputs(qPrintable(programStart(qEnvironmentVariable(kProgramStartVariable))), stdout);
        return 0;
    }
    QApplication application(argc, argv);
    TestDataDoor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_data_door.moc"
