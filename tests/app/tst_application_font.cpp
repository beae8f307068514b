// The application's font draws Latin letters and digits (user names such as
// "admin", numbers) in the same sans-serif design as the Arabic beside them,
// never in a serif face the system falls back to.

#include "gui/app/application.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QIcon>
#include <QImage>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

namespace {

// The family of each run of glyphs that `text` is drawn with in `font`.
QStringList drawnFamilies(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns())
        families << run.rawFont().familyName();
    return families;
}

} // namespace

class TestApplicationFont : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { app::setupApplication(*qApp); }

    void oneDesignForBothScripts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family"); // draws the letters
        QTest::newRow("user name") << QStringLiteral("admin") << QStringLiteral("Noto Sans");
        QTest::newRow("digits") << QStringLiteral("1447/03/15") << QStringLiteral("Noto Sans");
        QTest::newRow("Arabic") << QStringLiteral("المستخدمون و الصلاحيات")
                                << QStringLiteral("Noto Sans Arabic");
        QTest::newRow("mixed line")
            << QStringLiteral("اسم المستخدم admin") << QStringLiteral("Noto Sans");
    }

    void oneDesignForBothScripts()
    {
        QFETCH(QString, text);
        QFETCH(QString, family);
        QVERIFY2(QFontDatabase::hasFamily(family), qPrintable(family + " is not installed"));
        const QStringList families = drawnFamilies(text, QApplication::font());
        QVERIFY2(families.contains(family), qPrintable(families.join(", ")));
        // Blanks come from the Latin face; nothing from any other.
        for (const QString& drawn : families)
            QVERIFY2(
                drawn == QLatin1String("Noto Sans") || drawn == QLatin1String("Noto Sans Arabic"),
                qPrintable(drawn));
    }

    // Every window carries the program's icon, as the desktop's menu does.
    void windowsCarryTheProgramsIcon()
    {
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        const QImage drawn = icon.pixmap(64, 64).toImage();
        QCOMPARE(drawn.size(), QSize(64, 64));
        const QImage expected
            = QImage(QStringLiteral(SOURCE_ROOT "/resources/program_folder/doc/sinbraq.png"))
                  .scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(drawn.format());
        QCOMPARE(drawn.pixel(32, 32), expected.pixel(32, 32));
    }
};

QTEST_MAIN(TestApplicationFont)
#include "tst_application_font.moc"
