// Every kind of report and letter the program makes keeps its bytes. Each
// document is made on a small fixed school the way a user makes it (the
// analysis windows' export and hand-off buttons, the letter windows' preview
// buttons, the follow-up sheet wizard: reports/document_makers.h), caught
// where the program would open it, and the SHA-256 of its file is compared
// with the line of its name in tests/fixtures/document_bytes.sha256
// ("<hash>  <name>", one per document).
//
// On a mismatch the test fails naming the document and, when RENDER_DIR names
// a folder, writes the document made now there under that name, to compare
// with one made by the code before the change.
//
// VARDELIO_WRITE_DOCUMENT_HASHES=1 makes the test (re)write the list from the
// documents the current code makes instead of comparing: the list is only
// ever written this way, never by hand.
//
// What could make a document differ from one run to the next is pinned:
// today's date, every settings value a document reads, the names, grades and
// choices, the logo and the letter templates. The chart reports are compared
// whole, their pictures included: the chart is drawn to the same bytes on
// every run. Pictures are drawn with the fonts and the Qt of the packages the
// build names; another font set gives other charts and so other hashes.
// No office suite and no print server is started: documents are only shown,
// and the show is caught.
//
// The same documents show that every row of every table the program writes
// is kept whole on a page.

#include "core/calendar/hijri_calendar.h"
#include "core/platform/desktop/desktop.h"
#include "gui/app/application.h"
#include "gui/ui/message.h"
#include "reports/document_makers.h"
#include "support/file_kind.h"
#include "support/render_dir.h"
#include "support/word_template.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QTest>

#include <pugixml.hpp>

#include <string_view>

namespace {

const QString kHashList = QStringLiteral(TEST_FIXTURES "/document_bytes.sha256");

bool writingHashes()
{
    return qEnvironmentVariable("VARDELIO_WRITE_DOCUMENT_HASHES") == QLatin1String("1");
}

} // namespace

class TestDocumentBytes : public QObject
{
    Q_OBJECT

    using DocumentMaker = testing::documents::DocumentMaker;

    QStringList m_opened;
    QHash<QString, QByteArray> m_kept; // hash by name, from the list
    QHash<QString, QByteArray> m_made; // hash by name, this run

    // Each school's database is built once.
    std::unique_ptr<testing::ProgramFolder> m_intermediate;
    std::unique_ptr<testing::ProgramFolder> m_primary;
    std::unique_ptr<DocumentMaker> m_maker;

    static QByteArray sha256(const QByteArray& bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }

    // Makes the document of the kind named as a user does, and reads the file
    // the program would open; a message shown or no document fails the test.
    void makeDocument(const QString& name, QByteArray& bytes)
    {
        {
            ui::MessageHook hook;
            testing::documents::make(*m_maker, name);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.texts().join(QLatin1Char('\n'))));
        }
        QCOMPARE(m_opened.size(), 1);
        QFile file(m_opened.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
    }

private slots:
    void initTestCase()
    {
        app::setupApplication(*qApp);
        calendar::setTodayForTests(QDate(2026, 2, 18)); // 1447/09/01
        platform::desktop::setOpenHook([this](const QString& path) {
            m_opened << path;
            return true;
        });
        m_intermediate = std::make_unique<testing::ProgramFolder>();
        testing::documents::buildIntermediateSchool(*m_intermediate);
        m_primary = std::make_unique<testing::ProgramFolder>();
        testing::documents::buildPrimarySchool(*m_primary);
        m_maker = std::make_unique<DocumentMaker>(*m_intermediate, *m_primary);
        if (writingHashes())
            return;
        QFile list(kHashList);
        QVERIFY2(list.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(kHashList));
        while (!list.atEnd()) {
            const QByteArray line = list.readLine().trimmed();
            const qsizetype gap = line.indexOf("  ");
            QVERIFY2(gap == 64, line.constData());
            m_kept.insert(QString::fromUtf8(line.mid(gap + 2)), line.left(gap));
        }
    }
    void cleanupTestCase()
    {
        platform::desktop::setOpenHook({});
        calendar::setTodayForTests({});
        m_maker.reset();
        m_intermediate.reset();
        m_primary.reset();
        if (!writingHashes())
            return;
        // Written whole or not at all: a list missing a document would pass
        // that document unchecked.
        QByteArray lines;
        for (const DocumentMaker::Kind& kind : DocumentMaker::kinds()) {
            const QString name = QString::fromLatin1(kind.name);
            QVERIFY2(m_made.contains(name), qPrintable(name + QStringLiteral(" was not made")));
            lines += m_made.value(name) + "  " + kind.name + '\n';
        }
        QFile list(kHashList);
        QVERIFY2(list.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(kHashList));
        QCOMPARE(list.write(lines), lines.size());
    }
    void init() { m_opened.clear(); }
    void cleanup() { m_maker->reset(); }

    void theListNamesEachDocumentOnce()
    {
        if (writingHashes())
            QSKIP("the list is being written");
        QStringList made;
        for (const DocumentMaker::Kind& kind : DocumentMaker::kinds())
            made << QString::fromLatin1(kind.name);
        QStringList kept = m_kept.keys();
        made.sort();
        kept.sort();
        QCOMPARE(kept, made);
    }

    // Every row of every table the program writes stays whole on one page:
    // the reports' letterhead, table and signatures, and the follow-up sheet.
    // A letter's tables are its template's, as the school laid them out.
    // Every document the writer builds, and the letters filled from the
    // program's own fixed templates, whose tables are the program's too; a
    // school's own template keeps the rows it was given.
    void everyRowStaysWhole_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList fixedLetters { QStringLiteral("certificate-taareef.dotx"),
            QStringLiteral("referral-tahweel.dotx"), QStringLiteral("reduced-fare-ticket.dotx") };
        for (const DocumentMaker::Kind& kind : DocumentMaker::kinds())
            if (!kind.filled || fixedLetters.contains(QString::fromLatin1(kind.name)))
                QTest::newRow(kind.name) << QString::fromLatin1(kind.name);
    }
    void everyRowStaysWhole()
    {
        QFETCH(QString, name);
        QByteArray bytes;
        makeDocument(name, bytes);
        if (QTest::currentTestFailed())
            return;
        const QByteArray xml = testing::packagePart(bytes, QStringLiteral("word/document.xml"));
        pugi::xml_document document;
        QVERIFY(document.load_buffer(xml.constData(), size_t(xml.size())));
        const pugi::xpath_node_set rows = document.select_nodes("//w:tr");
        QVERIFY(!rows.empty());
        int row = 0;
        for (const pugi::xpath_node& tr : rows) {
            ++row;
            const pugi::xml_node mark = tr.node().child("w:trPr").child("w:cantSplit");
            QVERIFY2(mark && std::string_view(mark.attribute("w:val").as_string("1")) != "0",
                qPrintable(QStringLiteral("row %1 of %2 may break across pages")
                               .arg(row)
                               .arg(rows.size())));
        }
    }

    void documentKeepsItsBytes_data()
    {
        QTest::addColumn<QString>("name");
        for (const DocumentMaker::Kind& kind : DocumentMaker::kinds())
            QTest::newRow(kind.name) << QString::fromLatin1(kind.name);
    }
    void documentKeepsItsBytes()
    {
        QFETCH(QString, name);
        QByteArray bytes;
        makeDocument(name, bytes);
        if (QTest::currentTestFailed())
            return;
        // A desktop that reads the kind of a file from its content must know
        // every document the program shows for a Word document.
        QCOMPARE(testing::fileKindOf(bytes), testing::kWordDocumentKind);
        const QByteArray hash = sha256(bytes);
        if (writingHashes()) {
            m_made.insert(name, hash);
            return;
        }
        QVERIFY2(m_kept.contains(name),
            qPrintable(name
                + QStringLiteral(" has no line in the list: write it with "
                                 "VARDELIO_WRITE_DOCUMENT_HASHES=1")));
        if (hash == m_kept.value(name))
            return;
        QString saved;
        if (const QString dir = testing::renderDir(); !dir.isEmpty()) {
            QFile copy(QDir(dir).filePath(name));
            if (copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size())
                saved = QStringLiteral(" (written to %1)").arg(copy.fileName());
        }
        QFAIL(qPrintable(QStringLiteral("%1 is no longer the same document: SHA-256 %2, the list "
                                        "keeps %3%4")
                             .arg(name, QString::fromLatin1(hash),
                                 QString::fromLatin1(m_kept.value(name)), saved)));
    }
};

QTEST_MAIN(TestDocumentBytes)
#include "tst_document_bytes.moc"
