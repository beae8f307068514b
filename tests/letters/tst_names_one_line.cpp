// A student's name that a spreadsheet cell stored over two lines (Alt+Enter
// in the cell) fills every kind of letter as one line: the notices and the
// letters of thanks, the letters and summonses to parents, and the three
// student-services letters. The letter's XML holds the name joined by one
// space, with no line break in it; other values keep theirs. What one line
// makes of a value, the same wherever a name is shown or sent.

#include "core/app/school_settings.h"
#include "core/common/one_line.h"
#include "core/letters/parent_letter.h"
#include "core/letters/service_letters.h"
#include "core/letters/student_letters.h"
#include "core/people/students.h"
#include "core/platform/docx/template_fill.h"
#include "support/render_dir.h"
#include "support/result_text.h"
#include "support/word_template.h"

#include <QTest>

#include <functional>

using platform::docx::Replacement;
using Builder = std::function<QList<Replacement>(const QString& name)>;
Q_DECLARE_METATYPE(Builder)

namespace {

const QString kOneLine = QStringLiteral("عبدالله محمد سعد الدوسري");

// The result an analysis hands over: headers, then one student.
analysis::ResultTable resultWith(const QString& name)
{
    return testing::resultOf(
        { { QStringLiteral("م"), QStringLiteral("الاسم"), QStringLiteral("الصف"),
              QStringLiteral("الفصل"), QStringLiteral("رياضيات") },
            { QStringLiteral("1"), name, QStringLiteral("الأول"), QStringLiteral("1"),
                QStringLiteral("ضعيف") } });
}

people::StudentRecord serviceStudent(const QString& name)
{
    people::StudentRecord student;
    // Each part of the name as its own cell stored it.
    const QStringList parts = name.split(QLatin1Char('|'));
    student.name = QString(name).replace(QLatin1Char('|'), QLatin1Char(' '));
    for (int i = 0; i < 4; ++i)
        student.nameParts[size_t(i)] = parts.value(i);
    return student;
}

QString filledText(const QString& body, const QList<Replacement>& replacements, QByteArray* xml)
{
    testing::WordTemplate word;
    word.body = testing::paragraph(testing::run(body));
    const QByteArray bytes
        = platform::docx::TemplateFill::fromBytes(word.bytes()).fill(replacements);
    *xml = testing::packagePart(bytes, QStringLiteral("word/document.xml"));
    // The letter itself, for a person to open.
    if (!testing::renderDir().isEmpty()) {
        QFile file(QDir(testing::renderDir())
                       .filePath(QStringLiteral("name_%1.docx")
                                     .arg(QString::fromLatin1(QTest::currentDataTag())
                                              .replace(QLatin1Char(' '), QLatin1Char('_')))));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    return testing::visibleText(*xml).trimmed();
}

} // namespace

class TestNamesOneLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nameFillsOneLine_data()
    {
        QTest::addColumn<Builder>("build");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("name");

        const QString student = QStringLiteral("الطالب %الاسم% بالصف %الصف%");
        const QString parts = QStringLiteral("الطالب %الاسم1% %الاسم2% %الاسم3% %الاسم4%");
        const QString wholeName = QStringLiteral("عبدالله محمد\nسعد الدوسري");
        // Parts of a name held in four cells, the line break inside them.
        const QString splitParts = QStringLiteral("عبدالله|محمد\r\n|سعد|\nالدوسري");

        for (auto kind :
            { letters::StudentLetterKind::Notice, letters::StudentLetterKind::Thanks }) {
            for (auto stage : { app::SchoolStage::Intermediate, app::SchoolStage::Primary }) {
                const QByteArray tag
                    = QByteArray(kind == letters::StudentLetterKind::Notice ? "notice" : "thanks")
                    + (stage == app::SchoolStage::Intermediate ? " intermediate" : " primary");
                QTest::newRow(tag.constData()) << Builder([kind, stage](const QString& name) {
                    return *letters::studentLetter(
                        kind, stage, resultWith(name), 0, QString(), app::SchoolSettings {});
                }) << student << wholeName;
            }
        }
        for (auto kind :
            { letters::ParentLetterKind::Letter, letters::ParentLetterKind::Summons }) {
            QTest::newRow(
                kind == letters::ParentLetterKind::Letter ? "letter to parents" : "summons")
                << Builder([kind](const QString& name) {
                       people::StudentRecord values;
                       values.name = name;
                       values.studentClass = QStringLiteral("الأول");
                       return letters::parentLetterReplacements(
                           kind, values, letters::ParentRunValues {}, app::SchoolSettings {});
                   })
                << student << QStringLiteral("عبدالله محمد\u2028سعد الدوسري");
        }
        QTest::newRow("certificate") << Builder([](const QString& name) {
            return letters::certificateReplacements(
                app::SchoolSettings {}, serviceStudent(name), QString(), QString());
        }) << parts << splitParts;
        QTest::newRow("referral") << Builder([](const QString& name) {
            return letters::referralReplacements(
                app::SchoolSettings {}, serviceStudent(name), QString(), QString(), QString());
        }) << parts << splitParts;
        QTest::newRow("reduced fare") << Builder([](const QString& name) {
            return letters::ticketReplacements(
                app::SchoolSettings {}, serviceStudent(name), QString(), QString(), QString());
        }) << QStringLiteral("الطالب %الاسم%")
                                      << QStringLiteral("عبدالله محمد \r\n سعد|الدوسري\n");
    }

    void nameFillsOneLine()
    {
        QFETCH(Builder, build);
        QFETCH(QString, body);
        QFETCH(QString, name);
        QByteArray xml;
        const QString text = filledText(body, build(name), &xml);
        QVERIFY2(!xml.contains("<w:br/>"), xml.constData());
        QVERIFY2(
            !text.contains(QLatin1Char('\n')) && !text.contains(QChar(0x2028)), qPrintable(text));
        QVERIFY2(text.startsWith(QStringLiteral("الطالب ") + kOneLine), qPrintable(text));
    }

    // What "one line" makes of a value, in the letters as everywhere else a
    // name is shown or sent, and that other values keep their line breaks.
    void oneLineValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new line") << QStringLiteral("أ\nب") << QStringLiteral("أ ب");
        QTest::newRow("carriage return") << QStringLiteral("أ\rب") << QStringLiteral("أ ب");
        QTest::newRow("carriage return and new line")
            << QStringLiteral("أ\r\nب") << QStringLiteral("أ ب");
        QTest::newRow("tab") << QStringLiteral("أ\tب") << QStringLiteral("أ ب");
        QTest::newRow("tabs and blanks") << QStringLiteral("أ \t\t ب") << QStringLiteral("أ ب");
        QTest::newRow("breaks of every kind in a row")
            << QStringLiteral("أ\r\n\r\n\n\rب\r\n ج") << QStringLiteral("أ ب ج");
        QTest::newRow("blanks around") << QStringLiteral("أ  \n\t ب") << QStringLiteral("أ ب");
        QTest::newRow("several breaks") << QStringLiteral("أ\n\n\nب") << QStringLiteral("أ ب");
        QTest::newRow("separators") << QStringLiteral("أ\u2028ب\u2029ج\x0b"
                                                      "د")
                                    << QStringLiteral("أ ب ج د");
        QTest::newRow("at the ends") << QStringLiteral("\nأ ب\n") << QStringLiteral("أ ب");
        QTest::newRow("at the ends, with blanks")
            << QStringLiteral(" \r\n أ ب \t") << QStringLiteral("أ ب");
        QTest::newRow("nothing but breaks") << QStringLiteral("\r\n\t\n") << QString();
        QTest::newRow("one line already") << QStringLiteral("أ  ب") << QStringLiteral("أ  ب");
    }

    void oneLineValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(common::oneLine(value), expected);
        QCOMPARE(Replacement::line(QStringLiteral("%x%"), value).value, expected);
        QCOMPARE(Replacement::text(QStringLiteral("%x%"), value).value, value);
    }
};

QTEST_MAIN(TestNamesOneLine)
#include "tst_names_one_line.moc"
