/*
 * Checks platform::sheet::Workbook against spreadsheet files whose content is known. It covers the
 * address parser on its own and a two-sheet sample workbook that initTestCase writes once with
 * libxlsxwriter into m_dir, which most value tests reopen. Packages are also built part by part
 * with writePackage to cover forms that other producers write. A table of broken files must each
 * end in a SheetError with a given reason and a two-line message, and stored .xls fixtures are
 * read too. Tests that open m_sample rely on initTestCase having run first; built without the
 * library, they stop in QFAIL before using the empty path.
 */
#include "core/common/bidi.h"
#include "core/platform/sheet/workbook.h"
#include "platform/zip_parts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#ifdef HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

using platform::sheet::CellValue;
using platform::sheet::SheetError;
using platform::sheet::Workbook;
using Kind = platform::sheet::CellValue::Kind;
using Reason = platform::sheet::SheetError::Reason;

// Registering the enums lets QTest::addColumn and QFETCH carry Kind and Reason values as
// data-driven columns.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Reason)

namespace {

using testing::mainNs;
using testing::Parts;
using testing::pkgNs;
using testing::relNs;
using testing::writePackage;

// Builds the package's root relationships part, whose single officeDocument relationship points at
// target; handWrittenPackage passes an absolute target and the word-document case a part that is
// not a workbook.
QByteArray rootRels(const QByteArray& target)
{
    return "<Relationships xmlns=\"" + pkgNs + "\"><Relationship Id=\"rId1\" Type=\"" + relNs
        + "/officeDocument\" Target=\"" + target + "\"/></Relationships>";
}

// A one-sheet workbook around the given worksheet and shared strings.
Parts oneSheetPackage(const QByteArray& sheetXml, const QByteArray& sharedStringsXml)
{
    // The workbook lists one sheet named s behind rId1, and its relationships send rId1 to
    // worksheets/sheet1.xml and rId2 to the shared strings, so a test can break one part and keep
    // the rest sound; MissingSheetPart removes the worksheet entry from this list.
    return {
        { "_rels/.rels", rootRels("xl/workbook.xml") },
        { "xl/workbook.xml",
            "<workbook xmlns=\"" + mainNs + "\" xmlns:r=\"" + relNs
                + "\"><sheets><sheet name=\"s\" sheetId=\"1\" "
                  "r:id=\"rId1\"/></sheets></workbook>" },
        { "xl/_rels/workbook.xml.rels",
            "<Relationships xmlns=\"" + pkgNs + "\"><Relationship Id=\"rId1\" Type=\"" + relNs
                + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\""
                + relNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>" },
        { "xl/worksheets/sheet1.xml", sheetXml },
        { "xl/sharedStrings.xml", sharedStringsXml },
    };
}

// Wraps the given row elements in a default-namespace worksheet and sheetData; an empty argument
// gives a sheet without rows.
QByteArray worksheet(const QByteArray& rows)
{
    return "<worksheet xmlns=\"" + mainNs + "\"><sheetData>" + rows + "</sheetData></worksheet>";
}

// Wraps the given si items in an sst element; an empty argument gives a table with no entries, so
// every shared-string index is out of range.
QByteArray sharedStrings(const QByteArray& items)
{
    return "<sst xmlns=\"" + mainNs + "\">" + items + "</sst>";
}

#ifdef HAVE_XLSXWRITER
// Sheet 1 "الطلاب" holds the values an export of students carries; sheet 2
// "المعلمين" one teacher.
void writeSampleWorkbook(const QString& path)
{
    // QFile::encodeName turns the path into the local 8-bit file name that the C library opens.
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    QVERIFY(workbook);
    lxw_worksheet* students = workbook_add_worksheet(workbook, "الطلاب");
    lxw_worksheet* teachers = workbook_add_worksheet(workbook, "المعلمين");
    // Rows and columns count from 0 here: (4, 2) is C5.
    worksheet_write_number(students, 4, 2, 1012345678, nullptr);
    worksheet_write_string(students, 4, 3, "محمد", nullptr);
    worksheet_write_number(students, 5, 2, 2098765432, nullptr);
    worksheet_write_number(students, 6, 2, 2.5, nullptr);
    worksheet_write_number(students, 7, 2, 0, nullptr);
    worksheet_write_number(students, 8, 2, -3, nullptr);
    // The sum is stored as 0.30000000000000004, and cellValues expects it read back as 0.3.
    worksheet_write_number(students, 9, 2, 0.1 + 0.2, nullptr);
    worksheet_write_number(students, 10, 2, 123456789012345, nullptr);
    // This value and 1e20 on the next line check that small and large numbers are written out in
    // full, as 0.0000001 and 100000000000000000000.
    worksheet_write_number(students, 11, 2, 1e-7, nullptr);
    worksheet_write_number(students, 12, 2, 1e20, nullptr);
    worksheet_write_boolean(students, 5, 3, 1, nullptr);
    worksheet_write_boolean(students, 6, 3, 0, nullptr);
    // Formula cells carry a cached result, 42 here and the Arabic text on the next line, and the
    // reader must return that result.
    worksheet_write_formula_num(students, 7, 3, "=1+41", nullptr, 42);
    worksheet_write_formula_str(students, 8, 3, "=\"ناجح\"", nullptr, "ناجح");
    // Leading and trailing blanks in a string must survive the round trip unchanged.
    worksheet_write_string(students, 9, 3, "  عبد الله  ", nullptr);
    worksheet_write_string(students, 36, 40, "ثالث متوسط", nullptr); // AO37
    worksheet_write_number(students, 31, 15, 95, nullptr); // P32
    // The last cell the grid allows, 16384 columns by 1048576 rows, so the reader has to accept
    // the largest address.
    worksheet_write_number(students, 1048575, 16383, 7, nullptr); // XFD1048576
    worksheet_write_string(teachers, 4, 2, "عبدالله", nullptr);
    QCOMPARE(workbook_close(workbook), LXW_NO_ERROR);
}
#endif

} // namespace

// Each private slot is a QTest test function run in declaration order; m_dir lives as long as the
// test object and holds every file the tests write into it.
class TestSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void parseAddress_data();
    void parseAddress();

    void twoSheetsByNumber();
    void cellValues_data();
    void cellValues();
    void malformedAddressIsRefused();
    void sheetNumberOutOfRange_data();
    void sheetNumberOutOfRange();
    void inlineStringsOfStreamingWriter();
    void handWrittenPackage();

    void unreadableFile_data();
    void unreadableFile();

    void xlsTwoSheets();
    void xlsRenamedToXlsxStillOpens();

private:
    QTemporaryDir m_dir;
    QString m_sample;
};

void TestSheet::initTestCase()
{
    QVERIFY(m_dir.isValid());
#ifdef HAVE_XLSXWRITER
    // Written once here and reopened by each test that needs it, so no test may change this file.
    m_sample = m_dir.filePath("sample.xlsx");
    writeSampleWorkbook(m_sample);
#endif
}

void TestSheet::parseAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    // Row and column come back 1-based: C is column 3, AO is 1·26 + 15 = 41, and XFD is 24·676 +
    // 6·26 + 4 = 16384, the widest column accepted.
    QTest::newRow("C5") << "C5" << true << 5 << 3;
    QTest::newRow("lower case") << "c5" << true << 5 << 3;
    QTest::newRow("AO37") << "AO37" << true << 37 << 41;
    QTest::newRow("P32") << "P32" << true << 32 << 16;
    QTest::newRow("AA1") << "AA1" << true << 1 << 27;
    QTest::newRow("mixed case") << "aO37" << true << 37 << 41;
    QTest::newRow("last cell") << "XFD1048576" << true << 1048576 << 16384;
    // A leading zero in the row is accepted, so C05 names the same cell as C5.
    QTest::newRow("leading zero in row") << "C05" << true << 5 << 3;

    // Only ASCII letters followed by ASCII digits are accepted; a missing part, row 0, a column
    // past XFD, a row past 1048576, blanks anywhere, dollar signs, ranges, signs, decimals and
    // non-ASCII digits or letters are refused.
    QTest::newRow("empty") << "" << false << 0 << 0;
    QTest::newRow("NO") << "NO" << false << 0 << 0;
    QTest::newRow("letters only") << "C" << false << 0 << 0;
    QTest::newRow("digits only") << "5" << false << 0 << 0;
    QTest::newRow("row 0") << "C0" << false << 0 << 0;
    QTest::newRow("column past XFD") << "XFE1" << false << 0 << 0;
    QTest::newRow("four letters") << "AAAA1" << false << 0 << 0;
    QTest::newRow("row past limit") << "A1048577" << false << 0 << 0;
    // Twenty digits overflow any int, so the parser has to refuse this address rather than arrive
    // at some row in range.
    QTest::newRow("row overflow") << "A99999999999999999999" << false << 0 << 0;
    QTest::newRow("leading blank") << " C5" << false << 0 << 0;
    QTest::newRow("trailing blank") << "C5 " << false << 0 << 0;
    QTest::newRow("inner blank") << "C 5" << false << 0 << 0;
    QTest::newRow("absolute") << "$C$5" << false << 0 << 0;
    QTest::newRow("absolute row") << "C$5" << false << 0 << 0;
    QTest::newRow("range") << "C5:D6" << false << 0 << 0;
    QTest::newRow("reversed") << "5C" << false << 0 << 0;
    QTest::newRow("negative row") << "C-5" << false << 0 << 0;
    QTest::newRow("decimal row") << "C5.0" << false << 0 << 0;
    QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("C٥") << false << 0 << 0;
    QTest::newRow("full-width letter") << QString::fromUtf8("Ｃ5") << false << 0 << 0;
    QTest::newRow("Arabic letter") << QString::fromUtf8("ج5") << false << 0 << 0;
}

void TestSheet::parseAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QFETCH(int, row);
    QFETCH(int, column);

    // Seeded with -1 so the invalid rows can check that a refused address leaves both outputs
    // untouched.
    int parsedRow = -1;
    int parsedColumn = -1;
    QCOMPARE(Workbook::parseAddress(address, parsedRow, parsedColumn), valid);
    if (valid) {
        QCOMPARE(parsedRow, row);
        QCOMPARE(parsedColumn, column);
    } else {
        QCOMPARE(parsedRow, -1);
        QCOMPARE(parsedColumn, -1);
    }
}

void TestSheet::twoSheetsByNumber()
{
#ifndef HAVE_XLSXWRITER
    QFAIL("this test builds its workbook with libxlsxwriter: install the Debian package "
          "libxlsxwriter-dev");
#endif
    const Workbook workbook = Workbook::open(m_sample);
    QCOMPARE(workbook.sheetCount(), 2);
    QCOMPARE(workbook.sheet(1).name(), QString::fromUtf8("الطلاب"));
    QCOMPARE(workbook.sheet(2).name(), QString::fromUtf8("المعلمين"));
    // The number 1012345678 must read as its digits, with no exponent or decimal point.
    QCOMPARE(workbook.sheet(1).cell("C5").text(), QString("1012345678"));
    QCOMPARE(workbook.sheet(2).cell("C5").text(), QString::fromUtf8("عبدالله"));
    // Sheet 2's D5 was never written, so it reads as empty rather than throwing.
    QVERIFY(workbook.sheet(2).cell("D5").isEmpty());
}

void TestSheet::cellValues_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");

    // text() renders each kind: numbers with up to 15 significant digits and no exponent, booleans
    // as TRUE or FALSE, and text as stored; addresses match in either letter case.
    QTest::newRow("identity number") << "C5" << Kind::Number << "1012345678";
    QTest::newRow("lower-case address") << "c5" << Kind::Number << "1012345678";
    QTest::newRow("Arabic shared string") << "D5" << Kind::Text << QString::fromUtf8("محمد");
    QTest::newRow("identity starting 2") << "C6" << Kind::Number << "2098765432";
    QTest::newRow("fraction") << "C7" << Kind::Number << "2.5";
    QTest::newRow("zero") << "C8" << Kind::Number << "0";
    QTest::newRow("negative") << "C9" << Kind::Number << "-3";
    QTest::newRow("computed tenths") << "C10" << Kind::Number << "0.3";
    QTest::newRow("15 digits") << "C11" << Kind::Number << "123456789012345";
    QTest::newRow("small without exponent") << "C12" << Kind::Number << "0.0000001";
    QTest::newRow("large without exponent") << "C13" << Kind::Number << "100000000000000000000";
    QTest::newRow("true") << "D6" << Kind::Boolean << "TRUE";
    QTest::newRow("false") << "D7" << Kind::Boolean << "FALSE";
    QTest::newRow("formula number") << "D8" << Kind::Number << "42";
    QTest::newRow("formula text") << "D9" << Kind::Text << QString::fromUtf8("ناجح");
    QTest::newRow("blanks kept") << "D10" << Kind::Text << QString::fromUtf8("  عبد الله  ");
    QTest::newRow("AO37") << "AO37" << Kind::Text << QString::fromUtf8("ثالث متوسط");
    QTest::newRow("P32") << "P32" << Kind::Number << "95";
    QTest::newRow("last cell") << "XFD1048576" << Kind::Number << "7";
    // Z99 lies outside anything written and E5 sits beside a written D5; both come back as
    // Kind::Empty with empty text.
    QTest::newRow("empty cell") << "Z99" << Kind::Empty << "";
    QTest::newRow("empty beside value") << "E5" << Kind::Empty << "";
}

void TestSheet::cellValues()
{
#ifndef HAVE_XLSXWRITER
    QFAIL("this test builds its workbook with libxlsxwriter: install the Debian package "
          "libxlsxwriter-dev");
#endif
    QFETCH(QString, address);
    QFETCH(Kind, kind);
    QFETCH(QString, text);

    // The workbook is reopened for each data row, so no row depends on state left by another.
    const Workbook workbook = Workbook::open(m_sample);
    const CellValue value = workbook.sheet(1).cell(address);
    QCOMPARE(value.kind(), kind);
    QCOMPARE(value.text(), text);
    QCOMPARE(value.isEmpty(), kind == Kind::Empty);
}

void TestSheet::malformedAddressIsRefused()
{
#ifndef HAVE_XLSXWRITER
    QFAIL("this test builds its workbook with libxlsxwriter: install the Debian package "
          "libxlsxwriter-dev");
#endif
    const Workbook workbook = Workbook::open(m_sample);
    // cell must throw rather than return an empty value, and the message has to quote the address
    // as given, blank included.
    try {
        workbook.sheet(1).cell("C 5");
        QFAIL("a malformed address was read");
    } catch (const SheetError& error) {
        QCOMPARE(error.reason(), Reason::BadAddress);
        QVERIFY(error.message().contains("C 5"));
    }
}

void TestSheet::sheetNumberOutOfRange_data()
{
    QTest::addColumn<int>("number");
    // Valid numbers run from 1 to sheetCount, here 2, so 0, 3 and -1 each throw NoSuchSheet with
    // the number in the message.
    QTest::newRow("0") << 0;
    QTest::newRow("one past the last") << 3;
    QTest::newRow("negative") << -1;
}

void TestSheet::sheetNumberOutOfRange()
{
#ifndef HAVE_XLSXWRITER
    QFAIL("this test builds its workbook with libxlsxwriter: install the Debian package "
          "libxlsxwriter-dev");
#endif
    QFETCH(int, number);
    const Workbook workbook = Workbook::open(m_sample);
    try {
        workbook.sheet(number);
        QFAIL("a sheet outside the workbook was returned");
    } catch (const SheetError& error) {
        QCOMPARE(error.reason(), Reason::NoSuchSheet);
        QVERIFY(error.message().contains(QString::number(number)));
    }
}

void TestSheet::inlineStringsOfStreamingWriter()
{
#ifndef HAVE_XLSXWRITER
    QFAIL("this test builds its workbook with libxlsxwriter: install the Debian package "
          "libxlsxwriter-dev");
#else
    // In constant-memory mode libxlsxwriter writes strings inline in the
    // sheet rather than in the shared-strings part.
    const QString path = m_dir.filePath("streamed.xlsx");
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    QVERIFY(workbook);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    // Both writes fall in row 4 counted from 0, so the sheet holds one row whose inline string and
    // number must both read back.
    worksheet_write_string(sheet, 4, 3, "فاطمة", nullptr);
    worksheet_write_number(sheet, 4, 2, 1098765432, nullptr);
    QCOMPARE(workbook_close(workbook), LXW_NO_ERROR);

    const Workbook read = Workbook::open(path);
    QCOMPARE(read.sheet(1).cell("D5").text(), QString::fromUtf8("فاطمة"));
    QCOMPARE(read.sheet(1).cell("C5").text(), QString("1098765432"));
#endif
}

void TestSheet::handWrittenPackage()
{
    // Written as other producers do: prefixed namespace, workbook order
    // unlike part order, an absolute and a roundabout target, rich text with
    // a phonetic run, cells without references, escaped characters, a chart
    // sheet.
    const QByteArray x = "xmlns:x=\"" + mainNs + "\"";
    // Besides the forms listed above, the relationships hold an external hyperlink and a chart
    // sheet that must not disturb the worksheet lookup, and ./worksheets/../worksheets/sheet1.xml
    // must resolve to xl/worksheets/sheet1.xml.
    const Parts parts {
        { "[Content_Types].xml", "<Types/>" },
        { "_rels/.rels", rootRels("/xl/workbook.xml") },
        { "xl/workbook.xml",
            "<x:workbook " + x + " xmlns:rel=\"" + relNs
                + "\"><x:sheets>"
                  "<x:sheet name=\"أول\" sheetId=\"5\" rel:id=\"rId7\"/>"
                  "<x:sheet name=\"ثان\" sheetId=\"1\" rel:id=\"rId3\"/>"
                  "<x:sheet name=\"رسم\" sheetId=\"3\" rel:id=\"rId9\" state=\"hidden\"/>"
                  "</x:sheets></x:workbook>" },
        { "xl/_rels/workbook.xml.rels",
            "<Relationships xmlns=\"" + pkgNs + "\">" + "<Relationship Id=\"rId3\" Type=\"" + relNs
                + "/worksheet\" Target=\"./worksheets/../worksheets/sheet1.xml\"/>"
                + "<Relationship Id=\"rId7\" Type=\"" + relNs
                + "/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
                + "<Relationship Id=\"rId9\" Type=\"" + relNs
                + "/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
                + "<Relationship Id=\"rId1\" Type=\"" + relNs
                + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                + "<Relationship Id=\"rId2\" Type=\"" + relNs
                + "/hyperlink\" Target=\"http://example.org/\" TargetMode=\"External\"/>"
                + "</Relationships>" },
        { "xl/sharedStrings.xml",
            "<x:sst " + x
                + ">"
                  "<x:si><x:t>أحمد</x:t></x:si>"
                  "<x:si><x:r><x:rPr><x:b/></x:rPr><x:t>عبد</x:t></x:r>"
                  "<x:r><x:t xml:space=\"preserve\"> الله</x:t></x:r>"
                  "<x:rPh sb=\"0\" eb=\"1\"><x:t>PHONETIC</x:t></x:rPh></x:si>"
                  "<x:si><x:t>a_x000D_b _x005F_x0041_</x:t></x:si>"
                  "<x:si><x:t xml:space=\"preserve\"> </x:t></x:si>"
                  "</x:sst>" },
        // First in the workbook's order though its part is sheet2.xml.
        { "xl/worksheets/sheet2.xml",
            "<x:worksheet " + x
                + "><x:sheetData>"
                  "<x:row r=\"5\"><x:c r=\"C5\" t=\"s\"><x:v>0</x:v></x:c>"
                  "<x:c t=\"s\"><x:v>1</x:v></x:c>"
                  "<x:c><x:v>1.012345678E9</x:v></x:c>"
                  "<x:c><x:v>0.30000000000000004</x:v></x:c></x:row>"
                  "<x:row><x:c t=\"s\"><x:v>2</x:v></x:c>"
                  "<x:c t=\"e\"><x:v>#DIV/0!</x:v></x:c>"
                  "<x:c "
                  "t=\"inlineStr\"><x:is><x:r><x:t>مض</x:t></x:r><x:r><x:t>من</x:t></x:r></x:is></"
                  "x:c>"
                  "<x:c s=\"3\"/>"
                  "<x:c t=\"s\"><x:v>3</x:v></x:c></x:row>"
                  "</x:sheetData></x:worksheet>" },
        { "xl/worksheets/sheet1.xml",
            worksheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><f>B1</f><v>محسوب</v></c></row>") },
        { "xl/chartsheets/sheet1.xml", "<chartsheet xmlns=\"" + mainNs + "\"/>" },
    };
    const QString path = m_dir.filePath("hand.xlsx");
    writePackage(path, parts);

    const Workbook workbook = Workbook::open(path);
    QCOMPARE(workbook.sheetCount(), 3);
    // Sheet numbers follow the order of the sheet elements in the workbook part, not sheetId (5,
    // 1, 3) nor the part names, so rId7's sheet2.xml becomes sheet 1.
    QCOMPARE(workbook.sheet(1).name(), QString::fromUtf8("أول"));
    QCOMPARE(workbook.sheet(2).name(), QString::fromUtf8("ثان"));
    QCOMPARE(workbook.sheet(3).name(), QString::fromUtf8("رسم"));

    const auto& first = workbook.sheet(1);
    QCOMPARE(first.cell("C5").text(), QString::fromUtf8("أحمد"));
    // Shared string 1 is two rich-text runs joined into one text, with the phonetic run left out
    // and the preserved blank between the words kept.
    QCOMPARE(first.cell("D5").text(), QString::fromUtf8("عبد الله"));
    // Cells without an r attribute take the column after the previous cell, so the three after C5
    // are D5, E5 and F5; the second row has no r either and becomes row 6, starting at A6.
    QCOMPARE(first.cell("E5").kind(), Kind::Number);
    // 1.012345678E9 in the part comes back as plain digits.
    QCOMPARE(first.cell("E5").text(), QString("1012345678"));
    // Stored with 17 digits, shown by the spreadsheet application with 15.
    QCOMPARE(first.cell("F5").text(), QString("0.3"));
    // _x000D_ decodes to a carriage return, while _x005F_ stands for the underscore itself, so
    // _x005F_x0041_ leaves the literal text _x0041_.
    QCOMPARE(first.cell("A6").text(), QString("a\rb _x0041_"));
    // An error cell (t="e") reads as its error text.
    QCOMPARE(first.cell("B6").text(), QString("#DIV/0!"));
    QCOMPARE(first.cell("C6").text(), QString::fromUtf8("مضمن"));
    // D6 has a style but no value, so it reads as empty.
    QVERIFY(first.cell("D6").isEmpty());
    QCOMPARE(first.cell("E6").text(), QString(" "));
    // C5, D5, E5, F5, A6, B6, C6 and E6 hold values, which gives 8; the styled D6 is not counted.
    QCOMPARE(first.cellCount(), 8);

    // Sheet 2 holds a formula cell of type str, and its cached result is what is read.
    QCOMPARE(workbook.sheet(2).cell("A1").text(), QString::fromUtf8("محسوب"));
    // The chart sheet counts as sheet 3 but has no cells.
    QCOMPARE(workbook.sheet(3).cellCount(), 0);
}

// Each value names one way a file fails to be a readable workbook; unreadableFile_data pairs it
// with the expected reason and message.
enum class BadFile
{
    Missing,
    Directory,
    Empty,
    TextRenamed,
    Truncated,
    ZipWithoutWorkbook,
    WordDocument,
    BrokenSheetXml,
    SharedStringOutOfRange,
    MissingSheetPart,
    BrokenXls,
};
Q_DECLARE_METATYPE(BadFile)

void TestSheet::unreadableFile_data()
{
    QTest::addColumn<BadFile>("bad");
    QTest::addColumn<Reason>("reason");
    QTest::addColumn<QString>("message");

    // One message per reason, expected as the first line of the error text.
    const QString missing = QString::fromUtf8("تعذر فتح الملف: الملف غير موجود أو لا يمكن قراءته");
    const QString notWorkbook = QString::fromUtf8("تعذر فتح الملف: الملف ليس مصنف جداول صالحاً");
    const QString damaged = QString::fromUtf8("تعذر قراءة المصنف: الملف تالف أو غير مكتمل");

    QTest::newRow("missing") << BadFile::Missing << Reason::MissingFile << missing;
    // A directory at the path exists but is not a file, so it is NotAWorkbook rather than
    // MissingFile.
    QTest::newRow("directory") << BadFile::Directory << Reason::NotAWorkbook << notWorkbook;
    QTest::newRow("empty file") << BadFile::Empty << Reason::NotAWorkbook << notWorkbook;
    QTest::newRow("text named .xlsx")
        << BadFile::TextRenamed << Reason::NotAWorkbook << notWorkbook;
    // A sound package that breaks while being read is Damaged; files never recognised as a
    // workbook are NotAWorkbook.
    QTest::newRow("truncated xlsx") << BadFile::Truncated << Reason::Damaged << damaged;
    QTest::newRow("zip without workbook")
        << BadFile::ZipWithoutWorkbook << Reason::NotAWorkbook << notWorkbook;
    QTest::newRow("word document") << BadFile::WordDocument << Reason::NotAWorkbook << notWorkbook;
    QTest::newRow("broken sheet xml") << BadFile::BrokenSheetXml << Reason::Damaged << damaged;
    QTest::newRow("shared string out of range")
        << BadFile::SharedStringOutOfRange << Reason::Damaged << damaged;
    QTest::newRow("missing sheet part") << BadFile::MissingSheetPart << Reason::Damaged << damaged;
    QTest::newRow("broken xls") << BadFile::BrokenXls << Reason::Damaged << damaged;
}

void TestSheet::unreadableFile()
{
    QFETCH(BadFile, bad);
    QFETCH(Reason, reason);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file name is non-ASCII, and the whole path reappears in the message's second line.
    const QString path = dir.filePath("بيانات.xlsx");
    const auto writeFile = [&](const QByteArray& content) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    };
    switch (bad) {
    // Nothing is written, so the path does not exist.
    case BadFile::Missing:
        break;
    case BadFile::Directory:
        QVERIFY(QDir(dir.path()).mkdir("بيانات.xlsx"));
        break;
    case BadFile::Empty:
        writeFile(QByteArray());
        break;
    case BadFile::TextRenamed:
        writeFile("C5,محمد\nC6,أحمد\n");
        break;
    // A sound package cut to its first half, so the archive is incomplete.
    case BadFile::Truncated: {
        writePackage(path,
            oneSheetPackage(
                worksheet("<row r=\"5\"><c r=\"C5\"><v>1</v></c></row>"), sharedStrings("")));
        QFile whole(path);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray content = whole.readAll();
        whole.close();
        writeFile(content.left(content.size() / 2));
        break;
    }
    case BadFile::ZipWithoutWorkbook:
        // A well-formed zip whose only entry is a text file, with no package relationships.
        writePackage(path, { { "notes.txt", "ليس مصنفاً" } });
        break;
    case BadFile::WordDocument:
        // The root relationship points at a word-processing document instead of a workbook.
        writePackage(path,
            { { "_rels/.rels", rootRels("word/document.xml") },
                { "word/document.xml",
                    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                    "wordprocessingml/2006/main\"><w:body/></w:document>" } });
        break;
    case BadFile::BrokenSheetXml:
        // The worksheet ends inside a start tag, so the failure shows only once the sheet is
        // parsed.
        writePackage(
            path, oneSheetPackage("<worksheet><sheetData><row r=\"5\"><c", sharedStrings("")));
        break;
    case BadFile::SharedStringOutOfRange:
        // The cell asks for shared string 1 while the table holds only index 0.
        writePackage(path,
            oneSheetPackage(worksheet("<row r=\"5\"><c r=\"C5\" t=\"s\"><v>1</v></c></row>"),
                sharedStrings("<si><t>وحيد</t></si>")));
        break;
    case BadFile::MissingSheetPart: {
        // The relationships still point at worksheets/sheet1.xml, but the part itself is removed.
        Parts parts = oneSheetPackage(worksheet(""), sharedStrings(""));
        parts.removeIf([](const auto& part) { return part.first == "xl/worksheets/sheet1.xml"; });
        writePackage(path, parts);
        break;
    }
    case BadFile::BrokenXls:
        // Expected to fail as Damaged, unlike the text file of TextRenamed, which is NotAWorkbook.
        writeFile(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\x5A'));
        break;
    }

    try {
        // As an import does: open, then read the sheets.
        const Workbook workbook = Workbook::open(path);
        // Some damage appears only when a sheet is read, so every sheet is opened after open
        // itself succeeds.
        for (int number = 1; number <= workbook.sheetCount(); ++number)
            workbook.sheet(number);
        QFAIL("an unreadable file was read");
    } catch (const SheetError& error) {
        QCOMPARE(error.reason(), reason);
        // The first line says what went wrong, the second names the file.
        const QStringList lines = error.message().split('\n');
        // Exactly two lines: the reason's message, then the path in the form common::isolatedPath
        // gives it.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), message);
        QCOMPARE(lines.at(1), common::isolatedPath(path));
    }
}

void TestSheet::xlsTwoSheets()
{
    // TEST_FIXTURES is the directory of stored test files; this one is a two-sheet workbook in the
    // binary .xls format.
    const Workbook workbook = Workbook::open(TEST_FIXTURES "/two_sheets.xls");
    QCOMPARE(workbook.sheetCount(), 2);
    QCOMPARE(workbook.sheet(1).name(), QString::fromUtf8("الطلاب"));
    const auto& students = workbook.sheet(1);
    QCOMPARE(students.cell("C5").kind(), Kind::Number);
    QCOMPARE(students.cell("C5").text(), QString("1012345678"));
    QCOMPARE(students.cell("D5").text(), QString::fromUtf8("محمد"));
    // E5 holds 2.5, read back in the same plain number form as from .xlsx files.
    QCOMPARE(students.cell("E5").text(), QString("2.5"));
    QVERIFY(students.cell("C6").isEmpty());
    const auto& teachers = workbook.sheet(2);
    QCOMPARE(teachers.cell("C5").text(), QString::fromUtf8("عبدالله"));
    QCOMPARE(teachers.cell("D5").text(), QString("2098765432"));
}

// The .xls fixture copied under an .xlsx name still opens with both sheets, so the format is not
// taken from the file name's suffix.
void TestSheet::xlsRenamedToXlsxStillOpens()
{
    const QString path = m_dir.filePath("renamed.xlsx");
    QVERIFY(QFile::copy(TEST_FIXTURES "/two_sheets.xls", path));
    const Workbook workbook = Workbook::open(path);
    QCOMPARE(workbook.sheetCount(), 2);
    QCOMPARE(workbook.sheet(1).cell("C5").text(), QString("1012345678"));
}

QTEST_GUILESS_MAIN(TestSheet)
#include "tst_sheet.moc"
