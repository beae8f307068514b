/*
 * Enforces the rules of the users window and writes accounts. saveUser and deleteUser run their
 * checks and the write inside one all-or-nothing transaction on the session's database, so the
 * checks see the same rows the write changes. A refused rule throws RuleError, which takes its
 * message from ruleMessage. Administrator status comes from the role stored in the session at
 * login, not from the rights fields; it decides which rows are listed and which edit mode applies.
 * The rights-control counts treat a Null Right_0 as held, as hasRight does.
 */
#include "core/users/user_rules.h"

#include "core/db/session.h"
#include "core/users/password.h"

namespace users {

namespace {
const QString kSelectAll = QStringLiteral("select * from users");

// Each rule maps to one message; the final return is reached only by a value outside the enum.
QString ruleMessage(RuleError::Rule rule)
{
    switch (rule) {
    case RuleError::Rule::Complete:
        return UserMessage::Incomplete;
    case RuleError::Rule::CodeFree:
        return UserMessage::CodeTaken;
    case RuleError::Rule::NotCurrentUser:
        return UserMessage::CannotDeleteCurrent;
    case RuleError::Rule::ManagerKept:
        return UserMessage::NoManager;
    case RuleError::Rule::AccountStored:
        return UserMessage::AccountGone;
    }
    return {};
}
}

RuleError::RuleError(Rule rule)
    : common::Error(ruleMessage(rule))
    , m_rule(rule)
{
}

UserRules::UserRules(db::Session& session)
    : m_session(session)
{
}

bool UserRules::isAdministrator() const
{
    // Any role other than "unadmin" counts as administrator, an empty role included.
    return m_session.user().role != QLatin1String("unadmin");
}

void UserRules::openVisibleUsers(db::Recordset& users, bool inKeyOrder) const
{
    // A non-administrator gets only his own row, whatever inKeyOrder asks for.
    if (!isAdministrator()) {
        db::openUserRow(users, m_session.database(), m_session.user().nom);
        return;
    }
    users.reopen(m_session.database(),
        inKeyOrder ? kSelectAll + QStringLiteral(" order by nom") : kSelectAll);
}

EditMode UserRules::editModeFor(qint64 nom) const
{
    if (!isAdministrator())
        return EditMode::OwnPasswordOnly;
    return nom == m_session.user().nom ? EditMode::AdministratorOwnRow
                                       : EditMode::AdministratorOtherRow;
}

bool UserRules::editsOwnRow(EditMode mode)
{
    return mode == EditMode::OwnPasswordOnly || mode == EditMode::AdministratorOwnRow;
}

qint64 UserRules::saveUser(const EditedAccount& account, const UserEntry& entry)
{
    // Completeness is checked before the hash is made, so an incomplete entry costs no hashing.
    checkComplete(account.mode, entry);
    // The hash takes a while: it is made before the transaction, which then
    // keeps the file locked only for the checks and the write.
    auto fields = fieldsToStore(account.mode, entry);
    // fieldsToStore writes only the check-box rights, so Right_33 and Right_34 are set to 1 here.
    // An edit leaves them as they are stored.
    if (account.mode == EditMode::NewUser) {
        // A new user holds every right, the ones without a check box too.
        for (Right right : allRights()) {
            if (!checkBoxRights().contains(right))
                fields.append({ rightField(right), 1 });
        }
    }
    // Names and values are kept in the same order, so the n-th placeholder binds the n-th field.
    QStringList names;
    QVariantList values;
    for (const auto& [field, value] : fields) {
        names << field;
        values << value;
    }
    db::Database& database = m_session.database();
    qint64 nom = account.nom;
    db::inTransactionAllOrNothing(database, [&] {
        // The order matters here: an account that has gone is reported as AccountStored before the
        // code or the rights control is asked about.
        checkStillStored(account);
        checkCodeFree(account, entry.code);
        // For a new user account.nom is 0, which no row has, so every stored row counts as someone
        // else.
        checkManagerKept(account.mode, entry, account.nom);
        // The checks above have still run, even when there is nothing to write.
        if (names.isEmpty()) {
            // Only the password may change, and none was typed.
        } else if (account.mode == EditMode::NewUser) {
            // Example: the names user_nam and user_cod give INSERT INTO users (user_nam, user_cod)
            // VALUES (?, ?).
            database.exec(
                QStringLiteral("INSERT INTO users (%1) VALUES (%2)")
                    .arg(names.join(QStringLiteral(", ")),
                        QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                values);
            // The new row's key replaces the 0 of account.nom as the returned value.
            nom = database.lastInsertRowId();
        } else {
            // The key is bound last, to the placeholder of the WHERE clause.
            values << account.nom;
            // Example: the names user_pass and user_nam give UPDATE users SET user_pass = ?,
            // user_nam = ? WHERE nom = ?.
            database.exec(QStringLiteral("UPDATE users SET %1 = ? WHERE nom = ?")
                              .arg(names.join(QStringLiteral(" = ?, "))),
                values);
        }
    });
    return nom;
}

void UserRules::checkComplete(EditMode mode, const UserEntry& entry)
{
    // An edit may leave the password empty to keep the stored hash; only a new user must type one.
    if (entry.name.isEmpty() || entry.code.isEmpty()
        || (mode == EditMode::NewUser && entry.password.isEmpty()))
        throw RuleError(RuleError::Rule::Complete);
}

void UserRules::checkStillStored(const EditedAccount& account)
{
    if (account.mode == EditMode::NewUser)
        return;
    // Asked first, under the write lock the save holds until it ends: the
    // update that follows then changes this row, and the other rules are not
    // asked about an account that is no longer there.
    const auto found = m_session.database().query(
        QStringLiteral("select count(*) from users where nom = ?"), { account.nom });
    // Having no result row and having a count of 0 both mean the row is gone.
    if (found.rows.isEmpty() || found.rows.first().first().toInt() == 0)
        throw RuleError(RuleError::Rule::AccountStored);
}

void UserRules::checkCodeFree(const EditedAccount& account, const QString& code)
{
    // The comparison is exact, so a code that differs only in letter case is still queried, with
    // the account's own row left out.
    if (account.mode != EditMode::NewUser && code == account.code)
        return;
    // The edited row itself does not count (its code may change only in case).
    const auto others = m_session.database().query(
        QStringLiteral("select count(*) from users where user_cod = ? and nom <> ?"),
        { code, account.nom });
    if (!others.rows.isEmpty() && others.rows.first().first().toInt() > 0)
        throw RuleError(RuleError::Rule::CodeFree);
}

QList<QPair<QString, QVariant>> UserRules::fieldsToStore(EditMode mode, const UserEntry& entry)
{
    QList<QPair<QString, QVariant>> fields;
    // An empty password leaves user_pass out of the fields, so the stored hash stays.
    if (!entry.password.isEmpty())
        fields.append({ QStringLiteral("user_pass"), hashPassword(entry.password) });
    if (mode == EditMode::OwnPasswordOnly)
        return fields;
    fields.append({ QStringLiteral("user_nam"), entry.name });
    fields.append({ QStringLiteral("user_cod"), entry.code });
    // Every check-box right is written, 1 when ticked and 0 when not, so an unticked right is
    // stored as false rather than Null.
    for (Right right : checkBoxRights())
        fields.append({ rightField(right), entry.rights.contains(right) ? 1 : 0 });
    return fields;
}

void UserRules::checkManagerKept(EditMode mode, const UserEntry& entry, qint64 editedNom)
{
    // An entry with ManageUsers ticked keeps a holder in place; a password-only save writes no
    // rights at all.
    if (mode == EditMode::OwnPasswordOnly || entry.rights.contains(Right::ManageUsers))
        return;
    // Only the other rows are counted, because the edited row's stored right is about to be
    // replaced by the entry's.
    if (!someoneElseManagesUsers(editedNom))
        throw RuleError(RuleError::Rule::ManagerKept);
}

void UserRules::checkDeletable(qint64 nom)
{
    if (nom == m_session.user().nom)
        throw RuleError(RuleError::Rule::NotCurrentUser);
    if (!someoneElseManagesUsers(nom))
        throw RuleError(RuleError::Rule::ManagerKept);
}

void UserRules::deleteUser(qint64 nom)
{
    db::Database& database = m_session.database();
    db::inTransactionAllOrNothing(database, [&] {
        // This check is made again inside the transaction, under its lock, so the rows cannot
        // change between the check and the delete.
        checkDeletable(nom);
        database.exec(QStringLiteral("DELETE FROM users WHERE nom = ?"), { nom });
    });
}

void UserRules::checkSomeoneManagesUsers()
{
    // No row has the key 0: every row counts.
    if (!someoneElseManagesUsers(0))
        throw RuleError(RuleError::Rule::ManagerKept);
}

bool UserRules::someoneElseManagesUsers(qint64 nom)
{
    // Example: this builds "where (Right_0 is null or Right_0 <> 0) and nom <> ?", in which a Null
    // counts as held.
    const auto holders = m_session.database().query(
        QStringLiteral("select count(*) from users where (%1 is null or %1 <> 0) and nom <> ?")
            .arg(rightField(Right::ManageUsers)),
        { nom });
    // An empty result counts as no holder.
    return !holders.rows.isEmpty() && holders.rows.first().first().toInt() > 0;
}

} // namespace users
