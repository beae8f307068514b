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
inline const QString AccountGone = QStringLiteral("لم يعد هذا المستخدم موجوداً، فلم يحفظ التعديل.");
inline const QString NoManager
    = QStringLiteral("جميع المستخدمين لا يملكون التحكم بالصلاحيات !!! يرجى اختيار مستخدم "
                     "واحد على الأقل يملك الصلاحيات");
}

// A rule of the users refused a step; message() says why and rule() which
// rule it was, so that the window can put the focus where the entry must
// change. Kept apart from the database's errors because the window shows it
// in an information box.
class RuleError : public common::Error
{
public:
    enum class Rule
    {
        Complete, // name and code, and a new user's password (Incomplete)
        CodeFree, // a code belongs to one user (CodeTaken)
        NotCurrentUser, // nobody deletes his own account (CannotDeleteCurrent)
        ManagerKept, // some user holds the rights control (NoManager)
        AccountStored, // an edited account is still there (AccountGone)
    };
    explicit RuleError(Rule rule);
    Rule rule() const { return m_rule; }

private:
    Rule m_rule;
};

// What a user typed in the entry view.
struct UserEntry
{
    QString name;
    QString code;
    QString password; // empty: the stored hash stays
    QList<Right> rights; // the ticked rights among checkBoxRights()
};

// The account the entry view edits, as it stood when New or Edit was pressed.
struct EditedAccount
{
    EditMode mode = EditMode::NewUser;
    qint64 nom = 0; // the row's key; 0 for a new user
    QString code; // the row's user code then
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

    // Stores `entry` for `account`, as one transaction, after its rules:
    // - name and code are required, and the password too for a new user;
    // - an edited account must still be stored: another program may have
    //   deleted it since Edit was pressed, and a save must not pass for
    //   stored when it changed nothing;
    // - a new code, or an edited one that differs from the account's code
    //   (letter case aside), must not be another row's;
    // - some user must hold the rights control at every moment (a Null right
    //   counts as held), so a save that would leave no row holding it is
    //   refused: an administrator who unticks his own and is then cut off
    //   would otherwise leave a school that nobody can manage. A save of
    //   one's password alone changes no right and is never refused.
    // It writes the password's hash when one was typed, then name, code and
    // every check-box right unless only the password may change; a new user
    // holds every right but the unticked ones. A refusal or a failure writes
    // nothing. The transaction takes the write lock as the checks begin, so
    // a save or delete of another program waits for it, and it for them.
    // Returns the stored row's key. Throws RuleError (Complete,
    // AccountStored, CodeFree, ManagerKept) or db::DbError.
    qint64 saveUser(const EditedAccount& account, const UserEntry& entry);

    // The logged-in user cannot delete his own account, and nobody may delete
    // the account that would leave no user holding the rights control. Throws
    // RuleError (NotCurrentUser, ManagerKept) or db::DbError. Checked before
    // the user is asked to confirm the delete.
    void checkDeletable(qint64 nom);
    // Deletes the account keyed `nom`, as one transaction, after checking
    // again that it may go: the rows may have changed while the user was
    // asked. Throws as checkDeletable, or db::DbError; nothing is deleted then.
    void deleteUser(qint64 nom);

    // Some user must hold the rights control (a Null right counts as held):
    // the window is not left until one does. Throws RuleError(ManagerKept),
    // or db::DbError.
    void checkSomeoneManagesUsers();

private:
    static void checkComplete(EditMode mode, const UserEntry& entry);
    void checkStillStored(const EditedAccount& account);
    void checkCodeFree(const EditedAccount& account, const QString& code);
    // The fields a save in `mode` writes, with their values.
    static QList<QPair<QString, QVariant>> fieldsToStore(EditMode mode, const UserEntry& entry);
    void checkManagerKept(EditMode mode, const UserEntry& entry, qint64 editedNom);
    // Whether a row other than the one keyed `nom` holds the rights control.
    bool someoneElseManagesUsers(qint64 nom);

    db::Session& m_session;
};

} // namespace users
