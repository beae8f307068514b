// Times the filling of 500 letters from one template with the school's logo:
// a notice of a page with a letterhead table, the logo twice (letterhead and
// header) and every placeholder a notice replaces, split over runs as a word
// processor leaves them. Conversion to PDF and printing are not included.

#include "core/letters/letter_run.h"
#include "core/platform/docx/document.h"
#include "core/platform/docx/template_fill.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Sets how many letters are filled; the target below of 100 ms for all of them leaves 0.2 ms a
// letter.
constexpr int letterCount = 500;

// Saves a plain green 240 by 120 image as GIF, and as PNG only when the GIF save fails; the result
// of the save is not checked.
QByteArray logo()
{
    QImage image(240, 120, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "GIF") || image.save(&buffer, "PNG");
    return bytes;
}

// All twelve get the same school text in lettersOf. Entries 0 to 3 fill column 0 of the letterhead
// and entries 4 to 7 fill column 2; the last four also appear by name in the signature table.
const QStringList kSchoolPlaceholders = { QStringLiteral("%الوزارة%"),
    QStringLiteral("%الإدارة العامة%"), QStringLiteral("%المدرسة%"), QStringLiteral("%القسم%"),
    QStringLiteral("%ministry%"), QStringLiteral("%GD%"), QStringLiteral("%sector%"),
    QStringLiteral("%management%"), QStringLiteral("%المدير%"), QStringLiteral("%مسمى المدير%"),
    QStringLiteral("%المرشد%"), QStringLiteral("%مسمى المرشد%") };

// A notice as a school would design it, written with the report writer.
QString writeTemplate(const QString& folder)
{
    using namespace platform::docx;
    Document document;
    // Only rows 0 to 3 are filled, and the logo goes in the middle cell of row 0, so row 4 stays
    // empty.
    Table head = document.addTable(5, 3);
    for (int row = 0; row < 4; ++row) {
        head.cell(row, 0).setText(kSchoolPlaceholders[row]);
        head.cell(row, 2).setText(kSchoolPlaceholders[4 + row]);
    }
    head.cell(0, 1).setText(QStringLiteral("%الشعار%"));
    document.addParagraph(QStringLiteral("إشعار تأخر دراسي"));
    Paragraph greeting = document.addParagraph();
    greeting.addText(
        QStringLiteral("المكرم ولي أمر الطالب: "), Font::all(QStringLiteral("Arial"), 14));
    // Splits the name placeholder over two runs with different fonts, so the fill has to match a
    // placeholder that crosses a run boundary.
    greeting.addText(QStringLiteral("%الا"), Font::all(QStringLiteral("Arial"), 16));
    greeting.addText(QStringLiteral("سم% بالصف %الصف% فصل %الفصل%"));
    // Twelve copies make the notice about a page long, and each copy holds two more placeholders
    // to replace.
    for (int i = 0; i < 12; ++i)
        document.addParagraph(QStringLiteral(
            "نفيدكم بأن ابنكم قد تأخر دراسيًا في الفترة %الفترة% من العام %العام% في المواد الآتية، "
            "ونأمل متابعته ومراجعة المدرسة في أقرب وقت ممكن."));
    document.addParagraph(QStringLiteral("المواد: %مواد الضعف%"));
    document.addParagraph(QStringLiteral("التاريخ: %التاريخ%"));
    Table signatures = document.addTable(2, 2);
    signatures.cell(0, 0).setText(QStringLiteral("%مسمى المرشد%"));
    signatures.cell(1, 0).setText(QStringLiteral("%المرشد%"));
    signatures.cell(0, 1).setText(QStringLiteral("%مسمى المدير%"));
    signatures.cell(1, 1).setText(QStringLiteral("%المدير%"));
    // A second logo placeholder means the picture is put in twice in each letter.
    document.addParagraph(QStringLiteral("%الشعار%"));
    const QString path = folder + QStringLiteral("/notice.docx");
    document.save(path);
    return path;
}

// Builds 20 replacements: 7 for the student, 12 for the school and the logo. For example, i = 9
// gives class 4 and the subjects text repeated 10 times, so letters differ in length.
QList<platform::docx::Replacement> lettersOf(int i)
{
    using platform::docx::Replacement;
    QList<Replacement> list = { Replacement::text(QStringLiteral("%الاسم%"),
                                    QStringLiteral("عبدالرحمن بن محمد بن عبدالله %1").arg(i)),
        Replacement::text(QStringLiteral("%الصف%"), QStringLiteral("الثالث المتوسط")),
        Replacement::text(QStringLiteral("%الفصل%"), QString::number(1 + i % 6)),
        Replacement::text(QStringLiteral("%العام%"), QStringLiteral("1446 هـ")),
        Replacement::text(QStringLiteral("%الفترة%"), QStringLiteral("الفترة الأولى")),
        Replacement::text(QStringLiteral("%التاريخ%"), QStringLiteral("07/05/1446")),
        Replacement::text(QStringLiteral("%مواد الضعف%"),
            QStringLiteral("( الرياضيات / ضعيف ) ( العلوم / مقبول ) ").repeated(1 + i % 10)) };
    for (const QString& placeholder : kSchoolPlaceholders)
        list << Replacement::text(placeholder, QStringLiteral("نص المدرسة"));
    list << letters::logoReplacement();
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = writeTemplate(folder.path());
    // The 90 by 45 size keeps the 2:1 shape of the 240 by 120 logo.
    const platform::docx::FillPicture picture { logo(), QSizeF(90, 45) };

    QElapsedTimer timer;
    timer.start();
    // Timed on its own, so reading and parsing the template once stays out of the per-letter
    // figure.
    const auto fill = platform::docx::TemplateFill::load(path);
    const qint64 loadNs = timer.nsecsElapsed();

    // The letters' values are made before the clock starts, as a window has
    // them at hand.
    std::vector<QList<platform::docx::Replacement>> values;
    // Built before the timer restarts, so only fill() is measured.
    for (int i = 0; i < letterCount; ++i)
        values.push_back(lettersOf(i));

    timer.restart();
    qint64 bytes = 0;
    for (int i = 0; i < letterCount; ++i)
        bytes += fill.fill(values[size_t(i)], picture).size();
    const qint64 fillNs = timer.nsecsElapsed();

    std::printf("template read:        %8.2f ms\n", loadNs / 1e6);
    std::printf("%d letters filled:   %8.2f ms (%.3f ms a letter, %.1f MB written)\n", letterCount,
        fillNs / 1e6, fillNs / 1e6 / letterCount, bytes / 1e6);
    // 100'000'000 ns is the 100 ms target; the program prints the verdict and still returns 0
    // either way.
    std::printf("target:               < 100 ms for %d letters: %s\n", letterCount,
        fillNs < 100'000'000 ? "met" : "NOT met");
    return 0;
}
