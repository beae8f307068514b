// Database repair: the compacted file keeps the data and the key and
// replaces the old one only when it is whole; a failure anywhere leaves the
// old file as it was. The window reopens the session, finds the user again,
// shows the sizes and announces success only after all of that worked.

#include "core/db/repair.h"
#include "core/users/rights.h"
#include "gui/app/main_window.h"
#include "gui/db/repair_window.h"
#include "gui/ui/message.h"
#include "gui/ui/progress_window.h"
#include "support/find_part.h"
#include "support/group_shared_folder.h"
#include "support/lock_holder.h"
#include "support/needs_root.h"
#include "support/program_folder.h"
#include "support/render_dir.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <optional>
#include <sys/stat.h>

namespace {

const QString kSuccess = QStringLiteral("تم اصلاح قاعدة البيانات بنجاح");

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Adds `count` students whose names are `repeats` times a line long.
void addStudents(const testing::ProgramFolder& folder, int count, int repeats)
{
    db::Database database;
    database.open(folder.databasePath(), app::databaseKey());
    database.begin();
    for (int i = 0; i < count; ++i) {
        database.exec(QStringLiteral("INSERT INTO student (id_nom, nam, s_class) VALUES (?, ?, ?)"),
            { QString::number(1000000000 + i),
                QStringLiteral("عبد الله محمد أحمد الشهري رقم %1 ").arg(i).repeated(repeats),
                QStringLiteral("الأول المتوسط") });
    }
    database.commit();
}

// Fills the database and deletes most of it again, so that it has room to shrink.
void makeRoomToShrink(const testing::ProgramFolder& folder)
{
    addStudents(folder, 1500, 4);
    folder.exec(
        QStringLiteral("DELETE FROM student WHERE id_nom >= ?"), { QStringLiteral("1000000100") });
}

// Fills the database with rows longer than a page, so that most of its pages
// hold the rest of a row: pages that counting the rows does not read, but
// copying them does.
void fillPages(const testing::ProgramFolder& folder)
{
    addStudents(folder, 100, 200);
}

// Overwrites part of a page in the middle of the file, as a failing disk
// would: the file still opens, but that page cannot be read.
void damageMiddlePage(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 pages = file.size() / db::Database::pageSize;
    QVERIFY(pages > 8);
    QVERIFY(file.seek(pages / 2 * db::Database::pageSize + 1000));
    QCOMPARE(file.write(QByteArray(64, char(0xA5))), 64);
}

// A message in Arabic only: no word of the system's (Latin letters) once the
// paths it names are left out.
bool arabicOnly(QString message, const QStringList& paths)
{
    for (const QString& path : paths)
        message.remove(QChar(0x2066) + path + QChar(0x2069));
    return !message.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")));
}

} // namespace

class TestRepair : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sizeUnits_data();
    void sizeUnits();
    void compactsKeepingDataAndKey();
    void olderPageSizeOpensAndIsRewritten();
    void staleWorkFileIsReplaced();
    void unwritableWorkFileLeavesOldFile();
    void brokenCopyLeavesOldFile();
    void failureIsToldInArabic_data();
    void failureIsToldInArabic();
    void keepsFileMode_data();
    void keepsFileMode();
    void keepsOwnerAndGroup_data();
    void keepsOwnerAndGroup();
    void waitsForAnotherWriter();
    void windowSaysABusyRepairDidNotStart_data();
    void windowSaysABusyRepairDidNotStart();
    void openedFromMainWindow();
    void clockWaitsForTheRepair();
    void windowRepairs();
    void windowRefusesWithoutRight();
    void windowReportsFailure();
    void windowTellsADamagedFile();
    void windowEndsWhenUserIsGone();
};

void TestRepair::initTestCase()
{
    app::setupApplication(*qApp);
}

void TestRepair::sizeUnits_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("shown");

    QTest::newRow("fraction dropped") << qint64(1234567) << qint64(123) << "1230 ك.ب";
    QTest::newRow("rounded up to a whole before dropping")
        << qint64(1239960) << qint64(124) << "1240 ك.ب";
    QTest::newRow("just below the rounding") << qint64(1239949) << qint64(123) << "1230 ك.ب";
    QTest::newRow("tie to even") << qint64(1239950) << qint64(124) << "1240 ك.ب";
    QTest::newRow("empty") << qint64(0) << qint64(0) << "0 ك.ب";
    QTest::newRow("grown: a negative difference") << qint64(-20000) << qint64(-2) << "-20 ك.ب";
}

void TestRepair::sizeUnits()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, units);
    QFETCH(QString, shown);
    QCOMPARE(db::DatabaseRepair::sizeUnits(bytes), units);
    QCOMPARE(db::DatabaseRepair::sizeText(units), shown);
}

void TestRepair::compactsKeepingDataAndKey()
{
    testing::ProgramFolder folder;
    makeRoomToShrink(folder);
    const qint64 before = QFileInfo(folder.databasePath()).size();

    db::DatabaseRepair repair(folder.databasePath(), app::databaseKey());
    const auto result = repair.run();
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.bytesBefore, before);
    QCOMPARE(result.bytesAfter, QFileInfo(folder.databasePath()).size());
    QVERIFY(result.bytesAfter < before / 2);
    QVERIFY(!QFileInfo::exists(repair.workPath()));

    // Still encrypted: no plain SQLite header, and a wrong key is refused.
    QFile raw(folder.databasePath());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(!raw.read(16).startsWith("SQLite format 3"));
    db::Database wrong;
    QVERIFY_THROWS_EXCEPTION(
        db::DbError, wrong.open(folder.databasePath(), QStringLiteral("not-the-key")));

    db::Database database;
    database.open(folder.databasePath(), app::databaseKey());
    const auto students
        = database.query(QStringLiteral("SELECT count(*), min(nam) FROM student WHERE s_class = ?"),
            { QStringLiteral("الأول المتوسط") });
    QCOMPARE(students.rows.first().at(0).toInt(), 100);
    QVERIFY(students.rows.first().at(1).toString().startsWith(QStringLiteral("عبد الله محمد")));
    const auto admin = database.query(QStringLiteral("SELECT user_nam FROM users"));
    QCOMPARE(admin.rows.size(), 1);
    QCOMPARE(admin.rows.first().first().toString(), testing::kAdminName);
    // The schema came across: new rows still number on from the old ones.
    database.exec(QStringLiteral("INSERT INTO users (user_nam, user_cod) VALUES (?, ?)"),
        { QStringLiteral("x"), QStringLiteral("x") });
    QCOMPARE(database.lastInsertRowId(), 2);
}

// Databases written before pages grew to 4 KiB keep working as they are, a
// wrong key on them is still told as such, and a repair rewrites them in the
// new page size with everything they held.
void TestRepair::olderPageSizeOpensAndIsRewritten()
{
    testing::ProgramFolder folder;
    makeRoomToShrink(folder);
    const QString path = folder.databasePath();
    const QString older = folder.file(QStringLiteral("data_folder/older.db"));
    // The connection attaches files but does not create them.
    QVERIFY(QFile(older).open(QIODevice::WriteOnly));
    {
        db::Database database;
        database.open(path, app::databaseKey());
        QCOMPARE(database.filePageSize(), db::Database::pageSize);
        database.exec(
            QStringLiteral("ATTACH DATABASE ? AS o KEY ?"), { older, app::databaseKey() });
        database.exec(
            QStringLiteral("PRAGMA o.cipher_page_size = %1").arg(db::Database::oldPageSize));
        database.query(QStringLiteral("SELECT sqlcipher_export('o')"));
        database.exec(QStringLiteral("DETACH DATABASE o"));
    }
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(older, path));
    // A length that is no whole number of 4 KiB pages would not test the
    // retry in the old size: the file grows a page at a time until it is.
    for (int i = 0; i < 16 && QFileInfo(path).size() % db::Database::pageSize != 0; ++i) {
        db::Database database;
        database.open(path, app::databaseKey());
        database.exec(QStringLiteral("INSERT INTO subjects (subject_nam) VALUES (?)"),
            { QStringLiteral("مادة تملأ صفحة جديدة").repeated(20) });
    }
    QCOMPARE(QFileInfo(path).size() % db::Database::pageSize, 0);

    {
        db::Database database;
        database.open(path, app::databaseKey());
        QCOMPARE(database.filePageSize(), db::Database::oldPageSize);
        QCOMPARE(database.query(QStringLiteral("SELECT count(*) FROM student"))
                     .rows.first()
                     .first()
                     .toInt(),
            100);
        database.exec(QStringLiteral("INSERT INTO teacher (id_nom, nam) VALUES ('1', 'معلم')"));
    }
    try {
        db::Database wrong;
        wrong.open(path, QStringLiteral("not-the-key"));
        QFAIL("a wrong key opened the file");
    } catch (const db::DbError& error) {
        QCOMPARE(error.failure(), db::DbFailure::WrongKey);
    }
    {
        // A byte damaged in the first page, after its salt, is told as damage:
        // the key opens the pages after it.
        const QString damaged = folder.file(QStringLiteral("data_folder/damaged.db"));
        QVERIFY(QFile::copy(path, damaged));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(200));
        const char byte = file.read(1).at(0);
        QVERIFY(file.seek(200));
        QCOMPARE(file.write(QByteArray(1, char(~byte))), 1);
        file.close();
        try {
            db::Database database;
            database.open(damaged, app::databaseKey());
            QFAIL("a damaged file opened");
        } catch (const db::DbError& error) {
            QCOMPARE(error.failure(), db::DbFailure::Damaged);
        }
        QVERIFY(QFile::remove(damaged));
    }
    {
        db::Session session(folder.path());
        QVERIFY(session.start());
        QVERIFY(session.login(testing::kAdminName, testing::kAdminPassword));
    }

    db::DatabaseRepair repair(path, app::databaseKey());
    const auto result = repair.run();
    QVERIFY2(result.ok, qPrintable(result.error));
    db::Database database;
    database.open(path, app::databaseKey());
    QCOMPARE(database.filePageSize(), db::Database::pageSize);
    QCOMPARE(
        database.query(QStringLiteral("SELECT count(*) FROM student")).rows.first().first().toInt(),
        100);
    QCOMPARE(database.query(QStringLiteral("SELECT nam FROM teacher")).rows.first().first(),
        QVariant(QStringLiteral("معلم")));
}

void TestRepair::staleWorkFileIsReplaced()
{
    testing::ProgramFolder folder;
    db::DatabaseRepair repair(folder.databasePath(), app::databaseKey());
    QFile stale(repair.workPath());
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("left over from an earlier run");
    stale.close();
    const auto result = repair.run();
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(!QFileInfo::exists(repair.workPath()));
    db::Database database;
    database.open(folder.databasePath(), app::databaseKey());
    QCOMPARE(
        database.query(QStringLiteral("SELECT count(*) FROM users")).rows.first().first().toInt(),
        1);
}

void TestRepair::unwritableWorkFileLeavesOldFile()
{
    testing::ProgramFolder folder;
    makeRoomToShrink(folder);
    const QByteArray original = fileHash(folder.databasePath());
    db::DatabaseRepair repair(folder.databasePath(), app::databaseKey());
    // Something the export cannot write to stands where the work file goes.
    QVERIFY(QDir().mkpath(repair.workPath()));
    const auto result = repair.run();
    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
    QCOMPARE(fileHash(folder.databasePath()), original);
    QVERIFY(QFileInfo(repair.workPath()).isDir());
}

void TestRepair::brokenCopyLeavesOldFile()
{
    testing::ProgramFolder folder;
    makeRoomToShrink(folder);
    const QByteArray original = fileHash(folder.databasePath());
    db::DatabaseRepair repair(folder.databasePath(), app::databaseKey());
    repair.afterExport = [](const QString& work) {
        // The copy is cut short, as by a full disk.
        QFile f(work);
        QVERIFY(f.resize(f.size() / 2));
    };
    const auto result = repair.run();
    QVERIFY(!result.ok);
    QCOMPARE(fileHash(folder.databasePath()), original);
    QVERIFY(!QFileInfo::exists(repair.workPath()));
}

void TestRepair::failureIsToldInArabic_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("started");
    QTest::newRow("read-only data folder")
        << "read-only folder" << db::failureMessage(db::DbFailure::ReadOnlyFolder) << false;
    QTest::newRow("another program holds the file")
        << "held" << db::failureMessage(db::DbFailure::Busy) << false;
    QTest::newRow("a page the disk lost")
        << "damaged page" << db::failureMessage(db::DbFailure::Damaged) << true;
}

// The repair says in Arabic what stood in its way, never in the system's or
// the database engine's words ("Permission denied", "database disk image is
// malformed"), and whether it got as far as starting; it leaves the file as
// it was.
void TestRepair::failureIsToldInArabic()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    QFETCH(bool, started);
    testing::ProgramFolder folder;
    fillPages(folder);
    const QString dataFolder = folder.file(QStringLiteral("data_folder"));
    if (damage == QLatin1String("damaged page"))
        damageMiddlePage(folder.databasePath());
    const QByteArray original = fileHash(folder.databasePath());
    const QFile::Permissions permissions = QFile::permissions(dataFolder);
    if (damage == QLatin1String("read-only folder"))
        QVERIFY(QFile::setPermissions(dataFolder, QFile::ReadOwner | QFile::ExeOwner));
    const auto restore = qScopeGuard([&] { QFile::setPermissions(dataFolder, permissions); });
    const int savedTimeout = db::Database::busyTimeoutMs();
    db::Database::setBusyTimeoutMs(150);
    const auto restoreTimeout = qScopeGuard([&] { db::Database::setBusyTimeoutMs(savedTimeout); });
    std::optional<testing::LockHolder> writer;
    if (damage == QLatin1String("held")) {
        writer.emplace(folder.databasePath(), 1500);
        QVERIFY(writer->locked());
    }

    db::DatabaseRepair repair(folder.databasePath(), app::databaseKey());
    const auto result = repair.run();
    QVERIFY(!result.ok);
    QCOMPARE(result.started, started);
    QVERIFY2(result.error.startsWith(message), qPrintable(result.error));
    QVERIFY2(
        arabicOnly(result.error, { dataFolder, folder.databasePath() }), qPrintable(result.error));
    writer.reset();
    QCOMPARE(fileHash(folder.databasePath()), original);
    QVERIFY(!QFileInfo::exists(repair.workPath()));
}

void TestRepair::keepsFileMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("owner only") << 0600;
    QTest::newRow("owner and group read") << 0640;
    QTest::newRow("everyone reads") << 0644;
}

// The compacted file is readable by exactly the accounts the old one was.
void TestRepair::keepsFileMode()
{
    QFETCH(int, mode);
    testing::ProgramFolder folder;
    makeRoomToShrink(folder);
    const QByteArray path = QFile::encodeName(folder.databasePath());
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    db::DatabaseRepair repair(folder.databasePath(), app::databaseKey());
    const auto result = repair.run();
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(result.bytesAfter < result.bytesBefore);
    struct stat after
    {
    };
    QCOMPARE(::stat(path.constData(), &after), 0);
    QCOMPARE(int(after.st_mode & 07777), mode);
}

void TestRepair::keepsOwnerAndGroup_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<QString>("groupName"); // of the folder and the database
    QTest::addColumn<QString>("databaseGroupName"); // empty: the folder's
    QTest::addColumn<int>("databaseMode");
    QTest::addColumn<int>("databaseOwner"); // -1: the test's own account

    QTest::newRow("folder shared through a group") << 02770 << "users"
                                                   << "" << 0660 << -1;
    // Without the setgid bit the system gives a new file its maker's group.
    QTest::newRow("shared folder without its setgid bit") << 0770 << "users"
                                                          << "" << 0660 << -1;
    QTest::newRow("database of another group than its folder's") << 02770 << "users"
                                                                 << "staff" << 0640 << -1;
    // The administrator repairing another account's database leaves it that
    // account's.
    QTest::newRow("database of another account") << 02770 << "users"
                                                 << "" << 0660 << 41001;
}

// In a data folder several accounts share, the compacted file is theirs as
// the old one was: the same owner, group and mode, whoever repairs it.
void TestRepair::keepsOwnerAndGroup()
{
    QFETCH(int, folderMode);
    QFETCH(QString, groupName);
    QFETCH(QString, databaseGroupName);
    QFETCH(int, databaseMode);
    QFETCH(int, databaseOwner);
    const auto group = testing::otherGroup(groupName.toLatin1().constData());
    const auto databaseGroup = databaseGroupName.isEmpty()
        ? group
        : testing::otherGroup(databaseGroupName.toLatin1().constData());
    if (!group || !databaseGroup)
        SKIP_OR_FAIL_IN_CI(
            "Only the system's administrator may give a file the groups of this case");
    testing::ProgramFolder folder;
    makeRoomToShrink(folder);
    QVERIFY(testing::setGroupAndMode(
        folder.file(QStringLiteral("data_folder")), *group, mode_t(folderMode)));
    QVERIFY(testing::setGroupAndMode(folder.databasePath(), *databaseGroup, mode_t(databaseMode)));
    const uid_t owner = databaseOwner < 0 ? ::geteuid() : uid_t(databaseOwner);
    QCOMPARE(::chown(QFile::encodeName(folder.databasePath()).constData(), owner, gid_t(-1)), 0);

    db::DatabaseRepair repair(folder.databasePath(), app::databaseKey());
    const auto result = repair.run();

    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(result.bytesAfter < result.bytesBefore);
    const auto after = testing::ownershipOf(folder.databasePath());
    QVERIFY(after);
    QVERIFY2(after->owner == owner && after->group == *databaseGroup
            && after->mode == mode_t(databaseMode),
        qPrintable(testing::described(*after)));
}

// Another program writing when the repair starts: the repair waits for it
// and then compacts, losing none of its rows.
void TestRepair::waitsForAnotherWriter()
{
    testing::ProgramFolder folder;
    makeRoomToShrink(folder);
    db::DatabaseRepair repair(folder.databasePath(), app::databaseKey());
    db::DatabaseRepair::Result result;
    {
        testing::LockHolder writer(folder.databasePath(), 300);
        QVERIFY(writer.locked());
        result = repair.run();
    }
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(result.bytesAfter < result.bytesBefore);
    db::Database database;
    database.open(folder.databasePath(), app::databaseKey());
    QCOMPARE(
        database.query(QStringLiteral("SELECT count(*) FROM student")).rows.first().first().toInt(),
        100);
}

void TestRepair::windowSaysABusyRepairDidNotStart_data()
{
    QTest::addColumn<bool>("heldBefore");
    QTest::newRow("held when the repair is asked") << true;
    QTest::newRow("taken as the session closes") << false;
}

// Another program holds the file longer than the repair waits: the window
// says the repair could not start and the file was left as it was, never
// that a reopening "after the repair" failed. Held from the start, the
// session is not even closed; taken as it closes, the reopening is offered
// again until the other program is done, instead of ending the program or
// calling the key wrong.
void TestRepair::windowSaysABusyRepairDidNotStart()
{
    QFETCH(bool, heldBefore);
    testing::ProgramFolder folder;
    makeRoomToShrink(folder);
    const int savedTimeout = db::Database::busyTimeoutMs();
    db::Database::setBusyTimeoutMs(150);
    const auto restore = qScopeGuard([&] { db::Database::setBusyTimeoutMs(savedTimeout); });
    auto session = folder.session();
    ui::MessageHook hook; // answers Yes: try again
    auto* main = session->windows().load<app::MainWindow>();
    testing::part<QTimer>(*main, "clockTimer")->start();
    auto* w = session->windows().load<db::RepairWindow>();
    QSignalSpy exit(w, &db::RepairWindow::exitRequested);
    QSignalSpy closing(w, &db::RepairWindow::databaseClosing);
    const QByteArray original = fileHash(folder.databasePath());
    std::optional<testing::LockHolder> writer;
    if (heldBefore) {
        writer.emplace(folder.databasePath(), 1200);
        QVERIFY(writer->locked());
    } else {
        connect(w, &db::RepairWindow::databaseClosing, this, [&] {
            writer.emplace(folder.databasePath(), 1200);
            QVERIFY(writer->locked());
        });
    }
    w->repair();
    writer.reset();

    const QString notStarted = QStringLiteral("تعذر بدء إصلاح قاعدة البيانات، وبقيت كما كانت.\n")
        + db::failureMessage(db::DbFailure::Busy);
    QCOMPARE(hook.last(), notStarted);
    QCOMPARE(hook.shown().last().style, ui::MsgStyle::Ok);
    if (heldBefore) {
        QCOMPARE(hook.shown().size(), 1);
        QCOMPARE(closing.count(), 0);
    } else {
        QVERIFY(hook.shown().size() >= 2);
        const ui::ShownMessage retry = hook.shown().first();
        QCOMPARE(retry.style, ui::MsgStyle::YesNo);
        QVERIFY2(retry.text.startsWith(notStarted), qPrintable(retry.text));
        QVERIFY(retry.text.endsWith(QStringLiteral("هل تريد إعادة المحاولة؟")));
    }
    for (const QString& text : hook.texts())
        QVERIFY2(!text.contains(QStringLiteral("بعد الإصلاح")), qPrintable(text));
    QCOMPARE(exit.count(), 0);
    QCOMPARE(fileHash(folder.databasePath()), original);
    QVERIFY(!QFileInfo::exists(QFileInfo(folder.databasePath()).dir().filePath("Temp.db")));
    QVERIFY(session->isStarted());
    QCOMPARE(session->userRow().recordCount(), 1);
    QCOMPARE(session->user().name, testing::kAdminName);
    QVERIFY(testing::part<QTimer>(*main, "clockTimer")->isActive());
    QVERIFY(testing::part<QLabel>(*w, "sizeBeforeLabel")->text().isEmpty());
    if (!heldBefore) {
        const auto box = ui::buildMessageBox(
            hook.shown().first().text, hook.shown().first().style, ui::messageTitle(), nullptr);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QVERIFY(testing::saveRender(box.get(), QStringLiteral("repair-did-not-start")));
    }
}

void TestRepair::openedFromMainWindow()
{
    testing::ProgramFolder folder;
    auto session = folder.session();
    auto* main = session->windows().load<app::MainWindow>();
    main->show();
    testing::part<QAction>(*main, "repairAction")->trigger();
    auto* w = session->windows().find<db::RepairWindow>();
    QVERIFY(w);
    QVERIFY(testing::part<QWidget>(*w, "repairFrame")->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("اصلاح قاعدة البيانات"));
    QVERIFY(!main->isVisible());
    // Its close box brings the main window back.
    w->close();
    QVERIFY(main->isVisible());
}

// Opened from the main window, the repair stops the clock (which reads the
// database) while the file is replaced and starts it again afterwards.
void TestRepair::clockWaitsForTheRepair()
{
    testing::ProgramFolder folder;
    makeRoomToShrink(folder);
    auto session = folder.session();
    ui::MessageHook hook;
    auto* main = session->windows().load<app::MainWindow>();
    main->show();
    testing::part<QTimer>(*main, "clockTimer")->start();
    testing::part<QAction>(*main, "repairAction")->trigger();
    auto* w = session->windows().find<db::RepairWindow>();
    QVERIFY(w);
    QList<bool> clockRunning;
    connect(w, &db::RepairWindow::databaseClosing, this,
        [&] { clockRunning << testing::part<QTimer>(*main, "clockTimer")->isActive(); });
    connect(w, &db::RepairWindow::databaseReopened, this,
        [&] { clockRunning << testing::part<QTimer>(*main, "clockTimer")->isActive(); });
    QTest::mouseClick(testing::part<QPushButton>(*w, "repairButton"), Qt::LeftButton);
    QCOMPARE(clockRunning, (QList<bool> { false, true }));
}

void TestRepair::windowRepairs()
{
    testing::ProgramFolder folder;
    makeRoomToShrink(folder);
    auto session = folder.session();
    ui::MessageHook hook;
    auto* main = session->windows().load<app::MainWindow>();
    QVERIFY(main);
    testing::part<QTimer>(*main, "clockTimer")->start();
    auto* w = session->windows().load<db::RepairWindow>();
    w->show();
    w->showRepairFrame();
    QVERIFY(testing::part<QWidget>(*w, "repairFrame")->isVisible());
    QVERIFY(testing::part<QLabel>(*w, "sizeBeforeLabel")->text().isEmpty());
    const qint64 before = QFileInfo(folder.databasePath()).size();

    QTest::mouseClick(testing::part<QPushButton>(*w, "repairButton"), Qt::LeftButton);
    const qint64 after = QFileInfo(folder.databasePath()).size();
    QVERIFY(after < before);
    QCOMPARE(testing::part<QLabel>(*w, "sizeBeforeLabel")->text(),
        db::DatabaseRepair::sizeText(db::DatabaseRepair::sizeUnits(before)));
    QCOMPARE(testing::part<QLabel>(*w, "sizeAfterLabel")->text(),
        db::DatabaseRepair::sizeText(db::DatabaseRepair::sizeUnits(after)));
    QCOMPARE(testing::part<QLabel>(*w, "sizeSavedLabel")->text(),
        db::DatabaseRepair::sizeText(
            db::DatabaseRepair::sizeUnits(before) - db::DatabaseRepair::sizeUnits(after)));
    // The session works on the new file, with the same user.
    QVERIFY(session->isStarted());
    QCOMPARE(session->userRow().recordCount(), 1);
    QCOMPARE(session->user().name, testing::kAdminName);
    QCOMPARE(session->settings().stage.word(), QStringLiteral("متوسط"));
    QVERIFY(testing::part<QTimer>(*main, "clockTimer")->isActive());

    // The bar fills on its own; the success message comes at its end.
    ui::ProgressWindow* progress = ui::ProgressWindow::instance(session->windows());
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->windowTitle(), QStringLiteral("جاري  اصلاح قاعدة البيانات ..."));
    QVERIFY(!w->isEnabled());
    QVERIFY(hook.shown().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!progress->isVisible(), 20000);
    QCOMPARE(testing::part<QProgressBar>(*progress, "bar")->value(),
        int(db::DatabaseRepair::sizeUnits(before)));
    QCOMPARE(hook.texts(), QStringList { kSuccess });
    QCOMPARE(hook.shown().first().style, ui::MsgStyle::Ok);
    QVERIFY(w->isEnabled());
    QVERIFY(testing::saveRender(w, QStringLiteral("repair")));
}

void TestRepair::windowRefusesWithoutRight()
{
    testing::ProgramFolder folder;
    folder.exec(QStringLiteral("UPDATE users SET Right_2 = 0"));
    auto session = folder.session();
    ui::MessageHook hook;
    auto* main = session->windows().load<app::MainWindow>();
    testing::part<QTimer>(*main, "clockTimer")->start();
    const QByteArray original = fileHash(folder.databasePath());
    auto* w = session->windows().load<db::RepairWindow>();
    w->repair();
    QCOMPARE(hook.texts(), QStringList { users::Refusal::Repair });
    QCOMPARE(hook.shown().first().style, ui::MsgStyle::PlainOk);
    QVERIFY(testing::part<QTimer>(*main, "clockTimer")->isActive());
    QCOMPARE(fileHash(folder.databasePath()), original);
}

void TestRepair::windowReportsFailure()
{
    testing::ProgramFolder folder;
    auto session = folder.session();
    ui::MessageHook hook;
    auto* main = session->windows().load<app::MainWindow>();
    testing::part<QTimer>(*main, "clockTimer")->start();
    const QByteArray original = fileHash(folder.databasePath());
    QVERIFY(QDir().mkpath(folder.file(QStringLiteral("data_folder/Temp.db"))));
    auto* w = session->windows().load<db::RepairWindow>();
    w->repair();
    QCOMPARE(hook.shown().size(), 1);
    // The work file's place is taken: the repair did not get as far as starting.
    QVERIFY2(
        hook.last().startsWith(QStringLiteral("تعذر بدء إصلاح قاعدة البيانات، وبقيت كما كانت.")),
        qPrintable(hook.last()));
    QVERIFY(testing::part<QLabel>(*w, "sizeBeforeLabel")->text().isEmpty());
    QCOMPARE(fileHash(folder.databasePath()), original);
    // Back at work on the old file.
    QVERIFY(session->isStarted());
    QCOMPARE(session->userRow().recordCount(), 1);
    QVERIFY(testing::part<QTimer>(*main, "clockTimer")->isActive());
    QVERIFY(w->isEnabled());
    QTest::qWait(50);
    QVERIFY(!hook.texts().contains(kSuccess));
}

// A page of the file is lost while the program runs: the repair stops and
// says in Arabic that the file is damaged and was left as it was; the file
// cannot be opened again, so the program ends.
void TestRepair::windowTellsADamagedFile()
{
    testing::ProgramFolder folder;
    fillPages(folder);
    auto session = folder.session();
    QVERIFY(session->isStarted());
    damageMiddlePage(folder.databasePath());
    ui::MessageHook hook;
    const QByteArray original = fileHash(folder.databasePath());
    auto* w = session->windows().load<db::RepairWindow>();
    QSignalSpy exit(w, &db::RepairWindow::exitRequested);
    w->repair();
    const QString damaged = db::failureMessage(db::DbFailure::Damaged);
    QCOMPARE(hook.texts().size(), 1);
    QVERIFY2(hook.last().startsWith(
                 QStringLiteral("لم يتم اصلاح قاعدة البيانات، وبقيت كما كانت.\n") + damaged),
        qPrintable(hook.last()));
    QVERIFY(hook.last().endsWith(QStringLiteral("يجب الخروج من البرنامج")));
    QVERIFY2(arabicOnly(hook.last(), {}), qPrintable(hook.last()));
    const auto box = ui::buildMessageBox(
        hook.last(), hook.shown().last().style, QStringLiteral("سنبراق"), nullptr);
    box->adjustSize();
    QVERIFY(testing::saveRender(box.get(), QStringLiteral("repair-damaged-file")));
    QCOMPARE(exit.count(), 1);
    QCOMPARE(fileHash(folder.databasePath()), original);
    QVERIFY(!QFileInfo::exists(QFileInfo(folder.databasePath()).dir().filePath("Temp.db")));
}

void TestRepair::windowEndsWhenUserIsGone()
{
    testing::ProgramFolder folder;
    auto session = folder.session();
    ui::MessageHook hook;
    // Another program removed the user's row while he was working.
    folder.exec(QStringLiteral("DELETE FROM users"));
    auto* w = session->windows().load<db::RepairWindow>();
    QSignalSpy exit(w, &db::RepairWindow::exitRequested);
    w->repair();
    QCOMPARE(hook.texts(), QStringList { QStringLiteral("يجب الخروج من البرنامج") });
    QCOMPARE(exit.count(), 1);
    QTest::qWait(50);
    QVERIFY(!hook.texts().contains(kSuccess));
}

QTEST_MAIN(TestRepair)
#include "tst_repair.moc"
