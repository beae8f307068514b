#pragma once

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
// students (tab 1), subjects per class with counts and a chart (tab 2) and
// the ranking of the students (tab 3), for the class and section picked in
// the top bar. Each analysis fills its grid and title; reports and letters
// read them from here.
class AnalysisWindow : public QWidget
{
    Q_OBJECT
public:
    ui::WindowRegistry& windows() const { return m_windows; }
    explicit AnalysisWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);
    ~AnalysisWindow() override;

    // Controls, named as the rest of the program refers to them.
    QTabBar* TabStrip1 = nullptr;
    QTabBar* TabStrip2 = nullptr;
    QWidget* Picture1 = nullptr;
    std::array<QFrame*, 3> Frame1 {};
    std::array<QFrame*, 2> Frame6 {};
    QFrame* Frame2 = nullptr;
    QFrame* Frame3 = nullptr;
    QFrame* Frame4 = nullptr;
    QFrame* Frame5 = nullptr;
    std::array<QComboBox*, 9> Combo1 {};
    // Labels 0 to 11, 16 and 17; the other indices hold no label.
    std::array<QLabel*, 18> Label1 {};
    std::array<QRadioButton*, 2> Option1 {};
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command10 = nullptr;
    analysis::FlexGrid* MSFlexGrid1 = nullptr;
    analysis::FlexGrid* MSFlexGrid2 = nullptr;
    analysis::FlexGrid* MSFlexGrid3 = nullptr;
    analysis::SubjectsChart* MSChart1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    // Selection of a box's item; runs after every pick, by the user or by code.
    void Combo1_Click(int index);
    // Picks item `item` of box `index` by code (and runs its handler).
    void selectItem(int index, int item);

    void Option1_Click(int index);
    void TabStrip1_Click();
    void TabStrip2_Click();

    void Command3_Click(); // weak students
    void Command7_Click(); // subjects
    void Command2_Click(); // ranking

    // Reports and hand-offs. They check the print right and that their grid
    // holds rows; the documents and letters windows are added by the report
    // and letters modules.
    void Command4_Click();
    void Command10_Click();
    void Command5_Click();
    void Command1_Click();
    void Command6_Click();
    void Command8_Click();
    void Command9_Click();

    // One wheel event with the pointer at the screen point (x, y): every
    // grid whose rectangle holds the point, shown or not, moves one page.
    Q_INVOKABLE void MouseWheel(int keys, int rotation, int x, int y);

    // Emptying the results of each tab.
    void clearTab1();
    void clearTab2();
    void clearTab3();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fillClasses();
    void fillSections();
    void fillSubjects();
    // The print right, then a grid with rows: false (after the message) otherwise.
    bool exportAllowed(const analysis::FlexGrid* grid);
    void setProgress(int value, int maximum);

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
};
