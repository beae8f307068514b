// The reports of the primary analysis, built from grids as the primary
// analysis window fills them and read back from their saved documents.

#include "core/reports/primary_reports.h"
#include "core/reports/report_letterhead.h"
#include "core/reports/word_report.h"
#include "support/docx_readback.h"
#include "support/pdf_words.h"

#include "core/platform/docx/document.h"
#include "core/platform/office/pdf_converter.h"
#include "support/render_dir.h"
#include "support/result_text.h"
#include "support/whole_words.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <pugixml.hpp>

using namespace reports;
using platform::docx::Document;

namespace {

// The logo file under the TEST_FIXTURES directory that the build defines; schoolSettings sets it
// as the letterhead logo.
const QString kLogo = QStringLiteral(TEST_FIXTURES "/logo-96x48.gif");
// Two lines joined by \r\n, as the analysis window writes titles. draftGathersEachStudentsSubjects
// expects the second line as a paragraph of its own.
const QString kLevelsTitle = QStringLiteral(
    "الفترة الأولى للعام الدراسي 1446\r\nالطلاب الحاصلين على مستوى ( غير مجتاز ) في مادة ( "
    "الكل ) في الصف ( الرابع ) الفصل ( الكل )");
const QString kSubjectsTitle = QStringLiteral(
    "الفترة الأولى للعام الدراسي 1446\r\nمواد الضعف و التفوق في الصف ( الرابع ) الفصل ( 1 )");
// A single line joined by " - " instead of \r\n. The tests expect it to fit the page, so the chart
// keeps its full 350 points of height.
const QString kChartTitle = QStringLiteral(
    "الفترة الأولى للعام الدراسي 1446 - مواد الضعف و التفوق في الصف ( الرابع ) الفصل ( 1 )");
// The chart's title in aggregate form, too long for one line of the page.
const QString kLongChartTitle = QStringLiteral(
    "الفصل الدراسي الأول للعام الدراسي 1446 - مواد الضعف و التفوق في الصف ( الخامس الابتدائي ) "
    "الفصل ( الكل ) مستوى الضعف ( غير مجتاز ) و مستوى التفوق ( متفوق ) للبنين - مدرسة الأمل");
// Its second line is the text pdfHoldsTheTitleOnOnePage looks for in the PDF.
const QString kOutstandingTitle
    = QStringLiteral("الفترة الأولى للعام الدراسي 1446\r\nطلاب الصف ( الرابع ) الفصل ( الكل ) "
                     "الحاصلين على مستوى متفوق في جميع المواد");

// Eight subjects. levelsGrid takes the first `subjects` of them and subjectsGrid indexes them by
// row, so neither may ask for more than eight.
const QStringList kSubjects { QStringLiteral("لغتي"), QStringLiteral("الرياضيات"),
    QStringLiteral("العلوم"), QStringLiteral("الدراسات الإسلامية"),
    QStringLiteral("اللغة الإنجليزية"), QStringLiteral("التربية الفنية"),
    QStringLiteral("التربية البدنية"), QStringLiteral("المهارات الرقمية") };

// The subjects of the upper primary classes' timetable.
const QStringList kUpperPrimarySubjects { QStringLiteral("القرآن الكريم"),
    QStringLiteral("الدراسات الإسلامية"), QStringLiteral("لغتي"), QStringLiteral("الرياضيات"),
    QStringLiteral("العلوم"), QStringLiteral("اللغة الإنجليزية"),
    QStringLiteral("الدراسات الاجتماعية"), QStringLiteral("المهارات الرقمية"),
    QStringLiteral("التربية الفنية"), QStringLiteral("التربية البدنية والدفاع عن النفس"),
    QStringLiteral("المهارات الحياتية والأسرية") };

// The settings as a school fills them in: Arabic lines, reference labels, a logo.
app::SchoolSettings schoolSettings()
{
    app::SchoolSettings s;
    // A 12 point body font; chartPictureGivesUpTheTitlesExtraLines bounds a title line's height
    // from this size.
    s.bodyFont = { QStringLiteral("Amiri"), app::FontSize(12) };
    s.thirdColumn = app::ThirdColumn::ReferenceLabels;
    s.logoWidth = app::Points(80);
    s.logoHeight = app::Points(60);
    s.logoFile = kLogo;
    const QStringList arabic { QStringLiteral("المملكة العربية السعودية"),
        QStringLiteral("وزارة التعليم"), QStringLiteral("الإدارة العامة للتعليم"),
        QStringLiteral("المدرسة الابتدائية الأولى"), QStringLiteral("التوجيه الطلابي") };
    // Five letterhead lines, the first at 14 points and the rest at 10. pdfHoldsTheTitleOnOnePage
    // looks for the first line's text.
    for (int i = 0; i < 5; ++i)
        s.arabicLines[size_t(i)]
            = { arabic.at(i), { QStringLiteral("Amiri"), app::FontSize(i == 0 ? 14 : 10) } };
    // The titles and names the signature checks read back, both from the saved document and from
    // the PDF text.
    s.counsellorTitle = QStringLiteral("الموجه الطلابي");
    s.counsellorName = QStringLiteral("خالد سعد");
    s.principalTitle = QStringLiteral("مدير المدرسة");
    s.principalName = QStringLiteral("محمد علي");
    return s;
}

const QStringList kStudentColumns { QStringLiteral("م"), QStringLiteral("الاسم"),
    QStringLiteral("الصف"), QStringLiteral("الفصل") };

// The students-by-level grid of all subjects: a level word where the
// student's result is at the chosen level, else nothing.
testing::TextGrid levelsGrid(int subjects, int students)
{
    testing::TextGrid grid;
    // The header has 4 + subjects columns, so levelsGrid(8, 3) is twelve columns wide, matching
    // the twelve percents of its layouts row.
    grid.rows << kStudentColumns + kSubjects.mid(0, subjects);
    // The class alternates between 2 and 1 as i % 2 + 1.
    for (int i = 1; i <= students; ++i) {
        QStringList row { QString::number(i), QStringLiteral("طالب رقم %1").arg(i),
            QStringLiteral("الرابع"), QString::number(i % 2 + 1) };
        // A cell holds the level word when s + i is a multiple of 3. Student 1 gets it in subjects
        // 2 and 5, and student 2 in subjects 1, 4 and 7, so the rows differ in which cells are
        // filled.
        for (int s = 0; s < subjects; ++s)
            row << ((s + i) % 3 ? QString() : QStringLiteral("غير مجتاز"));
        grid.rows << row;
    }
    return grid;
}

testing::TextGrid oneSubjectGrid(int students)
{
    testing::TextGrid grid;
    // Six columns, with every student in the same subject and at the same level; the one-subject
    // report adds a seventh.
    grid.rows << kStudentColumns
            + QStringList { QStringLiteral("المادة"), QStringLiteral("المستوى") };
    for (int i = 1; i <= students; ++i)
        grid.rows << QStringList { QString::number(i), QStringLiteral("طالب رقم %1").arg(i),
            QStringLiteral("الرابع"), QStringLiteral("1"), QStringLiteral("الرياضيات"),
            QStringLiteral("متمكن") };
    return grid;
}

testing::TextGrid subjectsGrid(PrimarySubjectsMode mode, int subjects)
{
    testing::TextGrid grid;
    QStringList header { QStringLiteral("م"), QStringLiteral("المادة"),
        QStringLiteral("عدد الطلاب") };
    // Aggregate measures two levels and PerLevel four, each followed by a percentage column. That
    // gives 3 + 2 × 2 = 7 columns, or 3 + 4 × 2 = 11.
    const QStringList measured = mode == PrimarySubjectsMode::Aggregate
        ? QStringList { QStringLiteral("الضعف"), QStringLiteral("التفوق") }
        : QStringList { QStringLiteral("غير مجتاز"), QStringLiteral("متمكن"),
              QStringLiteral("متقدم"), QStringLiteral("متفوق") };
    for (const QString& name : measured)
        header << name << QStringLiteral("نسبة");
    grid.rows << header;
    for (int s = 0; s < subjects; ++s) {
        QStringList row { QString::number(s + 1), kSubjects.at(s), QStringLiteral("30") };
        // Counts are s + m, and percentages are (s + m) × 10 / 3 to three significant digits. For
        // subject 0 and measure 1 this gives "1" and "3.33 %".
        for (int m = 0; m < measured.size(); ++m)
            row << QString::number(s + m)
                << QStringLiteral("%1 %").arg((s + m) * 10 / 3.0, 0, 'g', 3);
        grid.rows << row;
    }
    return grid;
}

// The subjects grid of the intermediate stage, each of its five grades apart.
testing::TextGrid gradesGrid(int subjects)
{
    testing::TextGrid grid;
    QStringList header { QStringLiteral("م"), QStringLiteral("المادة"),
        QStringLiteral("عدد الطلاب") };
    // Five grades, each with a count and a percentage column, so the grid is 3 + 10 = 13 columns
    // wide.
    for (const QString& grade : { QStringLiteral("ضعيف"), QStringLiteral("مقبول"),
             QStringLiteral("جيد"), QStringLiteral("جيد جدًا"), QStringLiteral("ممتاز") })
        header << grade << QStringLiteral("نسبة");
    grid.rows << header;
    for (int s = 1; s <= subjects; ++s) {
        // Subject names are numbered rather than taken from kSubjects, so any row count can be
        // built, unlike subjectsGrid's limit of eight.
        QStringList row { QString::number(s), QStringLiteral("مادة %1").arg(s),
            QStringLiteral("30") };
        for (int g = 0; g < 5; ++g)
            row << QString::number(g + 1)
                << QStringLiteral("%1 %").arg((g + 1) * 10 / 3.0, 0, 'g', 3);
        grid.rows << row;
    }
    return grid;
}

testing::TextGrid outstandingGrid(int students)
{
    testing::TextGrid grid;
    grid.rows << kStudentColumns + QStringList { QStringLiteral("المستوى العام") };
    for (int i = 1; i <= students; ++i)
        grid.rows << QStringList { QString::number(i), QStringLiteral("طالب متفوق %1").arg(i),
            QStringLiteral("الرابع"), QString::number(i % 2 + 1),
            QStringLiteral("متفوق في جميع المواد") };
    return grid;
}

QImage sampleChart()
{
    // 1100 by 500 pixels, with eight bars standing on y = 450 and bar i 20 × (i + 1) pixels high.
    // The tests expect it shown at the letterhead's width and at most 350 points high.
    QImage chart(1100, 500, QImage::Format_RGB32);
    chart.fill(Qt::white);
    QPainter painter(&chart);
    for (int i = 0; i < 8; ++i)
        painter.fillRect(80 + i * 120, 450 - 40 * (i + 1) / 2, 60, 40 * (i + 1) / 2, Qt::darkBlue);
    return chart;
}

using testing::textOf;

// A report saved and read back from its document.xml.
using Saved = testing::Opened;

using testing::cellOf;
using testing::columnWidths;
using testing::rowsOf;
using testing::shaded;

double sum(const QList<double>& values)
{
    // Starting from 0.0 keeps the sum in double.
    return std::accumulate(values.begin(), values.end(), 0.0);
}

// Tables whose every line is removed: the table's own and every cell's.
bool withoutLines(pugi::xml_node table)
{
    for (const char* edge :
        { "w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV" }) {
        // Each of the six table-level edges must be present with w:val "nil"; a missing edge reads
        // as an empty value and fails.
        if (std::string_view(
                table.child("w:tblPr").child("w:tblBorders").child(edge).attribute("w:val").value())
            != "nil")
            return false;
    }
    // No cell may carry a single line on any of its borders.
    return !table.select_node(".//w:tcBorders/*[@w:val='single']");
}

// Whether the node (a paragraph, or every paragraph in it) is kept with what follows.
bool keptWithNext(pugi::xml_node node)
{
    std::vector<pugi::xml_node> paragraphs;
    // A paragraph counts itself; a row or a cell counts only the paragraphs inside it.
    if (std::string_view(node.name()) == "w:p")
        paragraphs.push_back(node);
    for (pugi::xpath_node p : node.select_nodes(".//w:p"))
        paragraphs.push_back(p.node());
    // With no paragraphs the result is false. A keepNext without w:val counts as on, and only "0"
    // turns it off.
    return !paragraphs.empty()
        && std::all_of(paragraphs.begin(), paragraphs.end(), [](pugi::xml_node p) {
               const pugi::xml_node keep = p.child("w:pPr").child("w:keepNext");
               return keep && std::string_view(keep.attribute("w:val").as_string("1")) != "0";
           });
}

bool rowMarked(pugi::xml_node tr, const char* mark)
{
    // Only the presence of the mark is checked, not its value.
    return bool(tr.child("w:trPr").child(mark));
}

} // namespace

// Builds primary reports, saves each as the program would show it, and checks either the read-back
// XML or the text of the converted PDF.
class TestPrimaryReports : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Saves the report as the program shows it (also into RENDER_DIR, to be
    // looked at) and reads it back.
    std::unique_ptr<Saved> save(Document& document, const QString& name)
    {
        const QString path = m_dir.filePath(name + QStringLiteral(".docx"));
        testing::saveAsShown(document, path);
        // When a render directory is given, a second copy is saved there under the same name; the
        // read-back always comes from the temporary directory's copy.
        if (const QString dir = testing::renderDir(); !dir.isEmpty())
            document.save(QDir(dir).filePath(name + QStringLiteral(".docx")));
        return testing::readBack(path);
    }
    std::unique_ptr<Saved> save(Document&& document, const QString& name)
    {
        // Lets a report built inside the call expression be passed straight in.
        return save(document, name);
    }

    // The text of each page of each document, converted to PDF together.
    QList<QStringList> pdfPages(const QStringList& documents)
    {
        // Converts all the documents in one call. On failure the empty result makes the caller's
        // comparison of counts fail.
        const platform::office::ConvertResult converted
            = platform::office::convertToPdf(documents, m_dir.path());
        if (!converted.ok)
            return {};
        QList<QStringList> pages;
        for (const QString& pdf : converted.pdfs) {
            // pdftotext ends every page with a form feed.
            QStringList texts = pdfText(pdf).split(QChar(u'\f'));
            // The split leaves an empty piece after the last form feed: "a\fb\f" gives "a", "b"
            // and "".
            texts.removeLast();
            pages << texts;
        }
        return pages;
    }

    // The first page (from 0) whose text holds `text`; -1 when none does.
    static int pageOf(const QStringList& pages, const QString& text)
    {
        for (int i = 0; i < pages.size(); ++i)
            if (pages.at(i).contains(text))
                return i;
        return -1;
    }

    // Runs pdftotext over the PDF of a saved report; empty when it cannot.
    QString pdfText(const QString& pdf)
    {
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
        // Gives up after 30 seconds and returns empty text, as it also does when the program
        // cannot run.
        if (!pdftotext.waitForFinished(30000))
            return {};
        // The "-" argument sends the text to standard output, which is all that is read.
        QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        // Drop the direction marks pdftotext puts around right-to-left runs.
        text.remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]")));
        return text;
    }

private slots:
    void layouts_data();
    void layouts();
    void oneSubjectAddsTheNotesColumn();
    void draftGathersEachStudentsSubjects();
    void chartReportIsTheLetterheadsWidth();
    void chartPictureGivesUpTheTitlesExtraLines_data();
    void chartPictureGivesUpTheTitlesExtraLines();
    // QTest pairs a _data slot with its test by name, so this slot still feeds
    // pdfHoldsTheTitleOnOnePage, which is declared further down.
    void pdfHoldsTheTitleOnOnePage_data();
    void chartStaysOnOnePageAtEveryBodySize_data();
    void chartStaysOnOnePageAtEveryBodySize();
    void pdfHoldsTheTitleOnOnePage();
    void pdfKeepsTheSignaturesWithTheTable_data();
    void pdfKeepsTheSignaturesWithTheTable();
    void pdfRepeatsTheHeaderRowAndKeepsRowsWhole();
    void wordsStayWhole_data();
    void wordsStayWhole();
};

void TestPrimaryReports::layouts_data()
{
    // report picks the builder in layouts(). rows counts the table's grid rows, header included.
    // percents gives each column's share of the letterhead width.
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QList<double>>("percents");
    QTest::addColumn<int>("signatureColumns");

    // The subject columns share the 60 per cent left after the four student columns' 40: eight
    // subjects take 7.5 each, three take 20 each.
    QTest::newRow("students by level, eight subjects")
        << "levels-8" << 4 << true
        << QList<double> { 5, 20, 10, 5, 7.5, 7.5, 7.5, 7.5, 7.5, 7.5, 7.5, 7.5 } << 3;
    QTest::newRow("students by level, three subjects")
        << "levels-3" << 3 << true << QList<double> { 5, 20, 10, 5, 20, 20, 20 } << 3;
    // One student: the header plus one data row.
    QTest::newRow("students by level, one student")
        << "levels-1" << 2 << true << QList<double> { 5, 20, 10, 5, 20, 20, 20 } << 3;
    // Seven shares for a six-column grid, the last share being the added notes column; together
    // they sum to 100.
    QTest::newRow("students by level, one subject")
        << "levels-one" << 3 << false << QList<double> { 7, 25, 15, 10, 15, 10, 18 } << 2;
    // The draft keeps the four student columns and gives the 60 per cent to its one gathered
    // column.
    QTest::newRow("draft") << "draft" << 4 << true << QList<double> { 5, 20, 10, 5, 60 } << 3;
    QTest::newRow("subjects, aggregate")
        << "subjects-aggregate" << 5 << false << QList<double> { 5, 20, 15, 15, 15, 15, 15 } << 2;
    // The shares sum as 5 + 18.5 + 9 × 8.5 = 100.
    QTest::newRow("subjects, per level")
        << "subjects-level" << 5 << true
        << QList<double> { 5, 18.5, 8.5, 8.5, 8.5, 8.5, 8.5, 8.5, 8.5, 8.5, 8.5 } << 3;
    QTest::newRow("outstanding students")
        << "outstanding" << 4 << false << QList<double> { 5, 35, 15, 15, 30 } << 2;
}

void TestPrimaryReports::layouts()
{
    QFETCH(QString, report);
    QFETCH(int, rows);
    QFETCH(bool, landscape);
    QFETCH(QList<double>, percents);
    QFETCH(int, signatureColumns);

    const app::SchoolSettings settings = schoolSettings();
    QList<QPair<int, int>> steps;
    // Records each progress call so the last one can be checked against the row count.
    const auto progress = [&](int value, int maximum) { steps << qMakePair(value, maximum); };
    // Picks the report by the data row's name; any other name builds the outstanding-students
    // report.
    Document document = [&] {
        if (report == "levels-8")
            return studentsByLevelReport(settings, levelsGrid(8, 3), kLevelsTitle, true, progress);
        if (report == "levels-3")
            return studentsByLevelReport(settings, levelsGrid(3, 2), kLevelsTitle, true, progress);
        if (report == "levels-1")
            return studentsByLevelReport(settings, levelsGrid(3, 1), kLevelsTitle, true, progress);
        if (report == "levels-one")
            return studentsByLevelReport(
                settings, oneSubjectGrid(2), kLevelsTitle, false, progress);
        if (report == "draft")
            return studentsByLevelDraftReport(settings, levelsGrid(8, 3), kLevelsTitle, progress);
        if (report == "subjects-aggregate")
            return primarySubjectsReport(settings, subjectsGrid(PrimarySubjectsMode::Aggregate, 4),
                kSubjectsTitle, PrimarySubjectsMode::Aggregate, progress);
        if (report == "subjects-level")
            return primarySubjectsReport(settings, subjectsGrid(PrimarySubjectsMode::PerLevel, 4),
                kSubjectsTitle, PrimarySubjectsMode::PerLevel, progress);
        return outstandingStudentsReport(settings, outstandingGrid(3), kOutstandingTitle, progress);
    }();
    const auto saved = save(document, report);

    QCOMPARE(saved->landscape, landscape);
    QCOMPARE(int(saved->tables.size()), 2);

    // The table is as wide as the letterhead, each column its share of it.
    const double letterhead = sum(columnWidths(saved->tables.at(0)));
    const pugi::xml_node table = saved->tables.at(1);
    const QList<double> widths = columnWidths(table);
    QCOMPARE(widths.size(), percents.size());
    for (int c = 0; c < widths.size(); ++c)
        QVERIFY2(qAbs(widths.at(c) - letterhead * percents.at(c) / 100) <= 0.05,
            qPrintable(QStringLiteral("column %1: %2").arg(c).arg(widths.at(c))));
    // The total may miss by up to 0.3, leaving room for each column's rounding to add up.
    QVERIFY(qAbs(sum(widths) - letterhead) < 0.3);

    // One table row per grid row, then the signatures' row; only the header
    // row and the first column shaded.
    QCOMPARE(int(rowsOf(table).size()), rows + 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < widths.size(); ++c)
            QCOMPARE(shaded(cellOf(table, r, c)), r == 0 || c == 0);
    QVERIFY(!saved->tables.at(0).select_node(".//w:shd"));
    // The last progress step reports every row done, for example (4, 4) for levels-8.
    QCOMPARE(steps.last(), qMakePair(rows, rows));

    // Across pages: the header row is repeated on each and no row breaks; the
    // last grid row goes with the signatures' row, so the signatures never
    // stand alone on a page.
    const std::vector<pugi::xml_node> tableRows = rowsOf(table);
    // The loop includes the signatures' row at index rows. It too may not split or act as a
    // header, and only the row before it, index rows − 1, is kept with the next.
    for (size_t r = 0; r < tableRows.size(); ++r) {
        QCOMPARE(rowMarked(tableRows[r], "w:tblHeader"), r == 0);
        QVERIFY(rowMarked(tableRows[r], "w:cantSplit"));
        QCOMPARE(keptWithNext(tableRows[r]), int(r) == rows - 1);
    }

    // The signatures' row: one cell across the table, unshaded, whose only
    // line is the one above it; an empty line, then the signature table.
    const pugi::xml_node closing = testing::signatureRowOf(table);
    QCOMPARE(testing::countOf(closing, "w:tc"), 1);
    const pugi::xml_node closingCell = closing.child("w:tc");
    // The closing cell spans every column of the table.
    QCOMPARE(closingCell.child("w:tcPr").child("w:gridSpan").attribute("w:val").as_int(),
        int(widths.size()));
    QVERIFY(!closing.select_node(".//w:shd"));
    for (const char* edge : { "w:left", "w:bottom", "w:right" })
        QCOMPARE(std::string_view(closingCell.child("w:tcPr")
                                      .child("w:tcBorders")
                                      .child(edge)
                                      .attribute("w:val")
                                      .value()),
            std::string_view("nil"));
    // The top border element is absent altogether, unlike the other three edges, which are set to
    // nil.
    QVERIFY(!closingCell.child("w:tcPr").child("w:tcBorders").child("w:top"));
    // The first element after the cell's properties is the empty paragraph.
    QCOMPARE(std::string_view(closingCell.child("w:tcPr").next_sibling().name()),
        std::string_view("w:p"));
    QCOMPARE(textOf(closingCell.child("w:p")), QString());

    // The signatures: titles over names, counsellor first, principal last, no line.
    const pugi::xml_node signatures = testing::signaturesOf(table);
    // The signature table follows that paragraph directly inside the same cell.
    QCOMPARE(closingCell.child("w:p").next_sibling(), signatures);
    QCOMPARE(int(columnWidths(signatures).size()), signatureColumns);
    // The principal's column is the last one, whether there are two columns or three.
    const int last = signatureColumns - 1;
    QCOMPARE(textOf(cellOf(signatures, 0, 0)), settings.counsellorTitle);
    QCOMPARE(textOf(cellOf(signatures, 1, 0)), settings.counsellorName);
    QCOMPARE(textOf(cellOf(signatures, 0, last)), settings.principalTitle);
    QCOMPARE(textOf(cellOf(signatures, 1, last)), settings.principalName);
    // With three columns, the middle one is empty in both rows.
    if (signatureColumns == 3)
        QCOMPARE(textOf(cellOf(signatures, 0, 1)) + textOf(cellOf(signatures, 1, 1)), QString());
    QVERIFY(withoutLines(signatures));
}

void TestPrimaryReports::oneSubjectAddsTheNotesColumn()
{
    // Built without a progress callback.
    const auto saved
        = save(studentsByLevelReport(schoolSettings(), oneSubjectGrid(2), kLevelsTitle, false),
            QStringLiteral("levels-one-subject"));
    const pugi::xml_node table = saved->tables.at(1);
    // Column 5 keeps the grid's level header, and column 6 is the added notes column.
    QCOMPARE(textOf(cellOf(table, 0, 5)), QStringLiteral("المستوى"));
    QCOMPARE(textOf(cellOf(table, 0, 6)), QStringLiteral("ملاحظات"));
    QCOMPARE(textOf(cellOf(table, 1, 5)), QStringLiteral("متمكن"));
    // The notes cells are left blank in every data row.
    QCOMPARE(textOf(cellOf(table, 1, 6)), QString());
    QCOMPARE(textOf(cellOf(table, 2, 6)), QString());
}

void TestPrimaryReports::draftGathersEachStudentsSubjects()
{
    testing::TextGrid grid;
    // Row one has two filled subjects, row two none, and row three a single space in its middle
    // subject.
    grid.rows << kStudentColumns + QStringList { "لغتي", "الرياضيات", "العلوم" }
              << QStringList { "1", "سعد", "الرابع", "2", "غير مجتاز", "", "متمكن" }
              << QStringList { "2", "فهد", "الرابع", "1", "", "", "" }
              << QStringList { "3", "ماجد", "الرابع", "1", "", " ", "" };
    const auto saved = save(studentsByLevelDraftReport(schoolSettings(), grid, kLevelsTitle),
        QStringLiteral("levels-draft"));
    const pugi::xml_node table = saved->tables.at(1);

    QStringList header;
    for (int c = 0; c < 5; ++c)
        header << textOf(cellOf(table, 0, c));
    QCOMPARE(header, QStringList({ "م", "الاسم", "الصف", "الفصل", "مواد الضعف" }));
    // All three students keep a row, even the one with nothing to gather. With the header that
    // makes four rows, and the fifth is the signatures' row.
    QCOMPARE(int(rowsOf(table).size()), 4 + 1);
    QCOMPARE(textOf(cellOf(table, 1, 1)), QStringLiteral("سعد"));
    // Each non-empty cell becomes "( subject / value ) " in column order, trailing space included;
    // the empty middle subject is skipped.
    QCOMPARE(
        textOf(cellOf(table, 1, 4)), QStringLiteral("( لغتي / غير مجتاز ) ( العلوم / متمكن ) "));
    QCOMPARE(textOf(cellOf(table, 2, 0)), QStringLiteral("2"));
    QCOMPARE(textOf(cellOf(table, 2, 4)), QString());
    // A cell holding one space counts as filled, and the space is kept, which leaves three spaces
    // between the slash and the closing parenthesis.
    QCOMPARE(textOf(cellOf(table, 3, 4)), QStringLiteral("( الرياضيات /   ) "));

    // The title stands between the letterhead and the table, line by line.
    QStringList paragraphs;
    // Only top-level body paragraphs are read, not those inside tables.
    for (pugi::xml_node p : saved->body.children("w:p"))
        paragraphs << textOf(p);
    QVERIFY(paragraphs.contains(kLevelsTitle.section(QStringLiteral("\r\n"), 1)));
}

void TestPrimaryReports::chartReportIsTheLetterheadsWidth()
{
    const auto saved = save(
        primaryChartReport(schoolSettings(), sampleChart(), kChartTitle), QStringLiteral("chart"));
    QVERIFY(saved->landscape);
    // Letterhead, chart and signatures. Here the signatures stand as a top-level table rather than
    // inside the chart table.
    QCOMPARE(int(saved->tables.size()), 3);
    const double letterhead = sum(columnWidths(saved->tables.at(0)));

    // Title over the picture; the picture fills its cell from border to
    // border, so the table's lines stand where the letterhead's do.
    const pugi::xml_node chart = saved->tables.at(1);
    QCOMPARE(textOf(cellOf(chart, 0, 0)), kChartTitle);
    QCOMPARE(sum(columnWidths(chart)), letterhead);
    const pugi::xml_node pictureCell = cellOf(chart, 1, 0);
    const pugi::xml_node extent = pictureCell.select_node(".//wp:extent").node();
    // wp:extent is in EMUs, 12700 to a point, so cx / 12700 is the picture's width in points and
    // must match the letterhead within 0.05.
    QVERIFY(qAbs(extent.attribute("cx").as_llong() / 12700.0 - letterhead) < 0.05);
    // Exactly 350 points high for this one-line title.
    QCOMPARE(extent.attribute("cy").as_llong(), 350LL * 12700);
    const pugi::xml_node margins = pictureCell.child("w:tcPr").child("w:tcMar");
    // as_int(-1) makes a missing margin fail rather than read as 0.
    QCOMPARE(margins.child("w:left").attribute("w:w").as_int(-1), 0);
    QCOMPARE(margins.child("w:right").attribute("w:w").as_int(-1), 0);

    const pugi::xml_node signatures = saved->tables.at(2);
    QCOMPARE(int(rowsOf(signatures).size()), 1);
    // Each signature's title and name share one cell, joined by " : ".
    QCOMPARE(textOf(cellOf(signatures, 0, 0)), QStringLiteral("الموجه الطلابي : خالد سعد"));
    QCOMPARE(textOf(cellOf(signatures, 0, 1)), QStringLiteral("مدير المدرسة : محمد علي"));
    QVERIFY(withoutLines(signatures));

    // The paragraph that closes the document is one point high, so that it
    // finds room under the chart on the same page.
    const pugi::xml_node closing = signatures.next_sibling();
    QCOMPARE(std::string_view(closing.name()), std::string_view("w:p"));
    // The paragraph is the last before the section properties, so nothing else follows the
    // signatures.
    QCOMPARE(std::string_view(closing.next_sibling().name()), std::string_view("w:sectPr"));
    const pugi::xml_node spacing = closing.child("w:pPr").child("w:spacing");
    // w:line is in twentieths of a point, so 20 with the exact rule gives a one-point line.
    QCOMPARE(spacing.attribute("w:line").as_int(), 20);
    QCOMPARE(std::string_view(spacing.attribute("w:lineRule").value()), std::string_view("exact"));
}

void TestPrimaryReports::chartPictureGivesUpTheTitlesExtraLines_data()
{
    QTest::addColumn<QString>("title");
    // extraLines is how many lines beyond the first the title takes on the page.
    QTest::addColumn<int>("extraLines");
    QTest::newRow("one line") << kChartTitle << 0;
    QTest::newRow("two lines") << kLongChartTitle << 1;
}

void TestPrimaryReports::chartPictureGivesUpTheTitlesExtraLines()
{
    QFETCH(QString, title);
    QFETCH(int, extraLines);
    const auto saved
        = save(primaryChartReport(schoolSettings(), sampleChart(), title), QStringLiteral("chart"));
    const pugi::xml_node extent = saved->tables.at(1).select_node(".//wp:extent").node();
    // The picture's height in points.
    const double height = extent.attribute("cy").as_llong() / 12700.0;
    // A line of the 12 point body font is some 14 to 24 points high.
    QVERIFY2(height <= 350 - 14 * extraLines && height >= 350 - 24 * extraLines,
        qPrintable(QString::number(height)));
    // The width stays the letterhead's, whatever the title's length.
    QVERIFY(
        qAbs(extent.attribute("cx").as_llong() / 12700.0 - sum(columnWidths(saved->tables.at(0))))
        < 0.05);
}

void TestPrimaryReports::pdfHoldsTheTitleOnOnePage_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("titleLine");
    // pdftotext may set digits apart from the Arabic around them: the words
    // looked for hold none.
    QTest::newRow("outstanding students")
        << "outstanding" << kOutstandingTitle.section(QStringLiteral("\r\n"), 1);
    QTest::newRow("chart") << "chart" << QStringLiteral("مواد الضعف و التفوق في الصف ( الرابع )");
    QTest::newRow("chart, title of two lines")
        << "chart-long" << QStringLiteral("و مستوى التفوق ( متفوق ) للبنين");
}

void TestPrimaryReports::pdfHoldsTheTitleOnOnePage()
{
    QFETCH(QString, report);
    QFETCH(QString, titleLine);
    // Each PDF test skips when no office program is found to convert with, or no pdftotext to read
    // the result.
    if (platform::office::officeProgram().isEmpty())
        QSKIP("the office suite is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");

    const app::SchoolSettings settings = schoolSettings();
    // The chart rows pick the short or the long title by name; the remaining row builds the
    // outstanding-students report.
    Document document = report.startsWith(QStringLiteral("chart"))
        ? primaryChartReport(
            settings, sampleChart(), report == "chart" ? kChartTitle : kLongChartTitle)
        : outstandingStudentsReport(settings, outstandingGrid(3), kOutstandingTitle);
    const auto saved = save(document, QStringLiteral("pdf-") + report);
    const platform::office::ConvertResult converted
        = platform::office::convertToPdf({ saved->path }, m_dir.path());
    QVERIFY2(converted.ok, qPrintable(converted.message));

    const QString text = pdfText(converted.pdfs.first());
    // The whole title line is found in one stretch of the extracted text.
    QVERIFY2(text.contains(titleLine), qPrintable(text));
    // The letterhead's first line and the principal's name appear in the text as well.
    QVERIFY(text.contains(*settings.arabicLines[0].text));
    QVERIFY(text.contains(settings.principalName));
    // pdftotext ends every page with a form feed.
    QCOMPARE(text.count(QChar(u'\f')), 1);
}

void TestPrimaryReports::chartStaysOnOnePageAtEveryBodySize_data()
{
    QTest::addColumn<QString>("face");
    for (const QString& face : { QStringLiteral("Amiri"), QStringLiteral("Noto Kufi Arabic") })
        QTest::newRow(qPrintable(face)) << face;
}

// The chart report at the body sizes a school picks, with a short title and
// one the page's width breaks: one page each, the signatures on it, the chart giving up what
// the larger text takes.
void TestPrimaryReports::chartStaysOnOnePageAtEveryBodySize()
{
    QFETCH(QString, face);
    // A missing font fails the test instead of skipping it, unlike a missing office program or
    // pdftotext.
    QVERIFY2(testing::fontInstalled(face), qPrintable(face + QStringLiteral(" is not installed")));
    if (platform::office::officeProgram().isEmpty())
        QSKIP("the office suite is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");

    app::SchoolSettings settings = schoolSettings();
    // Seven sizes times two titles make fourteen documents, converted together.
    const QList<int> sizes { 8, 12, 14, 16, 18, 20, 24 };
    QStringList documents;
    QStringList names;
    for (const int size : sizes) {
        // Only the body font changes; the letterhead lines keep the fonts schoolSettings gave
        // them.
        settings.bodyFont = { face, app::FontSize(size) };
        for (const QString& title : { kChartTitle, kLongChartTitle }) {
            // names runs parallel to documents and to the converted PDFs, and labels each failure.
            names << QStringLiteral("%1 %2 pt, %3 title")
                         .arg(face)
                         .arg(size)
                         .arg(title == kChartTitle ? QStringLiteral("short")
                                                   : QStringLiteral("long"));
            // documents.size() is read before the new path is appended, so the suffix is 1 for the
            // short title and 2 for the long one.
            documents << save(primaryChartReport(settings, sampleChart(), title),
                QStringLiteral("chart-%1-%2-%3")
                    .arg(face.left(4))
                    .arg(size)
                    .arg(documents.size() % 2 + 1))
                             ->path;
        }
    }
    const platform::office::ConvertResult converted
        = platform::office::convertToPdf(documents, m_dir.path());
    QVERIFY2(converted.ok, qPrintable(converted.message));
    // One PDF per document, in the same order as names.
    QCOMPARE(converted.pdfs.size(), documents.size());
    // A word is known by its letters: pdftotext gives a ligature's letters
    // in the order the font names them.
    const auto letters = [](QString word) {
        // Sorting the characters makes the comparison ignore their order: two words match when
        // they hold the same letters.
        std::sort(word.begin(), word.end());
        return word;
    };
    for (int i = 0; i < converted.pdfs.size(); ++i) {
        const QList<testing::PageWords> pages = testing::pdfWords(converted.pdfs.at(i));
        // Every variant must print on a single page.
        QVERIFY2(pages.size() == 1,
            qPrintable(names.at(i) + QStringLiteral(": %1 pages").arg(pages.size())));
        QStringList printed;
        for (const auto& [word, top] : pages.first())
            printed << letters(word);
        // A word from each signature title must be printed, which shows the signatures reached
        // that page.
        for (const QString& word : { QStringLiteral("الموجه"), QStringLiteral("المدرسة") })
            QVERIFY2(
                printed.contains(letters(word)), qPrintable(names.at(i) + QLatin1Char(' ') + word));
    }
}

void TestPrimaryReports::pdfKeepsTheSignaturesWithTheTable_data()
{
    // Tables of a growing number of rows, from some that leave room for the
    // signatures on their page to some whose last page the rows fill.
    QTest::addColumn<QString>("report");
    // fewest and most bound the row counts; one document is built for each count between them.
    QTest::addColumn<int>("fewest");
    QTest::addColumn<int>("most");
    QTest::newRow("students by level, all subjects") << "levels" << 8 << 17;
    // A table already broken across pages keeps its last row with the
    // signatures too.
    QTest::newRow("students by level, over two pages") << "levels" << 30 << 42;
    QTest::newRow("students by level, one subject") << "levels-one" << 20 << 32;
    QTest::newRow("subjects, each grade apart") << "grades" << 8 << 16;
}

void TestPrimaryReports::pdfKeepsTheSignaturesWithTheTable()
{
    QFETCH(QString, report);
    QFETCH(int, fewest);
    QFETCH(int, most);
    if (platform::office::officeProgram().isEmpty())
        QSKIP("the office suite is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");

    const app::SchoolSettings settings = schoolSettings();
    const QString lastRow = QStringLiteral("الصف الأخير");
    QStringList documents;
    for (int rows = fewest; rows <= most; ++rows) {
        // "grades" uses gradesGrid, "levels" an eight-subject levelsGrid, and "levels-one"
        // oneSubjectGrid.
        testing::TextGrid grid = report == "grades" ? gradesGrid(rows)
            : report == "levels"                    ? levelsGrid(8, rows)
                                                    : oneSubjectGrid(rows);
        // The last row's second cell, which holds a student's or a subject's name, becomes a
        // marker for finding that row's page.
        grid.rows.last()[1] = lastRow;
        Document document = report == "grades"
            ? subjectsReport(settings, grid, kSubjectsTitle, SubjectsMode::PerGrade)
            : studentsByLevelReport(settings, grid, kLevelsTitle, report == "levels");
        documents << save(document, QStringLiteral("pages-%1-%2").arg(report).arg(rows))->path;
    }
    const QList<QStringList> pdfs = pdfPages(documents);
    QCOMPARE(pdfs.size(), documents.size());

    QSet<int> pageCounts;
    for (int i = 0; i < pdfs.size(); ++i) {
        const QStringList& pages = pdfs.at(i);
        // The PDFs come back in document order, so entry i holds fewest + i rows.
        const QString rows = QString::number(fewest + i);
        pageCounts << int(pages.size());
        // The titles and the names on the page of the table's last row, and
        // that page the last: no page after it, blank or holding the names.
        const int titles = pageOf(pages, settings.counsellorTitle);
        QVERIFY2(titles >= 0, qPrintable(rows));
        QVERIFY2(pageOf(pages, settings.principalName) == titles, qPrintable(rows));
        QVERIFY2(pageOf(pages, lastRow) == titles, qPrintable(rows));
        QVERIFY2(titles == pages.size() - 1, qPrintable(rows));
    }
    // The rows ran past a page's end.
    QVERIFY2(pageCounts.size() > 1, qPrintable(QString::number(*pageCounts.begin())));
}

void TestPrimaryReports::pdfRepeatsTheHeaderRowAndKeepsRowsWhole()
{
    if (platform::office::officeProgram().isEmpty())
        QSKIP("the office suite is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");

    // Rows three lines high, so that many a page ends inside one unless rows
    // are kept whole.
    const int students = 40;
    const QString top = QStringLiteral("مطلع");
    const QString bottom = QStringLiteral("ختام");
    // Three subjects keep the columns wide, so the row height comes from the three-line names.
    testing::TextGrid grid = levelsGrid(3, students);
    for (int r = 1; r <= students; ++r)
        grid.rows[r][1] = top + QStringLiteral("\nطالب\n") + bottom;
    const auto saved = save(studentsByLevelReport(schoolSettings(), grid, kLevelsTitle, true),
        QStringLiteral("pages-long"));
    const platform::office::ConvertResult converted
        = platform::office::convertToPdf({ saved->path }, m_dir.path());
    QVERIFY2(converted.ok, qPrintable(converted.message));
    const QList<testing::PageWords> pages = testing::pdfWords(converted.pdfs.first());
    // At least three pages, so the header row must repeat on at least two of them.
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));

    int rows = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const QString where = QStringLiteral("page %1").arg(p + 1);
        // Where a word first stands on the page, and how often it does.
        const auto topOf = [&](const QString& text) {
            // Starts at the largest double, so a header word missing from the page never stands
            // above the first row and fails the check.
            double least = std::numeric_limits<double>::max();
            for (const auto& [word, y] : pages.at(p))
                if (word == text)
                    least = std::min(least, y);
            return least;
        };
        const auto count = [&](const QString& text) {
            return std::count_if(pages.at(p).begin(), pages.at(p).end(),
                [&](const auto& entry) { return entry.first == text; });
        };
        // Each page's part of the table starts with the header row.
        const double firstRow = topOf(top);
        // Words from the header row must stand above the first row's top marker on this page.
        for (const QString& header :
            { QStringLiteral("الاسم"), QStringLiteral("الفصل"), kSubjects.at(0), kSubjects.at(2) })
            QVERIFY2(topOf(header) < firstRow, qPrintable(where + QLatin1Char(' ') + header));
        // Each row whole on one page: its first and last lines together.
        QCOMPARE(count(top), count(bottom));
        // Summing the start markers over all pages gives the number of rows printed.
        rows += int(count(top));
    }
    // Each of the 40 rows was printed, with its start and end on the same page.
    QCOMPARE(rows, students);
}

void TestPrimaryReports::wordsStayWhole_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("Amiri 12") << 12;
    QTest::newRow("Amiri 14") << 14;
}

void TestPrimaryReports::wordsStayWhole()
{
    QFETCH(int, size);
    const QString face = QStringLiteral("Amiri");
    QVERIFY2(testing::fontInstalled(face), "the Amiri font (fonts-hosny-amiri) is not installed");

    // Eleven subjects of the fifth class, each heading in a column of less
    // than six per cent of the page.
    testing::TextGrid grid;
    // The header has 4 + 11 = 15 columns.
    grid.rows << kStudentColumns + kUpperPrimarySubjects;
    for (int i = 1; i <= 4; ++i) {
        // Long name and class texts in every row.
        QStringList row { QString::number(i), QStringLiteral("سعد بن عبدالله بن فهد الحربي"),
            QStringLiteral("الخامس الابتدائي"), QString::number(i % 2 + 1) };
        for (int s = 0; s < kUpperPrimarySubjects.size(); ++s)
            row << ((s + i) % 3 ? QStringLiteral("متمكن") : QStringLiteral("غير مجتاز"));
        grid.rows << row;
    }
    app::SchoolSettings settings = schoolSettings();
    settings.bodyFont = { face, app::FontSize(size) };
    const auto saved = save(studentsByLevelReport(settings, grid, kLevelsTitle, true),
        QStringLiteral("levels-11-%1").arg(size));
    const pugi::xml_node table = saved->tables.at(1);

    const int rows = int(grid.rows.size());
    // Every cell, header included, reads back exactly as the grid gave it.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < grid.rows.first().size(); ++c)
            QCOMPARE(textOf(cellOf(table, r, c)), grid.rows.at(r).at(c));
    // Whatever wordsTooWide reports for the table at this face and size fails the test, listed one
    // per line.
    const QStringList tooWide = testing::wordsTooWide(table, rows, face, size);
    QVERIFY2(tooWide.isEmpty(), qPrintable(tooWide.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestPrimaryReports)
#include "tst_primary_reports.moc"
