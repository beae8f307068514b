// The analysis window of a primary school, driven as a user would.

#include "analysis/flex_grid.h"
#include "analysis/outstanding_students.h"
#include "analysis/primary_analysis_window.h"
#include "analysis/subjects_chart.h"
#include "app/application.h"
#include "app/main_window.h"
#include "letters/student_letters_window.h"
#include "platform/desktop/desktop.h"
#include "platform/docx/document.h"
#include "primary_school.h"
#include "reports/analysis_reports.h"
#include "reports/report_export.h"
#include "support/docx_readback.h"
#include "support/render_dir.h"
#include "ui/message.h"
#include "ui/progress_window.h"
#include "ui/wheel_scroll.h"
#include "users/rights.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QtTest>

#include <pugixml.hpp>

using namespace testing;
using namespace testing::primary;

namespace {

// The combo box's activated signal only fires on user interaction, so it is emitted by hand after
// setCurrentIndex to run the window's handlers as if the user had chosen the entry. It fires even
// when the entry is already current, where setCurrentIndex alone would emit nothing.
void pick(QComboBox* box, int item)
{
    box->setCurrentIndex(item);
    Q_EMIT box->activated(item);
}

// Collects every caption in list order, so a whole combo box can be checked with one QCOMPARE
// against the expected entries.
QStringList items(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Worked example: for a 100 by 20 button the click lands at (92, 10), eight pixels in from the
// right edge and half way down.
void clickOption(QRadioButton* option)
{
    // The button's circle is at its right end in a right-to-left window.
    QTest::mouseClick(
        option, Qt::LeftButton, {}, QPoint(option->width() - 8, option->height() / 2));
}

// Clicks the centre of the tab's rectangle, so the bar changes its page through a real mouse event
// and emits the same signals a user's click would.
void clickTab(QTabBar* bar, int index)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

using testing::textOf;

using testing::countOf;

// An exported report as the user would open it.
struct Report
{
    // Reads the main XML part of the exported .docx and parses it with pugixml. Only tables that
    // are direct children of the body are kept, so a table nested in a cell is not counted. If the
    // root or body is missing, every child() call yields an empty node: tables stays empty,
    // landscape stays false and text comes from an empty node.
    explicit Report(const QString& path)
        : path(path)
    {
        // The parser is given the UTF-8 bytes with their explicit size, so it needs no terminating
        // null.
        const QByteArray bytes = platform::docx::readDocumentXml(path).toUtf8();
        xml.load_buffer(bytes.constData(), size_t(bytes.size()));
        const pugi::xml_node body = xml.child("w:document").child("w:body");
        for (pugi::xml_node t = body.child("w:tbl"); t; t = t.next_sibling("w:tbl"))
            tables.push_back(t);
        // A page without an orient attribute gives an empty string, which counts as portrait.
        landscape
            = std::string_view(body.child("w:sectPr").child("w:pgSz").attribute("w:orient").value())
            == "landscape";
        text = textOf(body);
    }
    // Counts the columns declared in the table's tblGrid, not the cells of any one row. tables.at
    // throws std::out_of_range for an index past the last table.
    int columns(int table) const
    {
        return countOf(tables.at(table).child("w:tblGrid"), "w:gridCol");
    }
    // Row 0 is the heading row. An index past the last row leaves tr as a null node, whose
    // children are also null, so the result is an empty list rather than an error.
    QStringList row(int table, int index) const
    {
        QStringList cells;
        pugi::xml_node tr = tables.at(table).child("w:tr");
        for (int i = 0; i < index && tr; ++i)
            tr = tr.next_sibling("w:tr");
        for (pugi::xml_node tc = tr.child("w:tc"); tc; tc = tc.next_sibling("w:tc"))
            cells << textOf(tc);
        return cells;
    }
    // The package is reread from disk on each call, so the result shows what the file holds now,
    // not what it held when the Report was built. Each picture is converted to RGB32 so it
    // compares pixel for pixel with a chart rendered in memory, whatever format it was stored in.
    QList<QImage> pictures() const
    {
        QList<QImage> images;
        for (const QString& part : platform::docx::partNames(path))
            if (part.startsWith(QStringLiteral("word/media/")))
                images << QImage::fromData(*platform::docx::readPart(path, part))
                              .convertToFormat(QImage::Format_RGB32);
        return images;
    }

    // The path of the file as it was handed to the desktop open hook.
    QString path;
    // pugi::xml_document cannot be copied, so a Report cannot be copied either. The nodes in
    // tables point into this document and are valid only while it lives.
    pugi::xml_document xml;
    std::vector<pugi::xml_node> tables;
    // True only when the body's section properties ask for a landscape page.
    bool landscape = false;
    // All text of the body, used to check that each title line of the analysis appears somewhere
    // in the report.
    QString text;
};

} // namespace

// Drives PrimaryAnalysisWindow through clicks on its tabs, buttons and boxes. One school folder
// and logged-in session serve every test. init opens a fresh window before each test, and cleanup
// unloads the windows and restores the user's rights afterwards. Files that an export asks the
// desktop to open are recorded in m_opened rather than opened.
class TestPrimaryAnalysisWindow : public QObject
{
    Q_OBJECT

private:
    // The school built once in initTestCase; some tests change its rows and put them back before
    // their checks.
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    PrimaryAnalysisWindow* m_form = nullptr;
    // Paths that exports passed to the desktop open hook. It is cleared in init, so each test sees
    // only its own exports.
    QStringList m_opened;

    // A cleared levels tab shows one heading row of four columns and no title. Both the opening
    // state and what a clearing choice leaves behind are checked against this shape.
    bool levelsTabEmpty() const
    {
        return m_form->weakGrid->Rows() == 1 && m_form->weakGrid->Cols() == 4
            && m_form->weakTitleLabel->text().isEmpty();
    }
    // The subjects tab also counts as cleared only when its chart is back to a single placeholder
    // row label and column label.
    bool subjectsTabEmpty() const
    {
        const auto& chart = m_form->subjectsChart->data();
        return m_form->subjectsGrid->Rows() == 1 && m_form->subjectsGrid->Cols() == 4
            && m_form->chartTitleLabel->text().isEmpty()
            && m_form->chartReportTitleLabel->text().isEmpty()
            && m_form->subjectsTitleLabel->text().isEmpty()
            && chart.rowLabels == QStringList { QStringLiteral("المادة") }
        && chart.columnLabels == QStringList { QStringLiteral("الضعف") };
    }
    // Same cleared shape as the levels tab. After any run the outstanding grid has five columns,
    // even with no students, so a run never looks cleared.
    bool outstandingTabEmpty() const
    {
        return m_form->outstandingGrid->Rows() == 1 && m_form->outstandingGrid->Cols() == 4
            && m_form->outstandingTitleLabel->text().isEmpty();
    }

    // Switches to the tab first, so the command is clicked on the page the user would be looking
    // at.
    void press(int tab, QPushButton* command)
    {
        clickTab(m_form->analysisTabs, tab);
        QTest::mouseClick(command, Qt::LeftButton);
    }

    // Fills all three tabs, ending on the first, and checks that none looks cleared, so later
    // checks can tell which tabs a change emptied.
    void runAllThree()
    {
        press(1, m_form->showSubjectsButton);
        press(2, m_form->showOutstandingButton);
        press(0, m_form->showWeakButton);
        QVERIFY(!levelsTabEmpty());
        QVERIFY(!subjectsTabEmpty());
        QVERIFY(!outstandingTabEmpty());
    }

private Q_SLOTS:
    // The open hook returns true to report the file as opened, so export code goes on as if the
    // desktop had shown it, while the path is only recorded.
    void initTestCase()
    {
        app::setupApplication(*qApp);
        m_folder = std::make_unique<ProgramFolder>();
        buildSchool(*m_folder);
        m_session = m_folder->session();
        QVERIFY(m_session->isLoggedIn());
        platform::desktop::setOpenHook([this](const QString& path) {
            m_opened << path;
            return true;
        });
    }
    // A new window for each test, so state left by one test's choices does not carry over into the
    // next.
    void init()
    {
        m_opened.clear();
        m_form = showPrimaryWindow(*m_session);
        QVERIFY(m_form);
    }
    // Unloading the windows makes the next init build a new analysis window. The rights are set
    // back to 1 because several tests lower Right_9 or Right_14. reloadUser makes the session pick
    // up the restored values.
    void cleanup()
    {
        m_session->windows().unload<letters::NoticesWindow>();
        m_session->windows().unload<letters::ThanksLettersWindow>();
        m_session->windows().unload<PrimaryAnalysisWindow>();
        m_folder->exec(QStringLiteral("UPDATE users SET Right_9 = 1, Right_14 = 1"));
        QVERIFY(m_session->reloadUser());
    }
    // The hook is removed before the windows go, and the session is dropped before the folder it
    // was opened from.
    void cleanupTestCase()
    {
        platform::desktop::setOpenHook({});
        m_session->windows().unloadAll();
        m_session.reset();
        m_folder.reset();
    }

    // Checks the opening state: the first class is chosen, the subject box is on its "all" entry,
    // each level box is on its first entry, per-level mode is on with the levels frame hidden,
    // only the first tab's page is visible and all three tabs are cleared.
    void opensOnTheFirstClass()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("سنبرق ( ابتدائي )"));
        QStringList tabs;
        for (int i = 0; i < m_form->analysisTabs->count(); ++i)
            tabs << m_form->analysisTabs->tabText(i);
        QCOMPARE(tabs,
            QStringList({ "التأخر الدراسي", "مواد الضعف و مواد التفوق", "الطلاب المتفوقين" }));
        QCOMPARE(items(m_form->classBox), QStringList({ kClass, kOtherClass }));
        QCOMPARE(m_form->classBox->currentText(), kClass);
        QCOMPARE(items(m_form->sectionBox), QStringList({ "الكل", "أ", "ب" }));
        QCOMPARE(items(m_form->subjectBox), QStringList({ "الكل", kMaths, kScience, kArabic }));
        QCOMPARE(m_form->subjectBox->currentText(), QStringLiteral("الكل"));
        QVERIFY(m_form->exportWeakDraftButton->isEnabled());
        QCOMPARE(items(m_form->weakLevelBox),
            QStringList({ kNotPassed, kCapable, kAdvanced, "غير مجتاز و متمكن",
                "غير مجتاز و متمكن و متقدم" }));
        QCOMPARE(items(m_form->subjectsWeakLevelBox),
            QStringList({ kNotPassed, "غير مجتاز و متمكن", "غير مجتاز و متمكن و متقدم" }));
        QCOMPARE(items(m_form->subjectsExcelLevelBox),
            QStringList({ kOutstanding, "متفوق و متقدم", "متفوق و متقدم و متمكن" }));
        // The chart-type entries come from SubjectsChart itself, so this holds whatever captions
        // it offers.
        QCOMPARE(items(m_form->chartTypeBox), analysis::SubjectsChart::typeCaptions());
        QCOMPARE(m_form->weakLevelBox->currentText(), kNotPassed);
        QCOMPARE(m_form->subjectsWeakLevelBox->currentText(), kNotPassed);
        QCOMPARE(m_form->subjectsExcelLevelBox->currentText(), kOutstanding);
        QCOMPARE(m_form->chartTypeBox->currentText(), QStringLiteral("رسم بياني مسطح"));
        QVERIFY(m_form->perGradeButton->isChecked());
        QVERIFY(!m_form->subjectsLevelsFrame->isVisible());
        QVERIFY(m_form->tabPages[PrimaryAnalysisWindow::WeakTab]->isVisible());
        QVERIFY(!m_form->tabPages[PrimaryAnalysisWindow::TopStudentsTab]->isVisible());
        QVERIFY(levelsTabEmpty());
        QVERIFY(subjectsTabEmpty());
        QVERIFY(outstandingTabEmpty());
        QCOMPARE(m_form->showOutstandingButton->text(), QStringLiteral("موافق"));
        QCOMPARE(m_form->exportOutstandingButton->text(), QStringLiteral("تصدير"));
        QCOMPARE(m_form->thanksLettersButton->text(), QStringLiteral("خطابات و شهادات شكر"));
    }

    // Builds its own folders so the shared school is left untouched. First it checks a class that
    // has a student but no results, then a folder with no school built at all.
    void emptySchoolAndClassWithoutResults()
    {
        ProgramFolder folder;
        buildSchool(folder);
        addStudent(folder, "3001", QStringLiteral("ماجد سعد"), QStringLiteral("الثالث الابتدائي"),
            QString());
        auto session = folder.session();
        PrimaryAnalysisWindow form(*session, session->windows());
        // Choosing a single subject disables the draft export; it is enabled while the subject box
        // is on its "all" entry.
        pick(form.subjectBox, 1);
        QVERIFY(!form.exportWeakDraftButton->isEnabled());
        // A class with students but no results: sections, no subjects; the
        // draft keeps its state.
        pick(form.classBox, 1);
        QCOMPARE(form.classBox->currentText(), QStringLiteral("الثالث الابتدائي"));
        // The blank entry is the section of the added student, who was given an empty section.
        QCOMPARE(items(form.sectionBox), QStringList({ "الكل", "" }));
        // With no results the class has no subjects, so not even the "all" entry is offered.
        QCOMPARE(form.subjectBox->count(), 0);
        QVERIFY(!form.exportWeakDraftButton->isEnabled());
        ui::MessageHook hook;
        // With the subject box empty, the weak analysis stops at a message asking for a subject
        // and builds nothing.
        form.showWeakStudents();
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("يرجى تحديد المادة") });
        // Nobody is outstanding in a class without subjects; the title is written.
        hook.clear();
        form.showOutstanding();
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(form.outstandingGrid->Rows(), 1);
        // Five columns against the cleared state's four shows the analysis did run even though no
        // row was added.
        QCOMPARE(form.outstandingGrid->Cols(), 5);
        QVERIFY(form.outstandingTitleLabel->text().contains(QStringLiteral("الثالث الابتدائي")));
        // A finished run leaves the progress bar full here, while in the shared school's runs it
        // is back to 0.
        QCOMPARE(form.progressBar->value(), form.progressBar->maximum());

        // A folder with no school built: no classes or sections are offered, and the outstanding
        // analysis stops at a message asking for a class.
        ProgramFolder empty;
        auto emptySession = empty.session();
        PrimaryAnalysisWindow none(*emptySession, emptySession->windows());
        QCOMPARE(none.classBox->count(), 0);
        QCOMPARE(none.sectionBox->count(), 0);
        // The draft button keeps its default enabled state because no subject was ever chosen.
        QVERIFY(none.exportWeakDraftButton->isEnabled());
        hook.clear();
        none.showOutstanding();
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("يرجى تحديد الصف") });
    }

    void analysesOnScreen()
    {
        // Entry 3 combines two levels. Two students match it, so the grid has a heading row plus
        // two rows.
        pick(m_form->weakLevelBox, 3);
        QTest::mouseClick(m_form->showWeakButton, Qt::LeftButton);
        QCOMPARE(m_form->weakGrid->Rows(), 3);
        QCOMPARE(m_form->weakGrid->TextMatrix(1, 1), QStringLiteral("بدر سالم"));
        QCOMPARE(m_form->weakGrid->TextMatrix(1, 5), kCapable);
        // After a run on the shared school the progress bar is reset to 0.
        QCOMPARE(m_form->progressBar->value(), 0);

        press(1, m_form->showSubjectsButton);
        // One heading row plus one row per subject of the class.
        QCOMPARE(m_form->subjectsGrid->Rows(), 4);
        // Column 10 is the share column that follows the fourth level, written with two decimals
        // and a spaced percent sign.
        QCOMPARE(m_form->subjectsGrid->TextMatrix(2, 10), QStringLiteral("66.67 %"));
        // In per-level mode the chart has one column per level, four in all.
        QCOMPARE(m_form->subjectsChart->data().columnLabels.size(), 4);
        QCOMPARE(m_form->chartTitleLabel->text(), m_form->subjectsTitleLabel->text());
        // Grid titles may hold "\r\n" line breaks, but the chart report's title must stay on one
        // line.
        QVERIFY(!m_form->chartReportTitleLabel->text().contains(QStringLiteral("\r\n")));

        press(2, m_form->showOutstandingButton);
        QCOMPARE(m_form->outstandingGrid->Rows(), 3);
        QCOMPARE(m_form->outstandingGrid->TextMatrix(1, 1), QStringLiteral("باسل خالد"));
        QCOMPARE(m_form->outstandingGrid->TextMatrix(2, 4), QStringLiteral("متفوق في جميع المواد"));
        QCOMPARE(m_form->progressBar->value(), 0);
        // A class and section without students keeps what the tab shows.
        ui::MessageHook hook;
        // Moves section b's students to another section so that b is still offered but has no
        // students. The data is put back before any check, so a failing check cannot leave the
        // school changed for later tests.
        m_folder->exec(QStringLiteral("UPDATE student SET s_section = 'ج' WHERE s_section = 'ب'"));
        pick(m_form->sectionBox, 2);
        QTest::mouseClick(m_form->showOutstandingButton, Qt::LeftButton);
        m_folder->exec(QStringLiteral("UPDATE student SET s_section = 'ب' WHERE s_section = 'ج'"));
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("لا يوجد طلاب") });
        // Picking the section cleared every tab, and the refused run leaves the outstanding tab
        // cleared.
        QVERIFY(outstandingTabEmpty());
    }

    // Each row names a widget by object name, the entry to pick, and whether each of the three
    // tabs must be cleared afterwards. The item column is ignored for radio buttons. The class row
    // picks the class already shown, which still clears all tabs because activated is emitted
    // anyway.
    void clearingRules_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("tab1");
        QTest::addColumn<bool>("tab2");
        QTest::addColumn<bool>("tab3");
        QTest::newRow("class") << "classBox" << 0 << true << true << true;
        QTest::newRow("section") << "sectionBox" << 1 << true << true << true;
        QTest::newRow("subject") << "subjectBox" << 1 << true << false << false;
        QTest::newRow("level") << "weakLevelBox" << 1 << true << false << false;
        QTest::newRow("weakness") << "subjectsWeakLevelBox" << 1 << false << true << false;
        QTest::newRow("excellence") << "subjectsExcelLevelBox" << 2 << false << true << false;
        QTest::newRow("chart type") << "chartTypeBox" << 2 << false << false << false;
        QTest::newRow("aggregate mode") << "aggregateButton" << 0 << false << true << false;
        QTest::newRow("per-level mode") << "perGradeButton" << 0 << false << true << false;
    }
    // Entry 4 is the widest weak level, so the levels tab has rows to lose. Radio buttons are
    // looked for first and sit on the second tab, so that tab is opened before the click; any
    // other name must be a combo box.
    void clearingRules()
    {
        QFETCH(QString, box);
        QFETCH(int, item);
        QFETCH(bool, tab1);
        QFETCH(bool, tab2);
        QFETCH(bool, tab3);
        pick(m_form->weakLevelBox, 4);
        runAllThree();
        if (auto* option = m_form->findChild<QRadioButton*>(box)) {
            clickTab(m_form->analysisTabs, 1);
            clickOption(option);
        } else {
            auto* picked = m_form->findChild<QComboBox*>(box);
            QVERIFY(picked);
            pick(picked, item);
        }
        QCOMPARE(levelsTabEmpty(), tab1);
        QCOMPARE(subjectsTabEmpty(), tab2);
        QCOMPARE(outstandingTabEmpty(), tab3);
    }

    void modeShowsTheLevelsWithoutWideningTheWindow()
    {
        // qWait lets the resize and layout settle before the mode change is measured against it.
        m_form->resize(1100, 680);
        QTest::qWait(20);
        clickTab(m_form->analysisTabs, 1);
        clickOption(m_form->aggregateButton);
        // Aggregate mode shows the extra levels frame; the window must still fit in 1100 pixels
        // and keep that width.
        QVERIFY(m_form->subjectsLevelsFrame->isVisible());
        QApplication::processEvents();
        QCOMPARE(m_form->width(), 1100);
        QVERIFY(m_form->minimumSizeHint().width() <= 1100);
        // The chart-type box shows its longest caption whole.
        QVERIFY(m_form->chartTypeBox->width() >= m_form->chartTypeBox->sizeHint().width());
        // saveRender keeps an image of the window for a person to look at.
        QVERIFY(testing::saveRender(m_form, QStringLiteral("primary_window_aggregate_1100")));
        clickOption(m_form->perGradeButton);
        QVERIFY(!m_form->subjectsLevelsFrame->isVisible());
        QCOMPARE(m_form->width(), 1100);
    }

    // Pairs each chart-type box entry with the number SubjectsChart::chartType() must report for
    // it; the pairing is not in entry order.
    void chartTypes_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("type");
        QTest::newRow("flat bars") << 0 << 1;
        QTest::newRow("3D bars") << 1 << 0;
        QTest::newRow("pie") << 2 << 14;
        QTest::newRow("lines") << 3 << 3;
        QTest::newRow("steps") << 4 << 6;
        QTest::newRow("3D lines") << 5 << 2;
    }
    // Shows the subjects first so the chart holds data, then opens the chart view. Changing the
    // type must keep the same subjects as row labels, which matches the chart-type row of
    // clearingRules clearing nothing.
    void chartTypes()
    {
        QFETCH(int, item);
        QFETCH(int, type);
        press(1, m_form->showSubjectsButton);
        clickTab(m_form->subjectsViewTabs, 1);
        pick(m_form->chartTypeBox, item);
        QCOMPARE(m_form->subjectsChart->chartType(), type);
        QCOMPARE(m_form->subjectsChart->data().rowLabels, classSubjects());
        QVERIFY(testing::saveRender(
            m_form, QStringLiteral("primary_window_chart_%1").arg(QTest::currentDataTag())));
    }

    // Typing an Arabic letter, Latin letters and a backspace must not move any box to another
    // entry. Since a new entry would clear tabs, the tabs are also checked to still hold their
    // results.
    void typedKeysChangeNothing()
    {
        pick(m_form->weakLevelBox, 4);
        runAllThree();
        // Boxes outside every tab page cause no tab click and are typed into on whichever tab was
        // last shown.
        for (QComboBox* box : m_form->findChildren<QComboBox*>()) {
            // Each box is typed into on its own tab.
            for (int tab = 0; tab < 3; ++tab)
                if (m_form->tabPages[tab]->isAncestorOf(box))
                    clickTab(m_form->analysisTabs, tab);
            const QString text = box->currentText();
            box->setFocus();
            QTest::sendKeyEvent(
                QTest::Click, box, Qt::Key_unknown, QStringLiteral("م"), Qt::NoModifier);
            QTest::keyClicks(box, QStringLiteral("ab"));
            QTest::keyClick(box, Qt::Key_Backspace);
            QCOMPARE(box->currentText(), text);
        }
        // Checking the count after the loop makes sure all seven boxes were visited.
        QCOMPARE(m_form->findChildren<QComboBox*>().size(), 7);
        QVERIFY(!levelsTabEmpty());
        QVERIFY(!subjectsTabEmpty());
        QVERIFY(!outstandingTabEmpty());
    }

    // Right_9 is the view right: 0 refuses the three show commands, and a missing value lets them
    // run.
    void viewRightOnTheOkCommands_data()
    {
        QTest::addColumn<QVariant>("right");
        QTest::addColumn<bool>("runs");
        QTest::newRow("refused") << QVariant(0) << false;
        QTest::newRow("no value") << QVariant() << true;
    }
    void viewRightOnTheOkCommands()
    {
        QFETCH(QVariant, right);
        QFETCH(bool, runs);
        m_folder->exec(QStringLiteral("UPDATE users SET Right_9 = ?"), { right });
        QVERIFY(m_session->reloadUser());
        // Marks every student so that a run which rewrites count_momtaz can be told from one that
        // touched nothing.
        m_folder->exec(QStringLiteral("UPDATE student SET count_momtaz = 'x'"));
        pick(m_form->weakLevelBox, 4);
        ui::MessageHook hook;
        press(0, m_form->showWeakButton);
        press(1, m_form->showSubjectsButton);
        press(2, m_form->showOutstandingButton);
        QCOMPARE(levelsTabEmpty(), !runs);
        QCOMPARE(subjectsTabEmpty(), !runs);
        QCOMPARE(outstandingTabEmpty(), !runs);
        const auto counts = m_session->db_conn.query(
            QStringLiteral("SELECT count(*) FROM student WHERE count_momtaz = 'x'"));
        if (!runs) {
            QCOMPARE(hook.texts(), QStringList(3, users::Refusal::View));
            QCOMPARE(hook.shown().first().style, ui::MsgStyle::Plain);
            // All seven students of the shared school still carry the mark.
            QCOMPARE(counts.rows.first().first().toInt(), 7); // nothing counted
        } else {
            QVERIFY(hook.shown().isEmpty());
            // The student without results and the other class keep theirs.
            QCOMPARE(counts.rows.first().first().toInt(), 2);
        }
    }

    // Every export command with the tab that holds it. refusedRightBuildsNothing reuses these
    // rows.
    void printRightOnExports_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("tab");
        for (const char* c : { "exportWeakButton", "exportWeakDraftButton", "parentNoticeButton" })
            QTest::newRow(c) << QString::fromLatin1(c) << 0;
        for (const char* c : { "exportSubjectsButton", "exportChartButton" })
            QTest::newRow(c) << QString::fromLatin1(c) << 1;
        for (const char* c : { "exportOutstandingButton", "thanksLettersButton" })
            QTest::newRow(c) << QString::fromLatin1(c) << 2;
    }
    // Nothing has been shown yet, so with the right granted the export stops at an Info message
    // saying there is no data. After Right_14 is set to 0 the same click gets the refusal instead
    // of the no-data message, so the right is checked before the data.
    void printRightOnExports()
    {
        QFETCH(QString, command);
        QFETCH(int, tab);
        auto* button = m_form->findChild<QPushButton*>(command);
        QVERIFY(button);
        ui::MessageHook hook;
        press(tab, button);
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("لا يوجد بيانات") });
        QCOMPARE(hook.shown().last().style, ui::MsgStyle::Info);
        hook.clear();
        m_folder->exec(QStringLiteral("UPDATE users SET Right_14 = 0"));
        QVERIFY(m_session->reloadUser());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { users::Refusal::PrintData });
        QCOMPARE(hook.shown().last().style, ui::MsgStyle::Plain);
    }

    // Per export: the tab and subject entry to use, whether aggregate mode is on, the expected
    // page orientation, the heading row of the report's analysis table, and the column count of
    // its signature table. A single subject gives a portrait page with three fixed columns, while
    // all subjects give a landscape page with one column per subject.
    void exportsShowTheirAnalysis_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("subject"); // the subject box's entry on the first tab
        QTest::addColumn<bool>("aggregate");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<int>("signatureColumns");

        const QStringList student { "م", "الاسم", "الصف", "الفصل" };
        QTest::newRow("students by level, all subjects")
            << "exportWeakButton" << 0 << 0 << false << true << student + classSubjects() << 3;
        QTest::newRow("students by level, one subject")
            << "exportWeakButton" << 0 << 1 << false << false
            << student + QStringList { "المادة", "المستوى", "ملاحظات" } << 2;
        QTest::newRow("draft") << "exportWeakDraftButton" << 0 << 0 << false << true
                               << student + QStringList { "مواد الصعف" } << 3;
        QTest::newRow("subjects, per level")
            << "exportSubjectsButton" << 1 << 0 << false << true
            << QStringList { "م", "المادة", "عدد الطلاب", kNotPassed, "نسبة", kCapable, "نسبة",
                   kAdvanced, "نسبة", kOutstanding, "نسبة" }
            << 3;
        QTest::newRow("subjects, aggregate")
            << "exportSubjectsButton" << 1 << 0 << true << false
            << QStringList { "م", "المادة", "عدد الطلاب", "الضعف", "نسبة", "التفوق", "نسبة" } << 2;
        QTest::newRow("outstanding students")
            << "exportOutstandingButton" << 2 << 0 << false << false
            << student + QStringList { "المستوى العام" } << 2;
    }
    void exportsShowTheirAnalysis()
    {
        QFETCH(QString, command);
        QFETCH(int, tab);
        QFETCH(int, subject);
        QFETCH(bool, aggregate);
        QFETCH(bool, landscape);
        QFETCH(QStringList, headings);
        QFETCH(int, signatureColumns);

        // The analysis of the button's tab, with the choices of the row.
        pick(m_form->subjectBox, subject);
        clickTab(m_form->analysisTabs, tab);
        if (aggregate)
            clickOption(m_form->aggregateButton);
        const std::array<QPushButton*, 3> showButtons { m_form->showWeakButton,
            m_form->showSubjectsButton, m_form->showOutstandingButton };
        const std::array<analysis::FlexGrid*, 3> grids { m_form->weakGrid, m_form->subjectsGrid,
            m_form->outstandingGrid };
        // The subjects tab is checked through the chart's title, which analysesOnScreen shows is
        // the same as the grid's title.
        const std::array<QLabel*, 3> titles { m_form->weakTitleLabel, m_form->chartTitleLabel,
            m_form->outstandingTitleLabel };
        QTest::mouseClick(showButtons[tab], Qt::LeftButton);
        const QList<QStringList> shown = grids[tab]->allRows();
        QVERIFY(shown.size() > 1);

        ui::MessageHook hook;
        QTest::mouseClick(m_form->findChild<QPushButton*>(command), Qt::LeftButton);
        // On failure the last message is printed to show why the export stopped.
        QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.last()));
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_form->isEnabled());
        auto* progress = ProgressWindow::instance(m_session->windows());
        QVERIFY(!progress->isVisible());
        QCOMPARE(progress->windowTitle(), reports::kExportCaption);
        // The hidden progress window's bar ends at the number of grid rows, heading included.
        QCOMPARE(progress->bar->value(), int(shown.size()));

        // Letterhead, the analysis as shown under its title, signatures.
        // Kept for a person to look at, converted to PDF.
        const QString renders = testing::renderDir();
        if (!renders.isEmpty()) {
            // Turns the data tag into a file name by replacing each run of characters other than a
            // to z with an underscore, so "subjects, per level" becomes
            // primary_subjects_per_level.docx.
            const QString kept = QDir(renders).filePath(
                QStringLiteral("primary_%1.docx")
                    .arg(QString::fromLatin1(QTest::currentDataTag())
                             .replace(QRegularExpression(QStringLiteral("[^a-z]+")),
                                 QStringLiteral("_"))));
            // QFile::copy does not overwrite, so an older copy is removed first.
            QFile::remove(kept);
            QVERIFY(QFile::copy(m_opened.first(), kept));
        }
        const Report report(m_opened.first());
        // Three top-level tables: the letterhead, the analysis at index 1 and the signatures at
        // index 2.
        QCOMPARE(int(report.tables.size()), 3);
        QCOMPARE(report.landscape, landscape);
        QCOMPARE(report.columns(1), int(headings.size()));
        QCOMPARE(report.row(1, 0), headings);
        // The report's analysis table has as many rows as the grid, heading included.
        QCOMPARE(countOf(report.tables.at(1), "w:tr"), int(shown.size()));
        const QStringList firstRow = report.row(1, 1);
        QCOMPARE(firstRow.mid(0, 4), shown.at(1).mid(0, 4));
        // The draft keeps only the first four columns of the grid and gathers the levels into one
        // cell, so only those four columns are compared for it.
        if (command != QLatin1String("exportWeakDraftButton"))
            QCOMPARE(firstRow.mid(0, shown.at(1).size()), shown.at(1));
        QCOMPARE(report.columns(2), signatureColumns);
        for (const QString& line : titles[tab]->text().split(QStringLiteral("\r\n")))
            QVERIFY2(report.text.contains(line), qPrintable(line));
    }

    void draftGathersTheLevelsOfEachStudent()
    {
        // Entry 3 catches both levels, so one student can have a subject at each of them.
        pick(m_form->weakLevelBox, 3); // "غير مجتاز و متمكن"
        QTest::mouseClick(m_form->showWeakButton, Qt::LeftButton);
        QCOMPARE(m_form->weakGrid->TextMatrix(1, 1), QStringLiteral("بدر سالم"));
        QTest::mouseClick(m_form->exportWeakDraftButton, Qt::LeftButton);
        QCOMPARE(m_opened.size(), 1);
        const Report report(m_opened.first());
        // The fifth cell joins a "( subject / level ) " group, each with its trailing space, for
        // every weak subject of that student, here maths at the first level and science at the
        // second.
        QCOMPARE(report.row(1, 1).value(4),
            QStringLiteral("( %1 / %2 ) ( %3 / %4 ) ").arg(kMaths, kNotPassed, kScience, kCapable));
    }

    void chartReportDrawsTheChartAsItStands()
    {
        // A picture left by an earlier export must never reach a report.
        const QString chartFile = m_session->path(reports::kChartFileName);
        // A red picture is saved under the chart file's name. If the export reused it instead of
        // drawing anew, the pixel comparisons below would fail.
        QImage stale(10, 10, QImage::Format_RGB32);
        stale.fill(Qt::red);
        QVERIFY(stale.save(chartFile, "BMP"));

        press(1, m_form->showSubjectsButton);
        ui::MessageHook hook;
        QTest::mouseClick(m_form->exportChartButton, Qt::LeftButton);
        QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.last()));
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_form->isEnabled());
        const QImage bars = m_form->subjectsChart->renderChart(reports::kChartPictureSize)
                                .convertToFormat(QImage::Format_RGB32);
        const Report first(m_opened.first());
        QVERIFY(first.landscape);
        QCOMPARE(first.row(1, 0), QStringList { m_form->chartReportTitleLabel->text() });
        // The report holds exactly one picture, equal to the chart rendered now at the size the
        // reports use.
        QCOMPARE(first.pictures(), QList<QImage> { bars });
        QCOMPARE(QImage(chartFile).convertToFormat(QImage::Format_RGB32), bars);

        // Another chart type: the next report shows the pie, the first keeps the bars.
        pick(m_form->chartTypeBox, 2);
        QTest::mouseClick(m_form->exportChartButton, Qt::LeftButton);
        QCOMPARE(m_opened.size(), 2);
        const QImage pie = m_form->subjectsChart->renderChart(reports::kChartPictureSize)
                               .convertToFormat(QImage::Format_RGB32);
        QVERIFY(pie != bars);
        QCOMPARE(Report(m_opened.at(1)).pictures(), QList<QImage> { pie });
        // pictures() rereads the first file, so the first report still showing bars proves the
        // second export wrote a separate file.
        QCOMPARE(first.pictures(), QList<QImage> { bars });
    }

    void refusedRightBuildsNothing_data() { printRightOnExports_data(); }
    // With Right_14 at 0 an export must leave no trace. The chart file was removed beforehand, so
    // finding it afterwards would mean a chart was drawn. No file may be opened, no letters window
    // may appear and the session's analysis_stage must be unchanged.
    void refusedRightBuildsNothing()
    {
        QFETCH(QString, command);
        QFETCH(int, tab);
        runAllThree();
        const QString chartFile = m_session->path(reports::kChartFileName);
        QFile::remove(chartFile);
        m_folder->exec(QStringLiteral("UPDATE users SET Right_14 = 0"));
        QVERIFY(m_session->reloadUser());
        const QString stage = m_session->analysis_stage;

        ui::MessageHook hook;
        press(tab, m_form->findChild<QPushButton*>(command));
        QCOMPARE(hook.texts(), QStringList { users::Refusal::PrintData });
        QVERIFY(m_opened.isEmpty());
        QVERIFY(!QFile::exists(chartFile));
        QVERIFY(!m_session->windows().find<letters::NoticesWindow>());
        QVERIFY(!m_session->windows().find<letters::ThanksLettersWindow>());
        QCOMPARE(m_session->analysis_stage, stage);
        QVERIFY(m_form->isEnabled());
    }

    void wheelPagesTheGridsUnderThePointer()
    {
        // Eighty two-column rows under the outstanding table's heading, enough to page through.
        analysis::GridTable t = analysis::OutstandingStudents::emptyTable();
        for (int i = 1; i <= 80; ++i)
            t.rows << QStringList { QString::number(i), QStringLiteral("طالب") };
        m_form->weakGrid->showTable(t);
        m_form->outstandingGrid->showTable(t);
        m_form->weakGrid->setTopRow(1);
        m_form->outstandingGrid->setTopRow(1);
        const QPoint centre = m_form->weakGrid->mapToGlobal(m_form->weakGrid->rect().center());
        // A -120 wheel step at the centre of the weak grid must move it down by more than five
        // rows, and the +120 step that follows must bring it back to row 1.
        m_form->wheelTurned(0, -120, centre.x(), centre.y());
        QVERIFY(m_form->weakGrid->TopRow() > 5);
        // The hidden third tab's grid lies at the same place and pages too.
        QVERIFY(m_form->outstandingGrid->TopRow() > 5);
        m_form->wheelTurned(0, 120, centre.x(), centre.y());
        QCOMPARE(m_form->weakGrid->TopRow(), 1);
    }

    void closingShowsTheMainWindow()
    {
        QWidget* main = m_session->windows().load<MainWindow>();
        QVERIFY(main);
        main->hide();
        // The wheel hook is in place while the window is open, and closing the window removes it
        // and shows the main window again.
        QVERIFY(ui::isWheelHooked(m_form));
        m_form->close();
        QVERIFY(!ui::isWheelHooked(m_form));
        QVERIFY(main->isVisible());
        main->hide();
    }

    void renderTabs()
    {
        pick(m_form->weakLevelBox, 4);
        QTest::mouseClick(m_form->showWeakButton, Qt::LeftButton);
        QVERIFY(testing::saveRender(m_form, QStringLiteral("primary_window_tab1")));
        clickTab(m_form->analysisTabs, 1);
        QTest::mouseClick(m_form->showSubjectsButton, Qt::LeftButton);
        QVERIFY(testing::saveRender(m_form, QStringLiteral("primary_window_tab2_counts")));
        clickOption(m_form->aggregateButton);
        QTest::mouseClick(m_form->showSubjectsButton, Qt::LeftButton);
        QVERIFY(testing::saveRender(m_form, QStringLiteral("primary_window_tab2_aggregate")));
        clickTab(m_form->analysisTabs, 2);
        QTest::mouseClick(m_form->showOutstandingButton, Qt::LeftButton);
        QVERIFY(testing::saveRender(m_form, QStringLiteral("primary_window_tab3")));
        // Switching back keeps the results.
        clickTab(m_form->analysisTabs, 0);
        // The grid still has the heading and two rows from the first run, so switching tabs and
        // running the other analyses left the levels tab as it was.
        QCOMPARE(m_form->weakGrid->Rows(), 3);
    }
};

// QTEST_MAIN creates the application and runs the private slots in declaration order, calling init
// and cleanup around each test function and each data row.
QTEST_MAIN(TestPrimaryAnalysisWindow)
#include "tst_primary_analysis_window.moc"
