// Large worksheet parts, unpacked on a second thread while they are parsed:
// the bytes arrive whole and in order, a failure of the unpacking reaches the
// reading thread as the same failure, and a read left early stops the
// unpacking. Also the plain cell forms, read in one step, against the forms
// read event by event.

#include "core/platform/sheet/prefetch_source.h"
#include "core/platform/sheet/reader.h"
#include "core/platform/sheet/workbook.h"
#include "platform/zip_parts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstring>

using platform::sheet::CellValue;
using platform::sheet::SheetError;
using platform::sheet::Workbook;
using platform::sheet::detail::ByteSource;
using platform::sheet::detail::Damaged;
using platform::sheet::detail::PrefetchSource;
using platform::sheet::detail::TooLarge;
using Reason = platform::sheet::SheetError::Reason;

// Lets QTest data columns and QFETCH carry Reason values.
Q_DECLARE_METATYPE(Reason)

namespace {

using testing::mainNs;
using testing::Parts;
using testing::pkgNs;
using testing::relNs;
using testing::writePackage;

// The expected value of byte i of a PatternSource: i·7 repeats every 256 bytes, and adding i/251
// makes bytes 256 apart differ by 1 or 2; byte 1 is 7 and byte 251 is (1757 + 1) & 0xFF = 222.
char patternByte(std::size_t i)
{
    return char((i * 7 + i / 251) & 0xFF);
}

// Gives `total` pattern bytes, at most `chunk` a call, then fails with
// `Failure` when failAt is reached (or ends when it is never).
template <typename Failure> class PatternSource : public ByteSource
{
public:
    // failAt defaults to SIZE_MAX, a count not reached, so the source simply ends after total
    // bytes.
    PatternSource(std::size_t total, std::size_t chunk, std::size_t failAt = SIZE_MAX)
        : m_total(total)
        , m_chunk(chunk)
        , m_failAt(failAt)
    {
    }

    // Each call gives the smallest of what is left of total, what is left before failAt, one chunk
    // and the caller's size: with total 700, chunk 100 and size 256, calls give 100 bytes seven
    // times and then 0.
    std::size_t read(char* buffer, std::size_t size) override
    {
        // The failure is thrown only on the call after failAt bytes have been given, so every byte
        // before it is delivered first.
        if (m_given >= m_failAt)
            throw Failure {};
        const std::size_t end = std::min({ m_total, m_failAt, m_given + m_chunk, m_given + size });
        for (std::size_t i = m_given; i < end; ++i)
            buffer[i - m_given] = patternByte(i);
        const std::size_t n = end - m_given;
        m_given = end;
        // Mirrors the count into the atomic, so another thread can see how far the source was
        // read.
        given = m_given;
        return n;
    }

    // Read by the test thread while the prefetching thread may still be reading the source.
    std::atomic<std::size_t> given { 0 };

private:
    std::size_t m_total;
    std::size_t m_chunk;
    std::size_t m_failAt;
    std::size_t m_given = 0;
};

// Reads the source through in reads of `size`; the bytes read before a
// failure are kept in `read`.
template <typename Failure> bool readAll(ByteSource& source, std::size_t size, QByteArray& read)
{
    std::vector<char> buffer(size);
    try {
        for (;;) {
            const std::size_t n = source.read(buffer.data(), size);
            // A zero-byte read marks the end, and true means the source ended without throwing.
            if (n == 0)
                return true;
            read.append(buffer.data(), qsizetype(n));
        }
    } catch (const Failure&) {
        // Only Failure is caught, so a failure of another type leaves this function.
        return false;
    }
}

// Compares bytes with the pattern from position 0, so a dropped, repeated or reordered block shows
// as a mismatch.
bool isPattern(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] != patternByte(std::size_t(i)))
            return false;
    return true;
}

// Gives the fixed parts of writeWorkbook's package: the root relationships, the workbook with one
// sheet and, for any other name, the workbook relationships to the sheet and the shared strings.
QByteArray workbookPackagePart(const QByteArray& name)
{
    if (name == "_rels/.rels")
        return "<Relationships xmlns=\"" + pkgNs + "\"><Relationship Id=\"rId1\" Type=\"" + relNs
            + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    if (name == "xl/workbook.xml")
        return "<workbook xmlns=\"" + mainNs + "\" xmlns:r=\"" + relNs
            + "\"><sheets><sheet name=\"s\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    return "<Relationships xmlns=\"" + pkgNs + "\"><Relationship Id=\"rId1\" Type=\"" + relNs
        + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + relNs
        + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
}

// A one-sheet package; the worksheet is the last part, so that most of the
// file is its compressed bytes.
void writeWorkbook(const QString& path, const QByteArray& rows, const QByteArray& sharedItems = {})
{
    writePackage(path,
        { { "_rels/.rels", workbookPackagePart("_rels/.rels") },
            { "xl/workbook.xml", workbookPackagePart("xl/workbook.xml") },
            { "xl/_rels/workbook.xml.rels", workbookPackagePart("xl/_rels/workbook.xml.rels") },
            { "xl/sharedStrings.xml", "<sst xmlns=\"" + mainNs + "\">" + sharedItems + "</sst>" },
            { "xl/worksheets/sheet1.xml",
                "<worksheet xmlns=\"" + mainNs + "\"><sheetData>" + rows
                    + "</sheetData></worksheet>" } });
}

// Rows 1..count of a students' sheet, the identity number in C and a name
// in D, written as a streaming writer writes them: far past the size from
// which a part is unpacked on a second thread.
QByteArray studentRows(int count)
{
    QByteArray rows;
    for (int r = 1; r <= count; ++r) {
        const QByteArray n = QByteArray::number(r);
        // Row r holds 1000000000 + r in C and the word followed by r in D, so row 7 holds
        // 1000000007; the readers check each row against these values.
        rows += "<row r=\"" + n + "\" spans=\"3:4\"><c r=\"C" + n + "\"><v>"
            + QByteArray::number(1000000000 + r) + "</v></c><c r=\"D" + n
            + "\" t=\"inlineStr\"><is><t>" + QStringLiteral("طالب").toUtf8() + n
            + "</t></is></c></row>";
    }
    return rows;
}

constexpr int bigRowCount = 120000; // about 10 MB of worksheet

} // namespace

// Tests the prefetching byte source on its own with synthetic sources, then whole workbooks large
// enough to use it, then the cell forms read by readRows and readRowTexts.
class TestSheetLargeParts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void prefetchGivesEveryByteInOrder_data();
    void prefetchGivesEveryByteInOrder();
    void prefetchFailureArrivesAfterTheBytesBeforeIt();
    void prefetchStopsWhenLeftEarly();

    void largeSheetReadWhole();
    void largeSheetLeftEarlyCanBeReadAgain();
    void largeSheetDamagedPartWay_data();
    void largeSheetDamagedPartWay();
    void corruptedCompressedPart();

    void cellForms_data();
    void cellForms();
    void rowTextsAreTheValuesTexts();

private:
    QTemporaryDir m_dir;
};

// Totals and sizes that do not divide each other, plus an empty source and one-byte reads, so
// block edges, partial blocks and the final short read are all reached.
void TestSheetLargeParts::prefetchGivesEveryByteInOrder_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("blockCount");
    QTest::addColumn<int>("innerChunk");
    QTest::addColumn<int>("readSize");
    QTest::newRow("empty") << 0 << 1024 << 4 << 100 << 256;
    QTest::newRow("less than a block") << 700 << 1024 << 4 << 100 << 256;
    QTest::newRow("exactly two blocks") << 2048 << 1024 << 2 << 1024 << 1024;
    QTest::newRow("many blocks, odd sizes") << 1000003 << 4099 << 3 << 777 << 10007;
    QTest::newRow("reads larger than blocks") << 300000 << 1000 << 4 << 333 << 65536;
    QTest::newRow("one-byte reads") << 20000 << 64 << 2 << 5 << 1;
}

void TestSheetLargeParts::prefetchGivesEveryByteInOrder()
{
    QFETCH(int, total);
    QFETCH(int, blockSize);
    QFETCH(int, blockCount);
    QFETCH(int, innerChunk);
    QFETCH(int, readSize);
    // The inner source gives innerChunk bytes a call; the prefetching source in front of it holds
    // up to blockCount blocks of blockSize.
    PatternSource<Damaged> inner { std::size_t(total), std::size_t(innerChunk) };
    PrefetchSource source(inner, std::size_t(blockSize), std::size_t(blockCount));
    QByteArray read;
    QVERIFY(readAll<Damaged>(source, std::size_t(readSize), read));
    QCOMPARE(read.size(), total);
    QVERIFY(isPattern(read));
    // The end is told again to a reader that asks once more.
    char byte;
    QCOMPARE(source.read(&byte, 1), std::size_t(0));
}

void TestSheetLargeParts::prefetchFailureArrivesAfterTheBytesBeforeIt()
{
    {
        // The failure falls at 123457, not on a boundary of the 1000-byte chunks, 4096-byte blocks
        // or 5000-byte reads, so the last block before it is partial.
        PatternSource<Damaged> inner(1 << 20, 1000, 123457);
        PrefetchSource source(inner, 4096, 4);
        QByteArray read;
        QVERIFY(!readAll<Damaged>(source, 5000, read));
        // All 123457 bytes before the failure reach the reader before the exception does.
        QCOMPARE(read.size(), 123457);
        QVERIFY(isPattern(read));
    }
    {
        // readAll catches only TooLarge here, so the failure must keep its own type on its way
        // across threads.
        PatternSource<TooLarge> inner(1 << 20, 1000, 50000);
        PrefetchSource source(inner, 4096, 4);
        QByteArray read;
        QVERIFY(!readAll<TooLarge>(source, 5000, read));
        QCOMPARE(read.size(), 50000);
    }
}

void TestSheetLargeParts::prefetchStopsWhenLeftEarly()
{
    constexpr std::size_t blockSize = 4096;
    constexpr std::size_t blockCount = 4;
    // An endless source: only stopping the thread ends its reading.
    PatternSource<Damaged> inner(SIZE_MAX, 1000);
    {
        PrefetchSource source(inner, blockSize, blockCount);
        char buffer[10];
        // Only 10 bytes are taken, which leaves the prefetching thread with an endless source that
        // it must be stopped from reading.
        QCOMPARE(source.read(buffer, sizeof buffer), sizeof buffer);
        QCOMPARE(buffer[9], patternByte(9));
        // Left here: the destructor stops and joins the thread.
    }
    const std::size_t given = inner.given;
    // No more than the blocks it may hold ahead, and nothing after it went.
    QVERIFY2(given <= blockSize * blockCount, qPrintable(QString::number(given)));
    // The wait gives a thread that is still running time to move given; an unchanged count shows
    // it was stopped.
    QThread::msleep(20);
    QCOMPARE(std::size_t(inner.given), given);
}

void TestSheetLargeParts::largeSheetReadWhole()
{
    const QString path = m_dir.filePath("whole.xlsx");
    writeWorkbook(path, studentRows(bigRowCount));
    const Workbook workbook = Workbook::open(path);
    int rows = 0;
    int lastProgress = -1;
    bool progressInOrder = true;
    // Reads sheet 1 from row 2 with columns D then C, so values[0] is the name and values[1] the
    // number; returning false on a mismatch would end the read early and leave rows short.
    workbook.readRows(
        1, { 4, 3 }, 2,
        [&](int row, const QList<CellValue>& values) {
            ++rows;
            if (row != rows + 1 || values[1].text() != QString::number(1000000000 + row)
                || values[0].text() != QStringLiteral("طالب") + QString::number(row))
                return false;
            return true;
        },
        [&](int done, int total) {
            // The progress callback reports done out of a total of 1000, and done must never go
            // down.
            progressInOrder = progressInOrder && total == 1000 && done >= lastProgress;
            lastProgress = done;
        });
    // Rows 2 to 120000 give 119999 calls.
    QCOMPARE(rows, bigRowCount - 1);
    QVERIFY(progressInOrder);
    // Progress must come close to the end, past 900 of 1000.
    QVERIFY(lastProgress > 900);
}

void TestSheetLargeParts::largeSheetLeftEarlyCanBeReadAgain()
{
    const QString path = m_dir.filePath("early.xlsx");
    writeWorkbook(path, studentRows(bigRowCount));
    const Workbook workbook = Workbook::open(path);
    // Stopping at row 3 leaves most of the part still to unpack, and row 50000 stops part way; the
    // callback returns false at stopAt, so stopAt is the last row seen.
    for (const int stopAt : { 3, 50000 }) {
        int last = 0;
        workbook.readRows(1, { 3 }, 1, [&](int row, const QList<CellValue>&) {
            last = row;
            return row < stopAt;
        });
        QCOMPARE(last, stopAt);
    }
    // The unpacking left no trace: the sheet reads whole afterwards.
    int rows = 0;
    // This callback always returns true, so all 120000 rows from row 1 are seen.
    workbook.readRows(1, { 3 }, 1, [&](int, const QList<CellValue>&) { return ++rows > 0; });
    QCOMPARE(rows, bigRowCount);
}

void TestSheetLargeParts::largeSheetDamagedPartWay_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<Reason>("reason");
    // Each tail is added after the 120000 sound rows: a row number going back to 5, a cell never
    // closed, and shared string 7 in a package whose table is empty.
    QTest::newRow("row going back")
        << QByteArray("<row r=\"5\"><c r=\"C5\"><v>1</v></c></row>") << Reason::Damaged;
    QTest::newRow("cell left open")
        << QByteArray("<row r=\"999999\"><c r=\"C999999\"><v>1</v></row>") << Reason::Damaged;
    QTest::newRow("shared string out of range")
        << QByteArray("<row r=\"999999\"><c r=\"C999999\" t=\"s\"><v>7</v></c></row>")
        << Reason::Damaged;
}

void TestSheetLargeParts::largeSheetDamagedPartWay()
{
    QFETCH(QByteArray, tail);
    QFETCH(Reason, reason);
    const QString path = m_dir.filePath("damaged.xlsx");
    writeWorkbook(path, studentRows(bigRowCount) + tail);
    const Workbook workbook = Workbook::open(path);
    int rows = 0;
    try {
        workbook.readRows(1, { 3 }, 1, [&](int, const QList<CellValue>&) { return ++rows > 0; });
        QFAIL("the damage was not found");
    } catch (const SheetError& error) {
        QCOMPARE(error.reason(), reason);
    }
    // The damage is found where it lies: at least all but one of the sound rows reached the
    // callback before the error.
    QVERIFY(rows >= bigRowCount - 1);
}

void TestSheetLargeParts::corruptedCompressedPart()
{
    // The compressed bytes of the worksheet spoilt in their middle: the
    // unpacking thread fails part way through the part.
    const QString path = m_dir.filePath("corrupted.xlsx");
    writeWorkbook(path, studentRows(bigRowCount));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The worksheet is the last and largest part, so the middle of the file falls in its
    // compressed bytes; 64 bytes there are inverted.
    const qsizetype middle = bytes.size() / 2;
    for (qsizetype i = middle; i < middle + 64; ++i)
        bytes[i] = char(~bytes[i]);
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    const Workbook workbook = Workbook::open(path);
    int rows = 0;
    try {
        workbook.readRows(1, { 3 }, 1, [&](int, const QList<CellValue>&) { return ++rows > 0; });
        QFAIL("the spoilt part was read as sound");
    } catch (const SheetError& error) {
        QCOMPARE(error.reason(), Reason::Damaged);
    }
    // The read fails before reaching the end of the sheet.
    QVERIFY(rows < bigRowCount);
}

// Each row is one form of the C2 cell, with its expected text and whether it reads as a number.
void TestSheetLargeParts::cellForms_data()
{
    QTest::addColumn<QByteArray>("cell");
    QTest::addColumn<QString>("text"); // "" for a cell read as empty
    QTest::addColumn<bool>("isNumber");
    const QString name = QStringLiteral("محمد");
    const QByteArray nameUtf8 = name.toUtf8();
    QTest::newRow("number") << QByteArray("<c r=\"C2\"><v>1012345678</v></c>") << "1012345678"
                            << true;
    QTest::newRow("number with style")
        << QByteArray("<c r=\"C2\" s=\"3\"><v>2.5</v></c>") << "2.5" << true;
    QTest::newRow("inline text") << QByteArray(
        "<c r=\"C2\" t=\"inlineStr\"><is><t>" + nameUtf8 + "</t></is></c>")
                                 << name << false;
    QTest::newRow("inline text kept blank")
        << QByteArray("<c r=\"C2\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> a </t></is></c>")
        << " a " << false;
    QTest::newRow("inline text with entities")
        << QByteArray("<c r=\"C2\" t=\"inlineStr\"><is><t>a&amp;b&#1583;</t></is></c>")
        << QStringLiteral("a&bد") << false;
    QTest::newRow("inline text escaped")
        << QByteArray("<c r=\"C2\" t=\"inlineStr\"><is><t>a_x000D_b</t></is></c>") << "a\rb"
        << false;
    QTest::newRow("inline rich text")
        << QByteArray("<c r=\"C2\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r></is></c>")
        << "ab" << false;
    QTest::newRow("shared string")
        << QByteArray("<c r=\"C2\" t=\"s\"><v>1</v></c>") << name << false;
    // Shared string 0 is first and 1 is the Arabic name, from the table that cellForms gives
    // writeWorkbook.
    QTest::newRow("shared string, single quotes")
        << QByteArray("<c r='C2' t='s'><v>0</v></c>") << "first" << false;
    QTest::newRow("formula text") << QByteArray("<c r=\"C2\" t=\"str\"><f>A1</f><v>x</v></c>")
                                  << "x" << false;
    QTest::newRow("boolean") << QByteArray("<c r=\"C2\" t=\"b\"><v>1</v></c>") << "TRUE" << false;
    QTest::newRow("text in a value") << QByteArray("<c r=\"C2\"><v>12a</v></c>") << "12a" << false;
    QTest::newRow("prefixed") << QByteArray(
        "<x:c r=\"C2\" xmlns:x=\"" + mainNs + "\"><x:v>7</x:v></x:c>")
                              << "7" << true;
    QTest::newRow("blanks between the parts")
        << QByteArray("\n  <c r=\"C2\">\n <v>8</v>\n</c>\n") << "8" << true;
    QTest::newRow("comment in the value")
        << QByteArray("<c r=\"C2\"><v>9<!-- x -->1</v></c>") << "91" << true;
    // A cell with no value, or with an empty one, reads as empty and not as a number.
    QTest::newRow("self-closing") << QByteArray("<c r=\"C2\" s=\"1\"/>") << "" << false;
    QTest::newRow("no content") << QByteArray("<c r=\"C2\"></c>") << "" << false;
    QTest::newRow("empty value") << QByteArray("<c r=\"C2\"><v></v></c>") << "" << false;
    QTest::newRow("no reference") << QByteArray("<c t=\"inlineStr\"><is><t>z</t></is></c>") << "z"
                                  << false;
}

void TestSheetLargeParts::cellForms()
{
    QFETCH(QByteArray, cell);
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    // The cell is C2 after a B2 of another form, followed by D2: the cell
    // read takes neither neighbour's value, whichever way it is read.
    const QString path = m_dir.filePath("forms.xlsx");
    writeWorkbook(path,
        "<row r=\"2\"><c r=\"B2\"><v>5</v></c>" + cell
            + "<c r=\"D2\" t=\"inlineStr\"><is><t>next</t></is></c></row>",
        "<si><t>first</t></si><si><t>" + QStringLiteral("محمد").toUtf8() + "</t></si>");
    const Workbook workbook = Workbook::open(path);
    QList<CellValue> seen;
    // Starting at row 2 and returning false there, the callback runs for row 2 alone, with C and D
    // as values[0] and values[1].
    workbook.readRows(1, { 3, 4 }, 2, [&](int row, const QList<CellValue>& values) {
        if (row == 2)
            seen = values;
        return row < 2;
    });
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].text(), text);
    QCOMPARE(seen[0].isEmpty(), text.isEmpty());
    QCOMPARE(seen[0].isNumber(), isNumber);
    QCOMPARE(seen[1].text(), QStringLiteral("next"));
    // The cell read on its own must equal the value from the row read.
    QCOMPARE(workbook.sheet(1).cell("C2"), seen[0]);

    QList<QByteArray> texts;
    // readRowTexts gives each cell as a view of UTF-8 bytes, copied into QByteArray here for
    // comparison after the read.
    workbook.readRowTexts(1, { 3, 4 }, 2, [&](int row, std::span<const std::string_view> values) {
        if (row == 2)
            for (const auto text : values)
                texts << QByteArray(text.data(), qsizetype(text.size()));
        return row < 2;
    });
    // The bytes must be the UTF-8 of the same text, followed by next for D2.
    QCOMPARE(texts, QList<QByteArray>({ text.toUtf8(), "next" }));
}

void TestSheetLargeParts::rowTextsAreTheValuesTexts()
{
    // Gaps, a column asked for twice, numbers written in full and rounded,
    // booleans, escapes, shared strings, bytes that are not UTF-8 and a
    // leading byte order mark: each
    // text is the UTF-8 of the value's text().
    const QString path = m_dir.filePath("texts.xlsx");
    writeWorkbook(path,
        "<row r=\"3\"><c r=\"B3\"><v>1</v></c><c r=\"C3\"><v>0.30000000000000004</v></c>"
        "<c r=\"D3\" t=\"b\"><v>0</v></c></row>"
        "<row r=\"4\"><c r=\"C4\" t=\"s\"><v>0</v></c><c r=\"D4\"><v>-12</v></c></row>"
        "<row r=\"6\"><c r=\"C6\" t=\"inlineStr\"><is><t>a_x000D_b</t></is></c>"
        "<c r=\"D6\" t=\"inlineStr\"><is><t>\xff\xfe</t></is></c></row>"
        "<row r=\"7\"><c r=\"C7\"><v>1e20</v></c><c r=\"D7\" t=\"e\"><v>#N/A</v></c></row>"
        "<row r=\"8\"><c r=\"C8\" t=\"inlineStr\"><is><t>\xef\xbb\xbf"
        "x</t></is></c></row>",
        "<si><t>" + QStringLiteral("الثاني المتوسط").toUtf8() + "</t></si>");
    const Workbook workbook = Workbook::open(path);
    // Column 3 is asked for twice, so each row must carry its value twice.
    const QList<int> columns { 3, 4, 3 };
    QStringList fromValues;
    // Texts are compared as hex of their UTF-8 bytes, so invalid bytes, a byte order mark and a
    // carriage return are compared exactly.
    workbook.readRows(1, columns, 2, [&](int row, const QList<CellValue>& values) {
        QStringList texts;
        for (const auto& value : values)
            texts << QString::fromLatin1(value.text().toUtf8().toHex());
        fromValues << QString::number(row) + ":" + texts.join(',');
        return row < 8;
    });
    QStringList fromTexts;
    workbook.readRowTexts(1, columns, 2, [&](int row, std::span<const std::string_view> values) {
        QStringList texts;
        for (const auto text : values)
            texts << QString::fromLatin1(QByteArray(text.data(), qsizetype(text.size())).toHex());
        fromTexts << QString::number(row) + ":" + texts.join(',');
        return row < 8;
    });
    // Rows 2 to 8 give 7 calls, so rows 2 and 5, which are absent from the part, are reported too.
    QCOMPARE(fromValues.size(), 7);
    // The texts read as bytes must match the UTF-8 of the values' text(), row by row.
    QCOMPARE(fromTexts, fromValues);
}

QTEST_GUILESS_MAIN(TestSheetLargeParts)
#include "tst_sheet_large_parts.moc"
