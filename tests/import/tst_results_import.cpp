// The imports of period results (primary and intermediate-secondary), the
// period lock the two windows share and the deletion of a period, driven
// through the windows.

#include "common/bidi.h"
#include "import/intermediate_results_import_window.h"
#include "import/primary_results_import_window.h"

#include "app/application.h"
#include "app/main_window.h"
#include "import/results_import.h"
#include "import/workbook_writer.h"
#include "platform/sheet/workbook.h"
#include "support/program_folder.h"
#include "ui/file_chooser.h"
#include "ui/message.h"
#include "ui/progress_scope.h"
#include "ui/progress_window.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using testing::SheetCells;
using Layout = imports::ResultsLayout;

namespace {

const QString kPrimaryClass = QStringLiteral("الثالث الابتدائي");
const QString kAhmad = QStringLiteral("أحمد علي سعد الحربي");
const QString kSalem = QStringLiteral("سالم محمد فهد العنزي"); // two students carry it
const QString kWrongCode = QStringLiteral("ربما كتبت رمز خطأ");
const QString kFirstPrimaryPeriod = QStringLiteral("الفترة الأولى");

QString announce(const QString& period)
{
    return QStringLiteral("سوف يتم إضافة النتائج التي تم اختيارها للفترة : ") + period;
}

QString done(int sheets, int students)
{
    return QStringLiteral("تم الاستيراد بنجاح\r\n عدد النتائج في المستند : %1\r\nتم استيراد : %2")
        .arg(sheets)
        .arg(students);
}

SheetCells primaryNotice(
    const QString& name, const QString& section, const QList<QPair<QString, QVariant>>& subjects)
{
    SheetCells sheet;
    sheet.cells << qMakePair(QStringLiteral("W12"), QVariant(name))
                << qMakePair(QStringLiteral("AA17"), QVariant(kPrimaryClass))
                << qMakePair(QStringLiteral("AA22"), QVariant(section));
    sheet.cells << subjects;
    return sheet;
}

// Four notices: Ahmad (slot 1 a mapped subject, slot 2 an unmapped one, slot
// 3 without level, slot 4 empty), a name no student carries, a name two
// students of the class and section carry, and Ahmad's notice again.
QList<SheetCells> primaryDocument()
{
    const QList<QPair<QString, QVariant>> ahmad {
        { QStringLiteral("Z30"), QStringLiteral("اللغة العربية") },
        { QStringLiteral("U30"), QStringLiteral("متقدم") },
        { QStringLiteral("G30"), QStringLiteral("المهارات الحياتية") },
        { QStringLiteral("E30"), QStringLiteral("متفوق") },
        { QStringLiteral("Z31"), QStringLiteral("الرياضيات") },
    };
    const QList<QPair<QString, QVariant>> any {
        { QStringLiteral("Z30"), QStringLiteral("العلوم") },
        { QStringLiteral("U30"), QStringLiteral("متمكن") },
    };
    return { primaryNotice(kAhmad, QStringLiteral("1"), ahmad),
        primaryNotice(QStringLiteral("طالب غير مسجل"), QStringLiteral("1"), any),
        primaryNotice(kSalem, QStringLiteral("2"), any),
        primaryNotice(kAhmad, QStringLiteral("1"), ahmad) };
}

SheetCells intermediateNotice(const QVariant& identity, const QVariant& classRank,
    const QVariant& sectionRank, const QString& overall, const QStringList& subjectsAndGrades)
{
    SheetCells sheet;
    sheet.cells << qMakePair(QStringLiteral("P32"), identity)
                << qMakePair(QStringLiteral("F52"), classRank)
                << qMakePair(QStringLiteral("F53"), sectionRank)
                << qMakePair(QStringLiteral("AM54"), QVariant(overall));
    for (int i = 0; i + 1 < subjectsAndGrades.size(); i += 2) {
        sheet.cells << qMakePair(
            QStringLiteral("AO%1").arg(37 + i / 2), QVariant(subjectsAndGrades[i]))
                    << qMakePair(QStringLiteral("U%1").arg(37 + i / 2),
                           QVariant(subjectsAndGrades[i + 1]));
    }
    return sheet;
}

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

void addStudent(const testing::ProgramFolder& folder, const QString& id, const QString& name,
    const QString& sClass, const QString& section)
{
    folder.exec(QStringLiteral("INSERT INTO student (id_nom, nam, s_class, s_section, order_class, "
                               "Order_Section, takder_aam, count_daeef, count_momtaz) "
                               "VALUES (?, ?, ?, ?, 4, 2, 'جيد', '3', '5')"),
        { id, name, sClass, section });
}

void addPrimaryStudents(const testing::ProgramFolder& folder)
{
    addStudent(folder, QStringLiteral("1111111111"), kAhmad, kPrimaryClass, QStringLiteral("1"));
    addStudent(folder, QStringLiteral("2222222222"), kSalem, kPrimaryClass, QStringLiteral("2"));
    addStudent(folder, QStringLiteral("3333333333"), kSalem, kPrimaryClass, QStringLiteral("2"));
}

void addIntermediateStudents(const testing::ProgramFolder& folder)
{
    addStudent(folder, QStringLiteral("1012345678"), QStringLiteral("محمد"),
        QStringLiteral("الثاني المتوسط"), QStringLiteral("1"));
    addStudent(folder, QStringLiteral("1098765432"), QStringLiteral("فهد"),
        QStringLiteral("الثالث المتوسط"), QStringLiteral("2"));
}

QStringList rows(db::Session& s, const QString& sql)
{
    QStringList values;
    for (const auto& row : s.db_conn.query(sql).rows) {
        QStringList fields;
        for (const auto& v : row)
            fields << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        values << fields.join(QLatin1Char('|'));
    }
    return values;
}

int resultRowCount(db::Session& s)
{
    const auto count = s.db_conn.query(QStringLiteral("SELECT COUNT(*) FROM student_results"));
    return count.rows.first().first().toInt();
}

template <typename Window> Window* openWindow(testing::AppSession& s, const QString& document)
{
    auto* window = s.windows().load<Window>();
    if (window) {
        window->show();
        window->documentPathLabel->setText(document);
    }
    return window;
}

// The results window named by a test's data row, loaded afresh.
imports::ResultsImportWindow* loadResultsWindow(testing::AppSession& s, const QString& window)
{
    if (window == QLatin1String("PrimaryResultsImportWindow"))
        return s.windows().load<imports::PrimaryResultsImportWindow>();
    if (window == QLatin1String("IntermediateResultsImportWindow"))
        return s.windows().load<imports::IntermediateResultsImportWindow>();
    return nullptr;
}

// The progress window's bar, found whatever the window calls it.
QProgressBar* progressBar(testing::AppSession& s)
{
    return ui::ProgressWindow::instance(s.windows())->findChild<QProgressBar*>();
}

} // namespace

class TestResultsImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        app::setupApplication(*qApp);
        QVERIFY(m_files.isValid());
        m_primary = m_files.filePath(QStringLiteral("primary.xlsx"));
        m_intermediate = m_files.filePath(QStringLiteral("intermediate.xlsx"));
        QVERIFY(testing::writeWorkbook(m_primary, primaryDocument()));
        QVERIFY(testing::writeWorkbook(m_intermediate, intermediateDocument()));
    }

    void importsPrimaryResults()
    {
        testing::ProgramFolder folder;
        addPrimaryStudents(folder);
        auto s = folder.session();
        auto* form = s->windows().load<imports::PrimaryResultsImportWindow>();
        QVERIFY(form);
        form->show();
        QCOMPARE(form->periodBox->currentText(), kFirstPrimaryPeriod);
        QVERIFY(form->periodBox->isEnabled());
        ui::MessageHook hook;
        ui::FileChooser::setNextFileForTests(m_primary);
        QTest::mouseClick(form->chooseDocumentButton, Qt::LeftButton);
        QCOMPARE(form->documentPathLabel->text(), m_primary);
        QTest::mouseClick(form->importButton, Qt::LeftButton);

        QCOMPARE(hook.texts(),
            QStringList({ announce(kFirstPrimaryPeriod),
                QStringLiteral("الطالب : ") + common::isolated(QStringLiteral("طالب غير مسجل"))
                    + QStringLiteral(" لم يتم جلب نتيجته لعدم وجود اسمه في قاعد بيانات الطلاب\r\n")
                    + QStringLiteral("الطالب : ") + common::isolated(kSalem)
                    + QStringLiteral(" لم يتم جلب نتيجته لوجود أكثر من طالب بهذا الاسم في الصف و "
                                     "الفصل\r\n"),
                done(4, 1) }));
        for (const auto& shown : hook.shown())
            QCOMPARE(shown.style, ui::MsgStyle::Info);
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
        QCOMPARE(s->option(QStringLiteral("fatra")), kFirstPrimaryPeriod);
        QVERIFY(!form->periodBox->isEnabled());
        QVERIFY(form->isEnabled());
        QVERIFY(!ui::ProgressWindow::instance(s->windows())->isVisible());

        // The same document again adds nothing.
        hook.clear();
        QTest::mouseClick(form->importButton, Qt::LeftButton);
        QCOMPARE(hook.last(), done(4, 0));
        QCOMPARE(resultRowCount(*s), 2);
    }

    // The slot-3 subject box: "NO" and an empty box switch the slot off; "no"
    // is taken as an address and ends the import, keeping the rows added.
    void primarySlotSwitches_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("fails");
        QTest::newRow("NO") << QStringLiteral("NO") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("no") << QStringLiteral("no") << true;
        QTest::newRow("not an address") << QStringLiteral("Z3 0") << true;
    }

    void primarySlotSwitches()
    {
        QFETCH(QString, box);
        QFETCH(bool, fails);
        testing::ProgramFolder folder;
        addPrimaryStudents(folder);
        auto s = folder.session();
        auto* form = openWindow<imports::PrimaryResultsImportWindow>(*s, m_primary);
        form->periodBox->setEditText(QStringLiteral("فترة تجريبية"));
        form->subjectCellBoxes[2]->setEditText(box);
        ui::MessageHook hook;
        QTest::mouseClick(form->importButton, Qt::LeftButton);
        QCOMPARE(hook.last(), fails ? kWrongCode : done(4, 1));
        QCOMPARE(rows(*s, QStringLiteral("SELECT subject_nam FROM student_results ORDER BY rowid")),
            QStringList({ QStringLiteral("العربي"), QStringLiteral("المهارات الحياتية") }));
        QCOMPARE(s->option(QStringLiteral("fatra")), QStringLiteral("فترة تجريبية"));
        QVERIFY(!form->periodBox->isEnabled());
        QVERIFY(form->isEnabled());
    }

    void primaryStudentBoxMustBeAnAddress()
    {
        testing::ProgramFolder folder;
        addPrimaryStudents(folder);
        auto s = folder.session();
        auto* form = openWindow<imports::PrimaryResultsImportWindow>(*s, m_primary);
        form->studentCellBoxes[Layout::NameCell]->setEditText(QStringLiteral("NO"));
        ui::MessageHook hook;
        QTest::mouseClick(form->importButton, Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList({ announce(kFirstPrimaryPeriod), kWrongCode }));
        QCOMPARE(resultRowCount(*s), 0);
    }

    // The checks that stop before anything is written.
    void refusesBeforeWriting_data()
    {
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
        QApplication::setActiveWindow(form);
        form->periodBox->setEditText(period);
        ui::MessageHook hook;
        QTest::mouseClick(form->importButton, Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { message });
        QCOMPARE(s->option(QStringLiteral("fatra")), QString());
        QVERIFY(form->periodBox->isEnabled());
        QCOMPARE(resultRowCount(*s), 0);
        if (period.isEmpty())
            QVERIFY(form->periodBox->hasFocus());
    }

    void importsIntermediateResults_data()
    {
        QTest::addColumn<QString>("overallBox");
        QTest::addColumn<QString>("overall");
        QTest::newRow("overall grade off") << QStringLiteral("NO") << QString();
        QTest::newRow("overall grade read") << QStringLiteral("AM54") << QStringLiteral("ممتاز");
    }

    void importsIntermediateResults()
    {
        QFETCH(QString, overallBox);
        QFETCH(QString, overall);
        testing::ProgramFolder folder;
        addIntermediateStudents(folder);
        auto s = folder.session();
        auto* form = openWindow<imports::IntermediateResultsImportWindow>(*s, m_intermediate);
        QCOMPARE(
            form->studentCellBoxes[Layout::OverallGradeCell]->currentText(), QStringLiteral("NO"));
        form->studentCellBoxes[Layout::OverallGradeCell]->setEditText(overallBox);
        ui::MessageHook hook;
        QTest::mouseClick(form->importButton, Qt::LeftButton);
        const QString period = QStringLiteral("الفصل الدراسي الأول الفترة الأولى");
        // An identity number no student carries is skipped without a word.
        QCOMPARE(hook.texts(), QStringList({ announce(period), done(3, 2) }));
        // Numbers in the identity and rank cells are stored as their digits;
        // the class is the stored one; a grade off the scale is kept as read.
        const QString third = QStringLiteral("1098765432|12|4|")
            + (overall.isEmpty() ? QString() : QStringLiteral("جيد جداً"))
            + QStringLiteral("|العلوم|رائع|الثالث المتوسط");
        QCOMPARE(rows(*s,
                     QStringLiteral("SELECT id_nom, order_class, Order_Section, takder_aam, "
                                    "subject_nam, subject_grade, s_class FROM student_results "
                                    "ORDER BY rowid")),
            QStringList({ QStringLiteral("1012345678|3|1|") + overall
                    + QStringLiteral("|الرياضيات|جيد جداً|الثاني المتوسط"),
                QStringLiteral("1012345678|3|1|") + overall
                    + QStringLiteral("|الإنجليزي|ممتاز|الثاني المتوسط"),
                third }));
        QCOMPARE(s->option(QStringLiteral("fatra")), period);
    }

    void intermediateRankBoxMustBeAnAddress()
    {
        testing::ProgramFolder folder;
        addIntermediateStudents(folder);
        auto s = folder.session();
        auto* form = openWindow<imports::IntermediateResultsImportWindow>(*s, m_intermediate);
        form->studentCellBoxes[Layout::ClassRankCell]->setEditText(QStringLiteral("NO"));
        ui::MessageHook hook;
        QTest::mouseClick(form->importButton, Qt::LeftButton);
        QCOMPARE(hook.last(), kWrongCode);
        QCOMPARE(resultRowCount(*s), 0);
        QVERIFY(form->isEnabled());
    }

    // The main window presets the boxes for the school's stage.
    void presetsForTheStage_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QStringList>("subjects");
        QTest::addColumn<QStringList>("grades");
        QTest::addColumn<QString>("identity");
        QStringList subjects, grades;
        for (int i = 0; i < 16; ++i) {
            subjects << (i < 13 ? QStringLiteral("AO%1").arg(37 + i) : QStringLiteral("NO"));
            grades << (i < 13 ? QStringLiteral("U%1").arg(37 + i) : QStringLiteral("NO"));
        }
        QTest::newRow("intermediate")
            << QStringLiteral("متوسط") << subjects << grades << QStringLiteral("P32");
        subjects.clear();
        grades.clear();
        for (int i = 0; i < 16; ++i) {
            subjects << (i < 15 ? QStringLiteral("AP%1").arg(34 + i) : QStringLiteral("NO"));
            grades << (i < 15 ? QStringLiteral("V%1").arg(34 + i) : QStringLiteral("NO"));
        }
        QTest::newRow("secondary")
            << QStringLiteral("ثانوي") << subjects << grades << QStringLiteral("Q29");
    }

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
        QTest::mouseClick(main->resultsImportButton, Qt::LeftButton);
        auto* form = s->windows().find<imports::IntermediateResultsImportWindow>();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QVERIFY(!main->isVisible());
        QStringList shownSubjects, shownGrades;
        for (int i = 0; i < 16; ++i) {
            shownSubjects << form->subjectCellBoxes[i]->currentText();
            shownGrades << form->gradeCellBoxes[i]->currentText();
        }
        QCOMPARE(shownSubjects, subjects);
        QCOMPARE(shownGrades, grades);
        QCOMPARE(form->studentCellBoxes[Layout::IdentityCell]->currentText(), identity);
        QCOMPARE(
            form->studentCellBoxes[Layout::ClassRankCell]->currentText(), QStringLiteral("F52"));
        QCOMPARE(
            form->studentCellBoxes[Layout::SectionRankCell]->currentText(), QStringLiteral("F53"));
        QCOMPARE(
            form->studentCellBoxes[Layout::OverallGradeCell]->currentText(), QStringLiteral("NO"));
        QCOMPARE(form->subjectCellBoxes[13]->count(), 2); // "NO", "AP47"
        QCOMPARE(form->subjectCellBoxes[15]->count(), 1); // "NO"
        form->close();
        QVERIFY(main->isVisible());
    }

    void primaryWindowFromTheMainWindow()
    {
        testing::ProgramFolder folder;
        folder.exec(
            QStringLiteral("UPDATE optionform SET marhala = ?"), { QStringLiteral("ابتدائي") });
        auto s = folder.session();
        auto* main = s->windows().load<app::MainWindow>();
        main->show();
        QTest::mouseClick(main->resultsImportButton, Qt::LeftButton);
        auto* form = s->windows().find<imports::PrimaryResultsImportWindow>();
        QVERIFY(form);
        QCOMPARE(form->subjectCellBoxes[1]->currentText(), QStringLiteral("G30"));
        QCOMPARE(form->gradeCellBoxes[10]->currentText(), QStringLiteral("U35"));
        QCOMPARE(form->studentCellBoxes[Layout::ClassCell]->currentText(), QStringLiteral("AA17"));
        form->close();
        QVERIFY(main->isVisible());
    }

    // One loaded period for both windows; its deletion frees them again.
    void periodLockAndDeletion()
    {
        testing::ProgramFolder folder;
        addPrimaryStudents(folder);
        auto s = folder.session();
        auto* primary = openWindow<imports::PrimaryResultsImportWindow>(*s, m_primary);
        primary->periodBox->setEditText(QStringLiteral("فترة كتبها المستخدم"));
        ui::MessageHook hook;
        QTest::mouseClick(primary->importButton, Qt::LeftButton);
        QCOMPARE(hook.last(), done(4, 1));

        auto* other = openWindow<imports::IntermediateResultsImportWindow>(*s, QString());
        QVERIFY(!other->periodBox->isEnabled());
        QCOMPARE(other->periodBox->currentText(), QStringLiteral("فترة كتبها المستخدم"));
        primary = openWindow<imports::PrimaryResultsImportWindow>(*s, QString());
        QVERIFY(!primary->periodBox->isEnabled());
        QCOMPARE(primary->periodBox->currentText(), QStringLiteral("فترة كتبها المستخدم"));

        // No keeps everything.
        hook.clear();
        hook.answerNext(ui::MsgAnswer::No);
        QTest::mouseClick(other->deleteButton, Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("هل تريد حذف بيانات الفترة السابقة") });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::YesNo);
        QCOMPARE(resultRowCount(*s), 2);

        hook.clear();
        QTest::mouseClick(other->deleteButton, Qt::LeftButton);
        QCOMPARE(hook.texts(),
            QStringList({ QStringLiteral("هل تريد حذف بيانات الفترة السابقة"),
                QStringLiteral("تم حذف النتائج الخاصة بالفترة السابقة بنجاح") }));
        QCOMPARE(resultRowCount(*s), 0);
        QCOMPARE(s->option(QStringLiteral("fatra")), QString());
        QVERIFY(other->periodBox->isEnabled());
        QCOMPARE(other->periodBox->currentText(), QString());
        QVERIFY(other->isEnabled());
        // The deletion counted the three students on the progress window.
        auto* progress = s->windows().find<ui::ProgressWindow>();
        QVERIFY(progress && !progress->isVisible());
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

        primary = openWindow<imports::PrimaryResultsImportWindow>(*s, QString());
        QVERIFY(primary->periodBox->isEnabled());
        QCOMPARE(primary->periodBox->currentText(), kFirstPrimaryPeriod);
    }

    void deletionWithoutStudents()
    {
        testing::ProgramFolder folder;
        folder.exec(QStringLiteral("UPDATE optionform SET fatra = ?"), { QStringLiteral("قديمة") });
        folder.exec(QStringLiteral("INSERT INTO student_results (id_nom) VALUES ('1')"));
        auto s = folder.session();
        auto* form = openWindow<imports::PrimaryResultsImportWindow>(*s, QString());
        QVERIFY(!form->periodBox->isEnabled());
        ui::MessageHook hook;
        QTest::mouseClick(form->deleteButton, Qt::LeftButton);
        QCOMPARE(hook.last(), QStringLiteral("تم حذف النتائج الخاصة بالفترة السابقة بنجاح"));
        QCOMPARE(resultRowCount(*s), 0);
        QCOMPARE(s->option(QStringLiteral("fatra")), QString());
        QCOMPARE(progressBar(*s)->value(), 0);
    }

    // A file that cannot be read: its reason is shown and neither the period
    // nor the results change.
    void refusesUnreadableFiles_data()
    {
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

    void refusesUnreadableFiles()
    {
        QFETCH(QString, window);
        QFETCH(bool, damagedCopy);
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
        const QString expected = testing::openFailureMessage(path);
        QVERIFY(!expected.isEmpty());

        testing::ProgramFolder folder;
        addPrimaryStudents(folder);
        addIntermediateStudents(folder);
        auto s = folder.session();
        auto* form = loadResultsWindow(*s, window);
        form->show();
        form->documentPathLabel->setText(path);
        ui::MessageHook hook;
        QTest::mouseClick(form->importButton, Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { expected });
        QCOMPARE(s->option(QStringLiteral("fatra")), QString());
        QVERIFY(form->periodBox->isEnabled());
        QVERIFY(form->isEnabled());
        QCOMPARE(resultRowCount(*s), 0);
    }

    // The import drives the progress window's caption and bar while the
    // import window is disabled.
    void drivesTheProgressWindow()
    {
        testing::ProgramFolder folder;
        addIntermediateStudents(folder);
        auto s = folder.session();
        auto* form = openWindow<imports::IntermediateResultsImportWindow>(*s, m_intermediate);
        auto* progress = ui::ProgressWindow::instance(s->windows());
        ui::MessageHook hook;
        QList<int> values;
        bool shownAsExpected = true;
        connect(progress->findChild<QProgressBar*>(), &QProgressBar::valueChanged, this,
            [&](int value) {
                values << value;
                shownAsExpected = shownAsExpected && progress->isVisible() && !form->isEnabled();
            });
        QTest::mouseClick(form->importButton, Qt::LeftButton);
        QCOMPARE(hook.last(), done(3, 2));
        QCOMPARE(progress->windowTitle(), QStringLiteral("استيراد النتائج"));
        QCOMPARE(progress->findChild<QProgressBar*>()->maximum(), 3);
        QCOMPARE(values.last(), 3);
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

    void rendersTheWindows()
    {
        QFETCH(QString, window);
        testing::ProgramFolder folder;
        auto s = folder.session();
        auto* form = loadResultsWindow(*s, window);
        form->documentPathLabel->setText(QStringLiteral("/home/school/noor/results.xlsx"));
        form->show();
        const QImage image = form->grab().toImage();
        QVERIFY(!image.isNull());
        const QString dir = qEnvironmentVariable("RENDER_DIR");
        if (!dir.isEmpty())
            QVERIFY(image.save(dir + QLatin1Char('/') + window + QStringLiteral(".png")));

        // Halfway through an import.
        ui::ProgressScope progress(s->windows(), form, QStringLiteral("استيراد النتائج"));
        progress.callback()(4, 10);
        auto* progressWindow = ui::ProgressWindow::instance(s->windows());
        QVERIFY(!form->isEnabled());
        QVERIFY(progressWindow->isVisible());
        QCOMPARE(progressWindow->findChild<QProgressBar*>()->value(), 4);
        if (!dir.isEmpty())
            QVERIFY(progressWindow->grab().save(
                dir + QLatin1Char('/') + window + QStringLiteral("-progress.png")));
        progress.finish();
        QVERIFY(form->isEnabled());
        QVERIFY(!progressWindow->isVisible());
    }

private:
    QTemporaryDir m_files;
    QString m_primary;
    QString m_intermediate;
};

QTEST_MAIN(TestResultsImport)
#include "tst_results_import.moc"
