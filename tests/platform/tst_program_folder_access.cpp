// A program that may not write its program folder says what is wrong and how
// to put it right, naming the folder: another user's folder (run it as that
// user, or from a folder of one's own), the user's own folder without the
// right to write (the command that gives it), a disk that is read only.

#include "core/common/bidi.h"
#include "core/platform/desktop/desktop.h"
#include "support/needs_root.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::desktop::ProgramFolderAccess;
Q_DECLARE_METATYPE(ProgramFolderAccess)

namespace {

const QString kHead = QStringLiteral("لا يمكن للبرنامج الكتابة في مجلده:\n");

ProgramFolderAccess ownedBy(const QString& owner)
{
    ProgramFolderAccess access;
    access.otherOwner = owner;
    access.mayWrite = false;
    return access;
}

ProgramFolderAccess ownWithoutTheRight()
{
    ProgramFolderAccess access;
    access.mayWrite = false;
    access.failure = QStringLiteral("Permission denied");
    return access;
}

// What the program reads of its folder, and the message it would show.
struct FolderFacts
{
    ProgramFolderAccess access;
    bool canWrite = false;
    QString message;
    QString failure; // why they could not be read, when they could not
};

FolderFacts factsOf(const QString& folder)
{
    FolderFacts facts;
    facts.access = platform::desktop::programFolderAccess(folder);
    facts.canWrite = platform::desktop::canWriteProgramFolder(folder);
    facts.message = platform::desktop::cannotWriteProgramFolderMessage(folder);
    return facts;
}

// The same, read by `account` in a child process of its own, with none of
// this process's groups: root may write any folder, so what a user who may
// not write his own folder is told is read as another account.
FolderFacts factsAs(const passwd& account, const QString& folder)
{
    FolderFacts facts;
    int channel[2];
    if (::pipe(channel) != 0) {
        facts.failure = QStringLiteral("no pipe");
        return facts;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (::setgroups(0, nullptr) != 0
            || ::setresgid(account.pw_gid, account.pw_gid, account.pw_gid) != 0
            || ::setresuid(account.pw_uid, account.pw_uid, account.pw_uid) != 0)
            ::_exit(2);
        // An account that cannot reach the folder would read it as missing.
        const QByteArray parent = QFile::encodeName(QFileInfo(folder).absolutePath());
        if (::access(parent.constData(), X_OK) != 0)
            ::_exit(3);
        const FolderFacts read = factsOf(folder);
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << read.access.exists << read.access.otherOwner << read.access.mayWrite
            << read.access.readOnlyDisk << read.access.failure << read.canWrite << read.message;
        const bool written
            = ::write(channel[1], bytes.constData(), size_t(bytes.size())) == bytes.size();
        ::_exit(written ? 0 : 4);
    }
    ::close(channel[1]);
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0) {
        facts.failure = WIFEXITED(status) && WEXITSTATUS(status) == 3
            ? QStringLiteral("%1 may not enter %2: give the tests a temporary folder (TMPDIR) "
                             "every account may enter")
                  .arg(QString::fromLocal8Bit(account.pw_name), QFileInfo(folder).absolutePath())
            : QStringLiteral("the child process run as %1 failed")
                  .arg(QString::fromLocal8Bit(account.pw_name));
        return facts;
    }
    QDataStream in(bytes);
    in >> facts.access.exists >> facts.access.otherOwner >> facts.access.mayWrite
        >> facts.access.readOnlyDisk >> facts.access.failure >> facts.canWrite >> facts.message;
    return facts;
}

} // namespace

class TestProgramFolderAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messageSaysWhatIsWrong_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<ProgramFolderAccess>("access");
        QTest::addColumn<QString>("said"); // after the folder's line

        const QString school = QStringLiteral("/home/salem/سنبراق");
        QTest::newRow("another user's folder")
            << school << ownedBy(QStringLiteral("fahad"))
            << QStringLiteral("هذا المجلد يملكه المستخدم «%1»، ولكل مستخدم لهذا الجهاز مجلد "
                              "برنامج خاص به: شغّل البرنامج باسم المستخدم «%1»، أو شغّله من "
                              "مجلد تملكه أنت.")
                   .arg(common::isolated(QStringLiteral("fahad")));
        QTest::newRow("the user's own, not writable")
            << school << ownWithoutTheRight()
            << QStringLiteral("المجلد ملكك، لكن ليس لك حق الكتابة فيه. امنح نفسك هذا الحق بالأمر "
                              "التالي في الطرفية، ثم شغّل البرنامج من جديد:\n")
                + common::isolated(QStringLiteral("chmod u+rwx '/home/salem/سنبراق'"));
        QTest::newRow("a quote in the folder's name")
            << QStringLiteral("/home/salem/it's") << ownWithoutTheRight()
            << QStringLiteral("المجلد ملكك، لكن ليس لك حق الكتابة فيه. امنح نفسك هذا الحق بالأمر "
                              "التالي في الطرفية، ثم شغّل البرنامج من جديد:\n")
                + common::isolated(QStringLiteral("chmod u+rwx '/home/salem/it'\\''s'"));
        ProgramFolderAccess readOnly;
        readOnly.mayWrite = false;
        readOnly.readOnlyDisk = true;
        QTest::newRow("a read-only disk")
            << school << readOnly
            << QStringLiteral("القرص الذي يحمل هذا المجلد يُقرأ فقط ولا يُكتب عليه: شغّل البرنامج "
                              "من مجلد على قرص يقبل الكتابة.");
        ProgramFolderAccess full;
        full.failure = QStringLiteral("No space left on device");
        QTest::newRow("another failure") << school << full
                                         << QStringLiteral("تعذر إنشاء ملف فيه: ")
                + common::isolated(QStringLiteral("No space left on device"));
        ProgramFolderAccess gone;
        gone.exists = false;
        gone.mayWrite = false;
        QTest::newRow("no folder") << school << gone << QStringLiteral("لم يعد هذا المجلد موجودًا.");
    }

    void messageSaysWhatIsWrong()
    {
        QFETCH(QString, folder);
        QFETCH(ProgramFolderAccess, access);
        QFETCH(QString, said);
        QCOMPARE(platform::desktop::cannotWriteProgramFolderMessage(folder, access),
            kHead + common::isolatedPath(folder) + QLatin1Char('\n') + said);
    }

    // The facts read from a real folder, and the message they give, read by
    // the account the folder's case is about.
    void readFromTheFolder_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("writable") << "writable";
        QTest::newRow("another user's folder") << "another user";
        QTest::newRow("the user's own, not writable") << "read-only";
    }

    void readFromTheFolder()
    {
        QFETCH(QString, situation);
        const bool root = ::geteuid() == 0;
        if (situation == QLatin1String("another user") && !root)
            SKIP_OR_FAIL_IN_CI("Only root can give a folder to another user.");
        const passwd* nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("برنامج"));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray path = QFile::encodeName(folder);
        // Root reads the read-only folder as `nobody`, whose own it is then.
        const bool readByNobody = situation == QLatin1String("read-only") && root;
        if (situation == QLatin1String("another user") || readByNobody)
            QCOMPARE(::chown(path.constData(), nobody->pw_uid, nobody->pw_gid), 0);
        if (readByNobody) {
            QVERIFY(QFile::setPermissions(dir.path(),
                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup
                    | QFile::ExeOther));
        }
        if (situation != QLatin1String("writable"))
            QCOMPARE(::chmod(path.constData(), 0500), 0);

        const FolderFacts facts = readByNobody ? factsAs(*nobody, folder) : factsOf(folder);
        QVERIFY2(facts.failure.isEmpty(), qPrintable(facts.failure));
        const ProgramFolderAccess& access = facts.access;
        if (situation == QLatin1String("writable")) {
            QVERIFY(facts.canWrite);
            QVERIFY(access.exists && access.mayWrite && access.failure.isEmpty());
            QVERIFY(access.otherOwner.isEmpty());
        } else if (situation == QLatin1String("another user")) {
            QCOMPARE(access.otherOwner, QStringLiteral("nobody"));
            QVERIFY(facts.message.contains(QStringLiteral("يملكه المستخدم «%1»")
                                               .arg(common::isolated(QStringLiteral("nobody")))));
        } else {
            QVERIFY(!facts.canWrite);
            QVERIFY(access.exists);
            QVERIFY(access.otherOwner.isEmpty());
            QVERIFY(!access.mayWrite);
            QVERIFY(!access.failure.isEmpty());
            QVERIFY(facts.message.contains(QStringLiteral("chmod u+rwx '%1'").arg(folder)));
        }
        QVERIFY(facts.message.startsWith(kHead + common::isolatedPath(folder) + QLatin1Char('\n')));
        // Made the test's own again, so that the temporary folder goes.
        ::chown(path.constData(), ::geteuid(), ::getegid());
        ::chmod(path.constData(), 0700);
    }
};

QTEST_GUILESS_MAIN(TestProgramFolderAccess)
#include "tst_program_folder_access.moc"
