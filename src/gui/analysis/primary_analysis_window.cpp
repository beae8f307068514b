/*
 * The primary-stage analysis window, built on AnalysisWindowBase. It supplies the stage's words,
 * builds the outstanding-students tab in its constructor before calling start(), and routes the
 * first two tabs' analyses to StudentsByLevel and PrimarySubjectsAnalysis with the window's
 * progress bar. Each export copies a stored result into a reports::PrimaryExport rather than
 * reading the controls. The third tab's result lives in m_outstanding, which showOutstanding
 * fills, clearTopStudents empties and exportOutstanding and thankStudents read.
 */
#include "gui/analysis/primary_analysis_window.h"

#include "core/analysis/primary_subjects_analysis.h"
#include "core/analysis/students_by_level.h"
#include "gui/analysis/analysis_grid.h"
#include "gui/analysis/subjects_chart.h"
#include "gui/letters/student_letters_window.h"
#include "gui/reports/primary_exports.h"
#include "gui/reports/report_export.h"
#include "gui/ui/message.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace analysis {

namespace {

AnalysisWindowWords primaryWords()
{
    // The order follows AnalysisWindowWords: the caption, the third tab's caption, then the first
    // tab's level choices and the subjects tab's weakness and excellence choices.
    return { QStringLiteral("سنبرق ( ابتدائي )"), QStringLiteral("الطلاب المتفوقين"),
        analysis::StudentsByLevel::choices(), analysis::PrimarySubjectsAnalysis::weakChoices(),
        analysis::PrimarySubjectsAnalysis::excelChoices() };
}

} // namespace

PrimaryAnalysisWindow::PrimaryAnalysisWindow(
    db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : AnalysisWindowBase(session, windows, primaryWords(), parent)
{
    // The third tab must be complete before start(), because topStudentsGrid hands outstandingGrid
    // to the wheel paging.
    showOutstandingButton
        = makeCommand(QStringLiteral("showOutstandingButton"), QStringLiteral("موافق"));
    exportOutstandingButton
        = makeCommand(QStringLiteral("exportOutstandingButton"), QStringLiteral("تصدير"));
    thanksLettersButton
        = makeCommand(QStringLiteral("thanksLettersButton"), QStringLiteral("خطابات و شهادات شكر"));
    outstandingTitleLabel = makeTitle(QStringLiteral("outstandingTitleLabel"));
    outstandingGrid = makeGrid(QStringLiteral("outstandingGrid"));
    auto* row = new QHBoxLayout;
    row->addWidget(showOutstandingButton);
    row->addStretch(1);
    row->addWidget(exportOutstandingButton);
    row->addWidget(thanksLettersButton);
    topStudentsLayout()->addLayout(row);
    topStudentsLayout()->addWidget(outstandingTitleLabel);
    topStudentsLayout()->addWidget(outstandingGrid, 1);

    connect(showOutstandingButton, &QPushButton::clicked, this,
        &PrimaryAnalysisWindow::showOutstanding);
    connect(exportOutstandingButton, &QPushButton::clicked, this,
        &PrimaryAnalysisWindow::exportOutstanding);
    connect(
        thanksLettersButton, &QPushButton::clicked, this, &PrimaryAnalysisWindow::thankStudents);
    start();
}

PrimaryAnalysisWindow::~PrimaryAnalysisWindow() = default;

analysis::WeakStudentsResult PrimaryAnalysisWindow::listWeakStudents(
    const analysis::WeakStudentsChoice& choice)
{
    return analysis::StudentsByLevel::run(m_session, choice, progress());
}

analysis::SubjectsResult PrimaryAnalysisWindow::countSubjects(
    const analysis::SubjectsChoice& choice)
{
    return analysis::PrimarySubjectsAnalysis::run(m_session, choice, progress());
}

void PrimaryAnalysisWindow::clearTopStudents()
{
    // The stored result is reset as well as the grid, so the export and the letters then see no
    // rows.
    m_outstanding = {};
    outstandingTitleLabel->setText(QString());
    outstandingGrid->clearGrid();
}

void PrimaryAnalysisWindow::showOutstanding()
{
    // mayView shows the refusal itself, so a refused pick simply returns.
    if (!mayView())
        return;
    analysis::OutstandingChoice choice;
    choice.s_class = chosenClass();
    choice.section = chosenSection();
    // -1 when the class has no results: its subject list is empty.
    const QStringList subjects = classSubjects();
    // For example, a class whose subject box lists 8 subjects, not counting the every-subject
    // choice, gives 8.
    choice.subjectCount = subjects.isEmpty() ? -1 : int(subjects.size());
    try {
        m_outstanding = analysis::OutstandingStudents::run(m_session, choice, progress());
        outstandingTitleLabel->setText(m_outstanding.title);
        outstandingGrid->showTable(m_outstanding.table);
    } catch (const common::Error& e) {
        ui::msg(e.message());
    }
}

// The reports and the letters are built from the results the window shows:
// the letters windows take the listed students as they stand, and this
// window stays disabled until they close, so the results cannot change under
// them.
void PrimaryAnalysisWindow::exportWeakStudents()
{
    const analysis::WeakStudentsResult& result = shownWeakStudents();
    reports::PrimaryExport shown;
    shown.table = result.table;
    shown.title = result.title.value_or(QString());
    // allSubjects is true when the choice held no subject, that is, every subject was picked.
    shown.allSubjects = !result.choice.subject;
    reports::exportStudentsByLevel(m_session, m_windows, this, shown);
}

void PrimaryAnalysisWindow::exportWeakStudentsDraft()
{
    const analysis::WeakStudentsResult& result = shownWeakStudents();
    reports::PrimaryExport shown;
    shown.table = result.table;
    shown.title = result.title.value_or(QString());
    reports::exportStudentsByLevelDraft(m_session, m_windows, this, shown);
}

void PrimaryAnalysisWindow::noticeParents()
{
    // The hand-off goes ahead only when exportAllowed passes for the table shown.
    if (!reports::exportAllowed(m_session, shownWeakStudents().table))
        return;
    letters::StudentLettersWindow::handOver<letters::NoticesWindow>(
        m_windows, this, app::SchoolStage::Primary, shownWeakStudents().table);
}

void PrimaryAnalysisWindow::exportSubjects()
{
    const analysis::SubjectsResult& result = shownSubjects();
    reports::PrimaryExport shown;
    shown.table = result.table;
    shown.title = result.title;
    // The mode follows the choice that produced the shown counts, not the radio buttons as they
    // stand now.
    shown.subjectsMode = result.choice.aggregate ? reports::PrimarySubjectsMode::Aggregate
                                                 : reports::PrimarySubjectsMode::PerLevel;
    reports::exportPrimarySubjects(m_session, m_windows, this, shown);
}

void PrimaryAnalysisWindow::exportChart()
{
    const analysis::SubjectsResult& result = shownSubjects();
    reports::PrimaryExport shown;
    // The counts are filled and emptied with the chart: they tell whether
    // the chart holds an analysis.
    shown.table = result.table;
    // The chart takes the one-line title. The drawing callback draws the window's chart at the
    // size the report asks for, at the time it is called.
    shown.title = result.titleOneLine;
    shown.drawChart = [this](QSize size) { return drawChart(size); };
    reports::exportPrimaryChart(m_session, m_windows, this, shown);
}

void PrimaryAnalysisWindow::exportOutstanding()
{
    reports::PrimaryExport shown;
    // The third tab's result is kept in this class, so it is read directly rather than through the
    // base.
    shown.table = m_outstanding.table;
    shown.title = m_outstanding.title;
    reports::exportOutstandingStudents(m_session, m_windows, this, shown);
}

void PrimaryAnalysisWindow::thankStudents()
{
    // The same gate as noticeParents, applied to the outstanding students' table.
    if (!reports::exportAllowed(m_session, m_outstanding.table))
        return;
    letters::StudentLettersWindow::handOver<letters::ThanksLettersWindow>(
        m_windows, this, app::SchoolStage::Primary, m_outstanding.table);
}

} // namespace analysis
