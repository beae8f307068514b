/*
 * Builds school reports as Word documents and checks them. Each test makes sample settings and a
 * text grid, runs a report builder, saves the document the way the program shows it, reads
 * document.xml back with pugixml and then checks tables, column widths, fonts, borders and text.
 * The helpers in the anonymous namespace make the settings, the grids (plain, weak-students and
 * timetable-sized) and the Saved wrapper. Saved keeps the parsed XML alive beside the body node
 * that the checks walk. Widths are compared in points against the letterhead, whose width is the
 * page's text width. The PDF tests skip when the office suite or pdftotext is missing, and the
 * export and settings tests go through a program folder's database.
 */
#include "core/platform/desktop/desktop.h"
#include "core/platform/docx/column_fit.h"
#include "core/reports/analysis_reports.h"
#include "core/reports/primary_reports.h"
#include "core/reports/report_letterhead.h"
#include "core/reports/word_report.h"
#include "gui/reports/report_export.h"
#include "support/docx_readback.h"

#include "core/analysis/primary_subjects_analysis.h"
#include "core/analysis/ranking.h"
#include "core/analysis/subjects_analysis.h"
#include "core/analysis/weak_students.h"
#include "core/platform/docx/document.h"
#include "core/platform/office/pdf_converter.h"
#include "core/platform/office/show_document.h"
#include "core/users/rights.h"
#include "gui/ui/message.h"
#include "support/pdf_words.h"
#include "support/program_folder.h"
#include "support/render_dir.h"
#include "support/result_text.h"
#include "support/whole_words.h"

#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <pugixml.hpp>

using namespace reports;
using platform::docx::ColumnFit;
using platform::docx::Document;
using platform::docx::fitColumn;
using platform::docx::kLeastColumnFontSize;
using platform::docx::kWordWidthShare;
using platform::docx::Orientation;

namespace {

// The fixture GIF is the logo of the sample settings, and settingsComeFromTheSettingsRow copies it
// into a program folder.
const QString kLogo = QStringLiteral(TEST_FIXTURES "/logo-96x48.gif");
// The CRLF splits the title into two paragraphs, which blockOrderAndPage expects as two separate
// blocks.
const QString kTitle = QStringLiteral("الفترة الأولى للعام الدراسي 1446 هـ\r\nطلاب الصف ( الأول )");

// A4 less the report margins, in points, as the letterhead is laid out.
constexpr double kPortraitText = 595.3 - 72;
constexpr double kLandscapeText = 841.9 - 72;

// Every test starts from these settings and overrides single fields. The 80-point logo width gives
// the letterhead a 90-point middle column, and the five Arabic and English lines give the
// letterhead its five rows.
app::SchoolSettings sampleSettings()
{
    app::SchoolSettings s;
    s.bodyFont = { QStringLiteral("Amiri"), app::FontSize(12) };
    // Reference labels are the default third column, and letterheadThirdColumn replaces this
    // default from a stored word.
    s.thirdColumn = app::ThirdColumn::ReferenceLabels;
    s.logoWidth = app::Points(80);
    s.logoHeight = app::Points(60);
    s.logoFile = kLogo;
    const QStringList arabic { QStringLiteral("المملكة العربية السعودية"),
        QStringLiteral("وزارة التعليم"), QStringLiteral("الإدارة العامة للتعليم"),
        QStringLiteral("المدرسة المتوسطة"), QStringLiteral("شؤون الطلاب") };
    const QStringList english { QStringLiteral("Kingdom of Saudi Arabia"),
        QStringLiteral("Ministry of Education"), QStringLiteral("Directorate"),
        QStringLiteral("School"), QStringLiteral("Student Affairs") };
    for (int i = 0; i < 5; ++i) {
        s.arabicLines[size_t(i)] = { arabic.at(i), { QStringLiteral("Amiri"), app::FontSize(14) } };
        s.englishLines[size_t(i)]
            = { english.at(i), { QStringLiteral("Liberation Serif"), app::FontSize(10) } };
    }
    s.counsellorTitle = QStringLiteral("الموجه الطلابي");
    s.counsellorName = QStringLiteral("خالد سعد");
    s.principalTitle = QStringLiteral("مدير المدرسة");
    s.principalName = QStringLiteral("محمد علي");
    return s;
}

// Four fixed heading columns come first, then one column per subject. The cell of subject s for
// student i is weak when (s + i) is odd, so student 1 is weak in subject 1 and blank in subject 2,
// and student 2 is the reverse.
testing::TextGrid weakGrid(int subjects, int students)
{
    testing::TextGrid grid;
    QStringList header { QStringLiteral("م"), QStringLiteral("الاسم"), QStringLiteral("الصف"),
        QStringLiteral("الفصل") };
    for (int s = 0; s < subjects; ++s)
        header << QStringLiteral("مادة %1").arg(s + 1);
    grid.rows << header;
    for (int i = 1; i <= students; ++i) {
        QStringList row { QString::number(i), QStringLiteral("طالب %1").arg(i),
            QStringLiteral("الأول المتوسط"), QString::number(i % 3 + 1) };
        for (int s = 0; s < subjects; ++s)
            row << ((s + i) % 2 ? QStringLiteral("ضعيف") : QString());
        grid.rows << row;
    }
    return grid;
}

// The subjects of the intermediate timetable, then more than a school teaches.
const QStringList kTimetable { QStringLiteral("القرآن الكريم"),
    QStringLiteral("الدراسات الإسلامية"), QStringLiteral("لغتي الخالدة"),
    QStringLiteral("الرياضيات"), QStringLiteral("العلوم"), QStringLiteral("اللغة الإنجليزية"),
    QStringLiteral("الدراسات الاجتماعية و المواطنة"), QStringLiteral("المهارات الرقمية"),
    QStringLiteral("التربية الفنية"), QStringLiteral("التربية البدنية و الدفاع عن النفس"),
    QStringLiteral("المهارات الحياتية و الأسرة"), QStringLiteral("التفكير الناقد"),
    QStringLiteral("التجويد"), QStringLiteral("الخط العربي"), QStringLiteral("التربية الوطنية"),
    QStringLiteral("الحاسب الآلي") };

// The weak-students grid of all subjects as a school's timetable fills it:
// long names, every other grade weak.
testing::TextGrid timetableGrid(int subjects, int students)
{
    testing::TextGrid grid;
    // mid takes the first `subjects` timetable names as headings, so the header's width grows with
    // the count.
    grid.rows << QStringList { QStringLiteral("م"), QStringLiteral("الاسم"), QStringLiteral("الصف"),
        QStringLiteral("الفصل") }
            + kTimetable.mid(0, subjects);
    for (int i = 1; i <= students; ++i) {
        // Every student gets the same long name plus a number, so the name column holds wide words
        // in every row.
        QStringList row { QString::number(i),
            QStringLiteral("عبدالرحمن بن محمد بن عبدالعزيز آل سعود %1").arg(i),
            QStringLiteral("الأول المتوسط"), QString::number(i % 3 + 1) };
        for (int s = 0; s < subjects; ++s)
            row << ((s + i) % 2 ? QStringLiteral("ضعيف") : QString());
        grid.rows << row;
    }
    return grid;
}

// Row 0 holds the headings "عمود c", and each later row r holds "r-c", so a cell's text gives its
// position. There are students + 1 rows in all.
testing::TextGrid plainGrid(int columns, int students)
{
    testing::TextGrid grid;
    for (int r = 0; r <= students; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << (r == 0 ? QStringLiteral("عمود %1").arg(c)
                           : QStringLiteral("%1-%2").arg(r).arg(c));
        grid.rows << row;
    }
    return grid;
}

using testing::textOf;

// A saved report read back from its document.xml.
struct Saved
{
    // Owns the parsed tree. The body node below points into it and is valid only while this
    // document lives.
    pugi::xml_document xml;
    pugi::xml_node body;
    // The path of the saved .docx on disk, used to read its other parts such as styles and media.
    QString path;

    // The body's blocks in order: "table", "empty" or the paragraph's text.
    QStringList blocks() const
    {
        QStringList list;
        // Only direct children of w:body are walked, so paragraphs inside tables are not listed.
        // The closing w:sectPr is neither a table nor a paragraph and is skipped.
        for (pugi::xml_node node : body.children()) {
            const std::string_view name = node.name();
            if (name == "w:tbl")
                list << QStringLiteral("table");
            else if (name == "w:p")
                list << (textOf(node).isEmpty() && !node.select_node(".//w:drawing")
                        ? QStringLiteral("empty")
                        : textOf(node));
        }
        return list;
    }
    // Top-level tables in document order. In these reports index 0 is the letterhead and index 1
    // the report table.
    std::vector<pugi::xml_node> tables() const
    {
        std::vector<pugi::xml_node> list;
        for (pugi::xml_node t : body.children("w:tbl"))
            list.push_back(t);
        return list;
    }
    // Reads the body's final section properties. pugixml gives an empty string for a missing
    // attribute, so a document with no orient compares as not landscape.
    bool landscape() const
    {
        return std::string_view(
                   body.child("w:sectPr").child("w:pgSz").attribute("w:orient").value())
            == "landscape";
    }
};

// Saves the report as the program shows it, and reads it back.
std::unique_ptr<Saved> save(Document& document, const QTemporaryDir& dir)
{
    // Returned through unique_ptr, so Saved, and the pugixml document that its body node points
    // into, is never copied or moved after parsing.
    auto saved = std::make_unique<Saved>();
    // Every save in a test writes to the same path in the test's directory.
    saved->path = dir.filePath(QStringLiteral("report.docx"));
    testing::saveAsShown(document, saved->path);
    const QByteArray xml = platform::docx::readDocumentXml(saved->path).toUtf8();
    // load_buffer copies the bytes it parses, so the local QByteArray may go out of scope after
    // this call.
    saved->xml.load_buffer(xml.constData(), size_t(xml.size()));
    saved->body = saved->xml.child("w:document").child("w:body");
    return saved;
}

// Lets a test pass a report builder's return value straight in. Inside the function the named
// parameter is an lvalue and binds to the overload above.
std::unique_ptr<Saved> save(Document&& document, const QTemporaryDir& dir)
{
    return save(document, dir);
}

// The subjects counted per grade on the scale, as the analysis lists them:
// 15 students a subject, shares from 6.67 % to 33.33 %.
analysis::ResultTable perGradeSubjects(const analysis::SubjectsScale& scale)
{
    using analysis::Column;
    using analysis::Value;
    // Fifteen students per subject: counts of 1 to 5 give shares from 1/15 to 5/15.
    constexpr int students = 15;
    analysis::ResultTable result;
    result.columns
        = { { Column::Serial, QStringLiteral("م") }, { Column::Subject, QStringLiteral("المادة") },
              { Column::Students, QStringLiteral("عدد الطلاب") } };
    // Each grade adds a count column and a share column, so a scale of n grades gives 3 + 2n
    // columns.
    for (int g = 0; g < scale.grades.size(); ++g)
        result.columns << analysis::ResultColumn { Column::GradeCount, scale.headers.at(g),
            scale.grades.at(g) }
                       << analysis::ResultColumn { Column::GradeShare, QStringLiteral("نسبة"),
                              scale.grades.at(g) };
    // Eight subject rows, named after the first eight timetable subjects.
    for (int s = 0; s < 8; ++s) {
        QList<Value> row { Value(qint64(s + 1)), Value(kTimetable.at(s)), Value(qint64(students)) };
        for (int g = 0; g < scale.grades.size(); ++g) {
            // The count cycles through 1 to 5 over subjects and grades. For example, s = 3 and g =
            // 4 give 1 + 7 % 5 = 3 students, a share of 3/15.
            const int count = 1 + (s + g) % 5;
            row << Value(qint64(count)) << Value::share(count, students);
        }
        result.rows << row;
    }
    return result;
}

using testing::cellOf;
using testing::columnWidths;
using testing::rowsOf;
using testing::shaded;

// Counts the gridCol entries of the table grid, that is the declared column count, whatever the
// rows hold.
int columnCount(pugi::xml_node table)
{
    int count = 0;
    for (pugi::xml_node col : table.child("w:tblGrid").children("w:gridCol")) {
        Q_UNUSED(col);
        ++count;
    }
    return count;
}

double sum(const QList<double>& values)
{
    double total = 0;
    for (double v : values)
        total += v;
    return total;
}

// Returns the w:val of one edge of the table-level borders. A missing edge reads as an empty
// string.
QString tableBorder(pugi::xml_node table, const char* edge)
{
    return QString::fromUtf8(
        table.child("w:tblPr").child("w:tblBorders").child(edge).attribute("w:val").value());
}

// Widths within a twip's rounding of the expected points.
void compareWidths(const QList<double>& actual, const QList<double>& expected)
{
    // The column counts must match before any width is compared, so a missing column fails here
    // and not as an index error.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        // A twip is 0.05 point, so 0.1 allows the rounding of each width both ways.
        if (qAbs(actual.at(i) - expected.at(i)) > 0.1)
            QFAIL(qPrintable(QStringLiteral("column %1 is %2 points, expected %3")
                                 .arg(i)
                                 .arg(actual.at(i))
                                 .arg(expected.at(i))));
    }
}

} // namespace

// Each private slot is one Qt Test case, and a slot ending in _data feeds rows to the slot of the
// same name. m_dir is one temporary directory shared by all cases.
class TestReports : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void letterheadWidths_data();
    void letterheadWidths();
    void letterheadThirdColumn_data();
    void letterheadThirdColumn();
    void letterheadLinesLogoAndRule();
    void letterheadWithoutLogo();
    void blockOrderAndPage();
    void onlyHeaderRowAndFirstColumnShaded();
    void reportLayouts_data();
    void reportLayouts();
    void oneSubjectNotesColumn();
    void draftHeadersAndWeakSubjects();
    void weakSubjects_data();
    void weakSubjects();
    void signatures_data();
    void signatures();
    void progressCountsEveryGridRow();
    void chartReport();
    void chartReportWithoutPicture();
    void settingsComeFromTheSettingsRow();
    void exportGuards_data();
    void exportGuards();
    void showReportSaysWhenItCannotOpen();
    void pdfHoldsTheArabicTitle();
    void narrowColumnsSetTheirTextSmaller_data();
    void narrowColumnsSetTheirTextSmaller();
    void weakStudentsWordsStayWhole_data();
    void weakStudentsWordsStayWhole();
    void rankingClassNumbersKeepTheBodySize_data();
    void rankingClassNumbersKeepTheBodySize();
    void equalColumnsReadInOneSize();
    void pdfKeepsTheWordsWhole();
    void sharesKeepTheirSignOnTheirLine_data();
    void sharesKeepTheirSignOnTheirLine();
};

// The middle column is the logo width plus 10 points: 60 gives 70 and 200 gives 210. An empty
// width gives three equal columns, 523.3 / 3 ≈ 174.4 points each.
void TestReports::letterheadWidths_data()
{
    QTest::addColumn<QString>("logoWidth");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<double>("middle");

    QTest::newRow("narrow logo, portrait") << "60" << false << 70.0;
    QTest::newRow("wide logo, portrait") << "200" << false << 210.0;
    QTest::newRow("narrow logo, landscape") << "60" << true << 70.0;
    QTest::newRow("no logo width keeps equal columns") << "" << false << kPortraitText / 3;
}

void TestReports::letterheadWidths()
{
    QFETCH(QString, logoWidth);
    QFETCH(bool, landscape);
    QFETCH(double, middle);

    app::SchoolSettings settings = sampleSettings();
    // The width comes from the data row's text, so an empty string stands for a setting with no
    // width.
    settings.logoWidth = app::Points(logoWidth);
    Document document
        = newReportDocument(settings, landscape ? Orientation::Landscape : Orientation::Portrait);
    // reportLetterhead returns the letterhead's total width, which must be the page's text width
    // to within 0.2 point.
    const double width = reportLetterhead(document, settings);
    const auto saved = save(document, m_dir);

    const double total = landscape ? kLandscapeText : kPortraitText;
    // The outer columns share what the middle leaves: portrait with a 60-point logo gives (523.3 −
    // 70) / 2 = 226.65 points each.
    const double outer = (total - middle) / 2;
    const pugi::xml_node letterhead = saved->tables().at(0);
    compareWidths(columnWidths(letterhead), { outer, middle, outer });
    QVERIFY(qAbs(width - total) < 0.2);
}

// The stored word picks the third column. لا gives the five English lines in Liberation Serif, نعم
// gives the three reference labels, and an empty or unknown word leaves the column without text.
// Only the English lines set a w:ascii font.
void TestReports::letterheadThirdColumn_data()
{
    QTest::addColumn<QString>("showE");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("latinFont");

    QTest::newRow("English lines")
        << "لا"
        << "Kingdom of Saudi Arabia\nMinistry of Education\nDirectorate\n"
           "School\nStudent Affairs"
        << "Liberation Serif";
    QTest::newRow("reference labels") << "نعم"
                                      << "الرقــــــــم :\nالتاريـــــخ :\nالمرفقــات :"
                                      << "";
    QTest::newRow("empty value") << ""
                                 << ""
                                 << "";
    QTest::newRow("other value") << "ربما"
                                 << ""
                                 << "";
}

void TestReports::letterheadThirdColumn()
{
    QFETCH(QString, showE);
    QFETCH(QString, expected);
    QFETCH(QString, latinFont);

    app::SchoolSettings settings = sampleSettings();
    // fromWord replaces the sample's reference-label default with whatever the word maps to.
    settings.thirdColumn = app::StoredChoice<app::ThirdColumn>::fromWord(showE);
    Document document = newReportDocument(settings, Orientation::Portrait);
    reportLetterhead(document, settings);
    const auto saved = save(document, m_dir);

    const pugi::xml_node column3 = cellOf(saved->tables().at(0), 0, 2);
    QStringList lines;
    // Empty paragraphs are skipped, so the compare sees only lines that carry text.
    for (pugi::xml_node p : column3.children("w:p"))
        if (!textOf(p).isEmpty())
            lines << textOf(p);
    QCOMPARE(lines.join('\n'), expected);
    const QString fonts
        = QString::fromUtf8(column3.select_node(".//w:rFonts").node().attribute("w:ascii").value());
    QCOMPARE(fonts, latinFont);
    // The reference labels use Arial at 22 half-points, that is 11 points, and not the sample's
    // Amiri 12 body font.
    if (showE == QStringLiteral("نعم")) {
        const pugi::xml_node run = column3.select_node(".//w:r").node();
        QCOMPARE(QString::fromUtf8(run.child("w:rPr").child("w:rFonts").attribute("w:cs").value()),
            QStringLiteral("Arial"));
        QCOMPARE(run.child("w:rPr").child("w:szCs").attribute("w:val").as_int(), 22);
    }
}

void TestReports::letterheadLinesLogoAndRule()
{
    app::SchoolSettings settings = sampleSettings();
    // The third Arabic line is given a null text and an outsized 30-point Arial font. The test
    // then checks that neither a paragraph nor a szCs of 60 half-points comes of it.
    settings.arabicLines[2] = { QString(), { QStringLiteral("Arial"), app::FontSize(30) } };
    // The first line at 16 points must appear as szCs 32, since Word sizes are in half-points.
    settings.arabicLines[0].font.size = app::FontSize(16);
    Document document = newReportDocument(settings, Orientation::Portrait);
    reportLetterhead(document, settings);
    const auto saved = save(document, m_dir);
    const pugi::xml_node letterhead = saved->tables().at(0);

    // Each column is one cell over the five rows.
    QCOMPARE(int(rowsOf(letterhead).size()), 5);
    // Row 0 of each column starts a vertical merge, and rows 1 to 4 carry a continuing vMerge, so
    // each column prints as one cell over the five rows.
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(QString(cellOf(letterhead, 0, c)
                             .child("w:tcPr")
                             .child("w:vMerge")
                             .attribute("w:val")
                             .value()),
            QStringLiteral("restart"));
        for (int r = 1; r < 5; ++r)
            QVERIFY(cellOf(letterhead, r, c).child("w:tcPr").child("w:vMerge"));
    }

    // The unused third line leaves no trace, its size and font included.
    const pugi::xml_node column1 = cellOf(letterhead, 0, 0);
    QStringList lines;
    // Every paragraph is collected, empty ones included, so a blank paragraph left for line three
    // would fail the compare.
    for (pugi::xml_node p : column1.children("w:p"))
        lines << textOf(p);
    QCOMPARE(lines,
        QStringList(
            { "المملكة العربية السعودية", "وزارة التعليم", "المدرسة المتوسطة", "شؤون الطلاب" }));
    QVERIFY(!column1.select_node(".//w:szCs[@w:val='60']"));
    const pugi::xml_node first = column1.select_node(".//w:r").node();
    QCOMPARE(first.child("w:rPr").child("w:szCs").attribute("w:val").as_int(), 32);
    QCOMPARE(QString(first.child("w:rPr").child("w:rFonts").attribute("w:cs").value()),
        QStringLiteral("Amiri"));

    // The logo: embedded, sized from the settings, centred.
    const pugi::xml_node logo = cellOf(letterhead, 0, 1).select_node(".//wp:extent").node();
    QVERIFY(logo);
    QCOMPARE(logo.attribute("cx").as_llong(), 80LL * 12700);
    QCOMPARE(logo.attribute("cy").as_llong(), 60LL * 12700);
    QCOMPARE(
        QString(cellOf(letterhead, 0, 1).select_node(".//w:jc").node().attribute("w:val").value()),
        QStringLiteral("center"));
    // The GIF must be stored as a media part of the package and not only referenced.
    QVERIFY(
        platform::docx::partNames(saved->path).contains(QStringLiteral("word/media/image1.gif")));

    // Only the rule under the letterhead shows.
    QCOMPARE(tableBorder(letterhead, "w:top"), QStringLiteral("nil"));
    QCOMPARE(tableBorder(letterhead, "w:left"), QStringLiteral("nil"));
    QCOMPARE(tableBorder(letterhead, "w:right"), QStringLiteral("nil"));
    QCOMPARE(tableBorder(letterhead, "w:insideV"), QStringLiteral("nil"));
    QCOMPARE(tableBorder(letterhead, "w:bottom"), QStringLiteral("single"));
}

void TestReports::letterheadWithoutLogo()
{
    app::SchoolSettings settings = sampleSettings();
    // Nothing is copied into this directory, so the logo file is absent. No drawing is written,
    // yet the middle column still takes 80 + 10 = 90 points from the logo width setting.
    settings.logoFile = m_dir.filePath(QStringLiteral("data_folder/shear.gif"));
    // A ranking report is landscape, so the outer columns split 769.9 − 90 points.
    Document document = rankingReport(settings, plainGrid(12, 2), kTitle);
    const auto saved = save(document, m_dir);
    QVERIFY(!saved->body.select_node(".//w:drawing"));
    compareWidths(columnWidths(saved->tables().at(0)),
        { (kLandscapeText - 90) / 2, 90, (kLandscapeText - 90) / 2 });
}

void TestReports::blockOrderAndPage()
{
    // The expected blocks are the letterhead table, a blank paragraph, the two title lines that
    // the CRLF splits, the report table and a trailing empty paragraph.
    Document document = rankingReport(sampleSettings(), plainGrid(12, 3), kTitle);
    const auto saved = save(document, m_dir);

    QCOMPARE(saved->blocks(),
        QStringList({ "table", "empty", "الفترة الأولى للعام الدراسي 1446 هـ",
            "طلاب الصف ( الأول )", "table", "empty" }));
    QVERIFY(saved->landscape());
    const pugi::xml_node margins = saved->body.child("w:sectPr").child("w:pgMar");
    // 720 twips is 36 points on the left, right and top. The bottom's 850 twips is 42.5 points.
    QCOMPARE(margins.attribute("w:left").as_int(), 720);
    QCOMPARE(margins.attribute("w:right").as_int(), 720);
    QCOMPARE(margins.attribute("w:top").as_int(), 720);
    QCOMPARE(margins.attribute("w:bottom").as_int(), 850);

    // The body's Arabic font and centred paragraphs come from the document defaults.
    const QByteArray styles
        = platform::docx::readPart(saved->path, QStringLiteral("word/styles.xml")).value_or("");
    QVERIFY(styles.contains("w:cs=\"Amiri\""));
    // 24 half-points is the sample's 12-point body size, set once in the style defaults rather
    // than on each run.
    QVERIFY(styles.contains("<w:szCs w:val=\"24\"/>"));
    QVERIFY(styles.contains("<w:jc w:val=\"center\"/>"));
}

void TestReports::onlyHeaderRowAndFirstColumnShaded()
{
    Document document = rankingReport(sampleSettings(), plainGrid(12, 4), kTitle);
    const auto saved = save(document, m_dir);
    const pugi::xml_node table = saved->tables().at(1);
    // Four students plus the heading give 5 rows, and the signature row makes 6.
    QCOMPARE(int(rowsOf(table).size()), 5 + 1);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 12; ++c) {
            // A cell is shaded only in the heading row or the serial column. Its text must still
            // be the plain grid's text for that position.
            QCOMPARE(shaded(cellOf(table, r, c)), r == 0 || c == 0);
            QCOMPARE(textOf(cellOf(table, r, c)),
                r == 0 ? QStringLiteral("عمود %1").arg(c) : QStringLiteral("%1-%2").arg(r).arg(c));
        }
    }
    // Neither the letterhead nor the signature row may carry any shading element.
    for (const pugi::xml_node other : { saved->tables().at(0), testing::signatureRowOf(table) })
        QVERIFY(!other.select_node(".//w:shd"));
}

// Each percent list gives the report table's columns as shares of the letterhead width and sums to
// 100, for example ranking: 4 + 20 + 10 + 5 + 7 × 7 + 12 = 100. The one-subject row lists seven
// percents for a six-column grid because that layout adds a notes column. Landscape reports have
// three signature columns and portrait reports two.
void TestReports::reportLayouts_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QList<double>>("percents");
    QTest::addColumn<int>("signatureColumns");

    QTest::newRow("weak students, all subjects")
        << "weak-all" << true << QList<double> { 5, 20, 10, 5, 20, 20, 20 } << 3;
    QTest::newRow("weak students, one subject")
        << "weak-one" << false << QList<double> { 7, 25, 15, 10, 15, 10, 18 } << 2;
    QTest::newRow("draft") << "draft" << true << QList<double> { 5, 20, 10, 5, 60 } << 3;
    QTest::newRow("subjects, aggregate")
        << "subjects-aggregate" << false << QList<double> { 5, 20, 15, 15, 15, 15, 15 } << 2;
    QTest::newRow("subjects, per grade")
        << "subjects-grade" << true << QList<double> { 5, 18, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7 }
        << 3;
    QTest::newRow("ranking") << "ranking" << true
                             << QList<double> { 4, 20, 10, 5, 7, 7, 7, 7, 7, 7, 7, 12 } << 3;
}

void TestReports::reportLayouts()
{
    QFETCH(QString, report);
    QFETCH(bool, landscape);
    QFETCH(QList<double>, percents);
    QFETCH(int, signatureColumns);

    const app::SchoolSettings settings = sampleSettings();
    // Picks the builder for the data row, with ranking as the fallback for any other name.
    Document document = [&] {
        if (report == "weak-all")
            return weakStudentsReport(settings, weakGrid(3, 2), kTitle, true);
        if (report == "weak-one")
            return weakStudentsReport(settings, plainGrid(6, 2), kTitle, false);
        if (report == "draft")
            return weakStudentsDraftReport(settings, weakGrid(3, 2), kTitle);
        if (report == "subjects-aggregate")
            return subjectsReport(settings, plainGrid(7, 2), kTitle, SubjectsMode::Aggregate);
        if (report == "subjects-grade")
            return subjectsReport(settings, plainGrid(13, 2), kTitle, SubjectsMode::PerGrade);
        return rankingReport(settings, plainGrid(12, 2), kTitle);
    }();
    const auto saved = save(document, m_dir);

    QCOMPARE(saved->landscape(), landscape);
    QCOMPARE(int(saved->tables().size()), 2);
    // The letterhead's summed widths are the reference every expected column width is scaled from.
    const double letterhead = sum(columnWidths(saved->tables().at(0)));
    QVERIFY(qAbs(letterhead - (landscape ? kLandscapeText : kPortraitText)) < 0.2);
    QList<double> expected;
    for (double p : percents)
        expected << letterhead * p / 100;
    const pugi::xml_node table = saved->tables().at(1);
    compareWidths(columnWidths(table), expected);
    // The sum may drift a little more than a single column, since each width rounds on its own.
    QVERIFY(qAbs(sum(columnWidths(table)) - letterhead) < 0.3);
    // Two students and the heading give 3 rows, and the signature row makes 4.
    QCOMPARE(int(rowsOf(table).size()), 3 + 1);
    // The signatures sit in a table of their own inside the report table's last row.
    QCOMPARE(columnCount(testing::signaturesOf(table)), signatureColumns);
}

void TestReports::oneSubjectNotesColumn()
{
    // A one-subject grid of six columns. The report keeps them in place and adds a seventh,
    // ملاحظات, whose cells stay empty.
    testing::TextGrid grid;
    grid.rows << QStringList { "م", "الاسم", "الصف", "الفصل", "المادة", "التقدير" }
              << QStringList { "1", "سعد", "الأول", "2", "الرياضيات", "ضعيف" }
              << QStringList { "2", "فهد", "الأول", "1", "الرياضيات", "مقبول" };
    const auto saved = save(weakStudentsReport(sampleSettings(), grid, kTitle, false), m_dir);
    const pugi::xml_node table = saved->tables().at(1);
    QCOMPARE(textOf(cellOf(table, 0, 6)), QStringLiteral("ملاحظات"));
    QCOMPARE(textOf(cellOf(table, 0, 5)), QStringLiteral("التقدير"));
    QCOMPARE(textOf(cellOf(table, 1, 4)), QStringLiteral("الرياضيات"));
    QCOMPARE(textOf(cellOf(table, 1, 6)), QString());
    QCOMPARE(textOf(cellOf(table, 2, 6)), QString());
}

void TestReports::draftHeadersAndWeakSubjects()
{
    testing::TextGrid grid;
    // The input headings are in English. The draft report replaces them with its own fixed Arabic
    // headings, and all subject columns collapse into one.
    grid.rows << QStringList { "#", "name", "class", "section", "الرياضيات", "العلوم", "الفقه" }
              << QStringList { "1", "سعد", "الأول", "2", "ضعيف", "", "مقبول" }
              << QStringList { "2", "فهد", "الأول", "1", "", "", "" };
    const auto saved = save(weakStudentsDraftReport(sampleSettings(), grid, kTitle), m_dir);
    const pugi::xml_node table = saved->tables().at(1);

    QCOMPARE(columnCount(table), 5);
    QCOMPARE(int(rowsOf(table).size()), 3 + 1);
    QStringList header;
    for (int c = 0; c < 5; ++c)
        header << textOf(cellOf(table, 0, c));
    QCOMPARE(header, QStringList({ "م", "الاسم", "الصف", "الفصل", "مواد الضعف" }));
    QCOMPARE(textOf(cellOf(table, 1, 1)), QStringLiteral("سعد"));
    QCOMPARE(textOf(cellOf(table, 1, 3)), QStringLiteral("2"));
    // Every non-empty subject cell is listed as "( heading / grade ) " with a trailing space, so
    // مقبول is listed beside ضعيف. A row with no grades gives an empty cell.
    QCOMPARE(
        textOf(cellOf(table, 1, 4)), QStringLiteral("( الرياضيات / ضعيف ) ( الفقه / مقبول ) "));
    QCOMPARE(textOf(cellOf(table, 2, 4)), QString());
    QCOMPARE(textOf(cellOf(table, 2, 1)), QStringLiteral("فهد"));
}

void TestReports::weakSubjects_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QString>("expected");

    // The four fixed columns. Only the columns after them are read as subjects.
    const QStringList base { "م", "الاسم", "الصف", "الفصل" };
    QTest::newRow("first and third subject")
        << base + QStringList { "أ", "ب", "ج" }
        << QStringList { "1", "n", "c", "s", "ضعيف", "", "مقبول" } << "( أ / ضعيف ) ( ج / مقبول ) ";
    // A single space counts as a grade, so the output carries it between " / " and " ) ".
    QTest::newRow("a blank counts as filled")
        << base + QStringList { "أ" } << QStringList { "1", "n", "c", "s", " " } << "( أ /   ) ";
    QTest::newRow("no subject column") << base << QStringList { "1", "n", "c", "s" } << "";
    QTest::newRow("columns 0 to 3 are never read")
        << base + QStringList { "أ" } << QStringList { "1", "n", "c", "s", "" } << "";
    // The one-subject layout's own subject and grade columns are read like any other subject
    // columns, as their headings.
    QTest::newRow("one-subject layout") << base + QStringList { "المادة", "التقدير" }
                                        << QStringList { "1", "n", "c", "s", "العلوم", "ضعيف" }
                                        << "( المادة / العلوم ) ( التقدير / ضعيف ) ";
}

void TestReports::weakSubjects()
{
    QFETCH(QStringList, header);
    QFETCH(QStringList, row);
    QFETCH(QString, expected);
    testing::TextGrid grid;
    grid.rows << header << row;
    // grid.table() turns the heading and the single row into the table the analysis reads.
    QCOMPARE(analysis::weakSubjects(grid.table(), 0), expected);
}

void TestReports::signatures_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("emptyNames");
    QTest::newRow("landscape") << true << false;
    QTest::newRow("portrait") << false << false;
    // With all four names and titles empty, the signature table must still have its two rows and
    // its columns.
    QTest::newRow("empty names still give the table") << true << true;
}

void TestReports::signatures()
{
    QFETCH(bool, landscape);
    QFETCH(bool, emptyNames);
    app::SchoolSettings settings = sampleSettings();
    if (emptyNames)
        settings.counsellorTitle = settings.counsellorName = settings.principalTitle
            = settings.principalName = QString();
    // Thirteen per-grade columns give a landscape report and seven aggregate columns a portrait
    // one, as in reportLayouts.
    Document document = subjectsReport(settings, plainGrid(landscape ? 13 : 7, 1), kTitle,
        landscape ? SubjectsMode::PerGrade : SubjectsMode::Aggregate);
    const auto saved = save(document, m_dir);
    // back() is the report table, and the signatures are nested in its last row.
    const pugi::xml_node table = testing::signaturesOf(saved->tables().back());
    // Landscape puts the principal in column 2, after an empty middle column. Portrait puts the
    // principal in column 1.
    const int last = landscape ? 2 : 1;

    QCOMPARE(int(rowsOf(table).size()), 2);
    QCOMPARE(columnCount(table), last + 1);
    QCOMPARE(textOf(cellOf(table, 0, 0)), settings.counsellorTitle);
    QCOMPARE(textOf(cellOf(table, 1, 0)), settings.counsellorName);
    QCOMPARE(textOf(cellOf(table, 0, last)), settings.principalTitle);
    QCOMPARE(textOf(cellOf(table, 1, last)), settings.principalName);
    if (landscape) {
        QCOMPARE(textOf(cellOf(table, 0, 1)), QString());
        QCOMPARE(textOf(cellOf(table, 1, 1)), QString());
    }
    // Every table-level border is nil, and no cell may draw a single-line border of its own
    // either.
    for (const char* edge : { "w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV" })
        QCOMPARE(tableBorder(table, edge), QStringLiteral("nil"));
    QVERIFY(!table.select_node(".//w:tcBorders/*[@w:val='single']"));
}

void TestReports::progressCountsEveryGridRow()
{
    QList<QPair<int, int>> steps;
    const auto progress = [&](int value, int maximum) { steps << qMakePair(value, maximum); };
    // The callback records each (value, maximum) pair the builder reports while it walks the grid.
    weakStudentsDraftReport(sampleSettings(), weakGrid(2, 4), kTitle, progress);
    // weakGrid(2, 4) has five rows, heading included. The builder reports six steps, from (0, 5)
    // to (5, 5).
    QCOMPARE(steps.size(), 6);
    QCOMPARE(steps.first(), qMakePair(0, 5));
    QCOMPARE(steps.last(), qMakePair(5, 5));
}

void TestReports::chartReport()
{
    // A 900 × 400 white picture with a blue bar. It only needs to be a non-null image with a known
    // aspect.
    QImage chart(900, 400, QImage::Format_RGB32);
    chart.fill(Qt::white);
    QPainter(&chart).fillRect(100, 100, 200, 300, Qt::blue);
    app::SchoolSettings settings = sampleSettings();
    // With the counsellor's name cleared, that signature cell still shows the title and ": " with
    // nothing after.
    settings.counsellorName.clear();
    const QString title = QStringLiteral("الفترة الأولى - مواد الضعف و التفوق في الصف ( الأول )");
    const auto saved = save(reports::chartReport(settings, chart, title), m_dir);

    QVERIFY(saved->landscape());
    const QStringList blocks = saved->blocks();
    // The blocks are the letterhead table, a blank paragraph and the chart table, with the
    // signatures as the fifth block. The fourth block is not checked.
    QCOMPARE(blocks.mid(0, 3), QStringList({ "table", "empty", "table" }));
    QCOMPARE(blocks.at(4), QStringLiteral("table"));
    const std::vector<pugi::xml_node> tables = saved->tables();
    QCOMPARE(int(tables.size()), 3);

    const pugi::xml_node chartTable = tables.at(1);
    QCOMPARE(int(rowsOf(chartTable).size()), 2);
    QCOMPARE(columnCount(chartTable), 1);
    QCOMPARE(textOf(cellOf(chartTable, 0, 0)), title);
    // The one-line title must sit in a single cell with no line breaks.
    QCOMPARE(cellOf(chartTable, 0, 0).select_nodes(".//w:br").size(), size_t(0));
    const pugi::xml_node extent = cellOf(chartTable, 1, 0).select_node(".//wp:extent").node();
    QVERIFY(extent);
    const double letterhead = sum(columnWidths(tables.at(0)));
    // The picture spans the letterhead's width: cx in EMU divided by 12700 gives points, within
    // 0.1.
    QVERIFY(qAbs(extent.attribute("cx").as_llong() / 12700.0 - letterhead) < 0.1);
    // Five letterhead lines of 14 points leave the page less than the
    // chart's full height: the chart gives up what the signatures need.
    const double height = extent.attribute("cy").as_llong() / 12700.0;
    QVERIFY2(height < 350 && height > 300, qPrintable(QString::number(height)));

    const pugi::xml_node signatures = tables.at(2);
    // The chart report's signatures are a single row of two cells, each holding "title : name".
    QCOMPARE(int(rowsOf(signatures).size()), 1);
    QCOMPARE(columnCount(signatures), 2);
    QCOMPARE(textOf(cellOf(signatures, 0, 0)), QStringLiteral("الموجه الطلابي : "));
    QCOMPARE(textOf(cellOf(signatures, 0, 1)), QStringLiteral("مدير المدرسة : محمد علي"));
    for (const char* edge : { "w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV" })
        QCOMPARE(tableBorder(signatures, edge), QStringLiteral("nil"));
}

void TestReports::chartReportWithoutPicture()
{
    app::SchoolSettings settings = sampleSettings();
    // The logo is cleared and the chart is a null QImage, so the document holds no drawing but
    // keeps its three tables.
    settings.logoFile.clear();
    const auto saved
        = save(reports::chartReport(settings, QImage(), QStringLiteral("عنوان")), m_dir);
    QVERIFY(!saved->body.select_node(".//w:drawing"));
    QCOMPARE(int(saved->tables().size()), 3);
}

void TestReports::settingsComeFromTheSettingsRow()
{
    // A throwaway program folder with its own database. The logo is copied under the file name the
    // settings expect.
    testing::ProgramFolder folder;
    QVERIFY(QFile::copy(kLogo, folder.file(QStringLiteral("data_folder/shear.gif"))));
    auto session = folder.session();
    // The seven placeholders are bound in order to the seven values. The quotes and the % test
    // that text passes through the binding unchanged.
    folder.exec(
        QStringLiteral("UPDATE optionform SET a_2 = ?, ke_3 = ?, show_e = ?, shear_wid = ?, "
                       "morshed_nam = ?, mozaf_k = ?, mozaf_s = ?"),
        { QStringLiteral("وزارة 'التعليم' %"), QStringLiteral("Liberation Sans"),
            QStringLiteral("لا"), 120, QStringLiteral("سالم"), QStringLiteral("Arial"), 9 });
    // The session read its settings before the update, so it must reload them to see the new
    // values.
    session->reloadSettings();

    const app::SchoolSettings& settings = session->settings();
    // Each assertion ties one updated column to a settings field: a_2 to the second Arabic line,
    // ke_3 to the third English line's font, show_e to the third column, morshed_nam to the
    // counsellor, and mozaf_k and mozaf_s to the body font.
    QCOMPARE(settings.arabicLines[1].text, std::optional<QString>("وزارة 'التعليم' %"));
    QCOMPARE(settings.englishLines[2].font.face, QStringLiteral("Liberation Sans"));
    QCOMPARE(settings.thirdColumn.word(), QStringLiteral("لا"));
    QCOMPARE(settings.counsellorName, QStringLiteral("سالم"));
    QCOMPARE(settings.bodyFont.face, QStringLiteral("Arial"));
    QCOMPARE(settings.bodyFont.size.points(), std::optional<double>(9));

    const auto saved = save(rankingReport(settings, plainGrid(12, 1), kTitle), m_dir);
    // shear_wid 120 gives a middle column of 120 + 10 = 130 points.
    QCOMPARE(columnWidths(saved->tables().at(0)).at(1), 130.0);
    // The logo copied into the program folder is found, so this time a drawing is written.
    QVERIFY(saved->body.select_node(".//w:drawing"));
    QVERIFY(textOf(saved->tables().at(0)).contains(QStringLiteral("وزارة 'التعليم' %")));
}

void TestReports::exportGuards_data()
{
    // Right_14 decides the export. 0 refuses with the PrintData message in plain style, even when
    // there is data. A right of 1 with only the heading row gives kNoData in Ok style. A null
    // right with data passes just as 1 does.
    QTest::addColumn<QVariant>("right");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<ui::MsgStyle>("style");

    QTest::newRow("refused, even with an empty grid")
        << QVariant(0) << 1 << false << users::Refusal::PrintData << ui::MsgStyle::PlainOk;
    QTest::newRow("refused with data")
        << QVariant(0) << 3 << false << users::Refusal::PrintData << ui::MsgStyle::PlainOk;
    QTest::newRow("header row only") << QVariant(1) << 1 << false << kNoData << ui::MsgStyle::Ok;
    QTest::newRow("null right and data")
        << QVariant() << 2 << true << QString() << ui::MsgStyle::PlainOk;
    QTest::newRow("granted and data")
        << QVariant(1) << 2 << true << QString() << ui::MsgStyle::PlainOk;
}

void TestReports::exportGuards()
{
    QFETCH(QVariant, right);
    QFETCH(int, rows);
    QFETCH(bool, allowed);
    QFETCH(QString, message);
    QFETCH(ui::MsgStyle, style);

    testing::ProgramFolder folder;
    auto session = folder.session();
    // There is no WHERE clause, so every user row gets the right. reloadUser then has to report
    // success.
    folder.exec(QStringLiteral("UPDATE users SET Right_14 = ?"), { right });
    QVERIFY(session->reloadUser());
    testing::TextGrid grid;
    // The row count includes the heading, so 1 means a grid with no data rows.
    for (int r = 0; r < rows; ++r)
        grid.rows << QStringList { QStringLiteral("م"), QString::number(r) };
    // The hook records messages instead of showing them, so the style and text of each one can be
    // checked.
    ui::MessageHook hook;
    QCOMPARE(exportAllowed(*session, grid), allowed);
    if (allowed) {
        QVERIFY(hook.shown().isEmpty());
    } else {
        QCOMPARE(hook.texts(), QStringList { message });
        QCOMPARE(hook.shown().first().style, style);
    }
}

void TestReports::showReportSaysWhenItCannotOpen()
{
    Document document = rankingReport(sampleSettings(), plainGrid(12, 1), kTitle);
    QString opened;
    // Replaces opening the file on the desktop. Returning false makes the open fail while still
    // recording the path.
    platform::desktop::setOpenHook([&](const QString& path) {
        opened = path;
        return false;
    });
    ui::MessageHook hook;
    // A failed open makes showReport return false and show exactly one non-empty message, yet the
    // file is already written at the path given to the hook.
    QVERIFY(!showReport(document, QStringLiteral("ترتيب الطلاب")));
    QCOMPARE(hook.shown().size(), 1);
    QVERIFY(!hook.last().isEmpty());
    QVERIFY(QFileInfo::exists(opened));

    platform::desktop::setOpenHook([&](const QString& path) {
        opened = path;
        return true;
    });
    hook.clear();
    // A successful open shows no message, and the opened file holds the report's title text.
    QVERIFY(showReport(document, QStringLiteral("ترتيب الطلاب")));
    QVERIFY(hook.shown().isEmpty());
    QVERIFY(platform::docx::readDocumentXml(opened).contains(QStringLiteral("طلاب الصف")));
    // Both hooks capture the local `opened` by reference, so the hook is cleared before this
    // function returns.
    platform::desktop::setOpenHook({});
}

void TestReports::pdfHoldsTheArabicTitle()
{
    // The conversion needs the office suite and pdftotext. Without them the case is skipped, not
    // failed.
    if (platform::office::officeProgram().isEmpty())
        QSKIP("the office suite is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");

    const QString docx = m_dir.filePath(QStringLiteral("ranking.docx"));
    testing::saveAsShown(rankingReport(sampleSettings(), plainGrid(12, 3), kTitle), docx);
    const platform::office::ConvertResult converted
        = platform::office::convertToPdf({ docx }, m_dir.path());
    QVERIFY2(converted.ok, qPrintable(converted.message));

    QProcess pdftotext;
    // The "-" output argument makes pdftotext write the text to standard output.
    pdftotext.start(QStringLiteral("pdftotext"), { converted.pdfs.first(), QStringLiteral("-") });
    // Waits up to 30 seconds before failing.
    QVERIFY(pdftotext.waitForFinished(30000));
    QString extracted = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Drop the direction marks pdftotext puts around right-to-left runs.
    extracted.remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]")));
    // The title's second line and the letterhead's first Arabic line must both come through as
    // readable text.
    QVERIFY2(extracted.contains(QStringLiteral("طلاب الصف ( الأول )")), qPrintable(extracted));
    QVERIFY(extracted.contains(QStringLiteral("المملكة العربية السعودية")));
}

void TestReports::narrowColumnsSetTheirTextSmaller_data()
{
    // The widest word and the column's width at a body size, in points.
    QTest::addColumn<double>("widestWord");
    QTest::addColumn<double>("columnWidth");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("fittedSize");
    QTest::addColumn<double>("fittedMargin");

    // (38.5 - 2 * 5.4) * 0.95 = 26.3 points for the word.
    QTest::newRow("fits") << 26.0 << 38.5 << 12.0 << 12.0 << 5.4;
    // 27.7 exceeds the 26.3 points. At 11 points the word is 27.7 × 11 / 12 ≈ 25.4, which fits, so
    // the size drops by one point.
    QTest::newRow("a little too wide") << 27.7 << 38.5 << 12.0 << 11.0 << 5.4;
    // At 7 points the word is 42.5 × 7 / 12 ≈ 24.8 and fits in 26.3, while at 8 points it would be
    // ≈ 28.3.
    QTest::newRow("set smaller") << 42.5 << 38.5 << 12.0 << 7.0 << 5.4;
    // At 6 points the word is 21.25 wide and needs 22.4 of the column.
    QTest::newRow("margins give way") << 42.5 << 28.9 << 12.0 << 6.0 << 3.25;
    // Even with margins of one point the column holds only 17.1 for it.
    QTest::newRow("smaller than the least size") << 42.5 << 20.0 << 12.0 << 4.5 << 1.0;
    // (25 − 2 × 1.95) × 0.95 ≈ 20.05 holds the 20-point word at the body's own 5 points, so a body
    // size below the least size is kept as it is, not raised.
    QTest::newRow("a body font smaller than the least size") << 20.0 << 25.0 << 5.0 << 5.0 << 1.95;
}

void TestReports::narrowColumnsSetTheirTextSmaller()
{
    QFETCH(double, widestWord);
    QFETCH(double, columnWidth);
    QFETCH(double, size);
    QFETCH(double, fittedSize);
    QFETCH(double, fittedMargin);

    // fitColumn returns the size to set the column's text in and the side margin each cell keeps.
    const ColumnFit fit = fitColumn(widestWord, columnWidth, size);
    QCOMPARE(fit.size, fittedSize);
    QCOMPARE(fit.sideMargin, fittedMargin);
    // The word fits what the margins leave, with the share kept for the
    // word processor's own measure.
    QVERIFY(widestWord * fit.size / size <= (columnWidth - 2 * fit.sideMargin) * kWordWidthShare);
}

void TestReports::weakStudentsWordsStayWhole_data()
{
    QTest::addColumn<int>("subjects");
    QTest::addColumn<int>("size");
    // Three subject counts times two sizes give six rows, up to all sixteen timetable subjects.
    for (const int subjects : { 12, 13, 16 })
        for (const int size : { 12, 14 })
            QTest::addRow("%d subjects, Amiri %d", subjects, size) << subjects << size;
}

void TestReports::weakStudentsWordsStayWhole()
{
    QFETCH(int, subjects);
    QFETCH(int, size);
    const QString face = QStringLiteral("Amiri");
    // A missing Amiri font fails the case instead of skipping it, since the widths are measured in
    // that font.
    QVERIFY2(testing::fontInstalled(face), "the Amiri font (fonts-hosny-amiri) is not installed");

    app::SchoolSettings settings = sampleSettings();
    settings.bodyFont = { face, app::FontSize(size) };
    const testing::TextGrid grid = timetableGrid(subjects, 6);
    const auto saved = save(weakStudentsReport(settings, grid, kTitle, true), m_dir);
    const pugi::xml_node table = saved->tables().at(1);

    // The layout's widths are kept: each subject its share of 60 per cent.
    const double letterhead = sum(columnWidths(saved->tables().at(0)));
    QList<double> expected;
    // The four fixed columns take 5, 20, 10 and 5 percent, and sharedPercents spreads the
    // remaining 60 percent over the subjects.
    for (double p : QList<double> { 5, 20, 10, 5 } + sharedPercents(60, subjects))
        expected << letterhead * p / 100;
    compareWidths(columnWidths(table), expected);

    // Every heading and grade is there, and no word is wider than its column.
    const int rows = int(grid.rows.size());
    // Every heading and grade must come out with exactly the grid's text, so fitting never drops
    // or cuts a cell.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < grid.rows.first().size(); ++c)
            QCOMPARE(textOf(cellOf(table, r, c)), grid.rows.at(r).at(c));
    // Measures each printed word in the given font and size, and lists those wider than their
    // column.
    const QStringList tooWide = testing::wordsTooWide(table, rows, face, size);
    QVERIFY2(tooWide.isEmpty(), qPrintable(tooWide.join(QLatin1Char('\n'))));

    // The text stays legible, and the columns wide enough (the name's and the
    // class's) keep the body font.
    for (const pugi::xml_node row : rowsOf(table)) {
        // The signature row holds the signatures, not grid text, so its sizes are not checked.
        if (row == testing::signatureRowOf(table))
            continue;
        for (const pugi::xpath_node sizeNode : row.select_nodes(".//w:szCs"))
            QVERIFY2(sizeNode.node().attribute("w:val").as_int() >= 2 * kLeastColumnFontSize,
                sizeNode.node().attribute("w:val").value());
    }
    // The name and class cells of the first data row carry no szCs, so they print at the document
    // default body size.
    for (const int column : { 1, 2 })
        QVERIFY(!cellOf(table, 1, column).select_node(".//w:szCs"));
}

void TestReports::rankingClassNumbersKeepTheBodySize_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("size");
    QTest::newRow("Amiri 16") << QStringLiteral("Amiri") << 16;
    QTest::newRow("DejaVu Sans 12") << QStringLiteral("DejaVu Sans") << 12;
    QTest::newRow("Liberation Serif 12") << QStringLiteral("Liberation Serif") << 12;
    QTest::newRow("Noto Kufi Arabic 12") << QStringLiteral("Noto Kufi Arabic") << 12;
}

// The class numbers keep the report's size whatever their heading «الفصل»
// needs: the heading row is fitted apart from the rows under it, and the
// heading stays whole, at a legible size.
void TestReports::rankingClassNumbersKeepTheBodySize()
{
    QFETCH(QString, face);
    QFETCH(int, size);
    app::SchoolSettings settings = sampleSettings();
    settings.bodyFont = { face, app::FontSize(size) };
    testing::TextGrid grid;
    // The headings come from the ranking's empty table, so the grid has the ranking report's real
    // columns.
    grid.rows << analysis::Ranking::emptyTable().headings();
    for (int i = 1; i <= 30; ++i) {
        QStringList row { QString::number(i), QStringLiteral("طالب %1").arg(i),
            QStringLiteral("الأول المتوسط"), QString::number(1 + i % 3) };
        // Pads each row with its number up to one less than the heading count, and the grade then
        // fills the last column.
        while (row.size() < grid.rows.first().size() - 1)
            row << QString::number(i);
        grid.rows << (row << QStringLiteral("ممتاز"));
    }
    const auto saved = save(rankingReport(settings, grid.table(), kTitle), m_dir);
    const pugi::xml_node table = saved->tables().at(1);
    const int section = int(grid.rows.first().indexOf(QStringLiteral("الفصل")));
    // The class column must be the fourth, as the test's checks assume.
    QCOMPARE(section, 3);

    // A cell without a szCs prints at the body size from the style defaults. Otherwise szCs is
    // halved to get points.
    const auto printedSize = [&](pugi::xml_node tc) {
        const pugi::xml_node run = tc.select_node(".//w:r/w:rPr/w:szCs").node();
        return run ? run.attribute("w:val").as_int() / 2.0 : double(size);
    };
    const double heading = printedSize(cellOf(table, 0, section));
    QVERIFY2(
        heading <= size && heading >= kLeastColumnFontSize, qPrintable(QString::number(heading)));
    // Passed a row count of 1, against the grid's full row count in weakStudentsWordsStayWhole.
    const QStringList tooWide = testing::wordsTooWide(table, 1, face, size);
    QVERIFY2(tooWide.isEmpty(), qPrintable(tooWide.join(QLatin1Char('\n'))));
    for (int r = 1; r <= 30; ++r) {
        // The class numbers 1 + r % 3 must stay intact and keep the body size, however small the
        // heading above them is set.
        QCOMPARE(textOf(cellOf(table, r, section)), QString::number(1 + r % 3));
        QCOMPARE(printedSize(cellOf(table, r, section)), double(size));
    }
}

// Columns of one width read in one size: the subjects' headings in one, the
// grades under them in one, as wide as the narrowest fit of any of them.
void TestReports::equalColumnsReadInOneSize()
{
    app::SchoolSettings settings = sampleSettings();
    settings.bodyFont = { QStringLiteral("Amiri"), app::FontSize(16) };
    const testing::TextGrid grid = timetableGrid(15, 6);
    const auto saved = save(weakStudentsReport(settings, grid, kTitle, true), m_dir);
    const pugi::xml_node table = saved->tables().at(1);
    const auto printedSize = [&](pugi::xml_node tc) {
        const pugi::xml_node run = tc.select_node(".//w:r/w:rPr/w:szCs").node();
        // 16 is the body size set above, used when a cell's runs carry no size of their own.
        return run ? run.attribute("w:val").as_int() / 2.0 : 16.0;
    };
    QSet<double> headings;
    QSet<double> grades;
    // Columns 4 to 18 are the fifteen subjects.
    for (int c = 4; c < 4 + 15; ++c) {
        headings << printedSize(cellOf(table, 0, c));
        for (int r = 1; r <= 6; ++r)
            if (!textOf(cellOf(table, r, c)).isEmpty())
                grades << printedSize(cellOf(table, r, c));
    }
    // A single value in each set means all fifteen equal-width columns share one heading size and
    // one grade size.
    QCOMPARE(headings.size(), 1);
    QCOMPARE(grades.size(), 1);
    QVERIFY(*headings.begin() >= kLeastColumnFontSize);
    // «ضعيف» is narrower than the subjects' names: the grades are not set as
    // small as the headings.
    QVERIFY2(*grades.begin() > *headings.begin(),
        qPrintable(QStringLiteral("%1 %2").arg(*grades.begin()).arg(*headings.begin())));
}

void TestReports::pdfKeepsTheWordsWhole()
{
    if (platform::office::officeProgram().isEmpty())
        QSKIP("the office suite is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");

    // Twelve timetable subjects with six students, in the sample's 12-point Amiri body font.
    const testing::TextGrid grid = timetableGrid(12, 6);
    const QString docx = m_dir.filePath(QStringLiteral("weak-students.docx"));
    testing::saveAsShown(weakStudentsReport(sampleSettings(), grid, kTitle, true), docx);
    const platform::office::ConvertResult converted
        = platform::office::convertToPdf({ docx }, m_dir.path());
    QVERIFY2(converted.ok, qPrintable(converted.message));
    // When a render directory is set, the PDF is also copied there so it can be looked at after
    // the run.
    if (const QString dir = testing::renderDir(); !dir.isEmpty())
        QFile::copy(
            converted.pdfs.first(), QDir(dir).filePath(QStringLiteral("weak-students.pdf")));
    // pdfWords gives each page's words with their vertical positions. Only the words are used
    // here.
    const QList<testing::PageWords> pages = testing::pdfWords(converted.pdfs.first());
    QVERIFY(!pages.isEmpty());

    // A word is known by its letters: pdftotext gives a ligature's letters
    // in the order the font names them, which reading backwards turns round.
    const auto letters = [](QString word) {
        std::sort(word.begin(), word.end());
        return word;
    };
    // Keyed by sorted letters, with the printed forms kept as values, so one key can hold several
    // prints of the same word.
    QMultiHash<QString, QString> printed;
    for (const testing::PageWords& page : pages)
        for (const auto& [word, top] : page)
            printed.insert(letters(word), word);
    // Each word of each heading stands whole, and so does each weak grade.
    for (const QString& subject : kTimetable.mid(0, 12))
        for (const QString& word : subject.split(QLatin1Char(' ')))
            QVERIFY2(printed.contains(letters(word)), qPrintable(word));
    int weak = 0;
    // The heading row holds no ضعيف, so the count is the number of weak grades in the data rows.
    for (const QStringList& row : grid.rows)
        weak += int(row.count(QStringLiteral("ضعيف")));
    // An equal count means no weak grade was split across lines or lost.
    QCOMPARE(int(printed.count(letters(QStringLiteral("ضعيف")))), weak);
}

void TestReports::sharesKeepTheirSignOnTheirLine_data()
{
    QTest::addColumn<bool>("primary");
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("size");
    // Both reports with Amiri 16 and Noto Kufi Arabic at 12 and 16 give six rows.
    for (const bool primary : { false, true }) {
        const char* report = primary ? "per level" : "per grade";
        QTest::addRow("%s, Amiri 16", report) << primary << QStringLiteral("Amiri") << 16;
        for (const int size : { 12, 16 })
            QTest::addRow("%s, Noto Kufi Arabic %d", report, size)
                << primary << QStringLiteral("Noto Kufi Arabic") << size;
    }
}

// A share's "%" stays on the line of its number, on its left as a reader of
// the right-to-left line expects it, whatever the column's width and the
// body font: the subjects' reports counted per grade (per level in a
// primary school), as LibreOffice prints them.
void TestReports::sharesKeepTheirSignOnTheirLine()
{
    QFETCH(bool, primary);
    QFETCH(QString, face);
    QFETCH(int, size);
    // A missing font fails the case, since the layout is measured in that font.
    QVERIFY2(testing::fontInstalled(face), qPrintable(face + QStringLiteral(" is not installed")));
    if (platform::office::officeProgram().isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        // Without the tools the case is skipped, except when the CI variable is set, where the
        // case fails instead.
        QVERIFY2(qEnvironmentVariableIsEmpty("CI"), "CI installs LibreOffice and pdftotext");
        QSKIP("the office suite or pdftotext is not installed");
    }

    app::SchoolSettings settings = sampleSettings();
    settings.bodyFont = { face, app::FontSize(size) };
    const analysis::ResultTable subjects
        = perGradeSubjects(primary ? analysis::PrimarySubjectsAnalysis::levelScale()
                                   : analysis::SubjectsAnalysis::gradeScale());
    // The data tag becomes the file name, for example "per grade, Amiri 16" gives
    // "shares-per-grade-Amiri-16".
    const QString name = QStringLiteral("shares-%1")
                             .arg(QString::fromLatin1(QTest::currentDataTag())
                                      .replace(QLatin1Char(' '), QLatin1Char('-'))
                                      .remove(QLatin1Char(',')));
    const QString docx = m_dir.filePath(name + QStringLiteral(".docx"));
    testing::saveAsShown(primary
            ? primarySubjectsReport(settings, subjects, kTitle, PrimarySubjectsMode::PerLevel)
            : subjectsReport(settings, subjects, kTitle, SubjectsMode::PerGrade),
        docx);
    const platform::office::ConvertResult converted
        = platform::office::convertToPdf({ docx }, m_dir.path());
    QVERIFY2(converted.ok, qPrintable(converted.message));
    if (const QString dir = testing::renderDir(); !dir.isEmpty()) {
        // QFile::copy does not overwrite an existing file, so any copy from an earlier run is
        // removed first.
        QFile::remove(QDir(dir).filePath(name + QStringLiteral(".pdf")));
        QFile::copy(converted.pdfs.first(), QDir(dir).filePath(name + QStringLiteral(".pdf")));
    }
    // placedWords gives each page's words with their boxes, which the checks below compare by
    // position.
    const QList<QList<testing::PlacedWord>> pages = testing::placedWords(converted.pdfs.first());
    QVERIFY(!pages.isEmpty());

    // Each "%" is printed as one word with its number, or beside a number
    // on its line: their middles level, the sign on the number's left, at
    // most a blank's width apart.
    static const QRegularExpression digits(QStringLiteral("[0-9]"));
    // The sign must sit on the number's line, with centres within 1 point, and lie to the left of
    // the number, allowing 0.5 point of overlap. The gap may be at most half the font size, for
    // example 8 points at size 16.
    const auto besideANumber = [&](const QList<testing::PlacedWord>& words,
                                   const testing::PlacedWord& sign) {
        return std::any_of(words.begin(), words.end(), [&](const testing::PlacedWord& number) {
            // A candidate must contain a digit and no % of its own, so one sign cannot count as
            // another's number.
            return number.text.contains(digits) && !number.text.contains(QLatin1Char('%'))
                && qAbs(number.box.center().y() - sign.box.center().y()) < 1
                && number.box.left() >= sign.box.right() - 0.5
                && number.box.left() - sign.box.right() <= size * 0.5;
        });
    };
    int shares = 0;
    for (int page = 0; page < pages.size(); ++page) {
        for (const testing::PlacedWord& word : pages.at(page)) {
            if (!word.text.contains(QLatin1Char('%')))
                continue;
            ++shares;
            // When the sign and digits come out as one word, the sign must come before the first
            // digit in the extracted text.
            if (word.text.contains(digits)) {
                QVERIFY2(word.text.indexOf(QLatin1Char('%')) < word.text.indexOf(digits),
                    qPrintable(word.text + QStringLiteral(": the sign is not on the left")));
                continue;
            }
            QVERIFY2(besideANumber(pages.at(page), word),
                qPrintable(QStringLiteral("a «%» on page %1 at %2, %3 stands apart from its number")
                               .arg(page + 1)
                               .arg(word.box.left())
                               .arg(word.box.top())));
        }
    }
    // Each GradeShare column holds one share per row, so the count is rows times share columns: 8
    // rows times the scale's number of grades.
    int expected = 0;
    for (const analysis::ResultColumn& column : subjects.columns)
        expected += column.kind == analysis::Column::GradeShare ? int(subjects.rowCount()) : 0;
    QCOMPARE(shares, expected);
}

// QTEST_MAIN supplies main(), creating the Qt application object and running every slot of
// TestReports in order.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
