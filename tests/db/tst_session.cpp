#include "support/lock_holder.h"
#include "support/program_folder.h"

#include <QCryptographicHash>
#include <QTest>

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
    // At start-up the file is opened on a worker thread while the login
    // window is built (beginStart); start() then completes the same session.
    void startOpensTheSettingsRow_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("opened at once") << false;
        QTest::newRow("opened beside the window") << true;
    }

    void startOpensTheSettingsRow()
    {
        QFETCH(bool, background);
        testing::ProgramFolder folder;
        db::Session session(folder.path());
        if (background)
            session.beginStart();
        QString error;
        QVERIFY2(session.start(&error), qPrintable(error));
        // The settings row is read: the delivered title is there.
        QCOMPARE(session.settings().programTitle, std::optional<QString>("سنبراق"));
        // The user's row waits for the login.
        QVERIFY(!session.userRow().isOpen());
        QVERIFY(session.login(testing::kAdminName, testing::kAdminPassword));
        QCOMPARE(session.userRow().recordCount(), 1);
        // A second start (as after a repair) reads the settings row afresh and
        // closes the user's row until it is reloaded.
        session.database().exec("UPDATE optionform SET label_program = 'after'");
        QVERIFY(session.start(&error));
        QCOMPARE(session.settings().programTitle, std::optional<QString>("after"));
        QVERIFY(!session.userRow().isOpen());
        QVERIFY(session.reloadUser());
        QCOMPARE(session.userRow().recordCount(), 1);
    }

    // A settings window shows what is stored, also what another connection wrote.
    void reloadSettingsReadsTheStoredRow()
    {
        testing::ProgramFolder folder;
        auto session = folder.session();
        folder.exec("UPDATE optionform SET school_year = '1447'");
        QVERIFY(session->settings().schoolYear != QString("1447"));
        session->reloadSettings();
        QCOMPARE(session->settings().schoolYear, QString("1447"));
    }

    // Closing a session whose file is still being opened waits for the
    // opening, then closes: nothing is left open behind the closed session.
    void shutdownWhileOpeningLeavesItClosed()
    {
        testing::ProgramFolder folder;
        db::Session session(folder.path());
        session.beginStart();
        session.shutdown();
        QVERIFY(!session.isStarted());
        // Long enough for an opening left running to finish.
        QThread::msleep(500);
        QVERIFY(!session.database().isOpen());
        QVERIFY(session.start());
        QVERIFY(session.database().isOpen());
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

    // Each reason the file cannot be used has its own Arabic message, and the
    // file is left as it was.
    void failedStartGivesAMessageAndNoLogin_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<db::DbFailure>("failure");
        QTest::addColumn<bool>("background");
        const std::pair<const char*, db::DbFailure> cases[] = {
            { "missing", db::DbFailure::Missing },
            { "key", db::DbFailure::WrongKey },
            { "table", db::DbFailure::Incomplete },
            { "garbage", db::DbFailure::Damaged },
            { "zeros", db::DbFailure::Damaged },
            { "truncated", db::DbFailure::Damaged },
            { "truncated-1k", db::DbFailure::Damaged },
            { "page", db::DbFailure::Damaged },
            { "first page", db::DbFailure::Damaged },
            { "first page's check", db::DbFailure::Damaged },
            { "plain", db::DbFailure::Damaged },
            { "readonly-file", db::DbFailure::ReadOnly },
            { "readonly-folder", db::DbFailure::ReadOnlyFolder },
        };
        // The same when the file was opened beside the login window.
        for (const bool background : { false, true }) {
            for (const auto& [damage, failure] : cases)
                QTest::addRow("%s%s", damage, background ? " (beside the window)" : "")
                    << QString::fromLatin1(damage) << failure << background;
        }
    }

    void failedStartGivesAMessageAndNoLogin()
    {
        QFETCH(QString, damage);
        QFETCH(db::DbFailure, failure);
        QFETCH(bool, background);
        testing::ProgramFolder folder;
        const QString path = folder.databasePath();
        const QString dataFolder = QFileInfo(path).absolutePath();
        auto overwrite = [&](const QByteArray& bytes, qint64 at = 0, bool truncate = true) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite
                | (truncate ? QIODevice::Truncate : QIODevice::OpenModeFlag {})));
            f.seek(at);
            f.write(bytes);
        };
        if (damage == "missing") {
            QFile::remove(path);
        } else if (damage == "key") {
            qputenv("VARDELIO_DB_KEY", "another key");
        } else if (damage == "table") {
            folder.exec("DROP TABLE forms_templates");
        } else if (damage == "garbage") {
            overwrite(QByteArray(4096, 'x'));
        } else if (damage == "zeros") {
            overwrite(QByteArray(QFileInfo(path).size(), '\0'));
        } else if (damage == "truncated") {
            QFile::resize(path, 1500);
        } else if (damage == "truncated-1k") {
            QFile::resize(path, QFileInfo(path).size() - 1024);
        } else if (damage == "page") {
            // The page that holds the users table's rows, which a start reads.
            qint64 at = 0;
            {
                db::Database database;
                database.open(path, app::databaseKey());
                const qint64 page = database
                                        .query("SELECT rootpage FROM sqlite_master "
                                               "WHERE name = 'users'")
                                        .rows.first()
                                        .first()
                                        .toLongLong();
                QVERIFY(page > 1);
                at = (page - 1) * database.filePageSize() + 100;
            }
            overwrite(QByteArray(200, '\x55'), at, false);
        } else if (damage.startsWith("first page")) {
            // One byte of the first page after its salt (the file's first 16
            // bytes): in its encrypted data, or in the code at its end that
            // authenticates it. The key still opens every other page.
            const qint64 at = damage == "first page" ? 100 : db::Database::pageSize - 30;
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(at));
            const char byte = f.read(1).at(0);
            QVERIFY(f.seek(at));
            QCOMPARE(f.write(QByteArray(1, char(~byte))), 1);
        } else if (damage == "plain") {
            QFile::remove(path);
            db::Database plain;
            plain.open(path, QString(), db::Database::Opening::CreatingIfMissing);
            plain.exec("CREATE TABLE optionform (a)");
        } else if (damage == "readonly-file") {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        } else {
            QFile::setPermissions(dataFolder,
                QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        }
        const QByteArray before = digest(path);
        db::Session session(folder.path());
        if (background)
            session.beginStart();
        QString error;
        const bool started = session.start(&error);
        qunsetenv("VARDELIO_DB_KEY");
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(
                dataFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        });
        QVERIFY(!started);
        QVERIFY(!session.isStarted());
        QCOMPARE(session.startFailure(), std::optional<db::DbFailure>(failure));
        if (failure == db::DbFailure::Incomplete)
            QVERIFY(error.startsWith(QStringLiteral("قاعدة البيانات ناقصة")));
        else
            QVERIFY2(error.startsWith(db::failureMessage(failure)), qPrintable(error));
        // The engine's own English never reaches the user.
        QVERIFY2(
            !error.contains(QLatin1String("database"), Qt::CaseInsensitive), qPrintable(error));
        QVERIFY(!session.login(testing::kAdminName, testing::kAdminPassword));
        QCOMPARE(digest(path), before);
    }

    // Each kind of failure speaks for itself.
    void failureMessagesDiffer()
    {
        const QList<db::DbFailure> kinds { db::DbFailure::Missing, db::DbFailure::Busy,
            db::DbFailure::Damaged, db::DbFailure::ReadOnly, db::DbFailure::ReadOnlyFolder,
            db::DbFailure::DiskFull, db::DbFailure::CannotOpen, db::DbFailure::WrongKey,
            db::DbFailure::Replaced };
        QSet<QString> messages;
        for (const db::DbFailure kind : kinds)
            messages.insert(db::failureMessage(kind));
        QCOMPARE(messages.size(), kinds.size());
    }

    // Another program writing to the file holds its lock for a while: the
    // start waits for it, then opens; held past the wait, the start says the
    // database is busy (not that the key is wrong) and a later start succeeds.
    void busyDatabaseIsWaitedForThenToldApart()
    {
        testing::ProgramFolder folder;
        {
            testing::LockHolder writer(folder.databasePath(), 300);
            QVERIFY(writer.locked());
            db::Session session(folder.path());
            QString error;
            QVERIFY2(session.start(&error), qPrintable(error));
        }
        const int savedTimeout = db::Database::busyTimeoutMs();
        db::Database::setBusyTimeoutMs(100);
        const auto restore = qScopeGuard([&] { db::Database::setBusyTimeoutMs(savedTimeout); });
        db::Session session(folder.path());
        QString error;
        {
            testing::LockHolder writer(folder.databasePath(), 1000);
            QVERIFY(writer.locked());
            QVERIFY(!session.start(&error));
        }
        QCOMPARE(session.startFailure(), std::optional<db::DbFailure>(db::DbFailure::Busy));
        QVERIFY2(error.startsWith(db::failureMessage(db::DbFailure::Busy)), qPrintable(error));
        QVERIFY2(session.start(&error), qPrintable(error));
        QVERIFY(session.login(testing::kAdminName, testing::kAdminPassword));
    }

    // A statement that fails for a reason of the file tells that reason in
    // Arabic: here the file may not grow, as on a full disk.
    void fullDiskIsTold()
    {
        testing::ProgramFolder folder;
        db::Database database;
        database.open(folder.databasePath(), app::databaseKey());
        const int pages = database.query("PRAGMA page_count").rows.first().first().toInt();
        database.query(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
        try {
            database.begin();
            for (int i = 0; i < 200; ++i)
                database.exec("INSERT INTO student (id_nom, nam) VALUES (?, ?)",
                    { QString::number(i), QString(300, QChar(0x0639)) });
            QFAIL("the file grew past its limit");
        } catch (const db::DbError& e) {
            QCOMPARE(e.failure(), db::DbFailure::DiskFull);
            QCOMPARE(e.message(), db::failureMessage(db::DbFailure::DiskFull));
        }
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
