// The exports of the primary analysis, called with what the primary analysis
// window shows, as its buttons call them; the documents are read back from
// the files that would have been opened.

#include "gui/reports/primary_exports.h"
#include "support/docx_readback.h"
#include "support/find_part.h"

#include "core/platform/desktop/desktop.h"
#include "core/platform/docx/document.h"
#include "core/users/rights.h"
#include "gui/ui/message.h"
#include "gui/ui/progress_window.h"
#include "support/program_folder.h"
#include "support/result_text.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QProgressBar>
#include <QTest>

#include <pugixml.hpp>

using namespace reports;

namespace {

// Selects which export a test runs. Levels and LevelsOneSubject reach the same export function, as
// do SubjectsAggregate and SubjectsPerLevel; only the values built by shown() tell them apart.
enum class Export
{
    Levels,
    LevelsOneSubject,
    Draft,
    SubjectsAggregate,
    SubjectsPerLevel,
    Chart,
    Outstanding
};

// The four leading columns shared by the student grids (Levels, Draft, LevelsOneSubject and
// Outstanding). The subject grids build their own header instead.
const QStringList kStudentColumns { QStringLiteral("م"), QStringLiteral("الاسم"),
    QStringLiteral("الصف"), QStringLiteral("الفصل") };

// The grid each export reads, as the primary analysis fills it, with `rows`
// data rows below the header row.
testing::TextGrid gridFor(Export which, int rows)
{
    testing::TextGrid grid;
    QStringList header;
    QStringList row;
    // Each case sets a header and one template row of the same length. The template's first cell
    // is left empty because the loop below writes the row number into it. Exports that share a
    // case (Levels and Draft, SubjectsPerLevel and Chart) read grids of the same shape.
    switch (which) {
    case Export::Levels:
    case Export::Draft:
        header = kStudentColumns + QStringList { "لغتي", "الرياضيات", "العلوم" };
        // Seven cells for the seven header columns; the empty subject cell stands for a result not
        // at the chosen level.
        row = QStringList { "", "طالب", "الثالث", "1", "غير مجتاز", "", "متمكن" };
        break;
    case Export::LevelsOneSubject:
        header = kStudentColumns + QStringList { "المادة", "المستوى" };
        row = QStringList { "", "طالب", "الثالث", "1", "العلوم", "متمكن" };
        break;
    case Export::SubjectsAggregate:
        header = QStringList { "م", "المادة", "عدد الطلاب", "الضعف", "نسبة", "التفوق", "نسبة" };
        row = QStringList { "", "لغتي", "30", "3", "10 %", "6", "20 %" };
        break;
    case Export::SubjectsPerLevel:
    case Export::Chart:
        header = QStringList { "م", "المادة", "عدد الطلاب", "غير مجتاز", "نسبة", "متمكن", "نسبة",
            "متقدم", "نسبة", "متفوق", "نسبة" };
        row = QStringList { "", "لغتي", "30", "3", "10 %", "6", "20 %", "9", "30 %", "12", "40 %" };
        break;
    case Export::Outstanding:
        header = kStudentColumns + QStringList { "المستوى العام" };
        row = QStringList { "", "طالب", "الثالث", "1", "متفوق في جميع المواد" };
        break;
    }
    grid.rows << header;
    // Rows are numbered from 1 under the header. rows = 3 yields four grid rows, numbered blank,
    // 1, 2 and 3. rows = 0 yields the header alone, which is the empty grid refusalsBuildNothing
    // passes.
    for (int r = 1; r <= rows; ++r) {
        row[0] = QString::number(r);
        grid.rows << row;
    }
    return grid;
}

using testing::countOf;
using testing::Opened;
using testing::readBack;

using testing::textOf;

} // namespace

// Lets QTest::addColumn<Export> and QFETCH carry the enum through the data-driven tests.
Q_DECLARE_METATYPE(Export)

class TestPrimaryExports : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;
    // The logged-in session every export receives; its window registry holds the progress window
    // that is read after each run.
    std::unique_ptr<testing::AppSession> m_session;
    // The owner widget handed to each export; the tests check that it is enabled again once the
    // export returns.
    std::unique_ptr<QWidget> m_window;
    // Paths the desktop open hook received in place of opening a viewer. A test expects exactly
    // one after a successful export and none after a refusal.
    QStringList m_opened;
    // Sizes drawChart was asked for, so a test can tell whether an export drew the chart and at
    // what size.
    QList<QSize> m_chartsDrawn;

    // Builds the values the primary analysis window would hand to an export, for a grid of `rows`
    // data rows.
    PrimaryExport shown(Export which, int rows)
    {
        PrimaryExport values;
        values.table = gridFor(which, rows);
        // Two title lines joined by \r\n; exportsBuildWhatTheWindowShows looks for the second
        // line's closing words in the document XML.
        values.title = QStringLiteral("الفترة الأولى للعام الدراسي 1446\r\nعنوان التحليل");
        // Only the one-subject form sets allSubjects false; its six-column grid is expected to
        // yield a seven-column table.
        values.allSubjects = which != Export::LevelsOneSubject;
        // Aggregate only for SubjectsAggregate; every other export gets PerLevel.
        values.subjectsMode = which == Export::SubjectsAggregate ? PrimarySubjectsMode::Aggregate
                                                                 : PrimarySubjectsMode::PerLevel;
        // Records each requested size and returns a white picture of exactly that size with one
        // green block, drawn fresh on each call.
        values.drawChart = [this](QSize size) {
            m_chartsDrawn << size;
            QImage chart(size, QImage::Format_RGB32);
            chart.fill(Qt::white);
            QPainter(&chart).fillRect(10, 10, 40, 80, Qt::darkGreen);
            return chart;
        };
        return values;
    }

    // Dispatches to the export function a window button would call, with the session's window
    // registry and m_window as owner in every case.
    void run(Export which, const PrimaryExport& values)
    {
        ui::WindowRegistry& windows = m_session->windows();
        QWidget* owner = m_window.get();
        switch (which) {
        case Export::Levels:
        case Export::LevelsOneSubject:
            return exportStudentsByLevel(*m_session, windows, owner, values);
        case Export::Draft:
            return exportStudentsByLevelDraft(*m_session, windows, owner, values);
        case Export::SubjectsAggregate:
        case Export::SubjectsPerLevel:
            return exportPrimarySubjects(*m_session, windows, owner, values);
        case Export::Chart:
            return exportPrimaryChart(*m_session, windows, owner, values);
        case Export::Outstanding:
            return exportOutstandingStudents(*m_session, windows, owner, values);
        }
    }

    // The progress window the session's registry holds; it is read after an export to see the
    // caption, bar value and visibility the export left behind.
    ui::ProgressWindow* progress() { return ui::ProgressWindow::instance(m_session->windows()); }

private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_session = m_folder->session();
        QVERIFY(m_session->isLoggedIn());
        // Replaces opening a file on the desktop: the hook records the path and reports success,
        // so each export carries on as if a viewer had opened the document.
        platform::desktop::setOpenHook([this](const QString& path) {
            m_opened << path;
            return true;
        });
        // A shown window to serve as the exports' owner, so the tests can see whether it is
        // enabled after each run.
        m_window = std::make_unique<QWidget>();
        m_window->show();
    }
    void init()
    {
        // Per-test records start empty, and the chart file is removed, so that only a file written
        // during this test can be found at that path.
        m_opened.clear();
        m_chartsDrawn.clear();
        QFile::remove(m_session->path(kChartFileName));
    }
    void cleanup()
    {
        // refusalsBuildNothing withdraws Right_14. Setting it back for every user after each test
        // keeps the other tests' exports allowed.
        m_folder->exec(QStringLiteral("UPDATE users SET Right_14 = 1"));
        // Makes the session read the changed rights, as refusalsBuildNothing also does after
        // withdrawing them.
        QVERIFY(m_session->reloadUser());
    }
    void cleanupTestCase()
    {
        // Teardown runs in reverse of setup: first the hook, then the owner window, the registered
        // windows and the session, and last the folder the session came from.
        platform::desktop::setOpenHook({});
        m_window.reset();
        m_session->windows().unloadAll();
        m_session.reset();
        m_folder.reset();
    }

    void exportsBuildWhatTheWindowShows_data()
    {
        // landscape is the page orientation. columns counts the report table's grid columns, and
        // signatureColumns the grid columns of the signature table nested in it. The chart export
        // is tested on its own.
        QTest::addColumn<Export>("which");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("signatureColumns");

        // Seven columns are the four student columns plus three subjects; the draft's five are the
        // same four plus one column gathering the subjects. In these rows the signature table has
        // three columns when the page is landscape and two when it is portrait.
        QTest::newRow("students by level") << Export::Levels << true << 7 << 3;
        QTest::newRow("students by level, one subject")
            << Export::LevelsOneSubject << false << 7 << 2;
        QTest::newRow("draft") << Export::Draft << true << 5 << 3;
        QTest::newRow("subjects, aggregate") << Export::SubjectsAggregate << false << 7 << 2;
        QTest::newRow("subjects, per level") << Export::SubjectsPerLevel << true << 11 << 3;
        QTest::newRow("outstanding students") << Export::Outstanding << false << 5 << 2;
    }
    void exportsBuildWhatTheWindowShows()
    {
        QFETCH(Export, which);
        QFETCH(bool, landscape);
        QFETCH(int, columns);
        QFETCH(int, signatureColumns);

        const PrimaryExport values = shown(which, 3);
        // Collects every message the export would show. An empty list means it ran without
        // complaint; otherwise the last text is printed with the failure.
        ui::MessageHook hook;
        run(which, values);
        QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.last()));
        QCOMPARE(m_opened.size(), 1);

        // The progress window counted every grid row under its caption, and
        // the window is given back.
        QVERIFY(m_window->isEnabled());
        // The progress window is hidden again once the export returns.
        QVERIFY(!progress()->isVisible());
        QCOMPARE(progress()->windowTitle(), kExportCaption);
        // The expected value, rowCount() + 1, is the same count the table's rows are compared with
        // below before the signatures' row is added.
        QCOMPARE(testing::part<QProgressBar>(*progress(), "bar")->value(),
            (values.table.rowCount() + 1));

        const auto opened = readBack(m_opened.first());
        // There are two top-level tables: the letterhead's first and the report's second. The
        // signature table sits inside the report table and is not counted.
        QCOMPARE(int(opened->tables.size()), 2);
        QCOMPARE(opened->landscape, landscape);
        const pugi::xml_node table = opened->tables.at(1);
        QCOMPARE(countOf(table.child("w:tblGrid"), "w:gridCol"), columns);
        // One row per grid row, then the row that holds the signatures.
        QCOMPARE(countOf(table, "w:tr"), (values.table.rowCount() + 1) + 1);
        // The second table row, which is the first data row, begins with the number gridFor wrote:
        // 1.
        QCOMPARE(textOf(table.child("w:tr").next_sibling("w:tr")).left(1), QStringLiteral("1"));
        QCOMPARE(countOf(testing::signaturesOf(table).child("w:tblGrid"), "w:gridCol"),
            signatureColumns);
        // Searches the raw document.xml for the title's second line, wherever it was placed.
        QVERIFY(platform::docx::readDocumentXml(m_opened.first())
                    .contains(QStringLiteral("عنوان التحليل")));
        // None of these exports calls drawChart.
        QVERIFY(m_chartsDrawn.isEmpty());
    }

    void chartIsDrawnAfresh()
    {
        // A picture left by an earlier export must not reach the new report.
        QImage stale(10, 10, QImage::Format_RGB32);
        // A 10 by 10 red picture at the chart path. Its size differs from kChartPictureSize, so
        // any reuse of it would show in the checks below.
        stale.fill(Qt::red);
        QVERIFY(stale.save(m_session->path(kChartFileName), "BMP"));

        PrimaryExport values = shown(Export::Chart, 2);
        values.title = QStringLiteral("الفترة الأولى للعام الدراسي 1446 - مواد الضعف و التفوق");
        ui::MessageHook hook;
        run(Export::Chart, values);
        QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.last()));
        QCOMPARE(m_opened.size(), 1);
        // Exactly one drawing, at kChartPictureSize.
        QCOMPARE(m_chartsDrawn, QList<QSize> { kChartPictureSize });
        QVERIFY(m_window->isEnabled());
        // The chart export runs under its own caption, not kExportCaption.
        QCOMPARE(progress()->windowTitle(), kChartExportCaption);
        QVERIFY(!progress()->isVisible());

        // The file at the chart path now holds the new picture rather than the stale 10 by 10 one.
        QCOMPARE(QImage(m_session->path(kChartFileName)).size(), kChartPictureSize);
        // The picture is also placed on the clipboard at the same size.
        QCOMPARE(QGuiApplication::clipboard()->image().size(), kChartPictureSize);
        const auto opened = readBack(m_opened.first());
        QVERIFY(opened->landscape);
        // The first row of the chart table holds the whole title.
        QCOMPARE(textOf(opened->tables.at(1).child("w:tr")), values.title);
        QList<QSize> pictures;
        // Collects the size of every part under word/media/. A single entry of kChartPictureSize
        // means only the fresh picture was embedded.
        for (const QString& part : platform::docx::partNames(m_opened.first()))
            if (part.startsWith(QStringLiteral("word/media/")))
                pictures
                    << QImage::fromData(*platform::docx::readPart(m_opened.first(), part)).size();
        QCOMPARE(pictures, QList<QSize> { kChartPictureSize });
    }

    void refusalsBuildNothing_data()
    {
        QTest::addColumn<Export>("which");
        // LevelsOneSubject and SubjectsAggregate are left out because they reach the same
        // functions as Levels and SubjectsPerLevel.
        QTest::newRow("students by level") << Export::Levels;
        QTest::newRow("draft") << Export::Draft;
        QTest::newRow("subjects") << Export::SubjectsPerLevel;
        QTest::newRow("chart") << Export::Chart;
        QTest::newRow("outstanding students") << Export::Outstanding;
    }
    void refusalsBuildNothing()
    {
        QFETCH(Export, which);
        // With rows = 0 the grid holds its header row only.
        const PrimaryExport headerOnly = shown(which, 0);

        // A grid holding only its header row: no data, no document.
        ui::MessageHook hook;
        run(which, headerOnly);
        // The empty grid yields exactly one message, kNoData, and no document.
        QCOMPARE(hook.texts(), QStringList { kNoData });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::Ok);

        // The right comes first, even before the empty grid.
        m_folder->exec(QStringLiteral("UPDATE users SET Right_14 = 0"));
        QVERIFY(m_session->reloadUser());
        hook.clear();
        // With the right withdrawn, a grid that has data is refused with the PrintData refusal, in
        // the PlainOk style rather than Ok.
        run(which, shown(which, 2));
        QCOMPARE(hook.texts(), QStringList { users::Refusal::PrintData });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::PlainOk);
        hook.clear();
        run(which, headerOnly);
        QCOMPARE(hook.texts(), QStringList { users::Refusal::PrintData });

        // Across all three runs nothing was opened, nothing was drawn or saved as a chart, and the
        // owner window was enabled again.
        QVERIFY(m_opened.isEmpty());
        QVERIFY(m_chartsDrawn.isEmpty());
        QVERIFY(!QFile::exists(m_session->path(kChartFileName)));
        QVERIFY(m_window->isEnabled());
    }
};

QTEST_MAIN(TestPrimaryExports)
#include "tst_primary_exports.moc"
