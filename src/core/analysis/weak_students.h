#pragma once

#include "core/analysis/analysis_common.h"
#include "core/analysis/grid_table.h"

#include <optional>

namespace analysis {

// The choices of the first tab: the students of a class (or section) at a
// weak grade or level in one subject or in any subject.
struct WeakStudentsChoice
{
    QString s_class;
    QString section; // "الكل" for every section
    QString subject; // "الكل" for every subject
    QString level; // a grade or level, or a union of them joined by " و "
    QStringList subjects; // the class's subjects, the subject columns in the all-subjects layout
};

struct WeakStudentsResult
{
    GridTable table;
    // Absent when the school's gender is neither "بنين" nor "بنات": the title
    // label then keeps what it showed.
    std::optional<QString> title;
};

// How one stage's scale words the listing: the stored words a level choice
// stands for, the title's heading for a boys' and a girls' school, and the
// header of the level column in the one-subject layout.
struct LevelWording
{
    QStringList (*levelsOf)(const QString& choice) = nullptr;
    QString boysHeading;
    QString girlsHeading;
    QString levelHeader;
};

class WeakStudents
{
public:
    // Checks the choices and lists the students weak on the intermediate and
    // secondary grade scale; a missing choice or a class without students
    // stops it with common::Error carrying the message to show. The view
    // right is the caller's to check first. Writes nothing.
    static WeakStudentsResult run(db::Session& session, const WeakStudentsChoice& choice,
        const common::Progress& progress = {});

    // The same listing on any scale.
    static WeakStudentsResult list(db::Session& session, const WeakStudentsChoice& choice,
        const LevelWording& wording, const common::Progress& progress = {});

    // The two-line title, or nullopt for a gender value other than the two.
    static std::optional<QString> title(const QString& periodLine, const QString& boyGirl,
        const WeakStudentsChoice& choice, const LevelWording& wording = gradeWording());

    // The grades a weakness level counts.
    static QStringList gradesOf(const QString& level);

    static const LevelWording& gradeWording();
};

} // namespace analysis
