// Passwords as the program stores them: an Argon2id hash at libsodium's
// interactive cost, made by the program's own build (the other test programs
// link a cheaper cost; this one and the program never do).

#include "core/db/database.h"
#include "core/users/password.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sodium.h>
#include <sys/stat.h>

namespace {

// True when `hash` is an Argon2id hash made at the interactive limits.
bool atInteractiveCost(const QString& hash)
{
    const QByteArray bytes = hash.toLatin1();
    return bytes.startsWith("$argon2id$")
        && crypto_pwhash_str_needs_rehash(bytes.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
               crypto_pwhash_MEMLIMIT_INTERACTIVE)
        == 0;
}

} // namespace

class TestPassword : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    // The delivered database made by the program's own tool: its
    // administrator's hash is at the interactive cost and verifies, and the
    // file is readable and writable by its owner alone, whatever the mask of
    // the account that made it (here one that takes no permission away).
    void programHashesAtTheInteractiveCost()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString key = QStringLiteral("مفتاح-test");
        const QString password = QStringLiteral("كلمة 'سر' 1");
        QProcess makeDb;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VARDELIO_DB_KEY"), key);
        env.insert(QStringLiteral("VARDELIO_ADMIN_PASSWORD"), password);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
        makeDb.setProcessEnvironment(env);
        const mode_t mask = ::umask(0);
        makeDb.start(QDir(QStringLiteral(BUILD_ROOT)).filePath(QStringLiteral("vardelio-makedb")),
            { folder.path() });
        ::umask(mask);
        QVERIFY(makeDb.waitForFinished(60000));
        QCOMPARE(makeDb.exitStatus(), QProcess::NormalExit);
        QVERIFY2(makeDb.exitCode() == 0, makeDb.readAllStandardError().constData());

        const QString path = folder.filePath(QStringLiteral("data_folder/vardelio.db"));
        struct stat file
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &file), 0);
        QCOMPARE(file.st_mode & 07777, mode_t(0600));

        db::Database database;
        database.open(path, key);
        const auto rows = database.query(
            QStringLiteral("SELECT user_pass FROM users WHERE user_nam = ?"), { "admin" });
        QCOMPARE(rows.rows.size(), 1);
        const QString hash = rows.rows.first().first().toString();
        QVERIFY2(atInteractiveCost(hash), qPrintable(hash));
        QVERIFY(users::verifyPassword(password, hash));
        QVERIFY(!users::verifyPassword(QStringLiteral("كلمة 'سر' 2"), hash));
    }

    void verifiesOnlyTheHashOfThePassword_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("verifies");
        const QString hash = users::hashPassword(QStringLiteral("secret-1"));
        QVERIFY(atInteractiveCost(hash));
        QTest::newRow("its hash") << hash << true;
        QTest::newRow("another password's hash") << users::hashPassword("secret-2") << false;
        QTest::newRow("the password in clear") << "secret-1" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("hash cut short") << hash.left(hash.size() - 4) << false;
        QTest::newRow("hash longer than any")
            << hash + QString(crypto_pwhash_STRBYTES, u'A') << false;
    }
    void verifiesOnlyTheHashOfThePassword()
    {
        QFETCH(QString, stored);
        QFETCH(bool, verifies);
        QCOMPARE(users::verifyPassword(QStringLiteral("secret-1"), stored), verifies);
    }
};

QTEST_MAIN(TestPassword)
#include "tst_password.moc"
