// libFuzzer target: arbitrary bytes read as a Word template and filled as the
// letters fill it. An input that starts as a zip file is the package itself;
// any other input is the XML of the template's main part (and, after a NUL
// byte, of a header), put in a sound package so that the XML reader and the
// fill are reached without the package's checksums in the way.
//
// Every failure must be a FillError. A template that was read and filled
// must give a letter that reads again as a template: a letter the word
// processor could not open is a finding too.

#include "core/platform/docx/template_fill.h"
#include "core/platform/docx/zip_package.h"

#include <QBuffer>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using platform::docx::FillError;
using platform::docx::FillPicture;
using platform::docx::Output;
using platform::docx::Replacement;
using platform::docx::TemplateFill;
using platform::docx::TemplateLimits;

namespace {

const QByteArray kWordMl = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

QByteArray packageOf(const QByteArray& document, const QByteArray& header)
{
    QByteArray types
        = R"(<?xml version="1.0" encoding="UTF-8"?>)"
          R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
          R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
          R"(<Override PartName="/word/document.xml" ContentType=")"
        + kWordMl + R"(template.main+xml"/>)";
    if (!header.isNull())
        types += R"(<Override PartName="/word/header1.xml" ContentType=")" + kWordMl
            + R"(header+xml"/>)";
    types += "</Types>";
    platform::docx::ZipWriter zip;
    zip.addStored(QStringLiteral("[Content_Types].xml"), types);
    zip.addStored(QStringLiteral("word/document.xml"), document);
    if (!header.isNull())
        zip.addStored(QStringLiteral("word/header1.xml"), header);
    return zip.finish();
}

QByteArray logo()
{
    QImage image(24, 12, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QList<Replacement> replacements()
{
    static const QString weak
        = QStringLiteral("( الرياضيات / ضعيف ) <&> \"x\"\n\tسطر ").repeated(20);
    return { Replacement::text(QStringLiteral("%الاسم%"), QStringLiteral("محمد بن عبدالله")),
        Replacement::text(QStringLiteral("%الصف%"), QStringLiteral("%الاسم%")),
        Replacement::text(QStringLiteral("%مواد الضعف%"), weak),
        Replacement::picture(QStringLiteral("%الشعار%")),
        Replacement::text(QStringLiteral("%"), QString()) };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray bytes = input;
    if (!input.startsWith("PK")) {
        const qsizetype split = input.indexOf('\0');
        bytes = split < 0 ? packageOf(input, QByteArray())
                          : packageOf(input.left(split), input.mid(split + 1));
    }
    // Smaller limits than the program's keep each run short; the code paths
    // are the same.
    TemplateLimits limits;
    limits.fileBytes = 4 << 20;
    limits.entries = 200;
    limits.partBytes = 2 << 20;
    limits.packageBytes = 8 << 20;
    limits.tokenBytes = 1 << 20;
    limits.tags = 100000;
    limits.attributes = 200000;
    limits.letterBytes = 8 << 20;
    static const QByteArray picture = logo();

    QByteArray letter;
    try {
        const TemplateFill fill = TemplateFill::fromBytes(bytes, limits);
        fill.bodyText();
        fill.fill(replacements(), { picture, {} }, Output::Template);
        letter = fill.fill(replacements(), { picture, QSizeF(90, 45) });
    } catch (const FillError&) {
        return 0;
    }
    try {
        TemplateFill::fromBytes(letter).fill(replacements(), { picture, QSizeF(30, 15) });
    } catch (const FillError& error) {
        std::fprintf(stderr, "a letter does not read again: %s\n", qPrintable(error.message()));
        std::abort();
    }
    return 0;
}
