// Showing a document: a new template file in the private folder, opened with
// the desktop's handler, so that the word processor shows it as a new,
// unsaved document; a file on disk is shown the same way and left untouched.

#include "platform/desktop/desktop.h"
#include "platform/docx/document.h"
#include "platform/office/pdf_converter.h"
#include "platform/office/show_document.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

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
    void openFailureIsReported();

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
    QTest::newRow("control") << "a\nb"
                             << "a_b.dotx";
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

QTEST_MAIN(TestOffice)
#include "tst_office.moc"
