#pragma once

// What the analysis windows offer to pick once a class is picked: its
// sections and the subjects of its results, as the section and subject boxes
// list them. Each list starts with the choice of every one (no value) when
// the query finds any row, then holds the distinct values in Arabic order,
// without the missing (NULL) ones; a class without rows gives an empty list.
// A database failure throws db::DbError.

#include <QList>
#include <QString>

#include <optional>

namespace db {
class Session;
}

namespace analysis {

QList<std::optional<QString>> sectionChoices(db::Session& session, const QString& s_class);
QList<std::optional<QString>> subjectChoices(db::Session& session, const QString& s_class);

} // namespace analysis
