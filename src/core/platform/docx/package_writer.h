#pragma once

// Writing a Document's package (.docx): the content types, the relations,
// the main part with its page set-up, the styles holding the default font
// and paragraph format, the settings and the pictures, zipped at the
// program's one fixed time. It writes from the document as it stands and
// changes nothing of it, so one document may be written by several threads
// at once.

#include "core/common/error.h"

#include <QString>

namespace platform::docx {

namespace detail {
struct DocumentData;
}

// Raised when a document cannot be written (folder missing, no right to write,
// disk full).
class DocxError : public common::Error
{
public:
    using common::Error::Error;
};

// Throws DocxError when the file cannot be written.
void writePackage(const detail::DocumentData& data, const QString& path);

} // namespace platform::docx
