// The lists of the windows that pick students by class and section: which
// rows each takes and in what order.

#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/db/student_lists.h"

#include <QTemporaryDir>
#include <QTest>

// Fixture for the list queries: one database in a temporary folder, filled once by initTestCase
// and then read by every data row of lists(), so no row may change it.
class TestStudentLists : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    db::Database m_db;

private Q_SLOTS:
    void initTestCase()
    {
        // The database file is created inside m_dir, which is removed with the test object.
        m_db.open(m_dir.filePath(QStringLiteral("lists.db")), QStringLiteral("k"),
            db::Database::Opening::CreatingIfMissing);
        // The tables must exist before the inserts below, which name student and student_results
        // columns.
        db::schema::createTables(m_db);
        // In the code points' order "أحمد" (U+0623) comes before "ابراهيم"
        // (U+0627); an Arabic reader puts the alef forms together and lets
        // the next letter decide.
        const QList<QVariantList> students {
            { "1", "محمد", "الثاني", "أ" },
            { "2", "أحمد", "الأول", "ب" },
            { "3", "ابراهيم", "الأول", "ب" },
            { "4", QVariant(), "الأول", "ب" },
            { "5", "خالد", "الأول", "أ" },
            { "6", "سعد", QVariant(), QVariant() },
            { "7", "فهد", "الأول", QVariant() },
        };
        // A QVariant() value is stored as NULL: student 4 has no name, 6 no class and 7 no
        // section. These are the "missing" entries the lists must leave out or show empty.
        for (const auto& s : students)
            m_db.exec(
                "INSERT INTO student (id_nom, nam, s_class, s_section) VALUES (?, ?, ?, ?)", s);
        // The first subject is inserted twice, so the subjects list must give it once; student 2's
        // NULL subject must not appear.
        for (const char* subject : { "الرياضيات", "العلوم", "اللغة الإنجليزية", "الرياضيات" })
            m_db.exec("INSERT INTO student_results (id_nom, subject_nam) VALUES ('1', ?)",
                { QString::fromUtf8(subject) });
        m_db.exec("INSERT INTO student_results (id_nom, subject_nam) VALUES ('2', NULL)");
    }

    void lists_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("classes, without the missing one")
            << "classes" << QStringList { "الأول", "الثاني" };
        QTest::newRow("sections of a class, without the missing one")
            << "sections" << QStringList { "أ", "ب" };
        // Class الأول, section ب holds students 2, 3 and 4. Student 4's NULL name comes first as
        // an empty string, ahead of both alef names.
        QTest::newRow("names of a section, a missing one empty")
            << "names" << QStringList { "", "ابراهيم", "أحمد" };
        QTest::newRow("subjects of the results, once each")
            << "subjects" << QStringList { "الرياضيات", "العلوم", "اللغة الإنجليزية" };
    }

    void lists()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, expected);
        // The class shared by the sections and names queries.
        const QString first = QStringLiteral("الأول");
        QStringList listed;
        if (list == "classes")
            listed = db::studentClasses(m_db);
        else if (list == "sections")
            listed = db::studentSections(m_db, first);
        else if (list == "names")
            listed = db::studentNames(m_db, first, QStringLiteral("ب"));
        else
            listed = db::resultSubjects(m_db);
        QCOMPARE(listed, expected);
    }
};

QTEST_GUILESS_MAIN(TestStudentLists)
#include "tst_student_lists.moc"
