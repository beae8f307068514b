#include "core/users/user_rules.h"

#include "core/db/session.h"
#include "core/users/password.h"

namespace users {

namespace {
const QString kSelectAll = QStringLiteral("select * from users");
}

UserRules::UserRules(db::Session& session)
    : m_session(session)
{
}

bool UserRules::isAdministrator() const
{
    return m_session.user().role != QLatin1String("unadmin");
}

void UserRules::openVisibleUsers(db::Recordset& users, bool inKeyOrder) const
{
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

void UserRules::checkComplete(EditMode mode, const UserEntry& entry)
{
    if (entry.name.isEmpty() || entry.code.isEmpty()
        || (mode == EditMode::NewUser && entry.password.isEmpty()))
        throw RuleError(UserMessage::Incomplete);
}

void UserRules::checkCodeFree(
    EditMode mode, const QString& code, const QString& codeBeforeEdit, qint64 editedNom)
{
    if (mode != EditMode::NewUser && code == codeBeforeEdit)
        return;
    // The edited row itself does not count (its code may change only in case).
    const auto others = m_session.database().query(
        QStringLiteral("select count(*) from users where user_cod = ? and nom <> ?"),
        { code, editedNom });
    if (!others.rows.isEmpty() && others.rows.first().first().toInt() > 0)
        throw RuleError(UserMessage::CodeTaken);
}

QList<QPair<QString, QVariant>> UserRules::fieldsToStore(EditMode mode, const UserEntry& entry)
{
    QList<QPair<QString, QVariant>> fields;
    if (!entry.password.isEmpty())
        fields.append({ QStringLiteral("user_pass"), hashPassword(entry.password) });
    if (mode == EditMode::OwnPasswordOnly)
        return fields;
    fields.append({ QStringLiteral("user_nam"), entry.name });
    fields.append({ QStringLiteral("user_cod"), entry.code });
    for (Right right : checkBoxRights())
        fields.append({ rightField(right), entry.rights.contains(right) ? 1 : 0 });
    return fields;
}

void UserRules::checkManagerKept(EditMode mode, const UserEntry& entry, qint64 editedNom)
{
    if (mode == EditMode::OwnPasswordOnly || entry.rights.contains(Right::ManageUsers))
        return;
    if (!someoneElseManagesUsers(editedNom))
        throw RuleError(UserMessage::NoManager);
}

void UserRules::checkDeletable(qint64 nom)
{
    if (nom == m_session.user().nom)
        throw RuleError(UserMessage::CannotDeleteCurrent);
    if (!someoneElseManagesUsers(nom))
        throw RuleError(UserMessage::NoManager);
}

void UserRules::checkSomeoneManagesUsers()
{
    // No row has the key 0: every row counts.
    if (!someoneElseManagesUsers(0))
        throw RuleError(UserMessage::NoManager);
}

bool UserRules::someoneElseManagesUsers(qint64 nom)
{
    const auto holders = m_session.database().query(
        QStringLiteral("select count(*) from users where (%1 is null or %1 <> 0) and nom <> ?")
            .arg(rightField(Right::ManageUsers)),
        { nom });
    return !holders.rows.isEmpty() && holders.rows.first().first().toInt() > 0;
}

} // namespace users
