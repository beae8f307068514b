#pragma once

#include "core/analysis/analysis_common.h"
#include "core/analysis/result_table.h"

namespace analysis {

// The choices of the third tab.
struct RankingChoice
{
    QString s_class;
    std::optional<QString> section; // no value for every section
    QString basis; // "الترتيب على الصف" or "الترتيب على الفصل"
    QString howMany; // "الكل", "العشرة الأوائل", "الخمسة الأوائل", "الثلاثة الأوائل"
};

struct RankingResult
{
    RankingChoice choice;
    // Serial, name, class, section, the two ranks, the student's results at
    // each grade (ResultsAtGrade) and his overall grade, as stored on him.
    ResultTable table;
    QString title;
};

// Stores on each student of the class (or section) the ranks and the overall
// grade of his first result row and the number of his results at each grade,
// then lists the students by the chosen rank.
class Ranking
{
public:
    // Checks the choices, stores the students' fields and lists them; a
    // missing choice or a class without students stops it with common::Error
    // carrying the message to show. The view right is the caller's to check first.
    static RankingResult run(
        db::Session& session, const RankingChoice& choice, const common::Progress& progress = {});

    static QString title(const QString& periodLine, const RankingChoice& choice);
    // The limit of a how-many text: 10, 5, 3; 0 for "الكل"; -1 for any other text.
    static int limitOf(const QString& howMany);
    // The table's columns with no student listed.
    static ResultTable emptyTable();
};

} // namespace analysis
