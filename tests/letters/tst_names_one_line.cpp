// A student's name that a spreadsheet cell stored over two lines (Alt+Enter
// in the cell) fills every kind of letter as one line: the notices and the
// letters of thanks, the letters and summonses to parents, and the three
// student-services letters. The letter's XML holds the name joined by one
// space, with no line break in it. What one line makes of a value, the same
// in a letter as wherever a name is shown or sent, and the typed text that
// keeps its lines.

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
#include <optional>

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
    // name is shown or sent, and that a text asked for with its lines keeps
    // its line breaks.
    void oneLineValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected"); // as the lists show it
        QTest::addColumn<QString>("printed"); // as a letter prints it
        const auto row = [](const char* tag, const QString& value, const QString& expected,
                             const std::optional<QString>& printed = std::nullopt) {
            QTest::newRow(tag) << value << expected << printed.value_or(expected);
        };
        row("new line", QStringLiteral("أ\nب"), QStringLiteral("أ ب"));
        row("carriage return", QStringLiteral("أ\rب"), QStringLiteral("أ ب"));
        row("carriage return and new line", QStringLiteral("أ\r\nب"), QStringLiteral("أ ب"));
        row("tab", QStringLiteral("أ\tب"), QStringLiteral("أ ب"));
        row("tabs and blanks", QStringLiteral("أ \t\t ب"), QStringLiteral("أ ب"));
        row("breaks of every kind in a row", QStringLiteral("أ\r\n\r\n\n\rب\r\n ج"),
            QStringLiteral("أ ب ج"));
        row("blanks around", QStringLiteral("أ  \n\t ب"), QStringLiteral("أ ب"));
        row("several breaks", QStringLiteral("أ\n\n\nب"), QStringLiteral("أ ب"));
        row("separators",
            QStringLiteral("أ\u2028ب\u2029ج\x0b"
                           "د"),
            QStringLiteral("أ ب ج د"));
        row("at the ends", QStringLiteral("\nأ ب\n"), QStringLiteral("أ ب"));
        row("at the ends, with blanks", QStringLiteral(" \r\n أ ب \t"), QStringLiteral("أ ب"));
        row("nothing but breaks", QStringLiteral("\r\n\t\n"), QString());
        row("one line already", QStringLiteral("أ  ب"), QStringLiteral("أ  ب"));
        // A letter keeps the blank a text it composes ends with, as the
        // weak subjects' list does.
        row("one line with blanks at the ends", QStringLiteral(" أ ب "), QStringLiteral("أ ب"),
            QStringLiteral(" أ ب "));
    }

    void oneLineValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QFETCH(QString, printed);
        QCOMPARE(common::oneLine(value), expected);
        // A letter's value fills on one line; a text asked for with its lines
        // (the notes the user typed) keeps every break.
        QByteArray xml;
        const QString body = QStringLiteral("[%x%]");
        QCOMPARE(filledText(body, { Replacement::text(QStringLiteral("%x%"), value) }, &xml),
            QLatin1Char('[') + printed + QLatin1Char(']'));
        QVERIFY(!xml.contains("<w:br/>") && !xml.contains("<w:tab/>"));
        filledText(body, { Replacement::lines(QStringLiteral("%x%"), value) }, &xml);
        QCOMPARE(xml.contains("<w:br/>"),
            value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')));
        QCOMPARE(xml.count("<w:tab/>"), value.count(QLatin1Char('\t')));
    }
};

QTEST_MAIN(TestNamesOneLine)
#include "tst_names_one_line.moc"
