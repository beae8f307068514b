// The three fixed letters as the build puts them in the program folder: each
// a word-processor template package, right to left, holding exactly the
// placeholders its letter fills.

#include "core/platform/docx/document.h"
#include "core/platform/office/pdf_converter.h"
#include "support/file_kind.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <pugixml.hpp>

using namespace platform::docx;

namespace {

pugi::xml_document parsed(const QByteArray& xml)
{
    pugi::xml_document document;
    document.load_buffer(xml.constData(), size_t(xml.size()));
    return document;
}

// Templates are read from the folder the build fills, named by the compile-time
// FIXED_TEMPLATES_DIR, so the test sees the files the program ships rather than copies made for
// it.
QString templatePath(const QString& name)
{
    return QDir(QStringLiteral(FIXED_TEMPLATES_DIR)).filePath(name);
}

} // namespace

class TestFixedTemplates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a template with the exact set of placeholders its text must hold, and says
    // whether the logo placeholder is among them.
    void holdsExactlyItsPlaceholders_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("placeholders");
        QTest::addColumn<bool>("logo");
        QTest::newRow("certificate of enrolment")
            << "taareef.dotx"
            << QStringList { "%العام%", "%التاريخ%", "%الاسم1%", "%الاسم2%", "%الاسم3%", "%الاسم4%",
                   "%الجنسية%", "%الهوية%", "%الصف%", "%المنطقة%", "%الوزارة%", "%الإدارة العامة%",
                   "%المدرسة%", "%القسم%", "%المدير%", "%مسمى المدير%", "%الجهة%", "%ة%", "%ا%",
                   "%هو أحد الطلاب المنتظمين%", "%ت%", "%الشعار%" }
            << true;
        QTest::newRow("health referral")
            << "tahweel.dotx"
            << QStringList { "%الاسم1%", "%الاسم2%", "%الاسم3%", "%الاسم4%", "%الجنسية%", "%الصف%",
                   "%المنطقة%", "%المدينة%", "%التاريخ%", "%الوزارة%", "%الإدارة العامة%",
                   "%المدرسة%", "%القسم%", "%المدير%", "%مسمى المدير%", "%نوع الجهة%", "%الجهة%",
                   "%ة%", "%ا%", "%ي%", "%الشعار%" }
            << true;
        QTest::newRow("reduced-fare request")
            << "Ticket.dotx"
            << QStringList { "%العام%", "%التاريخ%", "%الاسم%", "%الهوية%", "%تاريخها%", "%مصدرها%",
                   "%تاريخ الميلاد%", "%المنطقة%", "%الوزارة%", "%المدرسة%", "%المدير%",
                   "%مسمى المدير%", "%من%", "%إلى%" }
            << false;
    }

    void holdsExactlyItsPlaceholders()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, placeholders);
        QFETCH(bool, logo);
        const QString path = templatePath(file);
        QVERIFY2(QFile::exists(path), qPrintable(path));

        // Checks run on the main document part only, so placeholders in headers or footers are not
        // counted.
        const auto document = parsed(readDocumentXml(path).toUtf8());
        QVERIFY(document.child("w:document").child("w:body"));
        // A placeholder is two percent signs around at least one other character: "%ة%" matches,
        // while "%%" and a lone "%" do not.
        static const QRegularExpression placeholder(QStringLiteral("%[^%]+%"));
        QSet<QString> found;
        // Runs are joined per paragraph, so a placeholder split over several runs still shows up
        // here; the run-by-run loop below then fails it.
        for (const pugi::xpath_node& p : document.select_nodes("//w:p")) {
            QString text;
            for (const pugi::xpath_node& t : p.node().select_nodes(".//w:t"))
                text += QString::fromUtf8(t.node().child_value());
            // No stray sign that could pair with a placeholder's.
            QVERIFY2(text.count(QLatin1Char('%')) % 2 == 0, qPrintable(text));
            for (const auto& match : placeholder.globalMatch(text))
                found.insert(match.captured());
        }
        // The template's placeholders are compared as a set, so order and repeats do not matter,
        // but any missing or extra name fails.
        QCOMPARE(found, QSet<QString>(placeholders.begin(), placeholders.end()));
        QCOMPARE(found.contains(QStringLiteral("%الشعار%")), logo);

        // Each placeholder stands whole in one run, as the fill looks for it.
        for (const pugi::xpath_node& t : document.select_nodes("//w:t")) {
            const QString text = QString::fromUtf8(t.node().child_value());
            if (text.contains(QLatin1Char('%')))
                QVERIFY2(placeholder.match(text).captured() == text, qPrintable(text));
        }
    }

    void isARightToLeftTemplatePackage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("taareef") << "taareef.dotx";
        QTest::newRow("tahweel") << "tahweel.dotx";
        QTest::newRow("Ticket") << "Ticket.dotx";
    }

    void isARightToLeftTemplatePackage()
    {
        QFETCH(QString, file);
        const QString path = templatePath(file);
        // The part names are the zip entries of the package, checked here for the six parts a
        // word-processor package needs.
        const QStringList parts = partNames(path);
        for (const char* part : { "[Content_Types].xml", "_rels/.rels", "word/document.xml",
                 "word/styles.xml", "word/settings.xml", "word/_rels/document.xml.rels" })
            QVERIFY2(parts.contains(QString::fromLatin1(part)), part);

        // A missing part becomes an empty buffer and so an empty document; the null node found in
        // it then fails the comparison instead of crashing.
        const auto types
            = parsed(readPart(path, QStringLiteral("[Content_Types].xml")).value_or(""));
        // local-name() is used because the content-types part sits in a default namespace that
        // this XPath query does not bind.
        const pugi::xml_node main
            = types.select_node("//*[local-name()='Override'][@PartName='/word/document.xml']")
                  .node();
        // The main part must carry the template content type; a package typed as a plain document
        // would not behave as a template.
        QCOMPARE(QByteArray(main.attribute("ContentType").value()),
            QByteArray("application/vnd.openxmlformats-officedocument.wordprocessingml.template."
                       "main+xml"));
        const auto rels = parsed(readPart(path, QStringLiteral("_rels/.rels")).value_or(""));
        QVERIFY(rels.select_node("//*[local-name()='Relationship'][@Target='word/document.xml']"));

        const auto styles = parsed(readPart(path, QStringLiteral("word/styles.xml")).value_or(""));
        // Right-to-left must be the default for both paragraphs and runs, so text added later
        // without its own settings still reads from the right.
        QVERIFY(styles.select_node("//w:pPrDefault/w:pPr/w:bidi"));
        QVERIFY(styles.select_node("//w:rPrDefault/w:rPr/w:rtl"));
        const auto document = parsed(readDocumentXml(path).toUtf8());
        // The section and every table must be marked right to left too; the paragraph and run
        // defaults do not change those.
        QVERIFY(document.select_node("//w:body/w:sectPr/w:bidi"));
        for (const pugi::xpath_node& table : document.select_nodes("//w:tbl"))
            QVERIFY(table.node().child("w:tblPr").child("w:bidiVisual"));
    }

    // Zipped as the word processors write theirs, so that a desktop which
    // reads a file's kind from its content opens them, and the letters made
    // from them, with the word processor.
    void readAsWordDocumentsFromTheirContent_data() { isARightToLeftTemplatePackage_data(); }
    void readAsWordDocumentsFromTheirContent()
    {
        QFETCH(QString, file);
        const QString path = templatePath(file);
        const QStringList parts = partNames(path);
        // The first three entries must come in this exact order, the order the description above
        // ties to how a desktop reads a file's kind.
        QCOMPARE(parts.mid(0, 3),
            QStringList({ "[Content_Types].xml", "_rels/.rels", "word/document.xml" }));
        // Directory entries, whose names end in a slash, are not allowed in the package.
        for (const QString& part : parts)
            QVERIFY2(!part.endsWith(QLatin1Char('/')), qPrintable(part));
        QFile package(path);
        QVERIFY(package.open(QIODevice::ReadOnly));
        // The whole file is read so that its kind is judged from its bytes, not from its name.
        QCOMPARE(testing::fileKindOf(package.readAll()), testing::kWordDocumentKind);
    }

    // The office suite opens each one; the PDFs are kept for a person to look
    // at when RENDER_DIR is set.
    void officeSuiteOpensThem()
    {
        // The temporary folder and everything in it are deleted when the test ends, so the PDFs
        // outlive it only if they are copied out below.
        QTemporaryDir dir;
        QStringList copies;
        for (const char* name : { "taareef", "tahweel", "Ticket" }) {
            const QString copy = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".docx"));
            // Copies are given a .docx name inside the temporary folder, so the shipped templates
            // are never touched and the PDFs are written beside the copies.
            QVERIFY(QFile::copy(templatePath(QString::fromLatin1(name) + ".dotx"), copy));
            copies << copy;
        }
        // A single call converts all three files; one failure fails the test and reports the
        // converter's message.
        const auto converted = platform::office::convertToPdf(copies, dir.path());
        QVERIFY2(converted.ok, qPrintable(converted.message));
        const QString keep = qEnvironmentVariable("RENDER_DIR");
        // Without RENDER_DIR, nothing is kept.
        if (keep.isEmpty())
            return;
        QDir().mkpath(keep);
        for (const QString& pdf : converted.pdfs) {
            const QString target = QDir(keep).filePath(QFileInfo(pdf).fileName());
            // The old file is removed first because QFile::copy does not overwrite an existing
            // target.
            QFile::remove(target);
            QFile::copy(pdf, target);
        }
    }
};

// The test needs no windows, so a non-GUI application object is enough.
QTEST_GUILESS_MAIN(TestFixedTemplates)
#include "tst_fixed_templates.moc"
