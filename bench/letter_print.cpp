// Times a print run of letters as a letter window makes it: the letters of
// the ticked students made from one template with the school's logo,
// converted to PDF by the office suite and sent to a print server of the
// benchmark's own (a private cupsd with a file queue, no root needed). It
// prints when the progress bar moved, the longest time it stood still and
// how many times the office suite was started.
//
//   bench_letter_print [letters] [listed]     (100 of 100 by default)

#include "../tests/support/private_cups.h"
#include "core/letters/letter_run.h"
#include "core/platform/docx/document.h"
#include "core/platform/office/pdf_converter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

QByteArray logo()
{
    QImage image(240, 120, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A letter to parents of a page: a letterhead with the logo, a greeting with
// the student's name and class, a few paragraphs and the signatures.
QString writeTemplate(const QString& folder)
{
    using namespace platform::docx;
    Document document;
    Table head = document.addTable(3, 3);
    head.cell(0, 0).setText(QStringLiteral("%الوزارة%"));
    head.cell(1, 0).setText(QStringLiteral("%المدرسة%"));
    head.cell(0, 1).setText(QStringLiteral("%الشعار%"));
    head.cell(0, 2).setText(QStringLiteral("%ministry%"));
    document.addParagraph(QStringLiteral("المكرم ولي أمر الطالب: %الاسم% بالصف %الصف%"));
    for (int i = 0; i < 8; ++i)
        document.addParagraph(QStringLiteral(
            "نحيطكم علمًا بأن ابنكم يحتاج إلى متابعتكم في دروسه، ونأمل التواصل مع المدرسة في "
            "أقرب وقت ممكن لما فيه مصلحته."));
    document.addParagraph(QStringLiteral("%المدير%"));
    const QString path = folder + QStringLiteral("/letter.docx");
    document.save(path);
    return path;
}

// The office suite as the program finds it, counting its starts: a script
// named soffice, first in PATH, in a folder laid out as the office's own
// (its share/ beside it), that notes each start and runs the real one.
bool countOfficeStarts(const QString& folder, const QString& count)
{
    const QString real = platform::office::officeProgram();
    if (real.isEmpty())
        return false;
    const QDir root(folder);
    root.mkpath(QStringLiteral("program"));
    const QString share
        = QFileInfo(QFileInfo(real).canonicalFilePath()).dir().filePath(QStringLiteral("../share"));
    QFile::link(QFileInfo(share).canonicalFilePath(), root.filePath(QStringLiteral("share")));
    QFile script(root.filePath(QStringLiteral("program/soffice")));
    if (!script.open(QIODevice::WriteOnly))
        return false;
    script.write("#!/bin/sh\necho started >> '" + QFile::encodeName(count) + "'\nexec '"
        + QFile::encodeName(real) + "' \"$@\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    qputenv("PATH",
        QFile::encodeName(root.filePath(QStringLiteral("program"))) + ':' + qgetenv("PATH"));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int letterCount = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const int listed = argc > 2 ? std::max(letterCount, atoi(argv[2])) : letterCount;

    testing::PrivateCups cups;
    QString error;
    if (!cups.start(&error)) {
        std::fprintf(stderr, "no print server: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir folder;
    const QString starts = folder.filePath(QStringLiteral("office-starts"));
    if (!countOfficeStarts(folder.filePath(QStringLiteral("office")), starts)) {
        std::fprintf(stderr, "soffice is missing\n");
        return 1;
    }

    // The ticked students spread over the list.
    QList<letters::TickedStudent> students;
    for (int i = 0; i < letterCount; ++i) {
        const int row = int(qint64(i) * listed / letterCount);
        students.append(
            { row, QStringLiteral("الطالب رقم %1").arg(row + 1), QString::number(row) });
    }
    const letters::LetterContent content = [](const letters::TickedStudent& student) {
        using platform::docx::Replacement;
        return std::optional<QList<Replacement>>({
            Replacement::text(QStringLiteral("%الاسم%"), student.name),
            Replacement::text(QStringLiteral("%الصف%"), QStringLiteral("الثاني المتوسط")),
            Replacement::text(QStringLiteral("%الوزارة%"), QStringLiteral("وزارة التعليم")),
            Replacement::text(QStringLiteral("%المدرسة%"), QStringLiteral("متوسطة الريان")),
            Replacement::text(
                QStringLiteral("%ministry%"), QStringLiteral("Ministry of Education")),
            Replacement::text(QStringLiteral("%المدير%"), QStringLiteral("عبدالرحمن الشهري")),
            letters::logoReplacement(),
        });
    };

    const QString templatePath = writeTemplate(folder.path());
    bool allSent = true;
    // The first print of a program's run also makes the office's private
    // profile; a later one finds it made.
    for (const char* run : { "first print (new office profile)", "a later print" }) {
        QFile::remove(starts);
        const int jobsBefore = int(cups.jobTitles().size());
        QElapsedTimer clock;
        clock.start();
        letters::LetterRun job({ templatePath, { logo(), QSizeF(90, 45) }, content,
            QStringLiteral("لم يعد الطالب موجودًا"), {} });
        std::vector<std::pair<qint64, int>> steps; // (ms, bar value)
        const letters::PrintOutcome outcome = job.print(
            students, listed, [&](int done, int) { steps.emplace_back(clock.elapsed(), done); });
        const qint64 total = clock.elapsed();

        qint64 longest = 0;
        qint64 longestFrom = 0;
        qint64 previous = 0;
        for (const auto& step : steps) {
            if (step.first - previous > longest) {
                longest = step.first - previous;
                longestFrom = previous;
            }
            previous = step.first;
        }
        if (total - previous > longest) {
            longest = total - previous;
            longestFrom = previous;
        }
        QFile count(starts);
        count.open(QIODevice::ReadOnly);
        const int officeStarts = int(count.readAll().count('\n'));
        allSent = allSent && outcome.sent == letterCount;

        std::printf("%s\n", run);
        std::printf("  letters:                %d of %d listed (%d sent, %d jobs taken)\n",
            letterCount, listed, outcome.sent, int(cups.jobTitles().size()) - jobsBefore);
        std::printf("  whole run:              %8lld ms\n", qlonglong(total));
        std::printf("  office starts:          %8d\n", officeStarts);
        std::printf("  progress steps:         %8d (bar from 0 to %d)\n", int(steps.size()),
            steps.empty() ? 0 : steps.back().second);
        std::printf("  bar stood still at most %8lld ms (from %lld ms on)\n", qlonglong(longest),
            qlonglong(longestFrom));
    }
    return allSent ? 0 : 1;
}
