// The rows the students, teachers and reference-lists windows show: which
// rows each query takes and in what order, the uniqueness tests of a save,
// the identity-number rule of a saved teacher or student, and that a save or
// a delete finds the row as it was read and is one step another program
// cannot split.

#include "core/db/database.h"
#include "core/db/recordset.h"
#include "core/db/row_gone.h"
#include "core/db/schema.h"
#include "core/people/entry_rules.h"
#include "core/people/reference_lists.h"
#include "core/people/students.h"
#include "core/people/teachers.h"

#include "support/write_in_between.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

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

// The four reference lists.
const QStringList kReferenceKinds = { QStringLiteral("جهات التعريف"), QStringLiteral("المخالفات"),
    QStringLiteral("جهات التحويل"), QStringLiteral("السفر") };

const QString kListShownAgain
    = QStringLiteral("\nلعل مستخدماً آخر حذفه، وستعرض القائمة كما هي الآن.");

QString tableOf(const QString& kind)
{
    if (kind == QLatin1String("student"))
        return QStringLiteral("student");
    return kind == QLatin1String("teacher") ? QStringLiteral("teacher")
                                            : QStringLiteral("first_data");
}

QString keyFieldOf(const QString& kind)
{
    return tableOf(kind) == QLatin1String("first_data") ? QStringLiteral("info")
                                                        : QStringLiteral("id_nom");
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

    // Every row of a table with its rowid, in rowid order.
    QStringList stored(const QString& table)
    {
        QStringList rows;
        for (const auto& row :
            m_db.query(QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(table)).rows) {
            QStringList values;
            for (const auto& value : row)
                values << (value.isNull() ? QStringLiteral("<null>") : value.toString());
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }

    int rowsHolding(const QString& table, const QString& field, const QString& value)
    {
        return m_db
            .query(
                QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(table, field), { value })
            .rows.first()
            .first()
            .toInt();
    }

    // Another program's connection to the same file.
    void openOther(db::Database& other) { other.open(m_db.path(), QStringLiteral("k")); }

    // Opens `rows` on the rows the window of `kind` shows (a student of
    // "الأول" "أ", a teacher, an entry of the list `kind`), `rowsOn` being
    // the connection.
    static void openEditorRows(db::Recordset& rows, db::Database& rowsOn, const QString& kind)
    {
        if (kind == QLatin1String("student"))
            people::openStudentsOfSection(
                rows, rowsOn, QStringLiteral("الأول"), QStringLiteral("أ"));
        else if (kind == QLatin1String("teacher"))
            people::openTeachers(rows, rowsOn);
        else
            people::openReferenceList(rows, rowsOn, kind);
    }

    // Saves through the logic of `kind`, as its window does: a new row with
    // the key `key` when `keyBeforeEdit` is empty, else the current row of
    // `rows`, whose key it was.
    static void save(db::Database& database, const db::Recordset& rows, const QString& kind,
        const QString& key, const std::optional<QString>& keyBeforeEdit)
    {
        if (kind == QLatin1String("student"))
            people::saveStudent(database, rows,
                { key, QStringLiteral("نايف"), QStringLiteral("سعودي"), {}, {}, {}, {}, {},
                    QStringLiteral("الأول"), QStringLiteral("أ") },
                keyBeforeEdit);
        else if (kind == QLatin1String("teacher"))
            people::saveTeacher(database, rows, { key, QStringLiteral("جاسم") }, keyBeforeEdit);
        else
            people::saveReferenceEntry(database, rows, kind, key, keyBeforeEdit);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db.open(m_dir.filePath(QStringLiteral("people.db")), QStringLiteral("k"),
            db::Database::Opening::CreatingIfMissing);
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

    // The rows are the table's own: a save or a delete finds the current
    // row again in its table by its rowid.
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

    // A row another program deleted (or changed the key of) between the
    // window's reading it and the user's Save or Delete: the step is refused
    // with its message, writes nothing, and does not make the row again, for
    // every editor. A row added meanwhile takes the rowid of a deleted
    // student or teacher, who have no key column: the step must not reach
    // it. A row still stored as read is saved or deleted.
    void changeOfARowGoneMeanwhile_data()
    {
        QTest::addColumn<QString>("kind"); // "student", "teacher" or a reference list
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("between"); // "nothing", "deleted", "replaced", "rekeyed"
        QTest::addColumn<QString>("message"); // empty when the step is stored

        struct Editor
        {
            QString kind;
            QString editGone;
            QString deleteGone;
        };
        QList<Editor> editors {
            { QStringLiteral("student"),
                QStringLiteral("لم يعد هذا الطالب موجوداً، فلم يحفظ التعديل."),
                QStringLiteral("لم يعد هذا الطالب موجوداً، فلم يحذف شيء.") },
            { QStringLiteral("teacher"),
                QStringLiteral("لم يعد هذا المعلم موجوداً، فلم يحفظ التعديل."),
                QStringLiteral("لم يعد هذا المعلم موجوداً، فلم يحذف شيء.") },
        };
        for (const QString& list : kReferenceKinds)
            editors.append({ list, QStringLiteral("لم يعد هذا العنصر موجوداً، فلم يحفظ التعديل."),
                QStringLiteral("لم يعد هذا العنصر موجوداً، فلم يحذف شيء.") });
        for (const auto& editor : editors) {
            for (const bool deleting : { false, true }) {
                const QString gone
                    = (deleting ? editor.deleteGone : editor.editGone) + kListShownAgain;
                const char* step = deleting ? "delete" : "edit";
                QTest::addRow("%s, %s, still stored", qPrintable(editor.kind), step)
                    << editor.kind << deleting << "nothing" << QString();
                QTest::addRow("%s, %s, deleted", qPrintable(editor.kind), step)
                    << editor.kind << deleting << "deleted" << gone;
                QTest::addRow("%s, %s, deleted and another added", qPrintable(editor.kind), step)
                    << editor.kind << deleting << "replaced" << gone;
                QTest::addRow("%s, %s, its key changed", qPrintable(editor.kind), step)
                    << editor.kind << deleting << "rekeyed" << gone;
            }
        }
    }

    void changeOfARowGoneMeanwhile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, deleting);
        QFETCH(QString, between);
        QFETCH(QString, message);
        const QString table = tableOf(kind);
        const QString keyField = keyFieldOf(kind);
        const bool person = table != QLatin1String("first_data");
        // The row the user works on is the last one added, so that a row
        // added after its delete takes its rowid.
        const QString key = person ? QStringLiteral("1000000020") : QStringLiteral("جدة");
        const QString otherKey = person ? QStringLiteral("1000000021") : QStringLiteral("أبها");
        const QString typedKey = person ? QStringLiteral("1000000022") : QStringLiteral("مكة");
        if (kind == QLatin1String("student")) {
            addStudent(key, QStringLiteral("ياسر"), QStringLiteral("الأول"), QStringLiteral("أ"));
        } else if (kind == QLatin1String("teacher")) {
            m_db.exec("INSERT INTO teacher (id_nom, nam) VALUES ('2000000001', 'سالم')");
            m_db.exec("INSERT INTO teacher (id_nom, nam) VALUES (?, 'ياسر')", { key });
        } else {
            m_db.exec("INSERT INTO first_data (kind_data, info) VALUES (?, 'تبوك')", { kind });
            m_db.exec("INSERT INTO first_data (kind_data, info) VALUES (?, ?)", { kind, key });
        }
        db::Recordset rows;
        openEditorRows(rows, m_db, kind);
        for (rows.moveFirst(); rows.text(keyField) != key; rows.moveNext()) { }
        const qint64 rowid = rows.rowId();

        {
            db::Database other;
            openOther(other);
            const QString where = QStringLiteral(" WHERE %1 = ?").arg(keyField);
            if (between == QLatin1String("rekeyed")) {
                other.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, keyField) + where,
                    { otherKey, key });
            } else if (between != QLatin1String("nothing")) {
                other.exec(QStringLiteral("DELETE FROM %1").arg(table) + where, { key });
                if (between == QLatin1String("replaced")) {
                    if (kind == QLatin1String("student"))
                        other.exec("INSERT INTO student (id_nom, nam, s_class, s_section) "
                                   "VALUES (?, 'سالم', 'الأول', 'أ')",
                            { otherKey });
                    else if (kind == QLatin1String("teacher"))
                        other.exec(
                            "INSERT INTO teacher (id_nom, nam) VALUES (?, 'سالم')", { otherKey });
                    else
                        other.exec("INSERT INTO first_data (kind_data, info) VALUES (?, ?)",
                            { kind, otherKey });
                }
            }
        }
        if (between == QLatin1String("replaced") && person)
            QCOMPARE(m_db.query(QStringLiteral("SELECT rowid FROM %1 WHERE id_nom = ?").arg(table),
                             { otherKey })
                         .rows.first()
                         .first()
                         .toLongLong(),
                rowid);
        const QStringList before = stored(table);

        QString refusal;
        try {
            if (deleting) {
                if (kind == QLatin1String("student"))
                    people::deleteStudent(m_db, rows);
                else if (kind == QLatin1String("teacher"))
                    people::deleteTeacher(m_db, rows);
                else
                    people::deleteReferenceEntry(m_db, rows);
            } else {
                save(m_db, rows, kind, typedKey, key);
            }
        } catch (const db::RowGone& e) {
            refusal = e.message();
        }
        QCOMPARE(refusal, message);
        QVERIFY(!m_db.inTransaction());
        if (!message.isEmpty()) {
            QCOMPARE(stored(table), before);
            QCOMPARE(rowsHolding(table, keyField, typedKey), 0);
            return;
        }
        QCOMPARE(rowsHolding(table, keyField, key), 0);
        QCOMPARE(rowsHolding(table, keyField, typedKey), deleting ? 0 : 1);
        QCOMPARE(stored(table).size(), before.size() - (deleting ? 1 : 0));
    }

    // Another program stores the same identity number (or list entry) while
    // a save is between its test and its write: the save holds the write
    // lock from its test on, so the other program's save waits for it (here
    // it gives up at once, as the database is busy) and, tried again, is
    // refused. Never do two rows hold the number.
    void takenKeyCannotSlipInBetweenTestAndWrite_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("editing"); // the first save changes a stored row's key
        QTest::addColumn<QString>("taken"); // the other save's refusal at its second try
        const QString key = QStringLiteral("1000000030");
        QTest::newRow("a new student")
            << "student" << false
            << QStringLiteral("رقم الهوية :") + key + QStringLiteral(" موجود من قبل");
        QTest::newRow("a student's number changed")
            << "student" << true << QStringLiteral("رقم الهوية :") + key + " موجود من قبل";
        QTest::newRow("a new teacher")
            << "teacher" << false << QStringLiteral("رقم الهوية :") + key + " موجود من قبل";
        QTest::newRow("a teacher's number changed")
            << "teacher" << true << QStringLiteral("رقم الهوية :") + key + " موجود من قبل";
        for (const QString& list : kReferenceKinds)
            QTest::addRow("a new entry of %s", qPrintable(list))
                << list << false << list + QStringLiteral(" : جدة موجودة من قبل");
    }

    void takenKeyCannotSlipInBetweenTestAndWrite()
    {
        QFETCH(QString, kind);
        QFETCH(bool, editing);
        QFETCH(QString, taken);
        const QString table = tableOf(kind);
        const QString keyField = keyFieldOf(kind);
        const QString key = table == QLatin1String("first_data") ? QStringLiteral("جدة")
                                                                 : QStringLiteral("1000000030");
        if (kind == QLatin1String("teacher"))
            m_db.exec("INSERT INTO teacher (id_nom, nam) VALUES ('2000000001', 'سالم')");

        // The other program gives up soon rather than wait for the save.
        const int savedTimeout = db::Database::busyTimeoutMs();
        db::Database::setBusyTimeoutMs(100);
        const auto restore = qScopeGuard([&] { db::Database::setBusyTimeoutMs(savedTimeout); });
        db::Database other;
        openOther(other);
        db::Recordset otherRows;
        openEditorRows(otherRows, other, kind);
        const auto otherSave = [&] { save(other, otherRows, kind, key, std::nullopt); };

        db::Recordset rows;
        openEditorRows(rows, m_db, kind);
        std::optional<QString> keyBeforeEdit;
        if (editing) {
            rows.moveLast();
            keyBeforeEdit = rows.text(keyField);
        }
        {
            testing::WriteInBetween between(m_db, table.toLatin1(), otherSave);
            save(m_db, rows, kind, key, keyBeforeEdit);
            QVERIFY(between.tried());
            QVERIFY2(!between.wrote(), "the other save got in between the test and the write");
            QCOMPARE(between.failure(), db::failureMessage(db::DbFailure::Busy));
        }
        QVERIFY(!m_db.inTransaction());
        QVERIFY(!other.inTransaction());
        QCOMPARE(rowsHolding(table, keyField, key), 1);

        // Tried again, the other save finds the number taken.
        QString refusal;
        try {
            otherSave();
        } catch (const people::EntryRefused& e) {
            refusal = e.message();
        }
        QCOMPARE(refusal, taken);
        QCOMPARE(rowsHolding(table, keyField, key), 1);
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
