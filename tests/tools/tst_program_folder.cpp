// The program folder that scripts/run.sh starts the program from, as
// scripts/update-program-folder.sh keeps it: outside the build, refreshed
// from each new build without touching the school's data, and given the
// database an earlier version kept in the build folder, whole.
//
// Each test makes a build folder of its own (the program's files as a build
// lays them out, and the real database maker) and a program folder in the
// temporary folder; nothing here reaches a real school's folder.

#include "core/db/database.h"
#include "gui/app/instance_lock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kKey = QStringLiteral("مفتاح-program-folder");
const QString kFirstPassword = QStringLiteral("First administrator");

// What the script printed and how it ended.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Every file under `root`, hidden ones included, by its path under `root`,
// with its bytes.
QMap<QString, QByteArray> filesUnder(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(root).relativeFilePath(path), file.readAll());
    }
    return files;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A build folder as the build lays it out: the program's files, their list,
// and the program's own database maker.
class Build
{
public:
    explicit Build(const QByteArray& version = "1")
    {
        write(file("program_files.txt"),
            "own\tsinbraq\n"
            "own\tdoc/Zorederu vu Zazududad.gif\n"
            "own\tHelp1.pdf\n"
            "template\ttaareef.dotx\n"
            "template\ttahweel.dotx\n");
        setVersion(version);
        QVERIFY(QFile::link(
            QDir(QStringLiteral(BUILD_ROOT)).filePath(QStringLiteral("vardelio-makedb")),
            file("vardelio-makedb")));
    }

    // The program's files as another build would make them.
    void setVersion(const QByteArray& version)
    {
        for (const char* name : { "sinbraq", "doc/Zorederu vu Zazududad.gif", "Help1.pdf",
                 "taareef.dotx", "tahweel.dotx" })
            write(file(name), QByteArray(name) + " of build " + version);
        QFile::setPermissions(
            file("sinbraq"), QFile::permissions(file("sinbraq")) | QFileDevice::ExeOwner);
    }

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
};

Run update(const QString& build, const QString& folder)
{
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VARDELIO_DB_KEY"), kKey);
    env.remove(QStringLiteral("VARDELIO_ADMIN_PASSWORD"));
    env.insert(
        QStringLiteral("XDG_CONFIG_HOME"), QDir(folder).filePath(QStringLiteral("../config")));
    script.setProcessEnvironment(env);
    script.start(QStringLiteral("bash"),
        { QStringLiteral(SOURCE_ROOT "/scripts/update-program-folder.sh"), build, folder });
    Run run;
    if (!script.waitForFinished(120000))
        return run;
    run.exitCode = script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
    run.out = QString::fromUtf8(script.readAllStandardOutput());
    run.err = QString::fromUtf8(script.readAllStandardError());
    return run;
}

QString describe(const Run& run)
{
    return QStringLiteral("exit %1\nout: %2\nerr: %3").arg(run.exitCode).arg(run.out, run.err);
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
// with a student, the logo and two stored templates.
void fillOldDataFolder(const Build& build, const QString& id)
{
    const Run made = [&] {
        QProcess maker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VARDELIO_DB_KEY"), kKey);
        env.insert(QStringLiteral("VARDELIO_ADMIN_PASSWORD"), QStringLiteral("old-secret"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), build.file(QStringLiteral("../old-config")));
        maker.setProcessEnvironment(env);
        maker.start(build.file(QStringLiteral("vardelio-makedb")), { build.path() });
        maker.waitForFinished(60000);
        return Run { maker.exitCode(), QString(), QString::fromUtf8(maker.readAllStandardError()) };
    }();
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    addStudent(build.file(QStringLiteral("data_folder/vardelio.db")), id);
    write(build.file(QStringLiteral("data_folder/shear.gif")), "GIF89a the school's logo");
    write(build.file(QStringLiteral("data_folder/2024-01-02-03-04-05.dotx")), "a notice template");
    write(build.file(QStringLiteral("data_folder/2025-05-06-07-08-09.docx")), "a summons template");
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
        QString database = QDir(folder).filePath(QStringLiteral("data_folder/vardelio.db"));
        {
            Build build;
            const Run first = update(build.path(), folder);
            QVERIFY2(first.exitCode == 0, qPrintable(describe(first)));
            QVERIFY2(first.out.contains(kFirstPassword), qPrintable(describe(first)));
            QCOMPARE(bytesOf(QDir(folder).filePath(QStringLiteral("sinbraq"))),
                bytesOf(build.file(QStringLiteral("sinbraq"))));
            QVERIFY(QFileInfo(QDir(folder).filePath(QStringLiteral("sinbraq"))).isExecutable());
            QCOMPARE(QFile::permissions(folder) & 0x0077, QFileDevice::Permissions());
            addStudent(database, QStringLiteral("1012345678"));
        }
        const QByteArray stored = bytesOf(database);
        const QMap<QString, QByteArray> data
            = filesUnder(QDir(folder).filePath(QStringLiteral("data_folder")));

        Build rebuilt("2");
        const Run again = update(rebuilt.path(), folder);
        QVERIFY2(again.exitCode == 0, qPrintable(describe(again)));
        QVERIFY2(!again.out.contains(kFirstPassword), qPrintable(describe(again)));
        QCOMPARE(filesUnder(QDir(folder).filePath(QStringLiteral("data_folder"))), data);
        QCOMPARE(bytesOf(database), stored);
        QCOMPARE(studentsIn(database), QStringList { QStringLiteral("1012345678") });
        for (const char* name : { "sinbraq", "doc/Zorederu vu Zazududad.gif", "Help1.pdf",
                 "taareef.dotx", "tahweel.dotx" })
            QCOMPARE(bytesOf(QDir(folder).filePath(name)), bytesOf(rebuilt.file(name)));
    }

    // What an earlier version kept in build/data_folder arrives whole in the
    // program folder, and the build no longer holds it; a copy that an
    // earlier move left unfinished goes.
    void earlierBuildsDataIsMovedWhole()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build;
        fillOldDataFolder(build, QStringLiteral("1098765432"));
        const QString old = build.file(QStringLiteral("data_folder"));
        const QMap<QString, QByteArray> before = filesUnder(old);
        QCOMPARE(before.size(), 4);
        const QFileDevice::Permissions databaseMode
            = QFile::permissions(QDir(old).filePath(QStringLiteral("vardelio.db")));
        const QString unfinished = QDir(folder).filePath(QStringLiteral(".data_folder.moving.x1"));
        write(QDir(unfinished).filePath(QStringLiteral("vardelio.db")), "half a copy");

        const Run run = update(build.path(), folder);
        QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
        QVERIFY2(run.out.contains(QStringLiteral(
                     ": 4 files (the database, the logo, 2 stored templates), each compared "
                     "byte for byte")),
            qPrintable(describe(run)));
        QVERIFY2(!run.out.contains(kFirstPassword), qPrintable(describe(run)));
        const QString data = QDir(folder).filePath(QStringLiteral("data_folder"));
        QCOMPARE(filesUnder(data), before);
        QCOMPARE(
            QFile::permissions(QDir(data).filePath(QStringLiteral("vardelio.db"))), databaseMode);
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(!QFileInfo::exists(unfinished));
        QCOMPARE(studentsIn(QDir(data).filePath(QStringLiteral("vardelio.db"))),
            QStringList { QStringLiteral("1098765432") });
    }

    // Two databases: the program folder's is used, the build's is left where
    // it is, and the run says where each lies.
    void bothPlacesHoldADatabase()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build;
        QVERIFY(update(build.path(), folder).exitCode == 0);
        const QString data = QDir(folder).filePath(QStringLiteral("data_folder"));
        addStudent(QDir(data).filePath(QStringLiteral("vardelio.db")), QStringLiteral("1"));
        fillOldDataFolder(build, QStringLiteral("2"));
        const QString old = build.file(QStringLiteral("data_folder"));
        const QMap<QString, QByteArray> oldFiles = filesUnder(old);
        const QMap<QString, QByteArray> newFiles = filesUnder(data);

        const Run run = update(build.path(), folder);
        QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
        QVERIFY2(
            run.out.contains(QStringLiteral("The program uses the school's database in ") + data),
            qPrintable(describe(run)));
        QVERIFY2(run.out.contains(old), qPrintable(describe(run)));
        QCOMPARE(filesUnder(old), oldFiles);
        QCOMPARE(filesUnder(data), newFiles);
    }

    // Where moving could lose or mix up data, nothing is moved and no new
    // database is made.
    void refusedWithNothingMoved_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("said");
        QTest::newRow("the earlier program is open from the build") << "open"
                                                                    << "The program is open from";
        QTest::newRow("the program folder's data folder holds files but no database")
            << "files"
            << "holds files but no database";
        QTest::newRow("the program folder inside the checkout")
            << "checkout"
            << "lies inside the project's checkout";
    }
    void refusedWithNothingMoved()
    {
        QFETCH(QString, situation);
        QFETCH(QString, said);
        QTemporaryDir home;
        QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build;
        fillOldDataFolder(build, QStringLiteral("1098765432"));
        const QString old = build.file(QStringLiteral("data_folder"));
        const QMap<QString, QByteArray> oldFiles = filesUnder(old);
        std::unique_ptr<QLockFile> openProgram;
        if (situation == QLatin1String("open")) {
            // The lock an earlier program started from the build holds.
            openProgram = app::lockProgramFolder(build.path());
            QVERIFY(openProgram);
        } else if (situation == QLatin1String("files")) {
            write(QDir(folder).filePath(QStringLiteral("data_folder/shear.gif")), "another logo");
        } else {
            folder = QStringLiteral(SOURCE_ROOT "/school-folder");
        }
        const QMap<QString, QByteArray> newFiles
            = filesUnder(QDir(folder).filePath(QStringLiteral("data_folder")));

        const Run run = update(build.path(), folder);
        QVERIFY2(run.exitCode == 1, qPrintable(describe(run)));
        QVERIFY2(run.err.contains(said), qPrintable(describe(run)));
        QVERIFY2(!run.out.contains(kFirstPassword), qPrintable(describe(run)));
        QCOMPARE(filesUnder(old), oldFiles);
        QCOMPARE(filesUnder(QDir(folder).filePath(QStringLiteral("data_folder"))), newFiles);
        if (situation == QLatin1String("checkout"))
            QVERIFY(!QFileInfo::exists(folder));
    }

    // A fixed template the school replaced with its own is kept through every
    // later refresh; one it left alone follows the build.
    void schoolsOwnTemplateKept()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("vardelio"));
        Build build;
        QVERIFY(update(build.path(), folder).exitCode == 0);
        const QString own = QDir(folder).filePath(QStringLiteral("taareef.dotx"));
        write(own, "the school's own certificate");

        for (const QByteArray version : { "2", "3" }) {
            build.setVersion(version);
            const Run run = update(build.path(), folder);
            QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
            QVERIFY2(run.out.contains(QStringLiteral("Kept ") + own), qPrintable(describe(run)));
            QCOMPARE(bytesOf(own), QByteArray("the school's own certificate"));
            QCOMPARE(bytesOf(QDir(folder).filePath(QStringLiteral("tahweel.dotx"))),
                bytesOf(build.file(QStringLiteral("tahweel.dotx"))));
            QCOMPARE(bytesOf(QDir(folder).filePath(QStringLiteral("sinbraq"))),
                bytesOf(build.file(QStringLiteral("sinbraq"))));
        }
    }
};

QTEST_MAIN(TestProgramFolder)
#include "tst_program_folder.moc"
