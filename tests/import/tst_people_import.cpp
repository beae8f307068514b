// The import of students and teachers, driven through its window.

#include "core/common/bidi.h"
#include "gui/import/students_teachers_import_window.h"

#include "core/import/people_import.h"
#include "core/platform/sheet/workbook.h"
#include "gui/app/application.h"
#include "gui/app/main_window.h"
#include "gui/ui/file_chooser.h"
#include "gui/ui/message.h"
#include "import/workbook_writer.h"
#include "support/find_part.h"
#include "support/program_folder.h"
#include "support/render_dir.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <zip.h>

using testing::SheetCells;

namespace {

// Every successful import message opens with this line; the count line follows it after the
// "\r\n".
const QString kDone = QStringLiteral("تم الاستيراد بنجاح\r\n");

// The students' export: sheet 3, from row 5, columns C to J.
QList<SheetCells> studentsExport()
{
    // The cells of the students' sheet, as address and value pairs.
    SheetCells students;
    // Writes one student's cells C to J in sheet row r. Column H gets the same nationality for
    // every student.
    auto row = [&](int r, const QVariant& id, const QString& n1, const QString& n2,
                   const QString& n3, const QString& n4, const QString& sClass,
                   const QString& section) {
        const QString n = QString::number(r);
        students.cells << qMakePair(QStringLiteral("C") + n, id)
                       << qMakePair(QStringLiteral("D") + n, QVariant(n1))
                       << qMakePair(QStringLiteral("E") + n, QVariant(n2))
                       << qMakePair(QStringLiteral("F") + n, QVariant(n3))
                       << qMakePair(QStringLiteral("G") + n, QVariant(n4))
                       << qMakePair(QStringLiteral("H") + n, QVariant(QStringLiteral("سعودي")))
                       << qMakePair(QStringLiteral("I") + n, QVariant(sClass))
                       << qMakePair(QStringLiteral("J") + n, QVariant(section));
    };
    const QString first = QStringLiteral("الأول المتوسط");
    // The identity number is given as a number cell. importsStudents expects it stored as the text
    // "1012345678", with no fraction.
    row(5, 1012345678.0, QStringLiteral("محمد"), QStringLiteral("علي"), QStringLiteral("حسن"),
        QStringLiteral("القحطاني"), first, QStringLiteral("1"));
    // An empty first name. The stored full name then starts with a blank.
    row(6, QStringLiteral("2000000002"), QString(), QStringLiteral("سعد"), QStringLiteral("فهد"),
        QStringLiteral("الشمري"), first, QStringLiteral("2"));
    // The same identity number again: the upper row wins.
    row(7, 1012345678.0, QStringLiteral("مكرر"), QStringLiteral("مكرر"), QStringLiteral("مكرر"),
        QStringLiteral("مكرر"), first, QStringLiteral("3"));
    // An empty father's name, for the double space checked in importsStudents.
    row(8, QStringLiteral("3000000003"), QStringLiteral("خالد"), QString(), QStringLiteral("ناصر"),
        QStringLiteral("العتيبي"), first, QStringLiteral("1"));
    // Row 9 has no identity number: the import stops there.
    row(10, QStringLiteral("4000000004"), QStringLiteral("بعد"), QStringLiteral("التوقف"),
        QStringLiteral("لا"), QStringLiteral("يقرأ"), first, QStringLiteral("1"));
    // The teachers' export: sheet 2, from row 5, columns C to G.
    SheetCells teachers;
    // Splits the name at single spaces into columns D to G. parts.value(i) gives an empty string
    // when a name has fewer than four parts.
    auto teacher = [&](int r, const QVariant& id, const QString& name) {
        const QString n = QString::number(r);
        const QStringList parts = name.split(QLatin1Char(' '));
        teachers.cells << qMakePair(QStringLiteral("C") + n, id);
        const char* cols[4] = { "D", "E", "F", "G" };
        for (int i = 0; i < 4; ++i)
            teachers.cells << qMakePair(QString::fromLatin1(cols[i]) + n, QVariant(parts.value(i)));
    };
    // Rows 5 and 6 repeat the same teacher. Unlike students, importsTeachersWithRepeatedNumbers
    // expects both to be stored.
    teacher(5, 1100000001.0, QStringLiteral("عبدالله سعد محمد الغامدي"));
    teacher(6, 1100000001.0, QStringLiteral("عبدالله سعد محمد الغامدي"));
    teacher(7, QStringLiteral("1100000002"), QStringLiteral("فهد علي ناصر الدوسري"));
    // Row 8 is left empty, so the teachers' import stops before this row.
    teacher(9, QStringLiteral("1100000003"), QStringLiteral("بعد التوقف لا يقرأ"));
    // Sheet order is empty, teachers, students. This matches the window's default sheet numbers 2
    // and 3 shown in showsBothFramesRightToLeft.
    return { SheetCells {}, teachers, students };
}

// The first column of each result row as text, in the order the query returns them.
QStringList column(db::Session& s, const QString& sql)
{
    QStringList values;
    for (const auto& row : s.database().query(sql).rows)
        values << row.value(0).toString();
    return values;
}

// A student and a teacher already there, to see what an import or a deletion
// leaves alone.
void addOneStudentAndOneTeacher(const testing::ProgramFolder& folder)
{
    // These identity numbers appear nowhere in the export, so a surviving row can only be one
    // added here.
    folder.exec(QStringLiteral("INSERT INTO student (id_nom) VALUES ('9999999999')"));
    folder.exec(QStringLiteral("INSERT INTO teacher (id_nom) VALUES ('8888888888')"));
}

// Both tables hold only the rows addOneStudentAndOneTeacher put there.
// The import takes the identity number index away while it stores the rows
// and builds it again; whatever the end, the index is there and is used.
void checkStudentIndex(db::Session& s)
{
    // Exactly one index, with exactly this SQL. A leftover or doubled index after the import drops
    // and rebuilds it would change the list.
    QCOMPARE(column(s,
                 QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' "
                                "AND tbl_name = 'student'")),
        QStringList { QStringLiteral("CREATE INDEX student_id ON student (id_nom)") });
    // The last column of each EXPLAIN QUERY PLAN row is its detail text. The index name appears
    // there only when the lookup goes through the index instead of a scan.
    QStringList plan;
    for (const auto& row :
        s.database()
            .query(QStringLiteral("EXPLAIN QUERY PLAN SELECT nam FROM student WHERE id_nom = '1'"))
            .rows)
        plan << row.last().toString();
    QVERIFY2(plan.join(QLatin1Char(' ')).contains(QLatin1String("student_id")),
        qPrintable(plan.join(QLatin1Char(' '))));
}

// Used after a refused import or a refused deletion: nothing was added, replaced or dropped.
void checkOnlyTheEarlierRows(db::Session& s)
{
    QCOMPARE(column(s, QStringLiteral("SELECT id_nom FROM student")),
        QStringList { QStringLiteral("9999999999") });
    QCOMPARE(column(s, QStringLiteral("SELECT id_nom FROM teacher")),
        QStringList { QStringLiteral("8888888888") });
    checkStudentIndex(s);
}

} // namespace

// Each test makes its own ProgramFolder, so the tests do not share a database. The export workbook
// is written once and shared.
class TestPeopleImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The application is set up before any window is loaded. The export is written to m_export for
    // all tests.
    void initTestCase()
    {
        app::setupApplication(*qApp);
        QVERIFY(m_files.isValid());
        m_export = m_files.filePath(QStringLiteral("export.xlsx"));
        QVERIFY(testing::writeWorkbook(m_export, studentsExport()));
    }

    void importsStudents()
    {
        testing::ProgramFolder folder;
        // An earlier student and a result of his, to see what the import replaces and what it
        // keeps.
        folder.exec(QStringLiteral("INSERT INTO student (id_nom, nam) VALUES (?, ?)"),
            { QStringLiteral("9999999999"), QStringLiteral("سابق") });
        folder.exec(
            QStringLiteral("INSERT INTO student_results (id_nom, subject_nam) VALUES (?, ?)"),
            { QStringLiteral("9999999999"), QStringLiteral("العلوم") });
        auto s = folder.session();
        auto* form = s->windows().load<imports::StudentsTeachersImportWindow>();
        QVERIFY(form);
        ui::MessageHook hook;
        // The chooser button takes this path instead of opening a dialog.
        ui::FileChooser::setNextFileForTests(m_export);
        QTest::mouseClick(
            testing::part<QPushButton>(*form, "chooseDocumentButton"), Qt::LeftButton);
        QCOMPARE(testing::part<QLabel>(*form, "documentPathLabel")->text(), m_export);
        QTest::mouseClick(
            testing::part<QPushButton>(*form, "importStudentsButton"), Qt::LeftButton);

        // Rows 5, 6 and 8 are stored. Row 7 repeats row 5's number, and row 10 lies below the
        // empty row 9.
        QCOMPARE(hook.texts(), QStringList { kDone + QStringLiteral("عدد الطلاب : 3") });
        QCOMPARE(hook.shown().last().style, ui::MsgStyle::Ok);
        // rowid order is the order of storing, which follows the sheet rows.
        QCOMPARE(column(*s, QStringLiteral("SELECT id_nom FROM student ORDER BY rowid")),
            QStringList({ QStringLiteral("1012345678"), QStringLiteral("2000000002"),
                QStringLiteral("3000000003") }));
        const auto first = s->database().query(
            QStringLiteral("SELECT nam, nam1, nam4, nationality, s_class, s_section, order_class, "
                           "count_momtaz, dat_melad, takder_aam FROM student WHERE id_nom = ?"),
            { QStringLiteral("1012345678") });
        QCOMPARE(first.rows.size(), 1);
        const auto& r = first.rows[0];
        // nam joins the four parts with single spaces; nam1 holds the first part and nam4 the
        // family name.
        QCOMPARE(r[0].toString(), QStringLiteral("محمد علي حسن القحطاني"));
        QCOMPARE(r[1].toString(), QStringLiteral("محمد"));
        QCOMPARE(r[2].toString(), QStringLiteral("القحطاني"));
        QCOMPARE(r[3].toString(), QStringLiteral("سعودي"));
        QCOMPARE(r[4].toString(), QStringLiteral("الأول المتوسط"));
        QCOMPARE(r[5].toString(), QStringLiteral("1"));
        // Columns the sheet does not give: order_class is 0, count_momtaz and dat_melad are empty
        // strings rather than NULL, and takder_aam is left NULL.
        QCOMPARE(r[6].toInt(), 0);
        QCOMPARE(r[7].toString(), QString());
        QVERIFY(!r[7].isNull());
        QCOMPARE(r[8].toString(), QString());
        QVERIFY(r[9].isNull());
        // A missing part leaves its blanks in place.
        QCOMPARE(column(*s, QStringLiteral("SELECT nam FROM student WHERE id_nom = '2000000002'")),
            QStringList { QStringLiteral(" سعد فهد الشمري") });
        // The empty father's name keeps both of its blanks: "خالد" + " " + "" + " " + "ناصر" + " "
        // + "العتيبي".
        QCOMPARE(column(*s, QStringLiteral("SELECT nam FROM student WHERE id_nom = '3000000003'")),
            QStringList { QStringLiteral("خالد  ناصر العتيبي") });
        // The results of the period are not the import's business.
        QCOMPARE(column(*s, QStringLiteral("SELECT id_nom FROM student_results")),
            QStringList { QStringLiteral("9999999999") });
        // Three rows in all, so the earlier student 9999999999 is gone: the import replaces the
        // table's rows.
        QCOMPARE(column(*s, QStringLiteral("SELECT COUNT(*) FROM student")),
            QStringList { QStringLiteral("3") });
        checkStudentIndex(*s);
    }

    // A row the database refuses stores nothing, so a later row with the
    // same identity number is the first one stored.
    void aRefusedRowLeavesItsNumberFree()
    {
        // The trigger aborts any insert whose first name is محمد, which refuses row 5 of the
        // export.
        testing::ProgramFolder folder;
        folder.exec(QStringLiteral("CREATE TRIGGER refuse_first BEFORE INSERT ON student "
                                   "WHEN NEW.nam1 = 'محمد' BEGIN SELECT RAISE(ABORT, 'refused'); "
                                   "END"));
        auto s = folder.session();
        auto* form = s->windows().load<imports::StudentsTeachersImportWindow>();
        ui::MessageHook hook;
        testing::part<QLabel>(*form, "documentPathLabel")->setText(m_export);
        QTest::mouseClick(
            testing::part<QPushButton>(*form, "importStudentsButton"), Qt::LeftButton);
        // The count is still 3. Row 5 is refused, and row 7, with the same number, becomes the
        // first stored for 1012345678, after 2000000002.
        QCOMPARE(hook.texts(), QStringList { kDone + QStringLiteral("عدد الطلاب : 3") });
        QCOMPARE(
            column(*s, QStringLiteral("SELECT id_nom || '|' || nam1 FROM student ORDER BY rowid")),
            QStringList({ QStringLiteral("2000000002|"), QStringLiteral("1012345678|مكرر"),
                QStringLiteral("3000000003|خالد") }));

        // Once a later row of a refused number is stored, the rows after it
        // with that number are repeats again; a number refused each time
        // stores nothing.
        SheetCells cells;
        // Number 11 is refused, then ثان is stored and ثالث is a repeat. Number 22 is refused both
        // times and stores nothing. For 33, رابع is stored and خامس is a repeat. That gives 2
        // rows.
        const QList<QPair<QString, QString>> rows { { "11", "محمد" }, { "11", "ثان" },
            { "11", "ثالث" }, { "22", "محمد" }, { "22", "محمد" }, { "33", "رابع" },
            { "33", "خامس" } };
        // Identity in C and name in D, from sheet row 2 of a single sheet. These match the { 1, 2
        // } passed to importStudents.
        for (int i = 0; i < rows.size(); ++i) {
            cells.cells << qMakePair(QStringLiteral("C%1").arg(i + 2), QVariant(rows[i].first))
                        << qMakePair(QStringLiteral("D%1").arg(i + 2), QVariant(rows[i].second));
        }
        const QString path = m_files.filePath(QStringLiteral("refused.xlsx"));
        QVERIFY(testing::writeWorkbook(path, { cells }));
        // importStudents returns how many rows it stored. The rows left by the window's import are
        // gone afterwards.
        QCOMPARE(
            imports::importStudents(s->database(), platform::sheet::Workbook::open(path), { 1, 2 }),
            2);
        QCOMPARE(
            column(*s, QStringLiteral("SELECT id_nom || '|' || nam1 FROM student ORDER BY rowid")),
            QStringList({ QStringLiteral("11|ثان"), QStringLiteral("33|رابع") }));

        // Rows are added many to a statement; a refused row in the middle of
        // such a run keeps every other row of it.
        SheetCells many;
        QStringList expected;
        const auto add = [&](int row, const QString& id, const QString& name) {
            many.cells << qMakePair(QStringLiteral("C%1").arg(row), QVariant(id))
                       << qMakePair(QStringLiteral("D%1").arg(row), QVariant(name));
        };
        // Seventy numbers N1 to N70 in one run, with only N40 refused.
        for (int i = 1; i <= 70; ++i) {
            add(i + 1, QStringLiteral("N%1").arg(i),
                i == 40 ? QStringLiteral("محمد") : QStringLiteral("ثان"));
            if (i != 40)
                expected << QStringLiteral("N%1|ثان").arg(i);
        }
        // N40 is free, so this later row is stored, at the end. "n41" repeats N41 in another
        // letter case and is not stored.
        add(72, QStringLiteral("N40"), QStringLiteral("بديل"));
        add(73, QStringLiteral("n41"), QStringLiteral("مكرر"));
        expected << QStringLiteral("N40|بديل");
        const QString longPath = m_files.filePath(QStringLiteral("refused-in-a-run.xlsx"));
        QVERIFY(testing::writeWorkbook(longPath, { many }));
        // 69 rows of the run plus the later N40 give 70.
        QCOMPARE(imports::importStudents(
                     s->database(), platform::sheet::Workbook::open(longPath), { 1, 2 }),
            int(expected.size()));
        QCOMPARE(
            column(*s, QStringLiteral("SELECT id_nom || '|' || nam1 FROM student ORDER BY rowid")),
            expected);
    }

    // Sheets longer than the batches the rows travel in between the reading
    // and the storing: every row arrives once and in order, a number repeated
    // in another letter case several batches later adds nothing, and the
    // first empty identity cell still ends the import.
    void storesLongSheetsWholeAndInOrder()
    {
        // 5000 rows, from sheet row 2 to 5001.
        constexpr int rows = 5000;
        SheetCells cells;
        QStringList expectedStudents;
        QStringList expectedTeachers;
        for (int row = 2; row <= rows + 1; ++row) {
            // Rows 1000, 2000, ..., 5000 carry the lower-case number of the row 900 above. For
            // example, row 1000 gets "id100", which repeats "ID100". That leaves 4995 students.
            const bool repeat = row % 1000 == 0;
            const QString id
                = repeat ? QStringLiteral("id%1").arg(row - 900) : QStringLiteral("ID%1").arg(row);
            const QString row_ = QString::number(row);
            cells.cells << qMakePair(QStringLiteral("C") + row_, QVariant(id))
                        << qMakePair(QStringLiteral("D") + row_, QVariant(QStringLiteral("اسم")))
                        << qMakePair(QStringLiteral("J") + row_, QVariant(row % 7));
            if (!repeat)
                expectedStudents << id + QStringLiteral("|اسم   |") + QString::number(row % 7);
            // Teachers read the same cells and keep repeats, so all 5000 rows are expected.
            expectedTeachers << id + QStringLiteral("|اسم   ");
        }
        // Below the first empty identity cell.
        cells.cells << qMakePair(
            QStringLiteral("C%1").arg(rows + 3), QVariant(QStringLiteral("X")));
        const QString path = m_files.filePath(QStringLiteral("long.xlsx"));
        QVERIFY(testing::writeWorkbook(path, { cells }));

        testing::ProgramFolder folder;
        auto s = folder.session();
        // The same opened workbook serves both imports.
        const auto workbook = platform::sheet::Workbook::open(path);
        QCOMPARE(
            imports::importStudents(s->database(), workbook, { 1, 2 }), expectedStudents.size());
        QCOMPARE(imports::importTeachers(s->database(), workbook, { 1, 2 }), rows);
        QCOMPARE(column(*s,
                     QStringLiteral("SELECT id_nom || '|' || nam || '|' || s_section FROM student "
                                    "ORDER BY rowid")),
            expectedStudents);
        QCOMPARE(
            column(*s, QStringLiteral("SELECT id_nom || '|' || nam FROM teacher ORDER BY rowid")),
            expectedTeachers);
    }

    void readsXlsDocuments()
    {
        testing::ProgramFolder folder;
        auto s = folder.session();
        auto* form = s->windows().load<imports::StudentsTeachersImportWindow>();
        ui::MessageHook hook;
        // A two-sheet .xls fixture. The default students' sheet 3 is beyond it, hence sheet 1
        // below.
        testing::part<QLabel>(*form, "documentPathLabel")
            ->setText(QStringLiteral(TEST_FIXTURES "/two_sheets.xls"));
        testing::part<QLineEdit>(*form, "studentsSheetBox")->setText(QStringLiteral("1"));
        QTest::mouseClick(
            testing::part<QPushButton>(*form, "importStudentsButton"), Qt::LeftButton);
        // One student is read. Its second name part, "2.5", comes from a number cell stored as
        // text.
        QCOMPARE(hook.last(), kDone + QStringLiteral("عدد الطلاب : 1"));
        QCOMPARE(
            column(*s, QStringLiteral("SELECT id_nom || '|' || nam1 || '|' || nam2 FROM student")),
            QStringList { QStringLiteral("1012345678|محمد|2.5") });
    }

    // A sheet or first row the document does not have: the table keeps its rows.
    void refusesPlacesBeyondTheDocument_data()
    {
        QTest::addColumn<int>("command"); // 1 students, 2 teachers
        QTest::addColumn<QString>("box"); // the object name of the sheet or first-row box
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The message names the export's sheet count, 3.
        const QString noSheet
            = QStringLiteral("لا توجد في المستند ورقة بالرقم المحدد، عدد أوراق المستند : 3");
        const QString badRow = QStringLiteral("يرجى إدخال رقم الصف الذي يبدأ منه الجلب بشكل صحيح");
        auto sheet = [](bool students) {
            return students ? QStringLiteral("studentsSheetBox")
                            : QStringLiteral("teachersSheetBox");
        };
        auto firstRow = [](bool students) {
            return students ? QStringLiteral("studentsFirstRowBox")
                            : QStringLiteral("teachersFirstRowBox");
        };
        QTest::newRow("students sheet 4") << 1 << sheet(true) << QStringLiteral("4") << noSheet;
        QTest::newRow("students sheet 0") << 1 << sheet(true) << QStringLiteral("0") << noSheet;
        // An empty sheet box is treated like a sheet the document lacks.
        QTest::newRow("students sheet empty") << 1 << sheet(true) << QString() << noSheet;
        QTest::newRow("students row 0") << 1 << firstRow(true) << QStringLiteral("0") << badRow;
        QTest::newRow("students row empty") << 1 << firstRow(true) << QString() << badRow;
        // 1048577 is one past the 1,048,576 rows an xlsx worksheet can hold.
        QTest::newRow("students row past the last")
            << 1 << firstRow(true) << QStringLiteral("1048577") << badRow;
        QTest::newRow("teachers sheet 12") << 2 << sheet(false) << QStringLiteral("12") << noSheet;
        QTest::newRow("teachers row 0") << 2 << firstRow(false) << QStringLiteral("0") << badRow;
    }

    void refusesPlacesBeyondTheDocument()
    {
        QFETCH(int, command);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        testing::ProgramFolder folder;
        addOneStudentAndOneTeacher(folder);
        auto s = folder.session();
        auto* form = s->windows().load<imports::StudentsTeachersImportWindow>();
        ui::MessageHook hook;
        testing::part<QLabel>(*form, "documentPathLabel")->setText(m_export);
        // The box is found by the object name given in the data row.
        auto* place = form->findChild<QLineEdit*>(box);
        QVERIFY(place);
        place->setText(text);
        QTest::mouseClick(command == 1 ? testing::part<QPushButton>(*form, "importStudentsButton")
                                       : testing::part<QPushButton>(*form, "importTeachersButton"),
            Qt::LeftButton);
        // Only the refusal is shown; no success message follows.
        QCOMPARE(hook.texts(), QStringList { message });
        // The refusal comes before either table is touched.
        checkOnlyTheEarlierRows(*s);
    }

    void importsTeachersWithRepeatedNumbers()
    {
        testing::ProgramFolder folder;
        // An earlier teacher, which the import replaces.
        folder.exec(QStringLiteral("INSERT INTO teacher (id_nom) VALUES ('8888888888')"));
        auto s = folder.session();
        auto* form = s->windows().load<imports::StudentsTeachersImportWindow>();
        ui::MessageHook hook;
        testing::part<QLabel>(*form, "documentPathLabel")->setText(m_export);
        QTest::mouseClick(
            testing::part<QPushButton>(*form, "importTeachersButton"), Qt::LeftButton);
        // Rows 5, 6 and 7 are stored, repeat included. Row 9 lies below the empty row 8.
        QCOMPARE(hook.texts(), QStringList { kDone + QStringLiteral("عدد المعلمين : 3") });
        QCOMPARE(
            column(*s, QStringLiteral("SELECT id_nom || '|' || nam FROM teacher ORDER BY rowid")),
            QStringList({ QStringLiteral("1100000001|عبدالله سعد محمد الغامدي"),
                QStringLiteral("1100000001|عبدالله سعد محمد الغامدي"),
                QStringLiteral("1100000002|فهد علي ناصر الدوسري") }));
    }

    // A file that cannot be read changes nothing and says why.
    void refusesUnreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("damagedCopy");
        QTest::newRow("text under a spreadsheet name") << QByteArray("id,name\n1,a\n") << false;
        // The empty content is replaced below by the first half of the export's bytes, a cut-off
        // archive.
        QTest::newRow("cut-off workbook") << QByteArray() << true;
    }

    void refusesUnreadableFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, damagedCopy);
        // The data tag names the file, so the two rows write different files.
        const QString path
            = m_files.filePath(QStringLiteral("bad-%1.xlsx").arg(QTest::currentDataTag()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (damagedCopy) {
            QFile good(m_export);
            QVERIFY(good.open(QIODevice::ReadOnly));
            content = good.readAll().left(good.size() / 2);
        }
        file.write(content);
        file.close();
        // The expected text is derived from the same path the window will read.
        const QString expected = testing::openFailureMessage(path);
        QVERIFY(!expected.isEmpty());

        testing::ProgramFolder folder;
        addOneStudentAndOneTeacher(folder);
        auto s = folder.session();
        auto* form = s->windows().load<imports::StudentsTeachersImportWindow>();
        ui::MessageHook hook;
        testing::part<QLabel>(*form, "documentPathLabel")->setText(path);
        QTest::mouseClick(
            testing::part<QPushButton>(*form, "importStudentsButton"), Qt::LeftButton);
        QTest::mouseClick(
            testing::part<QPushButton>(*form, "importTeachersButton"), Qt::LeftButton);
        // Each button reports the same failure once.
        QCOMPARE(hook.texts(), QStringList({ expected, expected }));
        checkOnlyTheEarlierRows(*s);
    }

    // A sheet that turns out damaged below its first rows: the rows read
    // before the fault are not kept, and the earlier rows are not lost.
    void documentDamagedPartWayChangesNothing()
    {
        // The namespace names the spreadsheet and package formats use. The reader needs them to
        // find the workbook, its sheets and their cells.
        const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
        const QByteArray rel
            = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
        const QByteArray pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
        // Rows 5 and 6 are whole; row 7 points at a shared string the
        // workbook does not have.
        const QByteArray sheet = "<worksheet xmlns=\"" + main
            + "\"><sheetData>"
              "<row r=\"5\"><c r=\"C5\"><v>1000000001</v></c><c r=\"D5\" t=\"inlineStr\">"
              "<is><t>سعد</t></is></c></row>"
              "<row r=\"6\"><c r=\"C6\"><v>1000000002</v></c></row>"
              "<row r=\"7\"><c r=\"C7\"><v>1000000003</v></c><c r=\"D7\" t=\"s\"><v>5</v></c>"
              "</row></sheetData></worksheet>";
        // Three sheets sharing one content, so the default students' sheet 3 and teachers' sheet 2
        // both exist and start at the default row 5.
        QByteArray sheets, rels;
        for (const QByteArray n : { "1", "2", "3" }) {
            sheets += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
            rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel
                + "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        }
        // No shared-strings part is written, so row 7's string index 5 points at nothing.
        const QList<QPair<QByteArray, QByteArray>> parts {
            { "_rels/.rels",
                "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rel
                    + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>" },
            { "xl/workbook.xml",
                "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheets>" + sheets
                    + "</sheets></workbook>" },
            { "xl/_rels/workbook.xml.rels",
                "<Relationships xmlns=\"" + pkg + "\">" + rels + "</Relationships>" },
            { "xl/worksheets/sheet1.xml", sheet },
            { "xl/worksheets/sheet2.xml", sheet },
            { "xl/worksheets/sheet3.xml", sheet },
        };
        const QString path = m_files.filePath(QStringLiteral("damaged-part-way.xlsx"));
        int error = 0;
        // ZIP_TRUNCATE replaces any earlier file of this name. The buffers are passed without
        // freeing and are read at zip_close, so parts must still be alive then, which it is.
        zip_t* archive
            = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        QVERIFY(archive);
        for (const auto& [name, content] : parts)
            QVERIFY(zip_file_add(archive, name.constData(),
                        zip_source_buffer(archive, content.constData(), content.size(), 0), 0)
                >= 0);
        QCOMPARE(zip_close(archive), 0);

        testing::ProgramFolder folder;
        addOneStudentAndOneTeacher(folder);
        auto s = folder.session();
        auto* form = s->windows().load<imports::StudentsTeachersImportWindow>();
        ui::MessageHook hook;
        testing::part<QLabel>(*form, "documentPathLabel")->setText(path);
        QTest::mouseClick(
            testing::part<QPushButton>(*form, "importStudentsButton"), Qt::LeftButton);
        QTest::mouseClick(
            testing::part<QPushButton>(*form, "importTeachersButton"), Qt::LeftButton);
        // The message ends with the path as common::isolatedPath gives it.
        const QString damaged = QStringLiteral("تعذر قراءة المصنف: الملف تالف أو غير مكتمل\n")
            + common::isolatedPath(path);
        QCOMPARE(hook.texts(), QStringList({ damaged, damaged }));
        // Rows 5 and 6, read before the fault, are not stored, and the earlier rows remain.
        checkOnlyTheEarlierRows(*s);
        // The window is usable again after the failure.
        QVERIFY(form->isEnabled());
    }

    void asksForADocumentFirst()
    {
        testing::ProgramFolder folder;
        auto s = folder.session();
        auto* form = s->windows().load<imports::StudentsTeachersImportWindow>();
        ui::MessageHook hook;
        ui::FileChooser::setNextFileForTests(QString()); // the user cancels
        QTest::mouseClick(
            testing::part<QPushButton>(*form, "chooseDocumentButton"), Qt::LeftButton);
        // The cancelled choice leaves the label empty.
        QVERIFY(testing::part<QLabel>(*form, "documentPathLabel")->text().isEmpty());
        QTest::mouseClick(
            testing::part<QPushButton>(*form, "importStudentsButton"), Qt::LeftButton);
        QTest::mouseClick(
            testing::part<QPushButton>(*form, "importTeachersButton"), Qt::LeftButton);
        const QString none = QStringLiteral("لم تقم بتحديد أي مستند إكسل");
        // Each import button asks for a document instead of trying an empty path.
        QCOMPARE(hook.texts(), QStringList({ none, none }));

        // With a path already set, cancelling the chooser keeps that path.
        testing::part<QLabel>(*form, "documentPathLabel")->setText(m_export);
        ui::FileChooser::setNextFileForTests(QString());
        QTest::mouseClick(
            testing::part<QPushButton>(*form, "chooseDocumentButton"), Qt::LeftButton);
        QCOMPARE(testing::part<QLabel>(*form, "documentPathLabel")->text(), m_export);
    }

    void deletesATableOnYes_data()
    {
        QTest::addColumn<bool>("students");
        QTest::addColumn<bool>("yes");
        QTest::newRow("students, yes") << true << true;
        QTest::newRow("students, no") << true << false;
        QTest::newRow("teachers, yes") << false << true;
        QTest::newRow("teachers, no") << false << false;
    }

    void deletesATableOnYes()
    {
        QFETCH(bool, students);
        QFETCH(bool, yes);
        testing::ProgramFolder folder;
        addOneStudentAndOneTeacher(folder);
        // A result row for the student, which no deletion here may remove.
        folder.exec(QStringLiteral("INSERT INTO student_results (id_nom) VALUES ('9999999999')"));
        auto s = folder.session();
        auto* form = s->windows().load<imports::StudentsTeachersImportWindow>();
        ui::MessageHook hook;
        // The hook answers the next question with Yes or No, without a dialog.
        hook.answerNext(yes ? ui::MsgAnswer::Yes : ui::MsgAnswer::No);
        QTest::mouseClick(students ? testing::part<QPushButton>(*form, "deleteStudentsButton")
                                   : testing::part<QPushButton>(*form, "deleteTeachersButton"),
            Qt::LeftButton);
        const QString who = students ? QStringLiteral("للطلاب") : QStringLiteral("للمعلمين");
        // The question is asked either way; only after Yes does the confirmation follow.
        QStringList expected { QStringLiteral("هل تريد حذف البيانات السابقة ") + who };
        if (yes)
            expected << QStringLiteral("تم حذف البيانات السابقة %1 بنجاح").arg(who);
        QCOMPARE(hook.texts(), expected);
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::YesNo);
        // Only the chosen table loses its row, and only on Yes.
        QCOMPARE(column(*s, QStringLiteral("SELECT COUNT(*) FROM student")).first(),
            QString::number(students && yes ? 0 : 1));
        QCOMPARE(column(*s, QStringLiteral("SELECT COUNT(*) FROM teacher")).first(),
            QString::number(!students && yes ? 0 : 1));
        QCOMPARE(column(*s, QStringLiteral("SELECT COUNT(*) FROM student_results")).first(),
            QStringLiteral("1"));
    }

    // Each deletion empties its own table and leaves every other as it was
    // (the results stay until their period is deleted).
    void deleteAllEmptiesOneTable_data()
    {
        QTest::addColumn<bool>("students");
        QTest::newRow("students") << true;
        QTest::newRow("teachers") << false;
    }

    // The deletions are called directly, without the window.
    void deleteAllEmptiesOneTable()
    {
        QFETCH(bool, students);
        testing::ProgramFolder folder;
        db::Database database;
        database.open(folder.databasePath(), app::databaseKey());
        const auto count = [&](const QString& table) {
            return database.query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table))
                .rows.first()
                .first()
                .toInt();
        };
        // What was delivered, and one row more in every table.
        QMap<QString, int> before;
        // One extra row in each required table, so a deletion reaching the wrong table would
        // change its count. before holds each table's count including the delivered rows.
        for (const QString& table : db::schema::requiredTables()) {
            database.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
            before.insert(table, count(table));
        }
        if (students)
            imports::deleteAllStudents(database);
        else
            imports::deleteAllTeachers(database);
        const QString emptied = students ? QStringLiteral("student") : QStringLiteral("teacher");
        // The emptied table must hold 0 rows; every other table keeps its count.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(count(it.key()), it.key() == emptied ? 0 : it.value());
    }

    void boxesTakeOnlyWhatTheyShould()
    {
        testing::ProgramFolder folder;
        auto s = folder.session();
        auto* form = s->windows().load<imports::StudentsTeachersImportWindow>();
        form->show();
        // The box holds "3". The letters are refused and the 7 is appended, giving "37".
        QTest::keyClicks(
            testing::part<QLineEdit>(*form, "studentsSheetBox"), QStringLiteral("a7b"));
        QCOMPARE(testing::part<QLineEdit>(*form, "studentsSheetBox")->text(), QStringLiteral("37"));
        // Typing letters into the column box leaves its selection at C.
        QTest::keyClicks(testing::part<QComboBox>(*form,
                             QStringLiteral("columnBox_%1")
                                 .arg(imports::StudentsTeachersImportWindow::StudentIdColumn)),
            QStringLiteral("XYZ"));
        QCOMPARE(testing::part<QComboBox>(*form,
                     QStringLiteral("columnBox_%1")
                         .arg(imports::StudentsTeachersImportWindow::StudentIdColumn))
                     ->currentText(),
            QStringLiteral("C"));
        // The defaults match the export: nationality in H, teacher identity in C.
        QCOMPARE(testing::part<QComboBox>(*form,
                     QStringLiteral("columnBox_%1")
                         .arg(imports::StudentsTeachersImportWindow::StudentNationalityColumn))
                     ->currentText(),
            QStringLiteral("H"));
        QCOMPARE(testing::part<QComboBox>(*form,
                     QStringLiteral("columnBox_%1")
                         .arg(imports::StudentsTeachersImportWindow::TeacherIdColumn))
                     ->currentText(),
            QStringLiteral("C"));
    }

    void closingShowsTheMainWindow()
    {
        testing::ProgramFolder folder;
        auto s = folder.session();
        auto* main = s->windows().load<app::MainWindow>();
        main->show();
        ui::MessageHook hook;
        // The main window's button opens the import window and hides itself.
        QTest::mouseClick(testing::part<QPushButton>(*main, "peopleImportButton"), Qt::LeftButton);
        // find<> returns the window the button loaded.
        auto* form = s->windows().find<imports::StudentsTeachersImportWindow>();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QVERIFY(!main->isVisible());
        // Closing the import window brings the main window back.
        form->close();
        QVERIFY(main->isVisible());
    }

    // Each frame as a user reads it, right to left: the students' frame at
    // the right, every step and column caption with its box beside it at its
    // left, import before delete; the whole window in sight.
    void showsBothFramesRightToLeft_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("steps"); // the captions before the sheet and row boxes
        QTest::addColumn<QStringList>("numbers"); // the sheet and first-row boxes
        QTest::addColumn<QStringList>("columns"); // caption=letter, top to bottom
        QTest::addColumn<QStringList>("buttons"); // right to left
        QTest::addColumn<bool>("atRight");
        QTest::newRow("students") << "بيانات الطلاب"
                                  << QStringList { "بيانات الطلاب موجود في الورقة رقم",
                                         "جلب أسماء الطلاب يبدأ من الصف رقم" }
                                  << QStringList { "3", "5" }
                                  << QStringList { "رقم الهوية=C", "الاسم الأول=D", "اسم الأب=E",
                                         "اسم الجد=F", "اسم العائلة=G", "الجنسية=H", "الصف=I",
                                         "الفصل=J" }
                                  << QStringList { "استيراد بيانات الطلاب", "حذف بيانات الطلاب" }
                                  << true;
        QTest::newRow("teachers") << "بيانات المعلمين"
                                  << QStringList { "بيانات المعلمين موجود في الورقة رقم",
                                         "جلب أسماء المعلمين يبدأ من الصف رقم" }
                                  << QStringList { "2", "5" }
                                  << QStringList { "رقم الهوية=C", "الاسم الأول=D", "اسم الأب=E",
                                         "اسم الجد=F", "اسم العائلة=G" }
                                  << QStringList { "استيراد بيانات المعلمين",
                                         "حذف بيانات المعلمين" }
                                  << false;
    }

    void showsBothFramesRightToLeft()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, buttons);
        QFETCH(bool, atRight);
        testing::ProgramFolder folder;
        auto s = folder.session();
        auto* form = s->windows().load<imports::StudentsTeachersImportWindow>();
        // The path is only shown in the label, never read, so no file is needed.
        const QString path = QStringLiteral("/home/school/noor/students.xlsx");
        testing::part<QLabel>(*form, "documentPathLabel")->setText(path);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(
            form->windowTitle(), QStringLiteral("استيراد بيانات الطلاب و المعلمين من مستند إكسل"));
        QCOMPARE(testing::part<QLabel>(*form, "documentPathLabel")->text(), path);
        // A child's rectangle in the window's own coordinates, so widgets in different frames can
        // be compared.
        auto rectIn
            = [form](const QWidget* w) { return QRect(w->mapTo(form, QPoint(0, 0)), w->size()); };
        // Nothing the user must read or click lies outside the window.
        for (const QWidget* w : form->findChildren<QWidget*>()) {
            // Each visible child must lie wholly inside the window.
            if (w->isVisible() && !w->isWindow())
                QVERIFY2(
                    form->rect().contains(rectIn(w)), qPrintable(w->metaObject()->className()));
        }

        QGroupBox* frame = nullptr;
        QGroupBox* other = nullptr;
        // The frame with the row's title is frame and the other is other; the window has two group
        // boxes.
        for (QGroupBox* box : form->findChildren<QGroupBox*>())
            (box->title() == title ? frame : other) = box;
        QVERIFY(frame && other && frame->isVisible());
        // The students' frame's centre must lie right of the teachers', and the reverse for the
        // teachers' row.
        QCOMPARE(rectIn(frame).center().x() > rectIn(other).center().x(), atRight);

        // A caption's box stands on its row, at its left.
        auto labelOf = [&](const QString& text) -> QLabel* {
            for (QLabel* label : frame->findChildren<QLabel*>()) {
                if (label->text() == text && label->isVisible())
                    return label;
            }
            return nullptr;
        };
        // The box is left of the caption, and the caption's vertical centre falls within the box's
        // height.
        auto besideAtLeft = [&](const QLabel* label, const QWidget* box) {
            const QRect l = rectIn(label), b = rectIn(box);
            return box->isVisible() && b.right() < l.left() && b.top() <= l.center().y()
                && l.center().y() <= b.bottom();
        };
        const QList<QLineEdit*> numberBoxes = atRight
            ? QList<QLineEdit*> { testing::part<QLineEdit>(*form, "studentsSheetBox"),
                  testing::part<QLineEdit>(*form, "studentsFirstRowBox") }
            : QList<QLineEdit*> { testing::part<QLineEdit>(*form, "teachersSheetBox"),
                  testing::part<QLineEdit>(*form, "teachersFirstRowBox") };
        const QStringList stepNumbers { QStringLiteral("2 - حدد الورقة  :"),
            QStringLiteral("3 - حدد الصف  :") };
        for (int i = 0; i < 2; ++i) {
            QLabel* step = labelOf(stepNumbers[i]);
            QLabel* caption = labelOf(steps[i]);
            QVERIFY2(step && caption, qPrintable(steps[i]));
            // The step number stands right of its caption, as read right to left.
            QVERIFY(rectIn(step).left() > rectIn(caption).right());
            QVERIFY2(besideAtLeft(caption, numberBoxes[i]), qPrintable(steps[i]));
            QCOMPARE(numberBoxes[i]->text(), numbers[i]);
        }
        QVERIFY(labelOf(QStringLiteral("4 - حدد الأعمدة  :")));
        // Each caption must stand lower than the one before, in the order of columns.
        int lastTop = -1;
        for (const QString& column : columns) {
            const QString caption = column.section(QLatin1Char('='), 0, 0);
            QLabel* label = labelOf(caption);
            QVERIFY2(label, qPrintable(caption));
            QComboBox* box = nullptr;
            // When several boxes qualify, the last one found is taken.
            for (QComboBox* candidate : frame->findChildren<QComboBox*>()) {
                if (besideAtLeft(label, candidate))
                    box = candidate;
            }
            QVERIFY2(box, qPrintable(caption));
            QCOMPARE(box->currentText(), column.section(QLatin1Char('='), 1));
            QVERIFY(rectIn(label).top() > lastTop);
            lastTop = rectIn(label).top();
        }
        QStringList shownButtons;
        QList<QPushButton*> frameButtons = frame->findChildren<QPushButton*>();
        // Sorted by descending x, so the list reads right to left.
        std::sort(frameButtons.begin(), frameButtons.end(),
            [&](auto* a, auto* b) { return rectIn(a).x() > rectIn(b).x(); });
        for (const QPushButton* button : frameButtons) {
            if (button->isVisible())
                shownButtons << button->text();
        }
        QCOMPARE(shownButtons, buttons);
        // An image of the window is saved under this name.
        QVERIFY(testing::saveRender(form, QStringLiteral("people_import")));
    }

private:
    // Holds the export and every workbook the tests write, for the life of the test object.
    QTemporaryDir m_files;
    QString m_export;
};

QTEST_MAIN(TestPeopleImport)
#include "tst_people_import.moc"
