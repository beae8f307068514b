/*
 * A four-page wizard that designs and prints a student follow-up sheet. The pages sit in a
 * QStackedWidget in the order of the step constants; each page's next button validates that page
 * and advances, and back steps one page down. acceptLayout fixes m_sectionCount, which the later
 * pages and sheetLayout read, so the pages must be passed in order. buildSheet then turns the
 * boxes into a FollowUpLayout, checks it and the class's students, and builds and shows the
 * document under a progress window. Closing the window brings the main window back.
 */
#include "gui/services/follow_up_sheets_window.h"

#include "core/common/error.h"
#include "core/common/skip_on_failure.h"
#include "core/db/session.h"
#include "core/db/student_lists.h"
#include "core/platform/office/show_document.h"
#include "core/services/follow_up_sheet.h"
#include "gui/app/application.h"
#include "gui/db/student_boxes.h"
#include "gui/ui/busy_cursor.h"
#include "gui/ui/entry_box.h"
#include "gui/ui/message.h"
#include "gui/ui/pick_only.h"
#include "gui/ui/progress_scope.h"
#include "gui/ui/stored_items.h"
#include "gui/users/check_right.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace services {

namespace {

// Shown when the section count is empty or outside 2 to kMaxSections.
const QString kSectionCountWanted
    = QStringLiteral("أدخل عدد أقسام السجل بحيث لا يقل عن 2 و لا يزيد عن 10");
const QString kFontSizeWanted = QStringLiteral("فضلاً قم باختيار حجم الخط");
const QString kSectionNameWanted = QStringLiteral("يجب اختيار اسم القسم");
const QString kCellCountWanted = QStringLiteral("يجب اختيار عدد خانات القسم : ");
const QString kNoCells = QStringLiteral("يجب أن لا يقل عدد خانات القسم عن 1 : ");
const QString kNoStudents = QStringLiteral("الفصل المحدد لا يحتوي على طلاب");

// Makes the bold step heading at the top of each page.
QLabel* instruction(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSize(13);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #1d4f91;"));
    return label;
}

QPushButton* namedButton(const QString& name, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setMinimumWidth(110);
    return button;
}

// Two digits at most, nothing but digits.
QLineEdit* numberBox(const QString& name, QObject* owner)
{
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setMaxLength(2);
    // The validator is parented to owner, so it is deleted with the window. With maxLength 2 the
    // box holds 0 to 99, and an empty box reads as 0 through toInt.
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), owner));
    box->setFixedWidth(70);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

// Back and next at the foot of a step; in a right-to-left window next stands
// on the far left.
QHBoxLayout* stepButtons(QPushButton* back, QPushButton* next)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(back);
    row->addWidget(next);
    return row;
}

// Stacks heading, body and buttons top to bottom; the stretch before the buttons keeps them at the
// foot however short the body is.
QWidget* stepPage(QLabel* heading, QLayout* body, QHBoxLayout* buttons)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading);
    layout->addSpacing(8);
    layout->addLayout(body);
    layout->addStretch(1);
    layout->addLayout(buttons);
    return page;
}

} // namespace

FollowUpSheetsWindow::FollowUpSheetsWindow(
    db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
{
    setWindowTitle(QStringLiteral("طباعة كشوف المتابعة"));
    setLayoutDirection(Qt::RightToLeft);

    // Pages are added in the order LayoutStep, NamesStep, CellsStep, ClassStep; the step constants
    // and goBack's minus one both depend on that order.
    steps = new QStackedWidget;
    steps->setObjectName(QStringLiteral("steps"));
    steps->addWidget(buildLayoutStep());
    steps->addWidget(buildNamesStep());
    steps->addWidget(buildCellsStep());
    steps->addWidget(buildClassStep());
    steps->setCurrentIndex(LayoutStep);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(steps);

    // Filled only after the pages exist, since buildClassStep creates the class, section and
    // subject boxes.
    fillLists();

    resize(sizeHint().expandedTo(QSize(620, 520)));
    ui::centreOnScreen(this);
}

QWidget* FollowUpSheetsWindow::buildLayoutStep()
{
    auto* welcome = new QLabel(QStringLiteral("هذا المعالج سوف يساعدك في تصميم سجل متابعة للطلاب"));
    QFont welcomeFont = welcome->font();
    welcomeFont.setPointSize(15);
    welcomeFont.setBold(true);
    welcome->setFont(welcomeFont);
    welcome->setAlignment(Qt::AlignCenter);
    welcome->setWordWrap(true);

    sectionCountBox = numberBox(QStringLiteral("sectionCountBox"), this);
    ui::watchEntryBox(sectionCountBox);

    fontSizeBox = new QComboBox;
    fontSizeBox->setObjectName(QStringLiteral("fontSizeBox"));
    fontSizeBox->setEditable(true);
    fontSizeBox->addItems({ QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"),
        QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16") });
    // The first size is preselected; acceptLayout still refuses an empty text.
    fontSizeBox->setCurrentIndex(0);
    ui::makePickOnly(fontSizeBox);
    fontSizeBox->setFixedWidth(90);

    portraitButton = new QRadioButton(QStringLiteral("إتجاه الورق ( عمودي )"));
    portraitButton->setObjectName(QStringLiteral("portraitButton"));
    landscapeButton = new QRadioButton(QStringLiteral("إتجاه الورق ( أفقي )"));
    landscapeButton->setObjectName(QStringLiteral("landscapeButton"));
    // Portrait is the default; sheetLayout reads only the landscape button.
    portraitButton->setChecked(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("عدد أقسام السجل"), sectionCountBox);
    form->addRow(QStringLiteral("حجم الخط"), fontSizeBox);
    auto* paper = new QGroupBox;
    auto* paperLayout = new QVBoxLayout(paper);
    paperLayout->addWidget(portraitButton);
    paperLayout->addWidget(landscapeButton);

    auto* body = new QVBoxLayout;
    body->addLayout(form);
    body->addWidget(paper);

    layoutNextButton = namedButton(QStringLiteral("layoutNextButton"), QStringLiteral("التالي"));
    layoutBackButton = namedButton(QStringLiteral("layoutBackButton"), QStringLiteral("السابق"));
    // Disabled because the first page has nothing before it; it is also never connected to goBack.
    layoutBackButton->setEnabled(false);
    connect(layoutNextButton, &QPushButton::clicked, this, &FollowUpSheetsWindow::acceptLayout);

    auto* page = stepPage(instruction(QStringLiteral("أولاً : حدد عدد أعمدة التقرير و حجم الخط   و "
                                                     "اتجاه ورق الطباعة ثم التالي")),
        body, stepButtons(layoutBackButton, layoutNextButton));
    // stepPage gives every page a QVBoxLayout, so the cast holds; the welcome line goes above the
    // heading on this page only.
    static_cast<QVBoxLayout*>(page->layout())->insertWidget(0, welcome);
    return page;
}

QWidget* FollowUpSheetsWindow::buildNamesStep()
{
    const QStringList names = { QStringLiteral("المشاركة"), QStringLiteral("الواجبات"),
        QStringLiteral("الغياب"), QStringLiteral("اختبار الفترة"), QStringLiteral("المجموع") };
    auto* grid = new QGridLayout;
    // All kMaxSections rows are built once; acceptLayout later shows only the first m_sectionCount
    // of them.
    for (int i = 0; i < kMaxSections; ++i) {
        sectionNameLabels[i] = new QLabel;
        sectionNameLabels[i]->setObjectName(QStringLiteral("sectionNameLabels_%1").arg(i));
        auto* box = new QComboBox;
        box->setObjectName(QStringLiteral("sectionNameBoxes_%1").arg(i));
        box->setEditable(true);
        box->addItems(names);
        // Starts empty so each section must be named, either picked from the suggestions or typed.
        box->setCurrentIndex(-1);
        box->setMinimumWidth(220);
        sectionNameBoxes[i] = box;
        grid->addWidget(sectionNameLabels[i], i, 0);
        grid->addWidget(box, i, 1);
    }
    grid->setColumnStretch(2, 1);
    namesNextButton = namedButton(QStringLiteral("namesNextButton"), QStringLiteral("التالي"));
    namesBackButton = namedButton(QStringLiteral("namesBackButton"), QStringLiteral("السابق"));
    connect(namesNextButton, &QPushButton::clicked, this, &FollowUpSheetsWindow::acceptNames);
    connect(namesBackButton, &QPushButton::clicked, this, &FollowUpSheetsWindow::goBack);
    return stepPage(instruction(QStringLiteral("ثانيًا : قم باختيار اسم لكل قسم")), grid,
        stepButtons(namesBackButton, namesNextButton));
}

QWidget* FollowUpSheetsWindow::buildCellsStep()
{
    auto* grid = new QGridLayout;
    for (int i = 0; i < kMaxSections; ++i) {
        cellCountLabels[i] = new QLabel;
        cellCountLabels[i]->setObjectName(QStringLiteral("cellCountLabels_%1").arg(i));
        // The names are typed freely and differ in length: the column is as
        // wide as the longest, and each stands against its box whatever its
        // script, never at the column's far side apart from its box.
        cellCountLabels[i]->setAlignment(
            QStyle::visualAlignment(layoutDirection(), Qt::AlignTrailing | Qt::AlignVCenter));
        cellCountBoxes[i] = numberBox(QStringLiteral("cellCountBoxes_%1").arg(i), this);
        grid->addWidget(cellCountLabels[i], i, 0);
        grid->addWidget(cellCountBoxes[i], i, 1);
    }
    grid->setColumnStretch(2, 1);
    cellsNextButton = namedButton(QStringLiteral("cellsNextButton"), QStringLiteral("التالي"));
    cellsBackButton = namedButton(QStringLiteral("cellsBackButton"), QStringLiteral("السابق"));
    connect(cellsNextButton, &QPushButton::clicked, this, &FollowUpSheetsWindow::acceptCells);
    connect(cellsBackButton, &QPushButton::clicked, this, &FollowUpSheetsWindow::goBack);
    return stepPage(instruction(QStringLiteral("ثالثًا : قم بتحديد عدد خانات كل قسم")), grid,
        stepButtons(cellsBackButton, cellsNextButton));
}

QWidget* FollowUpSheetsWindow::buildClassStep()
{
    const auto makeBox = [](const QString& name) {
        auto* box = new QComboBox;
        box->setObjectName(name);
        box->setEditable(true);
        box->setMinimumWidth(240);
        return box;
    };
    subjectBox = makeBox(QStringLiteral("subjectBox"));
    classBox = makeBox(QStringLiteral("classBox"));
    sectionBox = makeBox(QStringLiteral("sectionBox"));
    // activated fires only on a user's pick; fillLists calls classPicked itself for the first
    // class.
    connect(classBox, &QComboBox::activated, this, &FollowUpSheetsWindow::classPicked);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("المادة"), subjectBox);
    form->addRow(QStringLiteral("الصف"), classBox);
    form->addRow(QStringLiteral("الفصل"), sectionBox);

    buildButton = namedButton(QStringLiteral("buildButton"), QStringLiteral("موافق"));
    classBackButton = namedButton(QStringLiteral("classBackButton"), QStringLiteral("السابق"));
    classNextButton = namedButton(QStringLiteral("classNextButton"), QStringLiteral("التالي"));
    // Disabled on the last page; the build button does this page's work.
    classNextButton->setEnabled(false);
    connect(buildButton, &QPushButton::clicked, this, &FollowUpSheetsWindow::buildSheet);
    connect(classBackButton, &QPushButton::clicked, this, &FollowUpSheetsWindow::goBack);

    auto* buttons = stepButtons(classBackButton, classNextButton);
    // Inserted before the stretch, so the build button stands at the row's leading edge, apart
    // from back and next.
    buttons->insertWidget(0, buildButton);
    return stepPage(
        instruction(QStringLiteral("رابعًا : قم باختيار الصف و الفصل ثم موافق")), form, buttons);
}

void FollowUpSheetsWindow::fillLists()
{
    // Sections are listed only when listClasses reports success.
    if (db::listClasses(classBox, m_session.database()))
        classPicked();
    common::skipOnFailure(
        [this] { ui::addStoredItems(subjectBox, db::resultSubjects(m_session.database())); });
    // The first subject is picked when any was listed; otherwise the box stays empty.
    if (subjectBox->count() > 0)
        subjectBox->setCurrentIndex(0);
}

void FollowUpSheetsWindow::classPicked()
{
    // With no section listed the user may still type one.
    db::listSections(sectionBox, m_session.database(), ui::storedText(classBox));
}

void FollowUpSheetsWindow::acceptLayout()
{
    const QString text = sectionCountBox->text();
    // For example, a box holding 3 gives a count of 3 and passes, while 1, 0 or an empty box is
    // refused.
    const int count = text.toInt();
    if (text.isEmpty() || count < 2 || count > kMaxSections) {
        ui::msg(kSectionCountWanted, ui::MsgStyle::OkWithIcon);
        sectionCountBox->setFocus();
        return;
    }
    if (fontSizeBox->currentText().isEmpty()) {
        ui::msg(kFontSizeWanted, ui::MsgStyle::OkWithIcon);
        fontSizeBox->setFocus();
        return;
    }
    // Runs over every row, not only the used ones, so lowering the count hides rows shown earlier.
    // For example, count 3 shows rows 0 to 2 on both the names and cells pages and hides the rest.
    for (int i = 0; i < kMaxSections; ++i) {
        const bool used = i < count;
        sectionNameLabels[i]->setText(QStringLiteral("القسم ") + QString::number(i + 1));
        // A box no longer used keeps its text for when the count grows again.
        for (QWidget* widget :
            { static_cast<QWidget*>(sectionNameLabels[i]),
                static_cast<QWidget*>(cellCountLabels[i]), static_cast<QWidget*>(cellCountBoxes[i]),
                static_cast<QWidget*>(sectionNameBoxes[i]) })
            widget->setVisible(used);
    }
    // Stored only once all checks pass, so a refused count leaves the earlier one in force.
    m_sectionCount = count;
    steps->setCurrentIndex(NamesStep);
}

void FollowUpSheetsWindow::acceptNames()
{
    // Every used name is checked before any cell label changes, so a refused page leaves the cells
    // page as it was.
    for (int i = 0; i < m_sectionCount; ++i) {
        if (sectionNameBoxes[i]->currentText().isEmpty()) {
            ui::msg(kSectionNameWanted, ui::MsgStyle::OkWithIcon);
            sectionNameBoxes[i]->setFocus();
            return;
        }
    }
    for (int i = 0; i < m_sectionCount; ++i)
        cellCountLabels[i]->setText(sectionNameBoxes[i]->currentText());
    steps->setCurrentIndex(CellsStep);
}

void FollowUpSheetsWindow::acceptCells()
{
    for (int i = 0; i < m_sectionCount; ++i) {
        QLineEdit* box = cellCountBoxes[i];
        // An empty box and a zero are told apart: an empty box asks for a count, while 0 or 00 is
        // refused as having no cells. Both messages end with the section's name.
        if (box->text().isEmpty()) {
            ui::msg(kCellCountWanted + cellCountLabels[i]->text(), ui::MsgStyle::OkWithIcon);
            box->setFocus();
            return;
        }
        // A section without cells would leave its name no column to stand in.
        if (box->text().toInt() < 1) {
            ui::msg(kNoCells + cellCountLabels[i]->text(), ui::MsgStyle::OkWithIcon);
            box->setFocus();
            return;
        }
    }
    // Reset before summing, so a second pass through this page does not add to the old total. For
    // example, counts 2, 4 and 1 give 7.
    m_totalCells = 0;
    for (int i = 0; i < m_sectionCount; ++i)
        m_totalCells += cellCountBoxes[i]->text().toInt();
    steps->setCurrentIndex(ClassStep);
}

void FollowUpSheetsWindow::goBack()
{
    // Never goes below the first page.
    if (steps->currentIndex() > LayoutStep)
        steps->setCurrentIndex(steps->currentIndex() - 1);
}

services::FollowUpLayout FollowUpSheetsWindow::sheetLayout() const
{
    services::FollowUpLayout layout;
    // Only the first m_sectionCount rows are read; hidden rows keep text that is ignored.
    for (int i = 0; i < m_sectionCount; ++i)
        layout.sections.append(
            { sectionNameBoxes[i]->currentText(), cellCountBoxes[i]->text().toInt() });
    // The font size text is read as a number, so 12 gives 12.0.
    layout.fontSize = fontSizeBox->currentText().toDouble();
    layout.orientation = landscapeButton->isChecked() ? platform::docx::Orientation::Landscape
                                                      : platform::docx::Orientation::Portrait;
    // Picked from their lists, they find the students and head the sheet as stored.
    layout.subject = ui::storedText(subjectBox);
    layout.className = ui::storedText(classBox);
    layout.section = ui::storedText(sectionBox);
    return layout;
}

void FollowUpSheetsWindow::buildSheet()
{
    // The checks run in this order: the right, the layout's box widths, the class and section,
    // then the student query. Nothing is built until all of them pass.
    if (!users::checkRight(m_session, users::Right::BuildFollowUpSheet, users::Refusal::Print))
        return;
    const services::FollowUpLayout layout = sheetLayout();
    // Boxes too narrow for a mark are refused before anything is built.
    if (const QString narrow = services::narrowBoxesMessage(layout); !narrow.isEmpty()) {
        ui::msg(narrow, ui::MsgStyle::OkWithIcon);
        return;
    }
    // With either box left empty, no students can be looked up.
    if (layout.className.isEmpty() || layout.section.isEmpty()) {
        ui::msg(kNoStudents, ui::MsgStyle::Ok);
        return;
    }

    QStringList students;
    try {
        // Read before the progress window opens, because its size gives the step count.
        students = db::studentNames(m_session.database(), layout.className, layout.section);
    } catch (const common::Error& error) {
        // A failed query is reported with its own message and ends the build.
        ui::msg(error.message(), ui::MsgStyle::Ok);
        return;
    }
    // A class and section typed by hand may match nobody: no empty sheet.
    if (students.isEmpty()) {
        ui::msg(kNoStudents, ui::MsgStyle::Ok);
        return;
    }

    QString failure;
    {
        // One progress step per student, so 30 students give 30 steps.
        ui::ProgressScope progress(m_windows, this,
            QStringLiteral("جاري تصدير البيانات إلى مستند وورد ..."), int(students.size()));
        // Held only for the build and show, and released with the scope.
        ui::BusyCursor busy;
        try {
            platform::docx::Document document
                = services::buildFollowUpSheet(layout, students, progress.callback());
            // The bar is finished before the office suite is asked to open the document.
            progress.finish();
            const auto shown
                = platform::office::showDocument(document, QStringLiteral("كشف متابعة"));
            // Failures are kept rather than shown here, so the message appears only after the
            // progress scope and busy cursor have been destroyed.
            if (!shown.ok)
                failure = shown.message;
        } catch (const common::Error& error) {
            failure = error.message();
        }
    }
    if (!failure.isEmpty())
        ui::msg(failure, ui::MsgStyle::Ok);
}

void FollowUpSheetsWindow::closeEvent(QCloseEvent* event)
{
    // The main window is shown again before the close goes on.
    app::showMainWindow(m_windows);
    QWidget::closeEvent(event);
}

} // namespace services
