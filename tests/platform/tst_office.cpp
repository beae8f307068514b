// Showing a document: a new template file in the private folder, opened with
// the desktop's handler, so that the word processor shows it as a new,
// unsaved document; a file on disk is shown the same way and left untouched.
// A file printed goes to the print server as one job named on one line.

#include "core/platform/desktop/desktop.h"
#include "core/platform/docx/document.h"
#include "core/platform/office/pdf_converter.h"
#include "core/platform/office/printing.h"
#include "core/platform/office/show_document.h"
#include "support/fake_office.h"
#include "support/file_size_limit.h"
#include "support/private_cups.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {

const QByteArray kTemplateType
    = "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
const QByteArray kDocumentType
    = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

QByteArray contentTypes(const QString& path)
{
    return docx::readPart(path, QStringLiteral("[Content_Types].xml")).value_or(QByteArray());
}

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestOffice : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { platform::desktop::setOpenHook({}); }
    void showWritesATemplatePrivatelyAndOpens();
    void sameNameGivesANewFile();
    void fileOnDiskIsShownAsANewDocument();
    void notAWordDocumentIsRefused_data();
    void notAWordDocumentIsRefused();
    void wordProcessorReadsTheShownTemplate();
    void unsafeNameIsMadeSafe_data();
    void unsafeNameIsMadeSafe();
    void longNameWithControlsIsShown_data();
    void longNameWithControlsIsShown();
    void writeFailureIsToldInArabic_data();
    void writeFailureIsToldInArabic();
    void openFailureIsReported();
    void aConversionPastItsTimeEndsTheWholeOffice();
    void eachFileIsHandedOnAsSoonAsItIsFinished();
    void printJobIsNamedOnOneLine();

private:
    QTemporaryDir m_dir;
};

void TestOffice::showWritesATemplatePrivatelyAndOpens()
{
    QStringList opened;
    platform::desktop::setOpenHook([&](const QString& path) {
        opened << path;
        return true;
    });
    docx::Document document;
    document.addParagraph(QStringLiteral("تقرير الطلاب الضعاف"));
    const office::ShowResult result = office::showDocument(document, QStringLiteral("تقرير"));
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(opened, QStringList { result.path });
    QCOMPARE(QFileInfo(result.path).fileName(), QStringLiteral("تقرير.dotx"));
    QCOMPARE(QFileInfo(result.path).absolutePath(), office::documentsFolder());
    QVERIFY(docx::readDocumentXml(result.path).contains(QStringLiteral("تقرير الطلاب الضعاف")));
    // A template: the word processor opens it as a new document, whose Save
    // asks where to keep it.
    QVERIFY(contentTypes(result.path).contains(kTemplateType));
    QVERIFY(!contentTypes(result.path).contains(kDocumentType));
    // Only the user may look into the folder.
    QCOMPARE(QFileInfo(office::documentsFolder()).permissions()
            & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                | QFile::WriteOther | QFile::ExeOther),
        QFile::Permissions());
}

void TestOffice::sameNameGivesANewFile()
{
    platform::desktop::setOpenHook([](const QString&) { return true; });
    docx::Document first;
    first.addParagraph(QStringLiteral("الأول"));
    docx::Document second;
    second.addParagraph(QStringLiteral("الثاني"));
    const office::ShowResult a = office::showDocument(first, QStringLiteral("كشف"));
    const office::ShowResult b = office::showDocument(second, QStringLiteral("كشف"));
    QVERIFY(a.ok && b.ok);
    QVERIFY(a.path != b.path);
    // The first document is not overwritten by the second.
    QVERIFY(docx::readDocumentXml(a.path).contains(QStringLiteral("الأول")));
    QVERIFY(docx::readDocumentXml(b.path).contains(QStringLiteral("الثاني")));
}

// A filled letter or a stored template reaches the user the same way; the
// file itself is not changed.
void TestOffice::fileOnDiskIsShownAsANewDocument()
{
    QStringList opened;
    platform::desktop::setOpenHook([&](const QString& path) {
        opened << path;
        return true;
    });
    docx::Document document;
    document.addParagraph(QStringLiteral("خطاب شكر"));
    const QString letter = m_dir.filePath(QStringLiteral("letter.docx"));
    document.save(letter);
    QFile::setPermissions(letter, QFile::ReadOwner);
    const QByteArray before = fileHash(letter);

    const office::ShowResult result = office::showDocument(letter, QStringLiteral("خطاب"));
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(opened, QStringList { result.path });
    QCOMPARE(QFileInfo(result.path).fileName(), QStringLiteral("خطاب.dotx"));
    QCOMPARE(QFileInfo(result.path).absolutePath(), office::documentsFolder());
    QVERIFY(contentTypes(result.path).contains(kTemplateType));
    QVERIFY(docx::readDocumentXml(result.path).contains(QStringLiteral("خطاب شكر")));
    QCOMPARE(fileHash(letter), before);
    QVERIFY(contentTypes(letter).contains(kDocumentType));

    // A template shown again stays a template.
    const office::ShowResult again = office::showDocument(result.path, QStringLiteral("خطاب"));
    QVERIFY2(again.ok, qPrintable(again.message));
    QVERIFY(contentTypes(again.path).contains(kTemplateType));
}

void TestOffice::notAWordDocumentIsRefused_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("plain text") << QByteArray("not a document");
    // A spreadsheet package: a zip file, but no Word document.
    QTest::newRow("spreadsheet package") << QByteArray::fromBase64(
        "UEsDBBQAAAAIAIyLjF3EvLXpeQAAAI8AAAATAAAAW0NvbnRlbnRfVHlwZXNdLnhtbCWOMQ7CMAxFr1Jl"
        "RSQXSLuwAwMXMIkjosZ2lLil3J4Wprf89/X841OxT/62Yms54nCHplcgHI3bintLm58is92omOEirMh6"
        "KKOBWksOoFnYrRytVOR9laQRaD9LSjlglLDQrtheG0LsL0SlYn+0BJlPx7GbvPt3fAFQSwECFAMUAAAA"
        "CACMi4xdxLy16XkAAACPAAAAEwAAAAAAAAAAAAAAgAEAAAAAW0NvbnRlbnRfVHlwZXNdLnhtbFBLBQYA"
        "AAAAAQABAEEAAACqAAAAAAA=");
}

void TestOffice::notAWordDocumentIsRefused()
{
    QFETCH(QByteArray, content);
    QStringList opened;
    platform::desktop::setOpenHook([&](const QString& path) {
        opened << path;
        return true;
    });
    const QString path = m_dir.filePath(QStringLiteral("input-%1").arg(QTest::currentDataTag()));
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QStringList before = QDir(office::documentsFolder()).entryList(QDir::Files);
    const office::ShowResult result = office::showDocument(path, QStringLiteral("مستند"));
    QVERIFY(!result.ok);
    QVERIFY(result.message.startsWith(QStringLiteral("تعذر حفظ المستند")));
    QVERIFY(opened.isEmpty());
    QCOMPARE(QDir(office::documentsFolder()).entryList(QDir::Files), before);
}

// The shown template is a document the word processor reads, text and all.
void TestOffice::wordProcessorReadsTheShownTemplate()
{
    if (office::officeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    platform::desktop::setOpenHook([](const QString&) { return true; });
    docx::Document document;
    document.addParagraph(QStringLiteral("كشف المتفوقين"));
    const office::ShowResult shown = office::showDocument(document, QStringLiteral("كشف"));
    QVERIFY2(shown.ok, qPrintable(shown.message));
    const QString outDir = m_dir.filePath(QStringLiteral("pdf"));
    const office::ConvertResult pdf = office::convertToPdf({ shown.path }, outDir);
    QVERIFY2(pdf.ok, qPrintable(pdf.message));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), { pdf.pdfs.first(), QStringLiteral("-") });
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("المتفوقين")), qPrintable(text));
}

void TestOffice::unsafeNameIsMadeSafe_data()
{
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("separators") << "../1/2"
                                << ".._1_2.dotx";
    QTest::newRow("empty") << ""
                           << "document.dotx";
    QTest::newRow("dots") << ".."
                          << "document.dotx";
    QTest::newRow("line break and tab") << "a\nb\tc"
                                        << "a b c.dotx";
    QTest::newRow("direction marks and overrides")
        << QStringLiteral("\u202Eسعد\u200F \u202Aالقحطاني\u202C\u2067") << "سعد القحطاني.dotx";
    QTest::newRow("zero-width joiners and a byte order mark")
        << QStringLiteral("\uFEFFنو\u200Dرة\u200C") << "نورة.dotx";
    // Of 255 bytes, ".dotx" takes 5 and the package is rewritten through a
    // file of the name and 7 more; "…" takes 3 of the 243 left.
    QTest::newRow("too long: cut between letters")
        << QStringLiteral("ب").repeated(200) << QStringLiteral("ب").repeated(120) + "….dotx";
    QTest::newRow("too long: a letter keeps its marks")
        << QStringLiteral("بِّ").repeated(100) << QStringLiteral("بِّ").repeated(40) + "….dotx";
    QTest::newRow("too long: four-byte characters stay whole")
        << QStringLiteral("😀").repeated(100) << QStringLiteral("😀").repeated(60) + "….dotx";
}

void TestOffice::unsafeNameIsMadeSafe()
{
    QFETCH(QString, baseName);
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    const QString path = office::uniqueFileName(dir.path(), baseName, QStringLiteral("dotx"));
    QCOMPARE(QFileInfo(path).fileName(), fileName);
    QCOMPARE(QFileInfo(path).absolutePath(), dir.path());
}

namespace {

// The name's characters that are control or format characters.
QString controlsIn(const QString& name)
{
    QString found;
    for (const char32_t c : name.toUcs4()) {
        const auto category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            found += QStringLiteral("U+%1 ").arg(quint32(c), 4, 16, QLatin1Char('0'));
    }
    return found;
}

} // namespace

void TestOffice::longNameWithControlsIsShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("readableStart");
    const QString arabic = QStringLiteral("\u202Bعبد\u200Fالله\u202E محمد\u200D\u202C\t");
    QTest::newRow("Arabic with direction controls")
        << arabic.repeated(10000 / arabic.size() + 1).left(10000)
        << QStringLiteral("عبدالله محمد عبدالله محمد");
    QTest::newRow("Latin with line breaks")
        << QStringLiteral("Student\r\nName ").repeated(10000 / 14 + 1).left(10000)
        << QStringLiteral("Student Name Student Name");
}

// A student's name of any length is previewed: the file name stays within
// what a file system holds, without control or format characters, readable,
// and a second preview of the same name does not overwrite the first.
void TestOffice::longNameWithControlsIsShown()
{
    QFETCH(QString, name);
    QFETCH(QString, readableStart);
    QCOMPARE(name.size(), 10000);
    QStringList opened;
    platform::desktop::setOpenHook([&](const QString& path) {
        opened << path;
        return true;
    });
    QList<office::ShowResult> shown;
    for (const char* text : { "الأول", "الثاني" }) {
        docx::Document document;
        document.addParagraph(QString::fromUtf8(text));
        const QString saved = m_dir.filePath(QStringLiteral("letter.docx"));
        document.save(saved);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // As a filled letter comes to be previewed.
        shown << office::showDocumentBytes(file.readAll(), name);
    }
    for (int i = 0; i < shown.size(); ++i) {
        const office::ShowResult& result = shown[i];
        QVERIFY2(result.ok, qPrintable(result.message));
        const QString fileName = QFileInfo(result.path).fileName();
        QVERIFY2(fileName.toUtf8().size() <= 255, qPrintable(fileName));
        QVERIFY2(controlsIn(fileName).isEmpty(), qPrintable(controlsIn(fileName)));
        QVERIFY2(fileName.startsWith(readableStart), qPrintable(fileName));
        QVERIFY(fileName.endsWith(QStringLiteral(".dotx")));
        QCOMPARE(QFileInfo(result.path).absolutePath(), office::documentsFolder());
        QVERIFY(docx::readDocumentXml(result.path)
                    .contains(QString::fromUtf8(i == 0 ? "الأول" : "الثاني")));
    }
    QVERIFY(shown[0].path != shown[1].path);
    QCOMPARE(opened, (QStringList { shown[0].path, shown[1].path }));
}

void TestOffice::writeFailureIsToldInArabic_data()
{
    QTest::addColumn<bool>("fromMemory");
    QTest::newRow("a report built here") << false;
    QTest::newRow("a filled letter") << true;
}

// What stands in the way of writing is told in Arabic, not in the system's
// words, and no half-written file is left.
void TestOffice::writeFailureIsToldInArabic()
{
    QFETCH(bool, fromMemory);
    docx::Document document;
    document.addParagraph(QStringLiteral("نص يملأ المستند ").repeated(2000));
    const QString saved = m_dir.filePath(QStringLiteral("full.docx"));
    document.save(saved);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray package = file.readAll();
    platform::desktop::setOpenHook([](const QString&) { return true; });
    const QStringList before = QDir(office::documentsFolder()).entryList(QDir::Files);

    office::ShowResult result;
    {
        // The write stops part way, as on a full disk.
        testing::FileSizeLimit limit(1024);
        QVERIFY(limit.isSet());
        result = fromMemory ? office::showDocumentBytes(package, QStringLiteral("خطاب"))
                            : office::showDocument(document, QStringLiteral("تقرير"));
    }

    QVERIFY(!result.ok);
    QVERIFY2(result.message.startsWith(QStringLiteral("تعذر حفظ المستند\n")),
        qPrintable(result.message));
    QVERIFY2(result.message.contains(QStringLiteral("الملف أكبر مما يسمح به النظام")),
        qPrintable(result.message));
    // Nothing in the system's words: no Latin letters outside the path.
    QString words = result.message;
    words.remove(QRegularExpression(
        QRegularExpression::escape(office::documentsFolder()) + QStringLiteral("/[^\n]*")));
    QVERIFY2(!words.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))),
        qPrintable(result.message));
    QCOMPARE(QDir(office::documentsFolder()).entryList(QDir::Files), before);
}

void TestOffice::openFailureIsReported()
{
    platform::desktop::setOpenHook([](const QString&) { return false; });
    docx::Document document;
    const office::ShowResult result = office::showDocument(document, QStringLiteral("تقرير"));
    QVERIFY(!result.ok);
    QVERIFY(result.message.startsWith(QStringLiteral("تعذر عرض المستند")));
    // What is missing, and where the document is kept meanwhile.
    QVERIFY(result.message.contains(QStringLiteral("LibreOffice Writer")));
    QVERIFY(result.message.contains(QChar(0x2066) + result.path + QChar(0x2069)));
    QVERIFY(QFileInfo(result.path).isFile());
}

// Whether the process runs; a process that ended but was not yet reaped
// counts as ended.
static bool processRuns(const QString& pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state < line.size() && line.at(state) != 'Z' && line.at(state) != 'X';
}

void TestOffice::aConversionPastItsTimeEndsTheWholeOffice()
{
    // The office's launcher runs the converting process as its child; this
    // stand-in does the same, and neither ever finishes.
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString childPid = bin.filePath(QStringLiteral("child.pid"));
    QFile script(bin.filePath(QStringLiteral("soffice")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(
        "#!/bin/sh\n/bin/sleep 60 &\necho $! > '" + QFile::encodeName(childPid) + "'\nwait\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));
    const QString document = bin.filePath(QStringLiteral("letter.docx"));
    QFile(document).open(QIODevice::WriteOnly);
    const office::ConvertResult result
        = office::convertToPdf({ document }, bin.filePath(QStringLiteral("out")), 1500);
    qputenv("PATH", path);

    QVERIFY(!result.ok);
    QCOMPARE(result.message, QStringLiteral("انتهت مهلة تحويل المستندات إلى PDF"));
    QFile pidFile(childPid);
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const QString pid = QString::fromLatin1(pidFile.readAll()).trimmed();
    QVERIFY(!pid.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!processRuns(pid), 5000);
}

void TestOffice::eachFileIsHandedOnAsSoonAsItIsFinished()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // "b" cannot be read; once it has begun "c" the office holds still until
    // told to go on.
    const testing::FakeOffice::Setup setup { { QStringLiteral("b") }, 3, dir.filePath("go") };
    testing::FakeOffice office(setup);
    QStringList documents;
    for (const char* name : { "a", "b", "c", "d" }) {
        documents << dir.filePath(QString::fromLatin1(name) + QStringLiteral(".docx"));
        QFile(documents.last()).open(QIODevice::WriteOnly);
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    QList<int> handed;
    bool heldAtTheFirst = false;
    const office::ConvertResult result = office::convertToPdf(
        documents, out, office::conversionTimeLimitMs(), [&](int index, const QString& file) {
            handed << index;
            if (index == 0) {
                heldAtTheFirst = testing::FakeOffice::holding(setup);
                QFile(setup.until).open(QIODevice::WriteOnly);
            }
            if (QFileInfo(file).size() > 0)
                QFile::remove(file); // taken at once, as a print run does
        });
    // The first file came while the office was still at work; the one it
    // could not write was passed over; each was told once, in order.
    QVERIFY(heldAtTheFirst);
    QCOMPARE(handed, (QList<int> { 0, 2, 3 }));
    QVERIFY(!result.ok);
    QVERIFY2(result.message.contains(QStringLiteral("b.pdf")), qPrintable(result.message));
    QCOMPARE(result.message.count(QStringLiteral(".pdf")), 1);
}

// The print server names a job whose name holds a line break or a tab
// "Untitled": such a name goes on one line.
void TestOffice::printJobIsNamedOnOneLine()
{
    testing::PrivateCups cups;
    QString error;
    QVERIFY2(cups.start(&error), qPrintable(error));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("letter\n");
    file.close();
    const QStringList titles = { QStringLiteral("عبدالله\nمحمد"), QStringLiteral("عبدالله\r\nمحمد"),
        QStringLiteral("عبدالله\tمحمد"), QStringLiteral("\nفهد  \r\n\r\n العتيبي\n") };
    for (const QString& title : titles) {
        const office::PrintJob job = office::printFile(path, title);
        QVERIFY2(job.ok, qPrintable(job.message));
    }
    QCOMPARE(cups.jobTitles(),
        (QStringList { QStringLiteral("عبدالله محمد"), QStringLiteral("عبدالله محمد"),
            QStringLiteral("عبدالله محمد"), QStringLiteral("فهد العتيبي") }));
}

QTEST_MAIN(TestOffice)
#include "tst_office.moc"
