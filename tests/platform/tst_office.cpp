#include "platform/desktop/desktop.h"
#include "platform/docx/document.h"
#include "platform/office/show_document.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;

class TestOffice : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { platform::desktop::setOpenHook({}); }
    void showWritesPrivatelyAndOpens();
    void sameNameGivesANewFile();
    void unsafeNameIsMadeSafe_data();
    void unsafeNameIsMadeSafe();
    void openFailureIsReported();
};

void TestOffice::showWritesPrivatelyAndOpens()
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
    QCOMPARE(QFileInfo(result.path).fileName(), QStringLiteral("تقرير.docx"));
    QCOMPARE(QFileInfo(result.path).absolutePath(), office::documentsFolder());
    QVERIFY(docx::readDocumentXml(result.path).contains(QStringLiteral("تقرير الطلاب الضعاف")));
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

void TestOffice::unsafeNameIsMadeSafe_data()
{
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("separators") << "../1/2"
                                << ".._1_2.docx";
    QTest::newRow("empty") << ""
                           << "document.docx";
    QTest::newRow("dots") << ".."
                          << "document.docx";
    QTest::newRow("control") << "a\nb"
                             << "a_b.docx";
}

void TestOffice::unsafeNameIsMadeSafe()
{
    QFETCH(QString, baseName);
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    const QString path = office::uniqueFileName(dir.path(), baseName, QStringLiteral("docx"));
    QCOMPARE(QFileInfo(path).fileName(), fileName);
    QCOMPARE(QFileInfo(path).absolutePath(), dir.path());
}

void TestOffice::openFailureIsReported()
{
    platform::desktop::setOpenHook([](const QString&) { return false; });
    docx::Document document;
    const office::ShowResult result = office::showDocument(document, QStringLiteral("تقرير"));
    QVERIFY(!result.ok);
    QVERIFY(result.message.startsWith(QStringLiteral("تعذر فتح المستند")));
    QVERIFY(result.message.contains(result.path));
}

QTEST_MAIN(TestOffice)
#include "tst_office.moc"
