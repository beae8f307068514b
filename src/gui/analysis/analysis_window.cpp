#include "analysis/analysis_window.h"

#include "ui/wheel_scroll.h"

#include "analysis/flex_grid.h"
#include "analysis/ranking.h"
#include "analysis/subjects_analysis.h"
#include "analysis/subjects_chart.h"
#include "analysis/weak_students.h"
#include "app/application.h"
#include "common/skip_on_failure.h"
#include "db/session.h"
#include "letters/student_letters_window.h"
#include "reports/analysis_exports.h"
#include "reports/report_export.h"
#include "ui/message.h"
#include "ui/pick_only.h"
#include "ui/window_registry.h"
#include "users/check_right.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

using analysis::FlexGrid;

namespace {

QFrame* frame(const QString& name)
{
    auto* f = new QFrame;
    f->setObjectName(name);
    // Tab pages keep their place while hidden: the grids of every tab lie
    // at the same spot, as the wheel paging expects.
    QSizePolicy policy = f->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    f->setSizePolicy(policy);
    return f;
}

// The window's fonts: "GE SS Two Light" for the tab strips and the commands,
// Tahoma for everything else, all in the light or normal weight, never bold;
// where a family is missing the program's Arabic font stands in.
QFont windowFont(const QString& family, qreal points, QFont::Weight weight)
{
    QFont f = QApplication::font();
    f.setFamilies(QStringList { family } + QApplication::font().families());
    f.setPointSizeF(points);
    f.setWeight(weight);
    f.setItalic(false);
    return f;
}

QFont bodyFont()
{
    return windowFont(QStringLiteral("Tahoma"), 9.75, QFont::Normal);
}

QLabel* titleLabel()
{
    auto* l = new QLabel;
    l->setAlignment(Qt::AlignCenter);
    // Room for the two lines of a title even while it is empty.
    l->setMinimumHeight(2 * QFontMetrics(bodyFont()).lineSpacing() + 6);
    return l;
}

} // namespace

AnalysisWindow::AnalysisWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
{
    setWindowTitle(QStringLiteral("سنبراق ( متوسط - ثانوي )"));
    setLayoutDirection(Qt::RightToLeft);
    setFont(bodyFont());
    buildControls();
    resize(1100, 680);
    ui::centreOnScreen(this);
    prepare();
    // A wheel turn over the window pages the grid under the pointer
    // (wheelTurned); the boxes never see it, so it never changes a pick.
    ui::hookWheel(this);
}

AnalysisWindow::~AnalysisWindow() = default;

void AnalysisWindow::buildControls()
{
    auto combo = [this](const QString& name, const QStringList& items) {
        auto* c = new QComboBox;
        c->setObjectName(name);
        c->setEditable(false);
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        c->setMinimumWidth(120);
        c->addItems(items);
        ui::makePickOnly(c);
        return c;
    };
    auto command = [](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        b->setFont(windowFont(QStringLiteral("GE SS Two Light"), 14.25, QFont::Light));
        return b;
    };
    auto grid = [](const QString& name) {
        auto* g = new FlexGrid;
        g->setObjectName(name);
        return g;
    };
    auto title = [](const QString& name) {
        QLabel* l = titleLabel();
        l->setObjectName(name);
        return l;
    };

    // Top bar, shared by the three tabs.
    analysisTabs = new QTabBar;
    analysisTabs->setObjectName(QStringLiteral("analysisTabs"));
    analysisTabs->addTab(QStringLiteral("التأخر الدراسي"));
    analysisTabs->addTab(QStringLiteral("مواد الضعف و مواد التفوق"));
    analysisTabs->addTab(QStringLiteral("الطلاب حسب الترتيب و التقدير"));
    analysisTabs->setExpanding(false);
    analysisTabs->setFont(windowFont(QStringLiteral("GE SS Two Light"), 9.75, QFont::Light));

    selectionBar = new QWidget;
    selectionBar->setObjectName(QStringLiteral("selectionBar"));
    progressBar = new QProgressBar;
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    progressBar->setFixedHeight(18);
    classBox = combo(QStringLiteral("classBox"), {});
    sectionBox = combo(QStringLiteral("sectionBox"), {});
    auto* bar = new QHBoxLayout(selectionBar);
    bar->setContentsMargins(6, 4, 6, 4);
    bar->addWidget(new QLabel(QStringLiteral("الصف")));
    bar->addWidget(classBox);
    bar->addSpacing(16);
    bar->addWidget(new QLabel(QStringLiteral("الفصل")));
    bar->addWidget(sectionBox);
    bar->addSpacing(24);
    bar->addWidget(progressBar, 1);

    // Weak students.
    tabPages[WeakTab] = frame(QStringLiteral("weakPage"));
    subjectBox = combo(QStringLiteral("subjectBox"), {});
    weakLevelBox = combo(QStringLiteral("weakLevelBox"),
        { QStringLiteral("ضعيف"), QStringLiteral("مقبول"), QStringLiteral("ضعيف و مقبول") });
    showWeakButton = command(QStringLiteral("showWeakButton"), QStringLiteral("موافق"));
    exportWeakButton = command(QStringLiteral("exportWeakButton"), QStringLiteral("تصدير"));
    exportWeakDraftButton
        = command(QStringLiteral("exportWeakDraftButton"), QStringLiteral("تصدير مسودة"));
    parentNoticeButton
        = command(QStringLiteral("parentNoticeButton"), QStringLiteral("إشعار ولي الأمر"));
    weakTitleLabel = title(QStringLiteral("weakTitleLabel"));
    weakGrid = grid(QStringLiteral("weakGrid"));
    {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("المادة")));
        row->addWidget(subjectBox);
        row->addSpacing(12);
        row->addWidget(new QLabel(QStringLiteral("مستوى الضعف")));
        row->addWidget(weakLevelBox);
        row->addSpacing(12);
        row->addWidget(showWeakButton);
        row->addStretch(1);
        row->addWidget(exportWeakButton);
        row->addWidget(exportWeakDraftButton);
        row->addWidget(parentNoticeButton);
        auto* v = new QVBoxLayout(tabPages[WeakTab]);
        v->addLayout(row);
        v->addWidget(weakTitleLabel);
        v->addWidget(weakGrid, 1);
    }

    // Subjects: counts and chart.
    tabPages[SubjectsTab] = frame(QStringLiteral("subjectsPage"));
    subjectsSettingsFrame = new QFrame;
    subjectsSettingsFrame->setObjectName(QStringLiteral("subjectsSettingsFrame"));
    subjectsSettingsFrame->setFrameShape(QFrame::StyledPanel);
    subjectsLevelsFrame = new QFrame;
    subjectsLevelsFrame->setObjectName(QStringLiteral("subjectsLevelsFrame"));
    subjectsResultsFrame = new QFrame;
    subjectsResultsFrame->setObjectName(QStringLiteral("subjectsResultsFrame"));
    chartTypeFrame = new QFrame;
    chartTypeFrame->setObjectName(QStringLiteral("chartTypeFrame"));
    chartTypeFrame->setFrameShape(QFrame::StyledPanel);
    aggregateButton = new QRadioButton(QStringLiteral("تجميع مواد الضعف و التفوق"));
    aggregateButton->setObjectName(QStringLiteral("aggregateButton"));
    perGradeButton = new QRadioButton(QStringLiteral("كل تقدير منفصل"));
    perGradeButton->setObjectName(QStringLiteral("perGradeButton"));
    perGradeButton->setChecked(true);
    subjectsWeakLevelBox = combo(QStringLiteral("subjectsWeakLevelBox"),
        { QStringLiteral("ضعيف"), QStringLiteral("ضعيف و مقبول") });
    subjectsExcelLevelBox = combo(QStringLiteral("subjectsExcelLevelBox"),
        { QStringLiteral("ممتاز"), QStringLiteral("ممتاز و جيد جداً"),
            QStringLiteral("ممتاز و جيد جداً و جيد") });
    chartTypeBox = combo(QStringLiteral("chartTypeBox"), analysis::SubjectsChart::typeCaptions());
    showSubjectsButton = command(QStringLiteral("showSubjectsButton"), QStringLiteral("موافق"));
    exportSubjectsButton = command(QStringLiteral("exportSubjectsButton"), QStringLiteral("تصدير"));
    exportChartButton = command(QStringLiteral("exportChartButton"), QStringLiteral("تصدير"));
    {
        auto* levels = new QHBoxLayout(subjectsLevelsFrame);
        levels->setContentsMargins(0, 0, 0, 0);
        levels->addWidget(new QLabel(QStringLiteral("مستوى الضعف")));
        levels->addWidget(subjectsWeakLevelBox);
        levels->addSpacing(12);
        levels->addWidget(new QLabel(QStringLiteral("مستوى التفوق")));
        levels->addWidget(subjectsExcelLevelBox);
        subjectsLevelsFrame->setVisible(false);

        auto* settings = new QHBoxLayout(subjectsSettingsFrame);
        settings->addWidget(aggregateButton);
        settings->addWidget(perGradeButton);
        settings->addWidget(subjectsLevelsFrame);
        settings->addStretch(1);
        settings->addWidget(showSubjectsButton);
        settings->addWidget(exportSubjectsButton);

        auto* chartBox = new QHBoxLayout(chartTypeFrame);
        chartBox->addWidget(new QLabel(QStringLiteral("نوع الرسم البياني")));
        chartBox->addWidget(chartTypeBox);
        chartBox->addWidget(exportChartButton);

        subjectsViewTabs = new QTabBar;
        subjectsViewTabs->setObjectName(QStringLiteral("subjectsViewTabs"));
        subjectsViewTabs->addTab(QStringLiteral("العدد و النسبة"));
        subjectsViewTabs->addTab(QStringLiteral("الرسم البياني"));
        subjectsViewTabs->setExpanding(false);
        subjectsViewTabs->setFont(analysisTabs->font());
        subjectsViewPages[CountsView] = frame(QStringLiteral("countsPage"));
        subjectsViewPages[ChartView] = frame(QStringLiteral("chartPage"));
        subjectsGrid = grid(QStringLiteral("subjectsGrid"));
        subjectsChart = new analysis::SubjectsChart;
        subjectsChart->setObjectName(QStringLiteral("subjectsChart"));
        subjectsTitleLabel = title(QStringLiteral("subjectsTitleLabel"));
        chartTitleLabel = title(QStringLiteral("chartTitleLabel"));
        chartReportTitleLabel = new QLabel;
        chartReportTitleLabel->setObjectName(QStringLiteral("chartReportTitleLabel"));
        chartReportTitleLabel->setVisible(false);
        auto* countsPage = new QVBoxLayout(subjectsViewPages[CountsView]);
        countsPage->setContentsMargins(0, 0, 0, 0);
        countsPage->addWidget(subjectsTitleLabel);
        countsPage->addWidget(subjectsGrid, 1);
        auto* chartPage = new QVBoxLayout(subjectsViewPages[ChartView]);
        chartPage->setContentsMargins(0, 0, 0, 0);
        chartPage->addWidget(chartTitleLabel);
        chartPage->addWidget(chartReportTitleLabel);
        chartPage->addWidget(subjectsChart, 1);
        auto* pages = new QGridLayout;
        pages->addWidget(subjectsViewPages[CountsView], 0, 0);
        pages->addWidget(subjectsViewPages[ChartView], 0, 0);
        subjectsViewPages[ChartView]->setVisible(false);
        auto* results = new QVBoxLayout(subjectsResultsFrame);
        results->setContentsMargins(0, 0, 0, 0);
        results->addWidget(subjectsViewTabs);
        results->addLayout(pages, 1);

        auto* top = new QHBoxLayout;
        top->addWidget(subjectsSettingsFrame, 1);
        top->addWidget(chartTypeFrame);
        auto* v = new QVBoxLayout(tabPages[SubjectsTab]);
        v->addLayout(top);
        v->addWidget(subjectsResultsFrame, 1);
    }

    // Ranking.
    tabPages[RankingTab] = frame(QStringLiteral("rankingPage"));
    rankingBasisBox = combo(QStringLiteral("rankingBasisBox"),
        { QStringLiteral("الترتيب على الصف"), QStringLiteral("الترتيب على الفصل") });
    rankingCountBox = combo(QStringLiteral("rankingCountBox"),
        { QStringLiteral("الكل"), QStringLiteral("العشرة الأوائل"),
            QStringLiteral("الخمسة الأوائل"), QStringLiteral("الثلاثة الأوائل") });
    showRankingButton = command(QStringLiteral("showRankingButton"), QStringLiteral("موافق"));
    exportRankingButton = command(QStringLiteral("exportRankingButton"), QStringLiteral("تصدير"));
    thanksLettersButton
        = command(QStringLiteral("thanksLettersButton"), QStringLiteral("خطابات و شهادات شكر"));
    rankingTitleLabel = title(QStringLiteral("rankingTitleLabel"));
    rankingGrid = grid(QStringLiteral("rankingGrid"));
    {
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
        auto* v = new QVBoxLayout(tabPages[RankingTab]);
        v->addLayout(row);
        v->addWidget(rankingTitleLabel);
        v->addWidget(rankingGrid, 1);
    }

    auto* pages = new QGridLayout;
    for (QFrame* page : tabPages)
        pages->addWidget(page, 0, 0);
    for (AnalysisTab tab : { SubjectsTab, RankingTab }) {
        tabPages[tab]->setVisible(false);
        tabPages[tab]->setEnabled(false);
    }

    auto* main = new QVBoxLayout(this);
    main->addWidget(analysisTabs);
    main->addWidget(selectionBar);
    main->addLayout(pages, 1);

    // Any change of tab, by the mouse or by the arrow keys, shows its page.
    connect(analysisTabs, &QTabBar::currentChanged, this, &AnalysisWindow::showAnalysisTab);
    connect(subjectsViewTabs, &QTabBar::currentChanged, this, &AnalysisWindow::showSubjectsView);
    connect(classBox, &QComboBox::activated, this, &AnalysisWindow::classPicked);
    connect(sectionBox, &QComboBox::activated, this, &AnalysisWindow::sectionPicked);
    connect(subjectBox, &QComboBox::activated, this, &AnalysisWindow::subjectPicked);
    connect(weakLevelBox, &QComboBox::activated, this, &AnalysisWindow::clearWeakStudents);
    for (QComboBox* level : { subjectsWeakLevelBox, subjectsExcelLevelBox })
        connect(level, &QComboBox::activated, this, &AnalysisWindow::clearSubjects);
    for (QComboBox* choice : { rankingBasisBox, rankingCountBox })
        connect(choice, &QComboBox::activated, this, &AnalysisWindow::clearRanking);
    connect(chartTypeBox, &QComboBox::activated, this, &AnalysisWindow::chartTypePicked);
    connect(aggregateButton, &QRadioButton::clicked, this, &AnalysisWindow::subjectsModeChanged);
    connect(perGradeButton, &QRadioButton::clicked, this, &AnalysisWindow::subjectsModeChanged);
    connect(showWeakButton, &QPushButton::clicked, this, &AnalysisWindow::showWeakStudents);
    connect(showSubjectsButton, &QPushButton::clicked, this, &AnalysisWindow::showSubjects);
    connect(showRankingButton, &QPushButton::clicked, this, &AnalysisWindow::showRanking);
    connect(exportWeakButton, &QPushButton::clicked, this, &AnalysisWindow::exportWeakStudents);
    connect(exportWeakDraftButton, &QPushButton::clicked, this,
        &AnalysisWindow::exportWeakStudentsDraft);
    connect(parentNoticeButton, &QPushButton::clicked, this, &AnalysisWindow::noticeParents);
    connect(exportSubjectsButton, &QPushButton::clicked, this, &AnalysisWindow::exportSubjects);
    connect(exportChartButton, &QPushButton::clicked, this, &AnalysisWindow::exportChart);
    connect(exportRankingButton, &QPushButton::clicked, this, &AnalysisWindow::exportRanking);
    connect(thanksLettersButton, &QPushButton::clicked, this, &AnalysisWindow::thankStudents);
}

void AnalysisWindow::prepare()
{
    weakGrid->clearGrid();
    subjectsGrid->clearGrid();
    rankingGrid->clearGrid();
    subjectsChart->clearChart();
    classBox->clear();
    sectionBox->clear();
    fillClasses();
    if (classBox->count() > 0) {
        classBox->setCurrentIndex(0);
        classPicked();
    }
}

void AnalysisWindow::fillClasses()
{
    // An unreadable database leaves the class list empty; the window still opens.
    common::skipOnFailure([this] {
        const auto rows = m_session.db_conn
                              .query(QStringLiteral("SELECT DISTINCT s_class FROM student "
                                                    "ORDER BY s_class COLLATE ar"))
                              .rows;
        for (const auto& r : rows)
            if (!r.at(0).isNull())
                classBox->addItem(r.at(0).toString());
    });
}

void AnalysisWindow::fillSections()
{
    sectionBox->clear();
    // A failed list stays empty; the analyses then ask for a section.
    common::skipOnFailure([this] {
        const auto rows = m_session.db_conn
                              .query(QStringLiteral("SELECT DISTINCT s_section FROM student "
                                                    "WHERE s_class = ? "
                                                    "ORDER BY s_section COLLATE ar"),
                                  { classBox->currentText() })
                              .rows;
        if (!rows.isEmpty())
            sectionBox->addItem(analysis::kAll);
        for (const auto& r : rows)
            if (!r.at(0).isNull())
                sectionBox->addItem(r.at(0).toString());
    });
    if (sectionBox->count() > 0) {
        sectionBox->setCurrentIndex(0);
        sectionPicked();
    }
}

void AnalysisWindow::fillSubjects()
{
    subjectBox->clear();
    // A failed list stays empty; the weak-students analysis then asks for a subject.
    common::skipOnFailure([this] {
        const auto rows = m_session.db_conn
                              .query(QStringLiteral("SELECT DISTINCT subject_nam FROM "
                                                    "student_results WHERE s_class = ? "
                                                    "ORDER BY subject_nam COLLATE ar"),
                                  { classBox->currentText() })
                              .rows;
        if (!rows.isEmpty())
            subjectBox->addItem(analysis::kAll);
        for (const auto& r : rows)
            if (!r.at(0).isNull())
                subjectBox->addItem(r.at(0).toString());
    });
    if (subjectBox->count() > 0) {
        subjectBox->setCurrentIndex(0);
        subjectPicked();
    }
}

QStringList AnalysisWindow::classSubjects() const
{
    QStringList subjects;
    for (int i = 1; i < subjectBox->count(); ++i)
        subjects << subjectBox->itemText(i);
    return subjects;
}

void AnalysisWindow::classPicked()
{
    fillSections();
    clearWeakStudents();
    clearSubjects();
    clearRanking();
    fillSubjects();
}

void AnalysisWindow::sectionPicked()
{
    clearWeakStudents();
    clearSubjects();
    clearRanking();
}

void AnalysisWindow::subjectPicked()
{
    clearWeakStudents();
    // The draft lists each student's weak subjects from the subject columns,
    // which only the all-subjects layout has.
    exportWeakDraftButton->setEnabled(subjectBox->currentText() == analysis::kAll);
}

void AnalysisWindow::chartTypePicked()
{
    subjectsChart->setChartTypeByCaption(chartTypeBox->currentText());
}

void AnalysisWindow::clearWeakStudents()
{
    weakTitleLabel->setText(QString());
    weakGrid->clearGrid();
}

void AnalysisWindow::clearSubjects()
{
    chartTitleLabel->setText(QString());
    chartReportTitleLabel->setText(QString());
    subjectsTitleLabel->setText(QString());
    subjectsGrid->clearGrid();
    subjectsChart->clearChart();
}

void AnalysisWindow::clearRanking()
{
    rankingTitleLabel->setText(QString());
    rankingGrid->clearGrid();
}

void AnalysisWindow::subjectsModeChanged()
{
    clearSubjects();
    subjectsLevelsFrame->setVisible(aggregateButton->isChecked());
}

void AnalysisWindow::showAnalysisTab()
{
    const int shown = analysisTabs->currentIndex();
    for (QFrame* page : tabPages) {
        page->setEnabled(false);
        page->setVisible(false);
    }
    tabPages[shown]->setEnabled(true);
    tabPages[shown]->setVisible(true);
}

void AnalysisWindow::showSubjectsView()
{
    const int shown = subjectsViewTabs->currentIndex();
    for (QFrame* page : subjectsViewPages) {
        page->setEnabled(false);
        page->setVisible(false);
    }
    subjectsViewPages[shown]->setEnabled(true);
    subjectsViewPages[shown]->setVisible(true);
}

void AnalysisWindow::setProgress(int value, int maximum)
{
    progressBar->setMaximum(std::max(maximum, 1));
    progressBar->setValue(value);
}

bool AnalysisWindow::mayView()
{
    return users::check_right(m_session, users::Right::ViewAnalysis, users::Refusal::View);
}

// Each analysis checks the view right first; a missing choice, a class
// without students or a failing query then stops it with the message shown.
void AnalysisWindow::showWeakStudents()
{
    if (!mayView())
        return;
    analysis::WeakStudentsChoice choice;
    choice.s_class = classBox->currentText();
    choice.section = sectionBox->currentText();
    choice.subject = subjectBox->currentText();
    choice.level = weakLevelBox->currentText();
    choice.subjects = classSubjects();
    try {
        const auto result = analysis::WeakStudents::run(
            m_session, choice, [this](int v, int m) { setProgress(v, m); });
        if (result.title)
            weakTitleLabel->setText(*result.title);
        weakGrid->showTable(result.table);
    } catch (const common::Error& e) {
        ui::msg(e.message());
    }
}

void AnalysisWindow::showSubjects()
{
    if (!mayView())
        return;
    analysis::SubjectsChoice choice;
    choice.s_class = classBox->currentText();
    choice.section = sectionBox->currentText();
    choice.aggregate = aggregateButton->isChecked();
    choice.weakLevel = subjectsWeakLevelBox->currentText();
    choice.excelLevel = subjectsExcelLevelBox->currentText();
    choice.subjects = classSubjects();
    try {
        const auto result = analysis::SubjectsAnalysis::run(
            m_session, choice, [this](int v, int m) { setProgress(v, m); });
        chartTitleLabel->setText(result.title);
        chartReportTitleLabel->setText(result.titleOneLine);
        subjectsTitleLabel->setText(result.title);
        subjectsGrid->showTable(result.table);
        subjectsChart->setData(result.chart);
    } catch (const common::Error& e) {
        ui::msg(e.message());
    }
}

void AnalysisWindow::showRanking()
{
    if (!mayView())
        return;
    analysis::RankingChoice choice;
    choice.s_class = classBox->currentText();
    choice.section = sectionBox->currentText();
    choice.basis = rankingBasisBox->currentText();
    choice.howMany = rankingCountBox->currentText();
    try {
        const auto result = analysis::Ranking::run(
            m_session, choice, [this](int v, int m) { setProgress(v, m); });
        rankingTitleLabel->setText(result.title);
        rankingGrid->showTable(result.table);
    } catch (const common::Error& e) {
        ui::msg(e.message());
    }
}

// The reports and the letters are built from what the window shows: the
// letters windows take the grid's rows as they stand, and this window stays
// disabled until they close, so the grid cannot change under them.
void AnalysisWindow::exportWeakStudents()
{
    reports::exportWeakStudents(m_session, m_windows, this, { weakGrid->allRows() },
        weakTitleLabel->text(), subjectBox->currentText() == analysis::kAll);
}

void AnalysisWindow::exportWeakStudentsDraft()
{
    reports::exportWeakStudentsDraft(
        m_session, m_windows, this, { weakGrid->allRows() }, weakTitleLabel->text());
}

void AnalysisWindow::noticeParents()
{
    if (!reports::exportAllowed(m_session, weakGrid->Rows()))
        return;
    letters::StudentLettersWindow::handOver<letters::NoticesWindow>(
        m_windows, this, letters::kIntermediateStage, weakGrid->allRows());
}

void AnalysisWindow::exportSubjects()
{
    const auto mode = aggregateButton->isChecked() ? reports::SubjectsMode::Aggregate
                                                   : reports::SubjectsMode::PerGrade;
    reports::exportSubjects(
        m_session, m_windows, this, { subjectsGrid->allRows() }, subjectsTitleLabel->text(), mode);
}

void AnalysisWindow::exportChart()
{
    reports::exportChart(
        m_session, m_windows, this, { subjectsGrid->allRows() },
        [this](QSize size) { return subjectsChart->renderChart(size); },
        chartReportTitleLabel->text());
}

void AnalysisWindow::exportRanking()
{
    reports::exportRanking(
        m_session, m_windows, this, { rankingGrid->allRows() }, rankingTitleLabel->text());
}

void AnalysisWindow::thankStudents()
{
    if (!reports::exportAllowed(m_session, rankingGrid->Rows()))
        return;
    letters::StudentLettersWindow::handOver<letters::ThanksLettersWindow>(
        m_windows, this, letters::kIntermediateStage, rankingGrid->allRows());
}

void AnalysisWindow::wheelTurned(int keys, int rotation, int x, int y)
{
    Q_UNUSED(keys);
    // Grids on hidden tabs keep their place (their pages retain their size),
    // but their inner layouts only follow when asked.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->layout()) {
            w->layout()->invalidate();
            w->layout()->activate();
        }
    }
    for (FlexGrid* grid : { weakGrid, subjectsGrid, rankingGrid }) {
        if (ui::isOver(QRect(grid->mapToGlobal(QPoint(0, 0)), grid->size()), x, y))
            grid->pageScroll(rotation);
    }
}

void AnalysisWindow::closeEvent(QCloseEvent* event)
{
    // The wheel goes back to the controls before the main window returns.
    ui::unhookWheel(this);
    app::showMainWindow(m_windows);
    QWidget::closeEvent(event);
}
