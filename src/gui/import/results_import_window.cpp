/*
 * Holds what both period results windows share. The constructor makes the period box, the delete,
 * choose and import buttons, the two frames and the step labels, and it connects the buttons, but
 * it lays nothing out. Each subclass fills the subject, grade and student box vectors and then
 * calls finishLayout. finishLayout frames the boxes, arranges the four steps, locks the period box
 * if a period is already loaded, and sizes the window. importResults sends the document path, the
 * period text and resultsLayout() to imports::importResults, with lazily opened progress windows.
 * deletePeriodResults clears the loaded period and unlocks the box, and closing the window shows
 * the main window again.
 */
#include "gui/import/results_import_window.h"

#include "core/common/error.h"
#include "core/db/session.h"
#include "core/import/results_period.h"
#include "gui/app/application.h"
#include "gui/import/document_picker.h"
#include "gui/ui/bracket_groups.h"
#include "gui/ui/busy_cursor.h"
#include "gui/ui/message.h"
#include "gui/ui/progress_scope.h"
#include "gui/ui/window_registry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace imports {

namespace {

// Every note and step label is built here, so each one wraps and passes its text through
// ui::withBracketGroupsUnbroken first.
QLabel* wrappedLabel(const QString& text)
{
    auto* label = new QLabel(ui::withBracketGroupsUnbroken(text));
    label->setWordWrap(true);
    return label;
}

// The colour is inserted as a style-sheet colour value, such as "#b00000".
QLabel* noteLabel(const QString& text, const char* colour)
{
    QLabel* label = wrappedLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
    return label;
}

// Makes a bold copy of the label's own font, so the size and family stay as they are.
QLabel* stepLabel(const QString& text)
{
    QLabel* label = wrappedLabel(text);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

ResultsImportWindow::ResultsImportWindow(db::Session& session, ui::WindowRegistry& windows,
    app::SchoolStage stage, const QString& caption, const QStringList& periods,
    const QString& instructions, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
    , m_stage(stage)
{
    setWindowTitle(caption);
    // Set on the window, so the layouts built in finishLayout run right to left.
    setLayoutDirection(Qt::RightToLeft);

    // Loads the first period as its text; an empty period list loads empty text.
    periodBox = addressBox(QStringLiteral("periodBox"), periods, periods.value(0));
    periodBox->setMinimumWidth(300);
    deleteButton = new QPushButton(QStringLiteral("حذف النتائج الخاصة بالفترة السابقة"));
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    // The picker supplies the button and the path label; chooseDocument later fills the label.
    const auto picker = imports::makeDocumentPicker();
    chooseDocumentButton = picker.button;
    documentPathLabel = picker.pathLabel;
    importButton = new QPushButton(QStringLiteral("إبدأ بجلب البيانات"));
    importButton->setObjectName(QStringLiteral("importButton"));
    importButton->setMinimumWidth(200);
    studentCellsFrame = new QGroupBox(QStringLiteral("   بيانات خاصة بالطالب   "));
    studentCellsFrame->setObjectName(QStringLiteral("studentCellsFrame"));
    resultCellsFrame = new QGroupBox(QStringLiteral("    بيانات خاصة بالنتيجة   "));
    resultCellsFrame->setObjectName(QStringLiteral("resultCellsFrame"));

    // The labels are only made here; finishLayout places them in step order.
    m_periodStepLabel
        = stepLabel(QStringLiteral("أولاً : اختر الفترة أو  احذف النتائج السابقة لعمل دراسة جديدة"));
    m_documentStepLabel = stepLabel(
        QStringLiteral("ثانياً : اختر مستند إكسل ثم قم بالخطوات التالية ( كرر ذلك لكل فصل )"));
    m_instructionsLabel = noteLabel(instructions, "#1d4f91");
    m_cellsStepLabel = stepLabel(QStringLiteral("ثالثاً : حدد موقع البيانات على مستند الاكسل"));
    m_keepCellsLabel = noteLabel(
        QStringLiteral(
            "لا تقم بتغيير هذه الاعدادات فهي متناسبة مع مستند الاكسل الصادر من نظام (نور)"),
        "#b00000");
    m_importStepLabel = stepLabel(QStringLiteral("رابعاً :  استيراد البيانات  ( كرر ذلك لكل فصل )"));
    m_studentsFirstLabel
        = noteLabel(QStringLiteral("يجب استيراد بيانات الطلاب قبل استيراد النتائج"), "#b00000");
    m_unregisteredLabel = noteLabel(
        QStringLiteral("الطالب الغير مسجل في البرنامج لن يتم استيراد نتيجته"), "#b00000");

    connect(importButton, &QPushButton::clicked, this, &ResultsImportWindow::importResults);
    connect(deleteButton, &QPushButton::clicked, this, &ResultsImportWindow::deletePeriodResults);
    connect(
        chooseDocumentButton, &QPushButton::clicked, this, &ResultsImportWindow::chooseDocument);
}

// Items are added before the text is set, so the given text replaces whatever item the box would
// otherwise show and need not be one of the items. NoInsert keeps typed addresses out of the list.
QComboBox* ResultsImportWindow::addressBox(
    const QString& name, const QStringList& list, const QString& text)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(list);
    box->setEditText(text);
    return box;
}

// Precondition: gradeCellBoxes is as long as subjectCellBoxes. Each slot takes four grid columns,
// two slots per row. For example, i = 5 gives row 2 and column 4: its label at 4, subject box at
// 5, caption at 6 and grade box at 7.
QGridLayout* ResultsImportWindow::resultSlotsGrid(const QString& gradeCaption)
{
    auto* results = new QGridLayout;
    for (int i = 0; i < subjectCellBoxes.size(); ++i) {
        subjectCellBoxes[i]->setFixedWidth(90);
        gradeCellBoxes[i]->setFixedWidth(90);
        const int row = i / 2, column = (i % 2) * 4;
        results->addWidget(
            new QLabel(QStringLiteral("%1 - اسم المادة الدراسية").arg(i + 1)), row, column);
        results->addWidget(subjectCellBoxes[i], row, column + 1);
        results->addWidget(new QLabel(gradeCaption), row, column + 2);
        results->addWidget(gradeCellBoxes[i], row, column + 3);
    }
    // Column 3 holds the grade boxes of the right-hand slots.
    results->setColumnMinimumWidth(3, 110);
    return results;
}

// Reads the current texts at call time, so edits the user made after loading count.
imports::ResultsLayout ResultsImportWindow::resultsLayout() const
{
    using Layout = imports::ResultsLayout;
    Layout layout;
    layout.stage = m_stage;
    for (int i = 0; i < studentCellBoxes.size(); ++i) {
        const QString cell = studentCellBoxes[i]->currentText();
        // For the non-primary stage the overall-grade box never enters studentCells, and a
        // switched-off box leaves overallGradeCell as the default ResultsLayout has it. For the
        // primary stage every box goes to studentCells in index order.
        if (m_stage != app::SchoolStage::Primary && i == Layout::OverallGradeCell) {
            if (cell != kSwitchedOff)
                layout.overallGradeCell = cell;
        } else {
            layout.studentCells << cell;
        }
    }
    for (int i = 0; i < subjectCellBoxes.size(); ++i) {
        const QString subject = subjectCellBoxes[i]->currentText();
        const QString grade = gradeCellBoxes[i]->currentText();
        // A skipped slot leaves no gap, so later slots move up. For example, with slots 1 to 13
        // set and 14 to 16 switched off, resultSlots holds 13 entries.
        if (subject.isEmpty() || grade.isEmpty() || subject == kSwitchedOff
            || grade == kSwitchedOff)
            continue;
        layout.resultSlots << imports::ResultSlot { subject, grade };
    }
    return layout;
}

// resultSlotsGrid and the frames read the boxes the subclass made, so this must follow their
// creation. After setLayout each frame owns its layout.
void ResultsImportWindow::finishLayout(QLayout* studentCells, QLayout* resultCells)
{
    studentCellsFrame->setLayout(studentCells);
    resultCellsFrame->setLayout(resultCells);

    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(periodBox, 1);
    periodRow->addWidget(deleteButton);
    auto* pickRow = new QHBoxLayout;
    pickRow->addWidget(chooseDocumentButton);
    pickRow->addWidget(documentPathLabel, 1);
    auto* frames = new QHBoxLayout;
    frames->addWidget(studentCellsFrame, 0, Qt::AlignTop);
    frames->addWidget(resultCellsFrame, 1);
    // The step, its button and the notes on one row, so that the window
    // and its frame fit a laptop screen.
    auto* importNotes = new QVBoxLayout;
    importNotes->addWidget(m_studentsFirstLabel);
    importNotes->addWidget(m_unregisteredLabel);
    m_importStepLabel->setWordWrap(false);
    auto* importRow = new QHBoxLayout;
    importRow->addWidget(m_importStepLabel, 0, Qt::AlignTop);
    importRow->addSpacing(16);
    importRow->addWidget(importButton, 0, Qt::AlignTop);
    importRow->addSpacing(16);
    importRow->addLayout(importNotes, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_periodStepLabel);
    layout->addLayout(periodRow);
    layout->addWidget(m_documentStepLabel);
    layout->addLayout(pickRow);
    layout->addWidget(m_instructionsLabel);
    m_cellsStepLabel->setWordWrap(false);
    auto* cellsStepRow = new QHBoxLayout;
    cellsStepRow->addWidget(m_cellsStepLabel);
    cellsStepRow->addSpacing(16);
    cellsStepRow->addWidget(m_keepCellsLabel, 1);
    layout->addLayout(cellsStepRow);
    layout->addLayout(frames, 1);
    layout->addLayout(importRow);

    // Runs after the layout is built, so the lock state is set before the window first shows.
    applyLoadedPeriod();
    // Sized only once the whole layout exists, so sizeHint covers every row.
    ui::resizeWithinScreen(this, sizeHint());
    ui::centreOnScreen(this);
}

// An empty result from loadedPeriod means no period is stored, and the box stays editable.
// Otherwise the stored period is shown and locked, so an import goes to that period.
void ResultsImportWindow::applyLoadedPeriod()
{
    const QString period = imports::loadedPeriod(m_session);
    if (period.isEmpty()) {
        periodBox->setEnabled(true);
        return;
    }
    periodBox->setEditText(period);
    periodBox->setEnabled(false);
}

void ResultsImportWindow::chooseDocument()
{
    imports::pickDocument(this, documentPathLabel);
}

void ResultsImportWindow::importResults()
{
    // The progress window opens at the first step counted, so that a check
    // that refuses shows no progress; reading and storing each have their own.
    std::optional<ui::ProgressScope> reading, storing;
    // Returns a progress callback that opens its ProgressScope on the first count. The scope is
    // held by reference in the optionals above, which outlive imports::importResults.
    auto counted = [this](std::optional<ui::ProgressScope>& scope, const QString& caption) {
        return [this, &scope, caption](int done, int total) {
            if (!scope)
                scope.emplace(m_windows, this, caption);
            scope->callback()(done, total);
        };
    };
    // Held in an optional so the cursor can be dropped before any message box.
    std::optional<ui::BusyCursor> busy(std::in_place);
    imports::ResultsImportSteps steps;
    steps.reading = counted(reading, QStringLiteral("قراءة مستند النتائج"));
    // Drops the reading progress and the busy cursor before showing the announcement, so the
    // message appears without them.
    steps.announce = [&](const QString& announcement) {
        reading.reset();
        busy.reset();
        ui::msg(announcement);
    };
    steps.storing = counted(storing, QStringLiteral("استيراد النتائج"));

    // Runs synchronously; the callbacks in steps fire inside this call.
    const imports::ResultsImportReport report = imports::importResults(
        m_session, { documentPathLabel->text(), periodBox->currentText(), resultsLayout() }, steps);
    reading.reset();
    busy.reset();
    // As soon as a period has been stored, the box is locked, even when the import ends short.
    if (report.periodLoaded())
        periodBox->setEnabled(false);
    if (report.end != imports::ResultsImportEnd::Imported) {
        // Told while the progress window still shows where the import stopped.
        ui::msg(report.message);
        storing.reset();
        // On NoPeriod, focus moves to the period box so the user can fill it in.
        if (report.end == imports::ResultsImportEnd::NoPeriod)
            periodBox->setFocus();
        return;
    }
    // Students the document named but the database lacks are reported before the summary.
    if (!report.stored.unmatched.isEmpty())
        ui::msg(report.stored.unmatched);
    storing.reset();
    // The summary gives the number of sheets read, then the number of students given results.
    ui::msg(QStringLiteral("تم الاستيراد بنجاح\r\n عدد النتائج في المستند : %1\r\nتم استيراد : %2")
                .arg(report.stored.sheetCount)
                .arg(report.stored.studentsGiven));
}

// The progress window lives in the inner block, so it closes before the final message.
void ResultsImportWindow::deletePeriodResults()
{
    if (ui::msg(QStringLiteral("هل تريد حذف بيانات الفترة السابقة"), ui::MsgStyle::YesNo)
        != ui::MsgAnswer::Yes)
        return;
    {
        ui::ProgressScope progress(
            m_windows, this, QStringLiteral("جاري حذف نتائج الفترة السابقة"));
        try {
            imports::deletePeriod(m_session, progress.callback());
        } catch (const common::Error& e) {
            // Closes the progress window and reads the stored period again, so the box's text and
            // lock match what the session still holds after the failure.
            progress.finish();
            applyLoadedPeriod();
            ui::msg(e.message());
            return;
        }
        // With the period gone, the box is emptied and unlocked for a new period.
        periodBox->setEditText(QString());
        periodBox->setEnabled(true);
    }
    ui::msg(QStringLiteral("تم حذف النتائج الخاصة بالفترة السابقة بنجاح"));
}

void ResultsImportWindow::closeEvent(QCloseEvent* event)
{
    // Shows the main window again before the close goes ahead.
    app::showMainWindow(m_windows);
    QWidget::closeEvent(event);
}

} // namespace imports
