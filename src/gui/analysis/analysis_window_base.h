#pragma once

#include "gui/ui/wheel_scroll.h"

#include "core/analysis/subjects_analysis.h"
#include "core/analysis/weak_students.h"
#include "gui/analysis/grid_look.h"
#include "gui/ui/window_registry.h"

#include <QImage>
#include <QSize>
#include <QWidget>
#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabBar;
class QVBoxLayout;

namespace db {
class Session;
}

namespace analysis {

class AnalysisGrid;
class SubjectsChart;

// The words that set one stage's analysis window apart from the other's.
struct AnalysisWindowWords
{
    QString caption;
    QString topStudentsTabCaption;
    // The grades or levels of each choice of a box, in list order.
    QList<QStringList> weakLevels; // the level box of the first tab
    QList<QStringList> subjectsWeakLevels; // the weakness box of the subjects tab
    QList<QStringList> subjectsExcelLevels; // the excellence box of the subjects tab
};

// What the analysis windows of both stages share: three tabs over the class
// and section picked in the top bar (with the window's own progress bar); the
// first lists weak students in one subject or all, the second counts each
// subject's students by grade or level, as a grid and as a chart; the third,
// the best students, is each stage's own. Each analysis's result is kept as
// the window shows it (grid, title, chart); reports and letters read that
// result, never the controls.
class AnalysisWindowBase : public QWidget, public ui::WheelTarget
{
    Q_OBJECT
public:
    ~AnalysisWindowBase() override;

    // The pages of the analysis tabs, and of the subjects tab's two views.
    enum AnalysisTab
    {
        WeakTab,
        SubjectsTab,
        TopStudentsTab
    };
    enum SubjectsView
    {
        CountsView,
        ChartView
    };

    // The results the first two tabs show; empty (no rows) when cleared.
    const analysis::WeakStudentsResult& shownWeakStudents() const { return m_weakStudents; }
    const analysis::SubjectsResult& shownSubjects() const { return m_subjects; }

    // What a pick in a box does, by the user or by code.
    void classPicked();
    void sectionPicked();
    void subjectPicked();
    void chartTypePicked();

    void subjectsModeChanged();
    void showAnalysisTab();
    void showSubjectsView();

    void showWeakStudents();
    void showSubjects();

    // Reports and hand-offs of the first two tabs. They check the print right
    // and that their grid holds rows.
    virtual void exportWeakStudents() = 0;
    virtual void exportWeakStudentsDraft() = 0;
    virtual void noticeParents() = 0;
    virtual void exportSubjects() = 0;
    virtual void exportChart() = 0;

    // One wheel event with the pointer at the screen point (x, y): every
    // grid whose rectangle holds the point, shown or not, moves one page.
    // The window's wheel hook calls it by this name.
    void wheelTurned(int keys, int rotation, int x, int y) override;

    // Emptying the results of each tab.
    void clearWeakStudents();
    void clearSubjects();
    virtual void clearTopStudents() = 0;

protected:
    AnalysisWindowBase(db::Session& session, ui::WindowRegistry& windows,
        const AnalysisWindowWords& words, QWidget* parent);

    // The stage's own analyses of the first two tabs; they throw
    // common::Error with the message to show.
    virtual analysis::WeakStudentsResult listWeakStudents(
        const analysis::WeakStudentsChoice& choice)
        = 0;
    virtual analysis::SubjectsResult countSubjects(const analysis::SubjectsChoice& choice) = 0;
    // The grid of the third tab, paged by the wheel with the others.
    virtual analysis::AnalysisGrid* topStudentsGrid() const = 0;

    // The stage's window calls this once its third tab is built: the window
    // takes its size and place, fills its lists and starts listening to the wheel.
    void start();

    // The layout of the third tab's page, for the stage's window to fill.
    QVBoxLayout* topStudentsLayout() const { return m_topStudentsLayout; }

    // Controls in the window's look.
    static QComboBox* makeBox(const QString& name, const QStringList& items);
    // A box of grade or level choices, each shown as levelsText() writes it.
    static QComboBox* makeLevelBox(const QString& name, const QList<QStringList>& choices);
    static QPushButton* makeCommand(const QString& name, const QString& caption);
    static analysis::AnalysisGrid* makeGrid(
        const QString& name, const analysis::GridLook& look = analysis::studentListLook);
    static QLabel* makeTitle(const QString& name);

    // The class picked (empty when the school lists none).
    QString chosenClass() const;
    // The section picked: no value for every section, an empty text for none.
    std::optional<QString> chosenSection() const;
    // The subject picked: no value for every subject, an empty text for none.
    std::optional<QString> chosenSubject() const;
    // The class's subjects as the subject box lists them, without the choice of every one.
    QStringList classSubjects() const;
    // The view right, shown when refused.
    bool mayView();
    // The window's own bar, as the analyses drive it.
    common::Progress progress();
    // The subjects chart as it stands, drawn at the given size.
    QImage drawChart(QSize size) const;

    db::Session& m_session;
    ui::WindowRegistry& m_windows;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Each named for its member; a row by its index ("tabPages_1").
    QTabBar* analysisTabs = nullptr;
    std::array<QFrame*, 3> tabPages {}; // by AnalysisTab
    QWidget* selectionBar = nullptr;
    QComboBox* classBox = nullptr;
    QComboBox* sectionBox = nullptr;
    QProgressBar* progressBar = nullptr;

    // Weak students.
    QComboBox* subjectBox = nullptr;
    QComboBox* weakLevelBox = nullptr;
    QPushButton* showWeakButton = nullptr;
    QPushButton* exportWeakButton = nullptr;
    QPushButton* exportWeakDraftButton = nullptr;
    QPushButton* parentNoticeButton = nullptr;
    QLabel* weakTitleLabel = nullptr;
    analysis::AnalysisGrid* weakGrid = nullptr;

    // Subjects.
    QFrame* subjectsSettingsFrame = nullptr;
    QRadioButton* aggregateButton = nullptr;
    QRadioButton* perGradeButton = nullptr;
    QFrame* subjectsLevelsFrame = nullptr; // the two levels, shown for the aggregate only
    QComboBox* subjectsWeakLevelBox = nullptr;
    QComboBox* subjectsExcelLevelBox = nullptr;
    QPushButton* showSubjectsButton = nullptr;
    QPushButton* exportSubjectsButton = nullptr;
    QFrame* chartTypeFrame = nullptr;
    QComboBox* chartTypeBox = nullptr;
    QPushButton* exportChartButton = nullptr;
    QFrame* subjectsResultsFrame = nullptr;
    QTabBar* subjectsViewTabs = nullptr;
    std::array<QFrame*, 2> subjectsViewPages {}; // by SubjectsView
    QLabel* subjectsTitleLabel = nullptr; // above the counts
    analysis::AnalysisGrid* subjectsGrid = nullptr;
    QLabel* chartTitleLabel = nullptr; // above the chart
    analysis::SubjectsChart* subjectsChart = nullptr;

    void buildControls(const AnalysisWindowWords& words);
    void prepare();
    void fillClasses();
    void fillSections();
    void fillSubjects();
    void setProgress(int value, int maximum);

    QVBoxLayout* m_topStudentsLayout = nullptr;
    analysis::WeakStudentsResult m_weakStudents;
    analysis::SubjectsResult m_subjects;
};

} // namespace analysis
