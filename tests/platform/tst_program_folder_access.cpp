// A program that may not write its program folder says what is wrong and how
// to put it right, naming the folder: another user's folder (run it as that
// user, or from a folder of one's own), the user's own folder without the
// right to write (the command that gives it), a disk that is read only.

#include "core/common/bidi.h"
#include "core/platform/desktop/desktop.h"
#include "support/needs_root.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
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

    // The facts read from a real folder, and the message they give.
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
        if (situation == QLatin1String("read-only") && root)
            QSKIP("Root may write any folder.");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("برنامج"));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray path = QFile::encodeName(folder);
        if (situation == QLatin1String("another user")) {
            const passwd* nobody = ::getpwnam("nobody");
            QVERIFY(nobody);
            QCOMPARE(::chown(path.constData(), nobody->pw_uid, nobody->pw_gid), 0);
            QCOMPARE(::chmod(path.constData(), 0500), 0);
        } else if (situation == QLatin1String("read-only")) {
            QCOMPARE(::chmod(path.constData(), 0500), 0);
        }

        const ProgramFolderAccess access = platform::desktop::programFolderAccess(folder);
        const QString message = platform::desktop::cannotWriteProgramFolderMessage(folder);
        if (situation == QLatin1String("writable")) {
            QVERIFY(platform::desktop::canWriteProgramFolder(folder));
            QVERIFY(access.exists && access.mayWrite && access.failure.isEmpty());
            QVERIFY(access.otherOwner.isEmpty());
        } else if (situation == QLatin1String("another user")) {
            QCOMPARE(access.otherOwner, QStringLiteral("nobody"));
            QVERIFY(message.contains(QStringLiteral("يملكه المستخدم «%1»")
                                         .arg(common::isolated(QStringLiteral("nobody")))));
        } else {
            QVERIFY(!platform::desktop::canWriteProgramFolder(folder));
            QVERIFY(access.otherOwner.isEmpty());
            QVERIFY(!access.mayWrite);
            QVERIFY(!access.failure.isEmpty());
            QVERIFY(message.contains(QStringLiteral("chmod u+rwx '%1'").arg(folder)));
        }
        QVERIFY(message.startsWith(kHead + common::isolatedPath(folder) + QLatin1Char('\n')));
        ::chmod(path.constData(), 0700);
    }
};

QTEST_GUILESS_MAIN(TestProgramFolderAccess)
#include "tst_program_folder_access.moc"
