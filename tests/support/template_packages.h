#pragma once
// The fixed letter templates as the tests of the program folder's refresh
// use them: the real ones as the build packs them, the same zipped another
// way, and certificates a school designed itself.

#include "core/platform/docx/zip_package.h"
#include "support/tool_runs.h"

#include <QMap>

namespace testing {

// The real fixed template as the build packs it.
inline QByteArray stockTemplate(const QString& name)
{
    return bytesOf(QStringLiteral(FIXED_TEMPLATES_DIR "/") + name);
}

// A package with the parts of `package`, zipped in the reverse order of the
// build's, with `changed` parts put in or replaced: with no change, the
// program's own as an earlier build zipped it (other bytes, the same parts).
inline QByteArray repacked(const QByteArray& package, const QMap<QString, QByteArray>& changed = {})
{
    const auto read = platform::docx::ZipPackage::read(package);
    if (!read)
        return QByteArray();
    QMap<QString, QByteArray> parts = changed;
    for (const auto& entry : read->entries()) {
        if (!parts.contains(entry.name))
            parts.insert(entry.name, read->content(entry).value_or(QByteArray()));
    }
    platform::docx::ZipWriter zip;
    const QStringList names = parts.keys();
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        zip.addStored(*name, parts.value(*name));
    return zip.finish();
}

// A certificate of enrolment the school designed itself, with its own words.
inline QByteArray schoolsCertificate(const QByteArray& words = "شهادة المدرسة")
{
    return repacked(stockTemplate(QStringLiteral("taareef.dotx")),
        { { QStringLiteral("word/document.xml"),
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
            "main\"><w:body><w:p><w:r><w:t>"
                + words + "</w:t></w:r></w:p></w:body></w:document>" } });
}

} // namespace testing
