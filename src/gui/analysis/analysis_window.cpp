/*
 * The intermediate and secondary stages' analysis window. It hands the base its caption, its third
 * tab's caption and its level choices, then adds the ranking controls to the base's top-students
 * page. It answers the base's weak-students and subjects analyses with the core runners and the
 * window's progress callback. The ranking is kept in m_ranking, so the export and the thanks
 * letters act on exactly what the grid shows. Picking another basis or count clears the ranking.
 * The constructor calls start() only once rankingGrid exists, because prepare() clears the grid
 * that topStudentsGrid() returns.
 */
#include "gui/analysis/analysis_window.h"

#include "core/analysis/weak_students.h"
#include "core/db/session.h"
#include "gui/analysis/analysis_grid.h"
#include "gui/analysis/subjects_chart.h"
#include "gui/app/application.h"
#include "gui/letters/student_letters_window.h"
#include "gui/reports/analysis_exports.h"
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

// Gathers the words the base builds its controls from: the window caption, the top-students tab
// caption and the level choices for the weak-students box and the two subjects level boxes, all
// taken from the core analyses.
AnalysisWindowWords intermediateWords()
{
    return { QStringLiteral("سنبراق ( متوسط - ثانوي )"),
        QStringLiteral("الطلاب حسب الترتيب و التقدير"), analysis::WeakStudents::levelChoices(),
        analysis::SubjectsAnalysis::weakChoices(), analysis::SubjectsAnalysis::excelChoices() };
}

} // namespace

AnalysisWindow::AnalysisWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : AnalysisWindowBase(session, windows, intermediateWords(), parent)
{
    // showRanking sends each box's current item text itself, not its index, to the ranking, so
    // these texts are what the ranking receives.
    rankingBasisBox = makeBox(QStringLiteral("rankingBasisBox"),
        { QStringLiteral("الترتيب على الصف"), QStringLiteral("الترتيب على الفصل") });
    rankingCountBox = makeBox(QStringLiteral("rankingCountBox"),
        { QStringLiteral("الكل"), QStringLiteral("العشرة الأوائل"),
            QStringLiteral("الخمسة الأوائل"), QStringLiteral("الثلاثة الأوائل") });
    showRankingButton = makeCommand(QStringLiteral("showRankingButton"), QStringLiteral("موافق"));
    exportRankingButton
        = makeCommand(QStringLiteral("exportRankingButton"), QStringLiteral("تصدير"));
    thanksLettersButton
        = makeCommand(QStringLiteral("thanksLettersButton"), QStringLiteral("خطابات و شهادات شكر"));
    rankingTitleLabel = makeTitle(QStringLiteral("rankingTitleLabel"));
    rankingGrid = makeGrid(QStringLiteral("rankingGrid"));
    // The ranking row is placed above the title and the grid; the grid takes the page's stretch.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("ترتيب الطلاب")));
    row->addWidget(rankingBasisBox);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("العدد")));
    row->addWidget(rankingCountBox);
    row->addSpacing(12);
    row->addWidget(showRankingButton);
    row->addStretch(1);
    row->addWidget(exportRankingButton);
    row->addWidget(thanksLettersButton);
    topStudentsLayout()->addLayout(row);
    topStudentsLayout()->addWidget(rankingTitleLabel);
    topStudentsLayout()->addWidget(rankingGrid, 1);

    // activated fires on each pick by the user, even of the same item, so any pick drops the shown
    // ranking and the grid never shows a ranking made with other settings.
    for (QComboBox* choice : { rankingBasisBox, rankingCountBox })
        connect(choice, &QComboBox::activated, this, &AnalysisWindow::clearRanking);
    connect(showRankingButton, &QPushButton::clicked, this, &AnalysisWindow::showRanking);
    connect(exportRankingButton, &QPushButton::clicked, this, &AnalysisWindow::exportRanking);
    connect(thanksLettersButton, &QPushButton::clicked, this, &AnalysisWindow::thankStudents);
    // start() is called here and not from the base constructor: prepare() calls topStudentsGrid(),
    // and from the base constructor that virtual call would not reach this override, nor would
    // rankingGrid exist yet.
    start();
}

AnalysisWindow::~AnalysisWindow() = default;

analysis::WeakStudentsResult AnalysisWindow::listWeakStudents(
    const analysis::WeakStudentsChoice& choice)
{
    // The progress callback lets the run move the bar in the top bar.
    return analysis::WeakStudents::run(m_session, choice, progress());
}

analysis::SubjectsResult AnalysisWindow::countSubjects(const analysis::SubjectsChoice& choice)
{
    return analysis::SubjectsAnalysis::run(m_session, choice, progress());
}

void AnalysisWindow::clearTopStudents()
{
    // Resetting m_ranking empties its table, so a later export or letters request sees no rows.
    m_ranking = {};
    rankingTitleLabel->setText(QString());
    rankingGrid->clearGrid();
}

void AnalysisWindow::showRanking()
{
    if (!mayView())
        return;
    analysis::RankingChoice choice;
    choice.s_class = chosenClass();
    choice.section = chosenSection();
    choice.basis = rankingBasisBox->currentText();
    choice.howMany = rankingCountBox->currentText();
    // If the run throws, the assignment never happens and the previous ranking, title and grid
    // stay as they were.
    try {
        m_ranking = analysis::Ranking::run(m_session, choice, progress());
        rankingTitleLabel->setText(m_ranking.title);
        rankingGrid->showTable(m_ranking.table);
    } catch (const common::Error& e) {
        ui::msg(e.message());
    }
}

// The reports and the letters are built from the results the window shows:
// the letters windows take the listed students as they stand, and this
// window stays disabled until they close, so the results cannot change under
// them.
void AnalysisWindow::exportWeakStudents()
{
    const analysis::WeakStudentsResult& shown = shownWeakStudents();
    // The last argument is true only when the list was made for every subject, since its choice
    // then holds no subject; a missing title becomes an empty one.
    reports::exportWeakStudents(m_session, m_windows, this, shown.table,
        shown.title.value_or(QString()), !shown.choice.subject);
}

void AnalysisWindow::exportWeakStudentsDraft()
{
    const analysis::WeakStudentsResult& shown = shownWeakStudents();
    reports::exportWeakStudentsDraft(
        m_session, m_windows, this, shown.table, shown.title.value_or(QString()));
}

void AnalysisWindow::noticeParents()
{
    // When exportAllowed refuses, no letters window opens and this window stays enabled.
    if (!reports::exportAllowed(m_session, shownWeakStudents().table))
        return;
    letters::StudentLettersWindow::handOver<letters::NoticesWindow>(
        m_windows, this, app::SchoolStage::Intermediate, shownWeakStudents().table);
}

void AnalysisWindow::exportSubjects()
{
    const analysis::SubjectsResult& shown = shownSubjects();
    // The mode comes from the choice the shown result was counted with, not from the radio
    // buttons, so the report's layout matches the table.
    const auto mode = shown.choice.aggregate ? reports::SubjectsMode::Aggregate
                                             : reports::SubjectsMode::PerGrade;
    reports::exportSubjects(m_session, m_windows, this, shown.table, shown.title, mode);
}

void AnalysisWindow::exportChart()
{
    const analysis::SubjectsResult& shown = shownSubjects();
    // The export draws the chart itself through the callback, at whatever size it asks for, from
    // the chart the subjects tab shows.
    reports::exportChart(
        m_session, m_windows, this, shown.table, [this](QSize size) { return drawChart(size); },
        shown.titleOneLine);
}

void AnalysisWindow::exportRanking()
{
    // After a clear this passes an empty table and an empty title.
    reports::exportRanking(m_session, m_windows, this, m_ranking.table, m_ranking.title);
}

void AnalysisWindow::thankStudents()
{
    if (!reports::exportAllowed(m_session, m_ranking.table))
        return;
    letters::StudentLettersWindow::handOver<letters::ThanksLettersWindow>(
        m_windows, this, app::SchoolStage::Intermediate, m_ranking.table);
}

} // namespace analysis
