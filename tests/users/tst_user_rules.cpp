// The users' rules without a window: a user code belongs to one user, what
// an administrator and anyone else may see and change, who may be deleted,
// that some user must keep the rights control, and that a save or a delete
// is checked and stored as one step that another program cannot split.

#include "core/app/config.h"
#include "core/db/recordset.h"
#include "core/db/schema.h"
#include "core/users/password.h"
#include "core/users/rights.h"
#include "core/users/user_rules.h"
#include "support/lock_holder.h"
#include "support/program_folder.h"
#include "support/write_in_between.h"
#include "user_rows.h"

#include <QScopeGuard>
#include <QTest>
#include <algorithm>
#include <functional>
#include <sqlcipher/sqlite3.h>

Q_DECLARE_METATYPE(users::EditMode)

namespace {

const QString kIncomplete = QStringLiteral("بعض البيانات غير مكتملة");
const QString kCodeTaken = QStringLiteral("كود المستخدم يخص مستخدم آخر يرجى تغيير الكود");
const QString kCannotDeleteCurrent = QStringLiteral("لا يمكن حذف المستخدم الحالي");
const QString kAccountGone = QStringLiteral("لم يعد هذا المستخدم موجوداً، فلم يحفظ التعديل.");
const QString kNoManager = QStringLiteral("جميع المستخدمين لا يملكون التحكم بالصلاحيات !!! يرجى "
                                          "اختيار مستخدم واحد على الأقل يملك الصلاحيات");

// The message of the rule that refused `step`, empty when none did. Any
// other error fails the test.
QString refusal(const std::function<void()>& step)
{
    try {
        step();
    } catch (const users::RuleError& e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestUserRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void codeMustBeUnique_data();
    void codeMustBeUnique();
    void entryMustBeComplete_data();
    void entryMustBeComplete();
    void whatEachUserSees_data();
    void whatEachUserSees();
    void storedFields_data();
    void storedFields();
    void nonAdministratorChangesOnlyHisPassword();
    void deleteRules_data();
    void deleteRules();
    void lastAdministrator_data();
    void lastAdministrator();
    void ownPasswordWhenNobodyManages();
    void rulesHoldAgainstAWriteInBetween_data();
    void rulesHoldAgainstAWriteInBetween();
    void failedSaveLeavesNothingOpen();
    void secondWriterWaitsForTheFirst_data();
    void secondWriterWaitsForTheFirst();
    void editOfDeletedAccountIsRefused_data();
    void editOfDeletedAccountIsRefused();

private:
    void addUser(const QString& name, const QString& code, const QString& password, bool admin);
    void login(const QString& name);
    qint64 nomOf(const QString& code);
    // The account of `code` as Edit hands it to the entry, for the logged-in
    // user; with no code, a new user's as New hands it.
    users::EditedAccount editOf(const QString& code);
    // Every stored row, in key order.
    QVector<QVector<QVariant>> storedRows();
    // The named fields of the row keyed `nom`; empty when there is none.
    QVariantList row(qint64 nom, const QStringList& fields);

    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
};

void TestUserRules::init()
{
    m_session.reset();
    m_folder = std::make_unique<testing::ProgramFolder>();
    // admin (code 1, the delivered administrator), omar (2, no rights
    // control), sara (s3, administrator; a code with a letter)
    addUser(QStringLiteral("omar"), QStringLiteral("2"), QStringLiteral("omar-pw"), false);
    addUser(QStringLiteral("sara"), QStringLiteral("s3"), QStringLiteral("sara-pw"), true);
    m_session = m_folder->session();
    QVERIFY(m_session->isLoggedIn());
}

void TestUserRules::addUser(
    const QString& name, const QString& code, const QString& password, bool admin)
{
    testing::addUserRow(*m_folder, name, code, password, admin);
}

void TestUserRules::login(const QString& name)
{
    const QString password
        = name == testing::kAdminName ? testing::kAdminPassword : name + QStringLiteral("-pw");
    QVERIFY(m_session->login(name, password));
}

qint64 TestUserRules::nomOf(const QString& code)
{
    const auto result = m_session->database().query(
        QStringLiteral("SELECT nom FROM users WHERE user_cod = ?"), { code });
    return result.rows.isEmpty() ? 0 : result.rows.first().first().toLongLong();
}

users::EditedAccount TestUserRules::editOf(const QString& code)
{
    if (code.isEmpty())
        return {};
    const qint64 nom = nomOf(code);
    return { users::UserRules(*m_session).editModeFor(nom), nom, code };
}

QVector<QVector<QVariant>> TestUserRules::storedRows()
{
    return m_session->database().query(QStringLiteral("SELECT * FROM users ORDER BY nom")).rows;
}

QVariantList TestUserRules::row(qint64 nom, const QStringList& fields)
{
    const auto result = m_session->database().query(
        QStringLiteral("SELECT %1 FROM users WHERE nom = ?").arg(fields.join(QLatin1Char(','))),
        { nom });
    if (result.rows.isEmpty())
        return {};
    return QVariantList(result.rows.first().begin(), result.rows.first().end());
}

void TestUserRules::codeMustBeUnique_data()
{
    QTest::addColumn<QString>("editedCode"); // empty: a new user
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("taken");

    QTest::newRow("new, fresh code") << ""
                                     << "9" << false;
    QTest::newRow("new, another user's code") << ""
                                              << "2" << true;
    QTest::newRow("new, another user's code in other case") << ""
                                                            << "S3" << true;
    QTest::newRow("edit, keeping the code") << "2"
                                            << "2" << false;
    QTest::newRow("edit, own code in other case") << "s3"
                                                  << "S3" << false;
    QTest::newRow("edit, another user's code") << "2"
                                               << "s3" << true;
    QTest::newRow("edit, fresh code") << "2"
                                      << "22" << false;
    QTest::newRow("edit own row, another user's code") << "1"
                                                       << "2" << true;
}

void TestUserRules::codeMustBeUnique()
{
    QFETCH(QString, editedCode);
    QFETCH(QString, code);
    QFETCH(bool, taken);

    users::UserRules rules(*m_session);
    const users::EditedAccount account = editOf(editedCode);
    QVERIFY(editedCode.isEmpty() || account.nom > 0);
    const auto before = storedRows();
    qint64 stored = 0;
    const users::UserEntry entry { QStringLiteral("x"), code, QStringLiteral("p"),
        users::checkBoxRights() };
    QCOMPARE(
        refusal([&] { stored = rules.saveUser(account, entry); }), taken ? kCodeTaken : QString());
    if (taken) {
        QCOMPARE(storedRows(), before);
    } else {
        QVERIFY(stored > 0);
        QCOMPARE(row(stored, { QStringLiteral("user_cod") }), QVariantList { code });
    }
}

void TestUserRules::entryMustBeComplete_data()
{
    QTest::addColumn<QString>("user"); // who is logged in
    QTest::addColumn<QString>("editedCode"); // empty: a new user
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("complete");

    QTest::newRow("new, all given") << "admin"
                                    << ""
                                    << "x"
                                    << "9"
                                    << "p" << true;
    QTest::newRow("new, no name") << "admin"
                                  << ""
                                  << ""
                                  << "9"
                                  << "p" << false;
    QTest::newRow("new, no code") << "admin"
                                  << ""
                                  << "x"
                                  << ""
                                  << "p" << false;
    QTest::newRow("new, no password") << "admin"
                                      << ""
                                      << "x"
                                      << "9"
                                      << "" << false;
    QTest::newRow("edit, no password") << "admin"
                                       << "2"
                                       << "x"
                                       << "9"
                                       << "" << true;
    QTest::newRow("edit, no code") << "admin"
                                   << "2"
                                   << "x"
                                   << ""
                                   << "" << false;
    QTest::newRow("own password, no name") << "omar"
                                           << "2"
                                           << ""
                                           << "2"
                                           << "p" << false;
}

void TestUserRules::entryMustBeComplete()
{
    QFETCH(QString, user);
    QFETCH(QString, editedCode);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(bool, complete);

    login(user);
    users::UserRules rules(*m_session);
    const users::EditedAccount account = editOf(editedCode);
    const auto before = storedRows();
    const users::UserEntry entry { name, code, password, users::checkBoxRights() };
    QCOMPARE(refusal([&] { rules.saveUser(account, entry); }), complete ? QString() : kIncomplete);
    QCOMPARE(storedRows() == before, !complete);
}

void TestUserRules::whatEachUserSees_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("inKeyOrder");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<users::EditMode>("adminRowMode"); // editing the row of user 1
    QTest::addColumn<users::EditMode>("saraRowMode");

    const QStringList everyone { "1", "2", "s3" };
    QTest::newRow("administrator")
        << "admin" << false << everyone << true << users::EditMode::AdministratorOwnRow
        << users::EditMode::AdministratorOtherRow;
    QTest::newRow("administrator, key order")
        << "admin" << true << everyone << true << users::EditMode::AdministratorOwnRow
        << users::EditMode::AdministratorOtherRow;
    QTest::newRow("another administrator")
        << "sara" << false << everyone << true << users::EditMode::AdministratorOtherRow
        << users::EditMode::AdministratorOwnRow;
    QTest::newRow("non-administrator")
        << "omar" << false << QStringList { "2" } << false << users::EditMode::OwnPasswordOnly
        << users::EditMode::OwnPasswordOnly;
    QTest::newRow("non-administrator, key order")
        << "omar" << true << QStringList { "2" } << false << users::EditMode::OwnPasswordOnly
        << users::EditMode::OwnPasswordOnly;
}

void TestUserRules::whatEachUserSees()
{
    QFETCH(QString, user);
    QFETCH(bool, inKeyOrder);
    QFETCH(QStringList, codes);
    QFETCH(bool, administrator);
    QFETCH(users::EditMode, adminRowMode);
    QFETCH(users::EditMode, saraRowMode);

    login(user);
    users::UserRules rules(*m_session);
    QCOMPARE(rules.isAdministrator(), administrator);
    QCOMPARE(rules.mayAddOrDelete(), administrator);

    db::Recordset rows;
    rules.openVisibleUsers(rows, inKeyOrder);
    QStringList seen;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext())
        seen << rows.text(QStringLiteral("user_cod"));
    QCOMPARE(seen, codes);

    QCOMPARE(rules.editModeFor(nomOf(QStringLiteral("1"))), adminRowMode);
    QCOMPARE(rules.editModeFor(nomOf(QStringLiteral("s3"))), saraRowMode);
}

// What a save stores in each mode: the password's hash when one was typed,
// name, code and the check-box rights unless only the password may change,
// and for a new user every right without a check box too.
void TestUserRules::storedFields_data()
{
    QTest::addColumn<QString>("user"); // who is logged in
    QTest::addColumn<QString>("editedCode"); // empty: a new user
    QTest::addColumn<users::EditMode>("mode");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("everything"); // name, code and rights too

    QTest::newRow("new user") << "admin"
                              << "" << users::EditMode::NewUser << "p'1%" << true;
    QTest::newRow("administrator, own row, no password")
        << "admin"
        << "1" << users::EditMode::AdministratorOwnRow << "" << true;
    QTest::newRow("administrator, other row")
        << "admin"
        << "s3" << users::EditMode::AdministratorOtherRow << "p" << true;
    QTest::newRow("own password") << "omar"
                                  << "2" << users::EditMode::OwnPasswordOnly << "p" << false;
    QTest::newRow("own password, none typed")
        << "omar"
        << "2" << users::EditMode::OwnPasswordOnly << "" << false;
}

void TestUserRules::storedFields()
{
    QFETCH(QString, user);
    QFETCH(QString, editedCode);
    QFETCH(users::EditMode, mode);
    QFETCH(QString, password);
    QFETCH(bool, everything);

    login(user);
    users::UserRules rules(*m_session);
    const users::EditedAccount account = editOf(editedCode);
    QCOMPARE(account.mode, mode);
    QStringList fields { QStringLiteral("user_nam"), QStringLiteral("user_cod"),
        QStringLiteral("user_pass") };
    fields << db::schema::rightFields();
    const QVariantList before = row(account.nom, fields);

    // The right fields with a check box are Right_0 … Right_30.
    const users::UserEntry entry { QStringLiteral("boss"), QStringLiteral("77"), password,
        { users::Right::ManageUsers, users::Right::AddStudent } };
    const qint64 nom = rules.saveUser(account, entry);
    QVERIFY(nom > 0);
    QVERIFY(editedCode.isEmpty() || nom == account.nom);
    const QVariantList after = row(nom, fields);
    QCOMPARE(after.size(), fields.size());

    if (password.isEmpty()) {
        QCOMPARE(after.at(2), before.at(2));
    } else {
        QVERIFY(after.at(2).toString() != password);
        QVERIFY(users::verifyPassword(password, after.at(2).toString()));
    }
    for (int i = 0; i < fields.size(); ++i) {
        const QString& field = fields.at(i);
        if (field == QLatin1String("user_pass"))
            continue;
        if (!everything) {
            QCOMPARE(after.at(i), before.at(i));
        } else if (field == QLatin1String("user_nam")) {
            QCOMPARE(after.at(i).toString(), QStringLiteral("boss"));
        } else if (field == QLatin1String("user_cod")) {
            QCOMPARE(after.at(i).toString(), QStringLiteral("77"));
        } else if (field == QLatin1String("Right_33") || field == QLatin1String("Right_34")) {
            // No check box: granted to a new user, else left as stored.
            QCOMPARE(after.at(i).toInt(), 1);
            if (!before.isEmpty())
                QCOMPARE(after.at(i), before.at(i));
        } else {
            const bool ticked
                = field == QLatin1String("Right_0") || field == QLatin1String("Right_5");
            QVERIFY2(after.at(i).toInt() == (ticked ? 1 : 0), qPrintable(field));
        }
    }
}

void TestUserRules::nonAdministratorChangesOnlyHisPassword()
{
    login(QStringLiteral("omar"));
    users::UserRules rules(*m_session);
    db::Recordset rows;
    rules.openVisibleUsers(rows);
    QCOMPARE(rows.recordCount(), 1);
    const qint64 nom = rows.value(QStringLiteral("nom")).toLongLong();
    const users::EditMode mode = rules.editModeFor(nom);
    QCOMPARE(mode, users::EditMode::OwnPasswordOnly);
    QVERIFY(!users::UserRules::editsOwnRow(users::EditMode::AdministratorOtherRow));
    QVERIFY(users::UserRules::editsOwnRow(mode));

    // He asks for a new name, another code and the rights control.
    const users::UserEntry entry { QStringLiteral("boss"), QStringLiteral("22"),
        QStringLiteral("omar-new"), { users::Right::ManageUsers } };
    QCOMPARE(rules.saveUser({ mode, nom, QStringLiteral("2") }, entry), nom);

    const auto row = this->row(nom,
        { QStringLiteral("user_nam"), QStringLiteral("user_cod"), QStringLiteral("user_pass"),
            QStringLiteral("Right_0"), QStringLiteral("Right_5") });
    QCOMPARE(row.at(0).toString(), QStringLiteral("omar"));
    QCOMPARE(row.at(1).toString(), QStringLiteral("2"));
    QVERIFY(users::verifyPassword(QStringLiteral("omar-new"), row.at(2).toString()));
    QCOMPARE(row.at(3).toInt(), 0);
    QCOMPARE(row.at(4).toInt(), 1);
}

void TestUserRules::deleteRules_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("deletable");

    QTest::newRow("himself") << "admin"
                             << "1" << false;
    QTest::newRow("another user") << "admin"
                                  << "2" << true;
    QTest::newRow("another administrator") << "admin"
                                           << "s3" << true;
    QTest::newRow("another administrator deletes the first") << "sara"
                                                             << "1" << true;
    QTest::newRow("another administrator, himself") << "sara"
                                                    << "s3" << false;
}

void TestUserRules::deleteRules()
{
    QFETCH(QString, user);
    QFETCH(QString, code);
    QFETCH(bool, deletable);

    login(user);
    users::UserRules rules(*m_session);
    const qint64 nom = nomOf(code);
    QVERIFY(nom > 0);
    const QString expected = deletable ? QString() : kCannotDeleteCurrent;
    QCOMPARE(refusal([&] { rules.checkDeletable(nom); }), expected);
    QCOMPARE(refusal([&] { rules.deleteUser(nom); }), expected);
    QCOMPARE(nomOf(code) == 0, deletable);
    QCOMPARE(storedRows().size(), deletable ? 2 : 3);
}

// What a step of the users window leaves: a save (of sara's row, a new
// user's, or omar's own password) or a delete. The Right_0 values are those
// of users 1, 2 and s3 before the step; the logged-in user is admin (1),
// whose role was read at login, so he still acts as an administrator.
void TestUserRules::lastAdministrator_data()
{
    QTest::addColumn<QVariantList>("manageRights");
    QTest::addColumn<QString>("step"); // "edit s3", "add", "delete <code>"
    QTest::addColumn<bool>("keepsControl"); // the saved row ticks Right_0
    QTest::addColumn<bool>("refused");

    const QVariantList onlySara { 0, 0, 1 };
    const QVariantList nobody { 0, 0, 0 };
    QTest::newRow("edit, the only holder unticks it") << onlySara << "edit s3" << false << true;
    QTest::newRow("edit, the only holder keeps it") << onlySara << "edit s3" << true << false;
    QTest::newRow("edit, a second holder")
        << QVariantList { 1, 0, 1 } << "edit s3" << false << false;
    QTest::newRow("edit, a second holder by Null")
        << QVariantList { 0, QVariant(), 1 } << "edit s3" << false << false;
    QTest::newRow("edit, given back when nobody holds it") << nobody << "edit s3" << true << false;
    QTest::newRow("edit, not given back when nobody holds it")
        << nobody << "edit s3" << false << true;
    QTest::newRow("add, nobody else holds it") << nobody << "add" << false << true;
    QTest::newRow("add, holding it when nobody does") << nobody << "add" << true << false;
    QTest::newRow("add, another holds it") << onlySara << "add" << false << false;
    QTest::newRow("delete, the only holder") << onlySara << "delete s3" << false << true;
    QTest::newRow("delete, a second holder")
        << QVariantList { 0, 1, 1 } << "delete s3" << false << false;
    QTest::newRow("delete, a second holder by Null")
        << QVariantList { 0, QVariant(), 1 } << "delete s3" << false << false;
    QTest::newRow("delete, someone without it") << onlySara << "delete 2" << false << false;
}

void TestUserRules::lastAdministrator()
{
    QFETCH(QVariantList, manageRights);
    QFETCH(QString, step);
    QFETCH(bool, keepsControl);
    QFETCH(bool, refused);

    const QStringList codes { "1", "2", "s3" };
    for (int i = 0; i < codes.size(); ++i)
        m_folder->exec(QStringLiteral("UPDATE users SET Right_0 = ? WHERE user_cod = ?"),
            { manageRights.at(i), codes.at(i) });
    const auto before = storedRows();

    users::UserRules rules(*m_session);
    QString message;
    if (step.startsWith(QLatin1String("delete "))) {
        const qint64 nom = nomOf(step.mid(7));
        QVERIFY(nom > 0);
        // The check before the question and the delete itself agree.
        message = refusal([&] { rules.checkDeletable(nom); });
        QCOMPARE(refusal([&] { rules.deleteUser(nom); }), message);
    } else {
        QList<users::Right> rights = users::checkBoxRights();
        if (!keepsControl)
            rights.removeAll(users::Right::ManageUsers);
        users::UserEntry entry { QStringLiteral("sara2"), QStringLiteral("s3"), {}, rights };
        users::EditedAccount account;
        if (step == QLatin1String("add")) {
            entry.code = QStringLiteral("9");
            entry.password = QStringLiteral("p");
        } else {
            account = editOf(QStringLiteral("s3"));
        }
        message = refusal([&] { rules.saveUser(account, entry); });
    }

    QCOMPARE(message, refused ? kNoManager : QString());
    if (refused)
        QCOMPARE(storedRows(), before);
    else
        QVERIFY(storedRows() != before);
    // Whatever was stored, someone holds the rights control, unless nobody
    // did before and the step did not give it back.
    const bool nobodyAfter = refused
        && std::none_of(manageRights.cbegin(), manageRights.cend(),
            [](const QVariant& v) { return v.isNull() || v.toInt() != 0; });
    QCOMPARE(
        refusal([&] { rules.checkSomeoneManagesUsers(); }), nobodyAfter ? kNoManager : QString());
}

// A password changed alone touches no right: it is stored even when nobody
// holds the rights control (a database kept from before the rule).
void TestUserRules::ownPasswordWhenNobodyManages()
{
    m_folder->exec(QStringLiteral("UPDATE users SET Right_0 = 0"));
    login(QStringLiteral("omar"));
    users::UserRules rules(*m_session);
    const users::EditedAccount account = editOf(QStringLiteral("2"));
    QCOMPARE(account.mode, users::EditMode::OwnPasswordOnly);
    const users::UserEntry entry { QStringLiteral("omar"), QStringLiteral("2"),
        QStringLiteral("omar-new"), {} };
    QCOMPARE(refusal([&] { rules.saveUser(account, entry); }), QString());
    QVERIFY(users::verifyPassword(QStringLiteral("omar-new"),
        row(account.nom, { QStringLiteral("user_pass") }).value(0).toString()));
    QCOMPARE(refusal([&] { rules.checkSomeoneManagesUsers(); }), kNoManager);
}

// Another program writes to the file after a step's rules have read the rows
// and before the step stores: the step's transaction keeps that write out
// until it has stored, so the rules still hold over what both leave.
// admin (1) and sara (s3) hold the rights control; admin is logged in.
void TestUserRules::rulesHoldAgainstAWriteInBetween_data()
{
    QTest::addColumn<QString>("step"); // "add 9", "untick s3", "delete s3"
    QTest::addColumn<QString>("between"); // what the other program writes

    const QString untickAdmin = QStringLiteral("UPDATE users SET Right_0 = 0 WHERE user_cod = '1'");
    QTest::newRow("a new user's code taken meanwhile")
        << "add 9"
        << "INSERT INTO users (user_nam, user_cod, Right_0) VALUES ('other', '9', 0)";
    QTest::newRow("the other holder loses it while one unticks his") << "untick s3" << untickAdmin;
    QTest::newRow("the other holder loses it while one is deleted") << "delete s3" << untickAdmin;
}

void TestUserRules::rulesHoldAgainstAWriteInBetween()
{
    QFETCH(QString, step);
    QFETCH(QString, between);

    // The other program gives up soon rather than wait for the step, which
    // waits for it in turn.
    const int savedTimeout = db::Database::busyTimeoutMs();
    db::Database::setBusyTimeoutMs(100);
    const auto restore = qScopeGuard([&] { db::Database::setBusyTimeoutMs(savedTimeout); });

    users::UserRules rules(*m_session);
    const qint64 sara = nomOf(QStringLiteral("s3"));
    QString message;
    {
        testing::WriteInBetween other(
            m_session->database(), "users", [&] { m_folder->exec(between); });
        if (step == QLatin1String("add 9")) {
            message = refusal([&] {
                rules.saveUser({},
                    { QStringLiteral("huda"), QStringLiteral("9"), QStringLiteral("p"),
                        users::checkBoxRights() });
            });
        } else if (step == QLatin1String("untick s3")) {
            QList<users::Right> rights = users::checkBoxRights();
            rights.removeAll(users::Right::ManageUsers);
            message = refusal([&] {
                rules.saveUser(editOf(QStringLiteral("s3")),
                    { QStringLiteral("sara"), QStringLiteral("s3"), {}, rights });
            });
        } else {
            message = refusal([&] { rules.deleteUser(sara); });
        }
        QVERIFY(other.tried());
    }
    // The step itself passed its rules and was stored.
    QCOMPARE(message, QString());
    if (step == QLatin1String("add 9"))
        QVERIFY(nomOf(QStringLiteral("9")) > 0);
    else if (step == QLatin1String("untick s3"))
        QCOMPARE(row(sara, { QStringLiteral("Right_0") }), QVariantList { 0 });
    else
        QVERIFY(row(sara, { QStringLiteral("nom") }).isEmpty());
    // One user holds the code, and someone the rights control.
    QCOMPARE(m_session->database()
                 .query(QStringLiteral("SELECT count(*) FROM users WHERE user_cod = '9'"))
                 .rows.first()
                 .first()
                 .toInt(),
        step == QLatin1String("add 9") ? 1 : 0);
    QCOMPARE(refusal([&] { rules.checkSomeoneManagesUsers(); }), QString());
}

// A save that fails part way (another program holds the file) stores
// nothing and leaves no transaction open: the next save goes through.
void TestUserRules::failedSaveLeavesNothingOpen()
{
    sqlite3_busy_timeout(m_session->database().handle(), 100);
    users::UserRules rules(*m_session);
    const users::UserEntry entry { QStringLiteral("huda"), QStringLiteral("9"), QStringLiteral("p"),
        users::checkBoxRights() };
    const auto before = storedRows();
    {
        testing::LockHolder lock(m_folder->databasePath(), 1000);
        QVERIFY(lock.locked());
        QVERIFY_THROWS_EXCEPTION(db::DbError, rules.saveUser({}, entry));
    }
    QVERIFY(!m_session->database().inTransaction());
    QCOMPARE(storedRows(), before);
    QVERIFY(rules.saveUser({}, entry) > 0);
    QCOMPARE(storedRows().size(), before.size() + 1);
}

// Another program is in the middle of a write to the file when a save or a
// delete starts: the step waits for that write to end, then is checked and
// stored, rather than being refused as the database is locked. The step's
// connection ends the other's write at the moment it first waits, so the
// test knows it waited.
void TestUserRules::secondWriterWaitsForTheFirst_data()
{
    QTest::addColumn<QString>("step"); // "add 9", "edit 2", "delete 2"
    QTest::newRow("a new user saved") << "add 9";
    QTest::newRow("an account edited") << "edit 2";
    QTest::newRow("an account deleted") << "delete 2";
}

void TestUserRules::secondWriterWaitsForTheFirst()
{
    QFETCH(QString, step);
    db::Database other;
    other.open(m_folder->databasePath(), app::databaseKey());
    other.exec(QStringLiteral("BEGIN IMMEDIATE"));
    const auto endOther = qScopeGuard([&] {
        if (other.inTransaction())
            other.rollback();
    });
    other.exec(
        QStringLiteral("INSERT INTO users (user_nam, user_cod, Right_0) VALUES ('other', '8', 0)"));

    struct Wait
    {
        db::Database* other;
        int calls = 0;
        QString failure;
    } wait { &other, 0, {} };
    sqlite3_busy_handler(
        m_session->database().handle(),
        [](void* data, int) -> int {
            auto* wait = static_cast<Wait*>(data);
            if (wait->calls++ == 0) {
                try {
                    wait->other->commit();
                } catch (const db::DbError& e) {
                    wait->failure = e.message();
                    return 0;
                }
            }
            // Retried until the lock is free; a step that never gets it fails.
            return wait->calls < 1000 ? 1 : 0;
        },
        &wait);

    users::UserRules rules(*m_session);
    const qint64 omar = nomOf(QStringLiteral("2"));
    try {
        if (step == QLatin1String("add 9")) {
            rules.saveUser({},
                { QStringLiteral("huda"), QStringLiteral("9"), QStringLiteral("p"),
                    users::checkBoxRights() });
        } else if (step == QLatin1String("edit 2")) {
            rules.saveUser(editOf(QStringLiteral("2")),
                { QStringLiteral("omar2"), QStringLiteral("2"), {}, users::checkBoxRights() });
        } else {
            rules.deleteUser(omar);
        }
    } catch (const common::Error& e) {
        QFAIL(qPrintable(e.message()));
    }
    QVERIFY2(wait.failure.isEmpty(), qPrintable(wait.failure));
    QVERIFY(wait.calls > 0);
    QVERIFY(!m_session->database().inTransaction());
    // Both writes are stored.
    QVERIFY(nomOf(QStringLiteral("8")) > 0);
    if (step == QLatin1String("add 9"))
        QVERIFY(nomOf(QStringLiteral("9")) > 0);
    else if (step == QLatin1String("edit 2"))
        QCOMPARE(row(omar, { QStringLiteral("user_nam") }), QVariantList { "omar2" });
    else
        QVERIFY(row(omar, { QStringLiteral("nom") }).isEmpty());
}

// An account another program deleted while it was being edited: the save is
// refused with its message and writes nothing, whoever saves and whatever
// was typed.
void TestUserRules::editOfDeletedAccountIsRefused_data()
{
    QTest::addColumn<QString>("user"); // logged in
    QTest::addColumn<QString>("password"); // typed
    QTest::newRow("an administrator edits it") << "admin"
                                               << "";
    QTest::newRow("an administrator gives it a password") << "admin"
                                                          << "new-pw";
    QTest::newRow("its user changes his password") << "omar"
                                                   << "omar-new";
    QTest::newRow("its user saves nothing new") << "omar"
                                                << "";
}

void TestUserRules::editOfDeletedAccountIsRefused()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    login(user);
    // As Edit handed it to the entry.
    const users::EditedAccount account = editOf(QStringLiteral("2"));
    QVERIFY(account.nom > 0);
    m_folder->exec(QStringLiteral("DELETE FROM users WHERE user_cod = '2'"));
    const auto before = storedRows();

    users::UserRules rules(*m_session);
    QCOMPARE(refusal([&] {
        rules.saveUser(account,
            { QStringLiteral("omar2"), QStringLiteral("2"), password, users::checkBoxRights() });
    }),
        kAccountGone);
    QCOMPARE(storedRows(), before);
    QVERIFY(!m_session->database().inTransaction());
}

QTEST_MAIN(TestUserRules)
#include "tst_user_rules.moc"
