// Times filling a template whose placeholders all share one run of text, as a
// template does where a whole page was typed without a change of format,
// against the same placeholders in paragraphs of their own. The time should
// grow in step with the number of placeholders in both.
//
//   bench_placeholders_in_one_run [largest count, default 100000]
//
// Past 120,000 placeholders in paragraphs of their own the template holds
// more tags than a template may, and is refused.

#include "core/platform/docx/template_fill.h"
#include "core/platform/docx/zip_package.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

const QString kName = QStringLiteral("%الاسم%");

QByteArray templateBytes(int count, bool oneRun)
{
    QByteArray body;
    const QByteArray placeholder = kName.toUtf8();
    if (oneRun) {
        body = R"(<w:p><w:r><w:t xml:space="preserve">)";
        for (int i = 0; i < count; ++i)
            body += placeholder + ' ';
        body += "</w:t></w:r></w:p>";
    } else {
        for (int i = 0; i < count; ++i)
            body += R"(<w:p><w:r><w:t xml:space="preserve">)" + placeholder + " </w:t></w:r></w:p>";
    }
    platform::docx::ZipWriter zip;
    zip.addStored(QStringLiteral("[Content_Types].xml"),
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"/></Types>)");
    zip.addStored(QStringLiteral("_rels/.rels"),
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)");
    zip.addStored(QStringLiteral("word/document.xml"),
        R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)"
            + body + "</w:body></w:document>");
    return zip.finish();
}

struct Figures
{
    double readMs = 0;
    double firstFillMs = 0; // the template prepared for the list, then filled
    double nextFillMs = 0; // filled again with other values
    qsizetype letterBytes = 0;
};

Figures measure(int count, bool oneRun)
{
    using platform::docx::Replacement;
    const QByteArray bytes = templateBytes(count, oneRun);
    Figures figures;
    QElapsedTimer timer;
    timer.start();
    const auto fill = platform::docx::TemplateFill::fromBytes(bytes);
    figures.readMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    fill.fill({ Replacement::text(kName, QStringLiteral("محمد أحمد")) });
    figures.firstFillMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    figures.letterBytes
        = fill.fill({ Replacement::text(kName, QStringLiteral("عبدالله بن سعد")) }).size();
    figures.nextFillMs = timer.nsecsElapsed() / 1e6;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int largest = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    std::printf("%-12s %-22s %10s %14s %14s %12s\n", "placeholders", "where", "read ms",
        "first fill ms", "next fill ms", "letter MB");
    double oneRunAt100k = -1;
    for (int count = 25000; count <= largest; count *= 2) {
        for (bool oneRun : { true, false }) {
            Figures f;
            try {
                f = measure(count, oneRun);
            } catch (const platform::docx::FillError& error) {
                std::printf("%-12d %-22s refused: %s\n", count,
                    oneRun ? "one run" : "a paragraph each", qPrintable(error.message()));
                continue;
            }
            std::printf("%-12d %-22s %10.1f %14.1f %14.1f %12.1f\n", count,
                oneRun ? "one run" : "a paragraph each", f.readMs, f.firstFillMs, f.nextFillMs,
                f.letterBytes / 1e6);
            if (oneRun && count == 100000)
                oneRunAt100k = f.readMs + f.firstFillMs;
        }
    }
    if (oneRunAt100k >= 0)
        std::printf("target: 100000 placeholders in one run read and filled in < 1000 ms: %.1f ms, "
                    "%s\n",
            oneRunAt100k, oneRunAt100k < 1000 ? "met" : "NOT met");
    return 0;
}
