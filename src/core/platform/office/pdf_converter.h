#pragma once

// Converting documents to PDF with the office suite running headless: one
// start of the office suite for all the files, with a private profile in which
// macros are disabled, so that no document can run code.

#include "core/platform/office/conversion_time_limit.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace platform::office {

struct ConvertResult
{
    bool ok = false;
    QStringList pdfs; // "<outDir>/<name>.pdf" for each document, in order
    QString message; // what to tell the user when !ok
};

// Told of each file the conversion has finished, while it goes on with the
// next ones: the document's index and the file written for it.
using ConvertedFile = std::function<void(int index, const QString& file)>;

// The office suite's program ("soffice"), or empty when it is not installed.
QString officeProgram();

// Converts each .docx into "<outDir>/<its base name>.pdf". Succeeds only when
// every PDF was written; gives up when the office has finished no document
// for timeoutMs. `converted`, when given, is told of each PDF as soon as it
// is finished, in the order of the documents: the caller may use it (and
// remove it) at once.
ConvertResult convertToPdf(const QStringList& documents, const QString& outDir,
    int timeoutMs = conversionTimeLimitMs(), const ConvertedFile& converted = {});

// The same for another target: `target` is what the office suite's
// --convert-to takes ("pdf", "dotx:MS Word 2007 XML Template") and `extension`
// the extension of the files it writes. `pdfs` then lists those files.
ConvertResult convertDocuments(const QStringList& documents, const QString& outDir,
    const QString& target, const QString& extension, int timeoutMs = conversionTimeLimitMs(),
    const ConvertedFile& converted = {});

} // namespace platform::office
