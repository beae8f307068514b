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

    // Every field the windows read or write, by name and kind: T text,
    // I whole number (also Booleans and counters).
    void schemaHoldsEveryField_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("fields");
        QString option = "label_program:T manejar_nam:T manejar_manseb:T morshed_nam:T "
                         "morshed_manseb:T school_year:T manteka:T boy_girl:T marhala:T "
                         "shear_hig:I shear_wid:I";
        for (int i = 1; i <= 5; ++i)
            option += QString(" a_%1:T sa_%1:I ka_%1:T").arg(i);
        for (int i = 1; i <= 5; ++i)
            option += QString(" e_%1:T se_%1:I ke_%1:T").arg(i);
        option += " mozaf_s:I mozaf_k:T show_e:T fatra:T sins:I Size:I";
        QTest::newRow("optionform") << "optionform" << option;
        QString users = "nom:I user_nam:T user_pass:T user_cod:T";
        for (int i = 0; i <= 30; ++i)
            users += QString(" Right_%1:I").arg(i);
        users += " Right_33:I Right_34:I";
        QTest::newRow("users") << "users" << users;
        QTest::newRow("student")
            << "student"
            << "id_nom:T nam:T nam1:T nam2:T nam3:T nam4:T nationality:T s_class:T s_section:T "
               "manteka:T madena:T id_dat:T id_from:T dat_melad:T order_class:I "
               "Order_Section:I takder_aam:T count_daeef:T count_makpol:T count_jaeed:T "
               "count_jaeedjedan:T count_momtaz:T";
        QTest::newRow("teacher") << "teacher"
                                 << "id_nom:T nam:T";
        QTest::newRow("student_results")
            << "student_results"
            << "id_nom:T subject_nam:T subject_grade:T s_class:T order_class:T "
               "Order_Section:T takder_aam:T";
        QTest::newRow("subjects") << "subjects"
                                  << "subject_nam:T subject_short_nam:T";
        QTest::newRow("first_data") << "first_data"
                                    << "nom:I kind_data:T info:T";
        QTest::newRow("forms_templates")
            << "forms_templates"
            << "nom:I kind_template:T nam_template:T typ_template:T code_template:T";
    }

    void schemaHoldsEveryField()
    {
        QFETCH(QString, table);
        QFETCH(QString, fields);
        testing::ProgramFolder folder;
        db::Database database;
        database.open(folder.databasePath(), app::databaseKey());
        QStringList found;
        for (const auto& column :
            database.query(QString("PRAGMA table_info(%1)").arg(table)).rows) {
            const QString type = column.at(2).toString().toUpper();
            found << column.at(1).toString()
                    + (type == "TEXT"           ? ":T"
                            : type == "INTEGER" ? ":I"
                                                : ":?");
        }
        QCOMPARE(found.join(' '), fields);
        // The order keys are numbered by the database.
        if (fields.startsWith("nom:I"))
            QVERIFY(database
                        .query(QString("SELECT 1 FROM sqlite_master WHERE name = ? AND sql "
                                       "LIKE '%nom INTEGER PRIMARY KEY AUTOINCREMENT%'"),
                            { table })
                        .rows.size()
                == 1);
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
