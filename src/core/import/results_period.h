#pragma once

// The loaded period: student_results holds the results of one period, whose
// title is the settings' period (empty text: no period loaded).

#include "core/common/progress.h"

#include <QString>

namespace db {
class Session;
}

namespace imports {

QString loadedPeriod(const db::Session& session);
// Writes the title into the settings row.
void setLoadedPeriod(db::Session& session, const QString& title);

// Deletes every result, clears the period and resets the ranks and grade
// counts of every student (takder_aam and the rest of the student stay), in
// one transaction. `progress` counts the students.
void deletePeriod(db::Session& session, const common::Progress& progress = {});

} // namespace imports
