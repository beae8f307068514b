// The imports of period results (primary and intermediate-secondary), the
// period lock the two windows share and the deletion of a period, driven
// through the windows.

#include "core/common/bidi.h"
#include "gui/import/intermediate_results_import_window.h"
#include "gui/import/primary_results_import_window.h"

#include "core/import/results_import.h"
#include "core/platform/sheet/workbook.h"
#include "gui/app/application.h"
#include "gui/app/main_window.h"
#include "gui/ui/file_chooser.h"
#include "gui/ui/message.h"
#include "gui/ui/progress_scope.h"
#include "gui/ui/progress_window.h"
#include "import/workbook_writer.h"
#include "support/find_part.h"
#include "support/lock_holder.h"
#include "support/program_folder.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <optional>

using testing::SheetCells;
using Layout = imports::ResultsLayout;
using End = imports::ResultsImportEnd;

namespace {

const QString kPrimaryClass = QStringLiteral("الثالث الابتدائي");
const QString kAhmad = QStringLiteral("أحمد علي سعد الحربي");
const QString kSalem = QStringLiteral("سالم محمد فهد العنزي"); // two students carry it
const QString kWrongCode = QStringLiteral("ربما كتبت رمز خطأ");
const QString kFirstPrimaryPeriod = QStringLiteral("الفترة الأولى");

// Builds the message the import shows once the document is read and before anything is written.
// The tests compare it as the first text in the hook, and in importReportsItsCourse it sits
// between the last reading step and the first storing step.
QString announce(const QString& period)
{
    return QStringLiteral("سوف يتم إضافة النتائج التي تم اختيارها للفترة : ") + period;
}

// Builds the closing success message. The first number counts the notices in the document and the
// second the students who got results. For example, done(4, 1) is what the primary document gives:
// four sheets, of which only Ahmad's first notice stores anything.
QString done(int sheets, int students)
{
    return QStringLiteral("تم الاستيراد بنجاح\r\n عدد النتائج في المستند : %1\r\nتم استيراد : %2")
        .arg(sheets)
        .arg(students);
}

// One primary notice as a sheet: the student's name in W12, the class in AA17 and the section in
// AA22. The subject and level pairs follow, each as an address and a value.
SheetCells primaryNotice(
    const QString& name, const QString& section, const QList<QPair<QString, QVariant>>& subjects)
{
    // Every primary notice carries kPrimaryClass, so matching a notice to a student turns on the
    // name and the section written here.
    SheetCells sheet;
    sheet.cells << qMakePair(QStringLiteral("W12"), QVariant(name))
                << qMakePair(QStringLiteral("AA17"), QVariant(kPrimaryClass))
                << qMakePair(QStringLiteral("AA22"), QVariant(section));
    // The subject pairs are appended after the three student cells. Their order on the sheet does
    // not matter to the reader, which looks cells up by address.
    sheet.cells << subjects;
    return sheet;
}

// Four notices: Ahmad (slot 1 a mapped subject, slot 2 an unmapped one, slot
// 3 without level, slot 4 empty), a name no student carries, a name two
// students of the class and section carry, and Ahmad's notice again.
QList<SheetCells> primaryDocument()
{
    // Ahmad's pairs: slot 1 is Z30/U30, slot 2 is G30/E30, and slot 3 has a subject in Z31 with no
    // level next to it. Slot 4 is never written.
    const QList<QPair<QString, QVariant>> ahmad {
        { QStringLiteral("Z30"), QStringLiteral("اللغة العربية") },
        { QStringLiteral("U30"), QStringLiteral("متقدم") },
        { QStringLiteral("G30"), QStringLiteral("المهارات الحياتية") },
        { QStringLiteral("E30"), QStringLiteral("متفوق") },
        { QStringLiteral("Z31"), QStringLiteral("الرياضيات") },
    };
    // One subject with its level, shared by the unregistered name and by kSalem's notice. Neither
    // notice stores it, because neither student is matched.
    const QList<QPair<QString, QVariant>> any {
        { QStringLiteral("Z30"), QStringLiteral("العلوم") },
        { QStringLiteral("U30"), QStringLiteral("متمكن") },
    };
    // The last notice repeats the first. After the first copy is stored, its rows already exist,
    // so it adds nothing and done() still reports one student.
    return { primaryNotice(kAhmad, QStringLiteral("1"), ahmad),
        primaryNotice(QStringLiteral("طالب غير مسجل"), QStringLiteral("1"), any),
        primaryNotice(kSalem, QStringLiteral("2"), any),
        primaryNotice(kAhmad, QStringLiteral("1"), ahmad) };
}

// One intermediate notice: identity in P32, class rank in F52, section rank in F53 and overall
// grade in AM54. The subjects go in column AO and their grades in column U, from row 37 down.
// Callers pass numbers or strings as QVariant so that both kinds of cell are tried.
SheetCells intermediateNotice(const QVariant& identity, const QVariant& classRank,
    const QVariant& sectionRank, const QString& overall, const QStringList& subjectsAndGrades)
{
    SheetCells sheet;
    sheet.cells << qMakePair(QStringLiteral("P32"), identity)
                << qMakePair(QStringLiteral("F52"), classRank)
                << qMakePair(QStringLiteral("F53"), sectionRank)
                << qMakePair(QStringLiteral("AM54"), QVariant(overall));
    // Reads the list as subject, grade pairs. Pair n lands on row 37 + n, so six entries give rows
    // 37, 38 and 39. A trailing unpaired entry is ignored, because the loop needs i + 1 to be
    // inside the list.
    for (int i = 0; i + 1 < subjectsAndGrades.size(); i += 2) {
        sheet.cells << qMakePair(
            QStringLiteral("AO%1").arg(37 + i / 2), QVariant(subjectsAndGrades[i]))
                    << qMakePair(QStringLiteral("U%1").arg(37 + i / 2),
                           QVariant(subjectsAndGrades[i + 1]));
    }
    return sheet;
}

// Three notices. The first has numeric identity and ranks, with three subjects; its last subject
// has an empty grade and so adds no row. The second has an identity no student carries and is
// skipped silently. The third has text ranks and a grade outside the usual scale.
QList<SheetCells> intermediateDocument()
{
    return {
        intermediateNotice(1012345678.0, 3.0, 1.0, QStringLiteral("ممتاز"),
            { QStringLiteral("الرياضيات"), QStringLiteral("جيد جداً"),
                QStringLiteral("اللغة الإنجليزية"), QStringLiteral("ممتاز"),
                QStringLiteral("المهارات الحياتية"), QString() }),
        intermediateNotice(QStringLiteral("5555555555"), 1.0, 1.0, QStringLiteral("جيد"),
            { QStringLiteral("العلوم"), QStringLiteral("جيد") }),
        intermediateNotice(QStringLiteral("1098765432"), QStringLiteral("12"), QStringLiteral("4"),
            QStringLiteral("جيد جداً"), { QStringLiteral("العلوم"), QStringLiteral("رائع") }),
    };
}

// A class of kManyStudents, each with a notice of thirteen subjects: enough
// rows for the storing to fill pages of the file as it goes.
constexpr int kManyStudents = 60;
// 60 notices of 13 subjects make 780 result rows when nothing is stored beforehand. That is the
// count windowTellsADatabaseFailure expects after mending.
constexpr int kManySubjects = 13;

// Ten-digit identities starting at 1000000100: student 0 is "1000000100" and student 59 is
// "1000000159". addManyStudents and manyDocument both use this, so every notice matches exactly
// one student.
QString manyIdentity(int i)
{
    return QString::number(1000000100LL + i);
}

QList<SheetCells> manyDocument()
{
    // Five grades cycled across the subjects. Student i's subject k gets grades[(i + k) % 5]; for
    // example, student 2, subject 4 gets index 1.
    const QStringList grades { QStringLiteral("ضعيف"), QStringLiteral("مقبول"),
        QStringLiteral("جيد"), QStringLiteral("جيد جداً"), QStringLiteral("ممتاز") };
    QList<SheetCells> sheets;
    for (int i = 0; i < kManyStudents; ++i) {
        QStringList subjectsAndGrades;
        for (int k = 0; k < kManySubjects; ++k)
            subjectsAndGrades << QStringLiteral("المادة الدراسية رقم %1").arg(k + 1)
                              << grades.at((i + k) % grades.size());
        // The class rank is i + 1 and the section rank wraps at 30. For example, i = 45 gives
        // class rank 46 and section rank 16.
        sheets << intermediateNotice(manyIdentity(i), double(i + 1), double(i % 30 + 1),
            QStringLiteral("جيد"), subjectsAndGrades);
    }
    return sheets;
}

// Inserts the kManyStudents students straight through a database connection of its own, all in
// class الأول المتوسط, section 1. Their identities match manyDocument's notices.
void addManyStudents(const testing::ProgramFolder& folder)
{
    db::Database database;
    database.open(folder.databasePath(), app::databaseKey());
    // All 60 inserts go into one transaction, committed once at the end.
    database.begin();
    for (int i = 0; i < kManyStudents; ++i)
        database.exec(QStringLiteral("INSERT INTO student (id_nom, nam, s_class, s_section) "
                                     "VALUES (?, ?, ?, ?)"),
            { manyIdentity(i), QStringLiteral("طالب %1").arg(i), QStringLiteral("الأول المتوسط"),
                QStringLiteral("1") });
    database.commit();
}

// The intermediate notice's cells as the window has them at load.
Layout intermediateLayout()
{
    // Mirrors the intermediate window's defaults so the window-free tests read the same cells the
    // window would. Only 13 result slots are listed, which matches presetsForTheStage's
    // intermediate row.
    Layout layout;
    layout.stage = app::SchoolStage::Intermediate;
    // The order is identity, class rank, section rank, matching the cells intermediateNotice
    // writes. No overall-grade cell is listed, so the overall grade is not read.
    layout.studentCells = { QStringLiteral("P32"), QStringLiteral("F52"), QStringLiteral("F53") };
    // The overall grade and slots 14 to 16 are switched off.
    for (int slot = 1; slot <= 13; ++slot)
        layout.resultSlots << imports::ResultSlot { QStringLiteral("AO%1").arg(36 + slot),
            QStringLiteral("U%1").arg(36 + slot) };
    // Slot n reads AO(36 + n) and U(36 + n), so slot 1 is AO37/U37, the first pair
    // intermediateNotice writes.
    return layout;
}

// What the database file holds, read through a connection of its own: the
// period and every result row.
QStringList storedOnFile(const testing::ProgramFolder& folder)
{
    // A separate connection sees only what is committed to the file, so the comparisons below miss
    // anything left uncommitted in the session's own connection.
    db::Database database;
    database.open(folder.databasePath(), app::databaseKey());
    // The first entry is the stored period from the first row of optionform. It is empty before
    // any import, as importReportsItsCourse checks when the announcement is made.
    QStringList stored { database.query(QStringLiteral("SELECT fatra FROM optionform"))
                             .rows.first()
                             .first()
                             .toString() };
    // Every column of every result row, joined with '|' in insertion order. toString() turns NULL
    // into an empty field here, unlike rows(), which writes NULL.
    for (const auto& row :
        database.query(QStringLiteral("SELECT * FROM student_results ORDER BY rowid")).rows) {
        QStringList fields;
        for (const auto& v : row)
            fields << v.toString();
        stored << fields.join(QLatin1Char('|'));
    }
    return stored;
}

// Makes the session's database fail part way through an import, or mends it.
class DatabaseFault
{
public:
    // Keeps the session by reference, so the session must outlive the object. The path is used
    // only by the "busy" fault, to lock the file from outside the session.
    DatabaseFault(const QString& fault, db::Session& session, const QString& path)
        : m_fault(fault)
        , m_session(session)
        , m_path(path)
    {
    }

    // Before the import starts.
    void arm()
    {
        // Both faults set here are in place before the import starts. They take effect only once
        // the import writes.
        db::Database& database = m_session.database();
        if (m_fault == QLatin1String("full")) {
            // The file may grow by two pages: the storing fills them, then
            // finds the disk full.
            const int pages
                = database.query(QStringLiteral("PRAGMA page_count")).rows.first().first().toInt();
            // Caps the file at its present size plus two pages. Once the storing has filled those
            // pages, the next insert fails as a full disk.
            database.query(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 2));
        } else if (m_fault == QLatin1String("refused")) {
            // The trigger aborts an insert when the table already holds 20 rows. In
            // databaseFailureChangesNothing one earlier row exists, student 0's notice adds 12 new
            // rows, and student 1's eighth row is the first one refused.
            database.exec(
                QStringLiteral("CREATE TRIGGER refuse_later BEFORE INSERT ON student_results "
                               "WHEN (SELECT COUNT(*) FROM student_results) >= 20 "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }
    }

    // Once the document is read, before anything is written.
    void strike()
    {
        // Runs from the announce step, after the document is read and before the first write, so
        // the reading itself is never hit by these two faults.
        if (m_fault == QLatin1String("busy"))
            m_writer.emplace(m_path, 1500);
        else if (m_fault == QLatin1String("read-only"))
            m_session.database().exec(QStringLiteral("PRAGMA query_only = 1"));
    }

    // Tells whether the fault was really in place. It is always true for faults other than "busy";
    // for "busy" it is true only if the outside holder took its lock.
    bool struck() const
    {
        return m_fault != QLatin1String("busy") || (m_writer && m_writer->locked());
    }

    // Undoes every fault whatever m_fault is, so the test can run the same import again against an
    // unchanged file.
    void mend()
    {
        // Destroying the holder releases its lock on the file.
        m_writer.reset();
        db::Database& database = m_session.database();
        database.exec(QStringLiteral("PRAGMA query_only = 0"));
        // Lifts the page cap set by arm() so the second import can grow the file freely.
        database.query(QStringLiteral("PRAGMA max_page_count = 1073741823"));
        // IF EXISTS makes this harmless when arm() never created the trigger.
        database.exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse_later"));
    }

private:
    // One of "full", "refused", "busy" or "read-only". Any other value makes every step do nothing
    // except mend().
    QString m_fault;
    db::Session& m_session;
    QString m_path;
    // Empty until strike() runs for "busy"; it then holds a lock on the database file from outside
    // the session.
    std::optional<testing::LockHolder> m_writer;
};

// Gives each student fixed ranks 4 and 2, overall grade جيد and counts 3 and 5.
// periodLockAndDeletion relies on these values to see that deletion resets the ranks and counts
// and keeps the grade.
void addStudent(const testing::ProgramFolder& folder, const QString& id, const QString& name,
    const QString& sClass, const QString& section)
{
    folder.exec(QStringLiteral("INSERT INTO student (id_nom, nam, s_class, s_section, order_class, "
                               "Order_Section, takder_aam, count_daeef, count_momtaz) "
                               "VALUES (?, ?, ?, ?, 4, 2, 'جيد', '3', '5')"),
        { id, name, sClass, section });
}

// Three students of kPrimaryClass: Ahmad alone in section 1, and two students both named kSalem in
// section 2. That pair is what makes kSalem's notice ambiguous.
void addPrimaryStudents(const testing::ProgramFolder& folder)
{
    // Ahmad's identity 1111111111 is the one every primary result row must carry.
    addStudent(folder, QStringLiteral("1111111111"), kAhmad, kPrimaryClass, QStringLiteral("1"));
    addStudent(folder, QStringLiteral("2222222222"), kSalem, kPrimaryClass, QStringLiteral("2"));
    addStudent(folder, QStringLiteral("3333333333"), kSalem, kPrimaryClass, QStringLiteral("2"));
}

// Two intermediate students whose identities match the first and third intermediate notices. Their
// stored classes differ, which shows that the stored class, not a cell of the notice, goes into
// the result rows.
void addIntermediateStudents(const testing::ProgramFolder& folder)
{
    addStudent(folder, QStringLiteral("1012345678"), QStringLiteral("محمد"),
        QStringLiteral("الثاني المتوسط"), QStringLiteral("1"));
    addStudent(folder, QStringLiteral("1098765432"), QStringLiteral("فهد"),
        QStringLiteral("الثالث المتوسط"), QStringLiteral("2"));
}

// Runs the query on the session's own connection, which also sees what that connection has not yet
// committed. Each row becomes one string with '|' between its fields.
QStringList rows(db::Session& s, const QString& sql)
{
    QStringList values;
    for (const auto& row : s.database().query(sql).rows) {
        QStringList fields;
        for (const auto& v : row)
            fields << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        values << fields.join(QLatin1Char('|'));
    }
    return values;
}

// Assumes the query returns a row, which COUNT(*) always does.
int resultRowCount(db::Session& s)
{
    const auto count = s.database().query(QStringLiteral("SELECT COUNT(*) FROM student_results"));
    return count.rows.first().first().toInt();
}

// Loads and shows the window and writes the document path into its label directly, skipping the
// file chooser. It returns null unchanged if the load fails.
template <typename Window> Window* openWindow(testing::AppSession& s, const QString& document)
{
    auto* window = s.windows().load<Window>();
    if (window) {
        window->show();
        // The import reads its document path from this label, so setting it has the same effect as
        // choosing the file.
        testing::part<QLabel>(*window, "documentPathLabel")->setText(document);
    }
    return window;
}

// The results window named by a test's data row, loaded afresh.
imports::ResultsImportWindow* loadResultsWindow(testing::AppSession& s, const QString& window)
{
    // Maps a test data row's name to a freshly loaded window. Any other name gives null.
    if (window == QLatin1String("PrimaryResultsImportWindow"))
        return s.windows().load<imports::PrimaryResultsImportWindow>();
    if (window == QLatin1String("IntermediateResultsImportWindow"))
        return s.windows().load<imports::IntermediateResultsImportWindow>();
    return nullptr;
}

// The progress window's bar, found whatever the window calls it.
QProgressBar* progressBar(testing::AppSession& s)
{
    // Reaches the progress window through its instance for these windows. instance() is used
    // without a null check.
    return testing::part<QProgressBar>(*ui::ProgressWindow::instance(s.windows()), "bar");
}

} // namespace

// Each test builds its own ProgramFolder and session, so database state never carries over from
// one test to the next. Only the documents written in initTestCase are shared.
class TestResultsImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Writes the test documents once, into a temporary folder that lasts as long as the test
    // object.
    void initTestCase()
    {
        // Application setup runs before any window or database is touched.
        app::setupApplication(*qApp);
        QVERIFY(m_files.isValid());
        m_primary = m_files.filePath(QStringLiteral("primary.xlsx"));
        m_intermediate = m_files.filePath(QStringLiteral("intermediate.xlsx"));
        QVERIFY(testing::writeWorkbook(m_primary, primaryDocument()));
        QVERIFY(testing::writeWorkbook(m_intermediate, intermediateDocument()));
        m_many = m_files.filePath(QStringLiteral("many.xlsx"));
        QVERIFY(testing::writeWorkbook(m_many, manyDocument()));
        // A text file given an .xlsx name, used to check that a file which is not a workbook is
        // refused before anything is written.
        m_letter = m_files.filePath(QStringLiteral("letter.xlsx"));
        QFile letter(m_letter);
        QVERIFY(letter.open(QIODevice::WriteOnly));
        // The QFile closes when it goes out of scope, flushing the text before any test opens the
        // file.
        letter.write("Dear parents,\nThis is a letter, not a workbook.\n");
    }

    // The full primary import through the window: one student matched, one name unknown, one name
    // ambiguous and one sheet repeated. It ends with a second identical import that must add
    // nothing.
    void importsPrimaryResults()
    {
        testing::ProgramFolder folder;
        addPrimaryStudents(folder);
        auto s = folder.session();
        // A primary window opened with no period loaded offers kFirstPrimaryPeriod and leaves the
        // period box editable.
        auto* form = s->windows().load<imports::PrimaryResultsImportWindow>();
        QVERIFY(form);
        form->show();
        QCOMPARE(testing::part<QComboBox>(*form, "periodBox")->currentText(), kFirstPrimaryPeriod);
        QVERIFY(testing::part<QComboBox>(*form, "periodBox")->isEnabled());
        // The hook records the texts and styles of the messages shown after it is created.
        // hook.texts() lists them in order.
        ui::MessageHook hook;
        // The next file chooser returns this path without a dialog, so clicking the choose button
        // fills the path label.
        ui::FileChooser::setNextFileForTests(m_primary);
        QTest::mouseClick(
            testing::part<QPushButton>(*form, "chooseDocumentButton"), Qt::LeftButton);
        QCOMPARE(testing::part<QLabel>(*form, "documentPathLabel")->text(), m_primary);
        QTest::mouseClick(testing::part<QPushButton>(*form, "importButton"), Qt::LeftButton);

        // There are three messages in order: the announcement, one message listing each unmatched
        // and ambiguous name on its own line, and done(4, 1).
        QCOMPARE(hook.texts(),
            QStringList({ announce(kFirstPrimaryPeriod),
                QStringLiteral("الطالب : ") + common::isolated(QStringLiteral("طالب غير مسجل"))
                    + QStringLiteral(" لم يتم جلب نتيجته لعدم وجود اسمه في قاعد بيانات الطلاب\r\n")
                    + QStringLiteral("الطالب : ") + common::isolated(kSalem)
                    + QStringLiteral(" لم يتم جلب نتيجته لوجود أكثر من طالب بهذا الاسم في الصف و "
                                     "الفصل\r\n"),
                done(4, 1) }));
        // Every message in a successful import is plain information; none asks a question.
        for (const auto& shown : hook.shown())
            QCOMPARE(shown.style, ui::MsgStyle::Ok);
        // The mapped subject under its short name, the other as printed; the
        // slot without level adds nothing; the repeated sheet adds nothing.
        QCOMPARE(rows(*s,
                     QStringLiteral("SELECT id_nom, subject_nam, subject_grade, s_class, "
                                    "order_class, Order_Section, takder_aam FROM student_results "
                                    "ORDER BY rowid")),
            QStringList({ QStringLiteral("1111111111|العربي|متقدم|") + kPrimaryClass
                    + QStringLiteral("|||NULL"),
                QStringLiteral("1111111111|المهارات الحياتية|متفوق|") + kPrimaryClass
                    + QStringLiteral("|||NULL") }));
        // The typed period is now loaded into the settings, and that locks the period box.
        QCOMPARE(s->settings().period, kFirstPrimaryPeriod);
        // A loaded period disables the period box until it is deleted, while the window itself
        // stays enabled.
        QVERIFY(!testing::part<QComboBox>(*form, "periodBox")->isEnabled());
        QVERIFY(form->isEnabled());
        // The progress window is hidden again once the import ends.
        QVERIFY(!ui::ProgressWindow::instance(s->windows())->isVisible());

        // The same document again adds nothing.
        hook.clear();
        // Same document, same period. Every row already exists, so the four sheets add nothing.
        QTest::mouseClick(testing::part<QPushButton>(*form, "importButton"), Qt::LeftButton);
        // The second number counts students given new rows, so it drops to 0 even though Ahmad is
        // matched again.
        QCOMPARE(hook.last(), done(4, 0));
        QCOMPARE(resultRowCount(*s), 2);
    }

    // A name its cell holds over several lines (Alt+Enter) is told on one
    // line of the list, which keeps one line for each student.
    void unmatchedNameIsToldOnOneLine()
    {
        // Mixes \r\n, a doubled \n and a trailing \n. Every line break folds into one space and
        // the trailing one disappears, giving the three words of the name.
        const QString name = QStringLiteral("طالب\r\nغير\n\nمسجل\n");
        const QString shown
            = QStringLiteral("الطالب : ") + common::isolated(QStringLiteral("طالب غير مسجل"));
        // Both list lines isolate the name for bidirectional text and end in \r\n, so each name
        // takes exactly one line of the list.
        QCOMPARE(imports::unmatchedLine(name),
            shown + QStringLiteral(" لم يتم جلب نتيجته لعدم وجود اسمه في قاعد بيانات الطلاب\r\n"));
        QCOMPARE(imports::ambiguousLine(name),
            shown
                + QStringLiteral(" لم يتم جلب نتيجته لوجود أكثر من طالب بهذا الاسم في الصف و "
                                 "الفصل\r\n"));
    }

    // The slot-3 subject box: "NO" and an empty box switch the slot off; "no"
    // is taken as an address and ends the import, keeping the rows added.
    void primarySlotSwitches_data()
    {
        // The text typed into the slot-3 subject box.
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("fails");
        QTest::newRow("NO") << QStringLiteral("NO") << false;
        QTest::newRow("empty") << QString() << false;
        // The lowercase "no" is neither the off switch nor a valid address, so it counts as a
        // wrong code.
        QTest::newRow("no") << QStringLiteral("no") << true;
        // A space inside an address also makes it no address at all.
        QTest::newRow("not an address") << QStringLiteral("Z3 0") << true;
    }

    // Whether slot 3 is switched off or wrong, slots 1 and 2 of Ahmad's notice are already stored.
    // The test expects the same two rows and the same loaded period in every case.
    void primarySlotSwitches()
    {
        QFETCH(QString, box);
        QFETCH(bool, fails);
        testing::ProgramFolder folder;
        addPrimaryStudents(folder);
        auto s = folder.session();
        auto* form = openWindow<imports::PrimaryResultsImportWindow>(*s, m_primary);
        // A period typed by the user, so the check below shows that the typed text is what gets
        // loaded, even when the import fails.
        testing::part<QComboBox>(*form, "periodBox")->setEditText(QStringLiteral("فترة تجريبية"));
        // Index 2 is slot 3, the one holding Z31 with no level beside it.
        testing::partAt<QComboBox>(*form, "subjectCellBoxes", 2)->setEditText(box);
        ui::MessageHook hook;
        QTest::mouseClick(testing::part<QPushButton>(*form, "importButton"), Qt::LeftButton);
        // A wrong slot-3 box stops the import on Ahmad's first notice, after slots 1 and 2 are
        // stored, so the last message is kWrongCode instead of done().
        QCOMPARE(hook.last(), fails ? kWrongCode : done(4, 1));
        QCOMPARE(rows(*s, QStringLiteral("SELECT subject_nam FROM student_results ORDER BY rowid")),
            QStringList({ QStringLiteral("العربي"), QStringLiteral("المهارات الحياتية") }));
        // The period stays loaded even when the import ends with a wrong code.
        QCOMPARE(s->settings().period, QStringLiteral("فترة تجريبية"));
        QVERIFY(!testing::part<QComboBox>(*form, "periodBox")->isEnabled());
        QVERIFY(form->isEnabled());
    }

    // A name box set to the off word is refused, because each notice needs the student's name.
    void primaryStudentBoxMustBeAnAddress()
    {
        testing::ProgramFolder folder;
        addPrimaryStudents(folder);
        auto s = folder.session();
        auto* form = openWindow<imports::PrimaryResultsImportWindow>(*s, m_primary);
        testing::partAt<QComboBox>(*form, "studentCellBoxes", Layout::NameCell)
            ->setEditText(QStringLiteral("NO"));
        ui::MessageHook hook;
        QTest::mouseClick(testing::part<QPushButton>(*form, "importButton"), Qt::LeftButton);
        // The announcement comes first, because the boxes are checked only after the document is
        // read. No rows are added.
        QCOMPARE(hook.texts(), QStringList({ announce(kFirstPrimaryPeriod), kWrongCode }));
        QCOMPARE(resultRowCount(*s), 0);
    }

    // The checks that stop before anything is written.
    void refusesBeforeWriting_data()
    {
        // Whether the path label gets the primary document or stays empty.
        QTest::addColumn<bool>("chooseDocument");
        QTest::addColumn<bool>("withStudents");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("message");
        QTest::newRow("no document") << false << true << kFirstPrimaryPeriod
                                     << QStringLiteral("لم تقم بتحديد أي مستند إكسل");
        QTest::newRow("no students")
            << true << false << kFirstPrimaryPeriod
            << QStringLiteral(
                   "لا يوجد بيانات للطلاب فضلاً قم باستيراد بيانات الطلاب ثم استيراد نتائجهم");
        QTest::newRow("no period")
            << true << true << QString() << QStringLiteral("يرجى إدخال عنوان للفترة بشكل صحيح");
    }

    // Each row trips exactly one check. Afterwards the period must still be unset and editable,
    // and the result table empty.
    void refusesBeforeWriting()
    {
        QFETCH(bool, chooseDocument);
        QFETCH(bool, withStudents);
        QFETCH(QString, period);
        QFETCH(QString, message);
        testing::ProgramFolder folder;
        if (withStudents)
            addPrimaryStudents(folder);
        auto s = folder.session();
        auto* form = openWindow<imports::PrimaryResultsImportWindow>(
            *s, chooseDocument ? m_primary : QString());
        // A widget reports focus only inside the active window, so the form is made active before
        // the focus check at the end.
        QApplication::setActiveWindow(form);
        testing::part<QComboBox>(*form, "periodBox")->setEditText(period);
        ui::MessageHook hook;
        QTest::mouseClick(testing::part<QPushButton>(*form, "importButton"), Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { message });
        QCOMPARE(s->settings().period, QString());
        QVERIFY(testing::part<QComboBox>(*form, "periodBox")->isEnabled());
        QCOMPARE(resultRowCount(*s), 0);
        // On a missing period, focus moves to the period box for the user to type one.
        if (period.isEmpty())
            QVERIFY(testing::part<QComboBox>(*form, "periodBox")->hasFocus());
    }

    // The overall-grade box off, and set to the cell intermediateNotice writes it in.
    void importsIntermediateResults_data()
    {
        QTest::addColumn<QString>("overallBox");
        QTest::addColumn<QString>("overall");
        QTest::newRow("overall grade off") << QStringLiteral("NO") << QString();
        QTest::newRow("overall grade read") << QStringLiteral("AM54") << QStringLiteral("ممتاز");
    }

    // Stores three rows from three notices: two subjects for the first student and one for the
    // third. The second notice's identity matches nobody, and the first notice's third subject has
    // an empty grade.
    void importsIntermediateResults()
    {
        QFETCH(QString, overallBox);
        QFETCH(QString, overall);
        testing::ProgramFolder folder;
        addIntermediateStudents(folder);
        auto s = folder.session();
        auto* form = openWindow<imports::IntermediateResultsImportWindow>(*s, m_intermediate);
        // The window opens with the overall grade switched off.
        QCOMPARE(testing::partAt<QComboBox>(*form, "studentCellBoxes", Layout::OverallGradeCell)
                     ->currentText(),
            QStringLiteral("NO"));
        testing::partAt<QComboBox>(*form, "studentCellBoxes", Layout::OverallGradeCell)
            ->setEditText(overallBox);
        ui::MessageHook hook;
        QTest::mouseClick(testing::part<QPushButton>(*form, "importButton"), Qt::LeftButton);
        // The default period the intermediate window offers when none is loaded.
        const QString period = QStringLiteral("الفصل الدراسي الأول الفترة الأولى");
        // An identity number no student carries is skipped without a word.
        QCOMPARE(hook.texts(), QStringList({ announce(period), done(3, 2) }));
        // Numbers in the identity and rank cells are stored as their digits;
        // the class is the stored one; a grade off the scale is kept as read.
        const QString third = QStringLiteral("1098765432|12|4|")
            + (overall.isEmpty() ? QString() : QStringLiteral("جيد جداً"))
            + QStringLiteral("|العلوم|رائع|الثالث المتوسط");
        // With the overall grade off, takder_aam is stored empty, so each row's fourth field is
        // empty. English is stored under its short name, الإنجليزي.
        QCOMPARE(rows(*s,
                     QStringLiteral("SELECT id_nom, order_class, Order_Section, takder_aam, "
                                    "subject_nam, subject_grade, s_class FROM student_results "
                                    "ORDER BY rowid")),
            QStringList({ QStringLiteral("1012345678|3|1|") + overall
                    + QStringLiteral("|الرياضيات|جيد جداً|الثاني المتوسط"),
                QStringLiteral("1012345678|3|1|") + overall
                    + QStringLiteral("|الإنجليزي|ممتاز|الثاني المتوسط"),
                third }));
        QCOMPARE(s->settings().period, period);
    }

    // Switching off a rank cell is refused like a mistyped address. Nothing is stored and the
    // window is enabled again afterwards.
    void intermediateRankBoxMustBeAnAddress()
    {
        testing::ProgramFolder folder;
        addIntermediateStudents(folder);
        auto s = folder.session();
        auto* form = openWindow<imports::IntermediateResultsImportWindow>(*s, m_intermediate);
        testing::partAt<QComboBox>(*form, "studentCellBoxes", Layout::ClassRankCell)
            ->setEditText(QStringLiteral("NO"));
        ui::MessageHook hook;
        QTest::mouseClick(testing::part<QPushButton>(*form, "importButton"), Qt::LeftButton);
        QCOMPARE(hook.last(), kWrongCode);
        QCOMPARE(resultRowCount(*s), 0);
        QVERIFY(form->isEnabled());
    }

    // The main window presets the boxes for the school's stage.
    void presetsForTheStage_data()
    {
        // The stage text written into optionform.marhala before the main window opens.
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QStringList>("subjects");
        QTest::addColumn<QStringList>("grades");
        QTest::addColumn<QString>("identity");
        QStringList subjects, grades;
        // Intermediate defaults: 13 slots from AO37/U37 to AO49/U49, with the last 3 switched off.
        for (int i = 0; i < 16; ++i) {
            subjects << (i < 13 ? QStringLiteral("AO%1").arg(37 + i) : QStringLiteral("NO"));
            grades << (i < 13 ? QStringLiteral("U%1").arg(37 + i) : QStringLiteral("NO"));
        }
        QTest::newRow("intermediate")
            << QStringLiteral("متوسط") << subjects << grades << QStringLiteral("P32");
        subjects.clear();
        grades.clear();
        // Secondary defaults: 15 slots from AP34/V34 to AP48/V48; only the 16th is off.
        for (int i = 0; i < 16; ++i) {
            subjects << (i < 15 ? QStringLiteral("AP%1").arg(34 + i) : QStringLiteral("NO"));
            grades << (i < 15 ? QStringLiteral("V%1").arg(34 + i) : QStringLiteral("NO"));
        }
        QTest::newRow("secondary")
            << QStringLiteral("ثانوي") << subjects << grades << QStringLiteral("Q29");
    }

    // The main window's results button opens the intermediate window for both stages, filled with
    // that stage's cells. The main window stays hidden until that window closes.
    void presetsForTheStage()
    {
        QFETCH(QString, stage);
        QFETCH(QStringList, subjects);
        QFETCH(QStringList, grades);
        QFETCH(QString, identity);
        testing::ProgramFolder folder;
        folder.exec(QStringLiteral("UPDATE optionform SET marhala = ?"), { stage });
        auto s = folder.session();
        auto* main = s->windows().load<app::MainWindow>();
        main->show();
        QTest::mouseClick(testing::part<QPushButton>(*main, "resultsImportButton"), Qt::LeftButton);
        auto* form = s->windows().find<imports::IntermediateResultsImportWindow>();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QVERIFY(!main->isVisible());
        QStringList shownSubjects, shownGrades;
        // All 16 slot boxes are read, including those switched off.
        for (int i = 0; i < 16; ++i) {
            shownSubjects
                << testing::partAt<QComboBox>(*form, "subjectCellBoxes", i)->currentText();
            shownGrades << testing::partAt<QComboBox>(*form, "gradeCellBoxes", i)->currentText();
        }
        QCOMPARE(shownSubjects, subjects);
        QCOMPARE(shownGrades, grades);
        QCOMPARE(testing::partAt<QComboBox>(*form, "studentCellBoxes", Layout::IdentityCell)
                     ->currentText(),
            identity);
        QCOMPARE(testing::partAt<QComboBox>(*form, "studentCellBoxes", Layout::ClassRankCell)
                     ->currentText(),
            QStringLiteral("F52"));
        QCOMPARE(testing::partAt<QComboBox>(*form, "studentCellBoxes", Layout::SectionRankCell)
                     ->currentText(),
            QStringLiteral("F53"));
        // The overall grade starts switched off at both stages.
        QCOMPARE(testing::partAt<QComboBox>(*form, "studentCellBoxes", Layout::OverallGradeCell)
                     ->currentText(),
            QStringLiteral("NO"));
        QCOMPARE(
            testing::partAt<QComboBox>(*form, "subjectCellBoxes", 13)->count(), 2); // "NO", "AP47"
        QCOMPARE(testing::partAt<QComboBox>(*form, "subjectCellBoxes", 15)->count(), 1); // "NO"
        // Closing the import window brings the main window back.
        form->close();
        QVERIFY(main->isVisible());
    }

    // The primary stage opens the primary window instead, with its own preset cells.
    void primaryWindowFromTheMainWindow()
    {
        testing::ProgramFolder folder;
        folder.exec(
            QStringLiteral("UPDATE optionform SET marhala = ?"), { QStringLiteral("ابتدائي") });
        auto s = folder.session();
        auto* main = s->windows().load<app::MainWindow>();
        main->show();
        QTest::mouseClick(testing::part<QPushButton>(*main, "resultsImportButton"), Qt::LeftButton);
        auto* form = s->windows().find<imports::PrimaryResultsImportWindow>();
        QVERIFY(form);
        // Index 1 is slot 2; G30 is the cell holding Ahmad's second subject in primaryDocument.
        QCOMPARE(testing::partAt<QComboBox>(*form, "subjectCellBoxes", 1)->currentText(),
            QStringLiteral("G30"));
        QCOMPARE(testing::partAt<QComboBox>(*form, "gradeCellBoxes", 10)->currentText(),
            QStringLiteral("U35"));
        // AA17 is where primaryNotice writes the class.
        QCOMPARE(
            testing::partAt<QComboBox>(*form, "studentCellBoxes", Layout::ClassCell)->currentText(),
            QStringLiteral("AA17"));
        form->close();
        QVERIFY(main->isVisible());
    }

    // One loaded period for both windows; its deletion frees them again.
    void periodLockAndDeletion()
    {
        // Loads a period from the primary window, checks that the intermediate window is locked to
        // it too, then deletes it from the intermediate window. Deleting unlocks both windows.
        testing::ProgramFolder folder;
        addPrimaryStudents(folder);
        auto s = folder.session();
        auto* primary = openWindow<imports::PrimaryResultsImportWindow>(*s, m_primary);
        testing::part<QComboBox>(*primary, "periodBox")
            ->setEditText(QStringLiteral("فترة كتبها المستخدم"));
        ui::MessageHook hook;
        QTest::mouseClick(testing::part<QPushButton>(*primary, "importButton"), Qt::LeftButton);
        QCOMPARE(hook.last(), done(4, 1));

        // A window opened after the import shows the loaded period and cannot change it.
        auto* other = openWindow<imports::IntermediateResultsImportWindow>(*s, QString());
        QVERIFY(!testing::part<QComboBox>(*other, "periodBox")->isEnabled());
        QCOMPARE(testing::part<QComboBox>(*other, "periodBox")->currentText(),
            QStringLiteral("فترة كتبها المستخدم"));
        // Reopening the primary window also gives the locked period, not its default.
        primary = openWindow<imports::PrimaryResultsImportWindow>(*s, QString());
        QVERIFY(!testing::part<QComboBox>(*primary, "periodBox")->isEnabled());
        QCOMPARE(testing::part<QComboBox>(*primary, "periodBox")->currentText(),
            QStringLiteral("فترة كتبها المستخدم"));

        // No keeps everything.
        hook.clear();
        // The next question gets No, so the deletion is cancelled.
        hook.answerNext(ui::MsgAnswer::No);
        QTest::mouseClick(testing::part<QPushButton>(*other, "deleteButton"), Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("هل تريد حذف بيانات الفترة السابقة") });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::YesNo);
        // Both rows from the import remain after the No.
        QCOMPARE(resultRowCount(*s), 2);

        hook.clear();
        // Without answerNext the hook's answer lets the deletion go ahead. The test expects the
        // question and then the success message.
        QTest::mouseClick(testing::part<QPushButton>(*other, "deleteButton"), Qt::LeftButton);
        QCOMPARE(hook.texts(),
            QStringList({ QStringLiteral("هل تريد حذف بيانات الفترة السابقة"),
                QStringLiteral("تم حذف النتائج الخاصة بالفترة السابقة بنجاح") }));
        QCOMPARE(resultRowCount(*s), 0);
        // Deletion clears the loaded period, so the period box is free again.
        QCOMPARE(s->settings().period, QString());
        QVERIFY(testing::part<QComboBox>(*other, "periodBox")->isEnabled());
        QCOMPARE(testing::part<QComboBox>(*other, "periodBox")->currentText(), QString());
        QVERIFY(other->isEnabled());
        // The deletion counted the three students on the progress window.
        auto* progress = s->windows().find<ui::ProgressWindow>();
        QVERIFY(progress && !progress->isVisible());
        // The bar's range equals the number of students, and the bar ends full at 3.
        QCOMPARE(progress->findChild<QProgressBar*>()->maximum(), 3);
        QCOMPARE(progress->findChild<QProgressBar*>()->value(), 3);
        // Ranks and counts reset; the overall grade stays.
        QCOMPARE(rows(*s,
                     QStringLiteral("SELECT DISTINCT order_class, Order_Section, count_daeef, "
                                    "count_makpol, count_momtaz, takder_aam FROM student")),
            QStringList { QStringLiteral("0|0||||جيد") });
        // Every student stays.
        QCOMPARE(rows(*s, QStringLiteral("SELECT COUNT(*) FROM student")),
            QStringList { QStringLiteral("3") });

        // With no period loaded, the primary window offers its default again.
        primary = openWindow<imports::PrimaryResultsImportWindow>(*s, QString());
        QVERIFY(testing::part<QComboBox>(*primary, "periodBox")->isEnabled());
        QCOMPARE(
            testing::part<QComboBox>(*primary, "periodBox")->currentText(), kFirstPrimaryPeriod);
    }

    // Deletion still succeeds with no students: the period and the result row are removed, and the
    // progress bar never moves from 0.
    void deletionWithoutStudents()
    {
        testing::ProgramFolder folder;
        // A period and one result row written directly, as though left by an earlier import.
        folder.exec(QStringLiteral("UPDATE optionform SET fatra = ?"), { QStringLiteral("قديمة") });
        folder.exec(QStringLiteral("INSERT INTO student_results (id_nom) VALUES ('1')"));
        auto s = folder.session();
        auto* form = openWindow<imports::PrimaryResultsImportWindow>(*s, QString());
        // A period already on file locks the box as soon as the window opens.
        QVERIFY(!testing::part<QComboBox>(*form, "periodBox")->isEnabled());
        ui::MessageHook hook;
        QTest::mouseClick(testing::part<QPushButton>(*form, "deleteButton"), Qt::LeftButton);
        QCOMPARE(hook.last(), QStringLiteral("تم حذف النتائج الخاصة بالفترة السابقة بنجاح"));
        QCOMPARE(resultRowCount(*s), 0);
        QCOMPARE(s->settings().period, QString());
        QCOMPARE(progressBar(*s)->value(), 0);
    }

    // A file that cannot be read: its reason is shown and neither the period
    // nor the results change.
    void refusesUnreadableFiles_data()
    {
        // Each data row names the window that performs the import.
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("damagedCopy");
        QTest::newRow("primary, not a spreadsheet")
            << QStringLiteral("PrimaryResultsImportWindow") << false;
        QTest::newRow("primary, damaged") << QStringLiteral("PrimaryResultsImportWindow") << true;
        QTest::newRow("intermediate, not a spreadsheet")
            << QStringLiteral("IntermediateResultsImportWindow") << false;
        QTest::newRow("intermediate, damaged")
            << QStringLiteral("IntermediateResultsImportWindow") << true;
    }

    // A file the workbook reader cannot open shows the reader's own failure message. It changes
    // neither the period nor the results and leaves the window usable.
    void refusesUnreadableFiles()
    {
        QFETCH(QString, window);
        QFETCH(bool, damagedCopy);
        // The plain-text file gets an .xls name; the damaged copy keeps the .xlsx name of the good
        // document it comes from.
        const QString path = m_files.filePath(
            damagedCopy ? QStringLiteral("damaged.xlsx") : QStringLiteral("notes.xls"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (damagedCopy) {
            QFile good(m_intermediate);
            QVERIFY(good.open(QIODevice::ReadOnly));
            QByteArray bytes = good.readAll();
            // Keep the zip directory, spoil the compressed parts.
            for (int i = 100; i < bytes.size() / 2; ++i)
                bytes[i] = char(i * 7);
            file.write(bytes);
        } else {
            file.write("Dear parents,\nThis is a letter, not a workbook.\n");
        }
        file.close();
        // The expected text is whatever the test support gets when it opens the same file, so the
        // check does not rely on a fixed message.
        const QString expected = testing::openFailureMessage(path);
        QVERIFY(!expected.isEmpty());

        // Students are present for both stages, so the failure can only come from the file.
        testing::ProgramFolder folder;
        addPrimaryStudents(folder);
        addIntermediateStudents(folder);
        auto s = folder.session();
        auto* form = loadResultsWindow(*s, window);
        form->show();
        testing::part<QLabel>(*form, "documentPathLabel")->setText(path);
        ui::MessageHook hook;
        QTest::mouseClick(testing::part<QPushButton>(*form, "importButton"), Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { expected });
        QCOMPARE(s->settings().period, QString());
        QVERIFY(testing::part<QComboBox>(*form, "periodBox")->isEnabled());
        QVERIFY(form->isEnabled());
        QCOMPARE(resultRowCount(*s), 0);
    }

    // The import without a window: its checks refuse, in this order, before
    // anything is read or written, and say why.
    void importRefusesBeforeWriting_data()
    {
        // "intermediate" and "letter" pick a document path; any other value leaves the path empty.
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("withStudents");
        QTest::addColumn<QString>("period");
        QTest::addColumn<imports::ResultsImportEnd>("end");
        QTest::addColumn<QString>("message");
        const QString period = QStringLiteral("الفصل الدراسي الأول الفترة الأولى");
        const QString noDocument = QStringLiteral("لم تقم بتحديد أي مستند إكسل");
        const QString noStudents = QStringLiteral(
            "لا يوجد بيانات للطلاب فضلاً قم باستيراد بيانات الطلاب ثم استيراد نتائجهم");
        // Nothing chosen, no students and no period: the document check runs first.
        QTest::newRow("nothing chosen")
            << QString() << false << QString() << End::NoDocument << noDocument;
        QTest::newRow("no document")
            << QString() << true << period << End::NoDocument << noDocument;
        // With students missing, the students check beats the missing period.
        QTest::newRow("no students, no period") << QStringLiteral("intermediate") << false
                                                << QString() << End::NoStudents << noStudents;
        QTest::newRow("no period")
            << QStringLiteral("intermediate") << true << QString() << End::NoPeriod
            << QStringLiteral("يرجى إدخال عنوان للفترة بشكل صحيح");
        // "letter" is a placeholder, replaced in the test by the message opening that file gives.
        QTest::newRow("not a workbook") << QStringLiteral("letter") << true << period
                                        << End::UnreadableDocument << QStringLiteral("letter");
    }

    // The window-free import must stop before any reading or storing step runs. The file must be
    // unchanged and no period loaded.
    void importRefusesBeforeWriting()
    {
        QFETCH(QString, document);
        QFETCH(bool, withStudents);
        QFETCH(QString, period);
        QFETCH(imports::ResultsImportEnd, end);
        QFETCH(QString, message);
        const QString path = document == QLatin1String("intermediate") ? m_intermediate
            : document == QLatin1String("letter")                      ? m_letter
                                                                       : QString();
        // Swaps the placeholder for the real failure text, which must not be empty.
        if (message == QLatin1String("letter")) {
            message = testing::openFailureMessage(m_letter);
            QVERIFY(!message.isEmpty());
        }
        testing::ProgramFolder folder;
        if (withStudents)
            addIntermediateStudents(folder);
        auto s = folder.session(false);
        const QStringList before = storedOnFile(folder);
        // Both the reading and the storing steps add to this one counter, so 0 means neither ran.
        int counted = 0;
        bool announced = false;
        imports::ResultsImportSteps steps;
        steps.reading = [&](int, int) { ++counted; };
        steps.announce = [&](const QString&) { announced = true; };
        steps.storing = [&](int, int) { ++counted; };
        // The request carries the document path, the period and the intermediate layout, even when
        // one of them is missing.
        const auto report
            = imports::importResults(*s, { path, period, intermediateLayout() }, steps);
        QCOMPARE(report.end, end);
        QCOMPARE(report.message, message);
        QVERIFY(!report.periodLoaded());
        QVERIFY(!announced);
        QCOMPARE(counted, 0);
        // Reads the file through its own connection, so any write made before the refusal would
        // show up here.
        QCOMPARE(storedOnFile(folder), before);
        QCOMPARE(s->settings().period, QString());
    }

    // The whole import without a window, in its order: every sheet read, the
    // announcement before anything is written, then the storing; the report
    // counts what was stored.
    void importReportsItsCourse()
    {
        testing::ProgramFolder folder;
        addIntermediateStudents(folder);
        auto s = folder.session(false);
        const QString period = QStringLiteral("الفصل الدراسي الأول الفترة الأولى");
        QStringList course;
        QStringList storedWhenAnnounced;
        imports::ResultsImportSteps steps;
        steps.reading = [&](int done, int total) {
            course << QStringLiteral("read %1/%2").arg(done).arg(total);
        };
        steps.announce = [&](const QString& announcement) {
            course << announcement;
            // Taken at the announcement, the file has no period and no result row, so nothing was
            // written before the user was told.
            storedWhenAnnounced = storedOnFile(folder);
        };
        steps.storing = [&](int done, int total) {
            course << QStringLiteral("stored %1/%2").arg(done).arg(total);
        };
        const auto report
            = imports::importResults(*s, { m_intermediate, period, intermediateLayout() }, steps);
        QCOMPARE(report.end, End::Imported);
        QVERIFY(report.message.isEmpty());
        QVERIFY(report.periodLoaded());
        // 3 sheets read, 2 students given results (the second identity matches nobody) and 3 rows
        // added.
        QCOMPARE(report.stored.sheetCount, 3);
        QCOMPARE(report.stored.studentsGiven, 2);
        QCOMPARE(report.stored.rowsAdded, 3);
        QVERIFY(report.stored.unmatched.isEmpty());
        QCOMPARE(course,
            QStringList({ QStringLiteral("read 0/3"), QStringLiteral("read 1/3"),
                QStringLiteral("read 2/3"), QStringLiteral("read 3/3"), announce(period),
                QStringLiteral("stored 0/3"), QStringLiteral("stored 1/3"),
                QStringLiteral("stored 2/3"), QStringLiteral("stored 3/3") }));
        QCOMPARE(storedWhenAnnounced, QStringList { QString() });
        const QStringList stored = storedOnFile(folder);
        // The period plus three result rows.
        QCOMPARE(stored.size(), 4);
        QCOMPARE(stored.first(), period);
        QCOMPARE(s->settings().period, period);
    }

    // A box that holds no cell address ends the import with "ربما كتبت رمز
    // خطأ"; the rows added before it and the period stay.
    void wrongCodeKeepsWhatCameBefore()
    {
        // Slot 2's subject box is spoiled, so the import stores slot 1 of the first notice and
        // then stops. The period is loaded and the row before the error is kept.
        testing::ProgramFolder folder;
        addIntermediateStudents(folder);
        auto s = folder.session(false);
        const QString period = QStringLiteral("الفصل الدراسي الأول الفترة الأولى");
        Layout layout = intermediateLayout();
        // Index 1 is slot 2; slot 1 is still read normally.
        layout.resultSlots[1].subjectCell = QStringLiteral("no");
        const auto report = imports::importResults(*s, { m_intermediate, period, layout });
        QCOMPARE(report.end, End::WrongCode);
        QCOMPARE(report.message, kWrongCode);
        QVERIFY(report.periodLoaded());
        QCOMPARE(storedOnFile(folder).first(), period);
        QCOMPARE(rows(*s, QStringLiteral("SELECT id_nom, subject_nam FROM student_results")),
            QStringList { QStringLiteral("1012345678|الرياضيات") });
        QCOMPARE(s->settings().period, period);
    }

    // A database that is busy, read-only or full, or refuses a row, once the
    // document is read: its own message, as everywhere in the program, and
    // nothing changed, though rows were stored part way. Once it is mended
    // the same import stores everything.
    void databaseFailureChangesNothing_data()
    {
        // Which fault DatabaseFault puts in place.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("partWay"); // rows were stored before the failure
        // The busy and read-only faults take effect before the first row, so partWay is false for
        // them.
        QTest::newRow("busy") << QStringLiteral("busy") << db::failureMessage(db::DbFailure::Busy)
                              << false;
        QTest::newRow("read-only")
            << QStringLiteral("read-only") << db::failureMessage(db::DbFailure::ReadOnly) << false;
        QTest::newRow("full part way")
            << QStringLiteral("full") << db::failureMessage(db::DbFailure::DiskFull) << true;
        // What every import says of a row the database refuses.
        QTest::newRow("a row refused")
            << QStringLiteral("refused") << QStringLiteral("تعذر حفظ البيانات في قاعدة البيانات")
            << true;
    }

    // Each fault strikes after the reading and part way into the storing or before it. The import
    // must end with a database failure, and the file must afterwards hold exactly what the earlier
    // import left.
    void databaseFailureChangesNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(bool, partWay);
        const int savedTimeout = db::Database::busyTimeoutMs();
        // A short busy timeout makes the locked file fail quickly.
        db::Database::setBusyTimeoutMs(100);
        // The guard restores the timeout even when a QCOMPARE below returns early.
        const auto restore = qScopeGuard([&] { db::Database::setBusyTimeoutMs(savedTimeout); });
        testing::ProgramFolder folder;
        addManyStudents(folder);
        // What an earlier import left: its period and one of its rows.
        const QString earlier = QStringLiteral("الفترة السابقة");
        folder.exec(QStringLiteral("UPDATE optionform SET fatra = ?"), { earlier });
        // The earlier row has student 0's first subject, the one manyDocument's first notice also
        // carries, but with a different grade.
        folder.exec(QStringLiteral("INSERT INTO student_results (id_nom, subject_nam, "
                                   "subject_grade, s_class) VALUES (?, ?, ?, ?)"),
            { manyIdentity(0), QStringLiteral("المادة الدراسية رقم 1"), QStringLiteral("ممتاز"),
                QStringLiteral("الأول المتوسط") });
        auto s = folder.session(false);
        const QStringList before = storedOnFile(folder);
        // The earlier period plus its single row.
        QCOMPARE(before.size(), 2);

        DatabaseFault databaseFault(fault, *s, folder.databasePath());
        databaseFault.arm();
        int sheetsStored = 0;
        imports::ResultsImportSteps steps;
        // The fault strikes when the announcement is made, between reading and storing.
        steps.announce = [&](const QString&) { databaseFault.strike(); };
        // Keeps the last count of stored sheets, to show that rows had been stored before the
        // failure.
        steps.storing = [&](int done, int) { sheetsStored = done; };
        const QString period = QStringLiteral("فترة جديدة");
        const auto report
            = imports::importResults(*s, { m_many, period, intermediateLayout() }, steps);
        // Without this, a busy holder that never got its lock would let the test pass for the
        // wrong reason.
        QVERIFY(databaseFault.struck());
        QCOMPARE(report.end, End::DatabaseFailure);
        QCOMPARE(report.message, message);
        QVERIFY(!report.periodLoaded());
        if (partWay)
            QVERIFY2(sheetsStored >= 1, "the failure came before any row was stored");
        // Mending first lets storedOnFile read the file without being blocked.
        databaseFault.mend();
        // The file is back to exactly the earlier period and row, though rows had been stored part
        // way.
        QCOMPARE(storedOnFile(folder), before);
        QCOMPARE(s->settings().period, earlier);

        // After mending, the same request succeeds with no steps supplied.
        const auto again = imports::importResults(*s, { m_many, period, intermediateLayout() });
        QCOMPARE(again.end, End::Imported);
        QCOMPARE(again.stored.sheetCount, kManyStudents);
        QCOMPARE(again.stored.studentsGiven, kManyStudents);
        // 60 × 13 = 780 rows, less one: student 0's first subject already has the earlier row,
        // which differs only in grade, so that pair is not added again.
        QCOMPARE(again.stored.rowsAdded, kManyStudents * kManySubjects - 1);
        QCOMPARE(s->settings().period, period);
        QCOMPARE(storedOnFile(folder).first(), period);
    }

    // The window tells a database failure as the rest of the program does,
    // not as a mistyped box; nothing is loaded and the period box stays free.
    void windowTellsADatabaseFailure()
    {
        testing::ProgramFolder folder;
        addManyStudents(folder);
        auto s = folder.session();
        auto* form = openWindow<imports::IntermediateResultsImportWindow>(*s, m_many);
        DatabaseFault databaseFault(QStringLiteral("full"), *s, folder.databasePath());
        // Only arm() is called, with no strike(), because the full fault needs nothing after the
        // reading.
        databaseFault.arm();
        ui::MessageHook hook;
        QTest::mouseClick(testing::part<QPushButton>(*form, "importButton"), Qt::LeftButton);
        const QString period = QStringLiteral("الفصل الدراسي الأول الفترة الأولى");
        QCOMPARE(hook.texts(),
            QStringList({ announce(period), db::failureMessage(db::DbFailure::DiskFull) }));
        QCOMPARE(resultRowCount(*s), 0);
        QCOMPARE(s->settings().period, QString());
        QVERIFY(testing::part<QComboBox>(*form, "periodBox")->isEnabled());
        QVERIFY(form->isEnabled());
        QVERIFY(!ui::ProgressWindow::instance(s->windows())->isVisible());

        databaseFault.mend();
        hook.clear();
        QTest::mouseClick(testing::part<QPushButton>(*form, "importButton"), Qt::LeftButton);
        // With no earlier row this time, every student of all 60 gets results.
        QCOMPARE(
            hook.texts(), QStringList({ announce(period), done(kManyStudents, kManyStudents) }));
        QCOMPARE(resultRowCount(*s), kManyStudents * kManySubjects);
        // Only the successful import loads the period and locks the box.
        QVERIFY(!testing::part<QComboBox>(*form, "periodBox")->isEnabled());
    }

    // The import drives the progress window's caption and bar while the
    // import window is disabled.
    void drivesTheProgressWindow()
    {
        // Watches every change of the progress bar during an import, checking each time that the
        // progress window is visible and the import window is disabled.
        testing::ProgramFolder folder;
        addIntermediateStudents(folder);
        auto s = folder.session();
        auto* form = openWindow<imports::IntermediateResultsImportWindow>(*s, m_intermediate);
        auto* progress = ui::ProgressWindow::instance(s->windows());
        ui::MessageHook hook;
        QList<int> values;
        bool shownAsExpected = true;
        // The connection is tied to the test object and stays for its lifetime. Later changes to
        // the same bar would still run this lambda.
        connect(progress->findChild<QProgressBar*>(), &QProgressBar::valueChanged, this,
            [&](int value) {
                values << value;
                // The flag stays true only if every change of the bar happened while the progress
                // window was up and the form was disabled.
                shownAsExpected = shownAsExpected && progress->isVisible() && !form->isEnabled();
            });
        QTest::mouseClick(testing::part<QPushButton>(*form, "importButton"), Qt::LeftButton);
        QCOMPARE(hook.last(), done(3, 2));
        QCOMPARE(progress->windowTitle(), QStringLiteral("استيراد النتائج"));
        // The bar's range is the number of sheets in the document.
        QCOMPARE(progress->findChild<QProgressBar*>()->maximum(), 3);
        QCOMPARE(values.last(), 3);
        // An intermediate step of 1 shows that the bar moves during the import and not only at its
        // end.
        QVERIFY(values.contains(1));
        QVERIFY(shownAsExpected);
        QVERIFY(!progress->isVisible());
        QVERIFY(form->isEnabled());
    }

    void rendersTheWindows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("primary") << QStringLiteral("PrimaryResultsImportWindow");
        QTest::newRow("intermediate") << QStringLiteral("IntermediateResultsImportWindow");
    }

    // Renders each window, then the progress window halfway through an import. The images are
    // saved only when RENDER_DIR is set.
    void rendersTheWindows()
    {
        QFETCH(QString, window);
        testing::ProgramFolder folder;
        auto s = folder.session();
        auto* form = loadResultsWindow(*s, window);
        testing::part<QLabel>(*form, "documentPathLabel")
            ->setText(QStringLiteral("/home/school/noor/results.xlsx"));
        form->show();
        // grab() renders the shown window into an image; a null image means nothing was rendered.
        const QImage image = form->grab().toImage();
        QVERIFY(!image.isNull());
        const QString dir = qEnvironmentVariable("RENDER_DIR");
        if (!dir.isEmpty())
            QVERIFY(image.save(dir + QLatin1Char('/') + window + QStringLiteral(".png")));

        // Halfway through an import.
        ui::ProgressScope progress(s->windows(), form, QStringLiteral("استيراد النتائج"));
        // Reporting 4 of 10 shows the progress window, disables the form and sets the bar to 4.
        progress.callback()(4, 10);
        auto* progressWindow = ui::ProgressWindow::instance(s->windows());
        QVERIFY(!form->isEnabled());
        QVERIFY(progressWindow->isVisible());
        QCOMPARE(progressWindow->findChild<QProgressBar*>()->value(), 4);
        if (!dir.isEmpty())
            QVERIFY(progressWindow->grab().save(
                dir + QLatin1Char('/') + window + QStringLiteral("-progress.png")));
        // Finishing the scope hides the progress window and enables the form again.
        progress.finish();
        QVERIFY(form->isEnabled());
        QVERIFY(!progressWindow->isVisible());
    }

private:
    // The temporary folder and the documents written into it last as long as the test object.
    QTemporaryDir m_files;
    QString m_primary;
    QString m_intermediate;
    QString m_many; // kManyStudents notices
    QString m_letter; // not a workbook
};

QTEST_MAIN(TestResultsImport)
#include "tst_results_import.moc"
