// The follow-up sheet as a document: built from a layout and a list of
// students, saved, and read back from its file.

#include "core/common/error.h"
#include "core/platform/docx/column_fit.h"
#include "core/platform/office/pdf_converter.h"
#include "core/services/follow_up_sheet.h"
#include "services/sheet_reader.h"
#include "support/docx_readback.h"
#include "support/pdf_words.h"
#include "support/render_dir.h"

#include <QFont>
#include <QFontMetricsF>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace services;
using platform::docx::Orientation;
using testing::ReadSheet;

namespace {

const QStringList kThreeStudents
    = { QStringLiteral("أحمد علي"), QStringLiteral("بدر سالم"), QStringLiteral("خالد فهد") };

FollowUpLayout homeworkAndAbsence()
{
    FollowUpLayout layout;
    layout.sections = { { QStringLiteral("الواجبات"), 4 }, { QStringLiteral("الغياب"), 2 } };
    layout.fontSize = 10;
    layout.subject = QStringLiteral("الرياضيات");
    layout.className = QStringLiteral("الأول متوسط");
    layout.section = QStringLiteral("أ");
    return layout;
}

// The sections the window offers, as a teacher lays them out: two of them
// one box wide.
FollowUpLayout naturalSections(double fontSize, Orientation orientation)
{
    FollowUpLayout layout = homeworkAndAbsence();
    layout.sections = { { QStringLiteral("المشاركة"), 6 }, { QStringLiteral("الواجبات"), 6 },
        { QStringLiteral("الغياب"), 5 }, { QStringLiteral("اختبار الفترة"), 1 },
        { QStringLiteral("المجموع"), 1 } };
    layout.fontSize = fontSize;
    layout.orientation = orientation;
    return layout;
}

// Two sections of many boxes beside six of one, as a teacher who follows
// many lessons lays the sheet out.
FollowUpLayout manyBoxes(int each, double fontSize, Orientation orientation)
{
    FollowUpLayout layout = naturalSections(fontSize, orientation);
    layout.sections = { { QStringLiteral("المشاركة"), each }, { QStringLiteral("الواجبات"), each },
        { QStringLiteral("الغياب"), 1 }, { QStringLiteral("اختبار الفترة"), 1 },
        { QStringLiteral("المجموع"), 1 }, { QStringLiteral("اختبار قصير"), 1 },
        { QStringLiteral("المشروع"), 1 }, { QStringLiteral("السلوك"), 1 } };
    return layout;
}

// The sheet's Arabic is Arial's, which the word processor, like Qt, draws in
// the face the system stands in for it. Lengths in points at a size.
QFontMetricsF arialMetrics()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(1000);
    font.setHintingPreference(QFont::PreferNoHinting);
    return QFontMetricsF(font);
}

double wordWidth(const QString& text, double size)
{
    return arialMetrics().horizontalAdvance(text) * size / 1000;
}

// From the top of Arial's highest letter to the foot of its lowest, at 1 point.
double letterHeight()
{
    const QFontMetricsF metrics = arialMetrics();
    return (metrics.ascent() + metrics.descent()) / 1000;
}

// A cell's side margin in points: its own, else the sheet's.
double sideMargin(const testing::SheetCell& cell, const char* side)
{
    const pugi::xml_node own = cell.node.child("w:tcPr").child("w:tcMar").child(side);
    return own ? own.attribute("w:w").as_int() / 20.0 : platform::docx::kDefaultCellSideMargin;
}

// The size a cell's Arabic text is printed at: its first run's, else the sheet's.
double sizeOf(const testing::SheetCell& cell, double inherited)
{
    const pugi::xml_node size = cell.node.select_node(".//w:r/w:rPr/w:szCs").node();
    return size ? size.attribute("w:val").as_int() / 2.0 : inherited;
}

// How many pictures each page of a PDF holds, by pdfimages.
QList<int> picturesByPage(const QString& pdf)
{
    QProcess pdfimages;
    pdfimages.start(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf });
    if (!pdfimages.waitForFinished(30000))
        return {};
    QList<int> counts;
    const QStringList lines = QString::fromUtf8(pdfimages.readAllStandardOutput()).split(u'\n');
    for (const QString& line : lines.mid(2)) {
        const int page = line.simplified().section(QLatin1Char(' '), 0, 0).toInt();
        if (page < 1)
            continue;
        while (counts.size() < page)
            counts << 0;
        // A picture with a soft mask (its transparency) is listed twice.
        if (line.simplified().section(QLatin1Char(' '), 2, 2) == QLatin1String("image"))
            ++counts[page - 1];
    }
    return counts;
}

// Students' full names as a school's list holds them, each too long for one
// line of its column.
QStringList fullNames(int count)
{
    const QStringList given { QStringLiteral("عبدالرحمن"), QStringLiteral("محمد"),
        QStringLiteral("عبدالله"), QStringLiteral("فيصل"), QStringLiteral("سلطان"),
        QStringLiteral("تركي"), QStringLiteral("ناصر"), QStringLiteral("عبدالعزيز"),
        QStringLiteral("سعد") };
    const QStringList fathers { QStringLiteral("إبراهيم"), QStringLiteral("عبدالكريم"),
        QStringLiteral("سليمان"), QStringLiteral("عبدالمحسن"), QStringLiteral("حمد"),
        QStringLiteral("منصور"), QStringLiteral("عبداللطيف") };
    const QStringList families { QStringLiteral("القحطاني"), QStringLiteral("العتيبي"),
        QStringLiteral("الشمري"), QStringLiteral("الدوسري"), QStringLiteral("الحربي"),
        QStringLiteral("المطيري"), QStringLiteral("الزهراني"), QStringLiteral("الغامدي") };
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringList { given.at(i % given.size()), QStringLiteral("بن"),
            fathers.at(i % fathers.size()), QStringLiteral("بن"), given.at((i + 4) % given.size()),
            families.at(i % families.size()) }
                     .join(QLatin1Char(' '));
    return names;
}

// Whether the sheet's pages cannot be looked at: the office suite, pdftotext
// or pdfimages is not installed. The test is then skipped, or failed on CI,
// which installs them with the test packages.
bool pageToolsMissing()
{
    if (!platform::office::officeProgram().isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        return false;
    const char* missing = "the office suite, pdftotext or pdfimages is not installed";
    if (!qEnvironmentVariableIsEmpty("CI"))
        QTest::qFail(missing, __FILE__, __LINE__);
    else
        QTest::qSkip(missing, __FILE__, __LINE__);
    return true;
}

// A word is known by its letters: pdftotext gives a ligature's letters in
// the order the font names them.
QString lettersOf(QString word)
{
    std::sort(word.begin(), word.end());
    return word;
}

} // namespace

class TestFollowUpSheet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The sheet as the window shows it, read back.
    std::unique_ptr<ReadSheet> saveAndRead(platform::docx::Document&& document)
    {
        const QString path = m_dir.filePath(QStringLiteral("sheet.docx"));
        testing::saveAsShown(document, path);
        return std::make_unique<ReadSheet>(path);
    }

    // The sheet at `docx` turned into a PDF by the office suite, kept as
    // <name>.pdf in RENDER_DIR when it names a folder; empty when it could
    // not be turned.
    QString pdfOf(const QString& docx, const QString& name)
    {
        const auto converted = platform::office::convertToPdf({ docx }, m_dir.path());
        if (!converted.ok) {
            qWarning("%s", qPrintable(converted.message));
            return {};
        }
        if (const QString dir = testing::renderDir(); !dir.isEmpty()) {
            const QString kept = QDir(dir).filePath(name + QStringLiteral(".pdf"));
            QFile::remove(kept);
            QFile::copy(converted.pdfs.first(), kept);
        }
        return converted.pdfs.first();
    }

private Q_SLOTS:
    void threeStudentsTwoSections()
    {
        const auto sheet = saveAndRead(buildFollowUpSheet(homeworkAndAbsence(), kThreeStudents));
        QCOMPARE(sheet->tableCount(), 1);
        QCOMPARE(int(sheet->rows.size()), 4);
        QCOMPARE(int(sheet->columnWidths.size()), 8);
        QVERIFY(sheet->rightToLeft);

        QCOMPARE(sheet->rowTexts(0), (QStringList { "م", "الاسم", "الواجبات", "الغياب" }));
        std::vector<int> spans;
        for (const auto& cell : sheet->rows[0])
            spans.push_back(cell.span);
        QCOMPARE(spans, (std::vector<int> { 1, 1, 4, 2 }));
        for (int r = 1; r <= 3; ++r) {
            QCOMPARE(int(sheet->rows[size_t(r)].size()), 8);
            QCOMPARE(sheet->at(r, 0).text(), QString::number(r));
            QCOMPARE(sheet->at(r, 1).text(), kThreeStudents.at(r - 1));
            for (int c = 2; c < 8; ++c)
                QCOMPARE(sheet->at(r, c).text(), QString());
        }
    }

    // A name stored over several lines takes one line of its row.
    void nameStoredOverLinesIsOneLine()
    {
        const auto sheet = saveAndRead(buildFollowUpSheet(
            homeworkAndAbsence(), { QStringLiteral("سعد\nبن\r\nعلي"), kThreeStudents.at(0) }));
        QCOMPARE(sheet->at(1, 1).text(), QStringLiteral("سعد بن علي"));
        QCOMPARE(sheet->at(2, 1).text(), kThreeStudents.at(0));
    }

    void bordersAndShading()
    {
        const auto sheet = saveAndRead(buildFollowUpSheet(homeworkAndAbsence(), kThreeStudents));
        const QString dbl = QStringLiteral("double");
        for (const auto& cell : sheet->rows[0]) {
            QCOMPARE(cell.shading(), QStringLiteral("E6E6E6"));
            QCOMPARE(sheet->border(cell, "top"), dbl);
            QCOMPARE(sheet->border(cell, "bottom"), dbl);
        }
        for (int r = 1; r <= 3; ++r) {
            for (int c = 0; c < 8; ++c)
                QCOMPARE(sheet->at(r, c).shading(), QString());
            // The ordinal and name columns are framed on both sides.
            for (int c : { 0, 1 }) {
                QCOMPARE(sheet->border(sheet->at(r, c), "left"), dbl);
                QCOMPARE(sheet->border(sheet->at(r, c), "right"), dbl);
            }
            // Each section closes with a double line on its last (leftmost) column.
            for (int c = 2; c < 8; ++c)
                QCOMPARE(sheet->border(sheet->at(r, c), "left") == dbl, c == 5 || c == 7);
            QCOMPARE(sheet->border(sheet->at(r, 4), "bottom") == dbl, r == 3);
        }
        // The merged headers keep the section's closing line.
        QCOMPARE(sheet->border(sheet->at(0, 2), "left"), dbl);
        QCOMPARE(sheet->border(sheet->at(0, 6), "left"), dbl);
    }

    void widthsShareTheTextWidth_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("portrait") << int(Orientation::Portrait) << false;
        QTest::newRow("landscape") << int(Orientation::Landscape) << true;
    }

    void widthsShareTheTextWidth()
    {
        QFETCH(int, orientation);
        QFETCH(bool, landscape);
        FollowUpLayout layout = homeworkAndAbsence();
        layout.orientation = Orientation(orientation);
        platform::docx::Document document = buildFollowUpSheet(layout, kThreeStudents);
        QCOMPARE(document.leftMargin(), 36.0);
        QCOMPARE(document.rightMargin(), 36.0);
        QCOMPARE(document.topMargin(), 36.0);
        QCOMPARE(document.bottomMargin(), 36.0);
        const auto sheet = saveAndRead(std::move(document));
        QCOMPARE(sheet->landscape(), landscape);

        const double textWidth = document.textWidth() * 20; // twips
        double total = 0;
        for (int w : sheet->columnWidths)
            total += w;
        QVERIFY(qAbs(total - textWidth) <= 8);
        QVERIFY(qAbs(sheet->columnWidths[0] - textWidth * 0.05) <= 1);
        QVERIFY(qAbs(sheet->columnWidths[1] - textWidth * 0.20) <= 1);
        for (size_t c = 2; c < 8; ++c)
            QVERIFY(qAbs(sheet->columnWidths[c] - textWidth * 0.75 / 6) <= 1);
    }

    void headingAndFont_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("heading");
        QTest::newRow("subject") << "الرياضيات"
                                 << "المادة : الرياضيات      الصف : الأول متوسط  أ";
        QTest::newRow("no subject") << ""
                                    << "المادة :       الصف : الأول متوسط  أ";
    }

    void headingAndFont()
    {
        QFETCH(QString, subject);
        QFETCH(QString, heading);
        FollowUpLayout layout = homeworkAndAbsence();
        layout.subject = subject;
        layout.fontSize = 14;
        const QString path = m_dir.filePath(QStringLiteral("heading.docx"));
        testing::saveAsShown(buildFollowUpSheet(layout, kThreeStudents), path);
        const ReadSheet sheet(path);
        QCOMPARE(sheet.paragraphTexts().mid(0, 2), (QStringList { QString(), heading }));
        // The heading stands above the table.
        QCOMPARE(QByteArray(sheet.table.previous_sibling().name()), QByteArray("w:p"));

        pugi::xml_document styles;
        const QByteArray xml
            = platform::docx::readPart(path, QStringLiteral("word/styles.xml")).value_or("");
        styles.load_buffer(xml.constData(), size_t(xml.size()));
        const pugi::xml_node rPr = styles.select_node("//w:rPrDefault/w:rPr").node();
        QCOMPARE(QByteArray(rPr.child("w:rFonts").attribute("w:cs").value()), QByteArray("Arial"));
        QCOMPARE(rPr.child("w:szCs").attribute("w:val").as_int(), 28);
    }

    void tenSectionsOfTwoCells()
    {
        FollowUpLayout layout = homeworkAndAbsence();
        layout.sections.clear();
        QStringList names;
        for (int k = 1; k <= 10; ++k) {
            names << QStringLiteral("قسم %1").arg(k);
            layout.sections.append({ names.last(), 2 });
        }
        const auto sheet = saveAndRead(buildFollowUpSheet(layout, kThreeStudents));
        QCOMPARE(int(sheet->columnWidths.size()), 22);
        QCOMPARE(sheet->rowTexts(0), (QStringList { "م", "الاسم" } + names));
        for (int c = 2; c < 22; ++c)
            QCOMPARE(sheet->border(sheet->at(1, c), "left") == "double", c % 2 == 1);
    }

    void sectionOfOneCell()
    {
        FollowUpLayout layout = homeworkAndAbsence();
        layout.sections = { { QStringLiteral("المشاركة"), 1 }, { QStringLiteral("المجموع"), 3 } };
        const auto sheet = saveAndRead(buildFollowUpSheet(layout, kThreeStudents));
        QCOMPARE(sheet->rowTexts(0), (QStringList { "م", "الاسم", "المشاركة", "المجموع" }));
        QCOMPARE(sheet->rows[0][2].span, 1);
        QCOMPARE(sheet->rows[0][3].span, 3);
    }

    void sectionsWithoutCellsAreRefused_data()
    {
        QTest::addColumn<QList<int>>("cells");
        QTest::newRow("one section of 0") << QList<int> { 3, 0 };
        QTest::newRow("all of 0") << QList<int> { 0, 0 };
        QTest::newRow("no section") << QList<int> {};
    }

    void sectionsWithoutCellsAreRefused()
    {
        QFETCH(QList<int>, cells);
        FollowUpLayout layout = homeworkAndAbsence();
        layout.sections.clear();
        for (int c : cells)
            layout.sections.append({ QStringLiteral("الغياب"), c });
        QVERIFY_THROWS_EXCEPTION(common::Error, buildFollowUpSheet(layout, kThreeStudents));
    }

    void progressCountsTheStudents()
    {
        QList<std::pair<int, int>> calls;
        buildFollowUpSheet(homeworkAndAbsence(), kThreeStudents, [&calls](int done, int total) {
            calls.append({ done, total });
        });
        QCOMPARE(calls, (QList<std::pair<int, int>> { { 1, 3 }, { 2, 3 }, { 3, 3 } }));
    }

    // The layouts a teacher picks, at the sizes the window offers: every
    // heading whole and at least 6 points; a heading too long for its boxes
    // across runs up its cell, at the sheet's size unless its boxes are too
    // narrow for a line of that size; boxes of one width read alike; the
    // boxes keep the widths the layout gives them.
    void headingsReadAtEveryLayout_data()
    {
        QTest::addColumn<int>("each");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("size");
        const struct
        {
            const char* name;
            int each;
            bool landscape;
        } layouts[] = { { "usual, portrait", 0, false }, { "usual, landscape", 0, true },
            { "30 boxes, portrait", 12, false }, { "40 boxes, portrait", 17, false },
            { "30 boxes, landscape", 12, true }, { "60 boxes, landscape", 27, true } };
        for (const auto& layout : layouts)
            for (const int size : { 8, 12, 16 })
                QTest::addRow("%s, %d pt", layout.name, size)
                    << layout.each << layout.landscape << size;
    }

    void headingsReadAtEveryLayout()
    {
        QFETCH(int, each);
        QFETCH(bool, landscape);
        QFETCH(int, size);
        const Orientation orientation = landscape ? Orientation::Landscape : Orientation::Portrait;
        const FollowUpLayout layout
            = each == 0 ? naturalSections(size, orientation) : manyBoxes(each, size, orientation);
        const auto sheet = saveAndRead(buildFollowUpSheet(layout, kThreeStudents));

        QStringList headings { QStringLiteral("م"), QStringLiteral("الاسم") };
        for (const FollowUpSection& section : layout.sections)
            headings << section.name;
        QCOMPARE(sheet->rowHeadings(0), headings);
        const int boxes = int(sheet->columnWidths.size()) - 2;
        for (int c = 3; c < boxes + 2; ++c)
            QVERIFY(qAbs(sheet->columnWidths[size_t(c)] - sheet->columnWidths[2]) <= 1);

        QMap<int, QStringList> kindsByWidth; // how the headings over boxes of one width read
        int column = 0;
        for (const testing::SheetCell& cell : sheet->rows[0]) {
            double width = 0; // points
            for (int c = column; c < column + cell.span; ++c)
                width += sheet->columnWidths[size_t(c)] / 20.0;
            column += cell.span;
            const double room = width - sideMargin(cell, "w:left") - sideMargin(cell, "w:right");
            double printed = 0;
            QString kind;
            if (const pugi::xml_node picture = cell.turnedPicture()) {
                const pugi::xml_node extent = picture.child("wp:extent");
                const double across = extent.attribute("cx").as_llong() / 12700.0;
                const double length = extent.attribute("cy").as_llong() / 12700.0;
                printed = across / letterHeight();
                QVERIFY2(across <= room + 0.05, qPrintable(cell.heading()));
                QVERIFY2(length >= wordWidth(cell.heading(), printed), qPrintable(cell.heading()));
                // Set smaller only where the boxes leave no room for a line
                // of the sheet's size.
                QVERIFY2(printed >= size - 0.5 || letterHeight() * size > width - 2,
                    qPrintable(cell.heading()));
                kind = QStringLiteral("turned at %1").arg(qRound(printed * 2));
            } else {
                printed = sizeOf(cell, size);
                for (const QString& word : cell.heading().split(QLatin1Char(' ')))
                    QVERIFY2(wordWidth(word, printed) <= room,
                        qPrintable(
                            QStringLiteral("«%1» at %2 in %3").arg(word).arg(printed).arg(room)));
                QCOMPARE(printed, double(size));
                kind = QStringLiteral("across at %1").arg(qRound(printed * 2));
            }
            QVERIFY2(printed >= platform::docx::kLeastColumnFontSize - 0.05,
                qPrintable(QStringLiteral("%1 at %2").arg(cell.heading()).arg(printed)));
            kindsByWidth[qRound(width * 20)] << kind;
        }
        for (const QStringList& kinds : kindsByWidth)
            QCOMPARE(kinds.count(kinds.first()), kinds.size());
    }

    // A sheet longer than a page repeats its heading row on every page, the
    // turned headings with it.
    void headingRowOnEveryPage_data()
    {
        QTest::addColumn<int>("each");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("size");
        QTest::newRow("usual, portrait, 12 pt") << 0 << false << 12;
        QTest::newRow("30 boxes, portrait, 8 pt") << 12 << false << 8;
        QTest::newRow("usual, landscape, 8 pt") << 0 << true << 8;
        QTest::newRow("60 boxes, landscape, 12 pt") << 27 << true << 12;
    }

    void headingRowOnEveryPage()
    {
        QFETCH(int, each);
        QFETCH(bool, landscape);
        QFETCH(int, size);
        const Orientation orientation = landscape ? Orientation::Landscape : Orientation::Portrait;
        const FollowUpLayout layout
            = each == 0 ? naturalSections(size, orientation) : manyBoxes(each, size, orientation);
        QStringList students;
        for (int i = 1; i <= 60; ++i)
            students << QStringLiteral("طالب رقم %1").arg(i);
        const QString name = QStringLiteral("pages-%1")
                                 .arg(QString::fromLatin1(QTest::currentDataTag())
                                          .replace(QLatin1Char(' '), QLatin1Char('-'))
                                          .remove(QLatin1Char(',')));
        const QString path = m_dir.filePath(name + QStringLiteral(".docx"));
        testing::saveAsShown(buildFollowUpSheet(layout, students), path);
        const testing::ReadSheet sheet(path);
        QVERIFY(sheet.rows[0].front().node.parent().child("w:trPr").child("w:tblHeader"));

        if (pageToolsMissing())
            return;
        const QString pdf = pdfOf(path, name);
        const QList<testing::PageWords> pages = testing::pdfWords(pdf);
        QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));

        QStringList across;
        int turned = 0;
        for (const testing::SheetCell& cell : sheet.rows[0]) {
            if (cell.turnedPicture())
                ++turned;
            else
                across << cell.heading().split(QLatin1Char(' '));
        }
        const QList<int> pictures = picturesByPage(pdf);
        for (int page = 0; page < pages.size(); ++page) {
            QStringList printed;
            for (const auto& [word, top] : pages.at(page))
                printed << lettersOf(word);
            for (const QString& word : across)
                QVERIFY2(printed.contains(lettersOf(word)),
                    qPrintable(QStringLiteral("page %1: %2").arg(page + 1).arg(word)));
            QCOMPARE(pictures.value(page), turned);
        }
    }

    // No student's row breaks across two pages: each name stands whole on
    // the page of its number, however many lines it takes. A long section
    // name runs up its cell and makes the heading row, repeated on every
    // page, tall.
    void rowsStayWholeAcrossPages_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("size");
        QTest::newRow("portrait, 12 pt") << false << 12;
        QTest::newRow("portrait, 16 pt") << false << 16;
        QTest::newRow("landscape, 12 pt") << true << 12;
    }

    void rowsStayWholeAcrossPages()
    {
        QFETCH(bool, landscape);
        QFETCH(int, size);
        FollowUpLayout layout
            = naturalSections(size, landscape ? Orientation::Landscape : Orientation::Portrait);
        layout.sections[3].name = QStringLiteral("اختبار منتصف الفصل الدراسي");
        const QStringList students = fullNames(45);
        const QString name
            = QStringLiteral("rows-%1").arg(QString::fromLatin1(QTest::currentDataTag())
                                                .replace(QLatin1Char(' '), QLatin1Char('-'))
                                                .remove(QLatin1Char(',')));
        const QString path = m_dir.filePath(name + QStringLiteral(".docx"));
        testing::saveAsShown(buildFollowUpSheet(layout, students), path);

        if (pageToolsMissing())
            return;
        const QString pdf = pdfOf(path, name);
        const QList<testing::PageWords> pages = testing::pdfWords(pdf);
        QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));

        // The words of the names each page prints, and those it would print
        // were each name on the page of its number.
        QSet<QString> nameWords;
        for (const QString& student : students)
            for (const QString& word : student.split(QLatin1Char(' ')))
                nameWords << lettersOf(word);
        static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
        int numbered = 0;
        for (int page = 0; page < pages.size(); ++page) {
            QStringList printed;
            QStringList expected;
            for (auto [word, top] : pages.at(page)) {
                if (number.match(word).hasMatch()) {
                    // Digits are drawn from the first: the words' order turned them.
                    std::reverse(word.begin(), word.end());
                    const int row = word.toInt();
                    QVERIFY2(row >= 1 && row <= students.size(), qPrintable(word));
                    ++numbered;
                    for (const QString& part : students.at(row - 1).split(QLatin1Char(' ')))
                        expected << lettersOf(part);
                } else if (nameWords.contains(lettersOf(word))) {
                    printed << lettersOf(word);
                }
            }
            printed.sort();
            expected.sort();
            QVERIFY2(printed == expected,
                qPrintable(QStringLiteral("page %1 prints %2 words of names, its numbers' names "
                                          "hold %3")
                               .arg(page + 1)
                               .arg(printed.size())
                               .arg(expected.size())));
        }
        QCOMPARE(numbered, students.size());
    }

    // Boxes narrower than a handwritten mark are refused, saying how many
    // the paper holds.
    void boxesTooNarrowToWriteInAreRefused_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QString>("message");
        QTest::newRow("43 portrait") << false << 43 << QString();
        QTest::newRow("44 portrait")
            << false << 44
            << QStringLiteral("خانات السجل أضيق من أن يُكتب فيها : عددها 44 خانة، ولا يتسع الورق "
                              "العمودي لأكثر من 43 خانة.\nاختر إتجاه الورق ( أفقي ) فيتسع لـ 64 "
                              "خانة، أو قلل عدد الخانات.");
        QTest::newRow("64 landscape") << true << 64 << QString();
        QTest::newRow("65 landscape")
            << true << 65
            << QStringLiteral("خانات السجل أضيق من أن يُكتب فيها : عددها 65 خانة، ولا يتسع الورق "
                              "الأفقي لأكثر من 64 خانة.\nقلل عدد الخانات.");
    }

    void boxesTooNarrowToWriteInAreRefused()
    {
        QFETCH(bool, landscape);
        QFETCH(int, boxes);
        QFETCH(QString, message);
        FollowUpLayout layout = homeworkAndAbsence();
        layout.orientation = landscape ? Orientation::Landscape : Orientation::Portrait;
        layout.sections
            = { { QStringLiteral("المشاركة"), boxes - 1 }, { QStringLiteral("المجموع"), 1 } };
        QCOMPARE(narrowBoxesMessage(layout), message);
        if (!message.isEmpty()) {
            QVERIFY(followUpBoxWidth(layout) < kLeastBoxWidth);
            try {
                buildFollowUpSheet(layout, kThreeStudents);
                QFAIL("built a sheet too narrow to write in");
            } catch (const common::Error& error) {
                QCOMPARE(error.message(), message);
            }
            return;
        }
        const auto sheet = saveAndRead(buildFollowUpSheet(layout, kThreeStudents));
        QCOMPARE(int(sheet->columnWidths.size()), boxes + 2);
        QVERIFY(sheet->columnWidths.back() / 20.0 >= kLeastBoxWidth - 0.05);
    }

    // The picture of a sheet, for a person to look at.
    void convertsToPdf()
    {
        const QString path = m_dir.filePath(QStringLiteral("متابعة.docx"));
        FollowUpLayout layout = homeworkAndAbsence();
        layout.orientation = Orientation::Landscape;
        testing::saveAsShown(buildFollowUpSheet(layout, kThreeStudents), path);
        QVERIFY(!pdfOf(path, QStringLiteral("follow-up-sheet")).isEmpty());
    }
};

QTEST_MAIN(TestFollowUpSheet)
#include "tst_follow_up_sheet.moc"
