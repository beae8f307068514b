/*
 * Checks the Word document writer end to end: each test builds a Document through its Table, Cell,
 * Paragraph and Picture handles, saves it into the shared temporary directory, reads the package
 * back with readDocumentXml, readPart and partNames, and inspects the parsed XML with pugixml
 * XPath queries. Column fitting (fitTables, fitTurned) is checked against Qt font metrics taken at
 * a 1000-pixel size, so that measured advances scale linearly to any point size. Other tests cover
 * package timestamps, two threads saving one document, save failures, pictures, and PDF conversion
 * through LibreOffice and pdftotext, which skip when those programs are absent.
 */
#include "core/platform/docx/column_fit.h"
#include "core/platform/docx/document.h"
#include "core/platform/docx/zip_package.h"
#include "core/platform/office/pdf_converter.h"
#include "core/platform/office/show_document.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <pugixml.hpp>

#include <array>
#include <latch>
#include <optional>
#include <thread>
#include <vector>

using namespace platform::docx;

namespace {

// A saved document's parts, parsed, for checking the written structure.
struct Saved
{
    // Where the document was saved; tests read further parts, such as media or content types, from
    // this path with readPart.
    QString path;
    // word/document.xml. The other two documents hold word/styles.xml and the document's
    // relationships; a part that is absent loads an empty buffer, so any query on it finds
    // nothing.
    pugi::xml_document document;
    pugi::xml_document styles;
    pugi::xml_document relations;

    // Queries only document.xml; styles and relations are queried through their members directly.
    pugi::xpath_node_set all(const char* query) const { return document.select_nodes(query); }
    // First match, or a null node that converts to false, which the tests use to check that an
    // element is absent.
    pugi::xml_node one(const char* query) const { return document.select_node(query).node(); }
    // The query must end in an attribute step such as "/@w:val"; a query that selects an element
    // has no attribute, so the result is an empty string.
    QString value(const char* query) const
    {
        return QString::fromUtf8(document.select_node(query).attribute().value());
    }
};

// Saves the document, then parses the three parts. A failing save throws DocxError out to the
// calling test. Calls that reuse a name overwrite the earlier file in the shared directory.
std::unique_ptr<Saved> saveAndRead(
    const Document& doc, const QTemporaryDir& dir, const QString& name = QStringLiteral("out.docx"))
{
    auto saved = std::make_unique<Saved>();
    saved->path = dir.filePath(name);
    doc.save(saved->path);
    // readDocumentXml returns a QString, empty for a missing file, so it is turned back into UTF-8
    // bytes for pugixml's buffer loader.
    const QByteArray xml = readDocumentXml(saved->path).toUtf8();
    saved->document.load_buffer(xml.constData(), size_t(xml.size()));
    // value_or("") gives an empty buffer for a missing part; the load then fails and leaves the
    // document empty instead of stopping the test here.
    const QByteArray styles = readPart(saved->path, QStringLiteral("word/styles.xml")).value_or("");
    saved->styles.load_buffer(styles.constData(), size_t(styles.size()));
    const QByteArray rels
        = readPart(saved->path, QStringLiteral("word/_rels/document.xml.rels")).value_or("");
    saved->relations.load_buffer(rels.constData(), size_t(rels.size()));
    return saved;
}

// What the body holds, in order: "tbl" for a table, "thin" for an empty
// paragraph one point high, "p" for any other paragraph.
QStringList bodyKinds(const Saved& saved)
{
    QStringList kinds;
    // Only the body's direct children are read, so tables nested in cells are not counted, and
    // w:sectPr is skipped because it is neither w:tbl nor w:p.
    for (pugi::xml_node node : saved.one("//w:body").children()) {
        const std::string_view name = node.name();
        if (name == "w:tbl") {
            kinds << QStringLiteral("tbl");
        } else if (name == "w:p") {
            const pugi::xml_node pPr = node.child("w:pPr");
            const pugi::xml_node spacing = pPr.child("w:spacing");
            // Thin means: no run; an exact line of 20 twips, which is one point; no space after,
            // where as_int(-1) stops a missing attribute from passing as zero; and a paragraph
            // mark of 2 half-points, one point, for both Latin and complex scripts.
            const bool thin = !node.child("w:r") && spacing.attribute("w:line").as_int() == 20
                && std::string_view(spacing.attribute("w:lineRule").value()) == "exact"
                && spacing.attribute("w:after").as_int(-1) == 0
                && pPr.child("w:rPr").child("w:sz").attribute("w:val").as_int() == 2
                && pPr.child("w:rPr").child("w:szCs").attribute("w:val").as_int() == 2;
            kinds << (thin ? QStringLiteral("thin") : QStringLiteral("p"));
        }
    }
    return kinds;
}

// The names of a node's children, in order.
QStringList childNames(pugi::xml_node parent)
{
    // Used to check the order of property elements, which the file format fixes.
    QStringList list;
    for (pugi::xml_node node : parent.children())
        list << QString::fromUtf8(node.name());
    return list;
}

// Qt draws PNG, JPEG and BMP pictures itself: white, with the top-left quarter dark green, 48 by
// 24 pixels at the default size. The GIF fixture ignores the requested size.
QByteArray imageBytes(const char* format, QSize size = QSize(96, 48))
{
    // Qt writes no GIF: the logo as the settings window stores it is a fixture.
    if (QByteArray(format) == "GIF") {
        QFile gif(QStringLiteral(TEST_FIXTURES "/logo-96x48.gif"));
        // Empty bytes when the fixture cannot be opened; the picture test checks for that before
        // using them.
        return gif.open(QIODevice::ReadOnly) ? gif.readAll() : QByteArray();
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // size / 2 halves both sides, so the green block is a quarter of the area.
    painter.fillRect(QRect(QPoint(0, 0), size / 2), Qt::darkGreen);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format name picks Qt's image writer; the bytes stay empty if none is found for it.
    image.save(&buffer, format);
    return bytes;
}

} // namespace

// Each slot builds its own Document; the only state the slots share is the temporary directory.
class TestDocx : public QObject
{
    Q_OBJECT

private slots:
    void packageHasTheParts();
    void everyTableKeepsItsWordsWhole_data();
    void everyTableKeepsItsWordsWhole();
    void savingWritesTheDocumentAsItStands();
    void columnsOfOneWidthShareOneSize();
    void headingRowIsFittedApartFromItsFigures();
    void headingTooLongRunsUpItsCell_data();
    void headingTooLongRunsUpItsCell();
    void turnedHeadingFitsItsColumn_data();
    void turnedHeadingFitsItsColumn();
    void defaultFontAndDirection_data();
    void defaultFontAndDirection();
    void paragraphAlignment_data();
    void paragraphAlignment();
    void paragraphFonts_data();
    void paragraphFonts();
    void lineBreaksStayInTheParagraph();
    void pageSetUp_data();
    void pageSetUp();
    void columnWidthsReadBack();
    void letterheadWidthsKeepTheTotal();
    void horizontalMergeSpansColumns();
    void verticalMergeGathersTheText();
    void shadingOnlyOnShadedCells();
    void cellBordersRemoved();
    void tableBordersRemovedAndGridRestored();
    void rowBorderTakesTheVisualSide_data();
    void rowBorderTakesTheVisualSide();
    void addedRowKeepsWidthsNotShading();
    void propertiesStayInSchemaOrder();
    void paragraphsTheWriterAddsAreThin_data();
    void paragraphsTheWriterAddsAreThin();
    void savingLeavesTheDocumentAsItWas();
    void twoThreadsSaveOneDocument();
    void everyPartCarriesTheFixedTime();
    void rowMarks_data();
    void rowMarks();
    void rowKeptWithNext();
    void nestedTableLeavesTheCellClosed();
    void picture_data();
    void picture();
    void pictureNaturalSize();
    void notAPicture();
    void saveToUnwritablePathFails_data();
    void saveToUnwritablePathFails();
    void arabicSurvivesPdfConversion();
    void failedConversionIsReported();

private:
    // Lives as long as the test object, so files written by one slot are still there during later
    // slots, and a default "out.docx" is overwritten by each test that uses it.
    QTemporaryDir m_dir;
};

void TestDocx::packageHasTheParts()
{
    Document doc;
    doc.addParagraph(QStringLiteral("نص"));
    const auto saved = saveAndRead(doc, m_dir);
    // Names of the zip entries as stored in the package.
    const QStringList parts = partNames(saved->path);
    for (const char* part : { "[Content_Types].xml", "_rels/.rels", "word/document.xml",
             "word/styles.xml", "word/settings.xml", "word/_rels/document.xml.rels" })
        QVERIFY2(parts.contains(QLatin1String(part)), part);
    // Targets are relative to word/, where the relationships part sits.
    QVERIFY(saved->relations.select_node("//Relationship[@Target='styles.xml']"));
    QVERIFY(saved->relations.select_node("//Relationship[@Target='settings.xml']"));
    // The body ends with the section properties after the last paragraph.
    QCOMPARE(QString::fromUtf8(saved->one("/w:document/w:body").last_child().name()),
        QStringLiteral("w:sectPr"));
    // A path with no file gives an empty string, not an exception.
    QCOMPARE(readDocumentXml(m_dir.filePath(QStringLiteral("missing.docx"))), QString());
}

void TestDocx::everyTableKeepsItsWordsWhole_data()
{
    // Where the table stands, and whether the narrow column's heading run
    // names its own size (20 points, against the document's 12).
    QTest::addColumn<bool>("nested");
    QTest::addColumn<bool>("ownSize");
    QTest::newRow("in the body") << false << false;
    QTest::newRow("in a cell") << true << false;
    QTest::newRow("a run of its own size") << false << true;
}

// Whatever builds a table, the document fitted keeps its words whole: a
// column too narrow for its longest word has every run and mark set smaller
// in one proportion, its width kept; a column wide enough is left alone.
void TestDocx::everyTableKeepsItsWordsWhole()
{
    // nested puts the 3 by 4 table in the cell of a one-cell table; otherwise it is the second
    // body table, after that outer one.
    QFETCH(bool, nested);
    QFETCH(bool, ownSize);
    Document doc;
    doc.setDefaultFont(Font::all(QStringLiteral("Amiri"), 12));
    Table outer = doc.addTable(1, 1);
    // The outer table is built in both cases, so in the body case the fitted table is w:tbl[2].
    Table table = nested ? outer.cell(0, 0).addTable(3, 4) : doc.addTable(3, 4);
    const double narrow = 24;
    // 24 points is 480 twips; the width check below expects exactly that, so fitting must not
    // widen the column.
    table.setColumnWidth(3, narrow);
    const QString word = QStringLiteral("المجموع");
    // A default Font names no size, so the run takes the document's 12 points unless the row asks
    // for its own 20.
    table.cell(0, 3).addText(word, ownSize ? Font::all(QStringLiteral("Amiri"), 20) : Font());
    // The figure below the heading; it must be scaled in the same proportion as the heading.
    table.cell(1, 3).addText(QStringLiteral("5"));
    // Column 0 keeps the width a new table gives it, wide enough for the word, so it is expected
    // to stay unscaled.
    table.cell(0, 0).addText(word);
    doc.fitTables();
    const auto saved = saveAndRead(doc, m_dir);

    const pugi::xml_node tbl
        = saved->one(nested ? "//w:tbl/w:tr/w:tc/w:tbl" : "/w:document/w:body/w:tbl[2]");
    QVERIFY(tbl);
    // gridCol[4] is column index 3, because XPath counts from one: 24 * 20 = 480 twips.
    QCOMPARE(tbl.select_node("w:tblGrid/w:gridCol[4]").node().attribute("w:w").as_int(),
        int(narrow * 20));
    // The heading's run and the grade below it, at one proportion of the
    // size each was given.
    const auto sizeOf = [&](int row, const char* element) {
        // The query runs relative to the table node; row + 1 and w:tc[4] turn zero-based indices
        // into XPath's one-based ones.
        const std::string query
            = "w:tr[" + std::to_string(row + 1) + "]/w:tc[4]/w:p/w:r/w:rPr/" + element;
        // Sizes are stored in half-points, so dividing by two gives points; a missing element
        // reads as 0.
        return tbl.select_node(query.c_str()).node().attribute("w:val").as_int() / 2.0;
    };
    // The size each run had before fitting: the heading's own 20, or the document's 12.
    const double given = ownSize ? 20 : 12;
    const double heading = sizeOf(0, "w:szCs");
    // Greater than zero proves a size was written at all; below the given size proves it was
    // reduced.
    QVERIFY2(heading > 0 && heading < given, qPrintable(QString::number(heading)));
    // The figure was given 12 points, so it should be at heading * 12 / given. With an own size of
    // 20 and a heading of 10, the figure is expected at 6, within half a point of rounding to
    // half-points.
    QVERIFY2(qAbs(sizeOf(1, "w:szCs") - heading * 12 / given) <= 0.5,
        qPrintable(QString::number(sizeOf(1, "w:szCs"))));
    // The word fits what the column's margins leave.
    QFont font(QStringLiteral("Amiri"));
    // At a 1000-pixel size without hinting, the advance divided by 1000 is the width per unit of
    // size, so multiplying by the size in points gives the width in points.
    font.setPixelSize(1000);
    font.setHintingPreference(QFont::PreferNoHinting);
    const pugi::xml_node margin = tbl.select_node("w:tr[1]/w:tc[4]/w:tcPr/w:tcMar/w:left").node();
    // The cell's own left margin in twips when the fit wrote one, otherwise the default margin,
    // already in points.
    const double side = margin ? margin.attribute("w:w").as_int() / 20.0 : kDefaultCellSideMargin;
    // Both side margins come off the column's width, because the word has to fit between them.
    QVERIFY(QFontMetricsF(font).horizontalAdvance(word) * heading / 1000 <= narrow - 2 * side);
    // The wide column keeps the document's font.
    QVERIFY(!tbl.select_node("w:tr[1]/w:tc[1]//w:szCs"));
}

// Saving writes what the document holds, whether fonts can be read or not:
// the fit is a step of its own, and stays in the document once taken.
void TestDocx::savingWritesTheDocumentAsItStands()
{
    Document doc;
    doc.setDefaultFont(Font::all(QStringLiteral("Amiri"), 12));
    Table table = doc.addTable(2, 3);
    table.setColumnWidth(2, 24);
    table.cell(0, 2).addText(QStringLiteral("المجموع"));
    const auto asBuilt = saveAndRead(doc, m_dir, QStringLiteral("built.docx"));
    // Before fitTables, saving writes no sizes in the table and no cell margins: the save itself
    // fits nothing.
    QVERIFY(!asBuilt->one("//w:tbl//w:szCs"));
    QVERIFY(!asBuilt->one("//w:tcMar"));

    doc.fitTables();
    const auto fitted = saveAndRead(doc, m_dir, QStringLiteral("fitted.docx"));
    // Column index 2 is w:tc[3]: the fitted heading now carries its own size.
    QVERIFY(fitted->one("//w:tr[1]/w:tc[3]//w:r/w:rPr/w:szCs"));
    // Fitted again, the table stays as it is.
    doc.fitTables();
    const auto again = saveAndRead(doc, m_dir, QStringLiteral("again.docx"));
    // A second fit changes nothing, so the two saved document parts are identical.
    QCOMPARE(readDocumentXml(again->path), readDocumentXml(fitted->path));
}

// Columns of one width read in one size, the smallest any of them needs;
// a column of another width keeps its own.
void TestDocx::columnsOfOneWidthShareOneSize()
{
    Document doc;
    doc.setDefaultFont(Font::all(QStringLiteral("Amiri"), 16));
    Table table = doc.addTable(2, 5);
    // Words for the four 40-point columns; of these only «الرياضيات» is too long at 16.
    const QStringList words { QStringLiteral("ضعيف"), QStringLiteral("الرياضيات"),
        QStringLiteral("العلوم"), QStringLiteral("ممتاز") };
    for (int c = 1; c <= 4; ++c) {
        // Columns 1 to 4 share one width, so they form one group for fitting.
        table.setColumnWidth(c, 40);
        table.cell(1, c).addText(words.at(c - 1));
    }
    // A column of a different width, fitted on its own.
    table.setColumnWidth(0, 60);
    table.cell(1, 0).addText(QStringLiteral("الاجتماعيات"));
    doc.fitTables();
    const auto saved = saveAndRead(doc, m_dir);

    const auto sizeAt = [&](int column) {
        const std::string query
            = "//w:tr[2]/w:tc[" + std::to_string(column + 1) + "]//w:r/w:rPr/w:szCs";
        const pugi::xml_node size = saved->one(query.c_str());
        // A run with no size of its own reads at the document's 16.
        return size ? size.attribute("w:val").as_int() / 2.0 : 16.0;
    };
    // The longest word, «الرياضيات», does not fit 40 points at 16.
    QVERIFY2(sizeAt(2) < 16, qPrintable(QString::number(sizeAt(2))));
    for (int c = 1; c <= 4; ++c)
        QCOMPARE(sizeAt(c), sizeAt(2));
    // Column 0's size differs, showing that the shared size did not spread beyond the 40-point
    // columns.
    QVERIFY(sizeAt(0) != sizeAt(2));
}

// A heading row is fitted apart: a column's figures keep their size when
// only its heading is too wide, and read in one size down the column.
void TestDocx::headingRowIsFittedApartFromItsFigures()
{
    Document doc;
    doc.setDefaultFont(Font::all(QStringLiteral("Amiri"), 12));
    Table table = doc.addTable(4, 3);
    // Row 0 becomes a heading row, fitted apart from the rows under it.
    table.setHeaderRows(1);
    // 34 points is too narrow for «الفصل الدراسي» at 12 but wide enough for the one-digit figures.
    table.setColumnWidth(2, 34);
    table.cell(0, 2).addText(QStringLiteral("الفصل الدراسي"));
    for (int r = 1; r < 4; ++r)
        table.cell(r, 2).addText(QString::number(r));
    doc.fitTables();
    const auto saved = saveAndRead(doc, m_dir);

    const pugi::xml_node heading = saved->one("//w:tr[1]/w:tc[3]//w:r/w:rPr/w:szCs");
    QVERIFY(heading);
    // 24 half-points is 12 points, so the heading was set smaller.
    QVERIFY(heading.attribute("w:val").as_int() < 24);
    // kLeastColumnFontSize is in points and the file is in half-points, hence the doubling.
    QVERIFY(heading.attribute("w:val").as_int() >= 2 * kLeastColumnFontSize);
    // XPath rows 2 to 4 are data rows 1 to 3: none of them carries a size of its own, so the
    // figures stay at 12.
    for (int r = 2; r <= 4; ++r) {
        const std::string query = "//w:tr[" + std::to_string(r) + "]/w:tc[3]//w:szCs";
        QVERIFY2(!saved->one(query.c_str()), query.c_str());
    }
}

void TestDocx::headingTooLongRunsUpItsCell_data()
{
    QTest::addColumn<bool>("keepSize"); // Table::setHeadingsKeepTheirSize
    QTest::addColumn<double>("width"); // of the heading's column, points
    QTest::addColumn<bool>("turned");
    // «المجموع» in Amiri 12 is some 26 points wide, and Amiri's letters 21
    // points high.
    QTest::newRow("set smaller across") << false << 30.0 << false;
    // At 14 points even the least size leaves the word too long across, so it turns.
    QTest::newRow("too narrow across even small") << false << 14.0 << true;
    // Keeping its size, the heading fits across a 60-point column at 12 and stays text.
    QTest::newRow("keeping its size, room across") << true << 60.0 << false;
    // Keeping its size, 30 points is too narrow at 12, and shrinking is not allowed, so it turns.
    QTest::newRow("keeping its size, no room across") << true << 30.0 << true;
}

// A heading too long for its column across runs up its cell, drawn as a
// picture of itself: as large as the column's width allows, its size at most,
// and at least as long as the heading. Its row's headings stand in the middle
// of the row.
void TestDocx::headingTooLongRunsUpItsCell()
{
    QFETCH(bool, keepSize);
    QFETCH(double, width);
    QFETCH(bool, turned);
    const QString face = QStringLiteral("Amiri");
    const QString word = QStringLiteral("المجموع");
    Document doc;
    doc.setDefaultFont(Font::all(face, 12));
    Table table = doc.addTable(3, 3);
    table.setHeaderRows(1);
    // Forbids shrinking headings, which leaves turning as the only way to fit.
    table.setHeadingsKeepTheirSize(keepSize);
    table.setColumnWidth(2, width);
    // A second heading in the same row that fits across, used to check that the whole row is
    // centred vertically.
    table.cell(0, 0).addText(QStringLiteral("الاسم"));
    table.cell(0, 2).addText(word);
    doc.fitTables();
    const auto saved = saveAndRead(doc, m_dir);

    const pugi::xml_node cell = saved->one("//w:tr[1]/w:tc[3]");
    // An inline drawing in the cell is the turned heading's picture.
    const pugi::xml_node picture = cell.select_node(".//wp:inline").node();
    QCOMPARE(bool(picture), turned);
    QFont font(face);
    // Measured at 1000 pixels so that the length check below scales to any size.
    font.setPixelSize(1000);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(font);
    if (!turned) {
        QCOMPARE(QString::fromUtf8(cell.select_node(".//w:t").node().child_value()), word);
        // When nothing turns, no cell anywhere gets a vertical alignment.
        QVERIFY(!saved->one("//w:vAlign"));
        return;
    }
    // The text is replaced, not kept beside the picture; the picture's description keeps the
    // words.
    QVERIFY(!cell.select_node(".//w:t"));
    QCOMPARE(QString::fromUtf8(picture.child("wp:docPr").attribute("descr").value()), word);
    // Extents are in EMU, 12700 per point: cx is the picture's width across the column, cy its
    // length up the cell.
    const double across = picture.child("wp:extent").attribute("cx").as_llong() / 12700.0;
    const double length = picture.child("wp:extent").attribute("cy").as_llong() / 12700.0;
    // Across the column the picture is one line high, so dividing its width by the line height per
    // unit of size (ascent plus descent over 1000) gives the size it was drawn at.
    const double size = across / ((metrics.ascent() + metrics.descent()) / 1000);
    const pugi::xml_node margin = cell.select_node("w:tcPr/w:tcMar/w:left").node();
    const double side = margin ? margin.attribute("w:w").as_int() / 20.0 : kDefaultCellSideMargin;
    // 0.05 allows for the margins being stored in whole twips.
    QVERIFY2(across <= width - 2 * side + 0.05, qPrintable(QString::number(across)));
    // At most the given 12, plus rounding, and never below the least column size.
    QVERIFY2(size <= 12.05 && size >= kLeastColumnFontSize, qPrintable(QString::number(size)));
    // The picture must be long enough for the whole heading at the derived size.
    QVERIFY(length >= metrics.horizontalAdvance(word) * size / 1000);
    // The picture is of the heading turned: taller than wide, with ink on it
    // and nothing behind it, so the heading's shading shows.
    const std::optional<QByteArray> png
        = readPart(saved->path, QStringLiteral("word/media/image1.png"));
    // The first picture in the package is named image1, and a turned heading is stored as PNG.
    QVERIFY(png);
    const QImage image = QImage::fromData(*png);
    QVERIFY(image.height() > image.width());
    // A transparent corner shows that no background was painted.
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixelColor(x, y).alpha() > 128 ? 1 : 0;
    // More than a twentieth of the pixels are over half opaque, so the text was actually drawn.
    QVERIFY2(inked > image.width() * image.height() / 20, qPrintable(QString::number(inked)));
    // Both heading cells of row 1 are centred vertically, including column 0, whose heading stayed
    // text.
    for (const char* row : { "//w:tr[1]/w:tc[1]", "//w:tr[1]/w:tc[3]" }) {
        const std::string query = std::string(row) + "/w:tcPr/w:vAlign";
        QCOMPARE(
            QByteArray(saved->one(query.c_str()).attribute("w:val").value()), QByteArray("center"));
    }
}

void TestDocx::turnedHeadingFitsItsColumn_data()
{
    // The height of the turned lines at the size, the column's width, the
    // size; the size and side margin they are set in.
    QTest::addColumn<double>("linesHeight");
    QTest::addColumn<double>("columnWidth");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("fittedSize");
    QTest::addColumn<double>("fittedMargin");
    // 9 points of lines in 30 points leaves room at 8, so size and default margin stay.
    QTest::newRow("room to spare") << 9.0 << 30.0 << 8.0 << 8.0 << kDefaultCellSideMargin;
    // (20.65 - 13.5) / 2 = 3.575: the margins give way to the twip.
    QTest::newRow("margins give way") << 13.5 << 20.65 << 12.0 << 12.0 << 3.55;
    // 11 points between margins of one: 12 * 11 / 13.5 = 9.78.
    QTest::newRow("set smaller") << 13.5 << 13.0 << 12.0 << 9.5 << 1.0;
    // Margins of one leave 0.5 points, which would give 12 * 0.5 / 13.5 = 0.44; the expected size
    // is 1.0.
    QTest::newRow("no room at all") << 13.5 << 2.5 << 12.0 << 1.0 << 1.0;
}

void TestDocx::turnedHeadingFitsItsColumn()
{
    QFETCH(double, linesHeight);
    QFETCH(double, columnWidth);
    QFETCH(double, size);
    QFETCH(double, fittedSize);
    QFETCH(double, fittedMargin);
    // fitTurned needs no document: it maps line height, column width and size to a size and side
    // margin.
    const ColumnFit fit = fitTurned(linesHeight, columnWidth, size);
    // QCOMPARE on doubles is a fuzzy comparison, so 3.55 matches a value computed from twips.
    QCOMPARE(fit.size, fittedSize);
    QCOMPARE(fit.sideMargin, fittedMargin);
}

void TestDocx::defaultFontAndDirection_data()
{
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("arabic") << true;
    QTest::newRow("latin") << false;
}

void TestDocx::defaultFontAndDirection()
{
    QFETCH(bool, rightToLeft);
    // The flag sets the document's direction, which reaches the default paragraph style and the
    // section.
    Document doc(rightToLeft);
    // Font::complex sets only the complex-script face and size; the Latin entries keep the
    // writer's defaults.
    doc.setDefaultFont(Font::complex(QStringLiteral("Amiri"), 14));
    // The first field of ParagraphFormat is the alignment; the others are left unset.
    doc.setDefaultParagraphFormat({ Align::Centre, {}, {}, {} });
    const auto saved = saveAndRead(doc, m_dir);
    const pugi::xml_node rPr = saved->styles.select_node("//w:rPrDefault/w:rPr").node();
    QCOMPARE(QString::fromUtf8(rPr.child("w:rFonts").attribute("w:cs").value()),
        QStringLiteral("Amiri"));
    // 14 points written in half-points.
    QCOMPARE(rPr.child("w:szCs").attribute("w:val").as_int(), 28);
    // The Latin default stays what it was.
    QCOMPARE(QString::fromUtf8(rPr.child("w:rFonts").attribute("w:ascii").value()),
        QStringLiteral("Arial"));
    // 24 half-points: the Latin default of 12 points is untouched.
    QCOMPARE(rPr.child("w:sz").attribute("w:val").as_int(), 24);
    const pugi::xml_node pPr = saved->styles.select_node("//w:pPrDefault/w:pPr").node();
    // as_int(1) makes a w:bidi with no w:val count as on, as the file format reads it.
    QCOMPARE(bool(pPr.child("w:bidi")) && pPr.child("w:bidi").attribute("w:val").as_int(1) == 1,
        rightToLeft);
    // Centre is written as center whatever the direction, since it has no side.
    QCOMPARE(
        QString::fromUtf8(pPr.child("w:jc").attribute("w:val").value()), QStringLiteral("center"));
    // The section is also marked right-to-left, so page-level layout follows the document.
    QCOMPARE(bool(saved->one("//w:sectPr/w:bidi")), rightToLeft);
}

void TestDocx::paragraphAlignment_data()
{
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<Align>("align");
    QTest::addColumn<QString>("jc");
    // In a right-to-left paragraph the file names the sides from the
    // paragraph's start; the rendered page shows them where asked.
    QTest::newRow("rtl right") << true << Align::Right << "left";
    QTest::newRow("rtl left") << true << Align::Left << "right";
    QTest::newRow("rtl centre") << true << Align::Centre << "center";
    QTest::newRow("rtl justify") << true << Align::Justify << "both";
    QTest::newRow("ltr right") << false << Align::Right << "right";
    QTest::newRow("ltr left") << false << Align::Left << "left";
}

void TestDocx::paragraphAlignment()
{
    QFETCH(bool, rightToLeft);
    QFETCH(Align, align);
    QFETCH(QString, jc);
    // The direction comes from the document in one paragraph and is set on the
    // other, after its alignment, which must then still show on the same side.
    Document doc(rightToLeft);
    // This paragraph takes its direction from the document.
    doc.addParagraph(QStringLiteral("x"), {}, { align, {}, {}, {} });
    // This one is given the opposite direction in its format, then switched back after its
    // alignment is set, so setRightToLeft has to rewrite the stored jc.
    Paragraph turned = doc.addParagraph(QStringLiteral("y"), {}, { align, !rightToLeft, {}, {} });
    turned.setRightToLeft(rightToLeft);
    const auto saved = saveAndRead(doc, m_dir);
    const pugi::xpath_node_set paragraphs = saved->all("//w:body/w:p");
    // Both paragraphs are expected to carry the same jc value, whatever way their direction was
    // set.
    QCOMPARE(QString::fromUtf8(
                 paragraphs[0].node().select_node("w:pPr/w:jc/@w:val").attribute().value()),
        jc);
    QCOMPARE(QString::fromUtf8(
                 paragraphs[1].node().select_node("w:pPr/w:jc/@w:val").attribute().value()),
        jc);
}

void TestDocx::paragraphFonts_data()
{
    QTest::addColumn<Font>("font");
    QTest::addColumn<QString>("ascii");
    QTest::addColumn<QString>("cs");
    QTest::addColumn<int>("sz");
    QTest::addColumn<int>("szCs");
    // bold is an optional, so fonts that leave it unset write no bold elements.
    Font bold = Font::all(QStringLiteral("Noto Naskh Arabic"), 16);
    bold.bold = true;
    // 16 points is 32 half-points, written for both scripts.
    QTest::newRow("both") << bold << "Noto Naskh Arabic"
                          << "Noto Naskh Arabic" << 32 << 32;
    // Latin face and size stay unset: the ascii and hAnsi attributes read empty and sz reads 0.
    QTest::newRow("complex only") << Font::complex(QStringLiteral("Amiri"), 13.5) << ""
                                  << "Amiri" << 0 << 27;
    // The mirror case: only the Latin face and a size of 20 half-points.
    QTest::newRow("latin only") << Font::latin(QStringLiteral("Liberation Sans"), 10)
                                << "Liberation Sans"
                                << "" << 20 << 0;
}

void TestDocx::paragraphFonts()
{
    QFETCH(Font, font);
    QFETCH(QString, ascii);
    QFETCH(QString, cs);
    QFETCH(int, sz);
    QFETCH(int, szCs);
    Document doc;
    doc.addParagraph(QStringLiteral("مدرسة School"), font);
    const auto saved = saveAndRead(doc, m_dir);
    const pugi::xml_node rPr = saved->one("//w:body/w:p/w:r/w:rPr");
    QCOMPARE(QString::fromUtf8(rPr.child("w:rFonts").attribute("w:ascii").value()), ascii);
    QCOMPARE(QString::fromUtf8(rPr.child("w:rFonts").attribute("w:hAnsi").value()), ascii);
    QCOMPARE(QString::fromUtf8(rPr.child("w:rFonts").attribute("w:cs").value()), cs);
    QCOMPARE(rPr.child("w:sz").attribute("w:val").as_int(), sz);
    QCOMPARE(rPr.child("w:szCs").attribute("w:val").as_int(), szCs);
    // Bold is written twice, for Latin and complex scripts.
    QCOMPARE(bool(rPr.child("w:b")), font.bold.value_or(false));
    QCOMPARE(bool(rPr.child("w:bCs")), font.bold.value_or(false));
    QCOMPARE(QString::fromUtf8(saved->one("//w:body/w:p/w:r/w:t").child_value()),
        QStringLiteral("مدرسة School"));
}

void TestDocx::lineBreaksStayInTheParagraph()
{
    Document doc;
    Paragraph title = doc.addParagraph(QStringLiteral("السطر الأول\r\nالسطر الثاني\nالثالث"));
    // A Windows line end is folded to a single newline in the paragraph's text.
    QCOMPARE(title.text(), QStringLiteral("السطر الأول\nالسطر الثاني\nالثالث"));
    // A font set on the paragraph reaches its text and text added afterwards.
    title.setFont(Font::complex(QStringLiteral("Amiri"), 18));
    title.addText(QStringLiteral(" بعد"));
    const auto saved = saveAndRead(doc, m_dir);
    // The line breaks stay inside the one paragraph instead of starting new ones.
    QCOMPARE(saved->all("//w:body/w:p").size(), size_t(1));
    // Two newlines, two w:br elements.
    QCOMPARE(saved->all("//w:body/w:p/w:r/w:br").size(), size_t(2));
    // Three lines plus the text added afterwards give four w:t elements.
    QCOMPARE(saved->all("//w:body/w:p/w:r/w:t").size(), size_t(4));
    // 36 half-points is the 18 points set on the paragraph, found in two run property blocks.
    QCOMPARE(saved->all("//w:body/w:p/w:r/w:rPr/w:szCs[@w:val='36']").size(), size_t(2));
}

void TestDocx::pageSetUp_data()
{
    QTest::addColumn<Orientation>("orientation");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // A4 in twips; landscape swaps the two sides.
    QTest::newRow("portrait") << Orientation::Portrait << 11906 << 16838;
    QTest::newRow("landscape") << Orientation::Landscape << 16838 << 11906;
}

void TestDocx::pageSetUp()
{
    QFETCH(Orientation, orientation);
    QFETCH(int, width);
    QFETCH(int, height);
    Document doc;
    // The fourth margin is the bottom one: 42.5 * 20 = 850 twips, as checked below.
    doc.setMargins(36, 36, 36, 42.5);
    doc.setOrientation(orientation);
    // Page width in points minus the 36-point left and right margins; portrait gives 595.3 - 72 =
    // 523.3.
    QCOMPARE(doc.textWidth(), width / 20.0 - 72);
    const auto saved = saveAndRead(doc, m_dir);
    const pugi::xml_node pgSz = saved->one("//w:sectPr/w:pgSz");
    QCOMPARE(pgSz.attribute("w:w").as_int(), width);
    QCOMPARE(pgSz.attribute("w:h").as_int(), height);
    QCOMPARE(QString::fromUtf8(pgSz.attribute("w:orient").value()),
        orientation == Orientation::Landscape ? QStringLiteral("landscape") : QString());
    const pugi::xml_node pgMar = saved->one("//w:sectPr/w:pgMar");
    QCOMPARE(pgMar.attribute("w:left").as_int(), 720);
    QCOMPARE(pgMar.attribute("w:right").as_int(), 720);
    QCOMPARE(pgMar.attribute("w:top").as_int(), 720);
    QCOMPARE(pgMar.attribute("w:bottom").as_int(), 850);
}

void TestDocx::columnWidthsReadBack()
{
    Document doc;
    doc.setMargins(36, 36, 36, 42.5);
    Table table = doc.addTable(2, 3);
    // A new table is as wide as the text, in equal columns.
    QVERIFY(qAbs(table.width() - doc.textWidth()) < 0.1);
    QVERIFY(qAbs(table.columnWidth(0) - doc.textWidth() / 3) < 0.05);
    table.setColumnWidth(0, 50.5);
    table.setColumnWidth(1, 300);
    table.setColumnWidth(2, 120.25);
    QCOMPARE(table.columnWidth(0), 50.5);
    QCOMPARE(table.columnWidth(1), 300.0);
    QCOMPARE(table.columnWidth(2), 120.25);
    // 50.5 + 300 + 120.25 = 470.75 points.
    QCOMPARE(table.width(), 470.75);
    QCOMPARE(table.cell(1, 1).width(), 300.0);

    const auto saved = saveAndRead(doc, m_dir);
    QCOMPARE(saved->value("//w:tbl/w:tblPr/w:tblLayout/@w:type"), QStringLiteral("fixed"));
    // 470.75 * 20 = 9415 twips.
    QCOMPARE(saved->value("//w:tbl/w:tblPr/w:tblW/@w:w"), QStringLiteral("9415"));
    const pugi::xpath_node_set grid = saved->all("//w:tbl/w:tblGrid/w:gridCol");
    QCOMPARE(grid.size(), size_t(3));
    // 50.5 * 20 = 1010, 300 * 20 = 6000, 120.25 * 20 = 2405.
    QCOMPARE(grid[0].node().attribute("w:w").as_int(), 1010);
    QCOMPARE(grid[1].node().attribute("w:w").as_int(), 6000);
    QCOMPARE(grid[2].node().attribute("w:w").as_int(), 2405);
    // Each cell repeats its column's width, in every row.
    for (const pugi::xpath_node& row : saved->all("//w:tbl/w:tr")) {
        const pugi::xpath_node_set widths = row.node().select_nodes("w:tc/w:tcPr/w:tcW/@w:w");
        QCOMPARE(widths[0].attribute().as_int(), 1010);
        QCOMPARE(widths[1].attribute().as_int(), 6000);
        QCOMPARE(widths[2].attribute().as_int(), 2405);
    }
}

void TestDocx::letterheadWidthsKeepTheTotal()
{
    // The letterhead's logo column grows to the logo's width plus 10 points,
    // the outer columns give up half the difference each.
    Document doc;
    Table head = doc.addTable(5, 3);
    for (int c = 0; c < 3; ++c)
        head.setColumnWidth(c, 170);
    // The logo is 100 points wide, so its column gets 110.
    const double logoColumn = 100 + 10;
    // (170 - 110) / 2 = 30, given to each outer column: 200 + 110 + 200 = 510, the same total as 3
    // * 170.
    const double change = (head.columnWidth(1) - logoColumn) / 2;
    head.setColumnWidth(0, head.columnWidth(0) + change);
    head.setColumnWidth(1, logoColumn);
    head.setColumnWidth(2, head.columnWidth(2) + change);
    QCOMPARE(head.columnWidth(0), 200.0);
    QCOMPARE(head.columnWidth(1), 110.0);
    QCOMPARE(head.columnWidth(2), 200.0);
    QCOMPARE(head.width(), 510.0);
}

void TestDocx::horizontalMergeSpansColumns()
{
    Document doc;
    Table table = doc.addTable(2, 4);
    table.cell(0, 1).addText(QStringLiteral("ب"));
    table.cell(0, 2).addText(QStringLiteral("ج"));
    table.cell(1, 2).addText(QStringLiteral("تحت"));
    // Arguments are the first and last row and column, so this spans columns 1 and 2 of row 0.
    table.merge(0, 1, 0, 2);
    // Merging keeps the grid: the column count stays 4.
    QCOMPARE(table.columnCount(), 4);
    QCOMPARE(table.cell(0, 1).columnSpan(), 2);
    // The merged cell's text joins both cells' text with a newline, and reading through the
    // covered position gives the same.
    QCOMPARE(table.cell(0, 2).text(), QStringLiteral("ب\nج"));
    QCOMPARE(table.cell(0, 3).columnSpan(), 1);
    // The merged cell is as wide as the two columns together.
    QCOMPARE(table.cell(0, 1).width(), table.columnWidth(1) + table.columnWidth(2));
    // Writing through a covered position reaches the merged cell.
    table.cell(0, 2).setShading(QColor(230, 230, 230));
    QCOMPARE(table.cell(0, 1).shading(), QColor(230, 230, 230));
    QCOMPARE(table.cell(1, 2).text(), QStringLiteral("تحت"));

    const auto saved = saveAndRead(doc, m_dir);
    const pugi::xpath_node_set rows = saved->all("//w:tbl/w:tr");
    // Row 0 writes three cells, the merged one with a grid span of 2; row 1 is untouched and
    // writes four.
    QCOMPARE(rows[0].node().select_nodes("w:tc").size(), size_t(3));
    QCOMPARE(rows[1].node().select_nodes("w:tc").size(), size_t(4));
    QCOMPARE(
        QString::fromUtf8(
            rows[0].node().select_node("w:tc[2]/w:tcPr/w:gridSpan/@w:val").attribute().value()),
        QStringLiteral("2"));
}

void TestDocx::verticalMergeGathersTheText()
{
    // The letterhead's column: five lines, the third empty, merged into one cell.
    Document doc;
    Table head = doc.addTable(5, 3);
    const QStringList lines = { QStringLiteral("المملكة"), QStringLiteral("وزارة التعليم"), {},
        QStringLiteral("المدرسة"), QStringLiteral("شؤون الطلاب") };
    for (int r = 0; r < 5; ++r)
        if (!lines[r].isEmpty())
            head.cell(r, 0).setText(lines[r], Font::complex(QStringLiteral("Amiri"), 12 + r));
    head.merge(0, 0, 4, 0);
    // The second column merges cells that hold nothing.
    head.merge(0, 1, 4, 1);
    QCOMPARE(
        head.cell(0, 0).text(), QStringLiteral("المملكة\nوزارة التعليم\nالمدرسة\nشؤون الطلاب"));
    // Row 3 is covered by the merge, so reading it gives the merged cell's text.
    QCOMPARE(head.cell(3, 0).text(), head.cell(0, 0).text());
    // Merging empty cells leaves a single paragraph, not one for each row.
    QCOMPARE(head.cell(0, 1).paragraphCount(), 1);
    QCOMPARE(head.rowCount(), 5);

    const auto saved = saveAndRead(doc, m_dir);
    const pugi::xpath_node_set rows = saved->all("//w:tbl/w:tr");
    QCOMPARE(rows.size(), size_t(5));
    QCOMPARE(QString::fromUtf8(
                 rows[0].node().select_node("w:tc[1]/w:tcPr/w:vMerge/@w:val").attribute().value()),
        QStringLiteral("restart"));
    for (size_t r = 1; r < 5; ++r) {
        const pugi::xml_node covered = rows[r].node().select_node("w:tc[1]").node();
        QVERIFY(covered.select_node("w:tcPr/w:vMerge"));
        // Continuation cells carry w:vMerge with no value, which the format reads as continue.
        QVERIFY(!covered.select_node("w:tcPr/w:vMerge/@w:val"));
        // A covered cell keeps one empty paragraph, as every cell must end with one.
        QCOMPARE(covered.select_nodes("w:p").size(), size_t(1));
        QVERIFY(!covered.select_node(".//w:t"));
    }
    // Each line keeps its own size in the merged cell.
    const pugi::xpath_node_set sizes
        = rows[0].node().select_nodes("w:tc[1]/w:p/w:r/w:rPr/w:szCs/@w:val");
    QCOMPARE(sizes.size(), size_t(4));
    // The third kept line came from row 3, set at 15 points: 30 half-points.
    QCOMPARE(sizes[2].attribute().as_int(), 30);
}

void TestDocx::shadingOnlyOnShadedCells()
{
    Document doc;
    Table table = doc.addTable(4, 3);
    const QColor grey(230, 230, 230);
    for (int r = 0; r < table.rowCount(); ++r)
        table.cell(r, 0).setShading(grey);
    for (int c = 0; c < table.columnCount(); ++c)
        table.cell(0, c).setShading(grey);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(table.cell(r, c).shading().isValid(), r == 0 || c == 0);

    const auto saved = saveAndRead(doc, m_dir);
    QCOMPARE(saved->all("//w:shd").size(), size_t(6));
    // E6E6E6 is 230, 230, 230 written as hex.
    QCOMPARE(saved->all("//w:tc/w:tcPr/w:shd[@w:fill='E6E6E6']").size(), size_t(6));
    // A cell outside the shaded row and column writes no shading element.
    QVERIFY(!saved->one("//w:tr[2]/w:tc[2]/w:tcPr/w:shd"));
}

void TestDocx::cellBordersRemoved()
{
    Document doc;
    Table table = doc.addTable(2, 2);
    Cell cell = table.cell(1, 1);
    // Every edge of one cell is removed; each is written as nil.
    for (Edge edge : { Edge::Top, Edge::Left, Edge::Bottom, Edge::Right })
        cell.setBorder(edge, Line::None);
    const auto saved = saveAndRead(doc, m_dir);
    const pugi::xml_node borders = saved->one("//w:tr[2]/w:tc[2]/w:tcPr/w:tcBorders");
    for (const char* side : { "w:top", "w:left", "w:bottom", "w:right" })
        QCOMPARE(QString::fromUtf8(borders.child(side).attribute("w:val").value()),
            QStringLiteral("nil"));
    // Only the changed cell writes cell borders.
    QCOMPARE(saved->all("//w:tcBorders").size(), size_t(1));
    // The table itself keeps its grid.
    QCOMPARE(saved->all("//w:tblBorders/*[@w:val='single']").size(), size_t(6));
}

void TestDocx::tableBordersRemovedAndGridRestored()
{
    Document doc;
    Table signatures = doc.addTable(2, 3);
    // All six edges removed, so all six table borders are written as nil.
    for (Edge edge : { Edge::Top, Edge::Left, Edge::Bottom, Edge::Right, Edge::InsideVertical,
             Edge::InsideHorizontal })
        signatures.setBorder(edge, Line::None);
    Table grid = doc.addTable(2, 2);
    grid.setBorder(Edge::Top, Line::None);
    // After one edge is removed, applyGridLook sets all six back to single lines.
    grid.applyGridLook();
    const auto saved = saveAndRead(doc, m_dir);
    const pugi::xpath_node_set tables = saved->all("//w:body/w:tbl");
    QCOMPARE(
        tables[0].node().select_nodes("w:tblPr/w:tblBorders/*[@w:val='nil']").size(), size_t(6));
    QCOMPARE(
        tables[1].node().select_nodes("w:tblPr/w:tblBorders/*[@w:val='single']").size(), size_t(6));
}

void TestDocx::rowBorderTakesTheVisualSide_data()
{
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<Edge>("edge");
    QTest::addColumn<int>("cellIndex"); // position of the changed cell in the row's XML
    QTest::addColumn<QString>("side");
    // In a right-to-left table the first cell stands on the right, and its
    // borders are named from its start: its "right" is drawn on the left.
    QTest::newRow("rtl left") << true << Edge::Left << 3 << "w:right";
    QTest::newRow("rtl right") << true << Edge::Right << 1 << "w:left";
    QTest::newRow("ltr left") << false << Edge::Left << 1 << "w:left";
    QTest::newRow("ltr right") << false << Edge::Right << 3 << "w:right";
}

void TestDocx::rowBorderTakesTheVisualSide()
{
    QFETCH(bool, rightToLeft);
    QFETCH(Edge, edge);
    QFETCH(int, cellIndex);
    QFETCH(QString, side);
    Document doc(rightToLeft);
    Table table = doc.addTable(2, 3);
    QCOMPARE(table.isRightToLeft(), rightToLeft);
    // Only row 0's outer edge on the asked side changes.
    table.setRowBorder(0, edge, Line::None);
    const auto saved = saveAndRead(doc, m_dir);
    const pugi::xpath_node_set changed = saved->all("//w:tcBorders/*");
    // Exactly one border element in the whole document: the edge cell alone is touched.
    QCOMPARE(changed.size(), size_t(1));
    QCOMPARE(QString::fromUtf8(changed[0].node().name()), side);
    const QByteArray path
        = QStringLiteral("//w:tr[1]/w:tc[%1]/w:tcPr/w:tcBorders").arg(cellIndex).toUtf8();
    QVERIFY(saved->one(path.constData()));
    // w:bidiVisual is what lays the table's cells out from the right.
    QCOMPARE(bool(saved->one("//w:tblPr/w:bidiVisual")), rightToLeft);
}

void TestDocx::addedRowKeepsWidthsNotShading()
{
    Document doc;
    Table table = doc.addTable(1, 3);
    table.setColumnWidth(0, 40);
    table.cell(0, 0).setShading(QColor(230, 230, 230));
    table.cell(0, 0).setText(QStringLiteral("م"));
    // addRow returns the index of the new row.
    QCOMPARE(table.addRow(), 1);
    QCOMPARE(table.rowCount(), 2);
    // The new row takes the column widths.
    QCOMPARE(table.cell(1, 0).width(), 40.0);
    // Shading and text are not copied into it.
    QVERIFY(!table.cell(1, 0).shading().isValid());
    QCOMPARE(table.cell(1, 0).text(), QString());
}

void TestDocx::propertiesStayInSchemaOrder()
{
    // Word refuses a file whose properties stand out of the schema's order,
    // whatever order the program set them in.
    Document doc;
    Table table = doc.addTable(1, 3);
    Cell cell = table.cell(0, 0);
    // Properties are set in an order unlike the schema's; the merge adds a grid span last of all.
    cell.setVerticalAlignment(VerticalAlign::Centre);
    cell.setShading(QColor(230, 230, 230));
    cell.setBorder(Edge::Top, Line::None);
    table.merge(0, 0, 0, 1);
    Font font;
    font.colour = Qt::red;
    font.bold = true;
    table.setHeaderRows(1);
    // The paragraph starts red and bold; the later setFont adds face and size beside those, and
    // all six come out in schema order.
    Paragraph paragraph = doc.addParagraph(QStringLiteral("نص"), font);
    paragraph.setFont(Font::all(QStringLiteral("Amiri"), 14));
    paragraph.setAlignment(Align::Right);
    paragraph.setRightToLeft(true);
    ParagraphFormat keep;
    keep.keepWithNext = true;
    // A format with only keepWithNext set leaves the earlier alignment and direction in place, as
    // the w:pPr check shows.
    paragraph.setFormat(keep);
    const auto saved = saveAndRead(doc, m_dir);
    QCOMPARE(childNames(saved->one("//w:tc/w:tcPr")),
        QStringList({ "w:tcW", "w:gridSpan", "w:tcBorders", "w:shd", "w:vAlign" }));
    QCOMPARE(saved->value("//w:tc/w:tcPr/w:vAlign/@w:val"), QStringLiteral("center"));
    QCOMPARE(childNames(saved->one("//w:body/w:p/w:r/w:rPr")),
        QStringList({ "w:rFonts", "w:b", "w:bCs", "w:color", "w:sz", "w:szCs" }));
    QCOMPARE(childNames(saved->one("//w:body/w:p/w:pPr")),
        QStringList({ "w:keepNext", "w:bidi", "w:jc", "w:rPr" }));
    // Row properties precede the first cell.
    QCOMPARE(childNames(saved->one("//w:tr")).mid(0, 2), QStringList({ "w:trPr", "w:tc" }));
    QCOMPARE(
        childNames(saved->one("//w:tr/w:trPr")), QStringList({ "w:cantSplit", "w:tblHeader" }));
}

void TestDocx::paragraphsTheWriterAddsAreThin_data()
{
    // The paragraphs the format wants between two tables and after the last
    // one take no room: at a line's height they may start a page of their own.
    QTest::addColumn<int>("tables");
    QTest::addColumn<bool>("paragraphLast");
    QTest::addColumn<QStringList>("body");
    QTest::newRow("a table last") << 1 << false << QStringList { "tbl", "thin" };
    QTest::newRow("two tables one after the other")
        << 2 << false << QStringList { "tbl", "thin", "tbl", "thin" };
    QTest::newRow("the caller's paragraph last") << 1 << true << QStringList { "tbl", "p" };
}

void TestDocx::paragraphsTheWriterAddsAreThin()
{
    QFETCH(int, tables);
    QFETCH(bool, paragraphLast);
    QFETCH(QStringList, body);
    Document doc;
    // Table t has t + 1 rows, so the last one has as many rows as there are tables.
    for (int t = 0; t < tables; ++t)
        doc.addTable(t + 1, 2);
    // A caller's empty paragraph, which must not be made thin.
    if (paragraphLast)
        doc.addParagraph();
    QCOMPARE(doc.tableCount(), tables);
    // Row count of the last table confirms which table table() returns.
    QCOMPARE(doc.table(tables - 1).rowCount(), tables);
    QCOMPARE(bodyKinds(*saveAndRead(doc, m_dir)), body);
}

void TestDocx::savingLeavesTheDocumentAsItWas()
{
    // A save closes the body with a paragraph and the page set-up; the
    // document itself goes on as it was, so a later save shows only what was
    // added since.
    Document doc;
    doc.addTable(1, 2).cell(0, 0).addText(QStringLiteral("أ"));
    // This save closes the body with its own paragraph and section properties.
    doc.save(m_dir.filePath(QStringLiteral("first.docx")));
    // That closing paragraph is not added to the document itself.
    QCOMPARE(doc.paragraphCount(), 0);
    doc.addParagraph(QStringLiteral("بعد الجدول"));
    const auto saved = saveAndRead(doc, m_dir, QStringLiteral("second.docx"));
    // With a caller's paragraph after the table, no thin paragraph is added and there is one
    // section.
    QCOMPARE(childNames(saved->one("//w:body")), QStringList({ "w:tbl", "w:p", "w:sectPr" }));
    QCOMPARE(bodyKinds(*saved), QStringList({ "tbl", "p" }));
    QCOMPARE(saved->all("//w:sectPr").size(), size_t(1));
}

// A save reads the document and changes nothing of it: two threads saving
// one document at once each write the whole document, byte for byte the
// file one save alone writes, and the document goes on as it was.
void TestDocx::twoThreadsSaveOneDocument()
{
    // A table last, so that the save closes the body with a paragraph of its
    // own, and rows enough that the two saves overlap.
    Document doc;
    doc.addParagraph(QStringLiteral("قائمة الطلاب"));
    Table table = doc.addTable(1, 3);
    // Many rows make each save long enough for the two threads to overlap.
    for (int r = 1; r < 3000; ++r) {
        table.addRow();
        table.cell(r, 0).addText(QString::number(r));
        table.cell(r, 1).addText(QStringLiteral("طالب رقم %1").arg(r));
    }
    // The reference bytes, from a save with no other thread running.
    const QString alone = m_dir.filePath(QStringLiteral("alone.docx"));
    doc.save(alone);
    const std::optional<QByteArray> expected = readPart(alone, QStringLiteral("word/document.xml"));
    QVERIFY(expected);

    for (int round = 0; round < 5; ++round) {
        // Both threads block here until both have arrived, so their saves start together.
        std::latch start(2);
        std::array<QString, 2> failures;
        std::array<QString, 2> paths;
        std::vector<std::thread> savers;
        for (size_t t = 0; t < paths.size(); ++t) {
            paths[t] = m_dir.filePath(QStringLiteral("saver%1-%2.docx").arg(t).arg(round));
            // t is captured by value and everything else by reference; each thread writes only its
            // own slot of the failures array.
            savers.emplace_back([&, t] {
                start.arrive_and_wait();
                try {
                    doc.save(paths[t]);
                } catch (const DocxError& error) {
                    // Only DocxError is caught; any other exception leaving a std::thread ends the
                    // program.
                    failures[t] = error.message();
                }
            });
        }
        // Joined before the failures are read, so every write to them is finished.
        for (std::thread& saver : savers)
            saver.join();
        for (size_t t = 0; t < paths.size(); ++t) {
            QVERIFY2(failures[t].isEmpty(), qPrintable(failures[t]));
            // Compares optionals: a missing part would fail against the expected bytes.
            QCOMPARE(readPart(paths[t], QStringLiteral("word/document.xml")), expected);
        }
    }
    // After all the saves the document still holds one paragraph and 3000 rows: nothing was added
    // to it.
    QCOMPARE(doc.paragraphCount(), 1);
    QCOMPARE(doc.tableCount(), 1);
    QCOMPARE(doc.table(0).rowCount(), 3000);
}

void TestDocx::everyPartCarriesTheFixedTime()
{
    // Not the time of writing: the same document gives the same bytes
    // whenever it is saved, also once it is made a template to be shown.
    Document doc;
    doc.addParagraph(QStringLiteral("نص"));
    // The picture adds a media part to the package.
    QVERIFY(doc.addParagraph().addPicture(imageBytes("PNG")));
    const QString path = m_dir.filePath(QStringLiteral("timed.docx"));
    doc.save(path);
    for (bool shown : { false, true }) {
        // markAsTemplate rewrites the package; its entries must still carry the fixed time and
        // date.
        if (shown)
            platform::office::markAsTemplate(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto package = ZipPackage::read(file.readAll());
        QVERIFY(package);
        // Seven entries: the six parts checked in packageHasTheParts plus the picture.
        QCOMPARE(package->entries().size(), 7);
        for (const ZipPackage::Entry& entry : package->entries())
            QVERIFY2(entry.time == kPartTime && entry.date == kPartDate, qPrintable(entry.name));
    }
    // The content type now names the template's main part.
    QVERIFY(readPart(path, QStringLiteral("[Content_Types].xml"))->contains("template.main+xml"));
}

void TestDocx::rowMarks_data()
{
    QTest::addColumn<int>("headerRows");
    QTest::addColumn<bool>("nested");
    QTest::newRow("a header row") << 1 << false;
    QTest::newRow("two header rows") << 2 << false;
    QTest::newRow("no header row") << 0 << false;
    QTest::newRow("a table in a cell") << 1 << true;
}

// Every row of every table is kept whole, those added later too; only the
// header rows are marked as such.
void TestDocx::rowMarks()
{
    QFETCH(int, headerRows);
    QFETCH(bool, nested);
    Document doc;
    Table table = nested ? doc.addTable(1, 1).cell(0, 0).addTable(2, 3) : doc.addTable(2, 3);
    table.setHeaderRows(2);
    // The later call replaces the earlier 2, including setting it to 0.
    table.setHeaderRows(headerRows);
    // Rows added later take the last row's marks, except its header mark.
    table.addRow();
    // Two added rows make four in all.
    table.addRow();
    QCOMPARE(table.headerRows(), headerRows);

    const auto saved = saveAndRead(doc, m_dir);
    const pugi::xpath_node_set rows = saved->all(nested ? "//w:tc/w:tbl/w:tr" : "//w:tbl/w:tr");
    QCOMPARE(rows.size(), size_t(4));
    for (size_t r = 0; r < rows.size(); ++r) {
        const pugi::xml_node trPr = rows[r].node().child("w:trPr");
        // Only the first headerRows rows are marked as headers.
        QCOMPARE(bool(trPr.child("w:tblHeader")), int(r) < headerRows);
        QVERIFY(trPr.child("w:cantSplit"));
    }
    // Every row in the document, including the outer table's row in the nested case, is kept from
    // splitting.
    for (const pugi::xpath_node& row : saved->all("//w:tr"))
        QVERIFY(row.node().child("w:trPr").child("w:cantSplit"));
}

void TestDocx::rowKeptWithNext()
{
    Document doc;
    Table table = doc.addTable(3, 2);
    table.cell(1, 0).setText(QStringLiteral("أ"));
    // Cell (1, 0) gets a second paragraph, so row 1 has three paragraphs and the other rows two.
    table.cell(1, 0).addParagraph().addText(QStringLiteral("ب"));
    table.cell(1, 1).setText(QStringLiteral("ج"));
    table.setRowKeptWithNext(2, true);
    table.setRowKeptWithNext(1, true);
    // Row 2 was marked and then unmarked, leaving row 1 as the only one kept with the next.
    table.setRowKeptWithNext(2, false);
    const auto saved = saveAndRead(doc, m_dir);

    // Every paragraph of the row kept with the next one carries the mark, and
    // only those.
    const pugi::xpath_node_set rows = saved->all("//w:tbl/w:tr");
    for (size_t r = 0; r < rows.size(); ++r) {
        int paragraphs = 0;
        for (pugi::xpath_node p : rows[r].node().select_nodes(".//w:p")) {
            ++paragraphs;
            const pugi::xml_node keep = p.node().child("w:pPr").child("w:keepNext");
            // A w:keepNext with no value counts as on, as the format reads it; only "0" turns it
            // off.
            const bool on = keep && std::string_view(keep.attribute("w:val").as_string("1")) != "0";
            QCOMPARE(on, r == 1);
        }
        QCOMPARE(paragraphs, r == 1 ? 3 : 2);
    }
}

void TestDocx::nestedTableLeavesTheCellClosed()
{
    Document doc;
    Table outer = doc.addTable(1, 2);
    outer.setColumnWidth(0, 200);
    outer.cell(0, 0).addText(QStringLiteral("قبل"));
    Table inner = outer.cell(0, 0).addTable(2, 2);
    // The inner table fills its cell minus two side margins of 5.4 points: 200 - 10.8 = 189.2.
    QVERIFY(qAbs(inner.width() - (200 - 2 * 5.4)) < 0.1);
    const auto saved = saveAndRead(doc, m_dir);
    const pugi::xml_node cell = saved->one("//w:body/w:tbl/w:tr/w:tc");
    // The cell still ends with a paragraph after the nested table.
    QCOMPARE(QString::fromUtf8(cell.last_child().name()), QStringLiteral("w:p"));
    QVERIFY(cell.child("w:tbl"));
}

void TestDocx::picture_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("extension");
    QTest::newRow("png") << QByteArray("PNG") << "png";
    QTest::newRow("gif") << QByteArray("GIF") << "gif";
    QTest::newRow("jpeg") << QByteArray("JPEG") << "jpeg";
    // BMP is stored as PNG, so its part and content type take the png extension.
    QTest::newRow("bmp turned into png") << QByteArray("BMP") << "png";
}

void TestDocx::picture()
{
    QFETCH(QByteArray, format);
    QFETCH(QString, extension);
    const QByteArray bytes = imageBytes(format.constData());
    QVERIFY(!bytes.isEmpty());
    Document doc;
    Table head = doc.addTable(1, 3);
    std::optional<Picture> logo = head.cell(0, 1).addPicture(bytes, QSizeF(100, 50));
    QVERIFY(logo);
    // Height and width are set independently: the result is 90 by 60, not kept to the asked 2:1
    // proportion.
    logo->setHeight(60);
    logo->setWidth(90);
    QCOMPARE(logo->size(), QSizeF(90, 60));

    const auto saved = saveAndRead(doc, m_dir);
    const pugi::xml_node inlineNode = saved->one("//w:tc/w:p/w:r/w:drawing/wp:inline");
    QVERIFY(inlineNode);
    // 90 points * 12700 = 1143000 EMU.
    QCOMPARE(inlineNode.child("wp:extent").attribute("cx").as_llong(), 90LL * 12700);
    QCOMPARE(inlineNode.child("wp:extent").attribute("cy").as_llong(), 60LL * 12700);
    const pugi::xml_node ext = inlineNode.select_node(".//a:xfrm/a:ext").node();
    // The drawing's own transform repeats the displayed width.
    QCOMPARE(ext.attribute("cx").as_llong(), 90LL * 12700);
    const QString relation
        = QString::fromUtf8(inlineNode.select_node(".//a:blip/@r:embed").attribute().value());
    QVERIFY(!relation.isEmpty());
    // The blip's relationship id leads to the media part.
    const QByteArray query = QStringLiteral("//Relationship[@Id='%1']").arg(relation).toUtf8();
    const pugi::xml_node link = saved->relations.select_node(query.constData()).node();
    QVERIFY(link);
    QVERIFY(QString::fromUtf8(link.attribute("Type").value()).endsWith(QLatin1String("/image")));
    const QString target = QString::fromUtf8(link.attribute("Target").value());
    QCOMPARE(target, QStringLiteral("media/image1.") + extension);
    const std::optional<QByteArray> media = readPart(saved->path, QStringLiteral("word/") + target);
    QVERIFY(media);
    QImage stored;
    QVERIFY(stored.loadFromData(*media));
    // The stored pixels keep their 96 by 48 whatever the displayed size.
    QCOMPARE(stored.size(), QSize(96, 48));
    const QByteArray types = readPart(saved->path, QStringLiteral("[Content_Types].xml")).value();
    // A default content type is registered for the extension.
    QVERIFY(types.contains(QStringLiteral("Extension=\"%1\"").arg(extension).toUtf8()));
}

void TestDocx::pictureNaturalSize()
{
    Document doc;
    std::optional<Picture> picture
        = doc.addParagraph().addPicture(imageBytes("PNG", QSize(192, 96)));
    QVERIFY(picture);
    // 192 by 96 pixels at 0.75 points per pixel, 96 pixels per inch, give 144 by 72 points.
    QCOMPARE(picture->size(), QSizeF(144, 72));
}

void TestDocx::notAPicture()
{
    Document doc;
    const QString missing = m_dir.filePath(QStringLiteral("no-logo.gif"));
    // Bytes no image reader accepts give no picture.
    QVERIFY(!doc.addParagraph().addPicture(QByteArray("not a picture at all")));
    // A file that does not exist gives no picture either.
    QVERIFY(!doc.addParagraph().addPictureFile(missing));
    const auto saved = saveAndRead(doc, m_dir);
    // Failed pictures leave no drawing and no media part behind.
    QVERIFY(!saved->one("//w:drawing"));
    for (const QString& part : partNames(saved->path))
        QVERIFY(!part.startsWith(QLatin1String("word/media/")));
}

void TestDocx::saveToUnwritablePathFails_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("missing folder") << "no/such/folder/out.docx";
    // A file standing where the folder should be: refused even to root.
    QTest::newRow("file as folder") << "plain-file/out.docx";
}

void TestDocx::saveToUnwritablePathFails()
{
    QFETCH(QString, relative);
    // Created for both rows; only the second uses it, as a file standing in place of a folder.
    QFile plain(m_dir.filePath(QStringLiteral("plain-file")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    Document doc;
    doc.addParagraph(QStringLiteral("نص"));
    const QString path = m_dir.filePath(relative);
    try {
        doc.save(path);
        // QFAIL returns from the test function without throwing, so the catch below does not
        // swallow it.
        QFAIL("save reported success");
    } catch (const DocxError& error) {
        // The error message names the path it could not write.
        QVERIFY(error.message().contains(path));
    }
    // A failed save leaves no file at the path.
    QVERIFY(!QFileInfo::exists(path));
}

void TestDocx::arabicSurvivesPdfConversion()
{
    if (platform::office::officeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    Document doc;
    doc.setDefaultFont(Font::complex(QStringLiteral("Amiri"), 16));
    doc.addParagraph(QStringLiteral("إشعار تأخر دراسي"), {}, { Align::Centre, {}, {}, {} });
    Table table = doc.addTable(1, 2);
    table.cell(0, 0).setText(QStringLiteral("الاسم"));
    table.cell(0, 1).setText(QStringLiteral("محمد"));
    const QString docx = m_dir.filePath(QStringLiteral("arabic.docx"));
    doc.save(docx);
    const QString outDir = m_dir.filePath(QStringLiteral("pdf"));
    // The conversion writes one PDF per document, named after it, into the output folder.
    const platform::office::ConvertResult result = platform::office::convertToPdf({ docx }, outDir);
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.pdfs, QStringList({ outDir + QStringLiteral("/arabic.pdf") }));

    QProcess pdftotext;
    // "-" sends the extracted text to standard output.
    pdftotext.start(QStringLiteral("pdftotext"), { result.pdfs.first(), QStringLiteral("-") });
    // 30 seconds for pdftotext to finish.
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Finding each word as extracted text shows that the Arabic survived shaping and conversion.
    for (const QString& word : { QStringLiteral("إشعار"), QStringLiteral("دراسي"),
             QStringLiteral("الاسم"), QStringLiteral("محمد") })
        QVERIFY2(text.contains(word), qPrintable(text));
}

void TestDocx::failedConversionIsReported()
{
    if (platform::office::officeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    const QString outDir = m_dir.filePath(QStringLiteral("pdf-failed"));
    QDir().mkpath(outDir);
    // A stale PDF of the same name must not count as this run's output.
    QFile stale(outDir + QStringLiteral("/absent.pdf"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();
    const platform::office::ConvertResult result
        = platform::office::convertToPdf({ m_dir.filePath(QStringLiteral("absent.docx")) }, outDir);
    // The stale absent.pdf exists, yet the result must still report failure.
    QVERIFY(!result.ok);
    // The message names the PDF that was expected.
    QVERIFY(result.message.contains(QStringLiteral("absent.pdf")));
}

QTEST_MAIN(TestDocx)
#include "tst_docx.moc"
