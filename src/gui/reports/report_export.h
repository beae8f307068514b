#pragma once

// What every report export does around building its document: the print
// right and the check for data before anything is built, and showing the
// finished document to the user.

#include <QString>

namespace db {
class Session;
}
namespace platform::docx {
class Document;
}

namespace reports {

inline const QString kNoData = QStringLiteral("لا يوجد بيانات");

// The print right (Right_14), then a grid that holds more than its header
// row. Says why and returns false when the export may not go on.
bool exportAllowed(db::Session& session, int gridRows);

// Writes the document into the run's private folder and opens it in the
// office suite; a document that cannot be written or opened is reported to
// the user, and false returned.
bool showReport(const platform::docx::Document& document, const QString& baseName);

} // namespace reports
