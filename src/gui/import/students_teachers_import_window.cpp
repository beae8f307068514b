#include "import/students_teachers_import_window.h"

#include "app/application.h"
#include "db/session.h"
#include "import/document_picker.h"
#include "import/people_import.h"
#include "platform/sheet/workbook.h"
#include "ui/message.h"
#include "ui/window_registry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QLabel* namedLabel(QLabel** array, int index, const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("Label1_%1").arg(index));
    array[index] = label;
    return label;
}

// Waits with the busy cursor while a document is read and written.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

int boxNumber(const QLineEdit* box)
{
    bool ok = false;
    const int n = box->text().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

StudentsTeachersImportWindow::StudentsTeachersImportWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
{
    setWindowTitle(QStringLiteral("استيراد بيانات الطلاب و المعلمين من مستند إكسل"));
    setLayoutDirection(Qt::RightToLeft);

    QLabel* heading
        = namedLabel(Label1, 8, QStringLiteral("استيراد بيانات الطلاب و المعلمين من مستند إكسل"));
    QFont headingFont = heading->font();
    headingFont.setPointSize(14);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignCenter);

    const auto picker = imports::makeDocumentPicker();
    Command5[0] = picker.button;
    Label2[0] = picker.pathLabel;
    auto* pickRow = new QHBoxLayout;
    pickRow->addWidget(
        namedLabel(Label1, 23, QStringLiteral("1 - حدد مستند إكسل لاستيراد البيانات منه  :")));
    pickRow->addWidget(Command5[0]);
    pickRow->addWidget(Label2[0], 1);
    QLabel* howTo = namedLabel(Label1, 21,
        QStringLiteral(
            "للحصول على مستند إكسل :  أدخل على نظام نور بحساب المدير ثم التقارير ثم تقارير "
            "الإحصائية ثم قاعدة بيانات الإشراف ثم تصدير إكسل "));
    howTo->setWordWrap(true);
    howTo->setStyleSheet(QStringLiteral("color: #1d4f91;"));

    const auto digitsOnly
        = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    const char* loadTexts[4] = { "3", "5", "2", "5" };
    for (int i = 0; i < 4; ++i) {
        Text1[i] = new QLineEdit(QString::fromLatin1(loadTexts[i]));
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setValidator(digitsOnly);
        Text1[i]->setFixedWidth(60);
        Text1[i]->setAlignment(Qt::AlignCenter);
    }
    const char* letters[13] = { "C", "D", "E", "F", "G", "I", "J", "C", "D", "E", "F", "G", "H" };
    for (int i = 0; i < 13; ++i) {
        // The column letters are fixed: a box takes no typing and has no list.
        Combo1[i] = new QComboBox;
        Combo1[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        Combo1[i]->setEditable(true);
        Combo1[i]->lineEdit()->setReadOnly(true);
        Combo1[i]->setEditText(QString::fromLatin1(letters[i]));
        Combo1[i]->setFixedWidth(70);
    }

    Command1 = new QPushButton(QStringLiteral("استيراد بيانات الطلاب"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command3 = new QPushButton(QStringLiteral("حذف بيانات الطلاب"));
    Command3->setObjectName(QStringLiteral("Command3"));
    Command2 = new QPushButton(QStringLiteral("استيراد بيانات المعلمين"));
    Command2->setObjectName(QStringLiteral("Command2"));
    Command4 = new QPushButton(QStringLiteral("حذف بيانات المعلمين"));
    Command4->setObjectName(QStringLiteral("Command4"));

    struct Column
    {
        int box;
        const char* caption;
    };
    auto frame = [&](const QString& title, int sheetStep, int sheetLabel, const QString& sheetText,
                     int sheetBox, int rowStep, int rowLabel, const QString& rowText, int rowBox,
                     int columnStep, std::initializer_list<Column> columns, QPushButton* import,
                     QPushButton* remove) {
        auto* box = new QGroupBox(title);
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(namedLabel(Label1, sheetStep, QStringLiteral("2 - حدد الورقة  :")));
        auto* sheetForm = new QFormLayout;
        sheetForm->addRow(namedLabel(Label1, sheetLabel, sheetText), Text1[sheetBox]);
        layout->addLayout(sheetForm);
        layout->addWidget(namedLabel(Label1, rowStep, QStringLiteral("3 - حدد الصف  :")));
        auto* rowForm = new QFormLayout;
        rowForm->addRow(namedLabel(Label1, rowLabel, rowText), Text1[rowBox]);
        layout->addLayout(rowForm);
        layout->addWidget(namedLabel(Label1, columnStep, QStringLiteral("4 - حدد الأعمدة  :")));
        auto* columnForm = new QFormLayout;
        for (const Column& c : columns)
            columnForm->addRow(new QLabel(QString::fromUtf8(c.caption)), Combo1[c.box]);
        layout->addLayout(columnForm);
        layout->addStretch(1);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(import);
        buttons->addWidget(remove);
        layout->addLayout(buttons);
        return box;
    };
    QGroupBox* students = frame(QStringLiteral("بيانات الطلاب"), 24, 1,
        QStringLiteral("بيانات الطلاب موجود في الورقة رقم"), 0, 25, 0,
        QStringLiteral("جلب أسماء الطلاب يبدأ من الصف رقم"), 1, 26,
        { { 0, "رقم الهوية" }, { 1, "الاسم الأول" }, { 2, "اسم الأب" }, { 3, "اسم الجد" },
            { 4, "اسم العائلة" }, { 12, "الجنسية" }, { 5, "الصف" }, { 6, "الفصل" } },
        Command1, Command3);
    QGroupBox* teachers = frame(QStringLiteral("بيانات المعلمين"), 4, 15,
        QStringLiteral("بيانات المعلمين موجود في الورقة رقم"), 2, 6, 9,
        QStringLiteral("جلب أسماء المعلمين يبدأ من الصف رقم"), 3, 7,
        { { 7, "رقم الهوية" }, { 8, "الاسم الأول" }, { 9, "اسم الأب" }, { 10, "اسم الجد" },
            { 11, "اسم العائلة" } },
        Command2, Command4);
    auto* frames = new QHBoxLayout;
    frames->addWidget(students);
    frames->addWidget(teachers);

    QLabel* note = namedLabel(Label1, 29,
        QStringLiteral("ملاحظة : سوف يتوقف استيراد البيانات عند أول طالب لا يوجد له رقم  هوية"));
    note->setStyleSheet(QStringLiteral("color: #b00000;"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(pickRow);
    layout->addWidget(howTo);
    layout->addLayout(frames, 1);
    layout->addWidget(note);

    connect(Command5[0], &QPushButton::clicked, this, &StudentsTeachersImportWindow::Command5_Click);
    connect(Command1, &QPushButton::clicked, this, &StudentsTeachersImportWindow::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &StudentsTeachersImportWindow::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &StudentsTeachersImportWindow::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &StudentsTeachersImportWindow::Command4_Click);

    resize(sizeHint().expandedTo(QSize(760, 560)));
    ui::centreOnScreen(this);
}

QString StudentsTeachersImportWindow::column(int box) const
{
    return Combo1[box]->currentText();
}

void StudentsTeachersImportWindow::Command5_Click()
{
    imports::pickDocument(this, Label2[0]);
}

void StudentsTeachersImportWindow::Command1_Click()
{
    imports::StudentColumns columns;
    columns.idNom = column(0);
    columns.nam1 = column(1);
    columns.nam2 = column(2);
    columns.nam3 = column(3);
    columns.nam4 = column(4);
    columns.nationality = column(12);
    columns.sClass = column(5);
    columns.sSection = column(6);
    importFromDocument(
        [&](const platform::sheet::Workbook& workbook) {
            const int added = imports::importStudents(
                m_session.db_conn, workbook, { boxNumber(Text1[0]), boxNumber(Text1[1]) }, columns);
            m_session.rs_student.reopen(m_session.db_conn, QStringLiteral("select * from student"));
            return added;
        },
        QStringLiteral("تم الاستيراد بنجاح\r\nعدد الطلاب : %1"));
}

void StudentsTeachersImportWindow::Command2_Click()
{
    imports::TeacherColumns columns;
    columns.idNom = column(7);
    columns.nam1 = column(8);
    columns.nam2 = column(9);
    columns.nam3 = column(10);
    columns.nam4 = column(11);
    importFromDocument(
        [&](const platform::sheet::Workbook& workbook) {
            const int added = imports::importTeachers(
                m_session.db_conn, workbook, { boxNumber(Text1[2]), boxNumber(Text1[3]) }, columns);
            m_session.rs_teacher.reopen(m_session.db_conn, QStringLiteral("select * from teacher"));
            return added;
        },
        QStringLiteral("تم الاستيراد بنجاح\r\nعدد المعلمين : %1"));
}

void StudentsTeachersImportWindow::Command3_Click()
{
    emptyTable(QStringLiteral("DELETE FROM student"),
        QStringLiteral("هل تريد حذف البيانات السابقة للطلاب"),
        QStringLiteral("تم حذف البيانات السابقة للطلاب بنجاح"));
}

void StudentsTeachersImportWindow::Command4_Click()
{
    emptyTable(QStringLiteral("DELETE FROM teacher"),
        QStringLiteral("هل تريد حذف البيانات السابقة للمعلمين"),
        QStringLiteral("تم حذف البيانات السابقة للمعلمين بنجاح"));
}

void StudentsTeachersImportWindow::importFromDocument(
    const std::function<int(const platform::sheet::Workbook&)>& import, const QString& doneText)
{
    if (!imports::documentChosen(Label2[0]))
        return;
    int added = 0;
    try {
        BusyCursor busy;
        const auto workbook = platform::sheet::Workbook::open(Label2[0]->text());
        added = import(workbook);
    } catch (const platform::sheet::SheetError& e) {
        ui::msg(e.message());
        return;
    } catch (const imports::ImportError& e) {
        ui::msg(e.message());
        return;
    } catch (const db::DbError& e) {
        ui::msg(e.message());
        return;
    }
    ui::msg(doneText.arg(added));
}

void StudentsTeachersImportWindow::emptyTable(const QString& deleteSql, const QString& question, const QString& doneText)
{
    if (ui::msg(question, ui::MsgStyle::YesNo) != ui::MsgAnswer::Yes)
        return;
    try {
        m_session.db_conn.exec(deleteSql);
    } catch (const db::DbError& e) {
        ui::msg(e.message());
        return;
    }
    ui::msg(doneText);
}

void StudentsTeachersImportWindow::closeEvent(QCloseEvent* event)
{
    app::showMainWindow(m_windows);
    QWidget::closeEvent(event);
}
