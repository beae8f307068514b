// The command line of the database maker: an option is never taken for a
// folder name.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Runs the database maker in `work` with `arguments`, with settings of its
// own; it has ended when this returns.
void runMaker(QProcess& maker, const QString& work, const QStringList& arguments)
{
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("VARDELIO_ADMIN_PASSWORD"), QStringLiteral("secret-1"));
    maker.setProcessEnvironment(env);
    maker.setWorkingDirectory(work);
    maker.start(
        QDir(QStringLiteral(BUILD_ROOT)).filePath(QStringLiteral("vardelio-makedb")), arguments);
    QVERIFY(maker.waitForFinished(60000));
    QCOMPARE(maker.exitStatus(), QProcess::NormalExit);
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

    // A folder is still taken as it is named.
    void folderGetsTheDatabase()
    {
        QTemporaryDir work;
        QProcess maker;
        runMaker(maker, work.path(), { QStringLiteral("./-school") });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(maker.exitCode(), 0);
        QVERIFY(
            QFileInfo::exists(work.filePath(QStringLiteral("-school/data_folder/vardelio.db"))));
    }
};

QTEST_GUILESS_MAIN(TestMakeDb)
#include "tst_make_db.moc"
