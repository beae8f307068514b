#pragma once

// What the analysis windows offer to pick once a class is picked: its
// sections and the subjects of its results, as the section and subject boxes
// list them. Each list starts with "الكل" when the query finds any row, then
// holds the distinct values in Arabic order, without the missing (NULL) ones;
// a class without rows gives an empty list. A database failure throws
// db::DbError.

#include <QString>
#include <QStringList>

namespace db {
class Session;
}

namespace analysis {

QStringList sectionChoices(db::Session& session, const QString& s_class);
QStringList subjectChoices(db::Session& session, const QString& s_class);

} // namespace analysis
