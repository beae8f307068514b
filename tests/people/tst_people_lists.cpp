// What the letter windows list, read as values: the students of a section
// in the Arabic order of their names, without the rows a letter could not
// find again, and the entries of a reference list in either order.

#include "core/people/reference_lists.h"
#include "core/people/students.h"
#include "support/program_folder.h"

#include <QTest>

// Tests two list queries as plain values, each test run once per row of its _data table:
// people::sectionStudents on student rows and people::referenceEntries on first_data rows.
class TestPeopleLists : public QObject
{
    Q_OBJECT

private slots:
    void sectionStudents_data();
    void sectionStudents();
    void referenceEntries_data();
    void referenceEntries();
};

void TestPeopleLists::sectionStudents_data()
{
    QTest::addColumn<QString>("studentClass");
    QTest::addColumn<QString>("nationality"); // empty: every nationality
    QTest::addColumn<QStringList>("listed"); // "name/id"
    // Of the nine rows inserted in the test, only these five are in section أ of Grade 7 with both
    // an id and a name. The row without a nationality is kept because no nationality is asked for,
    // and the quoted name comes back whole.
    QTest::newRow("every student of the section, by name")
        << "Grade 7" << QString()
        << QStringList { "أحمد/3", "إياد/5", "بدر/1", "ثامر/4", "جمال 'الصغير'/6" };
    // GRADE 7 still finds the Grade 7 rows, so the expected list matches the first row's.
    QTest::newRow("the class compared without Latin case")
        << "GRADE 7" << QString()
        << QStringList { "أحمد/3", "إياد/5", "بدر/1", "ثامر/4", "جمال 'الصغير'/6" };
    // With السعودية asked for, the rows without an id or a name still drop out, and جمال, stored
    // without a nationality, does not match. Two are left.
    QTest::newRow("one nationality") << "Grade 7"
                                     << "السعودية" << QStringList { "أحمد/3", "ثامر/4" };
}

void TestPeopleLists::sectionStudents()
{
    QFETCH(QString, studentClass);
    QFETCH(QString, nationality);
    QFETCH(QStringList, listed);
    testing::ProgramFolder folder;
    // Inserted out of name order, so the expected order can only come from the query.
    const QList<QVariantList> rows {
        { "1", "بدر", "Grade 7", "أ", "اليمن" },
        { "2", "سعد", "Grade 7", "ب", "السعودية" }, // another section
        { "3", "أحمد", "Grade 7", "أ", "السعودية" },
        { QVariant(), "خالد", "Grade 7", "أ", "السعودية" }, // no id: not found again
        { "4", "ثامر", "Grade 7", "أ", "السعودية" },
        { "7", QVariant(), "Grade 7", "أ", "السعودية" }, // no name
        { "5", "إياد", "Grade 7", "أ", "مصر" },
        { "6", "جمال 'الصغير'", "Grade 7", "أ", QVariant() },
        { "8", "زياد", "Grade 8", "أ", "السعودية" }, // another class
    };
    for (const QVariantList& row : rows)
        folder.exec(QStringLiteral("INSERT INTO student (id_nom, nam, s_class, s_section, "
                                   "nationality) VALUES (?, ?, ?, ?, ?)"),
            row);
    auto session = folder.session();
    // An empty nationality column stands for std::nullopt, which means no filter. The section is
    // always أ.
    const auto students
        = people::sectionStudents(session->database(), studentClass, QStringLiteral("أ"),
            nationality.isEmpty() ? std::nullopt : std::optional<QString>(nationality));
    // Name and id are joined as in the data's listed column, so one comparison checks names, ids
    // and their order.
    QStringList shown;
    for (const people::ListedStudent& student : students)
        shown << student.name + QLatin1Char('/') + student.id;
    QCOMPARE(shown, listed);
}

void TestPeopleLists::referenceEntries_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("entries");
    // The list's entries in insertion order. The empty text, the null and the السفر row are not
    // among them.
    QTest::newRow("as entered") << int(people::EntryOrder::AsEntered)
                                << QStringList { "مستشفى الملك فهد", "جدة", "أبها" };
    QTest::newRow("by text") << int(people::EntryOrder::ByText)
                             << QStringList { "أبها", "جدة", "مستشفى الملك فهد" };
}

void TestPeopleLists::referenceEntries()
{
    QFETCH(int, order);
    QFETCH(QStringList, entries);
    testing::ProgramFolder folder;
    const QList<QVariantList> rows {
        { "جهات التحويل", "مستشفى الملك فهد" },
        { "جهات التحويل", "" },
        { "السفر", "الرياض" },
        { "جهات التحويل", QVariant() },
        { "جهات التحويل", "جدة" },
        { "جهات التحويل", "أبها" },
    };
    for (const QVariantList& row : rows)
        folder.exec(QStringLiteral("INSERT INTO first_data (kind_data, info) VALUES (?, ?)"), row);
    auto session = folder.session();
    QCOMPARE(people::referenceEntries(
                 session->database(), QStringLiteral("جهات التحويل"), people::EntryOrder(order)),
        entries);
}

// Runs with a QCoreApplication, as no widget is made.
QTEST_GUILESS_MAIN(TestPeopleLists)
#include "tst_people_lists.moc"
