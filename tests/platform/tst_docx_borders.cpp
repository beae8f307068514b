// Column borders and double lines of the document writer's tables, read back
// through the writer and from the saved file; and what the writer does
// without a GUI application, as these tests run.

#include "core/platform/docx/document.h"

#include <QTemporaryDir>
#include <QTest>

#include <pugixml.hpp>

using namespace platform::docx;

Q_DECLARE_METATYPE(Edge)

class TestDocxBorders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without a GUI application no font can be read: fitting the tables is
    // refused rather than done without measuring, and a document saved so
    // holds its tables as they were built.
    void fittingTakesTheFonts()
    {
        Document doc;
        Table table = doc.addTable(1, 2);
        table.setColumnWidth(1, 10);
        table.cell(0, 1).addText(QStringLiteral("المجموع"));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, doc.fitTables());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("built.docx"));
        doc.save(path);
        const QString xml = readDocumentXml(path);
        QVERIFY(xml.contains(QStringLiteral("المجموع")));
        QVERIFY(!xml.contains(QStringLiteral("<w:tcMar")));
        QVERIFY(!xml.contains(QStringLiteral("<w:r><w:rPr>")));
    }

    void columnBorderOnEveryRow_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<Edge>("edge");
        QTest::addColumn<QByteArray>("element"); // as the file names the page side
        QTest::newRow("rtl left") << true << Edge::Left << QByteArray("w:right");
        QTest::newRow("rtl right") << true << Edge::Right << QByteArray("w:left");
        QTest::newRow("ltr left") << false << Edge::Left << QByteArray("w:left");
        QTest::newRow("ltr right") << false << Edge::Right << QByteArray("w:right");
    }

    void columnBorderOnEveryRow()
    {
        QFETCH(bool, rightToLeft);
        QFETCH(Edge, edge);
        QFETCH(QByteArray, element);
        Document doc(rightToLeft);
        Table table = doc.addTable(3, 4);
        table.setColumnBorder(2, edge, Line::Double);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c)
                QCOMPARE(table.cell(r, c).border(edge) == Line::Double, c == 2);
            QVERIFY(!table.cell(r, 2).border(Edge::Top));
        }

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("borders.docx"));
        doc.save(path);
        const QByteArray xml = readDocumentXml(path).toUtf8();
        pugi::xml_document parsed;
        parsed.load_buffer(xml.constData(), size_t(xml.size()));
        const pugi::xpath_node_set lines = parsed.select_nodes("//w:tcBorders/*");
        QCOMPARE(lines.size(), size_t(3));
        for (const pugi::xpath_node& line : lines) {
            QCOMPARE(QByteArray(line.node().name()), element);
            QCOMPARE(QByteArray(line.node().attribute("w:val").value()), QByteArray("double"));
            // The third cell of its row.
            QCOMPARE(line.node()
                         .parent()
                         .parent()
                         .parent()
                         .previous_sibling("w:tc")
                         .previous_sibling("w:tc")
                         .previous_sibling("w:tc"),
                pugi::xml_node());
        }
    }

    void mergedCellTakesTheLineOnlyOnItsOwnEdge_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("onMergedCell");
        // Row 0's columns 1 to 3 are one cell, in a right-to-left table: its
        // left edge stands on column 3, its right edge on column 1.
        QTest::newRow("left edge column") << 3 << true;
        QTest::newRow("inner column") << 2 << false;
        QTest::newRow("right edge column") << 1 << false;
    }

    void mergedCellTakesTheLineOnlyOnItsOwnEdge()
    {
        QFETCH(int, column);
        QFETCH(bool, onMergedCell);
        Document doc;
        Table table = doc.addTable(2, 5);
        table.merge(0, 1, 0, 3);
        table.setColumnBorder(column, Edge::Left, Line::Double);
        QCOMPARE(table.cell(0, 1).border(Edge::Left) == Line::Double, onMergedCell);
        QCOMPARE(table.cell(1, column).border(Edge::Left), std::optional<Line>(Line::Double));
    }

    void cellWithoutItsOwnBorderShowsTheTables()
    {
        Document doc;
        Table table = doc.addTable(1, 2);
        QVERIFY(!table.cell(0, 0).border(Edge::Left));
        table.cell(0, 0).setBorder(Edge::Left, Line::None);
        QCOMPARE(table.cell(0, 0).border(Edge::Left), std::optional<Line>(Line::None));
        table.cell(0, 0).setBorder(Edge::Left, Line::Single);
        QCOMPARE(table.cell(0, 0).border(Edge::Left), std::optional<Line>(Line::Single));
    }
};

QTEST_GUILESS_MAIN(TestDocxBorders)
#include "tst_docx_borders.moc"
