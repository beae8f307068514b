// A tool that cannot reach its build or a folder it is given (a folder on
// the way that its account may not enter, or the folder itself closed to
// it) says so in a sentence naming the place, the account and the system's
// reason, and changes nothing: never the raw text of an exception, never
// "missing" or "not a build" for a place that is there.

#include "support/outsider.h"
#include "support/program_builds.h"
#include "support/tool_runs.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing::ToolRun;

const QString kKey = QStringLiteral("مفتاح-reach");

QString under(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// The account the tools run as here: the outsider when the test runs as
// root (root enters every folder), this test's own account otherwise.
uid_t toolsAccount()
{
    return testing::runsAsRoot() ? testing::kOutsider : ::geteuid();
}

// The account's name as the tools say it.
QString accountName(uid_t uid)
{
    if (const passwd* user = ::getpwuid(uid))
        return QString::fromLocal8Bit(user->pw_name);
    return QString::number(uid);
}

// A program folder with a school's database and its backup tool, the
// tools, a build, and a folder that the tools' account may not enter.
class Place
{
public:
    Place()
    {
        m_root = QDir(m_temporary.path()).canonicalPath();
        QVERIFY(QDir().mkpath(closed()));
        QVERIFY(QDir().mkpath(usb()));
        QVERIFY(!testing::toolInReach(QStringLiteral("vardelio-backup"), folder()).isEmpty());
        for (const QString& name :
            { QStringLiteral("vardelio-makedb"), QStringLiteral("vardelio-update-folder") })
            QVERIFY(!testing::toolInReach(name, tools()).isEmpty());
        testing::ProgramBuild build(under(m_root, QStringLiteral("build")));
        // Everything here is the tools' account's, as a school's folders are.
        if (testing::runsAsRoot()) {
            const ToolRun given = testing::runTool(QStringLiteral("chown"),
                { QStringLiteral("-R"), QStringLiteral("%1:%1").arg(testing::kOutsider), m_root },
                QProcessEnvironment::systemEnvironment());
            QVERIFY2(given.exitCode == 0, qPrintable(given.described()));
        }
        QVERIFY(QFile::setPermissions(m_root,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                | QFileDevice::ExeGroup | QFileDevice::ExeOther));
    }
    ~Place() { open(closed()); }

    QString root() const { return m_root; }
    QString folder() const { return under(m_root, QStringLiteral("vardelio")); }
    QString tools() const { return under(m_root, QStringLiteral("tools")); }
    QString build() const { return under(m_root, QStringLiteral("build")); }
    QString usb() const { return under(m_root, QStringLiteral("usb")); }
    QString closed() const { return under(m_root, QStringLiteral("closed")); }

    ToolRun run(const QString& tool, const QStringList& arguments) const
    {
        QProcessEnvironment env = testing::toolEnvironment(m_root, kKey);
        env.insert(QStringLiteral("VARDELIO_ADMIN_PASSWORD"), QStringLiteral("secret"));
        const QString program = tool == QLatin1String("vardelio-backup") ? under(folder(), tool)
                                                                         : under(tools(), tool);
        if (testing::runsAsRoot())
            return testing::runAsOutsider(program, arguments, env);
        return testing::runTool(program, arguments, env);
    }

    // A folder that no account but root may enter or read, and open again.
    static void close(const QString& path) { QVERIFY(::chmod(QFile::encodeName(path), 0) == 0); }
    static void open(const QString& path) { ::chmod(QFile::encodeName(path), 0755); }

private:
    QTemporaryDir m_temporary;
    QString m_root;
};

} // namespace

class TestPlacesOutOfReach : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void saidInASentence_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("what");
        // The place given, and whether it is closed itself rather than a
        // folder on the way to it.
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("closedItself");
        QTest::newRow("refresh, a build in a closed folder") << "refresh"
                                                             << "The build folder"
                                                             << "closed/build" << false;
        QTest::newRow("refresh, a closed build") << "refresh"
                                                 << "The build folder"
                                                 << "closed" << true;
        QTest::newRow("refresh, a program folder in a closed folder") << "refresh"
                                                                      << "The program folder"
                                                                      << "closed/vardelio" << false;
        QTest::newRow("maker, a program folder in a closed folder") << "maker"
                                                                    << "The program folder"
                                                                    << "closed/vardelio" << false;
        QTest::newRow("backup, a destination in a closed folder") << "backup"
                                                                  << "The destination folder"
                                                                  << "closed/usb" << false;
        QTest::newRow("restore, a backup in a closed folder") << "restore"
                                                              << "The backup"
                                                              << "closed/backup" << false;
        QTest::newRow("check, a backup in a closed folder") << "check"
                                                            << "The backup"
                                                            << "closed/backup" << false;
    }
    void saidInASentence()
    {
        QFETCH(QString, caller);
        QFETCH(QString, what);
        QFETCH(QString, place);
        QFETCH(bool, closedItself);
        Place here;
        const QString given = under(here.root(), place);
        if (caller == QLatin1String("backup") || caller == QLatin1String("restore")
            || caller == QLatin1String("check")) {
            const ToolRun made = here.run(QStringLiteral("vardelio-makedb"), { here.folder() });
            QVERIFY2(made.exitCode == 0, qPrintable(made.described()));
            if (caller == QLatin1String("backup")) {
                QVERIFY(QDir().mkpath(given));
            } else {
                const ToolRun backedUp
                    = here.run(QStringLiteral("vardelio-backup"), { here.usb() });
                QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.described()));
                QVERIFY(QDir().rename(under(here.usb(), namesIn(here.usb()).value(0)), given));
            }
        } else if (place == QLatin1String("closed/build")) {
            QVERIFY(QDir().rename(here.build(), given));
        } else if (closedItself) {
            QVERIFY(QDir().rmdir(given));
            QVERIFY(QDir().rename(here.build(), given));
        }
        const QStringList before = namesIn(here.closed());
        Place::close(here.closed());

        ToolRun run;
        if (caller == QLatin1String("refresh")) {
            run = here.run(QStringLiteral("vardelio-update-folder"),
                what == QLatin1String("The build folder") ? QStringList { given, here.folder() }
                                                          : QStringList { here.build(), given });
        } else if (caller == QLatin1String("maker")) {
            run = here.run(QStringLiteral("vardelio-makedb"), { given });
        } else if (caller == QLatin1String("backup")) {
            run = here.run(QStringLiteral("vardelio-backup"), { given });
        } else {
            run = here.run(QStringLiteral("vardelio-backup"),
                { caller == QLatin1String("restore") ? QStringLiteral("--restore")
                                                     : QStringLiteral("--check"),
                    given });
        }
        Place::open(here.closed());

        const QString account = accountName(toolsAccount());
        const QString reason = QString::fromLocal8Bit(std::strerror(EACCES));
        const QString said = closedItself
            ? QStringLiteral("%1 %2 cannot be read by the account %3: %4.")
                  .arg(what, given, account, reason)
            : QStringLiteral("%1 %2 cannot be read by the account %3: it may not enter %4 (%5).")
                  .arg(what, given, account, here.closed(), reason);
        QVERIFY2(!run.crashed && run.exitCode == 1, qPrintable(run.described()));
        QVERIFY2(run.err.contains(said), qPrintable(said + QLatin1Char('\n') + run.described()));
        QVERIFY2(!run.err.contains(QLatin1String("filesystem error")), qPrintable(run.described()));
        QCOMPARE(namesIn(here.closed()), before);
    }
};

QTEST_GUILESS_MAIN(TestPlacesOutOfReach)
#include "tst_places_out_of_reach.moc"
