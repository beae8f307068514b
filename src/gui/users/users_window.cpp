#include "gui/users/users_window.h"

#include "core/common/bidi.h"
#include "core/common/skip_on_failure.h"
#include "core/db/session.h"
#include "gui/app/application.h"
#include "gui/ui/buttonless_window.h"
#include "gui/ui/data_grid.h"
#include "gui/ui/entry_box.h"
#include "gui/ui/message.h"
#include "gui/ui/screen_fit.h"
#include "gui/ui/window_registry.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace users {

namespace {

// Only a stored False refuses; Null grants.
bool grants(const QVariant& value)
{
    return value.isNull() || value.toBool();
}

// A typed user name stops at 17 characters; a longer stored name is shown
// and kept whole: it may be shortened, never cut by merely showing it, nor
// grow past its stored length. The limit is set once, as the row is shown:
// the box applies a new limit by setting its text again, which would lose
// the cursor and the selection while the user types.
constexpr int kNameLength = 17;

// The grid's columns, in the order bound in showCurrentRows().
constexpr int kNameColumn = 0;
constexpr int kRightsColumn = 3;

void showName(QLineEdit* box, const QString& name)
{
    box->setMaxLength(std::max(kNameLength, static_cast<int>(name.size())));
    box->setText(name);
}

// The width a grid's column needs to show whole any name a user can type:
// kNameLength of the widest character either keyboard gives, Latin or Arabic
// (each Arabic letter as wide as its widest form, alone or joined), with the
// margins the view keeps on either side of a cell's text and its grid line.
int typedNameWidth(const QTableView* grid)
{
    // What the keyboards type: printable ASCII, and the Arabic letters,
    // digits, comma, semicolon, question mark and tatweel.
    const std::pair<char16_t, char16_t> typed[]
        = { { 0x21, 0x7e }, { 0x0621, 0x064a }, { 0x0660, 0x0669 }, { 0x060c, 0x060c },
              { 0x061b, 0x061b }, { 0x061f, 0x061f }, { 0x0640, 0x0640 } };
    const QFontMetrics metrics(grid->font());
    int widest = 0;
    for (const auto& [first, last] : typed) {
        for (char16_t c = first; c <= last; ++c)
            widest = std::max({ widest, metrics.horizontalAdvance(QChar(c)) * kNameLength,
                metrics.horizontalAdvance(QString(kNameLength, QChar(c))) });
    }
    const int textMargin
        = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return widest + 2 * textMargin + (grid->showGrid() ? 1 : 0);
}

QWidget* labelledBox(const QString& caption, QLineEdit* box)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label
        = new QLabel(QStringLiteral("%1 <span style=\"color:#d00000\">*</span>").arg(caption));
    label->setTextFormat(Qt::RichText);
    layout->addWidget(label);
    layout->addWidget(box);
    return holder;
}

} // namespace

UsersWindow::UsersWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
    , m_rules(session)
{
    setWindowTitle(QStringLiteral("المستخدمون و الصلاحيات"));
    setLayoutDirection(Qt::RightToLeft);
    // No close box: the back button is the way out.
    ui::makeButtonless(this);

    browseView = buildBrowseView();
    entryView = buildEntryView();
    browseView->setObjectName(QStringLiteral("browseView"));
    entryView->setObjectName(QStringLiteral("entryView"));
    auto* views = new QStackedLayout(this);
    views->addWidget(browseView);
    views->addWidget(entryView);
    views->setCurrentWidget(browseView);

    // Every name a user can type shows whole; the rights, the shortest
    // words, take what is left.
    usersGrid->fitColumnsToContents(kRightsColumn);
    usersGrid->setMinimumColumnWidth(kNameColumn, typedNameWidth(usersGrid));

    prepare();
    // As large as the entry view needs to show every right the user may set.
    resize(minimumSizeHint().expandedTo(QSize(760, 620)));
}

UsersWindow::~UsersWindow()
{
    // The grid goes with the window's children, after the rows it shows.
    usersGrid->unbind();
}

QWidget* UsersWindow::buildBrowseView()
{
    auto* view = new QWidget;
    newButton = new QPushButton(QStringLiteral("جديد"));
    newButton->setObjectName(QStringLiteral("newButton"));
    deleteButton = new QPushButton(QStringLiteral("حذف"));
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    editButton = new QPushButton(QStringLiteral("تعديل"));
    editButton->setObjectName(QStringLiteral("editButton"));
    backButton = new QPushButton;
    backButton->setObjectName(QStringLiteral("backButton"));
    backButton->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    backButton->setToolTip(QStringLiteral("رجوع"));
    backButton->setFixedSize(40, 36);
    usersGrid = new ui::DataGrid;
    usersGrid->setObjectName(QStringLiteral("usersGrid"));

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : { newButton, deleteButton, editButton }) {
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    buttons->addWidget(backButton);
    auto* layout = new QVBoxLayout(view);
    layout->addLayout(buttons);
    layout->addWidget(usersGrid, 1);

    connect(newButton, &QPushButton::clicked, this, &UsersWindow::addUser);
    connect(deleteButton, &QPushButton::clicked, this, &UsersWindow::deleteUser);
    connect(editButton, &QPushButton::clicked, this, &UsersWindow::editUser);
    connect(backButton, &QPushButton::clicked, this, &UsersWindow::returnToMainWindow);
    for (QPushButton* b : { newButton, deleteButton, editButton, backButton })
        b->installEventFilter(this);
    return view;
}

QWidget* UsersWindow::buildEntryView()
{
    auto* view = new QWidget;
    saveButton = new QPushButton(QStringLiteral("حفظ"));
    saveButton->setObjectName(QStringLiteral("saveButton"));
    cancelButton = new QPushButton(QStringLiteral("رجوع"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    nameBox = new QLineEdit;
    nameBox->setObjectName(QStringLiteral("nameBox"));
    nameBox->setMaxLength(kNameLength);
    codeBox = new QLineEdit;
    codeBox->setObjectName(QStringLiteral("codeBox"));
    passwordBox = new QLineEdit;
    passwordBox->setObjectName(QStringLiteral("passwordBox"));
    // Shown while typed, hidden once the box is left; the stored one never shows.
    passwordBox->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    for (QLineEdit* box : { nameBox, codeBox, passwordBox })
        ui::watchEntryBox(box);

    const QStringList captions = users::rightCaptions();
    const QList<Right>& rights = users::checkBoxRights();
    for (int i = 0; i < rights.size(); ++i) {
        auto* box = new QCheckBox(captions.value(i));
        box->setObjectName(users::rightField(rights.at(i)));
        rightBoxes.insert(rights.at(i), box);
    }
    auto colour = [](QCheckBox* box, const QColor& c) {
        QPalette p = box->palette();
        p.setColor(QPalette::WindowText, c);
        box->setPalette(p);
    };
    // Blue: settings and reference lists; green: entering a window; dark red:
    // a command inside it, and the rights control.
    const QColor blue(0, 0, 192), green(0, 128, 0), darkRed(192, 0, 0);

    programRightsFrame = new QGroupBox(QStringLiteral("   البرنامج   "));
    programRightsFrame->setObjectName(QStringLiteral("programRightsFrame"));
    auto* programLayout = new QHBoxLayout(programRightsFrame);
    programLayout->addWidget(rightBoxes.value(Right::ManageUsers));
    colour(rightBoxes.value(Right::ManageUsers), darkRed);

    // Four columns, so that every right and its whole caption are in sight
    // at once on a laptop screen: the settings, lists and tools in two, then
    // the windows, each followed by its commands, in two.
    auto toolsColumn = [&](const QList<Right>& tools) {
        auto* column = new QVBoxLayout;
        for (Right r : tools) {
            colour(rightBoxes.value(r), blue);
            column->addWidget(rightBoxes.value(r));
        }
        return column;
    };
    using WindowRights = QList<QPair<Right, QList<Right>>>;
    auto windowsColumn = [&](const WindowRights& windows) {
        auto* column = new QVBoxLayout;
        for (const auto& [window, commands] : windows) {
            colour(rightBoxes.value(window), green);
            column->addWidget(rightBoxes.value(window));
            for (Right c : commands) {
                colour(rightBoxes.value(c), darkRed);
                auto* row = new QHBoxLayout;
                row->addSpacing(28);
                row->addWidget(rightBoxes.value(c));
                column->addLayout(row);
            }
        }
        return column;
    };
    auto* columns = new QHBoxLayout;
    for (QVBoxLayout* column : {
             toolsColumn({ Right::AdministrativeSettings, Right::ReportSettings,
                 Right::LogoSettings, Right::HealthReferralAddressees, Right::EnrolmentAddressees,
                 Right::TravelAddressees }),
             toolsColumn({ Right::Violations, Right::ImportStudentsTeachers, Right::ImportResults,
                 Right::RepairDatabase, Right::AddTemplate, Right::DeleteTemplate }),
             windowsColumn({
                 { Right::OpenStudents,
                     { Right::AddStudent, Right::DeleteStudent, Right::EditStudent } },
                 { Right::OpenTeachers,
                     { Right::AddTeacher, Right::DeleteTeacher, Right::EditTeacher } },
             }),
             windowsColumn({
                 { Right::OpenAnalysis, { Right::ViewAnalysis, Right::Print } },
                 { Right::OpenStudentServices,
                     { Right::PrintHealthReferral, Right::PrintEnrolmentCertificate,
                         Right::PrintReducedFare } },
                 { Right::OpenParentLetters, {} },
                 { Right::OpenSummonses, {} },
                 { Right::FollowUpSheets, {} },
             }),
         }) {
        column->setSpacing(0);
        column->addStretch();
        columns->addLayout(column, 1);
    }

    // No scrolling: the window is never smaller than its rights.
    rightsFrame = new QGroupBox;
    rightsFrame->setObjectName(QStringLiteral("rightsFrame"));
    auto* rightsLayout = new QVBoxLayout(rightsFrame);
    rightsLayout->addWidget(programRightsFrame);
    rightsLayout->addLayout(columns);

    auto* buttons = new QHBoxLayout;
    saveButton->setMinimumWidth(90);
    cancelButton->setMinimumWidth(90);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(labelledBox(QStringLiteral("اسم المستخدم"), nameBox));
    boxes->addWidget(labelledBox(QStringLiteral("كود المستخدم"), codeBox));
    boxes->addWidget(labelledBox(QStringLiteral("رمز المرور"), passwordBox));

    auto* layout = new QVBoxLayout(view);
    layout->addLayout(buttons);
    layout->addLayout(boxes);
    layout->addWidget(rightsFrame, 1);
    // Without the rights (a user who is no administrator) the space left
    // goes below the boxes, not between them and their labels.
    layout->addStretch();

    connect(saveButton, &QPushButton::clicked, this, &UsersWindow::saveUser);
    connect(cancelButton, &QPushButton::clicked, this, &UsersWindow::cancelEntry);
    return view;
}

void UsersWindow::moveToPosition(std::optional<int> position)
{
    auto& rs = m_users;
    if (position && *position <= rs.recordCount())
        rs.setAbsolutePosition(*position);
}

void UsersWindow::prepare()
{
    ui::centreOnScreen(this);
    if (!m_rules.isAdministrator()) {
        newButton->setEnabled(false);
        deleteButton->setEnabled(false);
        rightsFrame->setVisible(false);
        nameBox->setEnabled(false);
        codeBox->setEnabled(false);
    }
    try {
        m_rules.openVisibleUsers(m_users);
        if (m_users.recordCount() > 0)
            m_users.moveLast();
    } catch (const common::Error& e) {
        ui::msg(e.message());
    }
    showCurrentRows();
}

void UsersWindow::showEntry(bool entry)
{
    auto* views = static_cast<QStackedLayout*>(layout());
    views->setCurrentWidget(entry ? entryView : browseView);
}

void UsersWindow::showCurrentRows()
{
    auto& rs = m_users;
    if (entryView->isVisibleTo(this)) {
        // A new user starts empty, with every right.
        const bool newUser = m_edited.mode == EditMode::NewUser;
        const bool onRow = !newUser && rs.isOpen() && !rs.bof() && !rs.eof();
        showName(nameBox, onRow ? rs.text(QStringLiteral("user_nam")) : QString());
        codeBox->setText(onRow ? rs.text(QStringLiteral("user_cod")) : QString());
        passwordBox->clear();
        for (auto it = rightBoxes.cbegin(); it != rightBoxes.cend(); ++it)
            it.value()->setChecked(
                newUser || (onRow && grants(rs.value(users::rightField(it.key())))));
        return;
    }
    usersGrid->bind(&rs,
        {
            { QStringLiteral("اسم المستخدم"), QStringLiteral("user_nam") },
            { QStringLiteral("كود المستخدم"), QStringLiteral("user_cod") },
            // The stored value is a hash: nothing of it is shown.
            { QStringLiteral("رمز المرور"), QStringLiteral("user_pass"),
                [](const QVariant&) { return QStringLiteral("••••••"); } },
            { QStringLiteral("الصلاحيات"), users::rightField(Right::ManageUsers),
                [](const QVariant& v) {
                    return grants(v) ? QStringLiteral("مسؤول") : QStringLiteral("غير مسؤول");
                } },
        });
}

users::UserEntry UsersWindow::typedEntry() const
{
    users::UserEntry entry { nameBox->text(), codeBox->text(), passwordBox->text(), {} };
    for (auto it = rightBoxes.cbegin(); it != rightBoxes.cend(); ++it) {
        if (it.value()->isChecked())
            entry.rights << it.key();
    }
    return entry;
}

void UsersWindow::addUser()
{
    if (!m_rules.mayAddOrDelete())
        return;
    m_posBeforeEdit = m_users.absolutePosition();
    m_edited = {};
    showEntry(true);
    showCurrentRows();
    // A new user has no password to keep: his is required.
    passwordBox->setPlaceholderText(QString());
    nameBox->setFocus();
}

void UsersWindow::editUser()
{
    auto& rs = m_users;
    if (!rs.isOpen() || rs.recordCount() == 0) {
        ui::msg(QStringLiteral("لا يوجد مستخدمين ليتم التعديل عليهم"), ui::MsgStyle::Ok);
        return;
    }
    if (rs.bof() || rs.eof())
        rs.moveLast();
    showEntry(true);
    const qint64 nom = rs.value(QStringLiteral("nom")).toLongLong();
    m_edited = { m_rules.editModeFor(nom), nom, rs.text(QStringLiteral("user_cod")) };
    m_posBeforeEdit = rs.absolutePosition();
    showCurrentRows();
    passwordBox->setPlaceholderText(QStringLiteral("اتركه فارغاً لإبقاء رمز المرور الحالي"));
}

void UsersWindow::saveUser()
{
    try {
        m_rules.saveUser(m_edited, typedEntry());
    } catch (const users::RuleError& e) {
        ui::msg(e.message(), ui::MsgStyle::Ok);
        // Another program deleted the account meanwhile: nothing is left to
        // edit, and the list shows the accounts as they now stand.
        if (e.rule() == RuleError::Rule::AccountStored) {
            passwordBox->clear();
            showEntry(false);
            showStoredUsers();
            return;
        }
        // The entry stays as typed, with the focus where it must change.
        if (e.rule() == RuleError::Rule::CodeFree)
            codeBox->setFocus();
        else if (e.rule() == RuleError::Rule::ManagerKept)
            rightBoxes.value(Right::ManageUsers)->setFocus();
        return;
    } catch (const common::Error& e) {
        ui::msg(e.message());
        return;
    }
    passwordBox->clear();
    showEntry(false);

    auto& rs = m_users;
    try {
        // The logged-in user who changed his own row goes on with its new values.
        if (users::UserRules::editsOwnRow(m_edited.mode))
            m_session.reloadUser();
        m_rules.openVisibleUsers(rs);
        if (m_edited.mode == EditMode::NewUser || !m_rules.isAdministrator()) {
            if (rs.recordCount() > 0)
                rs.moveLast();
        } else {
            moveToPosition(m_posBeforeEdit);
        }
    } catch (const common::Error& e) {
        ui::msg(e.message());
    }
    showCurrentRows();
}

void UsersWindow::deleteUser()
{
    if (!m_rules.mayAddOrDelete())
        return;
    auto& rs = m_users;
    if (!rs.isOpen() || rs.recordCount() == 0) {
        ui::msg(QStringLiteral("لا يوجد مستخدمين ليتم حذفهم"), ui::MsgStyle::Ok);
        return;
    }
    if (rs.bof() || rs.eof())
        return;
    const qint64 nom = rs.value(QStringLiteral("nom")).toLongLong();
    // Runs one step of the delete; a refusal or a failure is shown and ends it.
    const auto done = [](const auto& step) {
        try {
            step();
            return true;
        } catch (const users::RuleError& e) {
            ui::msg(e.message(), ui::MsgStyle::Ok);
        } catch (const common::Error& e) {
            ui::msg(e.message());
        }
        return false;
    };
    if (!done([&] { m_rules.checkDeletable(nom); }))
        return;
    const QString question = QStringLiteral("هل تريد حذف المستخدم : ")
        + common::isolated(rs.text(QStringLiteral("user_nam")));
    if (ui::msg(question, ui::MsgStyle::YesNo) != ui::MsgAnswer::Yes)
        return;
    if (!done([&] { m_rules.deleteUser(nom); }))
        return;
    showStoredUsers();
}

void UsersWindow::showStoredUsers()
{
    auto& rs = m_users;
    try {
        m_rules.openVisibleUsers(rs);
        if (rs.recordCount() > 0)
            rs.moveLast();
    } catch (const common::Error& e) {
        ui::msg(e.message());
    }
    showCurrentRows();
}

void UsersWindow::cancelEntry()
{
    passwordBox->clear();
    showEntry(false);
    // Nothing typed was stored. Only a set that is not open refuses: it has
    // no row to go back to.
    common::skipOnFailure([&] { moveToPosition(m_posBeforeEdit); });
}

void UsersWindow::returnToMainWindow()
{
    try {
        m_rules.checkSomeoneManagesUsers();
    } catch (const users::RuleError& e) {
        ui::msg(e.message(), ui::MsgStyle::Ok);
        // Every user listed in key order, so that one can be given the rights
        // control back.
        try {
            m_rules.openVisibleUsers(m_users, true);
        } catch (const common::Error& error) {
            ui::msg(error.message());
        }
        showCurrentRows();
        return;
    } catch (const common::Error& e) {
        ui::msg(e.message());
        return;
    }
    app::showMainWindow(m_windows);
    hide();
    try {
        m_session.reloadUser();
    } catch (const common::Error& e) {
        ui::msg(e.message());
    }
}

void UsersWindow::closeEvent(QCloseEvent* event)
{
    if (!event->spontaneous()) {
        QWidget::closeEvent(event);
        return;
    }
    // A close from the window manager (a close box it draws all the same,
    // Alt+F4) does what the view's own "back" does: from an account being
    // typed, back to the list, nothing stored; from the list, back to the
    // main window, with the same check.
    event->ignore();
    if (entryView->isVisibleTo(this))
        cancelEntry();
    else
        returnToMainWindow();
}

bool UsersWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QPushButton*>(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            usersGrid->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace users
