#pragma once

#include "analysis/analysis_common.h"
#include "analysis/grid_table.h"

#include <optional>

namespace analysis {

// The choices of the first tab: the students of a class (or section) holding
// a weak grade in one subject or in any subject.
struct WeakStudentsChoice
{
    QString s_class;
    QString section; // "الكل" for every section
    QString subject; // "الكل" for every subject
    QString level; // "ضعيف", "مقبول" or "ضعيف و مقبول"
    QStringList subjects; // the class's subjects, the subject columns in the all-subjects layout
};

struct WeakStudentsResult
{
    GridTable table;
    // Absent when the school's gender is neither "بنين" nor "بنات": the title
    // label then stays empty.
    std::optional<QString> title;
};

class WeakStudents
{
public:
    // Checks the choices and lists the students; a missing choice or a class
    // without students stops it with common::Error carrying the message to
    // show. The view right is the caller's to check first. Writes nothing.
    static WeakStudentsResult run(db::Session& session, const WeakStudentsChoice& choice,
        const common::Progress& progress = {});

    // The two-line title, or nullopt for a gender value other than the two.
    static std::optional<QString> title(
        const QString& periodLine, const QString& boyGirl, const WeakStudentsChoice& choice);

    // The grades a weakness level counts.
    static QStringList gradesOf(const QString& level);
};

} // namespace analysis
