#pragma once

#include "core/analysis/analysis_common.h"
#include "core/analysis/grid_table.h"

namespace analysis {

// The choices of the third tab.
struct RankingChoice
{
    QString s_class;
    QString section; // "الكل" for every section
    QString basis; // "الترتيب على الصف" or "الترتيب على الفصل"
    QString howMany; // "الكل", "العشرة الأوائل", "الخمسة الأوائل", "الثلاثة الأوائل"
};

struct RankingResult
{
    GridTable table;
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
    static GridTable emptyTable();
};

} // namespace analysis
