#pragma once

// Showing a document to the user: the document is written into the run's
// private folder and opened with the desktop's handler for .docx files (the
// office suite). This stands in for leaving a document open, unsaved, in the
// word processor.

#include <QString>

namespace platform::docx {
class Document;
}

namespace platform::office {

struct ShowResult
{
    bool ok = false;
    QString path; // the written file, when it was written
    QString message; // what to tell the user when !ok
};

// Writes the document as "<baseName>.docx" (or "<baseName> (2).docx" … when
// that name is taken) in documentsFolder() and opens it.
ShowResult showDocument(const platform::docx::Document& document, const QString& baseName);

// The private folder for this run's documents: made on first use, readable by
// the user only, removed when the program ends. Empty when it cannot be made.
QString documentsFolder();

// A free file name "<baseName>.<extension>" in the folder; characters a file
// name cannot hold are replaced.
QString uniqueFileName(const QString& folder, const QString& baseName, const QString& extension);

} // namespace platform::office
