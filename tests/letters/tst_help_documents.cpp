#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QtTest>

// The build lays the help documents out in the program folder (the folder of
// the executables), in Arabic.
class TestHelpDocuments : public QObject
{
    Q_OBJECT

private slots:
    void builtIntoTheProgramFolder_data();
    void builtIntoTheProgramFolder();
};

void TestHelpDocuments::builtIntoTheProgramFolder_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("heading");
    QTest::newRow("design") << "Help1.pdf"
                            << "شرح تصميم نموذج";
    QTest::newRow("placeholders") << "Help2.pdf"
                                  << "قائمة الرموز";
    QTest::newRow("general") << "Help3.pdf"
                             << "قائمة الرموز العامة";
}

void TestHelpDocuments::builtIntoTheProgramFolder()
{
    QFETCH(QString, file);
    QFETCH(QString, heading);
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(file);
    QVERIFY2(
        QFileInfo(path).size() > 0, qPrintable(path + " was not built (LibreOffice missing?)"));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { path, QStringLiteral("-") });
    QVERIFY(text.waitForFinished(30000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(shown.contains(heading), qPrintable(shown.left(200)));
    QVERIFY(shown.contains(QStringLiteral("الشعار")));
}

QTEST_GUILESS_MAIN(TestHelpDocuments)
#include "tst_help_documents.moc"
