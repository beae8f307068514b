/*
 * Tests how TemplateFill fills word-processor templates. Each test builds a template package in
 * memory with testing::WordTemplate, fills it with text and picture replacements plus optional
 * logo bytes and a logo size, then unpacks the result and checks its XML parts, relations, content
 * types and zip entry order. packagePart takes one part back out of zipped bytes. visibleText
 * turns a part's XML into the text a reader would see. A TemplateFill must come from fromBytes or
 * load before fill is called, and the tests fill one such object more than once.
 */
#include "core/platform/docx/template_fill.h"
#include "support/file_kind.h"
#include "support/word_template.h"

#include <QBuffer>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <pugixml.hpp>

using namespace platform::docx;
using testing::packagePart;
using testing::paragraph;
using testing::run;
using testing::visibleText;

namespace {

// The four placeholders the tests use; matching relies on their exact text, percent signs
// included.
const QString kName = QStringLiteral("%الاسم%");
const QString kClass = QStringLiteral("%الصف%");
const QString kLogo = QStringLiteral("%الشعار%");
// Only the long-text test fills this one, and it uses Replacement::lines rather than text.
const QString kWeak = QStringLiteral("%مواد الضعف%");

// Replacements for a typical letter: the name, which callers can change so two fills differ, the
// class, and the logo as a picture placeholder whose bytes come from the fill's logo argument, not
// from the replacement.
QList<Replacement> studentReplacements(const QString& name = QStringLiteral("محمد أحمد"))
{
    return { Replacement::text(kName, name), Replacement::text(kClass, QStringLiteral("الأول")),
        Replacement::picture(kLogo) };
}

// Encodes a solid picture of the given pixel size as PNG bytes, so the template's own pictures
// have a known size to tell apart from the logo's.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Reads the 96 × 48 GIF fixture used as the logo; the tests expect it in the letter as a PNG of
// the same pixel size.
QByteArray logoGif()
{
    QFile file(QStringLiteral(TEST_FIXTURES "/logo-96x48.gif"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// True when pugixml parses the bytes as XML; a value that breaks escaping or nesting would make
// this false.
bool wellFormed(const QByteArray& xml)
{
    pugi::xml_document document;
    return bool(document.load_buffer(xml.constData(), size_t(xml.size())));
}

// The main document part of a package, where the letter's body text lives.
QByteArray body(const QByteArray& package)
{
    return packagePart(package, QStringLiteral("word/document.xml"));
}

// The template as a zip program packs a folder of its parts (as the build
// once packed the fixed letters): the parts by name with their document
// properties, each folder's entry before its parts. The word processor opens
// it, but the first entries hold no part of the document's own folder.
QByteArray withFolderEntries(const QByteArray& package)
{
    // An unreadable package gives empty bytes. Otherwise every part, plus two property parts, goes
    // into a QMap, which orders names by UTF-16 code unit: '[' sorts before '_' and both before
    // lower-case letters, so entries come out as [Content_Types].xml, _rels/, _rels/.rels,
    // docProps/, docProps/app.xml and so on, with word/ last.
    const auto zip = ZipPackage::read(package);
    if (!zip)
        return {};
    QMap<QString, QByteArray> parts;
    // A part whose content cannot be read is kept as empty bytes, so its name still appears in the
    // repacked package.
    for (const ZipPackage::Entry& entry : zip->entries())
        parts.insert(entry.name, zip->content(entry).value_or(QByteArray()));
    parts.insert(QStringLiteral("docProps/app.xml"),
        "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "extended-properties\"/>");
    parts.insert(QStringLiteral("docProps/core.xml"),
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/"
        "metadata/core-properties\"/>");
    ZipWriter writer;
    QStringList folders;
    for (auto part = parts.cbegin(); part != parts.cend(); ++part) {
        const QStringList path = part.key().split(QLatin1Char('/'));
        // Each ancestor folder not yet written gets its own empty stored entry before the part:
        // word/_rels/document.xml.rels adds word/ and then word/_rels/ unless they are already
        // listed.
        for (qsizetype depth = 1; depth < path.size(); ++depth) {
            const QString folder = path.mid(0, depth).join(QLatin1Char('/')) + QLatin1Char('/');
            if (!folders.contains(folder)) {
                folders << folder;
                writer.addStored(folder, QByteArray());
            }
        }
        writer.addStored(part.key(), part.value());
    }
    return writer.finish();
}

// Entry names in the order the zip stores them, or an empty list when the bytes are not a readable
// package.
QStringList entryNames(const QByteArray& package)
{
    QStringList names;
    if (const auto zip = ZipPackage::read(package)) {
        for (const ZipPackage::Entry& entry : zip->entries())
            names << entry.name;
    }
    return names;
}

} // namespace

// Each private slot is one test. A slot with a _data twin runs once for each row the twin adds,
// and reads that row's columns with QFETCH.
class TestTemplateFill : public QObject
{
    Q_OBJECT

private slots:
    void placeholdersReplacedWherever_data();
    void placeholdersReplacedWherever();
    void valueTakesTheFormattingOfTheFirstRun();
    void valuesGoInLiterally();
    void longTextsAppearWhole_data();
    void longTextsAppearWhole();
    void logoTwiceAndOwnPictureSizedAndCentred();
    void logoInHeaderGetsItsOwnRelation();
    void headerAndFooterPicturesKeepTheirSize();
    void letterIsPackedAsWordProcessorsPackTheirs_data();
    void letterIsPackedAsWordProcessorsPackTheirs();
    void missingLogoFailsOnlyWhenAskedFor();
    void absentLogoLeavesItsPlaceEmpty();
    void templateBecomesDocumentOrTemplate();
    void damagedFilesRefused_data();
    void damagedFilesRefused();
    void eachLimitRefuses_data();
    void eachLimitRefuses();
    void markupInCharacterDataAndCommentsIsNoMarkup();
    void manyFillsFromOneTemplateAreIndependent();
};

// Each row gives body and header XML and the text expected after filling with studentReplacements;
// an empty header skips the header check.
void TestTemplateFill::placeholdersReplacedWherever_data()
{
    QTest::addColumn<QString>("bodyXml");
    QTest::addColumn<QString>("headerXml");
    QTest::addColumn<QString>("expectedBody");
    QTest::addColumn<QString>("expectedHeader");

    QTest::newRow("one run") << paragraph(run(QStringLiteral("السيد %الاسم% المحترم"))) << QString()
                             << QStringLiteral("السيد محمد أحمد المحترم") << QString();
    // The name placeholder is cut over three runs with different formatting, and the class
    // placeholder follows whole in the last run; both must be found across the run boundaries.
    QTest::newRow("split over three runs of different formatting")
        << paragraph(run(QStringLiteral("الطالب %ال"), QStringLiteral("<w:b/>"))
               + run(QStringLiteral("اس"), QStringLiteral("<w:i/>"))
               + run(QStringLiteral("م% بالصف %الصف%"), QStringLiteral("<w:u w:val=\"single\"/>")))
        << QString() << QStringLiteral("الطالب محمد أحمد بالصف الأول") << QString();
    // The expected text puts a newline between the two cells, and the class placeholder is
    // replaced even with letters glued to both sides.
    QTest::newRow("in table cells")
        << testing::cellTable({ kName, QStringLiteral("x%الصف%y") }) << QString()
        << QStringLiteral("محمد أحمد\nxالأولy") << QString();
    QTest::newRow("in a header") << paragraph(run(QStringLiteral("نص")))
                                 << paragraph(run(QStringLiteral("الصف: %ال"))
                                        + run(QStringLiteral("صف%"), QStringLiteral("<w:b/>")))
                                 << QStringLiteral("نص") << QStringLiteral("الصف: الأول");
    // Five name placeholders over two runs, two of them touching with no gap; every occurrence
    // must be replaced, not only the first.
    QTest::newRow("five times in one paragraph")
        << paragraph(run(kName + QStringLiteral(" ") + kName + kName)
               + run(kName + QStringLiteral("-") + kName))
        << QString() << QStringLiteral("محمد أحمد محمد أحمدمحمد أحمدمحمد أحمد-محمد أحمد")
        << QString();
    // %foo% has no replacement, and the name with a space before its closing percent sign does not
    // match, so the text stays as written.
    QTest::newRow("unknown placeholder left alone")
        << paragraph(run(QStringLiteral("%foo% و %الاسم %"))) << QString()
        << QStringLiteral("%foo% و %الاسم %") << QString();
    // The class placeholder runs through all three runs while whole name placeholders sit on
    // either side; replacing one must not shift or drop the others.
    QTest::newRow("several in runs that one of them spans")
        << paragraph(run(QStringLiteral("أ %الاسم%ب%ال"), QStringLiteral("<w:b/>"))
               + run(QStringLiteral("ص"))
               + run(QStringLiteral("ف%ج%الاسم% د"), QStringLiteral("<w:i/>")))
        << QString() << QStringLiteral("أ محمد أحمدبالأولجمحمد أحمد د") << QString();
    // The characters U+E000 to U+E002 around the placeholder must come out unchanged and in place.
    QTest::newRow("characters of the private use area kept") << paragraph(run(QString(QChar(0xE000))
        + QStringLiteral("1") + QChar(0xE001) + QStringLiteral(" %الاسم% ") + QChar(0xE002)))
                                                             << QString()
                                                             << QString(QChar(0xE000))
            + QStringLiteral("1") + QChar(0xE001) + QStringLiteral(" محمد أحمد ") + QChar(0xE002)
                                                             << QString();
    // A tab element between the two halves splits the placeholder, so nothing is replaced and both
    // halves stay.
    QTest::newRow("not across a tab")
        << paragraph(QStringLiteral("<w:r><w:t>%ال</w:t><w:tab/><w:t>اسم%</w:t></w:r>"))
        << QString() << QStringLiteral("%الاسم%") << QString();
}

// Builds the row's template and fills it with the logo at its natural size. It then checks that
// the body is well-formed and shows the expected text, and does the same for header1.xml when the
// row gives a header. Blanks at either end are ignored.
void TestTemplateFill::placeholdersReplacedWherever()
{
    QFETCH(QString, bodyXml);
    QFETCH(QString, headerXml);
    QFETCH(QString, expectedBody);
    QFETCH(QString, expectedHeader);
    testing::WordTemplate word;
    word.body = bodyXml;
    word.header = headerXml;
    const QByteArray filled
        = TemplateFill::fromBytes(word.bytes()).fill(studentReplacements(), { logoGif(), {} });
    QVERIFY(wellFormed(body(filled)));
    QCOMPARE(visibleText(body(filled)).trimmed(), expectedBody);
    if (!headerXml.isEmpty()) {
        const QByteArray header = packagePart(filled, QStringLiteral("word/header1.xml"));
        QVERIFY(wellFormed(header));
        QCOMPARE(visibleText(header).trimmed(), expectedHeader);
    }
}

// The check uses regular expressions on the raw XML, because visibleText drops the run properties
// that carry the formatting.
void TestTemplateFill::valueTakesTheFormattingOfTheFirstRun()
{
    testing::WordTemplate word;
    word.body = paragraph(
        run(QStringLiteral("أ %ال"), QStringLiteral("<w:b/><w:color w:val=\"FF0000\"/>"))
        + run(QStringLiteral("اسم% ب"), QStringLiteral("<w:i/>")));
    const QByteArray filled = TemplateFill::fromBytes(word.bytes()).fill(studentReplacements());
    const QString xml = QString::fromUtf8(body(filled));
    // The name stands in the bold red run; the italic run keeps only " ب".
    QVERIFY2(xml.contains(QRegularExpression(QStringLiteral(
                 "<w:b/><w:color w:val=\"FF0000\"/></w:rPr><w:t[^>]*>أ محمد أحمد</w:t>"))),
        qPrintable(xml));
    QVERIFY2(xml.contains(QRegularExpression(QStringLiteral("<w:i/></w:rPr><w:t[^>]*> ب</w:t>"))),
        qPrintable(xml));
}

// Values are text, not markup: <, &, quotes, the CDATA end ]]> and a placeholder inside a value
// must all reach the reader as typed, while the part stays well-formed XML.
void TestTemplateFill::valuesGoInLiterally()
{
    testing::WordTemplate word;
    word.body = paragraph(run(QStringLiteral("[%الاسم%] [%الصف%]")));
    const QString tricky = QStringLiteral("<b> & %الصف% ]]> \"x\"");
    const QByteArray filled = TemplateFill::fromBytes(word.bytes())
                                  .fill({ Replacement::text(kName, tricky),
                                      Replacement::text(kClass, QStringLiteral("الثاني")) });
    QVERIFY(wellFormed(body(filled)));
    // The class placeholder inside the name stays as written.
    QCOMPARE(visibleText(body(filled)).trimmed(),
        QStringLiteral("[") + tricky + QStringLiteral("] [الثاني]"));
}

// Lengths from empty to 3000 characters, each on or just past a multiple of 125, so the fill is
// tried on both sides of those lengths.
void TestTemplateFill::longTextsAppearWhole_data()
{
    QTest::addColumn<int>("length");
    for (int length : { 0, 125, 126, 250, 251, 375, 500, 501, 625, 3000 })
        QTest::addRow("%d characters", length) << length;
}

// The lines value goes into two places, mid-paragraph between other words and alone in a
// paragraph, and each place must show the whole text exactly once.
void TestTemplateFill::longTextsAppearWhole()
{
    QFETCH(int, length);
    // Arabic letters, numbered so that a lost or repeated piece shows.
    QString text;
    // Appends numbered pieces until the text reaches the length, then cuts it to exactly that
    // length; for 0 the loop never runs and the value is empty.
    for (int i = 0; text.size() < length; ++i)
        text += QStringLiteral("( مادة%1 / ضعيف ) ").arg(i);
    text.truncate(length);
    testing::WordTemplate word;
    word.body = paragraph(run(QStringLiteral("مواد الضعف: ") + kWeak + QStringLiteral(" انتهى")))
        + paragraph(run(kWeak));
    // Put in as typed, its blanks at either end kept, as a letter's notes go.
    const QByteArray filled
        = TemplateFill::fromBytes(word.bytes()).fill({ Replacement::lines(kWeak, text) });
    const QString shown = visibleText(body(filled));
    // Both places, joined by the paragraph break, must equal the template text with the value put
    // in; only the blanks at the outer ends are ignored.
    QCOMPARE(shown.trimmed(),
        (QStringLiteral("مواد الضعف: ") + text + QStringLiteral(" انتهى\n") + text).trimmed());
    // No brace-enclosed number such as {3} may be left in the shown text.
    QVERIFY(!shown.contains(QRegularExpression(QStringLiteral("\\{\\d+\\}"))));
}

// The logo goes in twice, once alone and once between text, beside the template's own picture.
// With a size given, all three pictures must take 90 × 45 points and sit in centred paragraphs.
void TestTemplateFill::logoTwiceAndOwnPictureSizedAndCentred()
{
    testing::WordTemplate word;
    word.ownPicturePng = png(400, 100);
    // The first and third paragraphs carry right and left alignment, which a picture in them must
    // turn to centre; the fourth has no picture and must keep right.
    word.body = paragraph(run(kLogo), QStringLiteral("<w:bidi/><w:jc w:val=\"right\"/>"))
        + paragraph(run(QStringLiteral("نص ثم ")) + run(kLogo) + run(QStringLiteral(" ثم نص")))
        + paragraph(testing::ownPicture(300, 75), QStringLiteral("<w:bidi/><w:jc w:val=\"left\"/>"))
        + paragraph(
            run(QStringLiteral("بلا صورة")), QStringLiteral("<w:bidi/><w:jc w:val=\"right\"/>"));
    // Sizes are in points, while XML extents are in EMUs at 12700 per point, so 90 points is
    // 1143000 and 45 points is 571500.
    const QSizeF size(90, 45);
    const QByteArray filled
        = TemplateFill::fromBytes(word.bytes()).fill(studentReplacements(), { logoGif(), size });

    const QByteArray xml = body(filled);
    QVERIFY(wellFormed(xml));
    pugi::xml_document document;
    document.load_buffer(xml.constData(), size_t(xml.size()));
    const pugi::xpath_node_set pictures = document.select_nodes("//wp:inline");
    // Two logos plus the own picture make three in-line drawings.
    QCOMPARE(int(pictures.size()), 3);
    for (const pugi::xpath_node& picture : pictures) {
        QCOMPARE(picture.node().child("wp:extent").attribute("cx").as_llong(), 90LL * 12700);
        QCOMPARE(picture.node().child("wp:extent").attribute("cy").as_llong(), 45LL * 12700);
        // Walks up from the drawing to the paragraph that holds it, to read that paragraph's
        // alignment.
        pugi::xml_node paragraphNode = picture.node();
        while (paragraphNode && std::string_view(paragraphNode.name()) != "w:p")
            paragraphNode = paragraphNode.parent();
        QCOMPARE(QString::fromUtf8(
                     paragraphNode.child("w:pPr").child("w:jc").attribute("w:val").value()),
            QStringLiteral("center"));
    }
    // A paragraph without a picture keeps its alignment; the text around a logo stays.
    QCOMPARE(document.select_nodes("//w:jc[@w:val='right']").size(), size_t(1));
    // In the second paragraph the logo leaves no text, so the spaces on either side of it meet as
    // two.
    QCOMPARE(visibleText(xml).split(QLatin1Char('\n')).at(1), QStringLiteral("نص ثم  ثم نص"));
    QVERIFY(!visibleText(xml).contains(kLogo));

    // The logo is in the package, as a picture, behind the relation the pictures use.
    const QByteArray media = packagePart(filled, QStringLiteral("word/media/vardelio-picture.png"));
    // The GIF fixture arrives as a PNG of the same 96 × 48 pixels.
    QCOMPARE(QImage::fromData(media).size(), QSize(96, 48));
    const QString relations
        = QString::fromUtf8(packagePart(filled, QStringLiteral("word/_rels/document.xml.rels")));
    QVERIFY(relations.contains(QStringLiteral("Target=\"media/vardelio-picture.png\"")));
    // The own picture keeps its relation, while both logos point to the logo's relation, so the
    // body names it in exactly two embeds.
    QVERIFY(relations.contains(QStringLiteral("rIdOwnPicture")));
    QCOMPARE(xml.count("r:embed=\"rIdVardelioPicture\""), 2);
}

// A logo in the header needs an entry in the header's own relations part, and the content types
// must declare the png extension.
void TestTemplateFill::logoInHeaderGetsItsOwnRelation()
{
    testing::WordTemplate word;
    word.body = paragraph(run(QStringLiteral("نص")));
    word.header = paragraph(run(kLogo));
    const QByteArray filled
        = TemplateFill::fromBytes(word.bytes()).fill(studentReplacements(), { logoGif(), {} });
    const QByteArray header = packagePart(filled, QStringLiteral("word/header1.xml"));
    QVERIFY(wellFormed(header));
    QVERIFY(header.contains("r:embed=\"rIdVardelioPicture\""));
    // Without a size the logo keeps its natural size: 96 × 48 pixels at 96 dpi.
    QVERIFY(header.contains(QByteArray("cx=\"") + QByteArray::number(72 * 12700) + "\""));
    const QString relations
        = QString::fromUtf8(packagePart(filled, QStringLiteral("word/_rels/header1.xml.rels")));
    QVERIFY(relations.contains(QStringLiteral("rIdVardelioPicture")));
    QVERIFY(
        packagePart(filled, QStringLiteral("[Content_Types].xml")).contains("Extension=\"png\""));
}

// A school's letterhead scanned across the page stands in the template's
// header, its footer may carry a picture too: the logo's size is for the
// pictures in the text of the letter and for the logo wherever it is put, not
// for the header's and footer's own pictures.
void TestTemplateFill::headerAndFooterPicturesKeepTheirSize()
{
    // The body's own picture is drawn at 300 × 75 and must come out at 80 × 80 like the logos,
    // while the header's picture, drawn at 595 × 113 from a 793 × 151 PNG, keeps its drawn size.
    testing::WordTemplate word;
    word.ownPicturePng = png(400, 100);
    word.headerPicturePng = png(793, 151);
    word.body = paragraph(testing::ownPicture(300, 75)) + paragraph(run(kLogo));
    word.header = paragraph(testing::ownPicture(595, 113, QStringLiteral("rIdHeaderPicture")))
        + paragraph(run(kLogo));
    word.footer = paragraph(testing::ownPicture(595, 40, QStringLiteral("rIdHeaderPicture")));
    const QByteArray letterTemplate = word.bytes();
    const QByteArray filled = TemplateFill::fromBytes(letterTemplate)
                                  .fill(studentReplacements(), { logoGif(), QSizeF(80, 80) });

    // Each in-line picture of a part, by its name, with its extent in points.
    const auto pictures = [&](const QString& part) {
        // Each entry gives the drawing name, then the outer extent and the inner transform extent,
        // both divided back into points; an untouched own picture shows as "Own 595x113 595x113".
        const QByteArray xml = packagePart(filled, part);
        pugi::xml_document document;
        document.load_buffer(xml.constData(), size_t(xml.size()));
        QStringList found;
        for (const pugi::xpath_node& picture : document.select_nodes("//wp:inline")) {
            const pugi::xml_node node = picture.node();
            const pugi::xml_node ext = node.select_node(".//a:xfrm/a:ext").node();
            found << QStringLiteral("%1 %2x%3 %4x%5")
                         .arg(QString::fromUtf8(node.child("wp:docPr").attribute("name").value()))
                         .arg(node.child("wp:extent").attribute("cx").as_llong() / 12700)
                         .arg(node.child("wp:extent").attribute("cy").as_llong() / 12700)
                         .arg(ext.attribute("cx").as_llong() / 12700)
                         .arg(ext.attribute("cy").as_llong() / 12700);
        }
        return found;
    };
    const QString logo = QStringLiteral("80x80 80x80");
    const QStringList body = pictures(QStringLiteral("word/document.xml"));
    QCOMPARE(body.size(), 2);
    QCOMPARE(body.at(0), QStringLiteral("Own ") + logo);
    // For a logo only the two sizes at the end are compared, not its drawing name.
    QVERIFY2(body.at(1).endsWith(logo), qPrintable(body.at(1)));
    const QStringList header = pictures(QStringLiteral("word/header1.xml"));
    QCOMPARE(header.size(), 2);
    QCOMPARE(header.at(0), QStringLiteral("Own 595x113 595x113"));
    QVERIFY2(header.at(1).endsWith(logo), qPrintable(header.at(1)));
    // A footer with no placeholder is the template's own, unchanged.
    QCOMPARE(packagePart(filled, QStringLiteral("word/footer1.xml")),
        packagePart(letterTemplate, QStringLiteral("word/footer1.xml")));
}

// Another zip program packs folder entries and its own order; the letters
// start as the word processors' files start, which is how a desktop that
// reads a file's kind from its content knows them for Word documents.
void TestTemplateFill::letterIsPackedAsWordProcessorsPackTheirs_data()
{
    // The row stores the Output value as an int and the test casts it back, so the column uses a
    // built-in type.
    QTest::addColumn<int>("output");
    QTest::addColumn<bool>("logo");
    QTest::newRow("letter") << int(Output::Document) << true;
    QTest::newRow("letter without a logo") << int(Output::Document) << false;
    QTest::newRow("template shown") << int(Output::Template) << true;
}

// Repacks the template with folder entries and property parts first, and checks that this input is
// not seen as a word-processor file. It then fills it and expects the output to begin with content
// types, package relations and the main document, with no folder entries anywhere.
void TestTemplateFill::letterIsPackedAsWordProcessorsPackTheirs()
{
    QFETCH(int, output);
    QFETCH(bool, logo);
    testing::WordTemplate word;
    word.body = paragraph(run(QStringLiteral("الطالب: ") + kName)) + paragraph(run(kLogo));
    word.header = paragraph(run(kLogo));
    const QByteArray zipped = withFolderEntries(word.bytes());
    QCOMPARE(entryNames(zipped).mid(0, 4),
        QStringList({ "[Content_Types].xml", "_rels/", "_rels/.rels", "docProps/" }));
    // With folder entries first, the content sniffer sees only a generic binary file.
    QCOMPARE(testing::fileKindOf(zipped), QStringLiteral("application/octet-stream"));

    const QByteArray filled = TemplateFill::fromBytes(zipped).fill(
        studentReplacements(), { logo ? logoGif() : QByteArray(), {}, !logo }, Output(output));
    const QStringList names = entryNames(filled);
    QCOMPARE(names.mid(0, 3),
        QStringList({ "[Content_Types].xml", "_rels/.rels", "word/document.xml" }));
    for (const QString& name : names)
        QVERIFY2(!name.endsWith(QLatin1Char('/')), qPrintable(name));
    QCOMPARE(testing::fileKindOf(filled), testing::kWordDocumentKind);
    // Still the whole letter, and a letter that reads again as a template.
    QCOMPARE(visibleText(body(filled)).section(QLatin1Char('\n'), 0, 0),
        QStringLiteral("الطالب: محمد أحمد"));
    // The picture part exists exactly when a logo was given.
    QCOMPARE(
        packagePart(filled, QStringLiteral("word/media/vardelio-picture.png")).isEmpty(), !logo);
    // The filled letter must read again through fromBytes and give back its body text.
    QVERIFY(TemplateFill::fromBytes(filled).bodyText().startsWith(QStringLiteral("الطالب")));
}

// Both empty bytes and bytes that are no picture make fill throw a FillError naming the logo, but
// only when the template holds the logo placeholder. A template without it fills normally despite
// the bad logo.
void TestTemplateFill::missingLogoFailsOnlyWhenAskedFor()
{
    testing::WordTemplate withLogo;
    withLogo.body = paragraph(run(kLogo + kName));
    testing::WordTemplate withoutLogo;
    withoutLogo.body = paragraph(run(kName));
    for (const QByteArray& broken : { QByteArray(), QByteArray("not a picture") }) {
        try {
            TemplateFill::fromBytes(withLogo.bytes())
                .fill(studentReplacements(), { broken, QSizeF(10, 10) });
            QFAIL("a logo placeholder without a logo was filled");
        } catch (const FillError& error) {
            QVERIFY(error.message().contains(QStringLiteral("الشعار")));
        }
        const QByteArray filled = TemplateFill::fromBytes(withoutLogo.bytes())
                                      .fill(studentReplacements(), { broken, {} });
        QCOMPARE(visibleText(body(filled)).trimmed(), QStringLiteral("محمد أحمد"));
    }
}

// With no logo bytes and the emptying option set, logo placeholders in body and header become
// nothing and no picture part or relation is added. The logo size still resizes and centres the
// template's own picture.
void TestTemplateFill::absentLogoLeavesItsPlaceEmpty()
{
    testing::WordTemplate word;
    word.ownPicturePng = png(400, 100);
    word.header = paragraph(run(kLogo));
    word.body
        = paragraph(run(QStringLiteral("نص ثم ")) + run(kLogo) + run(QStringLiteral(" ثم نص")))
        + paragraph(testing::ownPicture(300, 75), QStringLiteral("<w:bidi/><w:jc w:val=\"left\"/>"))
        + paragraph(run(kName));
    // No logo bytes, a 90 × 45 point size, and the option that lets a missing logo leave its place
    // empty.
    const QByteArray filled = TemplateFill::fromBytes(word.bytes())
                                  .fill(studentReplacements(), { {}, QSizeF(90, 45), true });

    const QByteArray xml = body(filled);
    const QByteArray header = packagePart(filled, QStringLiteral("word/header1.xml"));
    QVERIFY(wellFormed(xml));
    QVERIFY(wellFormed(header));
    // Three paragraphs: the text around the removed logo, the own picture's paragraph with no
    // text, and the name.
    QCOMPARE(visibleText(xml).trimmed().split(QLatin1Char('\n')),
        (QStringList { QStringLiteral("نص ثم  ثم نص"), QString(), QStringLiteral("محمد أحمد") }));
    QVERIFY(!visibleText(header).contains(kLogo));
    // No picture is put in, and nothing points to one.
    QVERIFY(packagePart(filled, QStringLiteral("word/media/vardelio-picture.png")).isEmpty());
    QVERIFY(!xml.contains("rIdVardelioPicture"));
    QVERIFY(!header.contains("rIdVardelioPicture"));
    QVERIFY(!packagePart(filled, QStringLiteral("word/_rels/document.xml.rels"))
                 .contains("vardelio-picture"));
    // The header held only the logo, so without one it gets no relations part at all.
    QVERIFY(packagePart(filled, QStringLiteral("word/_rels/header1.xml.rels")).isEmpty());
    // The template's own picture still takes the logo's size, centred.
    pugi::xml_document document;
    document.load_buffer(xml.constData(), size_t(xml.size()));
    const pugi::xpath_node_set pictures = document.select_nodes("//wp:inline");
    QCOMPARE(int(pictures.size()), 1);
    QCOMPARE(pictures[0].node().child("wp:extent").attribute("cx").as_llong(), 90LL * 12700);
    QCOMPARE(document.select_nodes("//w:jc[@w:val='center']").size(), size_t(1));
}

// One template object is filled twice: by default the main part gets the document content type,
// and with Output::Template it gets the template one.
void TestTemplateFill::templateBecomesDocumentOrTemplate()
{
    testing::WordTemplate word;
    word.body = paragraph(run(kName));
    const TemplateFill fill = TemplateFill::fromBytes(word.bytes());
    const QString asDocument = QString::fromUtf8(
        packagePart(fill.fill(studentReplacements()), QStringLiteral("[Content_Types].xml")));
    QVERIFY(asDocument.contains(QStringLiteral("wordprocessingml.document.main+xml")));
    QVERIFY(!asDocument.contains(QStringLiteral("template.main+xml")));
    const QString asTemplate
        = QString::fromUtf8(packagePart(fill.fill(studentReplacements(), {}, Output::Template),
            QStringLiteral("[Content_Types].xml")));
    QVERIFY(asTemplate.contains(QStringLiteral("wordprocessingml.template.main+xml")));
}

// Each row holds bytes that must be refused: nothing, plain text, a cut zip, a part whose bytes no
// longer match its checksum, a zip without the word-processor parts, and a package naming one part
// twice.
void TestTemplateFill::damagedFilesRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    testing::WordTemplate word;
    word.body = paragraph(run(kName));
    const QByteArray good = word.bytes();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("%الاسم% is not a template");
    QTest::newRow("truncated") << good.left(good.size() / 2);
    QByteArray corrupt = good;
    // Parts are stored uncompressed, so the body tag is found in the raw zip bytes and one byte
    // inside it is overwritten.
    corrupt[corrupt.indexOf("<w:body>") + 2] = '\x01'; // stored part: checksum no longer fits
    QTest::newRow("corrupt part") << corrupt;
    platform::docx::ZipWriter other;
    other.addStored(QStringLiteral("content.xml"), "<office:document/>");
    QTest::newRow("another kind of zip") << other.finish();
    platform::docx::ZipWriter twice;
    // The main part is written twice under the same name, after the content types.
    for (const auto& name : { "[Content_Types].xml", "word/document.xml", "word/document.xml" })
        twice.addStored(QString::fromLatin1(name), packagePart(good, QString::fromLatin1(name)));
    QTest::newRow("two parts of one name") << twice.finish();
}

// One row for each limit: the TemplateLimits field to lower, and the words expected on each side
// of the limit's figure in the refusal message.
void TestTemplateFill::eachLimitRefuses_data()
{
    QTest::addColumn<QString>("limit");
    // The message names what is too large and the limit: the words before
    // and after the limit's figure.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("fileBytes") << "fileBytes"
                               << "حجم ملفه أكبر من "
                               << "، وهو أكبر ملف نموذج يقبله البرنامج";
    QTest::newRow("entries") << "entries"
                             << "عدد أجزائه من صور ونصوص وغيرها أكثر من "
                             << "، وهو أكثر ما يقبله البرنامج";
    QTest::newRow("partBytes") << "partBytes"
                               << "نص المستند أكبر من "
                               << " بعد فك الضغط، وهو أكبر ما يقبله البرنامج لنص واحد";
    QTest::newRow("packageBytes") << "packageBytes"
                                  << "ما فيه من صور ونصوص أكبر من "
                                  << " بعد فك الضغط، وهو أكبر ما يقبله البرنامج، وأكبر "
                                     "أجزائه نص المستند";
    QTest::newRow("ratio") << "ratio"
                           << "الجزء الداخلي "
                           << " ضعف حجمه في الملف، وهو أكثر ما يقبله البرنامج";
    QTest::newRow("tokenBytes") << "tokenBytes"
                                << "في "
                                << "، وهو أطول ما يقبله البرنامج";
    QTest::newRow("tags") << "tags"
                          << "عدد ما في نصوصه من فقرات ومقاطع وتنسيقات أكثر من "
                          << "، وهو أكثر ما يقبله البرنامج";
    QTest::newRow("attributes") << "attributes"
                                << "عدد خصائص التنسيق في نصوصه أكثر من "
                                << "، وهو أكثر ما يقبله البرنامج";
    QTest::newRow("letterBytes") << "letterBytes"
                                 << "الخطاب المعبأ منه يبلغ أكثر من "
                                 << " من النصوص، وهو أكبر خطاب يصنعه البرنامج";
}

// Fills the template once with default limits to measure its letter. It then lowers one limit just
// under what this template needs and expects a FillError with the shared too-large prefix and the
// row's words.
void TestTemplateFill::eachLimitRefuses()
{
    QFETCH(QString, limit);
    QFETCH(QString, before);
    QFETCH(QString, after);
    testing::WordTemplate word;
    word.body
        = paragraph(run(kName + QStringLiteral(" في الصف ") + kClass)) + paragraph(run(kName));
    word.header = paragraph(run(kClass));
    const QByteArray bytes = word.bytes();
    const QList<Replacement> values = { Replacement::text(kName, QStringLiteral("محمد")),
        Replacement::text(kClass, QStringLiteral("الأول")) };
    const QByteArray letter = TemplateFill::fromBytes(bytes).fill(values);
    // The byte size of the filled body and header together, which the letterBytes row sets its
    // limit against.
    const qsizetype letterText = packagePart(letter, QStringLiteral("word/document.xml")).size()
        + packagePart(letter, QStringLiteral("word/header1.xml")).size();
    // The longest tag or text: from one "<" to the next.
    qsizetype longestToken = 0;
    for (const char* part : { "[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
             "word/document.xml", "word/header1.xml" }) {
        const QByteArray xml = packagePart(bytes, part);
        qsizetype last = 0;
        // Measures each gap from one '<' to the next, then the tail after the last one; in
        // "<a>xy<b/>" the gaps are 5 and 4, so the longest token is 5.
        for (qsizetype at = xml.indexOf('<', 1); at >= 0; at = xml.indexOf('<', at + 1)) {
            longestToken = qMax(longestToken, at - last);
            last = at;
        }
        longestToken = qMax(longestToken, xml.size() - last);
    }

    // Each limit just below what this template needs, the others as they are.
    TemplateLimits limits;
    const QByteArray document = packagePart(bytes, QStringLiteral("word/document.xml"));
    const QByteArray header = packagePart(bytes, QStringLiteral("word/header1.xml"));
    if (limit == "fileBytes")
        limits.fileBytes = bytes.size() - 1;
    else if (limit == "entries")
        limits.entries = 4; // of 5
    else if (limit == "partBytes")
        limits.partBytes = document.size() - 1;
    else if (limit == "packageBytes")
        limits.packageBytes = document.size() + header.size();
    else if (limit == "ratio")
        limits.ratioFloor = limits.ratio = 0; // a stored part unpacks to once its size
    else if (limit == "tokenBytes")
        limits.tokenBytes = longestToken - 1;
    else if (limit == "tags")
        limits.tags = document.count('<') + header.count('<');
    else if (limit == "attributes")
        limits.attributes = document.count('=') + header.count('=');
    else if (limit == "letterBytes")
        limits.letterBytes = letterText - 1;

    try {
        TemplateFill::fromBytes(bytes, limits).fill(values);
        QFAIL("a template past a limit was filled");
    } catch (const FillError& error) {
        const QString message = error.message();
        // The figure between the row's words is not checked, only the prefix with the opening
        // words and the closing words.
        QVERIFY2(message.startsWith(QStringLiteral("تعذر استعمال النموذج لأنه كبير جدًا: ") + before)
                && message.endsWith(after),
            qPrintable(message));
    }
    // With the limits as they are it is read and filled.
    QCOMPARE(visibleText(body(letter)).trimmed(), QStringLiteral("محمد في الصف الأول\nمحمد"));
}

// Reading bad bytes and loading a path that does not exist must both throw FillError.
void TestTemplateFill::damagedFilesRefused()
{
    QFETCH(QByteArray, bytes);
    QVERIFY_THROWS_EXCEPTION(FillError, TemplateFill::fromBytes(bytes));
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(
        FillError, TemplateFill::load(dir.filePath(QStringLiteral("missing.dotx"))));
}

void TestTemplateFill::markupInCharacterDataAndCommentsIsNoMarkup()
{
    // What only looks like a document type or a declaration is text, or a
    // comment: the template is read, and so is its letter.
    testing::WordTemplate word;
    // The comment holds an entity declaration, and the CDATA section holds a doctype, a tag and
    // the name placeholder; the placeholder inside CDATA is still replaced.
    word.body = QStringLiteral("<!-- <!ENTITY a \"b\"> --><w:p><w:r><w:t>"
                               "<![CDATA[<!DOCTYPE x> %الاسم% <b>]]></w:t></w:r></w:p>")
        + paragraph(run(kClass));
    const QByteArray filled = TemplateFill::fromBytes(word.bytes()).fill(studentReplacements());
    // The expected body text joins paragraphs with a newline and shows the CDATA content as plain
    // text.
    QCOMPARE(TemplateFill::fromBytes(filled).bodyText(),
        QStringLiteral("<!DOCTYPE x> محمد أحمد <b>\nالأول"));
    // A real document type is refused.
    word.body = paragraph(run(kName));
    QByteArray withDoctype = word.bytes();
    const QByteArray document = packagePart(withDoctype, QStringLiteral("word/document.xml"));
    // Rebuilds the package by hand, copying three parts unchanged and putting a doctype just
    // before the root element of the main part.
    platform::docx::ZipWriter zip;
    for (const QString& name : { QStringLiteral("[Content_Types].xml"),
             QStringLiteral("_rels/.rels"), QStringLiteral("word/_rels/document.xml.rels") })
        zip.addStored(name, packagePart(withDoctype, name));
    zip.addStored(QStringLiteral("word/document.xml"),
        QByteArray(document).insert(document.indexOf("<w:document"), "<!DOCTYPE w:document []>"));
    QVERIFY_THROWS_EXCEPTION(FillError, TemplateFill::fromBytes(zip.finish()));
}

// Two fills from one TemplateFill with different names; each result must hold only its own name,
// so the first fill leaves nothing behind for the second.
void TestTemplateFill::manyFillsFromOneTemplateAreIndependent()
{
    testing::WordTemplate word;
    word.body = paragraph(run(kName + QStringLiteral(" ") + kLogo));
    const TemplateFill fill = TemplateFill::fromBytes(word.bytes());
    const QByteArray first
        = fill.fill(studentReplacements(QStringLiteral("الأول")), { logoGif(), QSizeF(20, 10) });
    const QByteArray second
        = fill.fill(studentReplacements(QStringLiteral("الثاني")), { logoGif(), QSizeF(20, 10) });
    // The logo adds no text, so after trimming only the name is left.
    QCOMPARE(visibleText(body(first)).trimmed(), QStringLiteral("الأول"));
    QCOMPARE(visibleText(body(second)).trimmed(), QStringLiteral("الثاني"));
    // The result is a sound package: it reads again as a document.
    QCOMPARE(TemplateFill::fromBytes(second).bodyText().trimmed(), QStringLiteral("الثاني"));
}

// Creates a QCoreApplication rather than a GUI application and runs the slots. The moc include is
// needed because this source file declares a Q_OBJECT class.
QTEST_GUILESS_MAIN(TestTemplateFill)
#include "tst_template_fill.moc"
