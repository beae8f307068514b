#pragma once

// What the spreadsheet imports share: the error that carries the text to
// show, and the key that matches text the way the database's "=" does.

#include "core/common/error.h"

#include <QString>

#include <string>
#include <string_view>

namespace platform::sheet {
class Sheet;
}

namespace imports {

// What an import says when a box holds no cell address or column letter.
inline const QString kWrongCode = QStringLiteral("ربما كتبت رمز خطأ");
// What an import says when no document has been chosen.
inline const QString kNoDocument = QStringLiteral("لم تقم بتحديد أي مستند إكسل");

// An import that stops before it changes anything; message() is the Arabic
// text for the user.
class ImportError : public common::Error
{
public:
    using common::Error::Error;
};

// Text columns compare with NOCASE: Latin letters without regard to case,
// everything else exactly. Keys of in-memory lookups are folded the same way
// so that they find what the database's "=" would find.
QString matchKey(const QString& text);
// The same key for UTF-8 text, made into `key`: every byte of a longer
// character stays as it is.
void matchKey(std::string_view utf8, std::string& key);

// The text of the cell at a column letter and a row number (the cell "C5"
// for "C" and 5). Throws SheetError for a column that is no column letter.
QString cellText(const platform::sheet::Sheet& sheet, const QString& column, int row);

} // namespace imports
