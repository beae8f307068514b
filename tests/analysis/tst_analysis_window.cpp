// The analysis window of the intermediate and secondary stages, driven as a user would.

#include "analysis/analysis_window.h"
#include "analysis/flex_grid.h"
#include "analysis/ranking.h"
#include "analysis/subjects_chart.h"
#include "app/application.h"
#include "app/main_window.h"
#include "school.h"
#include "support/render_dir.h"
#include "ui/message.h"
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

using namespace testing;

namespace {

// A user's pick of an item in a box.
void pick(QComboBox* box, int item)
{
    // QComboBox emits activated only on user interaction, never from setCurrentIndex, so the
    // signal is emitted by hand here to make the window react exactly as it does to a mouse pick.
    box->setCurrentIndex(item);
    Q_EMIT box->activated(item);
}

// Collects every item's text in box order, so a comparison checks both the items and their order;
// an empty box gives an empty list.
QStringList items(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

void clickOption(QRadioButton* option)
{
    // The button's circle is at its right end in a right-to-left window.
    QTest::mouseClick(
        option, Qt::LeftButton, {}, QPoint(option->width() - 8, option->height() / 2));
}

void clickTab(QTabBar* bar, int index)
{
    // Clicks the middle of the tab's own rectangle, so the switch goes through the tab bar's mouse
    // handling and its change signal, as it does for a user.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

} // namespace

// Every slot gets a window freshly shown by init over one school and session built once in
// initTestCase; cleanup unloads that window and grants rights 9 and 14 again, so a slot that
// refuses them leaves nothing behind for the next.
class TestAnalysisWindow : public QObject
{
    Q_OBJECT

private:
    // Dropped last in cleanupTestCase, after the session taken from it.
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    // Not deleted here: it comes from showAnalysisWindow and is let go through the session's
    // windows in cleanup.
    AnalysisWindow* m_form = nullptr;

    // A cleared tab keeps only its header row; the title must be empty too, since the grid alone
    // would not show whether the title was cleared with it.
    bool weakTabEmpty() const
    {
        return m_form->weakGrid->Rows() == 1 && m_form->weakTitleLabel->text().isEmpty();
    }
    bool subjectsTabEmpty() const
    {
        // The chart must also be back to its single placeholder row label, so a chart still
        // drawing an earlier analysis counts as not empty.
        return m_form->subjectsGrid->Rows() == 1 && m_form->chartTitleLabel->text().isEmpty()
            && m_form->chartReportTitleLabel->text().isEmpty()
            && m_form->subjectsTitleLabel->text().isEmpty()
            && m_form->subjectsChart->data().rowLabels == QStringList { QStringLiteral("المادة") };
    }
    bool rankingTabEmpty() const
    {
        return m_form->rankingGrid->Rows() == 1 && m_form->rankingTitleLabel->text().isEmpty();
    }

    // Presses a command on its own tab, as a user has to.
    void press(int tab, QPushButton* command)
    {
        // The tab is clicked first, so the command's page is the one shown and any handling of the
        // tab change runs before the command does.
        clickTab(m_form->analysisTabs, tab);
        QTest::mouseClick(command, Qt::LeftButton);
    }

    // Leaves all three tabs holding results, the weak tab last and current; clearingRules and
    // typedKeysChangeNothing start from that state.
    void runAllThree()
    {
        press(1, m_form->showSubjectsButton);
        press(2, m_form->showRankingButton);
        press(0, m_form->showWeakButton);
        // A failing QVERIFY returns from this helper only; the calling slot goes on but is already
        // marked failed.
        QVERIFY(!weakTabEmpty());
        QVERIFY(!subjectsTabEmpty());
        QVERIFY(!rankingTabEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before any slot; the application is set up before any window is made.
        app::setupApplication(*qApp);
        m_folder = std::make_unique<ProgramFolder>();
        // The shared school; the expectations in opensOnTheFirstClass spell out the classes,
        // sections and subjects the slots rely on.
        buildSchool(*m_folder);
        m_session = m_folder->session();
        // Every later slot opens the window through this session, so a failed login stops the run
        // here.
        QVERIFY(m_session->isLoggedIn());
    }
    void init()
    {
        // A fresh window for each slot, so boxes, options and tabs start at their first picks.
        m_form = showAnalysisWindow(*m_session);
        QVERIFY(m_form);
    }
    void cleanup()
    {
        // Unloaded so the next init builds a new window; the rights are written back to the users
        // table and then reloaded, since the session reads them only on reload.
        m_session->windows().unload<AnalysisWindow>();
        m_folder->exec(QStringLiteral("UPDATE users SET Right_9 = 1, Right_14 = 1"));
        QVERIFY(m_session->reloadUser());
    }
    void cleanupTestCase()
    {
        // Windows go first, then the session, then the folder the session was taken from.
        m_session->windows().unloadAll();
        m_session.reset();
        m_folder.reset();
    }

    void opensOnTheFirstClass()
    {
        // Each box opens on its first item and no analysis has run yet.
        QCOMPARE(m_form->windowTitle(), QStringLiteral("سنبراق ( متوسط - ثانوي )"));
        QCOMPARE(items(m_form->classBox), QStringList({ kClass, kOtherClass }));
        QCOMPARE(m_form->classBox->currentText(), kClass);
        QCOMPARE(items(m_form->sectionBox), QStringList({ "الكل", "أ", "ب" }));
        QCOMPARE(m_form->sectionBox->currentText(), QStringLiteral("الكل"));
        QCOMPARE(items(m_form->subjectBox), QStringList({ "الكل", kMaths, kScience, kArabic }));
        QCOMPARE(m_form->subjectBox->currentText(), QStringLiteral("الكل"));
        QVERIFY(m_form->exportWeakDraftButton->isEnabled());
        QCOMPARE(items(m_form->chartTypeBox), analysis::SubjectsChart::typeCaptions());
        // Pairs of box and the text it must show when the window opens.
        const QList<std::pair<QComboBox*, QString>> firstTexts {
            { m_form->weakLevelBox, "ضعيف" },
            { m_form->subjectsWeakLevelBox, "ضعيف" },
            { m_form->subjectsExcelLevelBox, "ممتاز" },
            { m_form->rankingBasisBox, "الترتيب على الصف" },
            { m_form->rankingCountBox, "الكل" },
            { m_form->chartTypeBox, "رسم بياني مسطح" },
        };
        for (const auto& [box, text] : firstTexts)
            QCOMPARE(box->currentText(), text);
        // Per-grade mode is the starting option, which keeps the levels frame hidden.
        QVERIFY(m_form->perGradeButton->isChecked());
        QVERIFY(!m_form->subjectsLevelsFrame->isVisible());
        QVERIFY(m_form->tabPages[AnalysisWindow::WeakTab]->isVisible());
        QVERIFY(!m_form->tabPages[AnalysisWindow::SubjectsTab]->isVisible());
        QVERIFY(!m_form->tabPages[AnalysisWindow::TopStudentsTab]->isVisible());
        // Opening the window runs no analysis, so all three tabs are at their cleared state.
        QVERIFY(weakTabEmpty());
        QVERIFY(subjectsTabEmpty());
        QVERIFY(rankingTabEmpty());
    }

    void opensWithoutStudents()
    {
        // A folder of its own with no school built, so the window finds no classes; the window is
        // made on the stack and destroyed when the slot ends.
        ProgramFolder empty;
        auto session = empty.session();
        AnalysisWindow form(*session, session->windows());
        QCOMPARE(form.classBox->count(), 0);
        QCOMPARE(form.sectionBox->count(), 0);
        QCOMPARE(form.subjectBox->count(), 0);
        // Even with nothing to show, the weak grid keeps its header row.
        QCOMPARE(form.weakGrid->Rows(), 1);
        // Collects the messages the window shows, so their texts and styles can be read back.
        ui::MessageHook hook;
        form.showWeakStudents();
        // With no class, showing weak students stops at the class prompt, shown in the Info style.
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("يرجى تحديد الصف") });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::Info);
        // The right comes before every other check, even with nothing chosen.
        empty.exec(QStringLiteral("UPDATE users SET Right_9 = 0"));
        QVERIFY(session->reloadUser());
        hook.clear();
        form.showWeakStudents();
        form.showSubjects();
        form.showRanking();
        // Each of the three commands stops at the same view refusal, before the class check that
        // gave the prompt above.
        QCOMPARE(hook.texts(), QStringList(3, users::Refusal::View));
    }

    void classWithoutResultsOrSections()
    {
        // A folder of its own, so the added student never reaches the shared school.
        ProgramFolder folder;
        buildSchool(folder);
        // A third class: one student with an empty section and no results.
        const QString third = QStringLiteral("الثالث متوسط");
        addStudent(folder, QStringLiteral("3001"), QStringLiteral("ماجد سعد"), third, QString());
        auto session = folder.session();
        AnalysisWindow form(*session, session->windows());
        // The new class lies between the two classes the school already has.
        QCOMPARE(items(form.classBox), QStringList({ kClass, third, kOtherClass }));
        // A subject disables the draft; a class without subjects leaves it so.
        pick(form.subjectBox, 1);
        QVERIFY(!form.exportWeakDraftButton->isEnabled());
        pick(form.classBox, 1);
        // The student's empty section is listed as an item of its own after the leading item.
        QCOMPARE(items(form.sectionBox), QStringList({ "الكل", "" }));
        // The class has no results, so its subject list is empty, not even the leading item.
        QCOMPARE(form.subjectBox->count(), 0);
        // The draft stays disabled, though the subject box no longer holds a single subject.
        QVERIFY(!form.exportWeakDraftButton->isEnabled());
        ui::MessageHook hook;
        form.showWeakStudents();
        // With no subject to pick, the weak analysis stops at the subject prompt and the grid
        // keeps only its header.
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("يرجى تحديد المادة") });
        QCOMPARE(form.weakGrid->Rows(), 1);
    }

    void weakStudentsOnScreen()
    {
        // On the first picks: all sections, all subjects, the first level.
        QTest::mouseClick(m_form->showWeakButton, Qt::LeftButton);
        // Three grid rows: the header and two students.
        QCOMPARE(m_form->weakGrid->Rows(), 3);
        QCOMPARE(m_form->weakGrid->TextMatrix(1, 1), QStringLiteral("أحمد علي"));
        // In the all-subjects layout the subjects are headers from column 4 on.
        QCOMPARE(m_form->weakGrid->TextMatrix(0, 4), kMaths);
        // The title runs over two lines, split by CR LF.
        QVERIFY(m_form->weakTitleLabel->text().contains(QStringLiteral("\r\n")));
        // The progress bar is back at zero once the analysis ends.
        QCOMPARE(m_form->progressBar->value(), 0);

        // A subject: the one-subject layout.
        pick(m_form->subjectBox, 2);
        QTest::mouseClick(m_form->showWeakButton, Qt::LeftButton);
        // One subject takes the six-column layout.
        QCOMPARE(m_form->weakGrid->Cols(), 6);
        QCOMPARE(m_form->weakGrid->TextMatrix(1, 1), QStringLiteral("سعد ناصر"));
        QCOMPARE(m_form->weakGrid->TextMatrix(1, 4), kScience);
    }

    // Each row names a box by its object name, the item to pick in it, and whether each of the
    // three tabs must be cleared afterwards; class and section clear every tab, the subject and
    // weak level clear only the first, and a chart type clears none.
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
        QTest::newRow("weak students level") << "weakLevelBox" << 1 << true << false << false;
        QTest::newRow("subjects weakness level")
            << "subjectsWeakLevelBox" << 1 << false << true << false;
        QTest::newRow("subjects excellence level")
            << "subjectsExcelLevelBox" << 2 << false << true << false;
        QTest::newRow("ranking basis") << "rankingBasisBox" << 1 << false << false << true;
        QTest::newRow("how many") << "rankingCountBox" << 3 << false << false << true;
        QTest::newRow("chart type") << "chartTypeBox" << 1 << false << false << false;
    }
    void clearingRules()
    {
        QFETCH(QString, box);
        QFETCH(int, item);
        QFETCH(bool, tab1);
        QFETCH(bool, tab2);
        QFETCH(bool, tab3);
        runAllThree();
        // Found by object name, so a misspelled row fails on the QVERIFY below.
        auto* picked = m_form->findChild<QComboBox*>(box);
        QVERIFY(picked);
        // The class row picks item 0, the class already current: the activated signal fires
        // anyway, so even a re-pick of the same class must clear every tab.
        pick(picked, item);
        QCOMPARE(weakTabEmpty(), tab1);
        QCOMPARE(subjectsTabEmpty(), tab2);
        QCOMPARE(rankingTabEmpty(), tab3);
    }

    void pickingAClassRefillsItsLists()
    {
        // The second class has one section and a single subject; the subject box returns to its
        // leading item.
        pick(m_form->classBox, 1);
        QCOMPARE(items(m_form->sectionBox), QStringList({ "الكل", "أ" }));
        QCOMPARE(items(m_form->subjectBox), QStringList({ "الكل", kMaths }));
        QCOMPARE(m_form->subjectBox->currentText(), QStringLiteral("الكل"));
    }

    void draftOnlyForAllSubjects()
    {
        // Any single subject disables the draft; going back to the leading item enables it again.
        pick(m_form->subjectBox, 1);
        QVERIFY(!m_form->exportWeakDraftButton->isEnabled());
        pick(m_form->subjectBox, 0);
        QVERIFY(m_form->exportWeakDraftButton->isEnabled());
    }

    void chartTypePickKeepsTheChart()
    {
        // Item 4 in the order of typeCaptions is the 3D steps type; the pick changes how the chart
        // is drawn, not the data it draws.
        press(1, m_form->showSubjectsButton);
        const auto before = m_form->subjectsChart->data().rowLabels;
        pick(m_form->chartTypeBox, 4);
        QCOMPARE(m_form->subjectsChart->chartType(), int(analysis::ChartType::Steps3D));
        QCOMPARE(m_form->subjectsChart->data().rowLabels, before);
        // A new analysis keeps the type.
        QTest::mouseClick(m_form->showSubjectsButton, Qt::LeftButton);
        QCOMPARE(m_form->subjectsChart->chartType(), int(analysis::ChartType::Steps3D));
    }

    // A non-editable QComboBox normally moves its pick on Down and End and jumps to an item on a
    // typed first letter; the window must keep all of these from changing the current item.
    void typedKeysChangeNothing()
    {
        runAllThree();
        for (QComboBox* box : { m_form->classBox, m_form->sectionBox, m_form->subjectBox,
                 m_form->weakLevelBox, m_form->rankingCountBox }) {
            const QString text = box->currentText();
            box->setFocus();
            // An Arabic letter that starts another item, then Latin letters and keys.
            QTest::sendKeyEvent(
                QTest::Click, box, Qt::Key_unknown, QStringLiteral("م"), Qt::NoModifier);
            QTest::keyClicks(box, QStringLiteral("ab"));
            QTest::keyClick(box, Qt::Key_Down);
            QTest::keyClick(box, Qt::Key_End);
            QTest::keyClick(box, Qt::Key_Backspace);
            QCOMPARE(box->currentText(), text);
        }
        // No pick happened, so the results of runAllThree are still shown.
        QVERIFY(!weakTabEmpty());
        QVERIFY(!rankingTabEmpty());
    }

    void optionsSwitchTheLevels()
    {
        runAllThree();
        clickTab(m_form->analysisTabs, 1);
        QVERIFY(m_form->tabPages[AnalysisWindow::SubjectsTab]->isVisible());
        // Switching to the aggregate option shows the levels frame and clears only the subjects
        // tab.
        clickOption(m_form->aggregateButton);
        QVERIFY(m_form->aggregateButton->isChecked());
        QVERIFY(m_form->subjectsLevelsFrame->isVisible());
        QVERIFY(subjectsTabEmpty());
        QVERIFY(!weakTabEmpty());
        QVERIFY(!rankingTabEmpty());
        QTest::mouseClick(m_form->showSubjectsButton, Qt::LeftButton);
        // The aggregate layout has seven columns.
        QCOMPARE(m_form->subjectsGrid->Cols(), 7);
        // The report title names the excellence level picked in the frame, its first item.
        QVERIFY(m_form->chartReportTitleLabel->text().contains(
            QStringLiteral(" ) و مستوى التفوق ( ممتاز )")));
        // Back in per-grade mode the frame hides and the subjects tab is cleared again.
        clickOption(m_form->perGradeButton);
        QVERIFY(!m_form->subjectsLevelsFrame->isVisible());
        QVERIFY(subjectsTabEmpty());
    }

    void aggregateModeKeepsTheWindowWidth()
    {
        // Showing the levels frame must not widen the window beyond the size set here.
        m_form->resize(1100, 680);
        clickTab(m_form->analysisTabs, 1);
        clickOption(m_form->aggregateButton);
        QVERIFY(m_form->subjectsLevelsFrame->isVisible());
        // Lets the pending layout run before the width is measured.
        QApplication::processEvents();
        QCOMPARE(m_form->width(), 1100);
        QVERIFY(m_form->minimumSizeHint().width() <= 1100);
        // The chart type box is not squeezed below the width it asks for.
        QVERIFY(m_form->chartTypeBox->width() >= m_form->chartTypeBox->sizeHint().width());
    }

    void arrowKeysOnTheTabsShowTheirPages()
    {
        // In a right-to-left tab strip the left arrow moves to the next tab.
        m_form->analysisTabs->setFocus();
        QTest::keyClick(m_form->analysisTabs, Qt::Key_Left);
        QCOMPARE(m_form->analysisTabs->currentIndex(), 1);
        QVERIFY(m_form->tabPages[AnalysisWindow::SubjectsTab]->isVisible());
        QVERIFY(m_form->tabPages[AnalysisWindow::SubjectsTab]->isEnabled());
        QVERIFY(!m_form->tabPages[AnalysisWindow::WeakTab]->isVisible());
        // The inner view tabs of the subjects page move the same way.
        m_form->subjectsViewTabs->setFocus();
        QTest::keyClick(m_form->subjectsViewTabs, Qt::Key_Left);
        QCOMPARE(m_form->subjectsViewTabs->currentIndex(), 1);
        QVERIFY(m_form->subjectsViewPages[AnalysisWindow::ChartView]->isVisible());
        QVERIFY(!m_form->subjectsViewPages[AnalysisWindow::CountsView]->isVisible());
    }

    // A null QVariant binds NULL into Right_9; with no value the right counts as granted.
    void viewRightOnTheOkCommands_data()
    {
        QTest::addColumn<QVariant>("right");
        QTest::addColumn<bool>("runs");
        QTest::newRow("refused") << QVariant(0) << false;
        QTest::newRow("no value") << QVariant() << true;
        QTest::newRow("granted") << QVariant(1) << true;
    }
    void viewRightOnTheOkCommands()
    {
        QFETCH(QVariant, right);
        QFETCH(bool, runs);
        // The value is bound, so the null row really stores NULL.
        m_folder->exec(QStringLiteral("UPDATE users SET Right_9 = ?"), { right });
        QVERIFY(m_session->reloadUser());
        ui::MessageHook hook;
        // All three commands are pressed on their own tabs in one pass; when refused, each shows
        // the refusal and its tab stays empty.
        press(0, m_form->showWeakButton);
        press(1, m_form->showSubjectsButton);
        press(2, m_form->showRankingButton);
        QCOMPARE(weakTabEmpty(), !runs);
        QCOMPARE(subjectsTabEmpty(), !runs);
        QCOMPARE(rankingTabEmpty(), !runs);
        if (!runs) {
            QCOMPARE(hook.texts(), QStringList(3, users::Refusal::View));
            // Refusals come in the Plain style, unlike the Info style of the prompts.
            QCOMPARE(hook.shown().first().style, ui::MsgStyle::Plain);
        } else {
            QVERIFY(hook.shown().isEmpty());
        }
    }

    // Each export command, tagged by its object name, with the tab it sits on.
    void printRightOnExports_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("tab");
        for (const char* c : { "exportWeakButton", "exportWeakDraftButton", "parentNoticeButton" })
            QTest::newRow(c) << QString::fromLatin1(c) << 0;
        for (const char* c : { "exportSubjectsButton", "exportChartButton" })
            QTest::newRow(c) << QString::fromLatin1(c) << 1;
        for (const char* c : { "exportRankingButton", "thanksLettersButton" })
            QTest::newRow(c) << QString::fromLatin1(c) << 2;
    }
    // The fresh window has nothing shown, so with the right granted each export reaches the
    // no-data check.
    void printRightOnExports()
    {
        QFETCH(QString, command);
        QFETCH(int, tab);
        auto* button = m_form->findChild<QPushButton*>(command);
        QVERIFY(button);
        ui::MessageHook hook;
        // Granted, nothing shown yet: no data.
        press(tab, button);
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("لا يوجد بيانات") });
        QCOMPARE(hook.shown().last().style, ui::MsgStyle::Info);
        // Refused: the right comes first, whatever the grid holds.
        hook.clear();
        // Only Right_14 is refused; Right_9 stays granted, and cleanup grants both again.
        m_folder->exec(QStringLiteral("UPDATE users SET Right_14 = 0"));
        QVERIFY(m_session->reloadUser());
        // Clicked straight away: the button's tab is still the current one.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { users::Refusal::PrintData });
        QCOMPARE(hook.shown().last().style, ui::MsgStyle::Plain);
    }

    void wheelPagesEveryGridUnderThePointer()
    {
        // Eighty rows under the ranking table's header, far more than a grid shows, so one wheel
        // notch has room to page.
        analysis::GridTable t = analysis::Ranking::emptyTable();
        for (int i = 1; i <= 80; ++i)
            t.rows << QStringList { QString::number(i), QStringLiteral("طالب") };
        m_form->weakGrid->showTable(t);
        m_form->rankingGrid->showTable(t);
        // Both grids start with their first data row at the top.
        m_form->weakGrid->setTopRow(1);
        m_form->rankingGrid->setTopRow(1);
        // Outside every grid: nothing moves.
        const QPoint bar = m_form->selectionBar->mapToGlobal(QPoint(5, 5));
        // A delta of -120 is one notch turned toward the user, a scroll down; given over the
        // selection bar, it must move no grid.
        m_form->wheelTurned(0, -120, bar.x(), bar.y());
        QCOMPARE(m_form->weakGrid->TopRow(), 1);
        // Over the first tab's grid: it pages down, and so does the hidden
        // ranking grid lying at the same place.
        const QPoint centre = m_form->weakGrid->mapToGlobal(m_form->weakGrid->rect().center());
        m_form->wheelTurned(0, -120, centre.x(), centre.y());
        // More than five rows moved, a page rather than a line.
        QVERIFY(m_form->weakGrid->TopRow() > 5);
        // The hidden ranking grid moves too, since it lies under the same point.
        QVERIFY(m_form->rankingGrid->TopRow() > 1);
        // One notch the other way pages back to the first row.
        m_form->wheelTurned(0, 120, centre.x(), centre.y());
        QCOMPARE(m_form->weakGrid->TopRow(), 1);
        // A real wheel turn over the grid reaches wheelTurned through the window's hook.
        QWidget* viewport = m_form->weakGrid->viewport();
        const QPointF local = viewport->rect().center();
        // A real wheel event with no pixel delta and one notch down, sent to the grid's viewport.
        QWheelEvent turn(local, viewport->mapToGlobal(local), QPoint(), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &turn);
        QVERIFY(m_form->weakGrid->TopRow() > 5);
    }

    void wheelOverABoxKeepsItsPick()
    {
        // The ranking count box sits on the third tab, the others show on the first.
        for (QComboBox* box : { m_form->classBox, m_form->sectionBox, m_form->rankingCountBox }) {
            clickTab(m_form->analysisTabs, box == m_form->rankingCountBox ? 2 : 0);
            const int picked = box->currentIndex();
            // A next item exists, so an unchanged index shows the wheel was kept from the box
            // rather than running out of items.
            QVERIFY(box->count() > picked + 1);
            const QPointF local = box->rect().center();
            QWheelEvent turn(local, box->mapToGlobal(local), QPoint(), QPoint(0, -120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &turn);
            QCOMPARE(box->currentIndex(), picked);
        }
    }

    void closingShowsTheMainWindow()
    {
        // The main window is loaded and hidden, so its reappearance can only come from the close
        // below.
        QWidget* main = m_session->windows().load<MainWindow>();
        QVERIFY(main);
        main->hide();
        // The wheel hook is in place while the window is open and removed when it closes.
        QVERIFY(ui::isWheelHooked(m_form));
        m_form->close();
        QVERIFY(!ui::isWheelHooked(m_form));
        QVERIFY(main->isVisible());
        // Hidden again so no later slot starts with it shown.
        main->hide();
    }

    void renderTabs()
    {
        // Each render is saved only after its analysis has filled the tab.
        QTest::mouseClick(m_form->showWeakButton, Qt::LeftButton);
        QVERIFY(testing::saveRender(m_form, QStringLiteral("analysis_window_tab1")));

        clickTab(m_form->analysisTabs, 1);
        QTest::mouseClick(m_form->showSubjectsButton, Qt::LeftButton);
        QVERIFY(testing::saveRender(m_form, QStringLiteral("analysis_window_tab2_counts")));
        clickTab(m_form->subjectsViewTabs, 1);
        QVERIFY(m_form->subjectsViewPages[AnalysisWindow::ChartView]->isVisible());
        QVERIFY(!m_form->subjectsViewPages[AnalysisWindow::CountsView]->isVisible());
        QVERIFY(testing::saveRender(m_form, QStringLiteral("analysis_window_tab2_chart")));
        // Item 1 of the chart type box is the 3D bars type.
        pick(m_form->chartTypeBox, 1);
        QVERIFY(testing::saveRender(m_form, QStringLiteral("analysis_window_tab2_chart3d")));

        clickTab(m_form->analysisTabs, 2);
        QTest::mouseClick(m_form->showRankingButton, Qt::LeftButton);
        QVERIFY(m_form->tabPages[AnalysisWindow::TopStudentsTab]->isVisible());
        QVERIFY(!m_form->tabPages[AnalysisWindow::WeakTab]->isVisible());
        QVERIFY(testing::saveRender(m_form, QStringLiteral("analysis_window_tab3")));
        // Switching back shows the same results.
        clickTab(m_form->analysisTabs, 1);
        // The subjects grid still holds its header and three subjects after the other tabs were
        // used.
        QCOMPARE(m_form->subjectsGrid->Rows(), 4);
    }
};

// Creates the application and runs the slots in the order they are declared.
QTEST_MAIN(TestAnalysisWindow)
#include "tst_analysis_window.moc"
