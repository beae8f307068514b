#pragma once

#include "core/analysis/weak_students.h"

namespace analysis {

// The first analysis of a primary school: the students of a class (or
// section) whose result in one subject, or in any subject, stands at a chosen
// level of the primary scale or at any level of a union of levels. The grid
// and the title are laid out as for the weak students of the other stages,
// worded for levels.
class StudentsByLevel
{
public:
    // Checks the choices (class, section, subject, levels, in that order) and
    // lists the students; a missing choice or a class without students stops
    // it with common::Error carrying the message to show. The view right is
    // the caller's to check first. Writes nothing.
    static WeakStudentsResult run(db::Session& session, const WeakStudentsChoice& choice,
        const common::Progress& progress = {});

    // The five choices of the level box, in list order: the levels each
    // lists, in query order.
    static QList<QStringList> choices();

    static const LevelWording& wording();
};

} // namespace analysis
