#pragma once

// Showing a filled letter or a stored template to the user as a new, unsaved
// document: the bytes are written as a Word template (.dotx) into the run's
// private folder and opened with the desktop's handler; the word processor
// opens a template as a new "Untitled" document, so a Save asks for a name
// and nothing the user keeps depends on the private folder.

#include "platform/office/show_document.h"

#include <QByteArray>

namespace platform::office {

// `templateBytes` is a package whose main part is a template
// (platform::docx::Output::Template, or a stored .dotx).
ShowResult showNewDocument(const QByteArray& templateBytes, const QString& baseName);

} // namespace platform::office
