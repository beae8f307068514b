#include "users/rights.h"
#include "people/students_window.h"

#include "calendar/date_picker.h"

#include "db/session.h"
#include "ui/window_registry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Students imported without a class or section hold empty text or no value at
// all; both count as the empty class (or section), which the boxes list and the
// grid shows like any other.
const QString kClassList
    = QStringLiteral("select DISTINCT ifnull(s_class, '') COLLATE NOCASE AS s_class from student "
                     "order by s_class COLLATE ar");
const QString kSectionList = QStringLiteral(
    "select DISTINCT ifnull(s_section, '') COLLATE NOCASE AS s_section from student "
    "where ifnull(s_class, '') = ? COLLATE NOCASE order by s_section COLLATE ar");
const QString kStudentsOfSection
    = QStringLiteral("select * from student where ifnull(s_class, '') = ? COLLATE NOCASE "
                     "and ifnull(s_section, '') = ? COLLATE NOCASE order by nam COLLATE ar");

enum Box
{
    IdNom,
    Nam,
    Nationality,
    Manteka,
    Madena,
    IdDat,
    IdFrom,
    DatMelad
};
}

StudentsWindow::StudentsWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : GridEditor(session, windows, parent)
{
    people::GridEditorSetup setup;
    setup.caption = QStringLiteral("الطلاب");
    setup.recordset = &session.rs_student;
    auto column = [](const char* caption, const char* field) {
        return ui::GridColumn { QString::fromUtf8(caption), QString::fromLatin1(field) };
    };
    setup.columns = { column("رقم الهوية", "id_nom"), column("الاسم", "nam"),
        column("الجنسية", "nationality"), column("الصف", "s_class"), column("الفصل", "s_section"),
        column("تاريخ الهوية", "id_dat"), column("مصدر الهوية", "id_from"),
        column("تاريخ الميلاد", "dat_melad"), column("المنطقة", "manteka"),
        column("المدينة", "madena") };
    setup.fields = {
        { QStringLiteral("id_nom"), QStringLiteral("رقم الهوية"), 1, true, true, 8 },
        { QStringLiteral("nam"), QStringLiteral("الاسم"), 2, true, false, 5 },
        { QStringLiteral("nationality"), QStringLiteral("الجنسية"), 3, true, false, 4 },
        { QStringLiteral("manteka"), QStringLiteral("(المنطقة)"), 7, false, false },
        { QStringLiteral("madena"), QStringLiteral("(المدينة)"), 9, false, false },
        { QStringLiteral("id_dat"), QStringLiteral("تاريخ الهوية"), 10, false, false },
        { QStringLiteral("id_from"), QStringLiteral("مصدر الهوية"), 11, false, false },
        { QStringLiteral("dat_melad"), QStringLiteral("تاريخ الميلاد"), 12, false, false },
    };
    setup.keyField = QStringLiteral("id_nom");
    setup.nameField = QStringLiteral("nam");
    setup.deleteQuestion = QStringLiteral("هل تريد حذف بيانات الطالب  : ");
    setup.rightNew = users::Right::AddStudent;
    setup.rightEdit = users::Right::EditStudent;
    setup.rightDelete = users::Right::DeleteStudent;
    setup.handsStateToMainWindow = true;
    setUp(std::move(setup), false);

    Combo1_0 = new QComboBox;
    Combo1_0->setObjectName(QStringLiteral("Combo1_0"));
    Combo1_1 = new QComboBox;
    Combo1_1->setObjectName(QStringLiteral("Combo1_1"));
    for (QComboBox* box : { Combo1_0, Combo1_1 }) {
        box->setMinimumWidth(160);
        box->installEventFilter(this);
    }
    auto* classLabel = new QLabel(QStringLiteral("الصف"));
    classLabel->setObjectName(QStringLiteral("Label1_16"));
    auto* sectionLabel = new QLabel(QStringLiteral("الفصل"));
    sectionLabel->setObjectName(QStringLiteral("Label1_17"));
    browseTopLayout->addWidget(classLabel);
    browseTopLayout->addWidget(Combo1_0);
    browseTopLayout->addSpacing(20);
    browseTopLayout->addWidget(sectionLabel);
    browseTopLayout->addWidget(Combo1_1);
    browseTopLayout->addStretch();
    connect(Combo1_0, &QComboBox::activated, this, [this] { Combo1_Click(0); });
    connect(Combo1_1, &QComboBox::activated, this, [this] { Combo1_Click(1); });

    for (int i = 0; i < 2; ++i) {
        Command5[i] = new QPushButton(QStringLiteral("..."));
        Command5[i]->setObjectName(QStringLiteral("Command5_%1").arg(i));
        Command5[i]->setAutoDefault(false);
        Command5[i]->setFixedWidth(40);
        connect(Command5[i], &QPushButton::clicked, this, [this, i] { Command5_Click(i); });
    }
    placeEntryFields();
    matchEntryHeights();
    // Ten columns: share the width so that every one is in sight.
    DataGrid1->horizontalHeader()->setMinimumSectionSize(40);
    DataGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    resize(1000, 600);
    ui::centreOnScreen(this);

    fillAndPickFirst(0, kClassList, {}, QStringLiteral("s_class"));
}

void StudentsWindow::placeEntryFields()
{
    auto place = [this](int row, int box) {
        entryLayout->addWidget(entryLabels.at(box), row, 0);
        entryLayout->addWidget(Text1.at(box), row, 1, 1, 4);
        if (requiredMarks.at(box))
            entryLayout->addWidget(requiredMarks.at(box), row, 5);
    };
    place(0, IdNom);
    place(1, Nam);
    place(2, Nationality);
    place(3, IdDat);
    entryLayout->addWidget(Command5[0], 3, 5);
    place(4, IdFrom);
    place(5, DatMelad);
    entryLayout->addWidget(Command5[1], 5, 5);

    // The address row: region and city side by side.
    auto* address = new QLabel(QStringLiteral("العنوان"));
    address->setObjectName(QStringLiteral("Label1_6"));
    entryLayout->addWidget(address, 6, 0);
    entryLayout->addWidget(entryLabels.at(Manteka), 6, 1);
    entryLayout->addWidget(Text1.at(Manteka), 6, 2);
    entryLayout->addWidget(entryLabels.at(Madena), 6, 3);
    entryLayout->addWidget(Text1.at(Madena), 6, 4);
    entryLayout->setColumnStretch(2, 1);
    entryLayout->setColumnStretch(4, 1);
}

void StudentsWindow::Combo1_Click(int index)
{
    if (index == 1) {
        searsh();
        return;
    }
    Combo1_1->clear();
    fillAndPickFirst(1, kSectionList, { Combo1_0->currentText() }, QStringLiteral("s_section"));
}

void StudentsWindow::fillAndPickFirst(
    int index, const QString& listSql, const QVariantList& params, const QString& field)
{
    QComboBox* box = index == 0 ? Combo1_0 : Combo1_1;
    skipOnFailure([&] {
        m_session.rs_lists.reopen(m_session.db_conn, listSql, params);
        for (int row = 1; row <= m_session.rs_lists.recordCount(); ++row) {
            m_session.rs_lists.setAbsolutePosition(row);
            box->addItem(m_session.rs_lists.text(field));
        }
    });
    if (box->count() > 0) {
        box->setCurrentIndex(0);
        Combo1_Click(index);
    } else {
        searsh();
    }
}

void StudentsWindow::Command5_Click(int index)
{
    // The picker writes the date into Text1_5 or Text1_7 and enables this window again.
    DatePicker::openFor(m_windows, this, QStringLiteral("الطلاب"),
        index == 0 ? QStringLiteral("060105") : QStringLiteral("060107"));
}

void StudentsWindow::openGridQuery()
{
    m_session.rs_student.reopen(m_session.db_conn, kStudentsOfSection,
        { Combo1_0->currentText(), Combo1_1->currentText() });
}

QString StudentsWindow::keyTakenMessage(bool adding)
{
    // A number is unique in the whole school, not only in the shown class.
    const QString id = Text1.at(IdNom)->text();
    m_session.rs_lists.reopen(
        m_session.db_conn, QStringLiteral("select * from student where id_nom = ?"), { id });
    return m_session.rs_lists.recordCount() > 0 ? identityTakenMessage(id, adding) : QString();
}

void StudentsWindow::writeExtraFields(bool adding)
{
    // A new student joins the chosen class and section; an edit never moves a student.
    if (!adding)
        return;
    m_session.rs_student.setValue(QStringLiteral("s_class"), Combo1_0->currentText());
    m_session.rs_student.setValue(QStringLiteral("s_section"), Combo1_1->currentText());
}

void StudentsWindow::matchEntryHeights()
{
    // The entry boxes and the date buttons stand as tall as the class box.
    const int height = Combo1_0->sizeHint().height();
    for (QLineEdit* box : std::as_const(Text1))
        box->setFixedHeight(height);
    for (QPushButton* button : Command5)
        button->setFixedHeight(height);
}

void StudentsWindow::resizeEvent(QResizeEvent* event)
{
    matchEntryHeights();
    GridEditor::resizeEvent(event);
}

bool StudentsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The class and section boxes are pick-only: no key changes what they show,
    // though the keyboard may still move the focus or open the list.
    if ((watched == Combo1_0 || watched == Combo1_1) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool opensList = key->key() == Qt::Key_F4
            || ((key->modifiers() & Qt::AltModifier)
                && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up));
        const bool movesFocus = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        return !(opensList || movesFocus);
    }
    return GridEditor::eventFilter(watched, event);
}
