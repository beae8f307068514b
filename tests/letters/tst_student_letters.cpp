// What the notices of academic delay and the letters of thanks say, from the
// analysis grid handed over.

#include "core/analysis/weak_students.h"
#include "core/app/school_settings.h"
#include "core/letters/student_letters.h"
#include "support/result_text.h"

#include <QTest>

using app::SchoolStage;
using letters::StudentLetterKind;
using platform::docx::Replacement;

// Checks which placeholders letters::studentLetter puts in a notice or a thanks letter, in what
// order and with what values, and what analysis::weakSubjects writes for a student. Hand-written
// grids pass through handed() to become the table the analysis hands over. An item index counts
// students from zero, so item n reads grid row n + 1 under the heading row. placeholders() reads
// the returned list in order and valueOf() by name, with "<absent>" marking a placeholder the
// letter leaves out. The two metatype declarations let the data-driven tests carry the letter kind
// and the stage as columns.
Q_DECLARE_METATYPE(letters::StudentLetterKind)
Q_DECLARE_METATYPE(app::SchoolStage)

namespace {

// An analysis grid as a test writes it: row 0 the headings.
using GridRows = QList<QStringList>;

// The rows as the analysis hands them over: the ranking's columns for the
// ranking grid, else the student's own columns and then his subjects.
analysis::ResultTable handed(const GridRows& rows)
{
    // Only the ranking grid has this heading in column 4, so only it gets rankingKinds(). Using
    // value() rather than at() lets the empty grid in aMissingRowGivesNoLetter through: it yields
    // an empty heading and takes the other branch.
    const bool ranking = rows.value(0).value(4) == QStringLiteral("ترتيب الصف");
    return testing::resultOf(rows, ranking ? testing::rankingKinds() : QList<analysis::Column> {});
}

// Sets only what the tests read back: schoolYear and period become %العام% and %الفترة%,
// arabicLines[1] becomes %الوزارة% and counsellorTitle becomes %مسمى المرشد%.
app::SchoolSettings school()
{
    app::SchoolSettings s;
    s.schoolYear = QStringLiteral("1446 هـ");
    s.period = QStringLiteral("الفترة الأولى");
    s.arabicLines[1].text = QStringLiteral("وزارة التعليم");
    s.counsellorTitle = QStringLiteral("المرشد الطلابي");
    return s;
}

// The weak students over all subjects: seven subjects after the four fixed
// columns.
GridRows weakGrid()
{
    // Row 1 has one grade, row 2 two, row 3 a lone space and row 4 none, one case each for
    // weakSubjects. Columns 0 to 3 are fixed, so subjects start at column 4.
    return {
        { "م", "الاسم", "الصف", "الفصل", "الرياضيات", "العلوم", "الإنجليزي", "الفقه", "الحاسب",
            "الاجتماعيات", "الفنية" },
        { "1", "أحمد علي", "الأول متوسط", "أ", "ضعيف", "", "", "", "", "", "" },
        // Grades in the fifth and seventh subject columns only.
        { "2", "بدر سالم", "الأول متوسط", "ب", "", "", "", "", "مقبول", "", "ضعيف" },
        { "3", "خالد فهد", "الأول متوسط", "ب", "", " ", "", "", "", "", "" },
        { "4", "سعد ناصر", "الأول متوسط", "أ", "", "", "", "", "", "", "" },
    };
}

// The ranking grid: twelve columns.
GridRows rankingGrid()
{
    // Both students share a name but differ in section, class rank (1 and 2) and overall grade,
    // which is empty in row 2. The same-name and empty-value checks rely on exactly these cells.
    return {
        { "م", "الاسم", "الصف", "الفصل", "ترتيب الصف", "ترتيب الفصل", "ضعيف", "مقبول", "جيد",
            "جيد جداً", "ممتاز", "التقدير العام" },
        { "1", "محمد سعد", "الثاني متوسط", "أ", "1", "1", "0", "0", "0", "1", "9", "ممتاز" },
        { "2", "محمد سعد", "الثاني متوسط", "ب", "2", "1", "0", "0", "2", "3", "5", "" },
    };
}

QStringList placeholders(const QList<Replacement>& entries)
{
    // Keeps the list's order, so comparing the result also checks the order in which the letter
    // emits its placeholders.
    QStringList list;
    for (const Replacement& entry : entries)
        list << entry.placeholder;
    return list;
}

QString valueOf(const QList<Replacement>& entries, const QString& placeholder)
{
    // Returns the first entry with that placeholder. "<absent>" tells a placeholder the letter
    // leaves out apart from one it fills with an empty string, as the primary-stage thanks check
    // needs.
    for (const Replacement& entry : entries) {
        if (entry.placeholder == placeholder)
            return entry.value;
    }
    return QStringLiteral("<absent>");
}

} // namespace

class TestStudentLetters : public QObject
{
    Q_OBJECT

private slots:
    // Column own holds the placeholders one kind adds between %التاريخ% and %الوزارة%. A notice
    // adds the weak-subject list at every stage. A thanks letter adds the three rank fields at the
    // intermediate and secondary stages and nothing at the primary.
    void placeholdersInTheLettersOrder_data()
    {
        QTest::addColumn<StudentLetterKind>("kind");
        QTest::addColumn<SchoolStage>("stage");
        QTest::addColumn<QStringList>("own");
        const QStringList ranks { "%الترتيب على الصف%", "%الترتيب على الفصل%", "%التقدير العام%" };
        QTest::newRow("notice, intermediate")
            << StudentLetterKind::Notice << SchoolStage::Intermediate
            << QStringList { "%مواد الضعف%" };
        QTest::newRow("notice, primary")
            << StudentLetterKind::Notice << SchoolStage::Primary << QStringList { "%مواد الضعف%" };
        QTest::newRow("thanks, intermediate")
            << StudentLetterKind::Thanks << SchoolStage::Intermediate << ranks;
        QTest::newRow("thanks, primary")
            << StudentLetterKind::Thanks << SchoolStage::Primary << QStringList {};
        // A secondary school's analysis lists its students as the intermediate
        // one does, ranks and overall grade included.
        QTest::newRow("thanks, secondary")
            << StudentLetterKind::Thanks << SchoolStage::Secondary << ranks;
    }
    void placeholdersInTheLettersOrder()
    {
        QFETCH(StudentLetterKind, kind);
        QFETCH(SchoolStage, stage);
        QFETCH(QStringList, own);
        // A thanks letter needs the ranking grid for its rank columns; a notice reads its subjects
        // from the weak grid.
        const GridRows grid = kind == StudentLetterKind::Notice ? weakGrid() : rankingGrid();
        // Item 0 reads grid row 1. The date string is passed through and must come back unchanged
        // as %التاريخ%.
        const auto entries
            = letters::studentLetter(kind, stage, handed(grid), 0, "07/05/1434", school());
        QVERIFY(entries);
        const QStringList expected
            = QStringList { "%الاسم%", "%الصف%", "%الفصل%", "%العام%", "%الفترة%", "%التاريخ%" }
            + own
            + QStringList { "%الوزارة%", "%الإدارة العامة%", "%المدرسة%", "%القسم%", "%ministry%",
                  "%GD%", "%sector%", "%management%", "%المدير%", "%مسمى المدير%", "%المرشد%",
                  "%مسمى المرشد%", "%الشعار%" };
        // The whole list is compared, so a placeholder that is added, dropped or moved fails here,
        // not only a wrong value.
        QCOMPARE(placeholders(*entries), expected);
        // The logo placeholder comes last and is marked as a picture rather than text.
        QVERIFY(entries->last().isPicture);
        QCOMPARE(valueOf(*entries, "%العام%"), QStringLiteral("1446 هـ"));
        QCOMPARE(valueOf(*entries, "%الفترة%"), QStringLiteral("الفترة الأولى"));
        QCOMPARE(valueOf(*entries, "%التاريخ%"), QStringLiteral("07/05/1434"));
        QCOMPARE(valueOf(*entries, "%الوزارة%"), QStringLiteral("وزارة التعليم"));
        QCOMPARE(valueOf(*entries, "%مسمى المرشد%"), QStringLiteral("المرشد الطلابي"));
        QCOMPARE(valueOf(*entries, "%الاسم%"), grid.at(1).at(1));
        QCOMPARE(valueOf(*entries, "%الصف%"), grid.at(1).at(2));
        QCOMPARE(valueOf(*entries, "%الفصل%"), grid.at(1).at(3));
    }

    // Rows count the heading as row 0, and the test subtracts one to get the item. Each non-empty
    // subject cell gives "( heading / cell ) " with a trailing space, in column order. Row 2 has
    // مقبول under column 8 and ضعيف under column 10, which gives the two groups in that order. A
    // cell holding one space counts as a grade, so row 3 yields "( العلوم /   ) ".
    void weakSubjects_data()
    {
        QTest::addColumn<GridRows>("grid");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::newRow("one subject column") << weakGrid() << 1 << "( الرياضيات / ضعيف ) ";
        QTest::newRow("fifth and seventh subject columns")
            << weakGrid() << 2 << "( الحاسب / مقبول ) ( الفنية / ضعيف ) ";
        QTest::newRow("a blank is a grade") << weakGrid() << 3 << "( العلوم /   ) ";
        QTest::newRow("no subject") << weakGrid() << 4 << "";
        // A grid for one analysed subject has the subject and the level as its extra columns, so
        // the same rule turns those headings and cells into two groups.
        const GridRows oneSubject {
            { "م", "الاسم", "الصف", "الفصل", "المادة", "المستوى" },
            { "1", "هند", "الرابع", "أ", "لغتي", "غير مجتاز" },
        };
        QTest::newRow("one subject analysed")
            << oneSubject << 1 << "( المادة / لغتي ) ( المستوى / غير مجتاز ) ";
    }
    void weakSubjects()
    {
        QFETCH(GridRows, grid);
        QFETCH(int, row);
        QFETCH(QString, text);
        // Two routes must agree: the function on its own and the weak-subject value inside a
        // notice.
        QCOMPARE(analysis::weakSubjects(handed(grid), row - 1), text);
        const auto entries = letters::studentLetter(StudentLetterKind::Notice,
            SchoolStage::Intermediate, handed(grid), row - 1, "", school());
        QVERIFY(entries);
        QCOMPARE(valueOf(*entries, "%مواد الضعف%"), text);
        // An empty date still gives the placeholder, with an empty value.
        QCOMPARE(valueOf(*entries, "%التاريخ%"), QString());
    }

    void thanksLettersReadRanksOnlyForTheIntermediateStage()
    {
        // Item 1 is grid row 2: class rank 2, section rank 1 and an empty overall grade.
        const auto intermediate = letters::studentLetter(StudentLetterKind::Thanks,
            SchoolStage::Intermediate, handed(rankingGrid()), 1, "", school());
        QVERIFY(intermediate);
        QCOMPARE(valueOf(*intermediate, "%الترتيب على الصف%"), QStringLiteral("2"));
        QCOMPARE(valueOf(*intermediate, "%الترتيب على الفصل%"), QStringLiteral("1"));
        // An empty overall-grade cell gives an empty value.
        QCOMPARE(valueOf(*intermediate, "%التقدير العام%"), QString());
        // At the primary stage the same row gives no rank placeholders at all, and a thanks letter
        // carries no weak-subject list at any stage.
        const auto primary = letters::studentLetter(StudentLetterKind::Thanks, SchoolStage::Primary,
            handed(rankingGrid()), 1, "", school());
        QVERIFY(primary);
        QCOMPARE(valueOf(*primary, "%الترتيب على الصف%"), QStringLiteral("<absent>"));
        QVERIFY(!placeholders(*primary).contains("%مواد الضعف%"));
    }

    void twoStudentsOfOneNameKeepTheirRows()
    {
        // Both rows name "محمد سعد": the item's position picks the row.
        for (int item : { 0, 1 }) {
            const auto entries = letters::studentLetter(StudentLetterKind::Thanks,
                SchoolStage::Intermediate, handed(rankingGrid()), item, "", school());
            QVERIFY(entries);
            QCOMPARE(valueOf(*entries, "%الاسم%"), QStringLiteral("محمد سعد"));
            // Items 0 and 1 have the same name but sections أ and ب and class ranks 1 and 2, so
            // only a lookup by position passes both.
            QCOMPARE(valueOf(*entries, "%الفصل%"), rankingGrid().at(item + 1).at(3));
            QCOMPARE(valueOf(*entries, "%الترتيب على الصف%"), rankingGrid().at(item + 1).at(4));
        }
    }

    void aMissingRowGivesNoLetter()
    {
        // The ranking grid has two students, items 0 and 1, so -1, 2 and 10 all fall outside and
        // yield no letter.
        for (int item : { -1, 2, 10 }) {
            QVERIFY(!letters::studentLetter(StudentLetterKind::Thanks, SchoolStage::Intermediate,
                handed(rankingGrid()), item, "", school()));
        }
        // An empty grid has neither a heading nor students, so even item 0 yields nothing.
        QVERIFY(!letters::studentLetter(
            StudentLetterKind::Notice, SchoolStage::Primary, handed(GridRows {}), 0, "", school()));
        // The weak grid has four students. Item 8 gives an empty string rather than failing.
        QCOMPARE(analysis::weakSubjects(handed(weakGrid()), 8), QString());
    }

    // The settings row stores the stage as its word; only the three words
    // name a stage, exactly as written.
    void stagesByName()
    {
        QCOMPARE(app::stageOfWord(QStringLiteral("متوسط")), SchoolStage::Intermediate);
        QCOMPARE(app::stageOfWord(QStringLiteral("ابتدائي")), SchoolStage::Primary);
        QCOMPARE(app::stageOfWord(QStringLiteral("ثانوي")), SchoolStage::Secondary);
        QVERIFY(!app::stageOfWord(QString()));
        QVERIFY(!app::stageOfWord(QStringLiteral("متوسط ")));
        QVERIFY(!app::stageOfWord(QStringLiteral("المتوسطة")));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, which is enough here because nothing
// builds a widget.
QTEST_GUILESS_MAIN(TestStudentLetters)
#include "tst_student_letters.moc"
