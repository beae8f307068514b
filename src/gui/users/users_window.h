#pragma once

#include "ui/window_registry.h"

#include <QWidget>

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

// Users and rights. An administrator lists, creates, edits and deletes every
// account; any other user sees only his own row and may change only his
// password. Passwords are never shown: the password box starts empty and a
// typed value replaces the stored hash on save.
class UsersWindow : public QWidget
{
    Q_OBJECT
public:
    explicit UsersWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);
    ~UsersWindow() override;

    // Browse view
    QWidget* Frame1_1 = nullptr;
    QPushButton* Command1 = nullptr; // new
    QPushButton* Command3 = nullptr; // delete
    QPushButton* Command4 = nullptr; // edit
    QPushButton* XPButton5 = nullptr; // back to the main window
    ui::DataGrid* DataGrid1 = nullptr;

    // Entry view
    QWidget* Frame1_2 = nullptr;
    QPushButton* Command2 = nullptr; // save
    QPushButton* Command10 = nullptr; // cancel
    QLineEdit* Text1 = nullptr; // user name
    QLineEdit* Text2 = nullptr; // user code
    QLineEdit* Text4 = nullptr; // new password
    QLineEdit* Text3 = nullptr; // hidden: edit mode
    QGroupBox* Frame2 = nullptr; // rights
    QGroupBox* Frame3 = nullptr;
    QCheckBox* Check1[31] = {};

    // "1" new user, "2" a non-administrator edits his own account, "3" an
    // administrator edits his own account, "4" an administrator edits another.
    QString editMode() const;

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command10_Click();
    void XPButton5_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    // Binds the grid (browse view) or fills the boxes from the current row
    // (entry view).
    void vomar();
    void showEntry(bool entry);
    bool isAdmin() const;
    void openOwnRow();
    void openAllUsers(const QString& order = {});
    void moveToPosition(int position);
    bool codeTaken(const QString& code);
    QWidget* buildBrowseView();
    QWidget* buildEntryView();

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
    int m_posBeforeEdit = 0;
    QString m_codeBeforeEdit;
    qint64 m_editedNom = 0;
};
