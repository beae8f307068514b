#pragma once

#include "ui/wheel_scroll.h"

#include "ui/window_registry.h"

#include <QWidget>
#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabBar;

namespace db {
class Session;
}

namespace analysis {
class FlexGrid;
class SubjectsChart;
}

// The results analysis of the intermediate and secondary stages: weak
// students (first tab), subjects per class with counts and a chart (second
// tab) and the ranking of the students (third tab), for the class and section
// picked in the top bar. Each analysis fills its grid and title; reports and
// letters read them from here.
class AnalysisWindow : public QWidget, public ui::WheelTarget
{
    Q_OBJECT
public:
    explicit AnalysisWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);
    ~AnalysisWindow() override;

    // The pages of the analysis tabs, and of the subjects tab's two views.
    enum AnalysisTab
    {
        WeakTab,
        SubjectsTab,
        RankingTab
    };
    enum SubjectsView
    {
        CountsView,
        ChartView
    };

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
    analysis::FlexGrid* weakGrid = nullptr;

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
    analysis::FlexGrid* subjectsGrid = nullptr;
    QLabel* chartTitleLabel = nullptr; // above the chart
    QLabel* chartReportTitleLabel = nullptr; // the one-line title of the chart report; never shown
    analysis::SubjectsChart* subjectsChart = nullptr;

    // Ranking.
    QComboBox* rankingBasisBox = nullptr;
    QComboBox* rankingCountBox = nullptr;
    QPushButton* showRankingButton = nullptr;
    QPushButton* exportRankingButton = nullptr;
    QPushButton* thanksLettersButton = nullptr;
    QLabel* rankingTitleLabel = nullptr;
    analysis::FlexGrid* rankingGrid = nullptr;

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
    void showRanking();

    // Reports and hand-offs. They check the print right and that their grid
    // holds rows; the hand-offs then open the notices or the thanks letters
    // on the weak students or the ranking, and this window waits disabled
    // until that window closes.
    void exportWeakStudents();
    void exportWeakStudentsDraft();
    void noticeParents();
    void exportSubjects();
    void exportChart();
    void exportRanking();
    void thankStudents();

    // One wheel event with the pointer at the screen point (x, y): every
    // grid whose rectangle holds the point, shown or not, moves one page.
    // The window's wheel hook calls it by this name.
    void wheelTurned(int keys, int rotation, int x, int y) override;

    // Emptying the results of each tab.
    void clearWeakStudents();
    void clearSubjects();
    void clearRanking();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void prepare();
    void fillClasses();
    void fillSections();
    void fillSubjects();
    // The class's subjects as the subject box lists them, without "الكل".
    QStringList classSubjects() const;
    // The view right, shown when refused.
    bool mayView();
    void setProgress(int value, int maximum);

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
};
