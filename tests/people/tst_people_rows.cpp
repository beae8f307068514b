// The rows the students, teachers and reference-lists windows show: which
// rows each query takes and in what order, the uniqueness tests of a save
// and the identity-number rule of a saved teacher or student.

#include "core/db/database.h"
#include "core/db/recordset.h"
#include "core/db/schema.h"
#include "core/people/entry_rules.h"
#include "core/people/reference_lists.h"
#include "core/people/students.h"
#include "core/people/teachers.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList column(db::Recordset& rows, const QString& field)
{
    QStringList values;
    for (int row = 1; row <= rows.recordCount(); ++row) {
        rows.setAbsolutePosition(row);
        values << rows.text(field);
    }
    return values;
}

// Latin letter case aside: which of two spellings a distinct list keeps is the
// database's choice.
QStringList lower(QStringList texts)
{
    for (QString& text : texts)
        text = text.toLower();
    return texts;
}

} // namespace

class TestPeopleRows : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    db::Database m_db;

    void addStudent(const QString& id, const QString& name, const QVariant& studentClass,
        const QVariant& section)
    {
        m_db.exec(QStringLiteral("INSERT INTO student (id_nom, nam, s_class, s_section) "
                                 "VALUES (?, ?, ?, ?)"),
            { id, name, studentClass, section });
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db.open(m_dir.filePath(QStringLiteral("people.db")), QStringLiteral("k"), true);
        db::schema::createTables(m_db);
    }

    void init()
    {
        for (const char* table : { "student", "teacher", "first_data" })
            m_db.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        // In the code points' order "أحمد" (U+0623) comes before "ابراهيم"
        // (U+0627); an Arabic reader puts the alef forms together and lets
        // the next letter decide.
        addStudent("1000000001", "محمد", "الأول", "أ");
        addStudent("1000000002", "أحمد", "الأول", "أ");
        addStudent("1000000003", "ابراهيم", "الأول", "أ");
        addStudent("1000000004", "خالد", "الأول", "ب");
        addStudent("1000000005", "سعد", "الثاني", "أ");
        // Imported without a class or section: no value, or empty text.
        addStudent("1000000006", "فهد", QVariant(), QVariant());
        addStudent("1000000007", "بدر", "", "");
        addStudent("1000000008", "Omar", "first", "a");
        addStudent("1000000009", "ali", "FIRST", "A");
    }

    void classAndSectionLists_data()
    {
        QTest::addColumn<bool>("sections");
        QTest::addColumn<QString>("studentClass");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("classes") << false << QString()
                                 << QStringList { "", "الأول", "الثاني", "first" };
        QTest::newRow("sections of a class") << true << "الأول" << QStringList { "أ", "ب" };
        QTest::newRow("no value and empty text are one class") << true << "" << QStringList { "" };
        QTest::newRow("Latin case aside") << true << "First" << QStringList { "a" };
        QTest::newRow("a class nobody is in") << true << "الثالث" << QStringList {};
    }

    void classAndSectionLists()
    {
        QFETCH(bool, sections);
        QFETCH(QString, studentClass);
        QFETCH(QStringList, expected);
        const QStringList listed = sections ? people::sectionsIncludingEmpty(m_db, studentClass)
                                            : people::classesIncludingEmpty(m_db);
        QCOMPARE(lower(listed), lower(expected));
    }

    void studentsOfSection_data()
    {
        QTest::addColumn<QString>("studentClass");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("Arabic order of name") << "الأول"
                                              << "أ" << QStringList { "ابراهيم", "أحمد", "محمد" };
        QTest::newRow("the empty class and section") << ""
                                                     << "" << QStringList { "بدر", "فهد" };
        QTest::newRow("Latin case aside") << "First"
                                          << "A" << QStringList { "ali", "Omar" };
        QTest::newRow("another section") << "الأول"
                                         << "ب" << QStringList { "خالد" };
        QTest::newRow("nobody") << "الثاني"
                                << "ب" << QStringList {};
    }

    void studentsOfSection()
    {
        QFETCH(QString, studentClass);
        QFETCH(QString, section);
        QFETCH(QStringList, names);
        db::Recordset rows;
        people::openStudentsOfSection(rows, m_db, studentClass, section);
        QCOMPARE(column(rows, QStringLiteral("nam")), names);
    }

    // The window edits the rows it is given in place.
    void studentsOfSectionCanBeWritten()
    {
        db::Recordset rows;
        people::openStudentsOfSection(rows, m_db, "الأول", "ب");
        rows.setValue(QStringLiteral("nam"), QStringLiteral("خالد سعد"));
        rows.update();
        QCOMPARE(m_db.query("SELECT nam FROM student WHERE id_nom = '1000000004'")
                     .rows.first()
                     .first()
                     .toString(),
            QStringLiteral("خالد سعد"));
    }

    void identityTaken_data()
    {
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("taken");
        QTest::newRow("student of another class") << false << "1000000005" << true;
        QTest::newRow("student without a class") << false << "1000000006" << true;
        QTest::newRow("free student number") << false << "1000000010" << false;
        QTest::newRow("a student's number is free for a teacher") << true << "1000000001" << false;
        QTest::newRow("teacher") << true << "2000000001" << true;
    }

    void identityTaken()
    {
        QFETCH(bool, teacher);
        QFETCH(QString, id);
        QFETCH(bool, taken);
        m_db.exec("INSERT INTO teacher (id_nom, nam) VALUES ('2000000001', 'سالم')");
        QCOMPARE(teacher ? people::teacherIdentityTaken(m_db, id)
                         : people::studentIdentityTaken(m_db, id),
            taken);
    }

    // A teacher or a student is saved only with an identity number of ten
    // digits, whatever text reaches the logic (pasted, set, imported); the
    // refusal names the identity box and writes nothing. The rule comes
    // before the uniqueness test.
    void identityNumberRule_data()
    {
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("saved");
        const struct
        {
            const char* name;
            QString id;
            bool saved;
        } cases[] = {
            { "ten digits", QStringLiteral("1234567890"), true },
            { "quotes and OR", QStringLiteral("' OR ''='A"), false },
            { "nine digits", QStringLiteral("123456789"), false },
            { "eleven digits", QStringLiteral("12345678901"), false },
            { "letters among digits", QStringLiteral("12345abc90"), false },
            { "a blank among digits", QStringLiteral("12345 7890"), false },
            { "Arabic-Indic digits", QStringLiteral("١٢٣٤٥٦٧٨٩٠"), false },
            { "empty", QString(), false },
            // Already stored by an earlier fault: refused as a number, not as taken.
            { "stored before", QStringLiteral("' OR 1=1--"), false },
        };
        for (const bool teacher : { true, false }) {
            for (const auto& c : cases)
                QTest::addRow("%s, %s", teacher ? "teacher" : "student", c.name)
                    << teacher << c.id << c.saved;
        }
    }

    void identityNumberRule()
    {
        QFETCH(bool, teacher);
        QFETCH(QString, id);
        QFETCH(bool, saved);
        const QString table = teacher ? QStringLiteral("teacher") : QStringLiteral("student");
        const QString storedBefore = QStringLiteral("' OR 1=1--");
        if (teacher)
            m_db.exec("INSERT INTO teacher (id_nom, nam) VALUES (?, ?)",
                { storedBefore, QStringLiteral("قديم") });
        else
            addStudent(
                storedBefore, QStringLiteral("قديم"), QStringLiteral("الأول"), QStringLiteral("أ"));
        const QString ids = QStringLiteral("SELECT id_nom FROM %1 ORDER BY rowid").arg(table);
        const auto idsNow = [&] {
            QStringList values;
            for (const auto& row : m_db.query(ids).rows)
                values << row.at(0).toString();
            return values;
        };
        const QStringList before = idsNow();
        db::Recordset rows;
        try {
            if (teacher) {
                people::openTeachers(rows, m_db);
                people::saveTeacher(m_db, rows, { id, QStringLiteral("جاسم") }, std::nullopt);
            } else {
                people::openStudentsOfSection(
                    rows, m_db, QStringLiteral("الأول"), QStringLiteral("أ"));
                people::saveStudent(m_db, rows,
                    { id, QStringLiteral("نايف"), QStringLiteral("سعودي"), {}, {}, {}, {}, {},
                        QStringLiteral("الأول"), QStringLiteral("أ") },
                    std::nullopt);
            }
            QVERIFY2(saved, "an identity number that is not ten digits was saved");
        } catch (const people::EntryRefused& e) {
            QVERIFY2(!saved, qPrintable(e.message()));
            QCOMPARE(e.message(), QStringLiteral("تحقق من كتابة رقم الهوية"));
            QCOMPARE(e.field(), QStringLiteral("id_nom"));
        }
        QCOMPARE(idsNow(), saved ? before + QStringList { id } : before);
    }

    void hasStudents()
    {
        QVERIFY(people::hasStudents(m_db));
        m_db.exec("DELETE FROM student");
        QVERIFY(!people::hasStudents(m_db));
    }

    void teachersInArabicOrder()
    {
        for (const char* name : { "يوسف", "أحمد", "ابراهيم", "Zaid" })
            m_db.exec(
                "INSERT INTO teacher (id_nom, nam) VALUES ('1', ?)", { QString::fromUtf8(name) });
        db::Recordset rows;
        people::openTeachers(rows, m_db);
        QCOMPARE(column(rows, QStringLiteral("nam")),
            (QStringList { "ابراهيم", "أحمد", "يوسف", "Zaid" }));
    }

    void referenceListInEntryOrder()
    {
        const QString travel = QStringLiteral("السفر");
        const QString violations = QStringLiteral("المخالفات");
        m_db.exec("INSERT INTO first_data (kind_data, info) VALUES (?, ?)", { travel, "جدة" });
        m_db.exec("INSERT INTO first_data (kind_data, info) VALUES (?, ?)", { violations, "تأخر" });
        m_db.exec("INSERT INTO first_data (kind_data, info) VALUES (?, ?)", { travel, "أبها" });
        db::Recordset rows;
        people::openReferenceList(rows, m_db, travel);
        QCOMPARE(column(rows, QStringLiteral("info")), (QStringList { "جدة", "أبها" }));
        // An entry is taken only in its own list.
        QVERIFY(people::referenceEntryTaken(m_db, travel, "أبها"));
        QVERIFY(!people::referenceEntryTaken(m_db, violations, "أبها"));
        QVERIFY(!people::referenceEntryTaken(m_db, travel, "تأخر"));
    }
};

QTEST_GUILESS_MAIN(TestPeopleRows)
#include "tst_people_rows.moc"
