#pragma once

#include "core/db/recordset.h"
#include "core/users/rights.h"
#include "core/users/user_rules.h"
#include "gui/ui/window_registry.h"

#include <QMap>
#include <QWidget>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace db {
class Session;
}
namespace ui {
class DataGrid;
}

namespace users {

// Users and rights. An administrator lists, creates, edits and deletes every
// account; any other user sees only his own row and may change only his
// password. Passwords are never shown: the password box starts empty and a
// typed value replaces the stored hash on save. The rules themselves are
// users::UserRules; the window shows their messages.
class UsersWindow : public QWidget
{
    Q_OBJECT
public:
    explicit UsersWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);
    ~UsersWindow() override;

    users::EditMode editMode() const { return m_edited.mode; }
    // The accounts the grid shows, the window's own rows; the current row is
    // the one Edit and Delete act on.
    const db::Recordset& rows() const { return m_users; }

    void addUser();
    void saveUser();
    void deleteUser();
    void editUser();
    void cancelEntry();
    // Back to the main window, unless nobody would hold the rights control.
    void returnToMainWindow();

protected:
    // A close from the window manager does what the shown view's back
    // button does.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* browseView = nullptr;
    QPushButton* newButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* backButton = nullptr; // back to the main window
    ui::DataGrid* usersGrid = nullptr;
    QWidget* entryView = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLineEdit* nameBox = nullptr;
    QLineEdit* codeBox = nullptr;
    QLineEdit* passwordBox = nullptr;
    QGroupBox* rightsFrame = nullptr; // hidden for a non-administrator
    QGroupBox* programRightsFrame = nullptr; // the rights control alone
    // One per users::checkBoxRights(), named for the right's field.
    QMap<users::Right, QCheckBox*> rightBoxes;

    void prepare();
    // Binds the grid (browse view) or fills the boxes from the current row
    // (entry view).
    void showCurrentRows();
    void showEntry(bool entry);
    void moveToPosition(std::optional<int> position);
    // The accounts read again, the last one current.
    void showStoredUsers();
    users::UserEntry typedEntry() const;
    QWidget* buildBrowseView();
    QWidget* buildEntryView();

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
    users::UserRules m_rules;
    db::Recordset m_users;
    users::EditedAccount m_edited;
    std::optional<int> m_posBeforeEdit;
};

} // namespace users
