#include "support/program_folder.h"

#include <QCryptographicHash>
#include <QtTest>

class TestSession : public QObject
{
    Q_OBJECT

    static QByteArray digest(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

private Q_SLOTS:
    void startOpensTheSharedRecordsets()
    {
        testing::ProgramFolder folder;
        db::Session session(folder.path());
        QString error;
        QVERIFY2(session.start(&error), qPrintable(error));
        QCOMPARE(session.rs_option.recordCount(), 1);
        QCOMPARE(session.rs_users.recordCount(), 1);
        QVERIFY(session.rs_student.isOpen());
        QVERIFY(session.rs_templates.isOpen());
        // A second start (as after a repair) reopens everything.
        session.rs_lists.open(session.db_conn, "select * from subjects");
        QVERIFY(session.start(&error));
        QVERIFY(!session.rs_lists.isOpen());
        QCOMPARE(session.rs_option.recordCount(), 1);
    }

    void failedStartGivesAMessageAndNoLogin_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("wrong key") << "key";
        QTest::newRow("missing table") << "table";
        QTest::newRow("not a database") << "garbage";
    }

    void failedStartGivesAMessageAndNoLogin()
    {
        QFETCH(QString, damage);
        testing::ProgramFolder folder;
        if (damage == "missing") {
            QFile::remove(folder.databasePath());
        } else if (damage == "key") {
            qputenv("VARDELIO_DB_KEY", "another key");
        } else if (damage == "table") {
            folder.exec("DROP TABLE forms_templates");
        } else {
            QFile f(folder.databasePath());
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(QByteArray(4096, 'x'));
        }
        const QByteArray before = digest(folder.databasePath());
        db::Session session(folder.path());
        QString error;
        QVERIFY(!session.start(&error));
        qunsetenv("VARDELIO_DB_KEY");
        QVERIFY(!error.isEmpty());
        QVERIFY(!session.isStarted());
        QVERIFY(!session.login(testing::kAdminName, testing::kAdminPassword));
        QCOMPARE(digest(folder.databasePath()), before);
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
