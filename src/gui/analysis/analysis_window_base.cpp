/*
 * Builds and runs the analysis window the school stages share. It has a tab strip and a top bar
 * with the class, the section and a progress bar, above three stacked pages: weak students,
 * subjects with a counts view and a chart view, and a top-students page that the stage's subclass
 * fills. Picks cascade downward. A class refills the sections and subjects and clears every
 * result. A section, subject, level or mode pick clears only the results that depend on it. Each
 * show command checks the view right, builds a choice from the boxes, runs the subclass's analysis
 * and keeps the result for the exports. A hooked wheel pages the grid under the pointer until the
 * window closes.
 */
#include "gui/analysis/analysis_window_base.h"

#include "gui/ui/wheel_scroll.h"

#include "core/analysis/class_choices.h"
#include "core/common/skip_on_failure.h"
#include "core/db/session.h"
#include "core/db/student_lists.h"
#include "gui/analysis/analysis_grid.h"
#include "gui/analysis/subjects_chart.h"
#include "gui/app/application.h"
#include "gui/ui/message.h"
#include "gui/ui/pick_only.h"
#include "gui/ui/stored_items.h"
#include "gui/ui/window_registry.h"
#include "gui/users/check_right.h"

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
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

namespace analysis {

namespace {

// The object name of a row's widget at `index` ("tabPages_1").
QString rowName(const char* row, int index)
{
    // For example, ("tabPages", 1) gives "tabPages_1".
    return QStringLiteral("%1_%2").arg(QLatin1String(row)).arg(index);
}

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
    // The font starts as a copy of the application font. The given family is put ahead of the
    // application's families, so those serve as the fallbacks. Italic is cleared explicitly
    // because the copy would otherwise keep whatever the application font has.
    QFont f = QApplication::font();
    f.setFamilies(QStringList { family } + QApplication::font().families());
    f.setPointSizeF(points);
    f.setWeight(weight);
    f.setItalic(false);
    return f;
}

QFont bodyFont()
{
    // The window, its boxes and its title labels use this font.
    return windowFont(QStringLiteral("Tahoma"), 9.75, QFont::Normal);
}

// Marks the item of a section or subject box that stands for every one.
constexpr int kEveryRole = Qt::UserRole;

// Lists section or subject choices in a box: every one as "الكل", each
// other shown on one line.
void addChoices(QComboBox* box, const QList<std::optional<QString>>& choices)
{
    // A choice without a value becomes the every-one item: its text comes from choiceText and it
    // is flagged under kEveryRole. Each other choice goes through addStoredItems. For example,
    // {none, "A", "B"} gives three items with only item 0 flagged.
    for (const std::optional<QString>& choice : choices) {
        if (choice) {
            ui::addStoredItems(box, { *choice });
        } else {
            box->addItem(analysis::choiceText(choice));
            box->setItemData(box->count() - 1, true, kEveryRole);
        }
    }
}

bool isEvery(const QComboBox* box, int item)
{
    // An item without data under kEveryRole gives an invalid QVariant, whose toBool() is false, so
    // only items flagged by addChoices count.
    return box->itemData(item, kEveryRole).toBool();
}

// A box's choice: no value for its item of every one, else the item's
// stored text (empty when the box lists nothing).
std::optional<QString> choiceIn(const QComboBox* box)
{
    // An empty box has current index -1, so the flag is not read and the stored text decides.
    if (box->currentIndex() >= 0 && isEvery(box, box->currentIndex()))
        return analysis::kEvery;
    return ui::storedText(box);
}

} // namespace

AnalysisWindowBase::AnalysisWindowBase(db::Session& session, ui::WindowRegistry& windows,
    const AnalysisWindowWords& words, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
{
    setWindowTitle(words.caption);
    setLayoutDirection(Qt::RightToLeft);
    setFont(bodyFont());
    buildControls(words);
}

AnalysisWindowBase::~AnalysisWindowBase() = default;

void AnalysisWindowBase::start()
{
    // start() has to run after the subclass builds its controls. It sizes and centres the window,
    // fills the class list and picks the first class, then hooks the wheel.
    resize(1100, 680);
    ui::centreOnScreen(this);
    prepare();
    // A wheel turn over the window pages the grid under the pointer
    // (wheelTurned); the boxes never see it, so it never changes a pick.
    ui::hookWheel(this);
}

QComboBox* AnalysisWindowBase::makeBox(const QString& name, const QStringList& items)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    // Boxes cannot be typed in and only offer their items. Each grows to its longest item, but is
    // never narrower than 120 pixels.
    c->setEditable(false);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    c->setMinimumWidth(120);
    c->addItems(items);
    ui::makePickOnly(c);
    return c;
}

QComboBox* AnalysisWindowBase::makeLevelBox(const QString& name, const QList<QStringList>& choices)
{
    QComboBox* box = makeBox(name, {});
    for (const QStringList& levels : choices)
        box->addItem(analysis::levelsText(levels), levels);
    return box;
}

QPushButton* AnalysisWindowBase::makeCommand(const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    // Commands use a larger, light face than the body text.
    b->setFont(windowFont(QStringLiteral("GE SS Two Light"), 14.25, QFont::Light));
    return b;
}

AnalysisGrid* AnalysisWindowBase::makeGrid(const QString& name, const GridLook& look)
{
    auto* g = new AnalysisGrid(look);
    g->setObjectName(name);
    return g;
}

QLabel* AnalysisWindowBase::makeTitle(const QString& name)
{
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    // A bordered box across its page, two lines high even while it is empty
    // (measured on Arabic text, whose lines are taller than the font's own).
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    l->setLineWidth(1);
    l->setFont(bodyFont());
    // The two-line placeholder is there only to measure sizeHint, and it is cleared before the
    // label is returned.
    l->setText(QStringLiteral("سطر\nسطر"));
    l->setMinimumHeight(l->sizeHint().height() + 6);
    l->clear();
    return l;
}

void AnalysisWindowBase::buildControls(const AnalysisWindowWords& words)
{
    // Top bar, shared by the three tabs.
    analysisTabs = new QTabBar;
    analysisTabs->setObjectName(QStringLiteral("analysisTabs"));
    analysisTabs->addTab(QStringLiteral("التأخر الدراسي"));
    analysisTabs->addTab(QStringLiteral("مواد الضعف و مواد التفوق"));
    analysisTabs->addTab(words.topStudentsTabCaption);
    analysisTabs->setExpanding(false);
    analysisTabs->setFont(windowFont(QStringLiteral("GE SS Two Light"), 9.75, QFont::Light));

    selectionBar = new QWidget;
    selectionBar->setObjectName(QStringLiteral("selectionBar"));
    progressBar = new QProgressBar;
    progressBar->setObjectName(QStringLiteral("progressBar"));
    // A range of 0 to 1 at value 0 shows an empty bar until the first run reports progress.
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    progressBar->setFixedHeight(18);
    // The class and section boxes start empty; prepare() fills them.
    classBox = makeBox(QStringLiteral("classBox"), {});
    sectionBox = makeBox(QStringLiteral("sectionBox"), {});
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
    tabPages[WeakTab] = frame(rowName("tabPages", WeakTab));
    subjectBox = makeBox(QStringLiteral("subjectBox"), {});
    weakLevelBox = makeLevelBox(QStringLiteral("weakLevelBox"), words.weakLevels);
    showWeakButton = makeCommand(QStringLiteral("showWeakButton"), QStringLiteral("موافق"));
    exportWeakButton = makeCommand(QStringLiteral("exportWeakButton"), QStringLiteral("تصدير"));
    exportWeakDraftButton
        = makeCommand(QStringLiteral("exportWeakDraftButton"), QStringLiteral("تصدير مسودة"));
    parentNoticeButton
        = makeCommand(QStringLiteral("parentNoticeButton"), QStringLiteral("إشعار ولي الأمر"));
    weakTitleLabel = makeTitle(QStringLiteral("weakTitleLabel"));
    weakGrid = makeGrid(QStringLiteral("weakGrid"));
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
    tabPages[SubjectsTab] = frame(rowName("tabPages", SubjectsTab));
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
    // Per-grade mode is the default, so the aggregate levels line starts hidden.
    perGradeButton->setChecked(true);
    subjectsWeakLevelBox
        = makeLevelBox(QStringLiteral("subjectsWeakLevelBox"), words.subjectsWeakLevels);
    subjectsExcelLevelBox
        = makeLevelBox(QStringLiteral("subjectsExcelLevelBox"), words.subjectsExcelLevels);
    chartTypeBox = makeBox(QStringLiteral("chartTypeBox"), analysis::SubjectsChart::typeCaptions());
    {
        // The longest type reads whole in the box however narrow its row.
        QStyleOptionComboBox option;
        option.initFrom(chartTypeBox);
        option.rect = QRect(0, 0, 1000, chartTypeBox->sizeHint().height());
        const int field = chartTypeBox->style()
                              ->subControlRect(QStyle::CC_ComboBox, &option,
                                  QStyle::SC_ComboBoxEditField, chartTypeBox)
                              .width();
        int longest = 0;
        for (const QString& caption : analysis::SubjectsChart::typeCaptions())
            longest = std::max(longest, chartTypeBox->fontMetrics().horizontalAdvance(caption));
        chartTypeBox->setMinimumWidth(longest + 2 + option.rect.width() - field);
    }
    showSubjectsButton = makeCommand(QStringLiteral("showSubjectsButton"), QStringLiteral("موافق"));
    exportSubjectsButton
        = makeCommand(QStringLiteral("exportSubjectsButton"), QStringLiteral("تصدير"));
    exportChartButton = makeCommand(QStringLiteral("exportChartButton"), QStringLiteral("تصدير"));
    {
        auto* levels = new QHBoxLayout(subjectsLevelsFrame);
        levels->setContentsMargins(0, 0, 0, 0);
        levels->addWidget(new QLabel(QStringLiteral("مستوى الضعف")));
        levels->addWidget(subjectsWeakLevelBox);
        levels->addSpacing(12);
        levels->addWidget(new QLabel(QStringLiteral("مستوى التفوق")));
        levels->addWidget(subjectsExcelLevelBox);
        levels->addStretch(1);
        // The two levels have a line of their own under the mode, kept while
        // hidden: choosing a mode neither widens the window nor moves the grid.
        QSizePolicy keep = subjectsLevelsFrame->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        subjectsLevelsFrame->setSizePolicy(keep);
        // Hidden at first because per-grade is checked.
        subjectsLevelsFrame->setVisible(false);

        auto* mode = new QHBoxLayout;
        mode->addWidget(aggregateButton);
        mode->addWidget(perGradeButton);
        mode->addStretch(1);
        mode->addWidget(showSubjectsButton);
        mode->addWidget(exportSubjectsButton);
        auto* settings = new QVBoxLayout(subjectsSettingsFrame);
        settings->addLayout(mode);
        settings->addWidget(subjectsLevelsFrame);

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
        subjectsViewPages[CountsView] = frame(rowName("subjectsViewPages", CountsView));
        subjectsViewPages[ChartView] = frame(rowName("subjectsViewPages", ChartView));
        subjectsGrid = makeGrid(QStringLiteral("subjectsGrid"), analysis::subjectsLook);
        subjectsChart = new analysis::SubjectsChart;
        subjectsChart->setObjectName(QStringLiteral("subjectsChart"));
        subjectsTitleLabel = makeTitle(QStringLiteral("subjectsTitleLabel"));
        chartTitleLabel = makeTitle(QStringLiteral("chartTitleLabel"));
        auto* countsPage = new QVBoxLayout(subjectsViewPages[CountsView]);
        countsPage->setContentsMargins(0, 0, 0, 0);
        countsPage->addWidget(subjectsTitleLabel);
        countsPage->addWidget(subjectsGrid, 1);
        auto* chartPage = new QVBoxLayout(subjectsViewPages[ChartView]);
        chartPage->setContentsMargins(0, 0, 0, 0);
        chartPage->addWidget(chartTitleLabel);
        chartPage->addWidget(subjectsChart, 1);
        // Both views share one grid cell, and only the counts view shows at first.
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
        top->addWidget(chartTypeFrame, 0, Qt::AlignTop);
        auto* v = new QVBoxLayout(tabPages[SubjectsTab]);
        v->addLayout(top);
        v->addWidget(subjectsResultsFrame, 1);
    }

    // The best students: the stage's window fills the page.
    tabPages[TopStudentsTab] = frame(rowName("tabPages", TopStudentsTab));
    m_topStudentsLayout = new QVBoxLayout(tabPages[TopStudentsTab]);

    // All the tab pages share one cell. The pages that are not current are disabled as well as
    // hidden, the same state showAnalysisTab leaves them in.
    auto* pages = new QGridLayout;
    for (QFrame* page : tabPages)
        pages->addWidget(page, 0, 0);
    for (AnalysisTab tab : { SubjectsTab, TopStudentsTab }) {
        tabPages[tab]->setVisible(false);
        tabPages[tab]->setEnabled(false);
    }

    auto* main = new QVBoxLayout(this);
    main->addWidget(analysisTabs);
    main->addWidget(selectionBar);
    main->addLayout(pages, 1);

    // Any change of tab, by the mouse or by the arrow keys, shows its page.
    connect(analysisTabs, &QTabBar::currentChanged, this, &AnalysisWindowBase::showAnalysisTab);
    connect(
        subjectsViewTabs, &QTabBar::currentChanged, this, &AnalysisWindowBase::showSubjectsView);
    connect(classBox, &QComboBox::activated, this, &AnalysisWindowBase::classPicked);
    connect(sectionBox, &QComboBox::activated, this, &AnalysisWindowBase::sectionPicked);
    connect(subjectBox, &QComboBox::activated, this, &AnalysisWindowBase::subjectPicked);
    connect(weakLevelBox, &QComboBox::activated, this, &AnalysisWindowBase::clearWeakStudents);
    for (QComboBox* level : { subjectsWeakLevelBox, subjectsExcelLevelBox })
        connect(level, &QComboBox::activated, this, &AnalysisWindowBase::clearSubjects);
    connect(chartTypeBox, &QComboBox::activated, this, &AnalysisWindowBase::chartTypePicked);
    connect(
        aggregateButton, &QRadioButton::clicked, this, &AnalysisWindowBase::subjectsModeChanged);
    connect(perGradeButton, &QRadioButton::clicked, this, &AnalysisWindowBase::subjectsModeChanged);
    connect(showWeakButton, &QPushButton::clicked, this, &AnalysisWindowBase::showWeakStudents);
    connect(showSubjectsButton, &QPushButton::clicked, this, &AnalysisWindowBase::showSubjects);
    // The export commands go through the virtual functions, so each stage's window supplies its
    // own reports and hand-offs.
    connect(exportWeakButton, &QPushButton::clicked, this, [this] { exportWeakStudents(); });
    connect(
        exportWeakDraftButton, &QPushButton::clicked, this, [this] { exportWeakStudentsDraft(); });
    connect(parentNoticeButton, &QPushButton::clicked, this, [this] { noticeParents(); });
    connect(exportSubjectsButton, &QPushButton::clicked, this, [this] { exportSubjects(); });
    connect(exportChartButton, &QPushButton::clicked, this, [this] { exportChart(); });
}

void AnalysisWindowBase::prepare()
{
    // prepare() empties every grid and the chart, refills the class list and picks the first
    // class. That pick cascades into the sections, the subjects and the clearing of the results.
    weakGrid->clearGrid();
    subjectsGrid->clearGrid();
    topStudentsGrid()->clearGrid();
    subjectsChart->clearChart();
    classBox->clear();
    sectionBox->clear();
    fillClasses();
    if (classBox->count() > 0) {
        classBox->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, so the pick's handler is called by hand.
        classPicked();
    }
}

void AnalysisWindowBase::fillClasses()
{
    // An unreadable database leaves the class list empty; the window still opens.
    common::skipOnFailure(
        [this] { ui::addStoredItems(classBox, db::studentClasses(m_session.database())); });
}

void AnalysisWindowBase::fillSections()
{
    // The box is cleared before the query, so a failure leaves no sections of the previous class.
    sectionBox->clear();
    // A failed list stays empty; the analyses then ask for a section.
    common::skipOnFailure(
        [this] { addChoices(sectionBox, analysis::sectionChoices(m_session, chosenClass())); });
    if (sectionBox->count() > 0) {
        sectionBox->setCurrentIndex(0);
        // As in prepare(), picking an item in code emits no activated signal, so sectionPicked is
        // called directly.
        sectionPicked();
    }
}

void AnalysisWindowBase::fillSubjects()
{
    subjectBox->clear();
    // A failed list stays empty; the first analysis then asks for a subject.
    common::skipOnFailure(
        [this] { addChoices(subjectBox, analysis::subjectChoices(m_session, chosenClass())); });
    if (subjectBox->count() > 0) {
        subjectBox->setCurrentIndex(0);
        // Called directly so the draft command's enabled state follows the first subject.
        subjectPicked();
    }
}

QString AnalysisWindowBase::chosenClass() const
{
    // This is empty when the list has no class, for instance after a failed query.
    return ui::storedText(classBox);
}

std::optional<QString> AnalysisWindowBase::chosenSection() const
{
    return choiceIn(sectionBox);
}

std::optional<QString> AnalysisWindowBase::chosenSubject() const
{
    return choiceIn(subjectBox);
}

QStringList AnalysisWindowBase::classSubjects() const
{
    QStringList subjects;
    // The every-one item is skipped, so the list holds only the class's real subjects. Both
    // analyses receive it with their choice.
    for (int i = 0; i < subjectBox->count(); ++i) {
        if (!isEvery(subjectBox, i))
            subjects << ui::storedText(subjectBox, i);
    }
    return subjects;
}

void AnalysisWindowBase::classPicked()
{
    // Sections are refilled before the results are cleared, and subjects after, both for the class
    // now chosen.
    fillSections();
    clearWeakStudents();
    clearSubjects();
    clearTopStudents();
    fillSubjects();
}

void AnalysisWindowBase::sectionPicked()
{
    clearWeakStudents();
    clearSubjects();
    clearTopStudents();
}

void AnalysisWindowBase::subjectPicked()
{
    clearWeakStudents();
    // The draft lists each student's weak subjects from the subject columns,
    // which only the all-subjects layout has.
    exportWeakDraftButton->setEnabled(!chosenSubject());
}

void AnalysisWindowBase::chartTypePicked()
{
    // The box's items are the chart's own type captions, so the current text maps back to a type.
    subjectsChart->setChartTypeByCaption(chartTypeBox->currentText());
}

void AnalysisWindowBase::clearWeakStudents()
{
    // The stored result is reset along with the title and the grid, so the exports see no rows.
    m_weakStudents = {};
    weakTitleLabel->setText(QString());
    weakGrid->clearGrid();
}

void AnalysisWindowBase::clearSubjects()
{
    m_subjects = {};
    chartTitleLabel->setText(QString());
    subjectsTitleLabel->setText(QString());
    subjectsGrid->clearGrid();
    subjectsChart->clearChart();
}

void AnalysisWindowBase::subjectsModeChanged()
{
    clearSubjects();
    // The radio buttons' clicked signal fires even on an already checked button, so any click
    // clears the counts. The levels line shows only in aggregate mode.
    subjectsLevelsFrame->setVisible(aggregateButton->isChecked());
}

void AnalysisWindowBase::showAnalysisTab()
{
    // The tab index is used directly as the index into tabPages, so the order the tabs are added
    // in must match the order of the pages.
    const int shown = analysisTabs->currentIndex();
    for (QFrame* page : tabPages) {
        page->setEnabled(false);
        page->setVisible(false);
    }
    tabPages[shown]->setEnabled(true);
    tabPages[shown]->setVisible(true);
}

void AnalysisWindowBase::showSubjectsView()
{
    const int shown = subjectsViewTabs->currentIndex();
    for (QFrame* page : subjectsViewPages) {
        page->setEnabled(false);
        page->setVisible(false);
    }
    subjectsViewPages[shown]->setEnabled(true);
    subjectsViewPages[shown]->setVisible(true);
}

void AnalysisWindowBase::setProgress(int value, int maximum)
{
    // A maximum below 1 is raised to 1, so a run that reports 0 steps gives a 0 to 1 range. A 0 to
    // 0 range would make the bar a busy indicator.
    progressBar->setMaximum(std::max(maximum, 1));
    progressBar->setValue(value);
}

common::Progress AnalysisWindowBase::progress()
{
    // The callback captures this window, so it may only be called while the window exists.
    return [this](int value, int maximum) { setProgress(value, maximum); };
}

QImage AnalysisWindowBase::drawChart(QSize size) const
{
    return subjectsChart->renderChart(size);
}

bool AnalysisWindowBase::mayView()
{
    // Every analysis and the ranking call this first, and nothing runs when it returns false.
    return users::checkRight(m_session, users::Right::ViewAnalysis, users::Refusal::View);
}

// Each analysis checks the view right first; a missing choice, a class
// without students or a failing query then stops it with the message shown.
void AnalysisWindowBase::showWeakStudents()
{
    if (!mayView())
        return;
    analysis::WeakStudentsChoice choice;
    choice.s_class = chosenClass();
    choice.section = chosenSection();
    choice.subject = chosenSubject();
    // The weak levels are the user data the level box stored, not its text.
    choice.levels = weakLevelBox->currentData().toStringList();
    choice.subjects = classSubjects();
    try {
        analysis::WeakStudentsResult result = listWeakStudents(choice);
        // Without a title of its own the list keeps the one shown.
        if (!result.title)
            result.title = m_weakStudents.title.value_or(QString());
        // The result is stored before it is shown, so the exports read the same table as the grid.
        // The title always has a value by this point.
        m_weakStudents = result;
        weakTitleLabel->setText(*result.title);
        weakGrid->showTable(result.table);
    } catch (const common::Error& e) {
        ui::msg(e.message());
    }
}

void AnalysisWindowBase::showSubjects()
{
    if (!mayView())
        return;
    analysis::SubjectsChoice choice;
    choice.s_class = chosenClass();
    choice.section = chosenSection();
    // The level lists are filled only in aggregate mode; per-grade runs leave them at their
    // defaults.
    choice.aggregate = aggregateButton->isChecked();
    if (choice.aggregate) {
        choice.weakLevels = subjectsWeakLevelBox->currentData().toStringList();
        choice.excelLevels = subjectsExcelLevelBox->currentData().toStringList();
    }
    choice.subjects = classSubjects();
    try {
        // If countSubjects throws, m_subjects, both titles, the grid and the chart all keep the
        // previous result.
        m_subjects = countSubjects(choice);
        chartTitleLabel->setText(m_subjects.title);
        subjectsTitleLabel->setText(m_subjects.title);
        subjectsGrid->showTable(m_subjects.table);
        // The chart gets the whole result, so the counts view and the chart view always show the
        // same run.
        subjectsChart->showResult(m_subjects);
    } catch (const common::Error& e) {
        ui::msg(e.message());
    }
}

void AnalysisWindowBase::wheelTurned(int keys, int rotation, int x, int y)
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
    // Grids on hidden tabs can lie under the same point as the shown one. Every grid whose screen
    // rectangle holds the point pages, whether or not it is visible.
    for (AnalysisGrid* grid : { weakGrid, subjectsGrid, topStudentsGrid() }) {
        if (ui::isOver(QRect(grid->mapToGlobal(QPoint(0, 0)), grid->size()), x, y))
            grid->pageScroll(rotation);
    }
}

void AnalysisWindowBase::closeEvent(QCloseEvent* event)
{
    // The wheel goes back to the controls before the main window returns.
    ui::unhookWheel(this);
    // The main window is shown before the base close handling runs.
    app::showMainWindow(m_windows);
    QWidget::closeEvent(event);
}

} // namespace analysis
