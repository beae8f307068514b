// A school's own version of a fixed letter template travels with its data:
// vardelio-update-folder moves one the school put in the program folder (or
// left in the build of an earlier version) into data_folder/, never over
// another of the school's own, puts the program's own back in the program
// folder, and does it whole or not at all, whatever stops the run. A backup
// then holds it with the rest of the school's data.
//
// Each test makes a build folder of its own (the program's files as a build
// lays them out, with the real fixed templates) and a program folder in the
// temporary folder; nothing here reaches a real school's folder.

#include "core/program_folder/door/data_guard.h"
#include "support/program_builds.h"
#include "support/step_log.h"
#include "support/tool_runs.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

using testing::bytesOf;
using testing::filesUnder;
using testing::repacked;
using testing::schoolsCertificate;
using testing::stockTemplate;
using testing::ToolRun;
using testing::writeFile;

const QString kKey = QStringLiteral("مفتاح-school-templates");
const QString kTemplate = QStringLiteral("taareef.dotx");
const QString kFromTheProgramFolder = QStringLiteral("taareef (from the program folder).dotx");

QString under(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

// The school's certificates the tests put in place, by what they stand for.
QByteArray certificate(const QString& which)
{
    if (which == QLatin1String("school"))
        return schoolsCertificate("شهادة المدرسة");
    if (which == QLatin1String("other"))
        return schoolsCertificate("شهادة أخرى للمدرسة");
    return schoolsCertificate("شهادة ثالثة");
}

using Build = testing::ProgramBuild;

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

// What a refresh leaves while it works, anywhere under `folder`.
QStringList leftoversIn(const QString& folder)
{
    QStringList left;
    for (const QString& name : filesUnder(folder).keys()) {
        if (name.endsWith(QLatin1String(".refreshing"))
            || name.endsWith(QLatin1String(".arriving")))
            left << name;
    }
    return left;
}

// The fixed templates' files in the program folder itself, besides the
// program's own: what a school put there.
QStringList templateFilesBeside(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("taareef*"), QStringLiteral("tahweel*") },
        QDir::Files | QDir::Hidden, QDir::Name);
}

// A home with a build and a program folder that a first refresh made, with
// its database; data_folder a link to another disk when `linked`.
struct School
{
    explicit School(const QString& home, bool linked = false)
        : build(under(home, QStringLiteral("build")))
        , folder(under(home, QStringLiteral("vardelio")))
        , data(under(folder, QStringLiteral("data_folder")))
    {
        if (linked) {
            QVERIFY(QDir().mkpath(under(home, QStringLiteral("other-disk/school"))));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::link(under(home, QStringLiteral("other-disk/school")), data));
        }
        const ToolRun first = update(build.path(), folder);
        QVERIFY2(first.exitCode == 0, qPrintable(first.described()));
        QVERIFY(QFileInfo::exists(under(data, QStringLiteral("vardelio.db"))));
    }

    ToolRun refresh() const { return update(build.path(), folder); }

    Build build;
    QString folder;
    QString data;
};

} // namespace

class TestSchoolTemplates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The school's own certificate, put in the program folder or left in the
    // build of an earlier version, ends in data_folder/ and the run says
    // where it went; one of the school's own of the same name there already
    // is never replaced: the same one is not copied twice, another one is
    // put beside it. The program folder then holds the program's own, which
    // follows the build, and later runs change nothing of the school's.
    void schoolsOwnTemplateEndsInTheDataFolder_data()
    {
        QTest::addColumn<bool>("linked"); // data_folder a link to another disk
        QTest::addColumn<QString>("inFolder"); // the program folder's taareef.dotx
        QTest::addColumn<QString>("inBuild"); // build/taareef.dotx, left by an earlier version
        QTest::addColumn<QStringList>("inData"); // "<name>=<certificate>" in data_folder
        QTest::addColumn<QStringList>("expected"); // what data_folder holds afterwards
        QTest::addColumn<QStringList>("said");
        QTest::newRow("put in the program folder")
            << false << "school"
            << "" << QStringList() << QStringList { "taareef.dotx=school" }
            << QStringList { "Moved the school's own {folder}/taareef.dotx to "
                             "{data}/taareef.dotx, where the letters take it from" };
        QTest::newRow("put in the program folder, data_folder a link to another disk")
            << true << "school"
            << "" << QStringList() << QStringList { "taareef.dotx=school" }
            << QStringList { "Moved the school's own {folder}/taareef.dotx to "
                             "{data}/taareef.dotx" };
        QTest::newRow("left in the build by an earlier version")
            << false << ""
            << "school" << QStringList() << QStringList { "taareef.dotx=school" }
            << QStringList { "Kept the school's own taareef.dotx from the build",
                   "Moved the school's own {folder}/taareef.dotx to {data}/taareef.dotx" };
        QTest::newRow("the same one in the data folder already")
            << false << "school"
            << "" << QStringList { "taareef.dotx=school" } << QStringList { "taareef.dotx=school" }
            << QStringList { "The school's own {folder}/taareef.dotx is in "
                             "{data}/taareef.dotx already, the same file" };
        QTest::newRow("another one in the data folder")
            << false << "school"
            << "" << QStringList { "taareef.dotx=other" }
            << QStringList { "taareef.dotx=other", "taareef (from the program folder).dotx=school" }
            << QStringList { "Kept the school's own {data}/taareef.dotx, which the letters use; "
                             "the other one of the school's own, {folder}/taareef.dotx, which "
                             "differs from it, is now {data}/taareef (from the program "
                             "folder).dotx beside it" };
        QTest::newRow("another one in the data folder, and one beside it")
            << false << "school"
            << ""
            << QStringList { "taareef.dotx=other", "taareef (from the program folder).dotx=third" }
            << QStringList { "taareef.dotx=other", "taareef (from the program folder).dotx=third",
                   "taareef (from the program folder 2).dotx=school" }
            << QStringList { "is now {data}/taareef (from the program folder 2).dotx" };
        QTest::newRow("one in the build and another in the program folder")
            << false << "other"
            << "school" << QStringList()
            << QStringList { "taareef.dotx=other", "taareef (from the build).dotx=school" }
            << QStringList { "Moved the school's own {folder}/taareef.dotx to {data}/taareef.dotx",
                   "Moved the school's own {folder}/taareef (from the build).dotx to "
                   "{data}/taareef (from the build).dotx, where backups hold it" };
    }
    void schoolsOwnTemplateEndsInTheDataFolder()
    {
        QFETCH(bool, linked);
        QFETCH(QString, inFolder);
        QFETCH(QString, inBuild);
        QFETCH(QStringList, inData);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, said);
        QTemporaryDir home;
        const School school(home.path(), linked);
        if (QTest::currentTestFailed())
            return;
        const QMap<QString, QByteArray> database = filesUnder(school.data);
        QMap<QString, QByteArray> data = database;
        for (const QString& entry : inData) {
            const QString name = entry.section(QLatin1Char('='), 0, 0);
            writeFile(under(school.data, name), certificate(entry.section(QLatin1Char('='), 1)));
        }
        for (const QString& entry : expected)
            data.insert(entry.section(QLatin1Char('='), 0, 0),
                certificate(entry.section(QLatin1Char('='), 1)));
        if (!inFolder.isEmpty())
            writeFile(under(school.folder, kTemplate), certificate(inFolder));
        if (!inBuild.isEmpty())
            writeFile(school.build.file(kTemplate), certificate(inBuild));

        const ToolRun run = school.refresh();
        QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
        for (QString line : said) {
            line.replace(QStringLiteral("{folder}"), school.folder);
            line.replace(QStringLiteral("{data}"), school.data);
            QVERIFY2(
                run.out.contains(line), qPrintable(line + QLatin1Char('\n') + run.described()));
        }
        QCOMPARE(filesUnder(school.data), data);
        if (linked) {
            QVERIFY(QFileInfo(school.data).isSymLink());
            QCOMPARE(bytesOf(under(home.path(), QStringLiteral("other-disk/school/taareef.dotx"))),
                certificate(QStringLiteral("school")));
        }
        QCOMPARE(
            bytesOf(under(school.folder, kTemplate)), bytesOf(school.build.stockFile(kTemplate)));
        QCOMPARE(templateFilesBeside(school.folder),
            (QStringList { kTemplate, QStringLiteral("tahweel.dotx") }));
        QVERIFY(!QFileInfo::exists(school.build.file(kTemplate)));
        QVERIFY2(
            leftoversIn(school.folder).isEmpty(), qPrintable(leftoversIn(school.folder).join(' ')));

        // Run again, and with a new build: the program's own follows the
        // build, the school's stay as they are.
        const QMap<QString, QByteArray> folder = filesUnder(school.folder);
        const ToolRun again = school.refresh();
        QVERIFY2(again.exitCode == 0, qPrintable(again.described()));
        QCOMPARE(again.out, QString());
        QCOMPARE(filesUnder(school.folder), folder);
        school.build.setVersion("2");
        const ToolRun later = school.refresh();
        QVERIFY2(later.exitCode == 0, qPrintable(later.described()));
        QCOMPARE(later.out, QString());
        QCOMPARE(
            bytesOf(under(school.folder, kTemplate)), bytesOf(school.build.stockFile(kTemplate)));
        QCOMPARE(filesUnder(school.data), data);
    }

    // While the program is open on the school's data, the run leaves the
    // school's own in the program folder, where the letters still find it,
    // and says it is moved once the program is closed: the next run moves it.
    void programOpenOnTheDataLeavesItUntilItCloses()
    {
        QTemporaryDir home;
        const School school(home.path());
        if (QTest::currentTestFailed())
            return;
        const QString own = under(school.folder, kTemplate);
        writeFile(own, certificate(QStringLiteral("school")));
        const QMap<QString, QByteArray> data = filesUnder(school.data);
        {
            namespace pf = program_folder;
            const auto program = pf::DataGuard::tryTake(
                school.data.toStdString(), { pf::Work::Program, school.folder.toStdString() });
            QVERIFY(program);
            const ToolRun run = school.refresh();
            QVERIFY2(run.exitCode == 0, qPrintable(run.described()));
            QVERIFY2(run.out.contains(QStringLiteral("Kept ") + own)
                    && run.out.contains(QStringLiteral("once the program is closed")),
                qPrintable(run.described()));
            QCOMPARE(bytesOf(own), certificate(QStringLiteral("school")));
            QCOMPARE(filesUnder(school.data), data);
        }

        const ToolRun next = school.refresh();
        QVERIFY2(next.exitCode == 0, qPrintable(next.described()));
        QVERIFY2(next.out.contains(QStringLiteral("Moved the school's own ") + own),
            qPrintable(next.described()));
        QCOMPARE(bytesOf(under(school.data, kTemplate)), certificate(QStringLiteral("school")));
        QCOMPARE(bytesOf(own), bytesOf(school.build.stockFile(kTemplate)));
    }

    // Once it is in the data folder, a backup holds the school's own, its
    // check counts it, and putting the backup back brings it back.
    void backupHoldsTheSchoolsOwnTemplate()
    {
        QTemporaryDir home;
        const School school(home.path());
        if (QTest::currentTestFailed())
            return;
        writeFile(under(school.folder, kTemplate), certificate(QStringLiteral("school")));
        QCOMPARE(school.refresh().exitCode, 0);
        const QString tool = under(school.folder, QStringLiteral("vardelio-backup"));
        QVERIFY(QFile::copy(QStringLiteral(TOOLS_FOR_TESTS "/vardelio-backup"), tool));
        const QString usb = under(home.path(), QStringLiteral("usb"));
        QVERIFY(QDir().mkpath(usb));
        const ToolRun made = testing::runTool(tool, { usb }, toolEnvironment(home.path()));
        QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
        const QStringList backups = QDir(usb).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(backups.size(), 1);
        const QString backup = under(usb, backups.first());

        QCOMPARE(bytesOf(under(backup, QStringLiteral("data_folder/taareef.dotx"))),
            certificate(QStringLiteral("school")));
        QVERIFY(bytesOf(under(backup, QStringLiteral("SHA256SUMS"))).contains("taareef.dotx"));
        const ToolRun check = testing::runTool(
            tool, { QStringLiteral("--check"), backup }, toolEnvironment(home.path()));
        QVERIFY2(check.exitCode == 0, qPrintable(check.described()));
        QVERIFY(QFile::remove(under(school.data, kTemplate)));
        const ToolRun restored = testing::runTool(
            tool, { QStringLiteral("--restore"), backup }, toolEnvironment(home.path()));
        QVERIFY2(restored.exitCode == 0, qPrintable(restored.described()));
        QCOMPARE(bytesOf(under(school.data, kTemplate)), certificate(QStringLiteral("school")));
    }

    // The move of the school's own killed before each of its steps in turn:
    // the next run ends with exactly one copy of each of the school's
    // versions in the data folder, the program's own in the program folder,
    // no leftover, and what the runs said is true. Every step of the copy
    // aside, its rename into place and the program's own put back was cut,
    // and a power cut at any of them would lose nothing a rename had put in
    // place.
    void moveOfTheSchoolsOwnKilledAtEveryStep_data()
    {
        QTest::addColumn<QString>("inData"); // the data folder's taareef.dotx
        QTest::addColumn<QString>("placed"); // where the program folder's goes
        QTest::addColumn<QString>("said");
        QTest::newRow("none in the data folder") << ""
                                                 << "taareef.dotx"
                                                 << "{folder}/taareef.dotx to {data}/taareef.dotx";
        QTest::newRow("another one in the data folder")
            << "other"
            << "taareef (from the program folder).dotx"
            << "is now {data}/taareef (from the program folder).dotx beside it";
    }
    void moveOfTheSchoolsOwnKilledAtEveryStep()
    {
        QFETCH(QString, inData);
        QFETCH(QString, placed);
        QFETCH(QString, said);
        QTemporaryDir pristine;
        const QString scenario = pristine.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(scenario));
        QMap<QString, QByteArray> expected;
        {
            const School school(scenario);
            if (QTest::currentTestFailed())
                return;
            if (!inData.isEmpty())
                writeFile(under(school.data, kTemplate), certificate(inData));
            writeFile(under(school.folder, kTemplate), certificate(QStringLiteral("school")));
            expected = filesUnder(school.data);
            expected.insert(placed, certificate(QStringLiteral("school")));
        }

        QTemporaryDir work;
        const testing::StepCounter steps(work.path());
        const int killed = testing::cutAtEveryStep(
            scenario, work.path(), steps, [&](const QString& home, int n) {
                const QString build = under(home, QStringLiteral("build"));
                const QString folder = under(home, QStringLiteral("vardelio"));
                const QString data = under(folder, QStringLiteral("data_folder"));
                QProcessEnvironment env = toolEnvironment(home);
                steps.addTo(env, n);
                const ToolRun cut = update(build, folder, env);
                const QString where = steps.where(n);
                QVERIFY2(steps.taken() >= n || cut.exitCode == 0,
                    qPrintable(where + QLatin1Char('\n') + cut.described()));
                const ToolRun next = update(build, folder, toolEnvironment(home));
                QVERIFY2(
                    next.exitCode == 0, qPrintable(where + QLatin1Char('\n') + next.described()));

                QCOMPARE(filesUnder(data), expected);
                QCOMPARE(bytesOf(under(folder, kTemplate)), stockTemplate(kTemplate));
                QVERIFY2(leftoversIn(folder).isEmpty(),
                    qPrintable(where + QLatin1Char(' ') + leftoversIn(folder).join(' ')));
                // Said once it was in the data folder: by the run cut after
                // that, or by the next, which found it there already.
                const QString both = cut.out + next.out;
                const QString moved = QString(said)
                                          .replace(QStringLiteral("{folder}"), folder)
                                          .replace(QStringLiteral("{data}"), data);
                const QString already = QStringLiteral("is in ") + under(data, kTemplate)
                    + QStringLiteral(" already, the same file");
                QVERIFY2(both.contains(moved) || (inData.isEmpty() && both.contains(already)),
                    qPrintable(where + QLatin1Char('\n') + both));
                QVERIFY2(!both.contains(QStringLiteral("(from the program folder 2)")),
                    qPrintable(where + QLatin1Char('\n') + both));
            });
        QVERIFY2(killed > 10, qPrintable(QString::number(killed)));
        const QVector<testing::Step> taken = testing::readSteps(steps.logFile());
        const QString name = QRegularExpression::escape(placed);
        const QStringList missing = testing::missingMoments(taken,
            { { "a write into the copy aside",
                  "^(write|pwrite\\w*|writev|copy_file_range|sendfile\\w*) "
                  ".*/data_folder/\\.taareef\\.dotx\\.arriving$" },
                { "the sync of the copy aside",
                    "^fsync .*/data_folder/\\.taareef\\.dotx\\.arriving$" },
                { "the copy put in place",
                    "^rename\\w* .*/data_folder/" + name + " <- .*/\\.taareef\\.dotx\\.arriving$" },
                { "the sync of the data folder", "^fsync .*/vardelio/data_folder$" },
                { "the program's own put back",
                    "^rename\\w* .*/vardelio/taareef\\.dotx <- "
                    ".*/vardelio/\\.taareef\\.dotx\\.refreshing$" } });
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        const QStringList unsafe = testing::unsafeAtPowerCut(taken);
        QVERIFY2(unsafe.isEmpty(), qPrintable(unsafe.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestSchoolTemplates)
#include "tst_school_templates.moc"
