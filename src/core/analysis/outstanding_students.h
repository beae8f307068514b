#pragma once

#include "core/analysis/analysis_common.h"
#include "core/analysis/result_table.h"

namespace analysis {

// The choices of the third tab of a primary school.
struct OutstandingChoice
{
    QString s_class;
    std::optional<QString> section; // no value for every section
    // The number of the class's subjects: the subject list's entries after
    // "الكل", -1 when the list is empty (a class without results).
    int subjectCount = -1;
};

struct OutstandingResult
{
    OutstandingChoice choice;
    // Serial, name, class, section and the overall level.
    ResultTable table;
    QString title;
};

// Stores on each student of the class (or section) who has results this
// period the number of his results at "متفوق" (count_momtaz), then lists, by
// name, the students whose count equals the number of the class's subjects.
class OutstandingStudents
{
public:
    // Checks the choices, stores the counts in one transaction and lists the
    // students; a missing choice or a class without students stops it with
    // common::Error carrying the message to show, before anything is written.
    // The view right is the caller's to check first.
    //
    // A student without results this period keeps his stored count and is
    // never listed: a count left from an earlier period says nothing of this one.
    static OutstandingResult run(db::Session& session, const OutstandingChoice& choice,
        const common::Progress& progress = {});

    static QString title(const QString& periodLine, const OutstandingChoice& choice);
    // The table's columns with no student listed.
    static ResultTable emptyTable();
};

} // namespace analysis
