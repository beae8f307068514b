#pragma once

#include "core/common/error.h"
#include "core/users/rights.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace db {
class Recordset;
class Session;
}

namespace users {

// How the entry view of the users window was opened; it decides what a save
// may change and which row the window goes back to.
enum class EditMode
{
    NewUser,
    OwnPasswordOnly, // a non-administrator edits his own account: only his password
    AdministratorOwnRow, // an administrator edits his own account
    AdministratorOtherRow, // an administrator edits another user's account
};

// The messages of the users' rules.
namespace UserMessage {
inline const QString Incomplete = QStringLiteral("بعض البيانات غير مكتملة");
inline const QString CodeTaken = QStringLiteral("كود المستخدم يخص مستخدم آخر يرجى تغيير الكود");
inline const QString CannotDeleteCurrent = QStringLiteral("لا يمكن حذف المستخدم الحالي");
inline const QString NoManager
    = QStringLiteral("جميع المستخدمين لا يملكون التحكم بالصلاحيات !!! يرجى اختيار مستخدم "
                     "واحد على الأقل يملك الصلاحيات");
}

// A rule of the users refused a step; message() says why. Kept apart from
// the database's errors because the window shows it in an information box.
class RuleError : public common::Error
{
public:
    using common::Error::Error;
};

// What a user typed in the entry view.
struct UserEntry
{
    QString name;
    QString code;
    QString password; // empty: the stored hash stays
    QList<Right> rights; // the ticked rights among checkBoxRights()
};

// The rules of the users and rights, for the logged-in user of a session.
// An administrator (the rights control held at login) sees, adds, edits and
// deletes every account; anyone else sees only his own row and changes only
// his password.
class UserRules
{
public:
    explicit UserRules(db::Session& session);

    // Read from the role found at login, so an administrator who removed his
    // own rights control may still hand it to someone else.
    bool isAdministrator() const;
    bool mayAddOrDelete() const { return isAdministrator(); }

    // Opens `users` on the rows the logged-in user may see; every user is
    // listed in key order when `inKeyOrder`, else in stored order.
    void openVisibleUsers(db::Recordset& users, bool inKeyOrder = false) const;

    // The mode of editing the account whose key is `nom`.
    EditMode editModeFor(qint64 nom) const;
    // True when a save in `mode` changes the logged-in user's own row.
    static bool editsOwnRow(EditMode mode);

    // Name and code are required, and the password too for a new user.
    // Throws RuleError(Incomplete).
    static void checkComplete(EditMode mode, const UserEntry& entry);
    // A user code belongs to one user only: a new code, or an edited one that
    // differs from `codeBeforeEdit`, must not be another row's (letter case
    // aside). `editedNom` is the edited row's key, 0 for a new user. Throws
    // RuleError(CodeTaken), or db::DbError.
    void checkCodeFree(
        EditMode mode, const QString& code, const QString& codeBeforeEdit, qint64 editedNom);
    // The fields a save in `mode` writes, in order, with their values: the
    // password's hash when one was typed, then name, code and every check-box
    // right unless only the password may change.
    static QList<QPair<QString, QVariant>> fieldsToStore(EditMode mode, const UserEntry& entry);

    // Some user must hold the rights control at every moment, so a save in
    // `mode` that would leave no row holding it (a Null right counts as held)
    // is refused before anything is stored: an administrator who unticks his
    // own rights control and is then cut off would otherwise leave a school
    // that nobody can manage. A save of one's password alone changes no
    // right and is never refused. Throws RuleError(NoManager), or db::DbError.
    void checkManagerKept(EditMode mode, const UserEntry& entry, qint64 editedNom);

    // The logged-in user cannot delete his own account, and nobody may delete
    // the account that would leave no user holding the rights control. Throws
    // RuleError(CannotDeleteCurrent) or RuleError(NoManager), or db::DbError.
    void checkDeletable(qint64 nom);

    // Some user must hold the rights control (a Null right counts as held):
    // the window is not left until one does. Throws RuleError(NoManager), or
    // db::DbError.
    void checkSomeoneManagesUsers();

private:
    // Whether a row other than the one keyed `nom` holds the rights control.
    bool someoneElseManagesUsers(qint64 nom);

    db::Session& m_session;
};

} // namespace users
