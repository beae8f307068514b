/*
 * Tests how the parents' letter and the summons build their replacement lists, and how those lists
 * fill Word templates. Fixed student and school fixtures go through parentLetterReplacements. The
 * results are either checked as a list or passed to TemplateFill together with a template built
 * here. The filled document is read back as visible text, and filledValue pulls out each
 * placeholder's result by the label written before it. The last test checks that the student row
 * and the school year are read from the database.
 */
#include "core/app/school_settings.h"
#include "core/db/session.h"
#include "core/letters/letter_run.h"
#include "core/letters/parent_letter.h"
#include "core/people/students.h"
#include "support/program_folder.h"
#include "support/word_template.h"

#include <QTest>

using letters::ParentLetterKind;
using platform::docx::Replacement;

namespace {

// The exact sequence parentLetterReplacements is expected to return for a plain letter. The
// summons expects the same list with three entries inserted after %التاريخ%. %الشعار% is the entry
// expected to be a picture.
const QStringList kLetterOrder = { "%العام%", "%التاريخ%", "%الاسم%", "%الصف%", "%الفصل%",
    "%الهوية%", "%تاريخها%", "%مصدرها%", "%تاريخ الميلاد%", "%الجنسية%", "%المنطقة%", "%المدينة%",
    "%الوزارة%", "%الإدارة العامة%", "%المدرسة%", "%القسم%", "%ministry%", "%GD%", "%sector%",
    "%management%", "%المدير%", "%مسمى المدير%", "%المرشد%", "%مسمى المرشد%", "%الشعار%", "%نص%" };

// Holds the same values that readsTheStudentRow inserts as a database row, except for nationality,
// which is NULL there.
people::StudentRecord student()
{
    people::StudentRecord s;
    s.name = "سعد بن فهد";
    s.idNom = "1098765432";
    s.identityDate = "1430/01/02";
    s.identityIssuer = "الرياض";
    s.birthDate = "1425/03/04";
    s.nationality = "سعودي";
    s.studentClass = "الثاني المتوسط";
    s.section = "2";
    s.region = "منطقة الرياض";
    s.city = "الخرج";
    return s;
}

// Each letterhead value reads "قيمة " and its placeholder.
app::SchoolSettings school()
{
    // For example, value("%المدير%") gives "قيمة %المدير%". Because the placeholder is inside its
    // own value, a filled letter shows which setting reached which place.
    const auto value = [](const char* placeholder) {
        return QStringLiteral("قيمة ") + QString::fromUtf8(placeholder);
    };
    app::SchoolSettings s;
    s.schoolYear = QStringLiteral("1446 - 1447");
    const char* arabic[] = { "%الوزارة%", "%الإدارة العامة%", "%المدرسة%", "%القسم%" };
    const char* english[] = { "%ministry%", "%GD%", "%sector%", "%management%" };
    for (int i = 0; i < 4; ++i) {
        s.arabicLines[size_t(i + 1)].text = value(arabic[i]);
        s.englishLines[size_t(i + 1)].text = value(english[i]);
    }
    s.principalName = value("%المدير%");
    s.principalTitle = value("%مسمى المدير%");
    s.counsellorName = value("%المرشد%");
    s.counsellorTitle = value("%مسمى المرشد%");
    return s;
}

// One paragraph "label=placeholder" for each placeholder, so that the filled
// text shows what each became.
QByteArray labelledTemplate(const QStringList& placeholders)
{
    // mid(1).chopped(1) strips the percent signs, so "%الاسم%" writes the label "[الاسم]=". Label
    // and placeholder go in separate paragraphs, so the visible text puts a newline after each,
    // which filledValue relies on.
    testing::WordTemplate word;
    for (const QString& placeholder : placeholders)
        word.body += testing::paragraph(testing::run("[" + placeholder.mid(1).chopped(1) + "]="))
            + testing::paragraph(testing::run(placeholder));
    // The bytes are read before dir goes out of scope, because QTemporaryDir deletes the saved
    // template when it is destroyed.
    QTemporaryDir dir;
    QFile file(word.save(dir.path(), "t.dotx"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The text a filled letter shows after "[name]=".
QString filledValue(const QString& text, const QString& name)
{
    // The label includes its trailing newline, so "[التاريخ]=" cannot match inside a longer label
    // such as "[تاريخ الحضور]=". The "<no label>" result makes a missing label fail with a
    // readable value.
    const QString label = "[" + name + "]=\n";
    const int start = int(text.indexOf(label));
    if (start < 0)
        return QStringLiteral("<no label>");
    // The value runs from just after the label to the next newline. An empty replacement therefore
    // yields an empty string.
    const int from = start + int(label.size());
    return text.mid(from, text.indexOf('\n', from) - from);
}

QString fill(const QByteArray& templateBytes, const QList<Replacement>& replacements)
{
    // The picture argument is empty bytes with a default size, so picture entries get no image.
    // Only the text of word/document.xml is returned.
    const QByteArray letter = platform::docx::TemplateFill::fromBytes(templateBytes)
                                  .fill(replacements, { QByteArray(), {} });
    return testing::visibleText(testing::packagePart(letter, "word/document.xml"));
}

// Arabic words cut to exactly `length` characters, so a lost or doubled
// piece shows.
QString notesOf(int length)
{
    // Appends numbered words ("ملاحظة1 ", "ملاحظة2 ", …) until there are at least length
    // characters, then cuts. Length 0 never enters the loop and returns an empty string.
    QString text;
    for (int i = 1; text.size() < length; ++i)
        text += QStringLiteral("ملاحظة%1 ").arg(i);
    return text.left(length);
}

} // namespace

class TestParentLetter : public QObject
{
    Q_OBJECT

private slots:
    void placeholdersInOrder_data();
    void placeholdersInOrder();
    void notesAppearWhole_data();
    void notesAppearWhole();
    void summonsValues_data();
    void summonsValues();
    void letterLeavesSummonsPlaceholders();
    void readsTheStudentRow();
};

// Inserting at 2, 3 and 4 in turn places the attendance date, day and teacher right after
// %التاريخ% and before %الاسم%.
void TestParentLetter::placeholdersInOrder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("order");
    QStringList summons = kLetterOrder;
    summons.insert(2, "%تاريخ الحضور%");
    summons.insert(3, "%يوم الحضور%");
    summons.insert(4, "%المعلم%");
    // The kind is stored as an int to match the column type and is cast back in the test.
    QTest::newRow("letter") << int(ParentLetterKind::Letter) << kLetterOrder;
    QTest::newRow("summons") << int(ParentLetterKind::Summons) << summons;
}

void TestParentLetter::placeholdersInOrder()
{
    QFETCH(int, kind);
    QFETCH(QStringList, order);
    letters::ParentRunValues run;
    run.lettersDate = "07/05/1434";
    // Only the letters date is set; every other run value stays at its default.
    const auto entries
        = letters::parentLetterReplacements(ParentLetterKind(kind), student(), run, school());
    QStringList placeholders;
    for (const Replacement& entry : entries)
        placeholders << entry.placeholder;
    QCOMPARE(placeholders, order);
    // The entry index comes from the expected order. This is valid because the QCOMPARE above has
    // already returned from the test if the two lists differ.
    QVERIFY(entries.at(order.indexOf("%الشعار%")).isPicture);
    // The region value comes from the student fixture, since school() sets no region here.
    QCOMPARE(entries.at(order.indexOf("%المنطقة%")).value, QString("منطقة الرياض"));
}

void TestParentLetter::notesAppearWhole_data()
{
    QTest::addColumn<int>("length");
    // The lengths sit on and just past the piece boundaries that the row names give. Length 0
    // checks an empty note.
    QTest::newRow("empty") << 0;
    QTest::newRow("250, one piece") << 250;
    QTest::newRow("251, two pieces") << 251;
    QTest::newRow("600, three pieces") << 600;
}

void TestParentLetter::notesAppearWhole()
{
    QFETCH(int, length);
    const QString notes = notesOf(length);
    // Guards the fixture itself, so a wrong notesOf cannot hide a fill fault.
    QCOMPARE(notes.size(), length);
    // Twice in the body, once in a table: each place gets the whole text.
    testing::WordTemplate word;
    // Places the notes placeholder after "أ:", alone in a table cell, and before ":ج". All three
    // places must show the whole text.
    word.body = testing::paragraph(testing::run("أ:%نص%")) + testing::cellTable({ "%نص%" })
        + testing::paragraph(testing::run("%نص%:ج"));
    QTemporaryDir dir;
    QFile file(word.save(dir.path(), "notes.dotx"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    letters::ParentRunValues run;
    run.notes = notes;
    const QString text = fill(file.readAll(),
        letters::parentLetterReplacements(ParentLetterKind::Letter, student(), run, school()));
    // The cell's text follows the first paragraph, each ending in a newline.
    QVERIFY2(text.contains("أ:" + notes + "\n" + notes + "\n"), qPrintable(text));
    QVERIFY2(text.contains("\n" + notes + ":ج"), qPrintable(text));
    QVERIFY(!text.contains("%نص%"));
    // No "{1}" or "{2}" marker may be left in the filled text.
    QVERIFY(!text.contains("{1}") && !text.contains("{2}"));
}

void TestParentLetter::summonsValues_data()
{
    QTest::addColumn<QString>("attendanceDate");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("teacher");
    QTest::newRow("all given") << "03/10/1445"
                               << "الإثنين"
                               << "خالد العتيبي";
    // With empty values, each summons placeholder must be replaced by empty text rather than left
    // as typed.
    QTest::newRow("none given") << ""
                                << ""
                                << "";
}

void TestParentLetter::summonsValues()
{
    QFETCH(QString, attendanceDate);
    QFETCH(QString, day);
    QFETCH(QString, teacher);
    // The template lists the letter's placeholders plus the three summons ones, without the logo
    // placeholder, so only text entries are labelled.
    QStringList placeholders = kLetterOrder;
    placeholders << "%تاريخ الحضور%"
                 << "%يوم الحضور%"
                 << "%المعلم%";
    placeholders.removeAll("%الشعار%");
    const QByteArray bytes = labelledTemplate(placeholders);
    // Fields are, in order: letters date, notes (checked below as "نص"), then the three summons
    // values checked below.
    const letters::ParentRunValues run { "07/05/1434", "حضر متأخرًا", attendanceDate, day, teacher };
    const QString text = fill(bytes,
        letters::parentLetterReplacements(ParentLetterKind::Summons, student(), run, school()));
    QCOMPARE(filledValue(text, "تاريخ الحضور"), attendanceDate);
    QCOMPARE(filledValue(text, "يوم الحضور"), day);
    QCOMPARE(filledValue(text, "المعلم"), teacher);
    QCOMPARE(filledValue(text, "التاريخ"), QString("07/05/1434"));
    QCOMPARE(filledValue(text, "العام"), QString("1446 - 1447"));
    QCOMPARE(filledValue(text, "الاسم"), QString("سعد بن فهد"));
    QCOMPARE(filledValue(text, "تاريخ الميلاد"), QString("1425/03/04"));
    QCOMPARE(filledValue(text, "المدينة"), QString("الخرج"));
    // Shows the letterhead helper's value reaching the counsellor title.
    QCOMPARE(filledValue(text, "مسمى المرشد"), QString("قيمة %مسمى المرشد%"));
    QCOMPARE(filledValue(text, "نص"), QString("حضر متأخرًا"));
}

void TestParentLetter::letterLeavesSummonsPlaceholders()
{
    // The name placeholder is filled, while the two summons placeholders must stay as typed for a
    // plain letter.
    const QByteArray bytes = labelledTemplate({ "%الاسم%", "%يوم الحضور%", "%المعلم%" });
    // The run gives summons values on purpose: the Letter kind must ignore them.
    const letters::ParentRunValues run { "", "", "03/10/1445", "الأحد", "خالد" };
    const QString text = fill(bytes,
        letters::parentLetterReplacements(ParentLetterKind::Letter, student(), run, school()));
    QCOMPARE(filledValue(text, "الاسم"), QString("سعد بن فهد"));
    QCOMPARE(filledValue(text, "يوم الحضور"), QString("%يوم الحضور%"));
    QCOMPARE(filledValue(text, "المعلم"), QString("%المعلم%"));
}

void TestParentLetter::readsTheStudentRow()
{
    testing::ProgramFolder folder;
    // Values are bound to the "?" markers in order. nationality is written as NULL to test an
    // absent value.
    folder.exec("INSERT INTO student (id_nom, nam, s_class, s_section, manteka, madena, id_dat, "
                "id_from, dat_melad, nationality) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)",
        { "1098765432", "سعد بن فهد", "الثاني المتوسط", "2", "منطقة الرياض", "الخرج", "1430/01/02",
            "الرياض", "1425/03/04" });
    folder.exec("UPDATE optionform SET school_year = ?", { "1446 - 1447" });
    auto session = folder.session();
    const auto found = people::findStudent(session->database(), "1098765432");
    QVERIFY(found);
    QCOMPARE(found->name, QString("سعد بن فهد"));
    QCOMPARE(found->section, QString("2"));
    QCOMPARE(found->region, QString("منطقة الرياض"));
    QCOMPARE(found->nationality, QString()); // no value prints as nothing
    // An identity number with no row gives an empty optional.
    QVERIFY(!people::findStudent(session->database(), "1000000000"));
    // The school year is read back through the session's settings from optionform.
    QCOMPARE(session->settings().schoolYear, QString("1446 - 1447"));
}

QTEST_GUILESS_MAIN(TestParentLetter)
#include "tst_parent_letter.moc"
