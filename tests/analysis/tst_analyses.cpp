// The three analyses of the intermediate and secondary stages, without the window.

#include "core/analysis/class_choices.h"
#include "core/analysis/ranking.h"
#include "core/analysis/subjects_analysis.h"
#include "core/analysis/weak_students.h"
#include "core/common/error.h"
#include "school.h"
#include "support/result_text.h"

#include <QTest>

using namespace analysis;
using namespace testing;

namespace {

// Column alignments, short so that a row of them lines up with its columns.
constexpr CellAlign L = CellAlign::Leading;
constexpr CellAlign C = CellAlign::Centre;

// Every analysis title starts with this: the period that buildSchool stores in optionform, then
// the school year it stores beside it.
const QString kPeriodLine = kPeriod + QStringLiteral(" للعام الدراسي 1446 هـ");

// Expected rows are written as one call on a brace list, so each table row reads as a single line
// in the data tables.
QStringList row(std::initializer_list<QString> cells)
{
    return QStringList(cells);
}

// The message an analysis stopped with, or "" when it ran to the end.
template <typename Run> QString stopMessage(Run run)
{
    // Only common::Error is caught, so any other exception still fails the test. An empty result
    // means the run returned normally.
    try {
        run();
    } catch (const common::Error& e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestAnalyses : public QObject
{
    Q_OBJECT

private:
    // One folder and database are shared by every test. Tests that change data put it back
    // themselves or through cleanup.
    std::unique_ptr<ProgramFolder> m_folder;
    // The session is opened over m_folder, so it is reset before the folder in cleanupTestCase.
    std::unique_ptr<testing::AppSession> m_session;

    // Every section is the default, and the class's three subjects are passed along as the subject
    // list.
    WeakStudentsChoice weakChoice(const QString& subject, const QString& level,
        const QString& section = QStringLiteral("الكل"))
    {
        return { kClass, choiceOf(section), choiceOf(subject), levelsOf(level), classSubjects() };
    }

    QVariantList studentFields(const QString& id)
    {
        // The SELECT's column order fixes the order of the expected lists in rankingStoresFields:
        // class rank, section rank, the five grade counts, then the overall grade.
        const auto rows = m_session->database()
                              .query(QStringLiteral("SELECT order_class, Order_Section, "
                                                    "count_daeef, count_makpol, count_jaeed, "
                                                    "count_jaeedjedan, count_momtaz, takder_aam "
                                                    "FROM student WHERE id_nom = ?"),
                                  { id })
                              .rows;
        // No student with that id gives an empty list, so a comparison fails instead of reading
        // past an empty result.
        return rows.isEmpty() ? QVariantList()
                              : QVariantList(rows.first().begin(), rows.first().end());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_folder = std::make_unique<ProgramFolder>();
        buildSchool(*m_folder);
        m_session = m_folder->session();
        // Every analysis here runs through this session, so a failed login stops the whole case.
        QVERIFY(m_session->isLoggedIn());
    }
    // Puts back what single tests change: the gender, one rank.
    void cleanup()
    {
        // Runs after every test, also after a failed check. weakStudentsTitle changes boy_girl,
        // and the session only sees the restored value after reloadSettings.
        m_folder->exec(QStringLiteral("UPDATE optionform SET boy_girl = ?"), { "بنين" });
        m_session->reloadSettings();
        // Restores the section rank "2" that buildSchool gave 1005 in its results and that
        // rankingStoresFields blanks.
        m_folder->exec(
            QStringLiteral("UPDATE student_results SET Order_Section = '2' WHERE id_nom = '1005'"));
    }
    void cleanupTestCase()
    {
        m_session.reset();
        m_folder.reset();
    }

    void classChoices_data()
    {
        QTest::addColumn<bool>("sections"); // else the subjects
        QTest::addColumn<QString>("s_class");
        QTest::addColumn<QStringList>("choices");
        const QString third = QStringLiteral("الثالث متوسط");
        QTest::newRow("sections, in Arabic order")
            << true << kClass << QStringList { "الكل", "أ", "ب" };
        QTest::newRow("subjects, in Arabic order")
            << false << kClass << QStringList { "الكل", kMaths, kScience, kArabic };
        QTest::newRow("one section") << true << kOtherClass << QStringList { "الكل", "أ" };
        // The third class's one student has a NULL section, so only the every-choice is offered.
        QTest::newRow("no section on any student") << true << third << QStringList { "الكل" };
        // Arabic names come before Latin ones, unlike in the order of the codes.
        QTest::newRow("a subject without a name, a Latin name")
            << false << third << QStringList { "الكل", "العلوم", "English" };
        // An unknown class offers nothing at all, not even the every-choice.
        QTest::newRow("no such class, sections") << true << "الرابع متوسط" << QStringList();
        QTest::newRow("no such class, subjects") << false << "الرابع متوسط" << QStringList();
    }
    void classChoices()
    {
        QFETCH(bool, sections);
        QFETCH(QString, s_class);
        QFETCH(QStringList, choices);
        // A third class: one student without a section; a result without a
        // subject, one with a Latin name, one with an Arabic one.
        const QString third = QStringLiteral("الثالث متوسط");
        // The third class exists only inside this test. Its rows are deleted before the
        // comparison, so a failing comparison still leaves the shared school as it was.
        m_folder->exec(QStringLiteral("INSERT INTO student (id_nom, nam, s_class, s_section) "
                                      "VALUES ('3001', 'ماجد سعد', ?, NULL)"),
            { third });
        for (const QVariant& subject : { QVariant(), QVariant("English"), QVariant(kScience) })
            m_folder->exec(QStringLiteral("INSERT INTO student_results (id_nom, subject_nam, "
                                          "subject_grade, s_class) VALUES ('3001', ?, 'جيد', ?)"),
                { subject, third });
        // Both calls return optional strings, and an empty optional stands for every section or
        // subject.
        const QList<std::optional<QString>> offered
            = sections ? sectionChoices(*m_session, s_class) : subjectChoices(*m_session, s_class);
        // Every section or subject is offered as no value, shown as "الكل".
        QStringList found;
        for (const std::optional<QString>& choice : offered)
            found << choiceText(choice);
        m_folder->exec(QStringLiteral("DELETE FROM student WHERE id_nom = '3001'"));
        m_folder->exec(QStringLiteral("DELETE FROM student_results WHERE id_nom = '3001'"));
        QCOMPARE(found, choices);
    }

    void percentText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("one of three") << 1 << 3 << QStringLiteral("33.33 %");
        // 1/32 is exactly 3.125, and the tie rounds to the even digit: 3.12 rather than 3.13.
        QTest::newRow("one of 32, a tie to even") << 1 << 32 << QStringLiteral("3.12 %");
        // 5/32 is exactly 15.625, which rounds to 15.62 in the same way.
        QTest::newRow("five of 32, a tie to even") << 5 << 32 << QStringLiteral("15.62 %");
        // Trailing zeros are dropped: 37.5 rather than 37.50, and in the next row 50 rather than
        // 50.00.
        QTest::newRow("three of eight") << 3 << 8 << QStringLiteral("37.5 %");
        QTest::newRow("two of four") << 2 << 4 << QStringLiteral("50 %");
        QTest::newRow("none") << 0 << 7 << QStringLiteral("0 %");
        QTest::newRow("all") << 7 << 7 << QStringLiteral("100 %");
        // 2/3 is 66.666…, which rounds up to 66.67.
        QTest::newRow("two of three rounds up") << 2 << 3 << QStringLiteral("66.67 %");
    }
    void percentText()
    {
        QFETCH(int, count);
        QFETCH(int, total);
        QFETCH(QString, text);
        QCOMPARE(analysis::percentText(count, total), text);
    }

    void weakStudentsTitle_data()
    {
        QTest::addColumn<QString>("boyGirl");
        QTest::addColumn<QString>("heading");
        QTest::newRow("boys") << QStringLiteral("بنين")
                              << QStringLiteral("الطلاب الحاصلين على تقدير ( ");
        QTest::newRow("girls") << QStringLiteral("بنات")
                               << QStringLiteral("الطالبات الحاصلات على تقدير ( ");
        QTest::newRow("other value") << QStringLiteral("مختلط") << QString();
    }
    void weakStudentsTitle()
    {
        QFETCH(QString, boyGirl);
        QFETCH(QString, heading);
        m_folder->exec(QStringLiteral("UPDATE optionform SET boy_girl = ?"), { boyGirl });
        m_session->reloadSettings();
        // Weak grades in every subject and every section of the class.
        const auto result = WeakStudents::run(
            *m_session, weakChoice(QStringLiteral("الكل"), QStringLiteral("ضعيف")));
        if (heading.isEmpty()) {
            QVERIFY(!result.title);
            // The grid is filled all the same.
            QCOMPARE(result.table.rows.size(), 2);
            return;
        }
        QVERIFY(result.title);
        // The title's parts in order: period line, CRLF, a heading that depends on the gender,
        // then the level, the subject, the class and the section.
        QCOMPARE(*result.title,
            kPeriodLine + QStringLiteral("\r\n") + heading
                + QStringLiteral("ضعيف ) في مادة ( الكل ) في الصف ( ") + kClass
                + QStringLiteral(" ) الفصل ( الكل )"));
    }

    void weakStudentsAllSubjects_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QList<QStringList>>("rows");
        // Columns: serial, name, class, section, maths, science, Arabic.
        QTest::newRow("weak") << QStringLiteral("ضعيف")
                              << QList<QStringList> {
                                     row({ "1", "أحمد علي", kClass, "أ", "ضعيف", "", "" }),
                                     // The maths grade with a trailing blank counts nowhere.
                                     row({ "2", "سعد ناصر", kClass, "ب", "", "ضعيف", "" }),
                                 };
        // Several levels together: a cell shows the student's grade only when that grade is one of
        // the chosen levels. 1001's Arabic grade is ممتاز, so that cell stays empty.
        QTest::newRow("weak and pass")
            << QStringLiteral("ضعيف و مقبول")
            << QList<QStringList> {
                   row({ "1", "أحمد علي", kClass, "أ", "ضعيف", "مقبول", "" }),
                   row({ "2", "سعد ناصر", kClass, "ب", "", "ضعيف", "" }),
                   row({ "3", "عمر يوسف", kClass, "ب", "", "", "مقبول" }),
               };
        QTest::newRow("pass") << QStringLiteral("مقبول")
                              << QList<QStringList> {
                                     row({ "1", "أحمد علي", kClass, "أ", "", "مقبول", "" }),
                                     row({ "2", "عمر يوسف", kClass, "ب", "", "", "مقبول" }),
                                 };
    }
    void weakStudentsAllSubjects()
    {
        QFETCH(QString, level);
        QFETCH(QList<QStringList>, rows);
        // Only the first argument of the progress callback is kept.
        QList<int> progress;
        const auto result = WeakStudents::run(*m_session, weakChoice(QStringLiteral("الكل"), level),
            [&](int value, int) { progress << value; });
        const ResultTable& t = result.table;
        const TableLook look = lookOf(t, studentListLook);
        QCOMPARE(t.headings(),
            QStringList({ "م", "الاسم", "الصف", "الفصل", kMaths, kScience, kArabic }));
        // The serial column is 27 wide, the name 233, class and section 100 each, and each subject
        // 87.
        QCOMPARE(look.widths, QList<int>({ 27, 233, 100, 100, 87, 87, 87 }));
        QCOMPARE(look.alignments, QList<CellAlign>({ C, L, C, C, C, C, C }));
        QCOMPARE(look.shadedColumns, 4);
        QCOMPARE(rowTexts(t), rows);
        // The bar walks every student of the class and ends at 0.
        QCOMPARE(progress, QList<int>({ 0, 1, 2, 3, 4, 5, 0 }));
    }

    void weakStudentsOneSubject()
    {
        // One subject narrows the grid to a subject column and a grade column. In section أ only
        // 1001 has مقبول in science.
        const auto result = WeakStudents::run(
            *m_session, weakChoice(kScience, QStringLiteral("مقبول"), QStringLiteral("أ")));
        QCOMPARE(result.table.headings(),
            QStringList({ "م", "الاسم", "الصف", "الفصل", "المادة", "التقدير" }));
        QCOMPARE(lookOf(result.table, studentListLook).widths,
            QList<int>({ 27, 233, 100, 100, 133, 100 }));
        QCOMPARE(rowTexts(result.table),
            QList<QStringList>({ row({ "1", "أحمد علي", kClass, "أ", kScience, "مقبول" }) }));
        // Only the end of the title is checked here; weakStudentsTitle covers the period line and
        // the heading.
        QVERIFY(result.title->endsWith(
            QStringLiteral("مقبول ) في مادة ( العلوم ) في الصف ( الأول متوسط ) الفصل ( أ )")));
    }

    void checksInOrder_data()
    {
        QTest::addColumn<QString>("s_class");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("message");
        // Each row fills one more field than the row before it. The message names the first
        // missing field in the order class, section, subject, level.
        QTest::newRow("no class, no section") << ""
                                              << ""
                                              << ""
                                              << "" << QStringLiteral("يرجى تحديد الصف");
        QTest::newRow("no section") << kClass << ""
                                    << ""
                                    << "" << QStringLiteral("يرجى تحديد الفصل");
        QTest::newRow("no subject") << kClass << "الكل"
                                    << ""
                                    << "" << QStringLiteral("يرجى تحديد المادة");
        QTest::newRow("no level") << kClass << "الكل"
                                  << "الكل"
                                  << "" << QStringLiteral("يرجى تحديد مستوى الضعف");
        // Every field is set, but section ج has no students, so the run stops there.
        QTest::newRow("no students") << kClass << "ج"
                                     << "الكل"
                                     << "ضعيف" << QStringLiteral("لا يوجد طلاب");
    }
    void checksInOrder()
    {
        QFETCH(QString, s_class);
        QFETCH(QString, section);
        QFETCH(QString, subject);
        QFETCH(QString, level);
        QFETCH(QString, message);
        // The subject list is left empty because every row stops before any grid is built.
        QCOMPARE(stopMessage([&] {
            WeakStudents::run(
                *m_session, { s_class, choiceOf(section), choiceOf(subject), levelsOf(level), {} });
        }),
            message);
    }

    void subjectsPerGrade()
    {
        // One section, one column pair per grade: serial, subject and student count, then a count
        // and a percentage for each of the five grades, 13 columns in all.
        const auto result = SubjectsAnalysis::run(
            *m_session, { kClass, QStringLiteral("أ"), false, {}, {}, classSubjects() });
        const ResultTable& t = result.table;
        const TableLook look = lookOf(t, subjectsLook);
        QCOMPARE(t.headings(),
            QStringList({ "م", "المادة", "عدد الطلاب", "ضعيف", "نسبة", "مقبول", "نسبة", "جيد",
                "نسبة", "جيد جدًا", "نسبة", "ممتاز", "نسبة" }));
        QCOMPARE(t.columnCount(), 13);
        QCOMPARE(look.shadedColumns, 3);
        QCOMPARE(look.widths.first(), 27);
        QCOMPARE(look.widths.at(1), 167);
        QCOMPARE(look.widths.at(12), 87);
        QCOMPARE(look.alignments, QList<CellAlign>(13, CellAlign::Centre));
        // Three students in section "أ", one of them without results.
        QCOMPARE(rowTexts(t),
            QList<QStringList>({
                row({ "1", kMaths, "3", "1", "33.33 %", "0", "0 %", "0", "0 %", "0", "0 %", "1",
                    "33.33 %" }),
                row({ "2", kScience, "3", "0", "0 %", "1", "33.33 %", "0", "0 %", "0", "0 %", "1",
                    "33.33 %" }),
                row({ "3", kArabic, "3", "0", "0 %", "0", "0 %", "0", "0 %", "1", "33.33 %", "1",
                    "33.33 %" }),
            }));
        const ChartData chart = result.chart();
        // The chart's grade labels are spelled as the stored grades. One of them differs from its
        // table heading.
        QCOMPARE(chart.columnLabels, QStringList({ "ضعيف", "مقبول", "جيد", "جيد جداً", "ممتاز" }));
        QCOMPARE(chart.rowLabels, classSubjects());
        // Row 2 is Arabic: 1001 has ممتاز and 1002 has جيد جداً, so the counts are 0, 0, 0, 1, 1.
        QCOMPARE(chart.values.at(2), QVector<double>({ 0, 0, 0, 1, 1 }));
        // The title breaks with CRLF; titleOneLine joins the same parts with " - ".
        QCOMPARE(result.title,
            kPeriodLine + QStringLiteral("\r\nمواد الضعف و التفوق في الصف ( ") + kClass
                + QStringLiteral(" ) الفصل ( أ )"));
        QCOMPARE(result.titleOneLine,
            kPeriodLine + QStringLiteral(" - مواد الضعف و التفوق في الصف ( ") + kClass
                + QStringLiteral(" ) الفصل ( أ )"));
    }

    void subjectsAggregate_data()
    {
        QTest::addColumn<QString>("weak");
        QTest::addColumn<QString>("excel");
        QTest::addColumn<QList<QStringList>>("rows");
        // Whole class: five students; the maths grade with a trailing blank counts nowhere.
        QTest::newRow("weak, excellent")
            << QStringLiteral("ضعيف") << QStringLiteral("ممتاز")
            << QList<QStringList> {
                   row({ "1", kMaths, "5", "1", "20 %", "1", "20 %" }),
                   row({ "2", kScience, "5", "1", "20 %", "1", "20 %" }),
                   row({ "3", kArabic, "5", "0", "0 %", "1", "20 %" }),
               };
        // Science weak or pass: 1001 مقبول and 1004 ضعيف make 2 of 5, that is 40 %. Arabic good or
        // better: 1001 ممتاز, 1002 جيد جداً and 1004 جيد make 3 of 5, that is 60 %.
        QTest::newRow("weak and pass, excellent to good")
            << QStringLiteral("ضعيف و مقبول") << QStringLiteral("ممتاز و جيد جداً و جيد")
            << QList<QStringList> {
                   row({ "1", kMaths, "5", "1", "20 %", "2", "40 %" }),
                   row({ "2", kScience, "5", "2", "40 %", "2", "40 %" }),
                   row({ "3", kArabic, "5", "1", "20 %", "3", "60 %" }),
               };
    }
    void subjectsAggregate()
    {
        QFETCH(QString, weak);
        QFETCH(QString, excel);
        QFETCH(QList<QStringList>, rows);
        const auto result = SubjectsAnalysis::run(
            *m_session, { kClass, kEvery, true, levelsOf(weak), levelsOf(excel), classSubjects() });
        QCOMPARE(result.table.headings(),
            QStringList({ "م", "المادة", "عدد الطلاب", "الضعف", "نسبة", "التفوق", "نسبة" }));
        QCOMPARE(rowTexts(result.table), rows);
        const ChartData chart = result.chart();
        QCOMPARE(chart.columnLabels, QStringList({ "الضعف", "التفوق" }));
        // The chart holds the counts, never the percentages.
        for (int r = 0; r < rows.size(); ++r)
            QCOMPARE(chart.values.at(r),
                QVector<double>({ rows.at(r).at(3).toDouble(), rows.at(r).at(5).toDouble() }));
        // The title ends with both level texts exactly as chosen.
        QVERIFY(result.title.endsWith(QStringLiteral(" ) مستوى الضعف ( ") + weak
            + QStringLiteral(" ) و مستوى التفوق ( ") + excel + QStringLiteral(" )")));
    }

    // The weak level is checked before the excellence level; with both lists empty, only the first
    // message appears.
    void subjectsAggregateChecks()
    {
        QCOMPARE(stopMessage([&] {
            SubjectsAnalysis::run(*m_session, { kClass, kEvery, true, {}, {}, {} });
        }),
            QStringLiteral("يرجى تحديد مستوى الضعف"));
        QCOMPARE(stopMessage([&] {
            SubjectsAnalysis::run(*m_session, { kClass, kEvery, true, { Grade::Weak }, {}, {} });
        }),
            QStringLiteral("يرجى تحديد مستوى التفوق"));
    }

    void rankingStoresFields()
    {
        // An earlier section rank that a blank rank in the results must not overwrite.
        m_folder->exec(
            QStringLiteral("UPDATE student SET Order_Section = 7 WHERE id_nom = '1005'"));
        m_folder->exec(
            QStringLiteral("UPDATE student_results SET Order_Section = '' WHERE id_nom = '1005'"));
        Ranking::run(*m_session,
            { kClass, kEvery, QStringLiteral("الترتيب على الصف"), QStringLiteral("الكل") });
        // 1001's grades ضعيف, مقبول and ممتاز give counts 1, 1, 0, 0, 1. The ranks are written as
        // numbers and the counts as text.
        QCOMPARE(studentFields(QStringLiteral("1001")),
            QVariantList({ 3, 2, "1", "1", "0", "0", "1", "جيد" }));
        // The trailing-blank grade is counted in no column.
        QCOMPARE(studentFields(QStringLiteral("1004")),
            QVariantList({ 3, 1, "1", "0", "1", "0", "0", "مقبول" }));
        // 1005's section rank stays 7 because its rank in the results is blank. Its class rank 2
        // is still written.
        QCOMPARE(studentFields(QStringLiteral("1005")),
            QVariantList({ 2, 7, "0", "1", "1", "1", "0", "جيد جداً" }));
        // Without results: nothing written.
        QCOMPARE(studentFields(QStringLiteral("1003")),
            QVariantList({ 0, 0, "", "", "", "", "", QVariant() }));
        // Another class is not touched.
        QCOMPARE(studentFields(QStringLiteral("2001")).at(2), QVariant(""));
        // A second run recounts from zero: the same values, never added up.
        const QVariantList before = studentFields(QStringLiteral("1001"));
        // This second run uses another section and another basis, yet the stored fields come out
        // the same.
        Ranking::run(*m_session,
            { kClass, QStringLiteral("أ"), QStringLiteral("الترتيب على الفصل"),
                QStringLiteral("الكل") });
        QCOMPARE(studentFields(QStringLiteral("1001")), before);
    }

    void rankingListing_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("basis");
        QTest::addColumn<QString>("howMany");
        QTest::addColumn<QStringList>("names");
        const QString byClass = QStringLiteral("الترتيب على الصف");
        const QString bySection = QStringLiteral("الترتيب على الفصل");
        // Khalid has no rank this period: last under "الكل", never within a limit.
        QTest::newRow("class, all")
            << "الكل" << byClass << "الكل"
            << QStringList({ "بدر سالم", "عمر يوسف", "أحمد علي", "سعد ناصر", "خالد فهد" });
        // The limit of three lets in four names, because two students share rank 3.
        QTest::newRow("class, first three, tie at the limit")
            << "الكل" << byClass << "الثلاثة الأوائل"
            << QStringList({ "بدر سالم", "عمر يوسف", "أحمد علي", "سعد ناصر" });
        // Section أ holds 1002 at rank 1 and 1001 at rank 3. Khalid, unranked, is left out.
        QTest::newRow("class, section, first three")
            << "أ" << byClass << "الثلاثة الأوائل" << QStringList({ "بدر سالم", "أحمد علي" });
        // Section ranks are 1002 and 1004 at 1, 1001 and 1005 at 2, so students of the two
        // sections alternate.
        QTest::newRow("section rank, sections interleaved")
            << "الكل" << bySection << "الكل"
            << QStringList({ "بدر سالم", "سعد ناصر", "أحمد علي", "عمر يوسف", "خالد فهد" });
        // A limit of five lists only four names, because Khalid has no rank.
        QTest::newRow("section rank, first five")
            << "الكل" << bySection << "الخمسة الأوائل"
            << QStringList({ "بدر سالم", "سعد ناصر", "أحمد علي", "عمر يوسف" });
        QTest::newRow("unknown basis lists the class in order")
            << "الكل"
            << "غير ذلك"
            << "الكل"
            << QStringList({ "أحمد علي", "بدر سالم", "خالد فهد", "سعد ناصر", "عمر يوسف" });
    }
    void rankingListing()
    {
        QFETCH(QString, section);
        QFETCH(QString, basis);
        QFETCH(QString, howMany);
        QFETCH(QStringList, names);
        const auto result = Ranking::run(*m_session, { kClass, choiceOf(section), basis, howMany });
        QStringList listed;
        for (int i = 0; i < result.table.rowCount(); ++i) {
            // The serial column counts the listed rows from 1, also across tied ranks.
            QCOMPARE(result.table.text(i, 0), QString::number(i + 1));
            listed << result.table.text(i, 1);
        }
        QCOMPARE(listed, names);
    }

    void rankingGrid()
    {
        const auto result = Ranking::run(*m_session,
            { kClass, kEvery, QStringLiteral("الترتيب على الصف"), QStringLiteral("الكل") });
        const ResultTable& t = result.table;
        const TableLook look = lookOf(t, studentListLook);
        QCOMPARE(t.headings(),
            QStringList({ "م", "الاسم", "الصف", "الفصل", "الترتيب على الصف", "الترتيب على الفصل",
                "ضعيف", "مقبول", "جيد", "جيد جداً", "ممتاز", "التقدير العام" }));
        QCOMPARE(look.widths, QList<int>({ 27, 233, 100, 100, 133, 133, 87, 87, 87, 87, 87, 87 }));
        QCOMPARE(look.alignments, QList<CellAlign>({ C, L, C, C, C, C, C, C, C, C, C, C }));
        QCOMPARE(look.shadedColumns, 4);
        // Badr's grades ممتاز, ممتاز and جيد جداً give one جيد جداً and two ممتاز.
        QCOMPARE(rowText(t, 0),
            row({ "1", "بدر سالم", kClass, "أ", "1", "1", "0", "0", "0", "1", "2", "ممتاز" }));
        // The student never ranked shows empty counts.
        QCOMPARE(rowText(t, t.rowCount() - 1),
            row({ "5", "خالد فهد", kClass, "أ", "0", "0", "", "", "", "", "", "" }));
        QCOMPARE(result.title,
            kPeriodLine + QStringLiteral("\r\nطلاب الصف ( ") + kClass
                + QStringLiteral(" ) الفصل ( الكل ) مرتبين حسب ( الترتيب على الصف )"));
    }

    // A name stored over several lines (a spreadsheet cell with Alt+Enter)
    // is listed on one line, so the grid, its reports and the letters read
    // from it show it whole; what is stored stays.
    void namesStoredOverLinesAreListedOnOneLine()
    {
        // The stored name holds CRLF between its words and a trailing LF.
        const QString stored = QStringLiteral("أحمد\r\nعلي\n");
        m_folder->exec(QStringLiteral("UPDATE student SET nam = ? WHERE nam = ?"),
            { stored, QStringLiteral("أحمد علي") });
        // QCOMPARE returns from the test on failure, so the guard restores the plain name for the
        // tests that follow.
        const auto putBack = qScopeGuard([&] {
            m_folder->exec(QStringLiteral("UPDATE student SET nam = ? WHERE nam = ?"),
                { QStringLiteral("أحمد علي"), stored });
        });
        const auto weak = WeakStudents::run(
            *m_session, weakChoice(kScience, QStringLiteral("مقبول"), QStringLiteral("أ")));
        QCOMPARE(weak.table.text(0, 1), QStringLiteral("أحمد علي"));
        const auto ranking = Ranking::run(*m_session,
            { kClass, QStringLiteral("أ"), QStringLiteral("الترتيب على الصف"),
                QStringLiteral("الكل") });
        QStringList names;
        for (int i = 0; i < ranking.table.rowCount(); ++i)
            names << ranking.table.text(i, 1);
        QVERIFY2(names.contains(QStringLiteral("أحمد علي")), qPrintable(names.join(u'|')));
        // The listing changes only what is shown; the database still holds exactly one row with
        // the multi-line name.
        const auto kept
            = m_session->database()
                  .query(QStringLiteral("SELECT count(*) FROM student WHERE nam = ?"), { stored })
                  .rows;
        QCOMPARE(kept.value(0).value(0).toInt(), 1);
    }

    void rankingTitleWithLimit()
    {
        const RankingChoice choice { kClass, QStringLiteral("ب"),
            QStringLiteral("الترتيب على الفصل"), QStringLiteral("العشرة الأوائل") };
        // Ranking::title takes the period line as its first argument. A limit other than "الكل" is
        // put in front of the heading.
        QCOMPARE(Ranking::title(QStringLiteral("P"), choice),
            QStringLiteral("P\r\nالعشرة الأوائل من طلاب الصف ( ") + kClass
                + QStringLiteral(" ) الفصل ( ب ) مرتبين حسب ( الترتيب على الفصل )"));
    }

    void rankingWithoutStudents()
    {
        // Section ج has no students, so the ranking stops with this message instead of returning
        // an empty table.
        QCOMPARE(stopMessage([&] {
            Ranking::run(*m_session,
                { kClass, QStringLiteral("ج"), QStringLiteral("الترتيب على الصف"),
                    QStringLiteral("الكل") });
        }),
            QStringLiteral("لا يوجد طلاب"));
    }
};

// The analyses are run without any window, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestAnalyses)
#include "tst_analyses.moc"
