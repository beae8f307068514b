#include "people/grid_editor.h"

#include "ui/wheel_scroll.h"

#include "app/application.h"
#include "app/main_window.h"
#include "db/recordset.h"
#include "db/session.h"
#include "ui/keyboard.h"
#include "ui/message.h"
#include "ui/window_registry.h"
#include "users/check_right.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace people {

namespace {
const QString kIncomplete = QStringLiteral("بعض البيانات غير مكتملة");
const QString kCheckIdentity = QStringLiteral("تحقق من كتابة رقم الهوية");
const QString kNothingToEdit = QStringLiteral("لا يوجد بيانات ليتم التعديل عليها");
const QString kNothingToDelete = QStringLiteral("لا يوجد بيانات ليتم حذفها");
constexpr int kIdentityLength = 10;

}

GridEditor::GridEditor(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
{
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    setLayoutDirection(Qt::RightToLeft);
}

void GridEditor::setUp(GridEditorSetup setup, bool placeEntryFields)
{
    m_setup = std::move(setup);
    setWindowTitle(m_setup.caption);

    auto button = [this](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
        return b;
    };

    // Browse view
    Frame1_1 = new QWidget;
    Frame1_1->setObjectName(QStringLiteral("Frame1_1"));
    DataGrid1 = new ui::DataGrid;
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    // Three rows per wheel notch, each editor window with its own accumulator.
    ui::installGridWheel(DataGrid1);
    Label1_0 = new QLabel(QStringLiteral("0"));
    Label1_0->setObjectName(QStringLiteral("Label1_0"));
    Label1_0->setToolTip(QStringLiteral("ترتيب السجل الحالي"));
    Label1_0->setAlignment(Qt::AlignCenter);
    Label1_0->setMinimumWidth(60);
    Label1_0->setFrameShape(QFrame::StyledPanel);
    Command6 = button(QStringLiteral("Command6"), QStringLiteral("الأول"));
    Command7 = button(QStringLiteral("Command7"), QStringLiteral("السابق"));
    Command8 = button(QStringLiteral("Command8"), QStringLiteral("التالي"));
    Command9 = button(QStringLiteral("Command9"), QStringLiteral("الأخير"));
    Command1 = button(QStringLiteral("Command1"), QStringLiteral("جديد"));
    Command4 = button(QStringLiteral("Command4"), QStringLiteral("تعديل"));
    Command3 = button(QStringLiteral("Command3"), QStringLiteral("حذف"));

    browseTopLayout = new QHBoxLayout;
    auto* navigation = new QHBoxLayout;
    navigation->addWidget(Command6);
    navigation->addWidget(Command7);
    navigation->addWidget(Label1_0);
    navigation->addWidget(Command8);
    navigation->addWidget(Command9);
    navigation->addStretch();
    navigation->addWidget(Command1);
    navigation->addWidget(Command4);
    navigation->addWidget(Command3);
    auto* browse = new QVBoxLayout(Frame1_1);
    browse->addLayout(browseTopLayout);
    browse->addWidget(DataGrid1, 1);
    browse->addLayout(navigation);

    // Entry view
    Frame1_2 = new QWidget;
    Frame1_2->setObjectName(QStringLiteral("Frame1_2"));
    auto* entryBox = new QFrame;
    entryBox->setFrameShape(QFrame::StyledPanel);
    entryLayout = new QGridLayout(entryBox);
    entryLayout->setHorizontalSpacing(10);
    entryLayout->setVerticalSpacing(12);
    for (int i = 0; i < m_setup.fields.size(); ++i) {
        const EntryField& f = m_setup.fields.at(i);
        auto* box = new QLineEdit;
        box->setObjectName(QStringLiteral("Text1_%1").arg(i));
        box->installEventFilter(this);
        box->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        if (f.identity) {
            // Typed keys are filtered; pasting and dropping would pass the filter by.
            box->setContextMenuPolicy(Qt::NoContextMenu);
            box->setAcceptDrops(false);
        }
        auto* label = new QLabel(f.caption);
        label->setObjectName(QStringLiteral("Label1_%1").arg(f.labelIndex));
        QLabel* mark = nullptr;
        if (f.required) {
            mark = new QLabel(QStringLiteral("*"));
            if (f.markIndex >= 0)
                mark->setObjectName(QStringLiteral("Label1_%1").arg(f.markIndex));
            mark->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        }
        Text1 << box;
        entryLabels << label;
        requiredMarks << mark;
        if (placeEntryFields) {
            entryLayout->addWidget(label, i, 0);
            entryLayout->addWidget(box, i, 1);
            if (mark)
                entryLayout->addWidget(mark, i, 2);
        }
    }
    if (placeEntryFields)
        entryLayout->setColumnStretch(1, 1);
    Command2 = button(QStringLiteral("Command2"), QStringLiteral("حفظ"));
    Command10 = button(QStringLiteral("Command10"), QStringLiteral("رجوع"));
    auto* entryButtons = new QHBoxLayout;
    entryButtons->addStretch();
    entryButtons->addWidget(Command2);
    entryButtons->addWidget(Command10);
    entryButtons->addStretch();
    auto* entry = new QVBoxLayout(Frame1_2);
    entry->addWidget(entryBox);
    entry->addStretch();
    entry->addLayout(entryButtons);

    m_views = new QStackedWidget;
    m_views->addWidget(Frame1_1);
    m_views->addWidget(Frame1_2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_views);

    connect(Command6, &QPushButton::clicked, this, &GridEditor::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &GridEditor::Command7_Click);
    connect(Command8, &QPushButton::clicked, this, &GridEditor::Command8_Click);
    connect(Command9, &QPushButton::clicked, this, &GridEditor::Command9_Click);
    connect(Command1, &QPushButton::clicked, this, &GridEditor::Command1_Click);
    connect(Command4, &QPushButton::clicked, this, &GridEditor::Command4_Click);
    connect(Command3, &QPushButton::clicked, this, &GridEditor::Command3_Click);
    connect(Command2, &QPushButton::clicked, this, &GridEditor::Command2_Click);
    connect(Command10, &QPushButton::clicked, this, &GridEditor::Command10_Click);
    connect(DataGrid1, &ui::DataGrid::positionChanged, this, &GridEditor::showPosition);
}

bool GridEditor::browsing() const
{
    return m_views && m_views->currentWidget() == Frame1_1;
}

QString GridEditor::identityTakenMessage(const QString& id, bool adding)
{
    return (adding ? QStringLiteral("رقم الهوية :") : QStringLiteral("رقم الهوية : ")) + id
        + QStringLiteral(" موجود من قبل");
}

void GridEditor::searsh()
{
    db::Recordset& rs = *m_setup.recordset;
    skipOnFailure([this] { openGridQuery(); });
    DataGrid1->bind(&rs, m_setup.columns);
    skipOnFailure([&rs] { rs.moveLast(); });
    showPosition();
}

void GridEditor::showPosition()
{
    const db::Recordset& rs = *m_setup.recordset;
    const int position = rs.isOpen() ? rs.absolutePosition() : -1;
    Label1_0->setText(QString::number(position > 0 ? position : 0));
}

void GridEditor::showEntryView()
{
    m_views->setCurrentWidget(Frame1_2);
}

void GridEditor::showBrowseView()
{
    m_views->setCurrentWidget(Frame1_1);
}

void GridEditor::beep()
{
    QApplication::beep();
    Q_EMIT beeped();
}

void GridEditor::returnTo(int position)
{
    db::Recordset& rs = *m_setup.recordset;
    skipOnFailure([&rs, position] { rs.setAbsolutePosition(position); });
}

void GridEditor::Command6_Click()
{
    db::Recordset& rs = *m_setup.recordset;
    skipOnFailure([&rs] { rs.moveFirst(); });
    showPosition();
}

void GridEditor::Command7_Click()
{
    db::Recordset& rs = *m_setup.recordset;
    skipOnFailure([&rs] { rs.movePrevious(); });
    if (rs.bof()) {
        skipOnFailure([&rs] { rs.moveFirst(); });
        beep();
    }
    showPosition();
}

void GridEditor::Command8_Click()
{
    db::Recordset& rs = *m_setup.recordset;
    skipOnFailure([&rs] { rs.moveNext(); });
    if (rs.eof()) {
        skipOnFailure([&rs] { rs.moveLast(); });
        beep();
    }
    showPosition();
}

void GridEditor::Command9_Click()
{
    db::Recordset& rs = *m_setup.recordset;
    skipOnFailure([&rs] { rs.moveLast(); });
    showPosition();
}

void GridEditor::Command1_Click()
{
    if (m_setup.rightNew
        && !users::check_right(m_session, *m_setup.rightNew, users::Refusal::Add))
        return;
    for (QLineEdit* box : std::as_const(Text1))
        box->clear();
    showEntryView();
    pos_before_edit = m_setup.recordset->absolutePosition();
    m_entryMode = EntryMode::Adding;
}

void GridEditor::Command4_Click()
{
    if (m_setup.rightEdit
        && !users::check_right(m_session, *m_setup.rightEdit, users::Refusal::Edit))
        return;
    db::Recordset& rs = *m_setup.recordset;
    if (rs.recordCount() == 0) {
        ui::msg(kNothingToEdit, ui::MsgStyle::Info);
        return;
    }
    for (QLineEdit* box : std::as_const(Text1))
        box->clear();
    for (int i = 0; i < Text1.size(); ++i) {
        const QString field = m_setup.fields.at(i).field;
        skipOnFailure([&] { Text1.at(i)->setText(rs.text(field)); });
    }
    showEntryView();
    pos_before_edit = rs.absolutePosition();
    m_entryMode = EntryMode::Editing;
    skipOnFailure([&] { edit_old_id = rs.text(m_setup.keyField); });
}

void GridEditor::Command2_Click()
{
    if (m_entryMode == EntryMode::None)
        return;
    for (int i = 0; i < Text1.size(); ++i) {
        if (m_setup.fields.at(i).required && Text1.at(i)->text().isEmpty()) {
            ui::msg(kIncomplete, ui::MsgStyle::Info);
            Text1.at(i)->setFocus();
            return;
        }
    }
    for (int i = 0; i < Text1.size(); ++i) {
        if (m_setup.fields.at(i).identity && Text1.at(i)->text().size() != kIdentityLength) {
            ui::msg(kCheckIdentity, ui::MsgStyle::Info);
            Text1.at(i)->setFocus();
            return;
        }
    }

    const bool adding = m_entryMode == EntryMode::Adding;
    QLineEdit* keyBox = Text1.first();
    for (int i = 0; i < Text1.size(); ++i)
        if (m_setup.fields.at(i).field == m_setup.keyField)
            keyBox = Text1.at(i);
    db::Recordset& rs = *m_setup.recordset;
    try {
        // The database compares text without regard to Latin letter case, so
        // a key changed only in case is still the row's own key.
        if (adding || edit_old_id.compare(keyBox->text(), Qt::CaseInsensitive) != 0) {
            const QString taken = keyTakenMessage(adding);
            if (!taken.isEmpty()) {
                ui::msg(taken, ui::MsgStyle::Info);
                keyBox->setFocus();
                return;
            }
        }
        if (adding)
            rs.addNew();
        writeExtraFields(adding);
        for (int i = 0; i < Text1.size(); ++i)
            rs.setValue(m_setup.fields.at(i).field, Text1.at(i)->text());
        rs.update();
    } catch (const db::DbError& e) {
        // Nothing half-written stays behind; the boxes keep what was typed.
        skipOnFailure([&rs] { rs.cancelUpdate(); });
        ui::msg(e.message(), ui::MsgStyle::Info);
        return;
    }

    showBrowseView();
    searsh();
    if (!adding && rs.recordCount() > 0) {
        if (pos_before_edit < rs.recordCount())
            returnTo(pos_before_edit);
        else
            skipOnFailure([&rs] { rs.moveLast(); });
    }
    if (browsing())
        DataGrid1->setFocus();
}

void GridEditor::Command10_Click()
{
    showBrowseView();
    returnTo(pos_before_edit);
    if (browsing())
        DataGrid1->setFocus();
}

void GridEditor::Command3_Click()
{
    if (m_setup.rightDelete
        && !users::check_right(m_session, *m_setup.rightDelete, users::Refusal::Delete))
        return;
    db::Recordset& rs = *m_setup.recordset;
    if (rs.recordCount() == 0) {
        ui::msg(kNothingToDelete, ui::MsgStyle::Info);
        return;
    }
    QString name;
    skipOnFailure([&] { name = rs.text(m_setup.nameField); });
    if (ui::msg(m_setup.deleteQuestion + name, ui::MsgStyle::YesNo) != ui::MsgAnswer::Yes)
        return;
    skipOnFailure([&rs] { rs.deleteCurrent(); });
    skipOnFailure([&rs] { rs.movePrevious(); });
    if (rs.bof()) {
        skipOnFailure([&rs] { rs.moveFirst(); });
        beep();
    }
    showPosition();
    returnTo(rs.absolutePosition());
}

bool GridEditor::identityKeyAccepted(QLineEdit* box, const QString& typed) const
{
    if (typed.size() != 1 || typed.at(0) < QLatin1Char('0') || typed.at(0) > QLatin1Char('9'))
        return false;
    // An eleventh digit is not taken; a longer number stored by an import
    // still shows whole and can be shortened.
    return box->text().size() - box->selectedText().size() < kIdentityLength;
}

bool GridEditor::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    const int index = box ? Text1.indexOf(box) : -1;
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        ui::set_kb_layout(QStringLiteral("a"));
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::KeyPress && m_setup.fields.at(index).identity) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false;
        default:
            break;
        }
        if (key->text().isEmpty())
            return false; // moving the cursor
        return !identityKeyAccepted(box, key->text());
    }
    return QWidget::eventFilter(watched, event);
}

void GridEditor::closeEvent(QCloseEvent* event)
{
    if (m_setup.handsStateToMainWindow && isVisible()) {
        if (QWidget* main = m_windows.find<MainWindow>())
            main->setWindowState(windowState());
    }
    app::showMainWindow(m_windows);
    QWidget::closeEvent(event);
}

} // namespace people
