#pragma once

// Reading back what was written, for checks: the text of word/document.xml
// (empty when the file is not a readable .docx), any part by its name in the
// package ("word/media/image1.png"), nothing when absent, and the names of
// the package's parts.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::docx {

QString readDocumentXml(const QString& path);
std::optional<QByteArray> readPart(const QString& path, const QString& partName);
QStringList partNames(const QString& path);

} // namespace platform::docx
