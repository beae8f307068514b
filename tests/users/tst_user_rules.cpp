// The users' rules without a window: a user code belongs to one user, what
// an administrator and anyone else may see and change, who may be deleted,
// and that some user must keep the rights control.

#include "core/db/recordset.h"
#include "core/db/schema.h"
#include "core/users/password.h"
#include "core/users/rights.h"
#include "core/users/user_rules.h"
#include "support/program_folder.h"
#include "user_rows.h"

#include <QTest>
#include <algorithm>
#include <functional>

Q_DECLARE_METATYPE(users::EditMode)

namespace {

const QString kIncomplete = QStringLiteral("بعض البيانات غير مكتملة");
const QString kCodeTaken = QStringLiteral("كود المستخدم يخص مستخدم آخر يرجى تغيير الكود");
const QString kCannotDeleteCurrent = QStringLiteral("لا يمكن حذف المستخدم الحالي");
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

QStringList fieldNames(const QList<QPair<QString, QVariant>>& fields)
{
    QStringList names;
    for (const auto& field : fields)
        names << field.first;
    return names;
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

private:
    void addUser(const QString& name, const QString& code, const QString& password, bool admin);
    void login(const QString& name);
    qint64 nomOf(const QString& code);
    // Leaves `users` on the row of `code`.
    void moveTo(db::Recordset& users, const QString& code);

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

void TestUserRules::moveTo(db::Recordset& users, const QString& code)
{
    users.moveFirst();
    while (!users.eof() && users.text(QStringLiteral("user_cod")) != code)
        users.moveNext();
    QVERIFY2(!users.eof(), qPrintable(code));
}

void TestUserRules::codeMustBeUnique_data()
{
    QTest::addColumn<users::EditMode>("mode");
    QTest::addColumn<QString>("editedCode"); // empty: a new user
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("taken");

    const auto newUser = users::EditMode::NewUser;
    const auto other = users::EditMode::AdministratorOtherRow;
    const auto own = users::EditMode::AdministratorOwnRow;
    QTest::newRow("new, fresh code") << newUser << ""
                                     << "9" << false;
    QTest::newRow("new, another user's code") << newUser << ""
                                              << "2" << true;
    QTest::newRow("new, another user's code in other case") << newUser << ""
                                                            << "S3" << true;
    QTest::newRow("edit, keeping the code") << other << "2"
                                            << "2" << false;
    QTest::newRow("edit, own code in other case") << other << "s3"
                                                  << "S3" << false;
    QTest::newRow("edit, another user's code") << other << "2"
                                               << "s3" << true;
    QTest::newRow("edit, fresh code") << other << "2"
                                      << "22" << false;
    QTest::newRow("edit own row, another user's code") << own << "1"
                                                       << "2" << true;
}

void TestUserRules::codeMustBeUnique()
{
    QFETCH(users::EditMode, mode);
    QFETCH(QString, editedCode);
    QFETCH(QString, code);
    QFETCH(bool, taken);

    users::UserRules rules(*m_session);
    const qint64 editedNom = editedCode.isEmpty() ? 0 : nomOf(editedCode);
    QVERIFY(editedCode.isEmpty() || editedNom > 0);
    QCOMPARE(refusal([&] { rules.checkCodeFree(mode, code, editedCode, editedNom); }),
        taken ? kCodeTaken : QString());
}

void TestUserRules::entryMustBeComplete_data()
{
    QTest::addColumn<users::EditMode>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("complete");

    const auto newUser = users::EditMode::NewUser;
    const auto edit = users::EditMode::AdministratorOtherRow;
    QTest::newRow("new, all given") << newUser << "x"
                                    << "9"
                                    << "p" << true;
    QTest::newRow("new, no name") << newUser << ""
                                  << "9"
                                  << "p" << false;
    QTest::newRow("new, no code") << newUser << "x"
                                  << ""
                                  << "p" << false;
    QTest::newRow("new, no password") << newUser << "x"
                                      << "9"
                                      << "" << false;
    QTest::newRow("edit, no password") << edit << "x"
                                       << "9"
                                       << "" << true;
    QTest::newRow("edit, no code") << edit << "x"
                                   << ""
                                   << "" << false;
    QTest::newRow("own password, no name") << users::EditMode::OwnPasswordOnly << ""
                                           << "2"
                                           << "p" << false;
}

void TestUserRules::entryMustBeComplete()
{
    QFETCH(users::EditMode, mode);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(bool, complete);

    const users::UserEntry entry { name, code, password, {} };
    QCOMPARE(refusal([&] { users::UserRules::checkComplete(mode, entry); }),
        complete ? QString() : kIncomplete);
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

void TestUserRules::storedFields_data()
{
    QTest::addColumn<users::EditMode>("mode");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("everything"); // name, code and rights too

    QTest::newRow("new user") << users::EditMode::NewUser << "p'1%" << true;
    QTest::newRow("administrator, own row, no password")
        << users::EditMode::AdministratorOwnRow << "" << true;
    QTest::newRow("administrator, other row")
        << users::EditMode::AdministratorOtherRow << "p" << true;
    QTest::newRow("own password") << users::EditMode::OwnPasswordOnly << "p" << false;
    QTest::newRow("own password, none typed") << users::EditMode::OwnPasswordOnly << "" << false;
}

void TestUserRules::storedFields()
{
    QFETCH(users::EditMode, mode);
    QFETCH(QString, password);
    QFETCH(bool, everything);

    const users::UserEntry entry { QStringLiteral("boss"), QStringLiteral("77"), password,
        { users::Right::ManageUsers, users::Right::AddStudent } };
    const auto fields = users::UserRules::fieldsToStore(mode, entry);

    QStringList expected;
    if (!password.isEmpty())
        expected << QStringLiteral("user_pass");
    if (everything) {
        expected << QStringLiteral("user_nam") << QStringLiteral("user_cod");
        for (int n = 0; n <= 30; ++n)
            expected << QStringLiteral("Right_%1").arg(n);
    }
    QCOMPARE(fieldNames(fields), expected);

    for (const auto& [field, value] : fields) {
        if (field == QLatin1String("user_pass")) {
            QVERIFY(value.toString() != password);
            QVERIFY(users::verifyPassword(password, value.toString()));
        } else if (field == QLatin1String("user_nam")) {
            QCOMPARE(value.toString(), QStringLiteral("boss"));
        } else if (field == QLatin1String("user_cod")) {
            QCOMPARE(value.toString(), QStringLiteral("77"));
        } else {
            const bool ticked
                = field == QLatin1String("Right_0") || field == QLatin1String("Right_5");
            QCOMPARE(value.toInt(), ticked ? 1 : 0);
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
    const users::EditMode mode = rules.editModeFor(rows.value(QStringLiteral("nom")).toLongLong());
    QCOMPARE(mode, users::EditMode::OwnPasswordOnly);
    QVERIFY(!users::UserRules::editsOwnRow(users::EditMode::AdministratorOtherRow));
    QVERIFY(users::UserRules::editsOwnRow(mode));

    // He asks for a new name, another code and the rights control.
    const users::UserEntry entry { QStringLiteral("boss"), QStringLiteral("s3"),
        QStringLiteral("omar-new"), { users::Right::ManageUsers } };
    for (const auto& [field, value] : users::UserRules::fieldsToStore(mode, entry))
        rows.setValue(field, value);
    rows.update();

    const auto stored = m_session->database().query(
        QStringLiteral("SELECT user_nam, user_pass, Right_0, Right_5 FROM users WHERE nom = ?"),
        { m_session->user().nom });
    const auto row = stored.rows.first();
    QCOMPARE(row.at(0).toString(), QStringLiteral("omar"));
    QVERIFY(users::verifyPassword(QStringLiteral("omar-new"), row.at(1).toString()));
    QCOMPARE(row.at(2).toInt(), 0);
    QCOMPARE(row.at(3).toInt(), 1);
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
    QCOMPARE(refusal([&] { rules.checkDeletable(nomOf(code)); }),
        deletable ? QString() : kCannotDeleteCurrent);
}

// What a step of the users window leaves: a save (of sara's row, a new
// user's, or omar's own password) or a delete. The Right_0 values are those
// of users 1, 2 and s3 before the step; the logged-in user is admin (1),
// whose role was read at login, so he still acts as an administrator.
void TestUserRules::lastAdministrator_data()
{
    QTest::addColumn<QVariantList>("manageRights");
    QTest::addColumn<QString>("step"); // "edit s3", "add", "own password", "delete <code>"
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
    const auto storedRows = [&] {
        return m_session->database()
            .query(QStringLiteral("SELECT user_cod, user_nam, Right_0 FROM users ORDER BY nom"))
            .rows;
    };
    const auto before = storedRows();

    users::UserRules rules(*m_session);
    db::Recordset rows;
    rules.openVisibleUsers(rows);
    QString message;
    if (step.startsWith(QLatin1String("delete "))) {
        moveTo(rows, step.mid(7));
        message = refusal([&] {
            rules.checkDeletable(rows.value(QStringLiteral("nom")).toLongLong());
            rows.deleteCurrent();
        });
    } else {
        QList<users::Right> rights = users::checkBoxRights();
        if (!keepsControl)
            rights.removeAll(users::Right::ManageUsers);
        users::UserEntry entry { QStringLiteral("sara2"), QStringLiteral("s3"), {}, rights };
        users::EditMode mode = users::EditMode::NewUser;
        qint64 nom = 0;
        if (step == QLatin1String("add")) {
            entry.code = QStringLiteral("9");
            entry.password = QStringLiteral("p");
            rows.addNew();
        } else {
            moveTo(rows, QStringLiteral("s3"));
            nom = rows.value(QStringLiteral("nom")).toLongLong();
            mode = rules.editModeFor(nom);
        }
        message = refusal([&] {
            rules.checkManagerKept(mode, entry, nom);
            for (const auto& [field, value] : users::UserRules::fieldsToStore(mode, entry))
                rows.setValue(field, value);
            rows.update();
        });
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
    db::Recordset rows;
    rules.openVisibleUsers(rows);
    const qint64 nom = rows.value(QStringLiteral("nom")).toLongLong();
    const users::UserEntry entry { QStringLiteral("omar"), QStringLiteral("2"),
        QStringLiteral("omar-new"), {} };
    QCOMPARE(refusal([&] { rules.checkManagerKept(users::EditMode::OwnPasswordOnly, entry, nom); }),
        QString());
    QCOMPARE(refusal([&] { rules.checkSomeoneManagesUsers(); }), kNoManager);
}

QTEST_MAIN(TestUserRules)
#include "tst_user_rules.moc"
