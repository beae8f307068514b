// The three analyses of a primary school, without the window.

#include "core/analysis/outstanding_students.h"
#include "core/analysis/primary_subjects_analysis.h"
#include "core/analysis/students_by_level.h"
#include "core/common/error.h"
#include "primary_school.h"
#include "support/result_text.h"

#include <QTest>

using namespace analysis;
using namespace testing;
using namespace testing::primary;

namespace {

// Column alignments, short so that a row of them lines up with its columns.
constexpr CellAlign L = CellAlign::Leading;
constexpr CellAlign C = CellAlign::Centre;

// The message an analysis stopped with, or "" when it ran to the end.
template <typename Run> QString stopMessage(Run run)
{
    // Only common::Error is caught; any other exception propagates and fails the test.
    try {
        run();
    } catch (const common::Error& e) {
        return e.message();
    }
    return {};
}

// Lets a row be written as a braced list of strings inside QList initialisers.
QStringList row(std::initializer_list<QString> cells)
{
    return QStringList(cells);
}

// The levels of the level box's choice that reads `text`; none when the box
// offers no such choice.
QStringList levelsOfChoice(const QString& text)
{
    // Compares each choice through its levelsText form and returns the first choice that matches.
    for (const QStringList& levels : StudentsByLevel::choices()) {
        if (levelsText(levels) == text)
            return levels;
    }
    return {};
}

} // namespace

class TestPrimaryAnalyses : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;

    // Builds a level query for kClass over all of its subjects; the section defaults to "الكل",
    // and choiceOf and levelsOf turn the texts into the choice's fields.
    WeakStudentsChoice levelChoice(const QString& subject, const QString& level,
        const QString& section = QStringLiteral("الكل"))
    {
        return { kClass, choiceOf(section), choiceOf(subject), levelsOf(level), classSubjects() };
    }

    // In aggregate mode the weak and excel texts give the two level sets; the per-level tests
    // leave both empty.
    SubjectsChoice subjectsChoice(bool aggregate, const QString& weak = QString(),
        const QString& excel = QString(), const QString& section = QStringLiteral("الكل"))
    {
        return { kClass, choiceOf(section), aggregate, levelsOf(weak), levelsOf(excel),
            classSubjects() };
    }

    // Maps every student id to its stored count_momtaz, so tests can compare what a run wrote with
    // what was there before.
    QMap<QString, QString> storedCounts()
    {
        QMap<QString, QString> counts;
        for (const auto& r : m_session->database()
                                 .query(QStringLiteral("SELECT id_nom, count_momtaz FROM student"))
                                 .rows)
            counts.insert(r.at(0).toString(), r.at(1).toString());
        return counts;
    }

    // Writes the gender setting and reloads the settings, so the next run's title reads the new
    // value.
    void setGender(const QString& gender)
    {
        m_folder->exec(QStringLiteral("UPDATE optionform SET boy_girl = ?"), { gender });
        m_session->reloadSettings();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_folder = std::make_unique<ProgramFolder>();
        buildSchool(*m_folder);
        m_session = m_folder->session();
        QVERIFY(m_session->isLoggedIn());
    }
    // Restores the boys setting and blanks every stored count except student 1003's. Tests expect
    // 1003 to keep a stale value between runs.
    void cleanup()
    {
        setGender(QStringLiteral("بنين"));
        m_folder->exec(
            QStringLiteral("UPDATE student SET count_momtaz = '' WHERE id_nom <> '1003'"));
    }
    void cleanupTestCase()
    {
        // The session is released before the folder it was built from.
        m_session.reset();
        m_folder.reset();
    }

    // ---- students by level ----

    void levelChecksInOrder_data()
    {
        QTest::addColumn<QString>("s_class");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("message");
        // Each row fills one more field than the row before, so the expected message shows the
        // order of the checks: class, section, subject, level, then students.
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "يرجى تحديد الصف";
        QTest::newRow("section") << kClass << ""
                                 << ""
                                 << ""
                                 << "يرجى تحديد الفصل";
        QTest::newRow("subject") << kClass << "الكل"
                                 << ""
                                 << ""
                                 << "يرجى تحديد المادة";
        QTest::newRow("level") << kClass << "الكل"
                               << "الكل"
                               << ""
                               << "يرجى تحديد مستوى الضعف";
        // A class that has no students passes every field check and stops at the last one.
        QTest::newRow("no students") << "الثالث الابتدائي"
                                     << "الكل"
                                     << "الكل" << kNotPassed << "لا يوجد طلاب";
        // Section "ج" of kClass has no students, so the run stops at the same final check.
        QTest::newRow("empty section") << kClass << "ج"
                                       << "الكل" << kNotPassed << "لا يوجد طلاب";
    }
    void levelChecksInOrder()
    {
        QFETCH(QString, s_class);
        QFETCH(QString, section);
        QFETCH(QString, subject);
        QFETCH(QString, level);
        QFETCH(QString, message);
        const WeakStudentsChoice choice { s_class, choiceOf(section), choiceOf(subject),
            levelsOf(level), classSubjects() };
        // Every row expects a message, so the run must stop before it builds a table.
        QCOMPARE(stopMessage([&] { StudentsByLevel::run(*m_session, choice); }), message);
    }

    void levelsOfEachChoice()
    {
        // There are five choices. A combined choice returns its levels in the listed order, while
        // kOutstanding and "ضعيف" are not the text of any choice.
        QCOMPARE(StudentsByLevel::choices().size(), 5);
        QCOMPARE(levelsOfChoice(QStringLiteral("غير مجتاز و متمكن و متقدم")),
            QStringList({ kNotPassed, kCapable, kAdvanced }));
        QCOMPARE(levelsOfChoice(kCapable), QStringList { kCapable });
        QVERIFY(levelsOfChoice(kOutstanding).isEmpty());
        QVERIFY(levelsOfChoice(QStringLiteral("ضعيف")).isEmpty());
    }

    void levelUnionInAllSubjects()
    {
        // Collects each progress report as a (value, maximum) pair.
        QList<std::pair<int, int>> steps;
        const auto result = StudentsByLevel::run(*m_session,
            levelChoice(QStringLiteral("الكل"), QStringLiteral("غير مجتاز و متمكن")),
            [&](int v, int m) {
                steps << std::pair { v, m };
            });
        const ResultTable& t = result.table;
        const TableLook look = lookOf(t, studentListLook);
        QCOMPARE(t.headings(),
            QStringList({ "م", "الاسم", "الصف", "الفصل", kMaths, kScience, kArabic }));
        // The all-subjects layout has four fixed columns, then one column of width 87 for each of
        // the class's three subjects.
        QCOMPARE(look.widths, QList<int>({ 27, 233, 100, 100, 87, 87, 87 }));
        QCOMPARE(look.alignments.at(1), CellAlign::Leading);
        // The first four columns (ordinal, name, class, section) are shaded.
        QCOMPARE(look.shadedColumns, 4);
        // By section, then name; one row holds two levels of the union; the
        // ordinal counts listed students only.
        QCOMPARE(rowTexts(t),
            QList<QStringList>({ row({ "1", "بدر سالم", kClass, "أ", kNotPassed, kCapable, "" }),
                row({ "2", "عمر يوسف", kClass, "ب", "", "", kNotPassed }) }));
        // title is optional; the boys setting from cleanup guarantees that it is present here.
        QCOMPARE(*result.title,
            kPeriodLine
                + "\r\nالطلاب الحاصلين على مستوى ( غير مجتاز و متمكن ) في مادة ( الكل ) في الصف ( "
                + kClass + " ) الفصل ( الكل )");
        // One step per student of the class, back to 0 at the end.
        QCOMPARE(steps.first(), std::pair(0, 6));
        QVERIFY(steps.contains(std::pair(6, 6)));
        QCOMPARE(steps.last(), std::pair(0, 6));
    }

    void levelInOneSubject()
    {
        const auto result = StudentsByLevel::run(
            *m_session, levelChoice(kScience, kCapable, QStringLiteral("أ")));
        // With one subject the layout shows one subject column and one level column, instead of a
        // column for each subject.
        QCOMPARE(result.table.headings(),
            QStringList({ "م", "الاسم", "الصف", "الفصل", "المادة", "المستوى" }));
        QCOMPARE(lookOf(result.table, studentListLook).widths,
            QList<int>({ 27, 233, 100, 100, 133, 100 }));
        QCOMPARE(rowTexts(result.table),
            QList<QStringList> { row({ "1", "بدر سالم", kClass, "أ", kScience, kCapable }) });
        // A level stored with a trailing blank is no match: Saad's maths
        // level reads "متفوق " and he is not listed with those at "متفوق".
        const auto outstanding
            = StudentsByLevel::run(*m_session, levelChoice(kMaths, kOutstanding));
        // The list must not be empty, so the loop below really checks rows.
        QVERIFY(!outstanding.table.isEmpty());
        for (int r = 0; r < outstanding.table.rowCount(); ++r)
            QVERIFY(outstanding.table.text(r, Column::Name) != QStringLiteral("سعد ناصر"));
    }

    void levelTitleByGender_data()
    {
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("heading"); // empty: no title
        QTest::newRow("boys") << "بنين"
                              << "الطلاب الحاصلين على مستوى ( ";
        QTest::newRow("girls") << "بنات"
                               << "الطالبات الحاصلات على مستوى ( ";
        // Any gender other than the two known values gives no title, and the test returns before
        // comparing a title.
        QTest::newRow("other") << "مختلط"
                               << "";
    }
    void levelTitleByGender()
    {
        QFETCH(QString, gender);
        QFETCH(QString, heading);
        // cleanup restores the boys setting after each row of this test.
        setGender(gender);
        const auto result = StudentsByLevel::run(
            *m_session, levelChoice(kArabic, kNotPassed, QStringLiteral("ب")));
        // Section "ب" has exactly one student at kNotPassed in kArabic, for every gender value.
        QCOMPARE(result.table.rows.size(), 1);
        if (heading.isEmpty()) {
            QVERIFY(!result.title);
            return;
        }
        QCOMPARE(*result.title,
            kPeriodLine + "\r\n" + heading + "غير مجتاز ) في مادة ( " + kArabic + " ) في الصف ( "
                + kClass + " ) الفصل ( ب )");
    }

    // ---- subjects per class ----

    void subjectsChecksInOrder_data()
    {
        QTest::addColumn<bool>("aggregate");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("weak");
        QTest::addColumn<QString>("excel");
        QTest::addColumn<QString>("message");
        QTest::newRow("section") << true << ""
                                 << ""
                                 << ""
                                 << "يرجى تحديد الفصل";
        QTest::newRow("weak") << true << "الكل"
                              << ""
                              << ""
                              << "يرجى تحديد مستوى الضعف";
        // Each row stops at the first empty field it meets; in the last row the empty field is the
        // excel level.
        QTest::newRow("excel") << true << "الكل" << kNotPassed << ""
                               << "يرجى تحديد مستوى التفوق";
        // The per-level mode neither needs nor reads the two levels.
        QTest::newRow("per level") << false << "الكل"
                                   << ""
                                   << ""
                                   << "";
        QTest::newRow("no students") << false << "ج"
                                     << ""
                                     << ""
                                     << "لا يوجد طلاب";
    }
    void subjectsChecksInOrder()
    {
        QFETCH(bool, aggregate);
        QFETCH(QString, section);
        QFETCH(QString, weak);
        QFETCH(QString, excel);
        QFETCH(QString, message);
        // Only the per-level row expects an empty message, which means the run finished.
        QCOMPARE(stopMessage([&] {
            PrimarySubjectsAnalysis::run(
                *m_session, subjectsChoice(aggregate, weak, excel, section));
        }),
            message);
    }

    void subjectsPerLevel()
    {
        // Per-level mode takes no level sets and gives a count and a percentage for each of the
        // four levels.
        const auto result = PrimarySubjectsAnalysis::run(*m_session, subjectsChoice(false));
        QCOMPARE(result.table.headings(),
            QStringList({ "م", "المادة", "عدد الطلاب", kNotPassed, "نسبة", kCapable, "نسبة",
                kAdvanced, "نسبة", kOutstanding, "نسبة" }));
        const TableLook look = lookOf(result.table, subjectsLook);
        // Eleven columns; only the first three (ordinal, subject, total) are shaded.
        QCOMPARE(look.widths, QList<int>({ 27, 167, 87, 87, 87, 87, 87, 87, 87, 87, 87 }));
        QCOMPARE(look.shadedColumns, 3);
        // Six students; the one without results counts in the total only, and
        // "متفوق " with a blank nowhere.
        QCOMPARE(rowTexts(result.table),
            QList<QStringList>({ row({ "1", kMaths, "6", "1", "16.67 %", "0", "0 %", "1", "16.67 %",
                                     "2", "33.33 %" }),
                row({ "2", kScience, "6", "0", "0 %", "1", "16.67 %", "0", "0 %", "4", "66.67 %" }),
                row({ "3", kArabic, "6", "1", "16.67 %", "0", "0 %", "0", "0 %", "4",
                    "66.67 %" }) }));
        // The chart takes the counts without the percentages: one row for each subject and one
        // column for each level, in table order.
        const ChartData chart = result.chart();
        QCOMPARE(chart.rowLabels, classSubjects());
        QCOMPARE(
            chart.columnLabels, QStringList({ kNotPassed, kCapable, kAdvanced, kOutstanding }));
        QCOMPARE(chart.values,
            QVector<QVector<double>>({ { 1, 0, 1, 2 }, { 0, 1, 0, 4 }, { 1, 0, 0, 4 } }));
        const QString line = "مواد الضعف و التفوق في الصف ( " + kClass + " ) الفصل ( الكل )";
        // The title joins the period line and the description with "\r\n"; titleOneLine joins the
        // same two parts with " - ".
        QCOMPARE(result.title, kPeriodLine + "\r\n" + line);
        QCOMPARE(result.titleOneLine, kPeriodLine + " - " + line);
    }

    void subjectsAggregateCountsALevelInBoth()
    {
        // "متقدم" lies in both sets: the maths student at that level counts as
        // weak and as excellent.
        const auto result = PrimarySubjectsAnalysis::run(*m_session,
            subjectsChoice(true, QStringLiteral("غير مجتاز و متمكن و متقدم"),
                QStringLiteral("متفوق و متقدم و متمكن")));
        QCOMPARE(result.table.headings(),
            QStringList({ "م", "المادة", "عدد الطلاب", "الضعف", "نسبة", "التفوق", "نسبة" }));
        // Maths counts 1 kNotPassed, 0 kCapable, 1 kAdvanced and 2 kOutstanding. The weak set sums
        // 1+0+1 = 2 (33.33 %), and the excel set sums 2+1+0 = 3, which shows as 50 % of 6.
        QCOMPARE(rowText(result.table, 0), row({ "1", kMaths, "6", "2", "33.33 %", "3", "50 %" }));
        QCOMPARE(result.chart().columnLabels, QStringList({ "الضعف", "التفوق" }));
        QCOMPARE(result.chart().values.first(), QVector<double>({ 2, 3 }));
        QCOMPARE(result.titleOneLine,
            kPeriodLine + " - مواد الضعف و التفوق في الصف ( " + kClass
                + " ) الفصل ( الكل ) مستوى الضعف ( غير مجتاز و متمكن و متقدم ) و مستوى التفوق ( "
                  "متفوق و متقدم و متمكن )");
        // Narrow sets count fewer.
        const auto narrow = PrimarySubjectsAnalysis::run(
            *m_session, subjectsChoice(true, kNotPassed, kOutstanding));
        // With one level in each set, maths counts 1 weak and 2 excellent out of 6.
        QCOMPARE(
            rowText(narrow.table, 0), row({ "1", kMaths, "6", "1", "16.67 %", "2", "33.33 %" }));
    }

    void percentagesOfThirtyTwo()
    {
        // 32 students with 1, 3, 0 and 28 at the four levels of one subject.
        ProgramFolder folder;
        const QString third = QStringLiteral("الثالث الابتدائي");
        for (int i = 0; i < 32; ++i) {
            const QString id = QString::number(3000 + i);
            addStudent(folder, id, QStringLiteral("طالب %1").arg(i), third, QStringLiteral("أ"));
            // Student 0 gets kNotPassed, students 1 to 3 get kCapable, and the other 28 get
            // kOutstanding, giving counts of 1, 3, 0 and 28.
            const QString level = i == 0 ? kNotPassed : i <= 3 ? kCapable : kOutstanding;
            addResults(folder, id, third, { level });
        }
        auto session = folder.session();
        const auto result
            = PrimarySubjectsAnalysis::run(*session, { third, kEvery, false, {}, {}, { kMaths } });
        // The percentages show two decimals at most and no trailing zeros: 1/32 shows 3.12 %, 3/32
        // shows 9.38 % and 28/32 shows 87.5 %.
        QCOMPARE(rowTexts(result.table),
            QList<QStringList> { row(
                { "1", kMaths, "32", "1", "3.12 %", "3", "9.38 %", "0", "0 %", "28", "87.5 %" }) });
    }

    void idsMatchWithoutLatinCase()
    {
        // A student's results stored under his id in other Latin letter case
        // are his in every analysis, as the database matches ids.
        ProgramFolder folder;
        const QString fifth = QStringLiteral("الخامس الابتدائي");
        const QString section = QStringLiteral("أ");
        addStudent(folder, "AB12", QStringLiteral("سامي"), fifth, section);
        addStudent(folder, "1", QStringLiteral("رامي"), fifth, section);
        // The results are stored under the lower-case form of the id the student was added with.
        addResults(folder, "ab12", fifth, { kOutstanding, kNotPassed });
        addResults(folder, "1", fifth, { kOutstanding, kOutstanding });
        auto session = folder.session();
        const QStringList subjects { kMaths, kScience };

        // The student must be outstanding in both subjects, and only the student with numeric id
        // "1" is.
        const auto outstanding = OutstandingStudents::run(*session, { fifth, section, 2 });
        QCOMPARE(rowTexts(outstanding.table),
            QList<QStringList> {
                row({ "1", QStringLiteral("رامي"), fifth, section, "متفوق في جميع المواد" }) });
        QMap<QString, QString> counts;
        for (const auto& r : session->database()
                                 .query(QStringLiteral("SELECT id_nom, count_momtaz FROM student"))
                                 .rows)
            counts.insert(r.at(0).toString(), r.at(1).toString());
        // Each count is written under the id from the student table; AB12 gets 1, from the results
        // stored under "ab12".
        QCOMPARE(counts, (QMap<QString, QString> { { "AB12", "1" }, { "1", "2" } }));

        const auto weak
            = StudentsByLevel::run(*session, { fifth, section, kEvery, { kNotPassed }, subjects });
        QCOMPARE(rowTexts(weak.table),
            QList<QStringList> {
                row({ "1", QStringLiteral("سامي"), fifth, section, "", kNotPassed }) });

        const auto perLevel
            = PrimarySubjectsAnalysis::run(*session, { fifth, section, false, {}, {}, subjects });
        // In maths both students are outstanding. In science AB12 is not passed and the other
        // student is outstanding.
        QCOMPARE(
            perLevel.chart().values, QVector<QVector<double>>({ { 0, 0, 0, 2 }, { 1, 0, 0, 1 } }));
    }

    // ---- outstanding students ----

    void outstandingChecks_data()
    {
        QTest::addColumn<QString>("s_class");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("message");
        QTest::newRow("class") << ""
                               << ""
                               << "يرجى تحديد الصف";
        QTest::newRow("section") << kClass << ""
                                 << "يرجى تحديد الفصل";
        QTest::newRow("no students") << kClass << "ج"
                                     << "لا يوجد طلاب";
    }
    void outstandingChecks()
    {
        QFETCH(QString, s_class);
        QFETCH(QString, section);
        QFETCH(QString, message);
        // A run that is refused must leave every stored count as it was.
        const auto before = storedCounts();
        QCOMPARE(stopMessage([&] {
            OutstandingStudents::run(*m_session, { s_class, choiceOf(section), 3 });
        }),
            message);
        QCOMPARE(storedCounts(), before);
    }

    void outstandingListAndCounts()
    {
        QList<std::pair<int, int>> steps;
        const auto result
            = OutstandingStudents::run(*m_session, { kClass, kEvery, 3 }, [&](int v, int m) {
                  steps << std::pair { v, m };
              });
        QCOMPARE(result.table.headings(),
            QStringList({ "م", "الاسم", "الصف", "الفصل", "المستوى العام" }));
        const TableLook look = lookOf(result.table, studentListLook);
        QCOMPARE(look.widths, QList<int>({ 27, 233, 100, 100, 200 }));
        // Only the name column is aligned to the leading side; all other columns are centred.
        QCOMPARE(look.alignments, QList<CellAlign>({ C, L, C, C, C }));
        QCOMPARE(look.shadedColumns, 4);
        // By name alone, across sections. The student without results holds a
        // stale count of 3 and is not listed.
        QCOMPARE(rowTexts(result.table),
            QList<QStringList>({ row({ "1", "باسل خالد", kClass, "ب", "متفوق في جميع المواد" }),
                row({ "2", "حسن علي", kClass, "أ", "متفوق في جميع المواد" }) }));
        QCOMPARE(result.title,
            kPeriodLine + "\r\nطلاب الصف ( " + kClass
                + " ) الفصل ( الكل ) الحاصلين على مستوى متفوق في جميع المواد");
        // A run rewrites the counts for the class's students: each is the number of subjects at
        // kOutstanding.
        const auto counts = storedCounts();
        QCOMPARE(counts.value("1001"), QStringLiteral("3"));
        QCOMPARE(counts.value("1002"), QStringLiteral("1"));
        QCOMPARE(counts.value("1003"), QStringLiteral("3")); // kept, not counted
        QCOMPARE(counts.value("1004"), QStringLiteral("2")); // "متفوق " does not count
        QCOMPARE(counts.value("1005"), QStringLiteral("1"));
        QCOMPARE(counts.value("1006"), QStringLiteral("3"));
        QCOMPARE(counts.value("2001"), QString()); // another class
        // Counting 0..6, listing 0..2, then back to 0.
        QCOMPARE(steps.first(), std::pair(0, 6));
        QVERIFY(steps.contains(std::pair(6, 6)));
        QVERIFY(steps.contains(std::pair(2, 2)));
        // The final report is 0 against the maximum of the listing phase, 2, and not against the 6
        // students of the counting phase.
        QCOMPARE(steps.last(), std::pair(0, 2));
        // A second run stores the same and lists the same.
        const auto again = OutstandingStudents::run(*m_session, { kClass, kEvery, 3 });
        QCOMPARE(rowTexts(again.table), rowTexts(result.table));
        QCOMPARE(storedCounts(), counts);
    }

    void countsWrittenInOneTransaction()
    {
        // Every count is written inside one transaction, committed at the end.
        QList<bool> inTransaction;
        // Section "أ" has three students; reports with a maximum of 3 and a value above 0 come
        // from its counting loop, so each one samples the transaction state while counts are being
        // written.
        OutstandingStudents::run(*m_session, { kClass, QStringLiteral("أ"), 3 }, [&](int v, int m) {
            if (m == 3 && v > 0)
                inTransaction << m_session->database().inTransaction();
        });
        // Three samples, all true, and no transaction is left open after the run, so the writes
        // were committed.
        QCOMPARE(inTransaction, QList<bool>({ true, true, true }));
        QVERIFY(!m_session->database().inTransaction());
        QCOMPARE(storedCounts().value("1002"), QStringLiteral("1"));
    }

    void staleCountNeverListed_data()
    {
        QTest::addColumn<QString>("section");
        // The subjects value is passed to the run and also written as 1003's stale count.
        QTest::addColumn<int>("subjects");
        QTest::newRow("whole class") << "الكل" << 3;
        QTest::newRow("his section") << "أ" << 3;
        // A class without results: nobody is listed, whatever was stored.
        QTest::newRow("no subjects") << "أ" << -1;
    }
    void staleCountNeverListed()
    {
        QFETCH(QString, section);
        QFETCH(int, subjects);
        // Gives 1003 a stored count equal to the number of subjects asked for, so a list read from
        // stored counts alone would include him.
        m_folder->exec(QStringLiteral("UPDATE student SET count_momtaz = ? WHERE id_nom = '1003'"),
            { QString::number(subjects) });
        const auto result
            = OutstandingStudents::run(*m_session, { kClass, choiceOf(section), subjects });
        for (int r = 0; r < result.table.rowCount(); ++r)
            QVERIFY(result.table.text(r, 1) != QStringLiteral("خالد فهد"));
        // After the run 1003's count still holds the value written before it; the next statement
        // restores '3' for the later tests.
        QCOMPARE(storedCounts().value("1003"), QString::number(subjects));
        m_folder->exec(
            QStringLiteral("UPDATE student SET count_momtaz = '3' WHERE id_nom = '1003'"));
    }

    void oneSectionUsesTheClassSubjects()
    {
        // The other class has one subject: its only student is outstanding
        // in all of them. Asked with this class's three, he is not.
        const QString other = kOtherClass;
        // The third field is the number of subjects a student must be outstanding in; the other
        // class has one subject.
        auto one = OutstandingStudents::run(*m_session, { other, QStringLiteral("أ"), 1 });
        QCOMPARE(one.table.rows.size(), 1);
        QCOMPARE(one.table.text(0, 1), QStringLiteral("فيصل حمد"));
        auto three = OutstandingStudents::run(*m_session, { other, QStringLiteral("أ"), 3 });
        QVERIFY(three.table.rows.isEmpty());
        // An empty result still has the five columns of the outstanding layout.
        QCOMPARE(three.table.columnCount(), 5);
    }
};

// Runs every slot under a QApplication created by QTEST_MAIN.
QTEST_MAIN(TestPrimaryAnalyses)
#include "tst_primary_analyses.moc"
