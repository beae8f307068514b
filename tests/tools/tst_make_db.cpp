// The command line of the database maker: an option is never taken for a
// folder name; and what a maker stopped part way left, told from what is the
// school's.

#include "core/db/database.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kKey = QStringLiteral("مفتاح-make-db");

// Runs the database maker (`program`, the build's own unless given) in
// `work` with `arguments`, with a key of its own; it has ended when this
// returns.
void runMaker(QProcess& maker, const QString& work, const QStringList& arguments,
    const QString& program
    = QDir(QStringLiteral(TOOLS_FOR_TESTS)).filePath(QStringLiteral("vardelio-makedb")))
{
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("VARDELIO_DB_KEY"), kKey);
    env.insert(QStringLiteral("VARDELIO_ADMIN_PASSWORD"), QStringLiteral("secret-1"));
    maker.setProcessEnvironment(env);
    maker.setWorkingDirectory(work);
    maker.start(program, arguments);
    QVERIFY(maker.waitForFinished(60000));
    QCOMPARE(maker.exitStatus(), QProcess::NormalExit);
}
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether a database opens with the maker's key and holds its first
// administrator.
bool databaseHasAdmin(const QString& path)
{
    db::Database database;
    database.open(path, kKey);
    return database
               .query(QStringLiteral("select count(*) from users where user_nam = ?"), { "admin" })
               .rows.value(0)
               .value(0)
               .toInt()
        == 1;
}
} // namespace

class TestMakeDb : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void optionsCreateNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("usageOnStdout");
        QTest::newRow("--help") << QStringList { "--help" } << 0 << true;
        QTest::newRow("-h") << QStringList { "-h" } << 0 << true;
        QTest::newRow("another option") << QStringList { "--force" } << 2 << false;
        QTest::newRow("a short option") << QStringList { "-x" } << 2 << false;
        QTest::newRow("no folder") << QStringList {} << 2 << false;
        QTest::newRow("two folders") << QStringList { "a", "b" } << 2 << false;
        QTest::newRow("help with a folder") << QStringList { "--help", "a" } << 2 << false;
    }
    void optionsCreateNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(bool, usageOnStdout);
        QTemporaryDir work;
        QProcess maker;
        runMaker(maker, work.path(), arguments);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(maker.exitCode(), exitCode);
        const QByteArray usage
            = usageOnStdout ? maker.readAllStandardOutput() : maker.readAllStandardError();
        QVERIFY2(usage.startsWith("usage: vardelio-makedb <program folder>"), usage.constData());
        QCOMPARE(
            QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList {});
    }

    // A folder is taken as it is named, relative to the folder the maker is
    // run in.
    void folderGetsTheDatabase_data()
    {
        QTest::addColumn<QString>("named");
        QTest::newRow("a name that starts with a dash") << "./-school";
        QTest::newRow("a plain name") << "school";
        QTest::newRow("a name in a new folder") << "new/school";
    }
    void folderGetsTheDatabase()
    {
        QFETCH(QString, named);
        QTemporaryDir work;
        QProcess maker;
        runMaker(maker, work.path(), { named });
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(maker.exitCode() == 0, maker.readAllStandardError().constData());
        QVERIFY(
            databaseHasAdmin(work.filePath(named + QStringLiteral("/data_folder/vardelio.db"))));
    }

    // What a stopped maker left is cleared by the next one, which then
    // makes a whole database. A database that holds tables, and a file that
    // does not open as a database with the key, are the school's and are
    // never replaced, with a journal beside them or not: the maker meets
    // each as it lies in the data folder, nothing made in its place first.
    void leftoversOfAStoppedMaker_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("schools"); // `file` a whole database the maker made
        QTest::addColumn<bool>("made");
        QTest::newRow("an unfinished database aside")
            << ".vardelio.db.making" << QByteArray(4096, '\x5a') << false << true;
        QTest::newRow("an empty database in place")
            << "vardelio.db" << QByteArray() << false << true;
        QTest::newRow("a school's database in place, with a journal")
            << "vardelio.db" << QByteArray() << true << false;
        QTest::newRow("a file that is no database in place, with a journal")
            << "vardelio.db" << QByteArray("whole, the school's own") << false << false;
    }
    void leftoversOfAStoppedMaker()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, schools);
        QFETCH(bool, made);
        QTemporaryDir work;
        const QDir data(work.filePath(QStringLiteral("school/data_folder")));
        QVERIFY(QDir().mkpath(data.path()));
        if (schools) {
            // A whole database of the school's, made by the maker itself.
            QProcess first;
            runMaker(first, work.path(), { QStringLiteral("school") });
            QCOMPARE(first.exitCode(), 0);
        }
        for (const QString& name : { file, file + QStringLiteral("-journal") }) {
            const bool journal = name.endsWith(QLatin1String("-journal"));
            if (schools && !journal)
                continue;
            QFile left(data.filePath(name));
            QVERIFY(left.open(QIODevice::WriteOnly));
            left.write(journal ? QByteArray(512, '\x01') : bytes);
        }
        const QByteArray before = bytesOf(data.filePath(QStringLiteral("vardelio.db")));

        QProcess maker;
        runMaker(maker, work.path(), { QStringLiteral("school") });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(maker.exitCode(), 0);
        const QString said
            = QString::fromUtf8(maker.readAllStandardOutput() + maker.readAllStandardError());
        QCOMPARE(said.contains(QStringLiteral("Created")), made);
        QCOMPARE(said.contains(QStringLiteral("Deleted what a stopped database maker left")), made);
        // A journal beside the school's is left, or rolled back by the
        // engine as it opens the database; nothing else is there.
        QStringList left = data.entryList(QDir::Files | QDir::Hidden);
        if (!made)
            left.removeAll(QStringLiteral("vardelio.db-journal"));
        QCOMPARE(left,
            QStringList({ QStringLiteral(".vardelio-data.lock"), QStringLiteral("vardelio.db") }));
        if (made)
            QVERIFY(databaseHasAdmin(data.filePath(QStringLiteral("vardelio.db"))));
        else
            QCOMPARE(bytesOf(data.filePath(QStringLiteral("vardelio.db"))), before);
        if (schools)
            QVERIFY(databaseHasAdmin(data.filePath(QStringLiteral("vardelio.db"))));
    }

    // While an earlier version's data waits in the build's data_folder for
    // the refresh to move it, the build's maker makes no school in the
    // program folder, which would stand in its place: it says so, with the
    // refresh that moves the data, and leaves everything as it was. A
    // build whose data_folder holds no database stops nothing.
    void noSchoolWhileAnEarlierVersionsDataWaits_data()
    {
        QTest::addColumn<bool>("waits"); // the build's data_folder holds a database
        QTest::newRow("an earlier version's data waits in the build") << true;
        QTest::newRow("the build's data_folder holds no database") << false;
    }
    void noSchoolWhileAnEarlierVersionsDataWaits()
    {
        QFETCH(bool, waits);
        QTemporaryDir work;
        // A build: its maker (run by its name there) and the refresh beside it.
        const QDir build(work.filePath(QStringLiteral("build")));
        QVERIFY(build.mkpath(QStringLiteral("data_folder")));
        for (const char* tool : { "vardelio-makedb", "vardelio-update-folder" })
            QVERIFY(QFile::link(
                QDir(QStringLiteral(TOOLS_FOR_TESTS)).filePath(tool), build.filePath(tool)));
        const QString earlier = build.filePath(QStringLiteral("data_folder/vardelio.db"));
        if (waits) {
            QFile database(earlier);
            QVERIFY(database.open(QIODevice::WriteOnly));
            database.write("the school's data of an earlier version");
        }

        QProcess maker;
        runMaker(maker, work.path(), { QStringLiteral("school") },
            build.filePath(QStringLiteral("vardelio-makedb")));
        if (QTest::currentTestFailed())
            return;
        const QString said = QString::fromUtf8(maker.readAllStandardError());
        const QString made = work.filePath(QStringLiteral("school/data_folder/vardelio.db"));
        if (!waits) {
            QVERIFY2(maker.exitCode() == 0, qPrintable(said));
            QVERIFY(databaseHasAdmin(made));
            return;
        }
        QCOMPARE(maker.exitCode(), 1);
        QVERIFY2(said.startsWith(
                     QStringLiteral(
                         "No database was made: the school's data of an earlier version lies in ")
                     + build.filePath(QStringLiteral("data_folder")))
                && said.contains(QLatin1Char('\'')
                    + build.filePath(QStringLiteral("vardelio-update-folder"))
                    + QStringLiteral("' '") + build.path() + QStringLiteral("' '")
                    + work.filePath(QStringLiteral("school")) + QLatin1Char('\'')),
            qPrintable(said));
        QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("school"))));
        QCOMPARE(bytesOf(earlier), QByteArray("the school's data of an earlier version"));
    }

    // What a finished restore kept beside the data folder (no record of the
    // restore left) is the school's to delete when it likes: it stops no new
    // school, in a program folder without a data folder or with an empty one,
    // and stays as it is.
    void finishedRestoresCopyStopsNothing_data()
    {
        QTest::addColumn<bool>("dataFolder");
        QTest::newRow("no data folder") << false;
        QTest::newRow("an empty data folder") << true;
    }
    void finishedRestoresCopyStopsNothing()
    {
        QFETCH(bool, dataFolder);
        QTemporaryDir work;
        const QDir school(work.filePath(QStringLiteral("school")));
        const QString kept
            = school.filePath(QStringLiteral("data_folder.before-restore-2026-12-14-0805"));
        QVERIFY(QDir().mkpath(kept));
        QFile old(QDir(kept).filePath(QStringLiteral("vardelio.db")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("what the data folder held before a restore");
        old.close();
        if (dataFolder)
            QVERIFY(school.mkpath(QStringLiteral("data_folder")));

        QProcess maker;
        runMaker(maker, work.path(), { QStringLiteral("school") });
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(maker.exitCode() == 0, maker.readAllStandardError().constData());
        QVERIFY(databaseHasAdmin(school.filePath(QStringLiteral("data_folder/vardelio.db"))));
        QCOMPARE(bytesOf(old.fileName()), QByteArray("what the data folder held before a restore"));
    }
};

QTEST_GUILESS_MAIN(TestMakeDb)
#include "tst_make_db.moc"
