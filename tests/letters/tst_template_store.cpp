// The template store leaves nothing half-done: what an addition cut short
// leaves in the data folder is removed when the program starts, and nothing
// else is: a stored copy stays even when the database at hand has no row for
// it, as after a database was put back from a backup. Another program's
// writes to the same file cannot get between a step's checks and its write.
// A stored copy is the school's: in a data folder several accounts share
// through a group it takes the folder's group and the group's rights.

#include "core/db/row_gone.h"
#include "core/letters/template_store.h"
#include "core/platform/docx/template_fill.h"
#include "support/group_shared_folder.h"
#include "support/program_folder.h"
#include "support/program_start.h"
#include "support/word_template.h"
#include "support/write_in_between.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kNotices = QStringLiteral("إشعار تأخر");

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList dataFiles(const testing::ProgramFolder& folder)
{
    return QDir(folder.file(QStringLiteral("data_folder")))
        .entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList stamps(const testing::ProgramFolder& folder)
{
    db::Database database;
    database.open(folder.databasePath(), app::databaseKey());
    QStringList found;
    for (const auto& row :
        database.query(QStringLiteral("select code_template from forms_templates")).rows)
        found << row.value(0).toString();
    return found;
}

} // namespace

class TestTemplateStore : public QObject
{
    Q_OBJECT

private slots:
    void leftoversClearedAtStart_data();
    void leftoversClearedAtStart();
    void killedWhileStoringLeavesNothingAfterTheNextStart();
    void restoredDatabaseKeepsLaterTemplates();
    void removeOfATemplateGoneMeanwhile();
    void stampCannotBeTakenBetweenTestAndWrite();
    void storedCopyTakesTheFolderSharing_data();
    void storedCopyTakesTheFolderSharing();
};

void TestTemplateStore::leftoversClearedAtStart_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("hasRow"); // a row with the file's stamp
    QTest::addColumn<bool>("kept");

    QTest::newRow("copy still under its passing name")
        << "2024-01-02-03-04-05.dotx.part" << false << false;
    QTest::newRow("passing name of a stamp that has its row")
        << "2024-01-02-03-04-05.dotx.part" << true << false;
    // A database put back from a backup lacks the rows of later templates.
    QTest::newRow("copy without a row") << "2024-01-02-03-04-05.dotx" << false << true;
    QTest::newRow("second copy of a second without a row")
        << "2024-01-02-03-04-05-2.dotx" << false << true;
    QTest::newRow("stored template with its row") << "2024-01-02-03-04-05.dotx" << true << true;
    QTest::newRow("second stored template of a second")
        << "2024-01-02-03-04-05-3.dotx" << true << true;
    QTest::newRow("document copy without a row") << "2024-01-02-03-04-05.docx" << false << true;
    QTest::newRow("document copy under its passing name")
        << "2024-01-02-03-04-05-2.docx.part" << true << false;
    QTest::newRow("stored document with its row") << "2024-01-02-03-04-05.docx" << true << true;
    QTest::newRow("older .dot copy without a row") << "2024-01-02-03-04-05.dot" << false << true;
    QTest::newRow("older .doc copy without a row") << "2024-01-02-03-04-05.doc" << false << true;
    QTest::newRow("a file of the user's") << "notes.dotx" << false << true;
    QTest::newRow("a name near the store's") << "copy of 2024-01-02-03-04-05.dotx" << false << true;
    QTest::newRow("the logo") << "shear.gif" << false << true;
}

void TestTemplateStore::leftoversClearedAtStart()
{
    QFETCH(QString, fileName);
    QFETCH(bool, hasRow);
    QFETCH(bool, kept);
    testing::ProgramFolder folder;
    writeFile(folder.file(QStringLiteral("data_folder/") + fileName), "PK\x03\x04 leftover");
    const QString stamp = fileName.section(QLatin1Char('.'), 0, 0);
    if (hasRow)
        folder.exec(QStringLiteral("insert into forms_templates (kind_template, nam_template, "
                                   "typ_template, code_template) values (?, ?, ?, ?)"),
            { kNotices, QStringLiteral("إشعار"), QStringLiteral(".dotx"), stamp });
    // A template stored the ordinary way stays whatever else happens.
    testing::WordTemplate word;
    word.body = testing::paragraph(testing::run(QStringLiteral("%الاسم%")));
    const QString source = word.save(folder.path(), QStringLiteral("letter.dotx"));
    QString stored;
    {
        auto session = folder.session(false);
        letters::TemplateStore store(*session);
        stored = QFileInfo(store.storedPath(store.add(
                               kNotices, source, QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9)))))
                     .fileName();
    }
    const QStringList before = dataFiles(folder);
    QVERIFY(before.contains(fileName));

    testing::startProgram(folder);

    QStringList expected = before;
    if (!kept)
        expected.removeOne(fileName);
    QCOMPARE(dataFiles(folder), expected);
    QVERIFY(dataFiles(folder).contains(stored));
    QVERIFY(dataFiles(folder).contains(QStringLiteral("vardelio.db")));
    QCOMPARE(stamps(folder).size(), hasRow ? 2 : 1);
}

void TestTemplateStore::killedWhileStoringLeavesNothingAfterTheNextStart()
{
    // A template of a few MB that does not pack, so that writing it takes a
    // while and the kill lands at any point of an addition.
    QByteArray noise(3 << 20, Qt::Uninitialized);
    quint32 state = 12345;
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = char('a' + (state >> 16) % 26);
    }
    testing::WordTemplate word;
    word.body = testing::paragraph(
        testing::run(QStringLiteral("%الاسم% ") + QString::fromLatin1(noise.left(1 << 20))));
    word.ownPicturePng = noise;
    testing::ProgramFolder folder;
    const QString source = word.save(folder.path(), QStringLiteral("letter.dotx"));
    QVERIFY(!source.isEmpty());
    static const QRegularExpression storeName(QStringLiteral("^\\d{4}(-\\d+)+\\.dotx(\\.part)?$"));

    // Opening the session takes the child some 60 ms; an addition some 20.
    int kills = 0;
    for (int delayMs : { 60, 70, 80, 95, 110, 130, 160 }) {
        const pid_t child = fork();
        if (child == 0) {
            auto session = folder.session(false);
            letters::TemplateStore store(*session);
            for (;;)
                store.add(kNotices, source);
        }
        QVERIFY(child > 0);
        QTest::qSleep(delayMs);
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));

        testing::startProgram(folder);

        // Every row has its copy and no copy is left under its passing name.
        // A kill between the copy and its row leaves a whole copy without a
        // row, which stays: at most one more with each kill.
        QStringList copies;
        for (const QString& file : dataFiles(folder)) {
            if (storeName.match(file).hasMatch())
                copies << file;
        }
        QStringList expected;
        for (const QString& stamp : stamps(folder))
            expected << stamp + QStringLiteral(".dotx");
        for (const QString& copy : copies)
            QVERIFY2(!copy.endsWith(QLatin1String(".part")), qPrintable(copy));
        for (const QString& stored : expected)
            QVERIFY2(copies.contains(stored), qPrintable(stored));
        ++kills;
        QVERIFY(copies.size() - expected.size() <= kills);
    }
}

// A school puts last month's database back, starts the program once, then
// puts the newer database back: the template added in between is still
// there, and letters are filled from it.
void TestTemplateStore::restoredDatabaseKeepsLaterTemplates()
{
    testing::ProgramFolder folder;
    const QString older = folder.file(QStringLiteral("older.db"));
    const QString newer = folder.file(QStringLiteral("newer.db"));
    QVERIFY(QFile::copy(folder.databasePath(), older));
    testing::WordTemplate word;
    word.body = testing::paragraph(testing::run(QStringLiteral("السيد %الاسم% المحترم")));
    const QString source = word.save(folder.path(), QStringLiteral("إشعار.dotx"));
    letters::StoredTemplate added;
    {
        auto session = folder.session(false);
        added = letters::TemplateStore(*session).add(kNotices, source);
    }
    QVERIFY(QFile::copy(folder.databasePath(), newer));
    // The letters come from the stored copy, not from the file chosen then.
    QVERIFY(QFile::remove(source));
    const QString copy = added.stamp + added.extension;
    auto putBack = [&](const QString& database) {
        QVERIFY(QFile::remove(folder.databasePath()));
        QVERIFY(QFile::copy(database, folder.databasePath()));
    };

    putBack(older);
    testing::startProgram(folder);
    QCOMPARE(stamps(folder), QStringList());
    QVERIFY(dataFiles(folder).contains(copy));

    putBack(newer);
    testing::startProgram(folder);
    auto session = folder.session(false);
    letters::TemplateStore store(*session);
    const QList<letters::StoredTemplate> listed = store.list(kNotices);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed[0].stamp, added.stamp);
    const QByteArray letter
        = platform::docx::TemplateFill::load(store.storedPath(listed[0]))
              .fill({ platform::docx::Replacement::text(
                  QStringLiteral("%الاسم%"), QStringLiteral("سعد بن عبد الله")) });
    QCOMPARE(testing::visibleText(testing::packagePart(letter, QStringLiteral("word/document.xml")))
                 .trimmed(),
        QStringLiteral("السيد سعد بن عبد الله المحترم"));
}

// Another program deleted a template's row after the list was read: its
// removal is told, removes nothing (the copy neither: the row it belonged to
// is the other program's doing) and makes no row again. A template still
// stored goes, row and copy.
void TestTemplateStore::removeOfATemplateGoneMeanwhile()
{
    testing::ProgramFolder folder;
    testing::WordTemplate word;
    word.body = testing::paragraph(testing::run(QStringLiteral("السيد %الاسم% المحترم")));
    const QString source = word.save(folder.path(), QStringLiteral("إشعار.dotx"));
    auto session = folder.session(false);
    letters::TemplateStore store(*session);
    const QDateTime moment(QDate(2024, 1, 2), QTime(3, 4, 5));
    const letters::StoredTemplate kept = store.add(kNotices, source, moment);
    const letters::StoredTemplate gone = store.add(kNotices, source, moment);
    QCOMPARE(store.list(kNotices).size(), 2);

    folder.exec(
        QStringLiteral("DELETE FROM forms_templates WHERE code_template = ?"), { gone.stamp });
    QString refusal;
    try {
        store.remove(kNotices, gone.stamp);
    } catch (const db::RowGone& e) {
        refusal = e.message();
    }
    QCOMPARE(refusal,
        QStringLiteral("لم يعد هذا النموذج موجوداً، فلم يحذف شيء.\n"
                       "لعل مستخدماً آخر حذفه، وستعرض القائمة كما هي الآن."));
    QVERIFY(!session->database().inTransaction());
    QCOMPARE(stamps(folder), QStringList { kept.stamp });
    QVERIFY(QFile::exists(store.storedPath(gone)));
    QVERIFY(QFile::exists(store.storedPath(kept)));

    store.remove(kNotices, kept.stamp);
    QCOMPARE(stamps(folder), QStringList());
    QVERIFY(!QFile::exists(store.storedPath(kept)));
}

// Another program stores a template under the stamp an addition has just
// found free: the addition holds the write lock from its test of the stamp
// to its row, so the other program's row waits (here it gives up at once, as
// the database is busy). Never do two rows share a stamp.
void TestTemplateStore::stampCannotBeTakenBetweenTestAndWrite()
{
    testing::ProgramFolder folder;
    testing::WordTemplate word;
    word.body = testing::paragraph(testing::run(QStringLiteral("السيد %الاسم% المحترم")));
    const QString source = word.save(folder.path(), QStringLiteral("إشعار.dotx"));
    auto session = folder.session(false);
    letters::TemplateStore store(*session);
    const QDateTime moment(QDate(2024, 1, 2), QTime(3, 4, 5));
    const QString stamp = letters::TemplateStore::stampOf(moment);

    const int savedTimeout = db::Database::busyTimeoutMs();
    db::Database::setBusyTimeoutMs(100);
    const auto restore = qScopeGuard([&] { db::Database::setBusyTimeoutMs(savedTimeout); });
    testing::WriteInBetween other(session->database(), "forms_templates", [&] {
        folder.exec(QStringLiteral("INSERT INTO forms_templates (kind_template, nam_template, "
                                   "typ_template, code_template) VALUES (?, 'other', '.dotx', ?)"),
            { kNotices, stamp });
    });
    const letters::StoredTemplate added = store.add(kNotices, source, moment);
    QVERIFY(other.tried());
    QVERIFY2(!other.wrote(), "another row took the stamp between its test and the row");
    QCOMPARE(other.failure(), db::failureMessage(db::DbFailure::Busy));
    QCOMPARE(added.stamp, stamp);
    QCOMPARE(stamps(folder), QStringList { stamp });
    QVERIFY(!session->database().inTransaction());
}

void TestTemplateStore::storedCopyTakesTheFolderSharing_data()
{
    QTest::addColumn<bool>("shared"); // the folder is given the sharing group
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("copyMode");

    QTest::newRow("folder of its owner alone") << false << 0700 << 0600;
    QTest::newRow("folder shared through a group") << true << 02770 << 0660;
    // Without the setgid bit the system gives a new file its maker's group.
    QTest::newRow("shared folder without its setgid bit") << true << 0770 << 0660;
}

// Whatever the umask and the maker's group, a stored copy is for the
// accounts the data folder is for, and for no other.
void TestTemplateStore::storedCopyTakesTheFolderSharing()
{
    QFETCH(bool, shared);
    QFETCH(int, folderMode);
    QFETCH(int, copyMode);
    testing::ProgramFolder folder;
    const gid_t group = shared ? testing::sharingGroup() : ::getegid();
    QVERIFY(testing::setGroupAndMode(
        folder.file(QStringLiteral("data_folder")), group, mode_t(folderMode)));
    testing::WordTemplate word;
    word.body = testing::paragraph(testing::run(QStringLiteral("%الاسم%")));
    const QString source = word.save(folder.path(), QStringLiteral("letter.dotx"));
    auto session = folder.session(false);
    letters::TemplateStore store(*session);

    const QString copy = store.storedPath(store.add(kNotices, source));

    const auto made = testing::ownershipOf(copy);
    QVERIFY(made);
    QVERIFY2(made->group == group && made->mode == mode_t(copyMode),
        qPrintable(testing::described(*made)));
}

QTEST_MAIN(TestTemplateStore)
#include "tst_template_store.moc"
