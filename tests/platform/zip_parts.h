#pragma once

// Writes a zip package part by part, for workbooks no writer library makes:
// prefixed namespaces, parts out of order, damaged or hostile content.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTest>

#include <zip.h>

namespace testing {

using Parts = QList<QPair<QByteArray, QByteArray>>;

inline void writePackage(const QString& path, const Parts& parts)
{
    int error = 0;
    zip_t* archive
        = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(archive);
    for (const auto& [name, content] : parts) {
        zip_source_t* source = zip_source_buffer(archive, content.constData(), content.size(), 0);
        QVERIFY(source);
        QVERIFY(zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) >= 0);
    }
    QCOMPARE(zip_close(archive), 0);
}

// The namespaces of a workbook's parts.
inline const QByteArray mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const QByteArray relNs
    = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline const QByteArray pkgNs = "http://schemas.openxmlformats.org/package/2006/relationships";

} // namespace testing
