#include "users/users_window.h"

#include "app/application.h"
#include "db/schema.h"
#include "db/session.h"
#include "ui/data_grid.h"
#include "ui/keyboard.h"
#include "ui/message.h"
#include "ui/window_registry.h"
#include "users/password.h"
#include "users/rights.h"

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
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kSelectAll = QStringLiteral("select * from users");

QString rightField(int i)
{
    return QStringLiteral("Right_%1").arg(i);
}

// Only a stored False refuses; Null grants.
bool grants(const QVariant& value)
{
    return value.isNull() || value.toBool();
}

// A typed user name stops at 17 characters; a longer stored name is shown
// and kept whole (it may be shortened, never cut by merely loading it).
constexpr int kNameLength = 17;

void limitNameLength(QLineEdit* box)
{
    box->setMaxLength(std::max(kNameLength, static_cast<int>(box->text().size())));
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
{
    setWindowTitle(QStringLiteral("المستخدمون و الصلاحيات"));
    setLayoutDirection(Qt::RightToLeft);
    // No close box: the back button is the way out.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Frame1_1 = buildBrowseView();
    Frame1_2 = buildEntryView();
    auto* views = new QStackedLayout(this);
    views->addWidget(Frame1_1);
    views->addWidget(Frame1_2);
    views->setCurrentWidget(Frame1_1);

    resize(760, 620);
    Form_Load();
}

UsersWindow::~UsersWindow()
{
    // However the window goes, rs_users must again hold only the logged-in
    // user's row: every rights check reads it.
    DataGrid1->unbind();
    try {
        m_session.reloadUser();
    } catch (const db::DbError&) {
    }
}

QWidget* UsersWindow::buildBrowseView()
{
    auto* view = new QWidget;
    Command1 = new QPushButton(QStringLiteral("جديد"));
    Command3 = new QPushButton(QStringLiteral("حذف"));
    Command4 = new QPushButton(QStringLiteral("تعديل"));
    XPButton5 = new QPushButton;
    XPButton5->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    XPButton5->setToolTip(QStringLiteral("رجوع"));
    XPButton5->setFixedSize(40, 36);
    DataGrid1 = new ui::DataGrid;
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : { Command1, Command3, Command4 }) {
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    buttons->addWidget(XPButton5);
    auto* layout = new QVBoxLayout(view);
    layout->addLayout(buttons);
    layout->addWidget(DataGrid1, 1);

    connect(Command1, &QPushButton::clicked, this, &UsersWindow::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &UsersWindow::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &UsersWindow::Command4_Click);
    connect(XPButton5, &QPushButton::clicked, this, &UsersWindow::XPButton5_Click);
    for (QPushButton* b : { Command1, Command3, Command4, XPButton5 })
        b->installEventFilter(this);
    return view;
}

QWidget* UsersWindow::buildEntryView()
{
    auto* view = new QWidget;
    Command2 = new QPushButton(QStringLiteral("حفظ"));
    Command10 = new QPushButton(QStringLiteral("رجوع"));
    Text1 = new QLineEdit;
    Text1->setMaxLength(kNameLength);
    Text2 = new QLineEdit;
    Text4 = new QLineEdit;
    // Shown while typed, hidden once the box is left; the stored one never shows.
    Text4->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    Text4->setPlaceholderText(QStringLiteral("اتركه فارغاً لإبقاء رمز المرور الحالي"));
    Text3 = new QLineEdit;
    Text3->setVisible(false);
    for (QLineEdit* box : { Text1, Text2, Text4 })
        box->installEventFilter(this);

    const QStringList captions = users::rightCaptions();
    for (int i = 0; i <= 30; ++i) {
        Check1[i] = new QCheckBox(captions.value(i));
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
    }
    auto colour = [](QCheckBox* box, const QColor& c) {
        QPalette p = box->palette();
        p.setColor(QPalette::WindowText, c);
        box->setPalette(p);
    };
    const QColor blue(0, 0, 192), green(0, 128, 0), darkRed(192, 0, 0);

    Frame3 = new QGroupBox(QStringLiteral("   البرنامج   "));
    auto* frame3Layout = new QHBoxLayout(Frame3);
    frame3Layout->addWidget(Check1[0]);
    colour(Check1[0], darkRed);

    auto* rightColumn = new QVBoxLayout;
    rightColumn->setSpacing(2);
    for (int r : { 18, 20, 22, 23, 1, 3, 30, 25, 26, 2, 27, 13 }) {
        colour(Check1[r], blue);
        rightColumn->addWidget(Check1[r]);
    }
    rightColumn->addStretch();
    auto* leftColumn = new QVBoxLayout;
    leftColumn->setSpacing(2);
    const QList<QPair<int, QList<int>>> groups { { 4, { 5, 6, 21 } }, { 15, { 16, 17, 7 } },
        { 8, { 9, 14 } }, { 11, { 10, 28, 29 } }, { 19, {} }, { 12, {} }, { 24, {} } };
    for (const auto& [window, commands] : groups) {
        colour(Check1[window], green);
        leftColumn->addWidget(Check1[window]);
        for (int c : commands) {
            colour(Check1[c], darkRed);
            auto* row = new QHBoxLayout;
            row->addSpacing(28);
            row->addWidget(Check1[c]);
            leftColumn->addLayout(row);
        }
    }
    leftColumn->addStretch();

    Frame2 = new QGroupBox;
    auto* frame2Layout = new QVBoxLayout(Frame2);
    frame2Layout->addWidget(Frame3);
    auto* columns = new QHBoxLayout;
    columns->addLayout(rightColumn, 1);
    columns->addLayout(leftColumn, 1);
    frame2Layout->addLayout(columns);

    auto* buttons = new QHBoxLayout;
    Command2->setMinimumWidth(90);
    Command10->setMinimumWidth(90);
    buttons->addWidget(Command2);
    buttons->addWidget(Command10);
    buttons->addStretch();
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(labelledBox(QStringLiteral("اسم المستخدم"), Text1));
    boxes->addWidget(labelledBox(QStringLiteral("كود المستخدم"), Text2));
    boxes->addWidget(labelledBox(QStringLiteral("رمز المرور"), Text4));

    auto* layout = new QVBoxLayout(view);
    layout->addLayout(buttons);
    layout->addLayout(boxes);
    layout->addWidget(Frame2, 1);
    layout->addWidget(Text3);

    connect(Command2, &QPushButton::clicked, this, &UsersWindow::Command2_Click);
    connect(Command10, &QPushButton::clicked, this, &UsersWindow::Command10_Click);
    return view;
}

QString UsersWindow::editMode() const
{
    return Text3->text();
}

bool UsersWindow::isAdmin() const
{
    return m_session.cur_user_role != QLatin1String("unadmin");
}

void UsersWindow::openOwnRow()
{
    m_session.rs_users.reopen(m_session.db_conn,
        QStringLiteral("select * from users where nom = ?"), { m_session.cur_user_nom });
    if (m_session.rs_users.recordCount() > 0)
        m_session.rs_users.moveLast();
}

void UsersWindow::openAllUsers(const QString& order)
{
    m_session.rs_users.reopen(
        m_session.db_conn, order.isEmpty() ? kSelectAll : kSelectAll + QLatin1Char(' ') + order);
}

void UsersWindow::moveToPosition(int position)
{
    auto& rs = m_session.rs_users;
    if (position >= 1 && position <= rs.recordCount())
        rs.setAbsolutePosition(position);
}

void UsersWindow::Form_Load()
{
    ui::centreOnScreen(this);
    try {
        if (!isAdmin()) {
            // A non-administrator sees only his own row and changes only his password.
            openOwnRow();
            Command1->setEnabled(false);
            Command3->setEnabled(false);
            Frame2->setVisible(false);
            Text1->setEnabled(false);
            Text2->setEnabled(false);
        } else {
            openAllUsers();
            if (m_session.rs_users.recordCount() > 0)
                m_session.rs_users.moveLast();
        }
    } catch (const db::DbError& e) {
        ui::msg(e.message());
    }
    vomar();
}

void UsersWindow::showEntry(bool entry)
{
    auto* views = static_cast<QStackedLayout*>(layout());
    views->setCurrentWidget(entry ? Frame1_2 : Frame1_1);
}

void UsersWindow::vomar()
{
    auto& rs = m_session.rs_users;
    if (Frame1_2->isVisibleTo(this)) {
        const bool onRow = rs.isOpen() && !rs.bof() && !rs.eof();
        Text1->setMaxLength(32767);
        Text1->setText(onRow ? rs.text(QStringLiteral("user_nam")) : QString());
        limitNameLength(Text1);
        Text2->setText(onRow ? rs.text(QStringLiteral("user_cod")) : QString());
        Text4->clear();
        for (int i = 0; i <= 30; ++i)
            Check1[i]->setChecked(onRow && grants(rs.value(rightField(i))));
        return;
    }
    DataGrid1->bind(&rs,
        {
            { QStringLiteral("اسم المستخدم"), QStringLiteral("user_nam") },
            { QStringLiteral("كود المستخدم"), QStringLiteral("user_cod") },
            // The stored value is a hash: nothing of it is shown.
            { QStringLiteral("رمز المرور"), QStringLiteral("user_pass"),
                [](const QVariant&) { return QStringLiteral("••••••"); } },
            { QStringLiteral("الصلاحيات"), users::rightField(users::Right::ManageUsers),
                [](const QVariant& v) {
                    return grants(v) ? QStringLiteral("مسؤول") : QStringLiteral("غير مسؤول");
                } },
        });
}

void UsersWindow::Command1_Click()
{
    if (!isAdmin())
        return;
    auto& rs = m_session.rs_users;
    showEntry(true);
    m_posBeforeEdit = rs.absolutePosition();
    m_editedNom = 0;
    try {
        rs.addNew();
        // A new user starts with every right.
        for (const QString& field : db::schema::rightFields())
            rs.setValue(field, 1);
    } catch (const db::DbError&) {
    }
    vomar();
    Text3->setText(QStringLiteral("1"));
    Text1->setFocus();
}

void UsersWindow::Command4_Click()
{
    auto& rs = m_session.rs_users;
    if (!rs.isOpen() || rs.recordCount() == 0) {
        ui::msg(QStringLiteral("لا يوجد مستخدمين ليتم التعديل عليهم"), ui::MsgStyle::Info);
        return;
    }
    if (rs.bof() || rs.eof())
        rs.moveLast();
    showEntry(true);
    m_editedNom = rs.value(QStringLiteral("nom")).toLongLong();
    if (!isAdmin())
        Text3->setText(QStringLiteral("2"));
    else
        Text3->setText(
            m_editedNom == m_session.cur_user_nom ? QStringLiteral("3") : QStringLiteral("4"));
    m_codeBeforeEdit = rs.text(QStringLiteral("user_cod"));
    m_posBeforeEdit = rs.absolutePosition();
    vomar();
}

bool UsersWindow::codeTaken(const QString& code)
{
    // The edited row itself does not count (its code may change only in case).
    m_session.rs_check.reopen(m_session.db_conn,
        QStringLiteral("select * from users where user_cod = ? and nom <> ?"),
        { code, m_editedNom });
    return m_session.rs_check.recordCount() > 0;
}

void UsersWindow::Command2_Click()
{
    const QString mode = editMode();
    const bool newUser = mode == QLatin1String("1");
    if (Text1->text().isEmpty() || Text2->text().isEmpty()
        || (newUser && Text4->text().isEmpty())) {
        ui::msg(QStringLiteral("بعض البيانات غير مكتملة"), ui::MsgStyle::Info);
        return;
    }
    auto& rs = m_session.rs_users;
    try {
        if (newUser || Text2->text() != m_codeBeforeEdit) {
            if (codeTaken(Text2->text())) {
                ui::msg(QStringLiteral("كود المستخدم يخص مستخدم آخر يرجى تغيير الكود"),
                    ui::MsgStyle::Info);
                Text2->setFocus();
                return;
            }
        }
        if (!Text4->text().isEmpty())
            rs.setValue(QStringLiteral("user_pass"), users::hashPassword(Text4->text()));
        // A non-administrator changes only his password.
        if (mode != QLatin1String("2")) {
            rs.setValue(QStringLiteral("user_nam"), Text1->text());
            rs.setValue(QStringLiteral("user_cod"), Text2->text());
            for (int i = 0; i <= 30; ++i)
                rs.setValue(rightField(i), Check1[i]->isChecked() ? 1 : 0);
        }
        rs.update();
    } catch (const db::DbError& e) {
        ui::msg(e.message());
        return;
    }
    Text4->clear();
    showEntry(false);

    try {
        // The logged-in user who changed his own row goes on with its new values.
        if (mode == QLatin1String("2") || mode == QLatin1String("3"))
            m_session.reloadUser();
        if (newUser) {
            openAllUsers();
            if (rs.recordCount() > 0)
                rs.moveLast();
        } else if (mode == QLatin1String("2")) {
            openOwnRow();
        } else {
            openAllUsers();
            moveToPosition(m_posBeforeEdit);
        }
    } catch (const db::DbError& e) {
        ui::msg(e.message());
    }
    vomar();
}

void UsersWindow::Command3_Click()
{
    if (!isAdmin())
        return;
    auto& rs = m_session.rs_users;
    if (!rs.isOpen() || rs.recordCount() == 0) {
        ui::msg(QStringLiteral("لا يوجد مستخدمين ليتم حذفهم"), ui::MsgStyle::Info);
        return;
    }
    if (rs.bof() || rs.eof())
        return;
    if (rs.value(QStringLiteral("nom")).toLongLong() == m_session.cur_user_nom) {
        ui::msg(QStringLiteral("لا يمكن حذف المستخدم الحالي"), ui::MsgStyle::Info);
        return;
    }
    const QString question
        = QStringLiteral("هل تريد حذف المستخدم : ") + rs.text(QStringLiteral("user_nam"));
    if (ui::msg(question, ui::MsgStyle::YesNo) != ui::MsgAnswer::Yes)
        return;
    try {
        rs.deleteCurrent();
        if (rs.recordCount() > 0)
            rs.moveLast();
    } catch (const db::DbError& e) {
        ui::msg(e.message());
    }
}

void UsersWindow::Command10_Click()
{
    auto& rs = m_session.rs_users;
    Text4->clear();
    showEntry(false);
    try {
        rs.cancelUpdate();
        moveToPosition(m_posBeforeEdit);
    } catch (const db::DbError&) {
    }
}

void UsersWindow::XPButton5_Click()
{
    int holders = 0;
    try {
        const auto result = m_session.db_conn.query(
            QStringLiteral("SELECT count(*) FROM users WHERE Right_0 IS NULL OR Right_0 <> 0"));
        holders = result.rows.isEmpty() ? 0 : result.rows.first().first().toInt();
    } catch (const db::DbError& e) {
        ui::msg(e.message());
        return;
    }
    if (holders == 0) {
        ui::msg(QStringLiteral("جميع المستخدمين لا يملكون التحكم بالصلاحيات !!! يرجى اختيار مستخدم "
                               "واحد على الأقل يملك الصلاحيات"),
            ui::MsgStyle::Info);
        try {
            if (isAdmin())
                openAllUsers(QStringLiteral("order by nom"));
            else
                openOwnRow();
        } catch (const db::DbError& e) {
            ui::msg(e.message());
        }
        vomar();
        return;
    }
    app::showMainWindow(m_windows);
    hide();
    DataGrid1->unbind();
    try {
        m_session.reloadUser();
    } catch (const db::DbError& e) {
        ui::msg(e.message());
    }
}

void UsersWindow::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

bool UsersWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched)) {
            ui::set_kb_layout(QStringLiteral("a"));
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        }
    } else if (event->type() == QEvent::KeyPress && watched == Text1) {
        limitNameLength(Text1);
    } else if (event->type() == QEvent::KeyPress && qobject_cast<QPushButton*>(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            DataGrid1->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
