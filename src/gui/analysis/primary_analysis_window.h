#pragma once

#include "core/analysis/outstanding_students.h"
#include "gui/analysis/analysis_window_base.h"

namespace analysis {

// The results analysis of a primary school: students by level in one subject
// or all subjects (first tab), subjects per class with counts and a chart
// (second tab) and the students outstanding in every subject (third tab), for
// the class and section picked in the top bar.
class PrimaryAnalysisWindow : public AnalysisWindowBase
{
    Q_OBJECT
public:
    explicit PrimaryAnalysisWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);
    ~PrimaryAnalysisWindow() override;

    // Stores each student's count of "متفوق" and lists those outstanding in
    // every subject of the class.
    void showOutstanding();

    // Reports and hand-offs: each checks the print right and that its grid
    // holds rows. The hand-offs list the grid's students in the notices or
    // the thanks letters and leave this window disabled until those close.
    void exportWeakStudents() override;
    void exportWeakStudentsDraft() override;
    void noticeParents() override;
    void exportSubjects() override;
    void exportChart() override;
    void exportOutstanding();
    void thankStudents();

    void clearTopStudents() override;

    // The students the third tab lists; empty (no rows) when cleared.
    const analysis::OutstandingResult& shownOutstanding() const { return m_outstanding; }

protected:
    analysis::WeakStudentsResult listWeakStudents(
        const analysis::WeakStudentsChoice& choice) override;
    analysis::SubjectsResult countSubjects(const analysis::SubjectsChoice& choice) override;
    analysis::AnalysisGrid* topStudentsGrid() const override { return outstandingGrid; }

private:
    // Outstanding students, each named for its member.
    QPushButton* showOutstandingButton = nullptr;
    QPushButton* exportOutstandingButton = nullptr;
    QPushButton* thanksLettersButton = nullptr;
    QLabel* outstandingTitleLabel = nullptr;
    analysis::AnalysisGrid* outstandingGrid = nullptr;

    analysis::OutstandingResult m_outstanding;
};

} // namespace analysis
