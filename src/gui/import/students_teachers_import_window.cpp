/*
 * Builds the window that imports students and teachers from one workbook. It has a document picker
 * and two frames, one for students and one for teachers, each with a sheet number, a first row,
 * its column boxes, and import and delete buttons. All thirteen column boxes sit in one
 * columnBoxes array indexed by Column and loaded from the letters table in that order. The import
 * buttons read their columns and SheetPlace at click time and pass a closure to
 * importFromDocument, which opens the workbook and runs the closure under a progress window. The
 * delete buttons go through emptyTable after a yes/no question.
 */
#include "gui/import/students_teachers_import_window.h"

#include "core/common/error.h"
#include "core/db/session.h"
#include "core/import/people_import.h"
#include "core/platform/sheet/workbook.h"
#include "gui/app/application.h"
#include "gui/import/document_picker.h"
#include "gui/ui/busy_cursor.h"
#include "gui/ui/message.h"
#include "gui/ui/pick_only.h"
#include "gui/ui/progress_scope.h"
#include "gui/ui/window_registry.h"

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

namespace imports {

namespace {

using Column = StudentsTeachersImportWindow::Column;

// Empty, non-numeric or out-of-range text gives 0. The validator accepts an empty box, so 0 can
// reach SheetPlace.
int boxNumber(const QLineEdit* box)
{
    bool ok = false;
    const int n = box->text().toInt(&ok);
    return ok ? n : 0;
}

// All four number boxes share one validator, which has the window as its parent.
QLineEdit* numberBox(const QString& name, const QString& text, QValidator* digitsOnly)
{
    auto* box = new QLineEdit(text);
    box->setObjectName(name);
    box->setValidator(digitsOnly);
    box->setFixedWidth(60);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

QPushButton* namedButton(const QString& name, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    return button;
}

// One of the two frames: where the people stand in the document, the column
// of each datum, and the import and delete buttons.
struct PeopleFrame
{
    QString title;
    QString sheetCaption;
    QLineEdit* sheetBox;
    QString firstRowCaption;
    QLineEdit* firstRowBox;
    // Each caption is a UTF-8 literal paired with the Column index of its box in columnBoxes.
    QList<std::pair<const char*, Column>> columns;
    QPushButton* importButton;
    QPushButton* deleteButton;
};

// Looks up the frame's boxes in columnBoxes by Column. The group box takes the widgets through its
// layouts. The document step is numbered 1 in the window's own row, so this frame's steps start at
// 2.
QGroupBox* buildFrame(const PeopleFrame& frame, QComboBox* const* columnBoxes)
{
    auto* box = new QGroupBox(frame.title);
    auto* layout = new QVBoxLayout(box);
    // Each step on the row of its box, so that the window fits a laptop screen.
    auto stepRow = [layout](const QString& step, const QString& caption, QLineEdit* box) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(step));
        row->addSpacing(12);
        row->addWidget(new QLabel(caption));
        row->addWidget(box);
        row->addStretch(1);
        layout->addLayout(row);
    };
    stepRow(QStringLiteral("2 - حدد الورقة  :"), frame.sheetCaption, frame.sheetBox);
    stepRow(QStringLiteral("3 - حدد الصف  :"), frame.firstRowCaption, frame.firstRowBox);
    layout->addWidget(new QLabel(QStringLiteral("4 - حدد الأعمدة  :")));
    auto* columnForm = new QFormLayout;
    // Close rows, so that the window and its frame fit a laptop screen.
    columnForm->setVerticalSpacing(4);
    // Captions are plain char literals, so they are converted with fromUtf8 before labelling.
    for (const auto& [caption, column] : frame.columns)
        columnForm->addRow(new QLabel(QString::fromUtf8(caption)), columnBoxes[column]);
    layout->addLayout(columnForm);
    // The stretch pushes the import and delete buttons to the bottom of the frame.
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(frame.importButton);
    buttons->addWidget(frame.deleteButton);
    layout->addLayout(buttons);
    return box;
}

} // namespace

StudentsTeachersImportWindow::StudentsTeachersImportWindow(
    db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
{
    setWindowTitle(QStringLiteral("استيراد بيانات الطلاب و المعلمين من مستند إكسل"));
    setLayoutDirection(Qt::RightToLeft);

    auto* heading = new QLabel(QStringLiteral("استيراد بيانات الطلاب و المعلمين من مستند إكسل"));
    QFont headingFont = heading->font();
    headingFont.setPointSize(14);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignCenter);

    const auto picker = imports::makeDocumentPicker();
    chooseDocumentButton = picker.button;
    documentPathLabel = picker.pathLabel;
    auto* pickRow = new QHBoxLayout;
    pickRow->addWidget(new QLabel(QStringLiteral("1 - حدد مستند إكسل لاستيراد البيانات منه  :")));
    pickRow->addWidget(chooseDocumentButton);
    pickRow->addWidget(documentPathLabel, 1);
    auto* howTo = new QLabel(
        QStringLiteral("للحصول على مستند إكسل :  أدخل على نظام نور بحساب المدير ثم التقارير ثم "
                       "تقارير الإحصائية ثم قاعدة بيانات الإشراف ثم تصدير إكسل "));
    howTo->setWordWrap(true);
    howTo->setStyleSheet(QStringLiteral("color: #1d4f91;"));

    // Matches only digits, so the boxes accept digits or nothing.
    const auto digitsOnly
        = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    // Default places: students on sheet 3 and teachers on sheet 2, both starting at row 5.
    studentsSheetBox
        = numberBox(QStringLiteral("studentsSheetBox"), QStringLiteral("3"), digitsOnly);
    studentsFirstRowBox
        = numberBox(QStringLiteral("studentsFirstRowBox"), QStringLiteral("5"), digitsOnly);
    teachersSheetBox
        = numberBox(QStringLiteral("teachersSheetBox"), QStringLiteral("2"), digitsOnly);
    teachersFirstRowBox
        = numberBox(QStringLiteral("teachersFirstRowBox"), QStringLiteral("5"), digitsOnly);

    // The export's column letters, in the order of Column.
    const char* letters[ColumnCount]
        = { "C", "D", "E", "F", "G", "H", "I", "J", "C", "D", "E", "F", "G" };
    for (int i = 0; i < ColumnCount; ++i) {
        // The column letters are fixed: a box takes no typing and has no list.
        auto* box = new QComboBox;
        box->setObjectName(QStringLiteral("columnBox_%1").arg(i));
        box->setEditable(true);
        ui::makePickOnly(box);
        // The box has no items, so the letter is set as its edit text.
        box->setEditText(QString::fromLatin1(letters[i]));
        box->setFixedWidth(70);
        columnBoxes[i] = box;
    }

    importStudentsButton = namedButton(
        QStringLiteral("importStudentsButton"), QStringLiteral("استيراد بيانات الطلاب"));
    deleteStudentsButton
        = namedButton(QStringLiteral("deleteStudentsButton"), QStringLiteral("حذف بيانات الطلاب"));
    importTeachersButton = namedButton(
        QStringLiteral("importTeachersButton"), QStringLiteral("استيراد بيانات المعلمين"));
    deleteTeachersButton = namedButton(
        QStringLiteral("deleteTeachersButton"), QStringLiteral("حذف بيانات المعلمين"));

    // Student captions are paired with the student Column values; the teacher frame below uses
    // only the teacher ones.
    QGroupBox* students = buildFrame(
        { QStringLiteral("بيانات الطلاب"), QStringLiteral("بيانات الطلاب موجود في الورقة رقم"),
            studentsSheetBox, QStringLiteral("جلب أسماء الطلاب يبدأ من الصف رقم"),
            studentsFirstRowBox,
            { { "رقم الهوية", StudentIdColumn }, { "الاسم الأول", StudentFirstNameColumn },
                { "اسم الأب", StudentFatherNameColumn },
                { "اسم الجد", StudentGrandfatherNameColumn },
                { "اسم العائلة", StudentFamilyNameColumn }, { "الجنسية", StudentNationalityColumn },
                { "الصف", StudentClassColumn }, { "الفصل", StudentSectionColumn } },
            importStudentsButton, deleteStudentsButton },
        columnBoxes);
    QGroupBox* teachers = buildFrame(
        { QStringLiteral("بيانات المعلمين"), QStringLiteral("بيانات المعلمين موجود في الورقة رقم"),
            teachersSheetBox, QStringLiteral("جلب أسماء المعلمين يبدأ من الصف رقم"),
            teachersFirstRowBox,
            { { "رقم الهوية", TeacherIdColumn }, { "الاسم الأول", TeacherFirstNameColumn },
                { "اسم الأب", TeacherFatherNameColumn },
                { "اسم الجد", TeacherGrandfatherNameColumn },
                { "اسم العائلة", TeacherFamilyNameColumn } },
            importTeachersButton, deleteTeachersButton },
        columnBoxes);
    auto* frames = new QHBoxLayout;
    frames->addWidget(students);
    frames->addWidget(teachers);

    auto* note = new QLabel(
        QStringLiteral("ملاحظة : سوف يتوقف استيراد البيانات عند أول طالب لا يوجد له رقم  هوية"));
    note->setStyleSheet(QStringLiteral("color: #b00000;"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(pickRow);
    layout->addWidget(howTo);
    layout->addLayout(frames, 1);
    layout->addWidget(note);

    connect(chooseDocumentButton, &QPushButton::clicked, this,
        &StudentsTeachersImportWindow::chooseDocument);
    connect(importStudentsButton, &QPushButton::clicked, this,
        &StudentsTeachersImportWindow::importStudents);
    connect(importTeachersButton, &QPushButton::clicked, this,
        &StudentsTeachersImportWindow::importTeachers);
    connect(deleteStudentsButton, &QPushButton::clicked, this,
        &StudentsTeachersImportWindow::deleteStudents);
    connect(deleteTeachersButton, &QPushButton::clicked, this,
        &StudentsTeachersImportWindow::deleteTeachers);

    // Makes the window at least 760 by 560, within the limits of ui::resizeWithinScreen.
    ui::resizeWithinScreen(this, sizeHint().expandedTo(QSize(760, 560)));
    ui::centreOnScreen(this);
}

QString StudentsTeachersImportWindow::column(Column box) const
{
    // Returns whatever the box shows now, with no check that it is a column letter.
    return columnBoxes[box]->currentText();
}

void StudentsTeachersImportWindow::chooseDocument()
{
    imports::pickDocument(this, documentPathLabel);
}

// Reads the columns and the place at click time, so edits made before the click count.
void StudentsTeachersImportWindow::importStudents()
{
    imports::StudentColumns columns;
    columns.idNom = column(StudentIdColumn);
    columns.nam1 = column(StudentFirstNameColumn);
    columns.nam2 = column(StudentFatherNameColumn);
    columns.nam3 = column(StudentGrandfatherNameColumn);
    columns.nam4 = column(StudentFamilyNameColumn);
    columns.nationality = column(StudentNationalityColumn);
    columns.sClass = column(StudentClassColumn);
    columns.sSection = column(StudentSectionColumn);
    const imports::SheetPlace place { boxNumber(studentsSheetBox), boxNumber(studentsFirstRowBox) };
    // The closure captures the local columns and place by reference. This is sound only because
    // importFromDocument calls it before returning.
    importFromDocument(
        QStringLiteral("استيراد بيانات الطلاب"),
        [&](const platform::sheet::Workbook& workbook, const common::Progress& progress) {
            return imports::importStudents(
                m_session.database(), workbook, place, columns, progress);
        },
        QStringLiteral("تم الاستيراد بنجاح\r\nعدد الطلاب : %1"));
}

void StudentsTeachersImportWindow::importTeachers()
{
    imports::TeacherColumns columns;
    columns.idNom = column(TeacherIdColumn);
    columns.nam1 = column(TeacherFirstNameColumn);
    columns.nam2 = column(TeacherFatherNameColumn);
    columns.nam3 = column(TeacherGrandfatherNameColumn);
    columns.nam4 = column(TeacherFamilyNameColumn);
    // An empty or non-numeric box gives 0 for its sheet or row, passed on as it stands.
    const imports::SheetPlace place { boxNumber(teachersSheetBox), boxNumber(teachersFirstRowBox) };
    importFromDocument(
        QStringLiteral("استيراد بيانات المعلمين"),
        [&](const platform::sheet::Workbook& workbook, const common::Progress& progress) {
            return imports::importTeachers(
                m_session.database(), workbook, place, columns, progress);
        },
        QStringLiteral("تم الاستيراد بنجاح\r\nعدد المعلمين : %1"));
}

void StudentsTeachersImportWindow::deleteStudents()
{
    emptyTable(imports::deleteAllStudents, QStringLiteral("هل تريد حذف البيانات السابقة للطلاب"),
        QStringLiteral("تم حذف البيانات السابقة للطلاب بنجاح"));
}

void StudentsTeachersImportWindow::deleteTeachers()
{
    emptyTable(imports::deleteAllTeachers, QStringLiteral("هل تريد حذف البيانات السابقة للمعلمين"),
        QStringLiteral("تم حذف البيانات السابقة للمعلمين بنجاح"));
}

// Without a chosen document it returns quietly. A common::Error from opening or importing shows
// its message and no count; other exception types are not caught here. The busy cursor and
// progress window belong to the try block, so both close before any message.
void StudentsTeachersImportWindow::importFromDocument(const QString& caption,
    const std::function<int(const platform::sheet::Workbook&, const common::Progress&)>& import,
    const QString& doneText)
{
    if (!imports::documentChosen(documentPathLabel))
        return;
    int added = 0;
    try {
        ui::BusyCursor busy;
        // Opened before the progress window exists, so a document that fails to open shows no
        // progress.
        const auto workbook = platform::sheet::Workbook::open(documentPathLabel->text());
        // A large sheet takes a moment to read: the bar shows how far it is.
        ui::ProgressScope progress(m_windows, this, caption);
        added = import(workbook, progress.callback());
    } catch (const common::Error& e) {
        ui::msg(e.message());
        return;
    }
    // The count is whatever the import closure returned, inserted into the done text.
    ui::msg(doneText.arg(added));
}

// Nothing is deleted unless the user answers Yes. A common::Error shows its message instead of the
// done text.
void StudentsTeachersImportWindow::emptyTable(const std::function<void(db::Database&)>& deleteAll,
    const QString& question, const QString& doneText)
{
    if (ui::msg(question, ui::MsgStyle::YesNo) != ui::MsgAnswer::Yes)
        return;
    try {
        deleteAll(m_session.database());
    } catch (const common::Error& e) {
        ui::msg(e.message());
        return;
    }
    ui::msg(doneText);
}

void StudentsTeachersImportWindow::closeEvent(QCloseEvent* event)
{
    // Shows the main window again before the close goes ahead.
    app::showMainWindow(m_windows);
    QWidget::closeEvent(event);
}

} // namespace imports
