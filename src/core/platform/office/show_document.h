#pragma once

// Showing a document to the user, as the word processor shows a document it
// has just made: new and unsaved. The document is written as a Word template
// (.dotx) into the run's private folder and opened with the desktop's handler;
// the word processor opens a template as a new document ("Untitled"), so the
// user's Save asks for a name and a folder, and nothing the user keeps depends
// on the private folder, which goes when the program ends.

#include <QByteArray>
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

// Writes the document as "<baseName>.dotx" (or "<baseName> (2).dotx" … when
// that name is taken) in documentsFolder() and opens it. Every document the
// program makes is shown through here, its tables fitted to their columns
// first (Document::fitTables), which stays in the document.
ShowResult showDocument(platform::docx::Document& document, const QString& baseName);
// The same for a document already on disk (a filled letter, a template): a
// copy is shown, the file itself is left as it is.
ShowResult showDocument(const QString& documentPath, const QString& baseName);
// The same for a Word package held in memory (a filled letter).
ShowResult showDocumentBytes(const QByteArray& package, const QString& baseName);

// Turns the .docx or .dotx package at `path` into a template in place (the
// main part's content type is the only difference). Throws common::Error
// when the file is not a readable Word document.
void markAsTemplate(const QString& path);

// The private folder for this run's documents: made on first use, readable by
// the user only, removed when the program ends. Empty when it cannot be made.
QString documentsFolder();

// A free file name "<baseName>.<extension>" in the folder, as readable as the
// name allows: control and format characters (line breaks, direction marks,
// zero-width joiners) are left out, characters a file name cannot hold are
// replaced, and a name too long for the file system is cut between two
// letters and ends in "…". "<baseName> (2).<extension>" … when taken.
QString uniqueFileName(const QString& folder, const QString& baseName, const QString& extension);

} // namespace platform::office
