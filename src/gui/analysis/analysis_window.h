#pragma once

#include "core/analysis/ranking.h"
#include "gui/analysis/analysis_window_base.h"

namespace analysis {

// The results analysis of the intermediate and secondary stages: weak
// students (first tab), subjects per class with counts and a chart (second
// tab) and the ranking of the students (third tab), for the class and section
// picked in the top bar.
class AnalysisWindow : public AnalysisWindowBase
{
    Q_OBJECT
public:
    explicit AnalysisWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);
    ~AnalysisWindow() override;

    void showRanking();

    // Reports and hand-offs. They check the print right and that their grid
    // holds rows; the hand-offs then open the notices or the thanks letters
    // on the weak students or the ranking, and this window waits disabled
    // until that window closes.
    void exportWeakStudents() override;
    void exportWeakStudentsDraft() override;
    void noticeParents() override;
    void exportSubjects() override;
    void exportChart() override;
    void exportRanking();
    void thankStudents();

    void clearTopStudents() override;
    void clearRanking() { clearTopStudents(); }

    // The ranking the third tab shows; empty (no rows) when cleared.
    const analysis::RankingResult& shownRanking() const { return m_ranking; }

protected:
    analysis::WeakStudentsResult listWeakStudents(
        const analysis::WeakStudentsChoice& choice) override;
    analysis::SubjectsResult countSubjects(const analysis::SubjectsChoice& choice) override;
    analysis::AnalysisGrid* topStudentsGrid() const override { return rankingGrid; }

private:
    // Ranking, each named for its member.
    QComboBox* rankingBasisBox = nullptr;
    QComboBox* rankingCountBox = nullptr;
    QPushButton* showRankingButton = nullptr;
    QPushButton* exportRankingButton = nullptr;
    QPushButton* thanksLettersButton = nullptr;
    QLabel* rankingTitleLabel = nullptr;
    analysis::AnalysisGrid* rankingGrid = nullptr;

    analysis::RankingResult m_ranking;
};

} // namespace analysis
