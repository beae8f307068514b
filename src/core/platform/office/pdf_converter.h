#pragma once

// Converting documents to PDF with the office suite running headless: one
// start of the office suite for all the files, with a private profile in which
// macros are disabled, so that no document can run code.

#include "platform/office/conversion_time_limit.h"

#include <QString>
#include <QStringList>

namespace platform::office {

struct ConvertResult
{
    bool ok = false;
    QStringList pdfs; // "<outDir>/<name>.pdf" for each document, in order
    QString message; // what to tell the user when !ok
};

// The office suite's program ("soffice"), or empty when it is not installed.
QString officeProgram();

// Converts each .docx into "<outDir>/<its base name>.pdf". Succeeds only when
// every PDF was written; gives up after timeoutMs.
ConvertResult convertToPdf(
    const QStringList& documents, const QString& outDir, int timeoutMs = conversionTimeLimitMs());

// The same for another target: `target` is what the office suite's
// --convert-to takes ("pdf", "dotx:MS Word 2007 XML Template") and `extension`
// the extension of the files it writes. `pdfs` then lists those files.
ConvertResult convertDocuments(const QStringList& documents, const QString& outDir,
    const QString& target, const QString& extension, int timeoutMs = conversionTimeLimitMs());

} // namespace platform::office
