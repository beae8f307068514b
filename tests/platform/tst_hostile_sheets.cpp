// Hostile and unusual spreadsheets: .xls files built record by record, and
// .xlsx packages past the reader's limits. Each is refused with its message
// (or read correctly), quickly and in bounded memory.

#include "core/common/bidi.h"
#include "core/platform/sheet/workbook.h"
#include "platform/biff_writer.h"
#include "platform/zip_parts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <zip.h>

using platform::sheet::CellValue;
using platform::sheet::ReadLimits;
using platform::sheet::SheetError;
using platform::sheet::Workbook;
using testing::BiffStream;
using Kind = platform::sheet::CellValue::Kind;
using Reason = platform::sheet::SheetError::Reason;

// Lets QFETCH and QTest::addColumn carry the Reason and Kind enums as test-data columns.
Q_DECLARE_METATYPE(Reason)
Q_DECLARE_METATYPE(Kind)

namespace {

// Record type identifiers that BiffStream::record writes into each record's header. The tests use
// them only by name.
enum Record : std::uint16_t
{
    Formula = 0x0006,
    Eof = 0x000A,
    FilePass = 0x002F,
    Continue = 0x003C,
    CodePage = 0x0042,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    String = 0x0207,
    Rk = 0x027E,
    Bof = 0x0809,
};

// Returns v as the bytes BiffStream::put16 would append, so record bodies can be built by joining
// fields with +.
QByteArray bytes16(std::uint16_t v)
{
    QByteArray d;
    BiffStream::put16(d, v);
    return d;
}
// Does the same as bytes16 for a 32-bit field. The BOUNDSHEET offsets and SST counts use it.
QByteArray bytes32(std::uint32_t v)
{
    QByteArray d;
    BiffStream::put32(d, v);
    return d;
}
// Copies the double's eight bytes as they lie in memory, in host byte order. NUMBER and FORMULA
// bodies take this cached result.
QByteArray doubleBytes(double value)
{
    QByteArray d(8, '\0');
    std::memcpy(d.data(), &value, 8);
    return d;
}

// Chooses the one damage that biffWorkbook writes into an otherwise readable stream.
// biffFaults_data carries it as an int and casts it back.
enum class BiffFault
{
    None,
    TruncatedRecord,
    SharedStringOutOfRange,
    BadMulRk,
    Encrypted,
    SheetPastStream,
};

// Two sheets: "الطلاب" with a cell of each kind, "Teachers" with one label.
// Its shared strings are split over a CONTINUE record inside the second
// string, which goes on as two-byte characters after the flag byte.
QByteArray biffWorkbook(BiffFault fault = BiffFault::None)
{
    // s collects the records in order, and s.size() is always the byte offset where the next
    // record starts.
    BiffStream s;
    // Opens the globals section. It runs to the first EOF and holds the sheet list and shared
    // strings.
    s.record(Bof, BiffStream::bof(0x0005));
    // The password record comes straight after BOF, so the reader meets it before any sheet.
    // biffFaults expects Reason::Protected.
    if (fault == BiffFault::Encrypted)
        s.record(FilePass, QByteArray(6, '\0'));
    QList<int> positions;
    for (const QString& name : { QStringLiteral("الطلاب"), QStringLiteral("Teachers") }) {
        // Each BOUNDSHEET starts at s.size(), and its 4-byte header (type and length) comes before
        // its body. So this is where the offset field lands, which patch32 fills in once that
        // sheet's BOF is written.
        positions << s.size() + 4;
        // Body: a zero offset that is patched later, then two zero bytes before the name.
        QByteArray d = bytes32(0) + QByteArray(2, '\0');
        const QByteArray text = BiffStream::unicodeString(name);
        // Drops byte 1, the high byte of the two-byte length that unicodeString writes. A sheet
        // name keeps only the low byte.
        d += text.mid(0, 1) + text.mid(2); // one-byte length, then flag and characters
        s.record(BoundSheet, d);
    }
    // "أحمد", then "Ali محمد" of which "Ali " is written one byte a
    // character and "محمد" continues in the next record.
    QByteArray sst = bytes32(2) + bytes32(2) + BiffStream::unicodeString(QStringLiteral("أحمد"));
    // The SST body holds two 32-bit counts, both 2, then the first string. The second string
    // declares 8 characters with flag 0 (one byte each) but carries only the 4 of "Ali ". The
    // other 4 must come from the CONTINUE record.
    sst += bytes16(8) + char(0) + QByteArray("Ali ");
    s.record(Sst, sst);
    // The CONTINUE starts with a flag byte of 1, so the same string goes on in two-byte
    // characters. The reader has to read the flag again at the record boundary to produce "Ali
    // محمد" at D5.
    s.record(
        Continue, QByteArray(1, char(1)) + BiffStream::characters(QStringLiteral("محمد"), true));
    s.record(Eof, {});

    // Fills in the first sheet's offset with the current size, which is exactly where the BOF on
    // the next line begins.
    s.patch32(positions[0], std::uint32_t(s.size()));
    s.record(Bof, BiffStream::bof(0x0010));
    // biffCells reads cell(5, 3) as C5 and cell(6, 3) as C6.
    const auto cell = [](int row, int column) { return BiffStream::cellHead(row, column); };
    // In the damaged case, index 7 points past the two strings the SST holds.
    s.record(LabelSst, cell(5, 3) + bytes32(fault == BiffFault::SharedStringOutOfRange ? 7 : 0));
    s.record(LabelSst, cell(5, 4) + bytes32(1));
    // A ten-digit integer that must read back as "1012345678" exactly, with no exponent.
    s.record(Number, cell(5, 5) + doubleBytes(1012345678));
    // RK flag bits sit in the low two bits. Bit 1 set means the upper 30 bits are an integer: (95
    // << 2) | 2 = 382, which reads as 95.
    s.record(Rk, cell(5, 6) + bytes32((95u << 2) | 2)); // the integer 95
    // Both bits set means an integer divided by 100: (1234 << 2) | 3 = 4939, which reads as 12.34.
    s.record(Rk, cell(5, 7) + bytes32((1234u << 2) | 3)); // 1234 / 100
    // Both flag bits are clear, so the field is the top 32 bits of a double whose low 32 bits are
    // zero.
    s.record(Rk, cell(5, 8) + bytes32(0x40040000)); // the double 2.5
    // MULRK takes only the first four bytes of the head, row and first column, because each value
    // brings its own 16-bit field.
    QByteArray mulrk = cell(6, 3).left(4);
    // Three values, 1, 2 and 3, each made of a zero 16-bit field and an integer RK. Along with the
    // 4-byte head and the 2-byte last column, the body is 4 + 3 × 6 + 2 = 24 bytes.
    for (std::uint32_t v : { 1u, 2u, 3u })
        mulrk += bytes16(0) + bytes32((v << 2) | 2);
    mulrk += bytes16(4); // last column, from 0: E
    // Chopping 3 bytes leaves 21, which does not fit the 4 + 6n + 2 layout for any whole n.
    // biffFaults expects Reason::Damaged.
    if (fault == BiffFault::BadMulRk)
        mulrk.chop(3);
    s.record(MulRk, mulrk);
    // Value 1 with flag 0 is a boolean, and it reads as TRUE at C7.
    s.record(BoolErr, cell(7, 3) + char(1) + char(0));
    // Flag 1 makes the value an error code, and biffCells_data expects it to read as the text
    // "#DIV/0!".
    s.record(BoolErr, cell(7, 4) + char(0x07) + char(1));
    // A formula whose 8-byte cached result is the number 42, followed by six zero bytes.
    QByteArray formula = cell(8, 3) + doubleBytes(42) + QByteArray(6, '\0');
    s.record(Formula, formula);
    // The result field is six zero bytes ending in 0xFFFF. This marks the result as a string held
    // in the STRING record that comes next, so D8 reads as "ناجح".
    QByteArray textFormula
        = cell(8, 4) + QByteArray(6, '\0') + bytes16(0xFFFF) + QByteArray(6, '\0');
    s.record(Formula, textFormula);
    s.record(String, BiffStream::unicodeString(QStringLiteral("ناجح")));
    s.record(Label, cell(9, 3) + BiffStream::unicodeString(QStringLiteral("ثالث متوسط")));
    // An embedded chart: its records are not the sheet's.
    s.record(Bof, BiffStream::bof(0x0020));
    // This NUMBER at D9 lies inside the chart's BOF/EOF pair. biffCells expects D9 to be Empty, so
    // the reader has to skip the nested section.
    s.record(Number, cell(9, 4) + doubleBytes(99));
    // This EOF closes the chart, and the next one closes the first sheet.
    s.record(Eof, {});
    s.record(Eof, {});

    // For the SheetPastStream case, the second sheet's offset becomes 1 << 30 = 1073741824, far
    // past the end of the stream.
    s.patch32(
        positions[1], std::uint32_t(fault == BiffFault::SheetPastStream ? 1u << 30 : s.size()));
    s.record(Bof, BiffStream::bof(0x0010));
    s.record(Label, cell(5, 3) + BiffStream::unicodeString(QStringLiteral("عبدالله")));
    s.record(Eof, {});
    QByteArray stream = s.bytes();
    // The stream ends with an EOF that is only its 4-byte header. Replacing it with a LABEL header
    // that claims 0x2000 = 8192 body bytes leaves the record with no body at all.
    if (fault == BiffFault::TruncatedRecord) {
        // The last record claims more bytes than the stream holds.
        stream = stream.left(stream.size() - 4) + bytes16(Label) + bytes16(0x2000);
    }
    return stream;
}

// Fails the running test if the file can't be opened or is written short.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

using testing::mainNs;
using testing::Parts;
using testing::pkgNs;
using testing::relNs;
using testing::writePackage;

// A workbook of `sheetCount` sheets; sheet n's part is sheet<n>.xml unless
// all sheets share sheet1.xml.
Parts package(const QList<QByteArray>& sheets, const QByteArray& sharedStrings, int sheetCount = -1,
    bool sharedPart = false)
{
    // A negative count means one sheet per part in sheets.
    if (sheetCount < 0)
        sheetCount = int(sheets.size());
    QByteArray list;
    QByteArray rels = "<Relationships xmlns=\"" + pkgNs + "\"><Relationship Id=\"rS\" Type=\""
        + relNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    // Sheet n gets r:id rId<n>. When sharedPart is set, every relationship targets
    // worksheets/sheet1.xml.
    for (int i = 1; i <= sheetCount; ++i) {
        const QByteArray n = QByteArray::number(i);
        list += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + relNs
            + "/worksheet\" Target=\"worksheets/sheet" + (sharedPart ? "1" : n) + ".xml\"/>";
    }
    rels += "</Relationships>";
    // Every package has the root relationship, the workbook, its relationships and the shared
    // strings. Sheet parts come after these.
    Parts parts {
        { "_rels/.rels",
            "<Relationships xmlns=\"" + pkgNs + "\"><Relationship Id=\"rId1\" Type=\"" + relNs
                + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>" },
        { "xl/workbook.xml",
            "<workbook xmlns=\"" + mainNs + "\" xmlns:r=\"" + relNs + "\"><sheets>" + list
                + "</sheets></workbook>" },
        { "xl/_rels/workbook.xml.rels", rels },
        { "xl/sharedStrings.xml", sharedStrings },
    };
    // Parts are written only for the sheets given. So package({one}, …, 2000, true) declares 2000
    // sheets but holds one part.
    for (int i = 0; i < sheets.size(); ++i)
        parts.append({ "xl/worksheets/sheet" + QByteArray::number(i + 1) + ".xml", sheets[i] });
    return parts;
}

// The prologue goes before the root element. entitiesAreNotExpanded uses it to put in a DOCTYPE.
QByteArray worksheet(const QByteArray& rows, const QByteArray& prologue = {})
{
    return prologue + "<worksheet xmlns=\"" + mainNs + "\"><sheetData>" + rows
        + "</sheetData></worksheet>";
}

// Attributes go on the root element as raw text, for example the declared counts in
// hugeDeclaredCountIsNotReserved.
QByteArray sst(const QByteArray& items, const QByteArray& attributes = {})
{
    return "<sst xmlns=\"" + mainNs + "\" " + attributes + ">" + items + "</sst>";
}

// C5 is shared string 0 and D5 is the number 7. hostileXlsx's limits are set against these two
// cells.
const QByteArray twoCells = "<row r=\"5\"><c r=\"C5\" t=\"s\"><v>0</v></c>"
                            "<c r=\"D5\"><v>7</v></c></row>";

// Opens and reads every sheet as an import would.
void readWhole(const QString& path, const ReadLimits& limits = {})
{
    // Sheets are numbered from 1. Each sheet() call reads that sheet, so a limit breached in any
    // sheet throws here.
    const Workbook workbook = Workbook::open(path, limits);
    for (int number = 1; number <= workbook.sheetCount(); ++number)
        workbook.sheet(number);
}

// The peak resident memory of a child process that runs fn, in kilobytes:
// what reading costs, apart from what this test spent building the file.
long childPeakKilobytes(const std::function<void()>& fn)
{
    // In the child, any exception from fn is swallowed, and _exit ends the process without running
    // exit handlers or the destructors copied from the parent.
    const pid_t child = fork();
    if (child == 0) {
        try {
            fn();
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    rusage usage {};
    // A failed fork or wait gives -1, which fails the caller's peak > 0 check.
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return -1;
    // On Linux, ru_maxrss is in kilobytes.
    return usage.ru_maxrss;
}

// The peak so far for this whole process. It never falls, so a difference taken around a step
// bounds what that step added above the earlier high.
long peakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class TestHostileSheets : public QObject
{
    Q_OBJECT

private slots:
    // Every file that xls() and the xlsx tests write goes into m_dir.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void biffCells_data();
    void biffCells();
    void biffRootEntryWithAnotherName();
    void biffFaults_data();
    void biffFaults();
    void refusedAfterItsCodePageWasOpened_data();
    void refusedAfterItsCodePageWasOpened();

    void hostileXlsx_data();
    void hostileXlsx();
    void hugeDeclaredCountIsNotReserved();
    void entitiesAreNotExpanded();
    void rowsComeInOrderWithoutGaps();

private:
    // Each call writes a new numbered file, f1.xls, f2.xls and so on, so rows built in the _data
    // functions never overwrite one another. The stream goes into a compound file under the given
    // stream and root-entry names.
    QString xls(const QByteArray& stream, const QString& name = QStringLiteral("Workbook"),
        const QString& root = QStringLiteral("Root Entry"))
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1.xls").arg(++m_files));
        writeFile(path, testing::compoundFile(stream, name, root));
        return path;
    }

    QTemporaryDir m_dir;
    // Counts the files written so far and numbers the next one.
    int m_files = 0;
};

// The addresses are those that biffWorkbook writes on sheet 1.
void TestHostileSheets::biffCells_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");

    QTest::newRow("shared string") << "C5" << Kind::Text << QStringLiteral("أحمد");
    QTest::newRow("shared string over CONTINUE")
        << "D5" << Kind::Text << QStringLiteral("Ali محمد");
    QTest::newRow("NUMBER identity") << "E5" << Kind::Number << "1012345678";
    QTest::newRow("RK integer") << "F5" << Kind::Number << "95";
    QTest::newRow("RK hundredths") << "G5" << Kind::Number << "12.34";
    QTest::newRow("RK double") << "H5" << Kind::Number << "2.5";
    QTest::newRow("MULRK first") << "C6" << Kind::Number << "1";
    QTest::newRow("MULRK last") << "E6" << Kind::Number << "3";
    QTest::newRow("boolean") << "C7" << Kind::Boolean << "TRUE";
    QTest::newRow("error") << "D7" << Kind::Text << "#DIV/0!";
    QTest::newRow("formula number") << "C8" << Kind::Number << "42";
    QTest::newRow("formula text") << "D8" << Kind::Text << QStringLiteral("ناجح");
    QTest::newRow("LABEL") << "C9" << Kind::Text << QStringLiteral("ثالث متوسط");
    // This is D9, whose NUMBER lies only in the embedded chart.
    QTest::newRow("embedded chart's record") << "D9" << Kind::Empty << "";
}

// Each data row builds and opens the workbook afresh, and also checks both sheet names and sheet
// 2's label.
void TestHostileSheets::biffCells()
{
    QFETCH(QString, address);
    QFETCH(Kind, kind);
    QFETCH(QString, text);
    const Workbook workbook = Workbook::open(xls(biffWorkbook()));
    QCOMPARE(workbook.sheetCount(), 2);
    QCOMPARE(workbook.sheetName(1), QStringLiteral("الطلاب"));
    QCOMPARE(workbook.sheetName(2), QStringLiteral("Teachers"));
    const auto value = workbook.sheet(1).cell(address);
    QCOMPARE(value.kind(), kind);
    QCOMPARE(value.text(), text);
    // Sheet 2 is reached only through the second BOUNDSHEET's patched offset.
    QCOMPARE(workbook.sheet(2).cell("C5").text(), QStringLiteral("عبدالله"));
}

void TestHostileSheets::biffRootEntryWithAnotherName()
{
    // As another spreadsheet library writes it: the root entry is not
    // "Root Entry" and the stream name is in other letter case.
    const Workbook workbook = Workbook::open(xls(biffWorkbook(), "WORKBOOK", "R"));
    // The same stream under the root and stream names given here must still yield E5.
    QCOMPARE(workbook.sheet(1).cell("E5").text(), QStringLiteral("1012345678"));
}

void TestHostileSheets::biffFaults_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("streamName");
    QTest::addColumn<Reason>("reason");
    QTest::newRow("truncated record")
        << int(BiffFault::TruncatedRecord) << "Workbook" << Reason::Damaged;
    QTest::newRow("shared string out of range")
        << int(BiffFault::SharedStringOutOfRange) << "Workbook" << Reason::Damaged;
    QTest::newRow("MULRK of a wrong length")
        << int(BiffFault::BadMulRk) << "Workbook" << Reason::Damaged;
    QTest::newRow("sheet past the stream")
        << int(BiffFault::SheetPastStream) << "Workbook" << Reason::Damaged;
    QTest::newRow("password") << int(BiffFault::Encrypted) << "Workbook" << Reason::Protected;
    // The stream is named WordDocument, so the compound file has no workbook stream.
    QTest::newRow("no workbook stream")
        << int(BiffFault::None) << "WordDocument" << Reason::NotAWorkbook;
}

void TestHostileSheets::biffFaults()
{
    QFETCH(int, fault);
    QFETCH(QString, streamName);
    QFETCH(Reason, reason);
    const QString path = xls(biffWorkbook(BiffFault(fault)), streamName);
    try {
        readWhole(path);
        QFAIL("a faulty .xls was read");
    } catch (const SheetError& error) {
        QCOMPARE(error.reason(), reason);
        // The message's second line must be the file's path as common::isolatedPath gives it.
        QCOMPARE(error.message().split('\n').value(1), common::isolatedPath(path));
    }
}

// A BIFF5 workbook names its sheets in its code page, so the reader opens
// its code-page converter while it reads the globals, before it has
// accepted the file. A file refused after that must not keep the converter:
// under the sanitizers' build a converter left open fails the test as a leak.
void TestHostileSheets::refusedAfterItsCodePageWasOpened_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Reason>("reason");

    // A short BIFF5 globals stream under the name "Book": a code page, then a readable BOUNDSHEET.
    BiffStream s;
    s.record(Bof, bytes16(0x0500) + bytes16(0x0005) + QByteArray(4, '\0'));
    s.record(CodePage, bytes16(1256)); // Arabic
    // In BIFF5 the name is a one-byte length, 6, followed by six bytes in the code page, with no
    // flag byte.
    s.record(BoundSheet, bytes32(0) + QByteArray(2, '\0') + char(6) + QByteArray("Sheet1"));
    // Only the 4-byte offset, with no options or name. Reading it must throw Damaged after the
    // converter was opened.
    s.record(BoundSheet, bytes32(0)); // too short to name a sheet
    QTest::newRow("sheet record cut short")
        << xls(s.bytes(), QStringLiteral("Book")) << Reason::Damaged;
    // A file from the fixture tree, built at compile time from TEST_FIXTURES.
    QTest::newRow("file found by fuzzing")
        << QStringLiteral(TEST_FIXTURES "/fuzz/xls/xls-converter-leak.xls") << Reason::Damaged;
}

void TestHostileSheets::refusedAfterItsCodePageWasOpened()
{
    QFETCH(QString, path);
    QFETCH(Reason, reason);
    try {
        readWhole(path);
        QFAIL("a damaged .xls was read");
    } catch (const SheetError& error) {
        QCOMPARE(error.reason(), reason);
    }
}

// The seven size cases must give TooLarge, and the three malformed ones Damaged.
void TestHostileSheets::hostileXlsx_data()
{
    QTest::addColumn<QByteArray>("what");
    QTest::addColumn<Reason>("reason");
    for (const char* tooLarge : { "sheet of blanks", "more sheets than allowed",
             "more shared strings than allowed", "longer shared strings than allowed",
             "more cells than allowed", "part past its size", "workbook past its budget" })
        QTest::newRow(tooLarge) << QByteArray(tooLarge) << Reason::TooLarge;
    QTest::newRow("sheets sharing one part")
        << QByteArray("sheets sharing one part") << Reason::Damaged;
    QTest::newRow("rows going back") << QByteArray("rows going back") << Reason::Damaged;
    QTest::newRow("unclosed cell") << QByteArray("unclosed cell") << Reason::Damaged;
}

void TestHostileSheets::hostileXlsx()
{
    QFETCH(QByteArray, what);
    QFETCH(Reason, reason);
    // Each row writes its own package, named after the row.
    const QString path = m_dir.filePath(QString::fromLatin1(what) + ".xlsx");
    // Three strings that are 1, 1 and 3 UTF-16 units long, 5 in all. sharedStrings = 2 and
    // sharedStringUnits = 4 are set against them.
    const QByteArray strings = sst("<si><t>أ</t></si><si><t>ب</t></si><si><t>جدا</t></si>");
    // The default limits, changed by a single field in the cases that test one limit.
    ReadLimits limits;
    Parts parts = package({ worksheet(twoCells) }, strings);
    if (what == "sheet of blanks") {
        // 64 MB of blanks that pack into a few kilobytes.
        parts = package(
            { worksheet("<row r=\"1\">" + QByteArray(64 << 20, ' ') + "</row>") }, strings);
    } else if (what == "more sheets than allowed") {
        // Three sheets against a limit of two.
        parts = package({ worksheet(twoCells), worksheet(twoCells), worksheet(twoCells) }, strings);
        limits.sheets = 2;
    } else if (what == "more shared strings than allowed") {
        limits.sharedStrings = 2;
    } else if (what == "longer shared strings than allowed") {
        limits.sharedStringUnits = 4;
    } else if (what == "more cells than allowed") {
        // Keeping one cell fails on twoCells' second cell.
        limits.cellsKept = 1;
    } else if (what == "part past its size") {
        limits.partBytes = 100;
    } else if (what == "workbook past its budget") {
        limits.workbookBytes = 600;
    } else if (what == "sheets sharing one part") {
        // 2000 declared sheets all point at one part.
        parts = package({ worksheet(twoCells) }, strings, 2000, true);
    } else if (what == "rows going back") {
        // Row 2 comes after row 5.
        parts = package({ worksheet(twoCells + "<row r=\"2\"><c><v>1</v></c></row>") }, strings);
    } else if (what == "unclosed cell") {
        // The cell, row, sheetData and worksheet are never closed.
        parts = package({ worksheet("<row r=\"5\"><c r=\"C5\"><v>1</v>") }, strings);
    }
    writePackage(path, parts);

    // The refusal's cost is the processor time it takes, which a busy
    // machine does not change.
    const std::clock_t start = std::clock();
    try {
        readWhole(path, limits);
        QFAIL("a hostile workbook was read");
    } catch (const SheetError& error) {
        QCOMPARE(error.reason(), reason);
        const QStringList lines = error.message().split('\n');
        // A refusal's message is always two lines: the reason, then the path.
        QCOMPARE(lines.size(), 2);
        if (reason == Reason::TooLarge)
            QCOMPARE(lines[0],
                QStringLiteral("تعذر قراءة المصنف: حجمه أو عدد أوراقه أو خلاياه أكبر مما يمكن "
                               "قراءته، ولم يتغير شيء في البيانات"));
    }
    // 5 × CLOCKS_PER_SEC ticks is five seconds of processor time.
    QVERIFY2((std::clock() - start) < 5 * CLOCKS_PER_SEC,
        "a hostile workbook took more than 5 seconds of processor time to refuse");
    // The same read is repeated in a child, so its peak excludes what the parent has already
    // built. 300 × 1024 KB is 300 MB.
    const long peak = childPeakKilobytes([&] { readWhole(path, limits); });
    QVERIFY2(peak > 0 && peak < 300 * 1024, qPrintable(QStringLiteral("%1 KB").arg(peak)));
}

void TestHostileSheets::hugeDeclaredCountIsNotReserved()
{
    const QString path = m_dir.filePath("count.xlsx");
    writePackage(path,
        package({ worksheet(twoCells) },
            sst("<si><t>وحيد</t></si>", "count=\"4294967295\" uniqueCount=\"4294967295\"")));
    // The declared counts are 4294967295 for a single string. The read must raise this process's
    // peak by less than 50 × 1024 KB.
    const long before = peakKilobytes();
    const Workbook workbook = Workbook::open(path);
    QCOMPARE(workbook.sheet(1).cell("C5").text(), QStringLiteral("وحيد"));
    QVERIFY(peakKilobytes() - before < 50 * 1024);
}

void TestHostileSheets::entitiesAreNotExpanded()
{
    // The DOCTYPE declares the entities, and lol2 expands to eight of lol.
    const QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                              "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>";
    const QString path = m_dir.filePath("laughs.xlsx");
    writePackage(path,
        package({ worksheet("<row r=\"5\"><c r=\"C5\" t=\"inlineStr\"><is><t>&lol2;&amp;&#1583;"
                            "</t></is></c></row>",
                    laughs) },
            sst("")));
    // &lol2; stays as literal text, while the predefined &amp; and the character reference &#1583;
    // are expanded, giving "&lol2;&د".
    QCOMPARE(Workbook::open(path).sheet(1).cell("C5").text(), QStringLiteral("&lol2;&د"));
}

void TestHostileSheets::rowsComeInOrderWithoutGaps()
{
    const QString path = m_dir.filePath("rows.xlsx");
    writePackage(path,
        package({ worksheet("<row r=\"2\"><c r=\"C2\"><v>9</v></c></row>"
                            "<row r=\"5\"><c r=\"C5\"><v>1</v></c><c r=\"D5\"><v>2</v></c></row>"
                            "<row r=\"7\"><c r=\"D7\"><v>3</v></c></row>"
                            "<row r=\"9\"><c r=\"C9\"><v>4</v></c></row>") },
            sst("")));
    const Workbook workbook = Workbook::open(path);
    QStringList seen;
    // Sheet 1's columns D then C are read from row 5. The callback stops the read when it returns
    // false. Rows 6 and 8 are not in the file, so they arrive with empty values. Row 8's callback
    // returns 8 < 8, false, so row 9 is never seen. Row 2 lies before the start and is skipped.
    workbook.readRows(1, { 4, 3 }, 5, [&](int row, const QList<CellValue>& values) {
        seen << QStringLiteral("%1:%2,%3").arg(row).arg(values[0].text(), values[1].text());
        return row < 8;
    });
    QCOMPARE(seen, QStringList({ "5:2,1", "6:,", "7:3,", "8:," }));
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestHostileSheets)
#include "tst_hostile_sheets.moc"
