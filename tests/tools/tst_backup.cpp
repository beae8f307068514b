// Backups of the school's data with vardelio-backup, which lies in the
// program folder beside the program: each backup is a whole folder of its
// own that never goes into another, its checksums tell whether it is still
// whole, and putting one back gives the data folder exactly what the backup
// holds, the data it held before kept beside it, whatever stops the run.

#include "core/db/database.h"
#include "support/tool_runs.h"

#include <QDir>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using testing::bytesOf;
using testing::filesUnder;
using testing::ToolRun;
using testing::writeFile;

const QString kKey = QStringLiteral("مفتاح-backup");

QProcessEnvironment toolEnvironment(const QString& home)
{
    QProcessEnvironment env = testing::toolEnvironment(home, kKey);
    env.insert(QStringLiteral("VARDELIO_ADMIN_PASSWORD"), QStringLiteral("secret"));
    return env;
}

void addStudent(const QString& database, const QString& id)
{
    db::Database connection;
    connection.open(database, kKey);
    connection.exec(QStringLiteral("insert into student (id_nom, nam) values (?, ?)"),
        { id, QStringLiteral("سارة") });
}

// A school's home: a program folder with the backup tool beside where the
// program lies, a database with a student, the logo and a stored template;
// and a USB stick.
class School
{
public:
    explicit School(const QString& home)
        : m_home(home)
    {
        QVERIFY(QDir().mkpath(folder()));
        QVERIFY(QDir().mkpath(usb()));
        QVERIFY(QFile::copy(QStringLiteral(BUILD_ROOT "/vardelio-backup"), tool()));
        const ToolRun made = testing::runTool(
            QStringLiteral(BUILD_ROOT "/vardelio-makedb"), { folder() }, toolEnvironment(home));
        QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
        addStudent(data(QStringLiteral("vardelio.db")), QStringLiteral("1"));
        writeFile(data(QStringLiteral("shear.gif")), "GIF89a the logo");
        writeFile(data(QStringLiteral("2024-01-02-03-04-05.dotx")), "a notice template");
    }

    QString folder() const { return QDir(m_home).filePath(QStringLiteral("vardelio")); }
    QString usb() const { return QDir(m_home).filePath(QStringLiteral("usb")); }
    QString tool() const { return QDir(folder()).filePath(QStringLiteral("vardelio-backup")); }
    QString data(const QString& name = QString()) const
    {
        return QDir(folder()).filePath(QStringLiteral("data_folder/") + name);
    }

    ToolRun run(const QStringList& arguments, QProcessEnvironment env = {}) const
    {
        return testing::runTool(tool(), arguments, env.isEmpty() ? toolEnvironment(m_home) : env);
    }
    QProcessEnvironment environment() const { return toolEnvironment(m_home); }

    // The backups on the stick, by name.
    QStringList backups() const
    {
        return QDir(usb()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    // The folders that hold what the data folder held before a restore.
    QStringList keptAside() const
    {
        return QDir(folder()).entryList(
            { QStringLiteral("data_folder.before-restore-*") }, QDir::Dirs, QDir::Name);
    }

private:
    QString m_home;
};

// Whether `sha256sum -c`, as the README says, finds a backup whole.
bool checksumsHold(const QString& backup)
{
    QProcess check;
    check.setWorkingDirectory(backup);
    check.start(
        QStringLiteral("sha256sum"), { QStringLiteral("-c"), QStringLiteral("SHA256SUMS") });
    return check.waitForFinished(60000) && check.exitStatus() == QProcess::NormalExit
        && check.exitCode() == 0;
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Two backups in the same minute: two whole folders side by side, each
    // the data folder as it stood, neither inside the other.
    void backupsNeverNest()
    {
        QTemporaryDir home;
        School school(home.path());
        const QMap<QString, QByteArray> first = filesUnder(school.data());
        const ToolRun one = school.run({ school.usb() });
        QVERIFY2(one.exitCode == 0, qPrintable(one.described()));
        addStudent(school.data(QStringLiteral("vardelio.db")), QStringLiteral("2"));
        const QMap<QString, QByteArray> second = filesUnder(school.data());
        const ToolRun two = school.run({ school.usb() });
        QVERIFY2(two.exitCode == 0, qPrintable(two.described()));

        const QStringList backups = school.backups();
        QCOMPARE(backups.size(), 2);
        QVERIFY2(backups[1] == backups[0] + QStringLiteral("-2"), qPrintable(backups.join(' ')));
        const QMap<QString, QMap<QString, QByteArray>> expected { { backups[0], first },
            { backups[1], second } };
        for (const QString& name : backups) {
            const QString backup = QDir(school.usb()).filePath(name);
            QVERIFY2((one.out + two.out).contains(QStringLiteral("Made the backup ") + backup),
                qPrintable(one.out + two.out));
            QCOMPARE(QDir(backup).entryList(
                         QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
                QStringList({ QStringLiteral("SHA256SUMS"), QStringLiteral("data_folder") }));
            QCOMPARE(filesUnder(QDir(backup).filePath(QStringLiteral("data_folder"))),
                expected.value(name));
            QVERIFY(checksumsHold(backup));
            const ToolRun check = school.run({ QStringLiteral("--check"), backup });
            QVERIFY2(check.exitCode == 0 && check.out.contains(QStringLiteral("is a whole backup")),
                qPrintable(check.described()));
        }
    }

    // A backup that changed after it was made is told, and not put back.
    void checkTellsWhatIsWrong_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("said");
        QTest::newRow("a file changed") << "changed"
                                        << "does not match its checksum";
        QTest::newRow("a file added") << "added"
                                      << "is not in its list of checksums";
        QTest::newRow("a file lost") << "lost"
                                     << "is missing";
        QTest::newRow("no checksums") << "no sums"
                                      << "holds no list of checksums";
        QTest::newRow("a checksum of a file outside") << "outside"
                                                      << "names a file outside the backup";
    }
    void checkTellsWhatIsWrong()
    {
        QFETCH(QString, damage);
        QFETCH(QString, said);
        QTemporaryDir home;
        School school(home.path());
        QVERIFY(school.run({ school.usb() }).exitCode == 0);
        const QString backup = QDir(school.usb()).filePath(school.backups().value(0));
        const QDir data(QDir(backup).filePath(QStringLiteral("data_folder")));
        const QString sums = QDir(backup).filePath(QStringLiteral("SHA256SUMS"));
        if (damage == QLatin1String("changed"))
            writeFile(data.filePath(QStringLiteral("shear.gif")), "GIF89a another logo");
        else if (damage == QLatin1String("added"))
            writeFile(data.filePath(QStringLiteral("stray.txt")), "stray");
        else if (damage == QLatin1String("lost"))
            QVERIFY(QFile::remove(data.filePath(QStringLiteral("shear.gif"))));
        else if (damage == QLatin1String("no sums"))
            QVERIFY(QFile::remove(sums));
        else
            writeFile(
                sums, bytesOf(sums) + QByteArray(64, 'a') + "  data_folder/../../etc/passwd\n");
        const QMap<QString, QByteArray> before = filesUnder(school.data());

        const ToolRun check = school.run({ QStringLiteral("--check"), backup });
        QCOMPARE(check.exitCode, 1);
        QVERIFY2(check.err.contains(said), qPrintable(check.described()));
        const ToolRun restore = school.run({ QStringLiteral("--restore"), backup });
        QCOMPARE(restore.exitCode, 1);
        QVERIFY2(restore.err.contains(QStringLiteral("Nothing was changed")),
            qPrintable(restore.described()));
        QCOMPARE(filesUnder(school.data()), before);
        QVERIFY(school.keptAside().isEmpty());
    }

    // Putting a backup back gives the data folder exactly what the backup
    // holds, readable by its owner alone, and keeps what it held before.
    void restorePutsBackExactlyTheBackup()
    {
        QTemporaryDir home;
        School school(home.path());
        QVERIFY(school.run({ school.usb() }).exitCode == 0);
        const QString backup = QDir(school.usb()).filePath(school.backups().value(0));
        const QMap<QString, QByteArray> backedUp
            = filesUnder(QDir(backup).filePath(QStringLiteral("data_folder")));
        addStudent(school.data(QStringLiteral("vardelio.db")), QStringLiteral("2"));
        writeFile(
            school.data(QStringLiteral("2025-05-06-07-08-09.docx")), "a template added since");
        const QMap<QString, QByteArray> since = filesUnder(school.data());

        const ToolRun restore = school.run({ QStringLiteral("--restore"), backup });
        QVERIFY2(restore.exitCode == 0, qPrintable(restore.described()));
        QCOMPARE(filesUnder(school.data()), backedUp);
        QCOMPARE(school.keptAside().size(), 1);
        const QString aside = QDir(school.folder()).filePath(school.keptAside().first());
        QVERIFY2(restore.out.contains(QStringLiteral("What it held before is in ") + aside),
            qPrintable(restore.described()));
        QCOMPARE(filesUnder(aside), since);
        QCOMPARE(QFile::permissions(school.data()) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(school.data(QStringLiteral("vardelio.db"))) & 0x0077,
            QFileDevice::Permissions());
    }

    // While the program is open from the folder, nothing is backed up or
    // put back: the database could change under the copy.
    void refusedWhileTheProgramIsOpen()
    {
        QTemporaryDir home;
        School school(home.path());
        QVERIFY(school.run({ school.usb() }).exitCode == 0);
        const QString backup = QDir(school.usb()).filePath(school.backups().value(0));
        const QMap<QString, QByteArray> before = filesUnder(school.data());
        QLockFile program(QDir(school.folder()).filePath(QStringLiteral("vardelio.lock")));
        program.setStaleLockTime(0);
        QVERIFY(program.tryLock(0));

        for (const QStringList& arguments :
            { QStringList { school.usb() }, QStringList { QStringLiteral("--restore"), backup } }) {
            const ToolRun run = school.run(arguments);
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(
                run.err.contains(QStringLiteral("The program is open from ") + school.folder()),
                qPrintable(run.described()));
        }
        QCOMPARE(school.backups().size(), 1);
        QCOMPARE(filesUnder(school.data()), before);
        QVERIFY(school.keptAside().isEmpty());
    }

    // A backup killed before each of its steps: no folder that is not a
    // whole backup ever carries a backup's name, and the next backup is
    // whole and clears what the cut one left.
    void backupKilledAtEveryStep()
    {
        QTemporaryDir pristine;
        const QString scenario = pristine.filePath(QStringLiteral("home"));
        School school(scenario);
        const QMap<QString, QByteArray> data = filesUnder(school.data());
        QTemporaryDir work;
        const testing::StepCounter steps(work.path());
        const int killed = testing::cutAtEveryStep(
            scenario, work.path(), steps, [&](const QString& home, int n) {
                const QString usb = QDir(home).filePath(QStringLiteral("usb"));
                const QString tool
                    = QDir(home).filePath(QStringLiteral("vardelio/vardelio-backup"));
                QProcessEnvironment env = toolEnvironment(home);
                steps.addTo(env, n);
                testing::runTool(tool, { usb }, env);
                const QString where = steps.where(n);
                for (const QString& name : QDir(usb).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                    const QString backup = QDir(usb).filePath(name);
                    QVERIFY2(checksumsHold(backup), qPrintable(where + QLatin1Char(' ') + name));
                    QCOMPARE(
                        filesUnder(QDir(backup).filePath(QStringLiteral("data_folder"))), data);
                }
                const ToolRun next = testing::runTool(tool, { usb }, toolEnvironment(home));
                QVERIFY2(
                    next.exitCode == 0, qPrintable(where + QLatin1Char('\n') + next.described()));
                for (const QString& name :
                    QDir(usb).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
                    QVERIFY2(name.startsWith(QLatin1String("vardelio-backup-")),
                        qPrintable(where + QLatin1Char(' ') + name));
                    QVERIFY2(checksumsHold(QDir(usb).filePath(name)), qPrintable(where));
                }
                QCOMPARE(
                    filesUnder(QDir(home).filePath(QStringLiteral("vardelio/data_folder"))), data);
            });
        QVERIFY2(killed > 10, qPrintable(QString::number(killed)));
    }

    // Putting a backup back killed before each of its steps, then either
    // put back again or the program folder brought up to date (run.sh): the
    // data folder is always there, either as it was or as the backup holds
    // it, and what it held is never lost.
    void restoreKilledAtEveryStep_data()
    {
        QTest::addColumn<bool>("restoredAgain");
        QTest::newRow("then put back again") << true;
        QTest::newRow("then brought up to date by run.sh") << false;
    }
    void restoreKilledAtEveryStep()
    {
        QFETCH(bool, restoredAgain);
        QTemporaryDir pristine;
        const QString scenario = pristine.filePath(QStringLiteral("home"));
        School school(scenario);
        QVERIFY(school.run({ school.usb() }).exitCode == 0);
        const QString backupName = school.backups().value(0);
        const QMap<QString, QByteArray> backedUp = filesUnder(school.data());
        addStudent(school.data(QStringLiteral("vardelio.db")), QStringLiteral("2"));
        const QMap<QString, QByteArray> current = filesUnder(school.data());
        // An empty build: the refresh of run.sh has nothing to copy.
        const QString build = QDir(scenario).filePath(QStringLiteral("build"));
        writeFile(QDir(build).filePath(QStringLiteral("program_files.txt")), "");
        QVERIFY(QFile::link(QStringLiteral(BUILD_ROOT "/vardelio-makedb"),
            QDir(build).filePath(QStringLiteral("vardelio-makedb"))));

        QTemporaryDir work;
        const testing::StepCounter steps(work.path());
        const int killed = testing::cutAtEveryStep(
            scenario, work.path(), steps, [&](const QString& home, int n) {
                const QString folder = QDir(home).filePath(QStringLiteral("vardelio"));
                const QString data = QDir(folder).filePath(QStringLiteral("data_folder"));
                const QString tool = QDir(folder).filePath(QStringLiteral("vardelio-backup"));
                const QString backup = QDir(home).filePath(QStringLiteral("usb/") + backupName);
                QProcessEnvironment env = toolEnvironment(home);
                steps.addTo(env, n);
                testing::runTool(tool, { QStringLiteral("--restore"), backup }, env);
                const QString where = steps.where(n);

                const ToolRun next = restoredAgain
                    ? testing::runTool(
                        tool, { QStringLiteral("--restore"), backup }, toolEnvironment(home))
                    : testing::runTool(QStringLiteral(BUILD_ROOT "/vardelio-update-folder"),
                        { QDir(home).filePath(QStringLiteral("build")), folder },
                        toolEnvironment(home));
                QVERIFY2(
                    next.exitCode == 0, qPrintable(where + QLatin1Char('\n') + next.described()));
                QVERIFY2(
                    !next.out.contains(QStringLiteral("First administrator")), qPrintable(where));
                const QMap<QString, QByteArray> now = filesUnder(data);
                QVERIFY2(now == backedUp || (!restoredAgain && now == current), qPrintable(where));
                // What the data folder held before is somewhere, whole.
                bool kept = now == current;
                for (const QString& name : QDir(folder).entryList(
                         { QStringLiteral("data_folder.before-restore-*") }, QDir::Dirs))
                    kept = kept || filesUnder(QDir(folder).filePath(name)) == current;
                QVERIFY2(kept, qPrintable(where));
                for (const char* left : { ".data_folder.restoring", ".data_folder.restored" })
                    QVERIFY2(!QFileInfo::exists(QDir(folder).filePath(left)),
                        qPrintable(where + QLatin1Char(' ') + left));
            });
        QVERIFY2(killed > 10, qPrintable(QString::number(killed)));
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
