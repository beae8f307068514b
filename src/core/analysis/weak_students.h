#pragma once

#include "core/analysis/analysis_common.h"
#include "core/analysis/result_table.h"

#include <optional>

namespace analysis {

// The choices of the first tab: the students of a class (or section) at a
// weak grade or level in one subject or in any subject.
struct WeakStudentsChoice
{
    QString s_class;
    std::optional<QString> section; // no value for every section
    std::optional<QString> subject; // no value for every subject
    QStringList levels; // the grades or levels listed, as stored
    QStringList subjects; // the class's subjects, the subject columns in the all-subjects layout
};

struct WeakStudentsResult
{
    WeakStudentsChoice choice;
    // Serial, name, class, section, then a SubjectGrade column per subject of
    // the class, or (one subject) the Subject and the Grade found.
    ResultTable table;
    // Absent when the school's gender is neither "بنين" nor "بنات": the
    // window then keeps the title it showed.
    std::optional<QString> title;
};

// How one stage's scale words the listing: the title's heading for a boys'
// and a girls' school, and the header of the level column in the
// one-subject layout.
struct LevelWording
{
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

    // The choices of the weakness box, in list order: the grades each lists.
    static QList<QStringList> levelChoices();

    static const LevelWording& gradeWording();
};

// Whether a column of a weak-students list is one of the student's own:
// number, name, class, section.
bool isStudentColumn(Column kind);

// The weak subjects of listed student `row`: for each column past the
// student's own whose cell is not empty (a blank counts as filled),
// "( heading / cell ) ", one after another in column order. Empty for a row
// outside the table.
QString weakSubjects(const ResultTable& table, int row);

} // namespace analysis
