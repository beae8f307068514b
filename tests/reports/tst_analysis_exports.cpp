// The export buttons of the intermediate and secondary analysis window,
// pressed as a user would, with the documents read back from their files.

#include "analysis/school.h"
#include "core/platform/desktop/desktop.h"
#include "core/platform/docx/document.h"
#include "core/platform/office/show_document.h"
#include "core/reports/analysis_reports.h"
#include "core/users/rights.h"
#include "gui/analysis/analysis_grid.h"
#include "gui/analysis/analysis_window.h"
#include "gui/analysis/subjects_chart.h"
#include "gui/reports/analysis_exports.h"
#include "gui/reports/report_export.h"
#include "gui/ui/message.h"
#include "gui/ui/progress_window.h"
#include "support/docx_readback.h"
#include "support/find_part.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <pugixml.hpp>

using namespace testing;

namespace {

// Clicks the centre of the tab's rectangle, so the tab bar's own mouse handling switches the page,
// as a user's click would.
void clickTab(QTabBar* bar, int index)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

using testing::countOf;
using testing::Opened;
using testing::readBack;

// Counts w:tr rows from 0 to reach `row`, then w:tc cells in that row to reach `column`, and joins
// every w:t text beneath the cell, since one cell's text can be split over several runs. A row or
// column past the end gives an empty string; for example, row 0 and column 1 give the second cell
// of the first row.
QString cellText(pugi::xml_node table, int row, int column)
{
    int r = 0;
    for (pugi::xml_node tr : table.children("w:tr")) {
        if (r++ != row)
            continue;
        int c = 0;
        for (pugi::xml_node tc : tr.children("w:tc")) {
            if (c++ != column)
                continue;
            QString text;
            for (pugi::xpath_node t : tc.select_nodes(".//w:t"))
                text += QString::fromUtf8(t.node().child_value());
            return text;
        }
    }
    return {};
}

} // namespace

// Each test function gets a fresh AnalysisWindow on a school built once for the whole case. The
// open hook catches every document the program would open, so nothing reaches an office suite.
class TestAnalysisExports : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolder> m_folder;
    // The logged-in session that every test shares; initTestCase checks the login before any test
    // runs.
    std::unique_ptr<testing::AppSession> m_session;
    analysis::AnalysisWindow* m_form = nullptr;
    // The paths handed to the open hook, cleared before each test; a successful export is expected
    // to add exactly one.
    QStringList m_opened;
    // The value the open hook returns, so a test can make the program see the open as failed; init
    // resets it to true.
    bool m_openSucceeds = true;

    // Selects the tab first, so the button's page is the one showing when it is clicked.
    void press(int tab, QPushButton* command)
    {
        clickTab(part<QTabBar>(*m_form, "analysisTabs"), tab);
        QTest::mouseClick(command, Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        app::setupApplication(*qApp);
        m_folder = std::make_unique<ProgramFolder>();
        buildSchool(*m_folder);
        m_session = m_folder->session();
        QVERIFY(m_session->isLoggedIn());
        // The lambda captures this, so cleanupTestCase clears the hook before the test object goes
        // away.
        platform::desktop::setOpenHook([this](const QString& path) {
            m_opened << path;
            return m_openSucceeds;
        });
    }
    void init()
    {
        m_opened.clear();
        m_openSucceeds = true;
        // A new window for each test, so a subject choice or chart mode set by one test does not
        // leak into the next.
        m_form = showAnalysisWindow(*m_session);
        QVERIFY(m_form);
    }
    void cleanup()
    {
        m_session->windows().unload<analysis::AnalysisWindow>();
        // refusalsBuildNothing sets this right to 0, so it is restored here. reloadUser makes the
        // session read the restored right.
        m_folder->exec(QStringLiteral("UPDATE users SET Right_14 = 1"));
        QVERIFY(m_session->reloadUser());
    }
    void cleanupTestCase()
    {
        // Cleared first because the hook refers to this object.
        platform::desktop::setOpenHook({});
        m_session->windows().unloadAll();
        m_session.reset();
        m_folder.reset();
    }

    // `columns` is the w:gridCol count of the document's data table. `copiesGrid` false means the
    // document's first row is not the grid's header, so row 0 is left out of the cell comparison.
    void exportsShowWhatTheWindowShows_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("analysis");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("copiesGrid");

        QTest::newRow("weak students, all subjects") << 0 << "showWeakButton"
                                                     << "exportWeakButton" << 7 << true << true;
        QTest::newRow("weak students draft") << 0 << "showWeakButton"
                                             << "exportWeakDraftButton" << 5 << true << false;
        QTest::newRow("subjects, per grade") << 1 << "showSubjectsButton"
                                             << "exportSubjectsButton" << 13 << true << true;
        QTest::newRow("ranking") << 2 << "showRankingButton"
                                 << "exportRankingButton" << 12 << true << true;
    }
    void exportsShowWhatTheWindowShows()
    {
        QFETCH(int, tab);
        QFETCH(QString, analysis);
        QFETCH(QString, command);
        QFETCH(int, columns);
        QFETCH(bool, landscape);
        QFETCH(bool, copiesGrid);

        press(tab, m_form->findChild<QPushButton*>(analysis));
        // Picks the grid on the chosen tab: 0 is weak students, 1 is subjects, and any other tab
        // is the ranking.
        const analysis::AnalysisGrid* grid = tab == 0
            ? part<analysis::AnalysisGrid>(*m_form, "weakGrid")
            : tab == 1 ? part<analysis::AnalysisGrid>(*m_form, "subjectsGrid")
                       : part<analysis::AnalysisGrid>(*m_form, "rankingGrid");
        // More than the header row is needed, because a grid holding only its header makes the
        // export refuse with the no-data message.
        QVERIFY(grid->gridRowCount() > 1);
        const QString title = (tab == 0 ? part<QLabel>(*m_form, "weakTitleLabel")
                : tab == 1              ? part<QLabel>(*m_form, "chartTitleLabel")
                                        : part<QLabel>(*m_form, "rankingTitleLabel"))
                                  ->text();

        ui::MessageHook hook;
        press(tab, m_form->findChild<QPushButton*>(command));
        // Any message shown fails the test, and the failure names the last message.
        QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.last()));
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_form->isEnabled());
        // The progress window is hidden again once the export ends. Its bar keeps its final value,
        // one step per grid row, header row included.
        QVERIFY(!ui::ProgressWindow::instance(m_session->windows())->isVisible());
        QCOMPARE(
            testing::part<QProgressBar>(*ui::ProgressWindow::instance(m_session->windows()), "bar")
                ->value(),
            grid->gridRowCount());
        QCOMPARE(ui::ProgressWindow::instance(m_session->windows())->windowTitle(),
            reports::kExportCaption);

        const auto opened = readBack(m_opened.first());
        // The data sits in the second of the two tables, which is why index 1 is used below.
        QCOMPARE(int(opened->tables.size()), 2);
        QCOMPARE(opened->landscape, landscape);
        const pugi::xml_node table = opened->tables.at(1);
        QCOMPARE(countOf(table.child("w:tblGrid"), "w:gridCol"), columns);
        // One row per grid row, then the row that holds the signatures.
        QCOMPARE(countOf(table, "w:tr"), grid->gridRowCount() + 1);
        for (int r = 0; r < grid->gridRowCount(); ++r) {
            if (copiesGrid || r > 0) {
                QCOMPARE(cellText(table, r, 1), grid->cellText(r, 1));
                QCOMPARE(cellText(table, r, 3), grid->cellText(r, 3));
            }
        }
        const QString xml = platform::docx::readDocumentXml(m_opened.first());
        // A title can span lines joined by CR LF, and only its last line is looked for.
        // section(-1) gives the text after the last break, or the whole title when it has no
        // break.
        QVERIFY(xml.contains(title.section(QStringLiteral("\r\n"), -1)));
    }

    void oneSubjectIsPortrait()
    {
        // Index 1 picks a single subject. The slot is then called directly so the window reacts to
        // the change before Show is pressed.
        part<QComboBox>(*m_form, "subjectBox")->setCurrentIndex(1);
        m_form->subjectPicked();
        press(0, part<QPushButton>(*m_form, "showWeakButton"));
        QCOMPARE(part<analysis::AnalysisGrid>(*m_form, "weakGrid")->columnCount(), 6);
        ui::MessageHook hook;
        press(0, part<QPushButton>(*m_form, "exportWeakButton"));
        QCOMPARE(m_opened.size(), 1);
        const auto opened = readBack(m_opened.first());
        QVERIFY(!opened->landscape);
        // With one subject, the grid's six columns are followed in the document by a seventh, and
        // its heading is checked in the first row.
        QCOMPARE(cellText(opened->tables.at(1), 0, 6), QStringLiteral("ملاحظات"));
        // A portrait page lays the signatures out in two columns.
        QCOMPARE(
            countOf(testing::signaturesOf(opened->tables.at(1)).child("w:tblGrid"), "w:gridCol"),
            2);
    }

    void aggregateSubjectsArePortrait()
    {
        // The mode option sits on the subjects page, so that tab is shown before the aggregate
        // option is checked and the window told of the change.
        clickTab(part<QTabBar>(*m_form, "analysisTabs"), 1);
        part<QRadioButton>(*m_form, "aggregateButton")->setChecked(true);
        m_form->subjectsModeChanged();
        press(1, part<QPushButton>(*m_form, "showSubjectsButton"));
        QCOMPARE(part<analysis::AnalysisGrid>(*m_form, "subjectsGrid")->columnCount(), 7);
        ui::MessageHook hook;
        press(1, part<QPushButton>(*m_form, "exportSubjectsButton"));
        QCOMPARE(m_opened.size(), 1);
        const auto opened = readBack(m_opened.first());
        QVERIFY(!opened->landscape);
        QCOMPARE(countOf(opened->tables.at(1).child("w:tblGrid"), "w:gridCol"), 7);
    }

    void refusalsBuildNothing_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("command");
        QTest::newRow("weak students") << 0 << "exportWeakButton";
        QTest::newRow("draft") << 0 << "exportWeakDraftButton";
        QTest::newRow("subjects") << 1 << "exportSubjectsButton";
        QTest::newRow("chart") << 1 << "exportChartButton";
        QTest::newRow("ranking") << 2 << "exportRankingButton";
    }
    void refusalsBuildNothing()
    {
        QFETCH(int, tab);
        QFETCH(QString, command);
        QPushButton* button = m_form->findChild<QPushButton*>(command);
        // The chart file is removed so the final check can prove a refused chart export writes no
        // picture.
        QFile::remove(m_session->path(reports::kChartFileName));

        // Every grid holds only its header row: no data.
        ui::MessageHook hook;
        press(tab, button);
        // The window was never asked to show anything, so each grid holds only its header row and
        // the no-data message comes with the Ok style.
        QCOMPARE(hook.texts(), QStringList { reports::kNoData });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::Ok);

        // The right comes first.
        m_folder->exec(QStringLiteral("UPDATE users SET Right_14 = 0"));
        QVERIFY(m_session->reloadUser());
        hook.clear();
        press(tab, button);
        QCOMPARE(hook.texts(), QStringList { users::Refusal::PrintData });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::PlainOk);

        // Neither refusal opens a document or leaves the window disabled.
        QVERIFY(m_opened.isEmpty());
        QVERIFY(m_form->isEnabled());
        QVERIFY(!QFile::exists(m_session->path(reports::kChartFileName)));
    }

    // A 10x10 picture is saved at the chart's path. Its size must not appear among the document's
    // pictures, which shows the export drew a new chart.
    void chartExportUsesAFreshPicture()
    {
        // A picture left by an earlier export must not reach the new report.
        QImage stale(10, 10, QImage::Format_RGB32);
        stale.fill(Qt::red);
        QVERIFY(stale.save(m_session->path(reports::kChartFileName), "BMP"));

        press(1, part<QPushButton>(*m_form, "showSubjectsButton"));
        ui::MessageHook hook;
        press(1, part<QPushButton>(*m_form, "exportChartButton"));
        QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.last()));
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_form->isEnabled());
        // The chart's own caption, and a bar that stood still (no busy indicator).
        const ui::ProgressWindow* progress = ui::ProgressWindow::instance(m_session->windows());
        QCOMPARE(progress->windowTitle(), reports::kChartExportCaption);
        QVERIFY(!progress->isVisible());
        // A maximum above 0 with a value of 0 means a fixed-range bar that never moved. A busy
        // indicator would have a maximum of 0.
        QVERIFY(testing::part<QProgressBar>(*progress, "bar")->maximum() > 0);
        QCOMPARE(testing::part<QProgressBar>(*progress, "bar")->value(), 0);

        const QImage saved(m_session->path(reports::kChartFileName));
        QCOMPARE(saved.size(), reports::kChartPictureSize);
        // The export also puts the chart on the clipboard at the same size as the saved picture.
        QCOMPARE(QGuiApplication::clipboard()->image().size(), reports::kChartPictureSize);

        const auto opened = readBack(m_opened.first());
        QVERIFY(opened->landscape);
        QCOMPARE(cellText(opened->tables.at(1), 0, 0), m_form->shownSubjects().titleOneLine);
        QList<QSize> pictures;
        // Collects the size of every picture stored under word/media/ in the package.
        for (const QString& part : platform::docx::partNames(m_opened.first()))
            if (part.startsWith(QStringLiteral("word/media/")))
                pictures
                    << QImage::fromData(*platform::docx::readPart(m_opened.first(), part)).size();
        QVERIFY(pictures.contains(reports::kChartPictureSize));
        QVERIFY(!pictures.contains(QSize(10, 10)));
    }

    void aDocumentThatCannotBeOpenedIsReported()
    {
        press(2, part<QPushButton>(*m_form, "showRankingButton"));
        // Set only after the grid is filled, so the failure hits the export's open alone.
        m_openSucceeds = false;
        ui::MessageHook hook;
        press(2, part<QPushButton>(*m_form, "exportRankingButton"));
        QCOMPARE(hook.shown().size(), 1);
        // The single message must carry the could-not wording, and the window must be enabled
        // again afterwards.
        QVERIFY(hook.last().contains(QStringLiteral("تعذر")));
        QVERIFY(m_form->isEnabled());
    }
};

// QTEST_MAIN builds the QApplication that the widgets and the clipboard need.
QTEST_MAIN(TestAnalysisExports)
#include "tst_analysis_exports.moc"
