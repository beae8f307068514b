// The commands the program's windows give, copied from the window (a
// message box, the login window) as a person copies them (three clicks on
// the line, Ctrl+C) and pasted into bash as they are, run and do what the
// window says, in the state in which it was shown: over places whose names
// hold spaces, an apostrophe and Arabic letters.

#include "core/common/error.h"
#include "core/db/schema.h"
#include "core/db/session.h"
#include "core/platform/desktop/desktop.h"
#include "core/program_folder/backup.h"
#include "core/program_folder/names.h"
#include "gui/app/application.h"
#include "gui/app/login_window.h"
#include "gui/app/main_window.h"
#include "gui/app/school_data_guard.h"
#include "gui/ui/message.h"
#include "support/copied_from_window.h"
#include "support/find_part.h"
#include "support/laptop_screen.h"
#include "support/needs_root.h"
#include "support/program_folder.h"
#include "support/render_dir.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace pf = program_folder;

const QString kKey = QStringLiteral("مفتاح-copied");
// Where the program folders lie: names that come apart in a shell and in an
// Arabic sentence.
const QString kAwkward = QStringLiteral("مدرسة النور (1)/it's here");
// An account of no other group, which the system does not list, when the
// tests run as root.
constexpr uid_t kMember = 41009;

QString under(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

// A school's data folder as the maker leaves it, with the school's logo.
void makeSchool(const QString& dataFolder, const QByteArray& logo)
{
    QVERIFY(QDir().mkpath(dataFolder));
    db::Database database;
    database.open(under(dataFolder, QStringLiteral("vardelio.db")), kKey,
        db::Database::Opening::CreatingIfMissing);
    db::schema::createTables(database);
    db::schema::fillDelivered(
        database, { testing::kAdminName, QStringLiteral("1"), testing::kAdminPassword });
    writeFile(under(dataFolder, QString::fromLatin1(pf::kLogoName)), logo);
}

// What a data folder holds that tells one school from another.
QList<QByteArray> schoolIn(const QString& dataFolder)
{
    return { bytesOf(under(dataFolder, QStringLiteral("vardelio.db"))),
        bytesOf(under(dataFolder, QString::fromLatin1(pf::kLogoName))) };
}

// Everyone may pass through `folder` and the folders it lies in up to `top`,
// so that another account reaches what lies in it.
void openTheWay(const QString& folder, const QString& top)
{
    for (QString at = folder; at.startsWith(top); at = QFileInfo(at).path())
        QVERIFY(::chmod(QFile::encodeName(at).constData(), 0755) == 0);
}

// The school's data of `programFolder` moved to `school` on another disk
// (under `disk`), the program folder's data_folder a link to it; the data
// folder and its database given to root and the group of the account
// `kMember`, which may not write in the data folder (`folder`) or, in a
// folder of the group's, in the database.
void shareWithTheGroup(const testing::ProgramFolder& programFolder, const QString& school,
    const QString& disk, bool folder)
{
    QVERIFY(QDir().mkpath(QFileInfo(school).path()));
    const QString link = programFolder.file(QStringLiteral("data_folder"));
    QVERIFY(QDir().rename(link, school));
    QVERIFY(QFile::link(school, link));
    openTheWay(QFileInfo(school).path(), disk);
    openTheWay(programFolder.path(), programFolder.path());
    const QString database = under(school, QStringLiteral("vardelio.db"));
    for (const QString& at : { school, database })
        QVERIFY(::chown(QFile::encodeName(at).constData(), 0, kMember) == 0);
    QVERIFY(::chmod(QFile::encodeName(school).constData(), folder ? 02750 : 02770) == 0);
    QVERIFY(::chmod(QFile::encodeName(database).constData(), folder ? 0660 : 0640) == 0);
}

// While it lives, this process works as the account `kMember` (its group
// the account's own) when the tests run as root; as itself otherwise.
class AsMember
{
public:
    AsMember()
    {
        if (::geteuid() == 0)
            m_changed = ::setegid(kMember) == 0 && ::seteuid(kMember) == 0;
    }
    ~AsMember()
    {
        if (m_changed && (::seteuid(0) != 0 || ::setegid(0) != 0))
            qFatal("the test could not take root's rights back");
    }
    AsMember(const AsMember&) = delete;
    AsMember& operator=(const AsMember&) = delete;

private:
    bool m_changed = false;
};

// The account `kMember` when the tests run as root; this one otherwise.
uid_t memberAccount()
{
    return ::geteuid() == 0 ? kMember : ::geteuid();
}

// What the program says as it starts in `programFolder`, as main() and the
// login window start it: the school's data guarded, then the database
// opened. Empty when it opened.
QString programStart(const QString& programFolder)
{
    ui::MessageHook hook;
    if (!app::guardSchoolData(programFolder))
        return hook.texts().isEmpty() ? QStringLiteral("(refused without a word)") : hook.last();
    db::Session session(programFolder);
    QString error;
    return session.start(&error) ? QString() : error;
}

// Each line of the box the program shows with `text`, as a person copies it
// from the box; the box is saved for a person to look at as `picture`.
QStringList linesOfBox(const QString& text, const QString& picture)
{
    const auto box = ui::buildMessageBox(text, ui::MsgStyle::Ok, ui::messageTitle());
    box->show();
    if (!QTest::qWaitForWindowExposed(box.get()) || !testing::saveRender(box.get(), picture))
        return {};
    return testing::linesCopiedFrom(*box, text);
}

// A line pasted into bash as it was copied, run by the account `account`
// (this one, or another when the tests run as root): empty when it ended
// well, else how it ended and what bash printed.
QString pasted(const QString& line, uid_t account = ::geteuid())
{
    QProcess bash;
    bash.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList asPasted { QStringLiteral("-c"), line };
    if (account == ::geteuid())
        bash.start(QStringLiteral("bash"), asPasted);
    else
        bash.start(QStringLiteral("setpriv"),
            QStringList { QStringLiteral("--reuid=%1").arg(account),
                QStringLiteral("--regid=%1").arg(account), QStringLiteral("--clear-groups"),
                QStringLiteral("--"), QStringLiteral("bash") }
                + asPasted);
    if (!bash.waitForFinished(120000))
        return QStringLiteral("(bash did not end)");
    const QString said = QString::fromUtf8(bash.readAll());
    if (bash.exitStatus() != QProcess::NormalExit || bash.exitCode() != 0)
        return QStringLiteral("exit %1: %2").arg(bash.exitCode()).arg(said);
    return QString();
}

// Each line pasted in turn; empty when each ran and ended well, else what
// the first that did not said.
QString pastedInTurn(const QStringList& lines, uid_t account = ::geteuid())
{
    for (const QString& line : lines) {
        if (const QString failed = pasted(line, account); !failed.isEmpty())
            return line + QStringLiteral("\n") + failed;
    }
    return QString();
}

} // namespace

class TestCopiedCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("VARDELIO_DB_KEY", kKey.toUtf8());
        app::setupApplication(*qApp);
    }

    // A backup copied by hand as the data folder: the two commands the
    // program gives move it out and put it back with this program folder's
    // own backup tool, and the program then opens the backup's school.
    void backupCopiedInAsTheDataFolder()
    {
        QTemporaryDir root;
        const QString top = under(root.path(), kAwkward);
        const QString folder = under(top, QStringLiteral("vardelio"));
        const QString other = under(top, QStringLiteral("another school"));
        const QString stick = under(top, QStringLiteral("USB stick"));
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(stick));
        makeSchool(under(other, QStringLiteral("data_folder")), "the backup's logo");
        const QString backup = QString::fromStdString(
            pf::makeBackup(other.toStdString(), stick.toStdString()).string());
        const QString tool
            = under(QStringLiteral(BUILD_ROOT), QString::fromLatin1(pf::kBackupTool));
        QVERIFY2(QFileInfo(tool).isExecutable(), qPrintable(tool + " is not built"));
        QVERIFY(QFile::copy(tool, under(folder, QString::fromLatin1(pf::kBackupTool))));
        const QString data = under(folder, QStringLiteral("data_folder"));
        QVERIFY(
            QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-a"), backup, data }) == 0);

        const QString said = programStart(folder);
        QVERIFY2(said.contains(QStringLiteral("نسخة احتياطية")), qPrintable(said));
        const QStringList lines
            = linesOfBox(said, QStringLiteral("copied-backup-as-the-data-folder"));
        const QStringList commands
            = lines.filter(QRegularExpression(QStringLiteral("mv -T |' --restore '")));
        QVERIFY2(commands.size() == 2 && commands.first().contains(QLatin1String("mv -T ")),
            qPrintable(lines.join(QString())));

        const QString failed = pastedInTurn(commands);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QCOMPARE(schoolIn(data), schoolIn(under(backup, QStringLiteral("data_folder"))));
        QCOMPARE(programStart(folder), QString());
    }

    // A restore cut off with the school's data set aside and a data folder
    // made again meanwhile: the commands under each heading put back the
    // copy it names.
    void cutRestoreIsPutBack_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QByteArray>("logo");
        QTest::newRow("what the school had")
            << QStringLiteral("لإعادة ما كان للمدرسة:") << QByteArray("the school's logo");
        QTest::newRow("the backup's data") << QStringLiteral("لوضع بيانات النسخة الاحتياطية مكانه:")
                                           << QByteArray("the backup's logo");
    }

    void cutRestoreIsPutBack()
    {
        QFETCH(QString, heading);
        QFETCH(QByteArray, logo);
        QTemporaryDir root;
        const QString folder = under(root.path(), kAwkward + QStringLiteral("/vardelio"));
        const QString data = under(folder, QStringLiteral("data_folder"));
        makeSchool(data, "the school's logo");
        // What the restore leaves at its last step: the backup's copy beside
        // the data folder, the data set aside with a record of it…
        const QString copy = under(folder, QStringLiteral(".data_folder.restored"));
        QVERIFY(QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-a"), data, copy }) == 0);
        writeFile(under(copy, QString::fromLatin1(pf::kLogoName)), "the backup's logo");
        QVERIFY(QDir().rename(data, data + QStringLiteral(".before-restore-2026-12-14-0805")));
        writeFile(under(folder, QStringLiteral(".data_folder.restore-record")),
            "data_folder.before-restore-2026-12-14-0805\n");
        // …and the data folder made again meanwhile.
        writeFile(under(data, QStringLiteral("notes.txt")), "made since");

        const QString said = programStart(folder);
        const QStringList lines = linesOfBox(said, QStringLiteral("copied-restore-cut-off"));
        // The commands under the heading, up to the next line that is none.
        QStringList commands;
        for (qsizetype i = lines.indexOf(heading + QLatin1Char('\n')) + 1;
             i > 0 && i < lines.size() && lines.at(i).contains(QLatin1String("mv -T ")); ++i)
            commands << lines.at(i);
        QVERIFY2(commands.size() == 2, qPrintable(lines.join(QString())));

        const QString failed = pastedInTurn(commands);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QCOMPARE(bytesOf(under(data, QString::fromLatin1(pf::kLogoName))), logo);
        QVERIFY(!QFileInfo::exists(under(data, QStringLiteral("notes.txt"))));
        QVERIFY(QFileInfo::exists(under(data, QStringLiteral("vardelio.db"))));
    }

    // A program folder its owner may not write in: the command the program
    // gives gives the owner the right back, run by him as he copied it.
    void ownProgramFolderGetsItsRightBack()
    {
        QTemporaryDir root;
        const QString folder = under(root.path(), kAwkward + QStringLiteral("/vardelio"));
        QVERIFY(QDir().mkpath(folder));
        openTheWay(folder, root.path());
        QVERIFY(::chown(QFile::encodeName(folder).constData(), memberAccount(), gid_t(-1)) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0500) == 0);
        QString said;
        {
            const AsMember member;
            QVERIFY(!platform::desktop::canWriteProgramFolder(folder));
            said = platform::desktop::cannotWriteProgramFolderMessage(folder);
        }
        const QStringList lines = linesOfBox(said, QStringLiteral("copied-program-folder-rights"));
        const QStringList commands = lines.filter(QRegularExpression(QStringLiteral("chmod ")));
        QVERIFY2(commands.size() == 1, qPrintable(lines.join(QString())));

        const QString failed = pastedInTurn(commands, memberAccount());
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const AsMember member;
        QVERIFY(platform::desktop::canWriteProgramFolder(folder));
    }

    // The school's data folder, or its database, that the group of the
    // accounts sharing the school may not write in (the group's write right
    // taken away, or another account's file left -rw-r-----): the program
    // refuses to work on it, names its owner, and gives the command for him
    // to run; run as copied, the account of the group works on the school.
    void groupGetsTheRightFromTheOwner_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("the data folder") << true;
        QTest::newRow("the database") << false;
    }

    void groupGetsTheRightFromTheOwner()
    {
        QFETCH(bool, folder);
        if (::geteuid() != 0)
            SKIP_OR_FAIL_IN_CI("giving the school's data to another account needs root");
        testing::ProgramFolder programFolder;
        QTemporaryDir disk;
        const QString school = under(disk.path(), kAwkward + QStringLiteral("/school"));
        const QString barred = folder ? school : under(school, QStringLiteral("vardelio.db"));
        shareWithTheGroup(programFolder, school, disk.path(), folder);
        if (QTest::currentTestFailed())
            return;

        QString said;
        {
            const AsMember member;
            said = programStart(programFolder.path());
        }
        QVERIFY2(said.contains(QStringLiteral("root")) && said.contains(barred), qPrintable(said));
        const QStringList lines = linesOfBox(said,
            folder ? QStringLiteral("copied-data-folder-of-another-account")
                   : QStringLiteral("copied-database-of-another-account"));
        const QStringList commands = lines.filter(QRegularExpression(QStringLiteral("chmod ")));
        QVERIFY2(commands.size() == 1, qPrintable(lines.join(QString())));

        // Its owner runs it.
        const QString failed = pastedInTurn(commands);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const AsMember member;
        QCOMPARE(programStart(programFolder.path()), QString());
        try {
            programFolder.exec(QStringLiteral("UPDATE optionform SET a_1 = ?"),
                { QStringLiteral("وزارة التعليم") });
        } catch (const common::Error& error) {
            QFAIL(qPrintable(error.message()));
        }
    }

    // The same database kept from the group, met as the program starts: the
    // login window gives the reason with the command for the owner to run;
    // copied from the window and run, the window's retry opens the school,
    // and the account of the group logs in and works on it.
    void loginWindowGivesTheOwnersCommand()
    {
        if (::geteuid() != 0)
            SKIP_OR_FAIL_IN_CI("giving the school's data to another account needs root");
        testing::ProgramFolder programFolder;
        QTemporaryDir disk;
        shareWithTheGroup(programFolder, under(disk.path(), kAwkward + QStringLiteral("/school")),
            disk.path(), false);
        if (QTest::currentTestFailed())
            return;

        // The program started as that account, as main() starts it.
        std::unique_ptr<testing::AppSession> session;
        app::LoginWindow* form = nullptr;
        {
            const AsMember member;
            ui::MessageHook hook;
            QVERIFY2(app::guardSchoolData(programFolder.path()), qPrintable(hook.last()));
            session = programFolder.session(false);
            form = session->windows().load<app::LoginWindow>();
        }
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(testing::saveRender(form, QStringLiteral("copied-login-window")));
        const QStringList lines = testing::linesCopiedFrom(*form, form->startError());
        const QStringList commands = lines.filter(QRegularExpression(QStringLiteral("chmod ")));
        QVERIFY2(commands.size() == 1,
            qPrintable(form->startError() + QStringLiteral("\ncopied:\n") + lines.join(QString())));

        // Its owner runs it.
        const QString failed = pastedInTurn(commands);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const AsMember member;
        QTest::mouseClick(testing::part<QPushButton>(*form, "retryButton"), Qt::LeftButton);
        QVERIFY(session->isStarted());
        QTest::keyClicks(testing::part<QLineEdit>(*form, "nameBox"), testing::kAdminName);
        QTest::keyClicks(testing::part<QLineEdit>(*form, "passwordBox"), testing::kAdminPassword);
        QTest::mouseClick(testing::part<QPushButton>(*form, "okButton"), Qt::LeftButton);
        QVERIFY(session->windows().find<app::MainWindow>());
        try {
            programFolder.exec(QStringLiteral("UPDATE optionform SET a_1 = ?"),
                { QStringLiteral("وزارة التعليم") });
        } catch (const common::Error& error) {
            QFAIL(qPrintable(error.message()));
        }
    }
};

TEST_MAIN_ON_LAPTOP_SCREEN(TestCopiedCommands)
#include "tst_copied_commands.moc"
