#include "gui/analysis/primary_analysis_window.h"

#include "core/analysis/outstanding_students.h"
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
    return { QStringLiteral("سنبرق ( ابتدائي )"), QStringLiteral("الطلاب المتفوقين"),
        analysis::StudentsByLevel::choices(), analysis::PrimarySubjectsAnalysis::weakChoices(),
        analysis::PrimarySubjectsAnalysis::excelChoices() };
}

} // namespace

PrimaryAnalysisWindow::PrimaryAnalysisWindow(
    db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : AnalysisWindowBase(session, windows, primaryWords(), parent)
{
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
    outstandingTitleLabel->setText(QString());
    outstandingGrid->clearGrid();
}

void PrimaryAnalysisWindow::showOutstanding()
{
    if (!mayView())
        return;
    analysis::OutstandingChoice choice;
    choice.s_class = classBox->currentText();
    choice.section = sectionBox->currentText();
    choice.subjectCount = subjectBox->count() - 1;
    try {
        const auto result = analysis::OutstandingStudents::run(m_session, choice, progress());
        outstandingTitleLabel->setText(result.title);
        outstandingGrid->showTable(result.table);
    } catch (const common::Error& e) {
        ui::msg(e.message());
    }
}

// The reports and the letters are built from what the window shows: the
// letters windows take the grid's rows as they stand, and this window stays
// disabled until they close, so the grid cannot change under them.
void PrimaryAnalysisWindow::exportWeakStudents()
{
    reports::PrimaryExport shown;
    shown.grid = { weakGrid->allRows() };
    shown.title = weakTitleLabel->text();
    shown.allSubjects = subjectBox->currentText() == analysis::kAll;
    reports::exportStudentsByLevel(m_session, m_windows, this, shown);
}

void PrimaryAnalysisWindow::exportWeakStudentsDraft()
{
    reports::PrimaryExport shown;
    shown.grid = { weakGrid->allRows() };
    shown.title = weakTitleLabel->text();
    reports::exportStudentsByLevelDraft(m_session, m_windows, this, shown);
}

void PrimaryAnalysisWindow::noticeParents()
{
    const QList<QStringList> shown = weakGrid->allRows();
    if (!reports::exportAllowed(m_session, { shown }))
        return;
    letters::StudentLettersWindow::handOver<letters::NoticesWindow>(
        m_windows, this, letters::kPrimaryStage, shown);
}

void PrimaryAnalysisWindow::exportSubjects()
{
    reports::PrimaryExport shown;
    shown.grid = { subjectsGrid->allRows() };
    // The title above the chart; the one above the counts reads alike.
    shown.title = chartTitleLabel->text();
    shown.subjectsMode = aggregateButton->isChecked() ? reports::PrimarySubjectsMode::Aggregate
                                                      : reports::PrimarySubjectsMode::PerLevel;
    reports::exportPrimarySubjects(m_session, m_windows, this, shown);
}

void PrimaryAnalysisWindow::exportChart()
{
    reports::PrimaryExport shown;
    // The grid is filled and emptied with the chart: it tells whether the
    // chart holds an analysis.
    shown.grid = { subjectsGrid->allRows() };
    shown.title = chartReportTitleLabel->text();
    shown.drawChart = [this](QSize size) { return subjectsChart->renderChart(size); };
    reports::exportPrimaryChart(m_session, m_windows, this, shown);
}

void PrimaryAnalysisWindow::exportOutstanding()
{
    reports::PrimaryExport shown;
    shown.grid = { outstandingGrid->allRows() };
    shown.title = outstandingTitleLabel->text();
    reports::exportOutstandingStudents(m_session, m_windows, this, shown);
}

void PrimaryAnalysisWindow::thankStudents()
{
    const QList<QStringList> shown = outstandingGrid->allRows();
    if (!reports::exportAllowed(m_session, { shown }))
        return;
    letters::StudentLettersWindow::handOver<letters::ThanksLettersWindow>(
        m_windows, this, letters::kPrimaryStage, shown);
}

} // namespace analysis
