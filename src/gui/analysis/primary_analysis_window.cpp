#include "analysis/primary_analysis_window.h"

#include "analysis/flex_grid.h"
#include "analysis/outstanding_students.h"
#include "analysis/primary_exports.h"
#include "analysis/primary_subjects_analysis.h"
#include "analysis/students_by_level.h"
#include "analysis/subjects_chart.h"
#include "reports/report_export.h"
#include "ui/message.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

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

void PrimaryAnalysisWindow::exportWeakStudents()
{
    analysis::exportStudentsByLevel(m_session, m_windows, this,
        { { weakGrid->allRows() }, weakTitleLabel->text(),
            subjectBox->currentText() == analysis::kAll });
}

void PrimaryAnalysisWindow::exportWeakStudentsDraft()
{
    analysis::exportStudentsByLevelDraft(
        m_session, m_windows, this, { { weakGrid->allRows() }, weakTitleLabel->text(), true });
}

void PrimaryAnalysisWindow::noticeParents()
{
    reports::exportAllowed(m_session, weakGrid->Rows());
}

void PrimaryAnalysisWindow::exportSubjects()
{
    // The report's title is the one above the chart; both read alike.
    analysis::exportLevelSubjects(m_session, m_windows, this,
        { { subjectsGrid->allRows() }, chartTitleLabel->text(), aggregateButton->isChecked() });
}

void PrimaryAnalysisWindow::exportChart()
{
    analysis::exportLevelChart(m_session, m_windows, this,
        { { subjectsGrid->allRows() },
            [this](QSize size) { return subjectsChart->renderChart(size); },
            chartReportTitleLabel->text() });
}

void PrimaryAnalysisWindow::exportOutstanding()
{
    analysis::exportOutstandingStudents(m_session, m_windows, this,
        { { outstandingGrid->allRows() }, outstandingTitleLabel->text() });
}

void PrimaryAnalysisWindow::thankStudents()
{
    reports::exportAllowed(m_session, outstandingGrid->Rows());
}
