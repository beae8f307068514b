// The analysis window of the intermediate and secondary stages, driven as a user would.

#include "analysis/analysis_window.h"
#include "analysis/flex_grid.h"
#include "analysis/ranking.h"
#include "analysis/subjects_chart.h"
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
    box->setCurrentIndex(item);
    Q_EMIT box->activated(item);
}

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
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

} // namespace

class TestAnalysisWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    AnalysisWindow* m_form = nullptr;

    bool tab1Empty() const
    {
        return m_form->MSFlexGrid1->Rows() == 1 && m_form->Label1[9]->text().isEmpty();
    }
    bool tab2Empty() const
    {
        return m_form->MSFlexGrid2->Rows() == 1 && m_form->Label1[5]->text().isEmpty()
            && m_form->Label1[6]->text().isEmpty() && m_form->Label1[11]->text().isEmpty()
            && m_form->MSChart1->data().rowLabels == QStringList { QStringLiteral("المادة") };
    }
    bool tab3Empty() const
    {
        return m_form->MSFlexGrid3->Rows() == 1 && m_form->Label1[10]->text().isEmpty();
    }

    // Presses a command on its own tab, as a user has to.
    void press(int tab, QPushButton* command)
    {
        clickTab(m_form->TabStrip1, tab);
        QTest::mouseClick(command, Qt::LeftButton);
    }

    void runAllThree()
    {
        press(1, m_form->Command7);
        press(2, m_form->Command2);
        press(0, m_form->Command3);
        QVERIFY(!tab1Empty());
        QVERIFY(!tab2Empty());
        QVERIFY(!tab3Empty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        app::setupApplication(*qApp);
        m_folder = std::make_unique<ProgramFolder>();
        buildSchool(*m_folder);
        m_session = m_folder->session();
        QVERIFY(m_session->isLoggedIn());
    }
    void init()
    {
        m_form = showAnalysisWindow(*m_session);
        QVERIFY(m_form);
    }
    void cleanup()
    {
        m_session->windows().unload<AnalysisWindow>();
        m_folder->exec(QStringLiteral("UPDATE users SET Right_9 = 1, Right_14 = 1"));
        QVERIFY(m_session->reloadUser());
    }
    void cleanupTestCase()
    {
        m_session->windows().unloadAll();
        m_session.reset();
        m_folder.reset();
    }

    void opensOnTheFirstClass()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("سنبراق ( متوسط - ثانوي )"));
        QCOMPARE(items(m_form->Combo1[0]), QStringList({ kClass, kOtherClass }));
        QCOMPARE(m_form->Combo1[0]->currentText(), kClass);
        QCOMPARE(items(m_form->Combo1[1]), QStringList({ "الكل", "أ", "ب" }));
        QCOMPARE(m_form->Combo1[1]->currentText(), QStringLiteral("الكل"));
        QCOMPARE(items(m_form->Combo1[2]), QStringList({ "الكل", kMaths, kScience, kArabic }));
        QCOMPARE(m_form->Combo1[2]->currentText(), QStringLiteral("الكل"));
        QVERIFY(m_form->Command10->isEnabled());
        QCOMPARE(items(m_form->Combo1[8]), analysis::SubjectsChart::typeCaptions());
        const QStringList firstTexts { "ضعيف", "ضعيف", "ممتاز", "الترتيب على الصف", "الكل",
            "رسم بياني مسطح" };
        for (int i = 3; i <= 8; ++i)
            QCOMPARE(m_form->Combo1[i]->currentText(), firstTexts.at(i - 3));
        QVERIFY(m_form->Option1[1]->isChecked());
        QVERIFY(!m_form->Frame3->isVisible());
        QVERIFY(m_form->Frame1[0]->isVisible());
        QVERIFY(!m_form->Frame1[1]->isVisible());
        QVERIFY(!m_form->Frame1[2]->isVisible());
        QVERIFY(tab1Empty());
        QVERIFY(tab2Empty());
        QVERIFY(tab3Empty());
    }

    void opensWithoutStudents()
    {
        ProgramFolder empty;
        auto session = empty.session();
        AnalysisWindow form(*session);
        QCOMPARE(form.Combo1[0]->count(), 0);
        QCOMPARE(form.Combo1[1]->count(), 0);
        QCOMPARE(form.Combo1[2]->count(), 0);
        QCOMPARE(form.MSFlexGrid1->Rows(), 1);
        ui::MessageHook hook;
        form.Command3_Click();
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("يرجى تحديد الصف") });
    }

    void classWithoutResultsOrSections()
    {
        ProgramFolder folder;
        buildSchool(folder);
        // A third class: one student with an empty section and no results.
        const QString third = QStringLiteral("الثالث متوسط");
        addStudent(folder, QStringLiteral("3001"), QStringLiteral("ماجد سعد"), third, QString());
        auto session = folder.session();
        AnalysisWindow form(*session);
        QCOMPARE(items(form.Combo1[0]), QStringList({ kClass, third, kOtherClass }));
        // A subject disables the draft; a class without subjects leaves it so.
        pick(form.Combo1[2], 1);
        QVERIFY(!form.Command10->isEnabled());
        pick(form.Combo1[0], 1);
        QCOMPARE(items(form.Combo1[1]), QStringList({ "الكل", "" }));
        QCOMPARE(form.Combo1[2]->count(), 0);
        QVERIFY(!form.Command10->isEnabled());
        ui::MessageHook hook;
        form.Command3_Click();
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("يرجى تحديد المادة") });
        QCOMPARE(form.MSFlexGrid1->Rows(), 1);
    }

    void weakStudentsOnScreen()
    {
        QTest::mouseClick(m_form->Command3, Qt::LeftButton);
        QCOMPARE(m_form->MSFlexGrid1->Rows(), 3);
        QCOMPARE(m_form->MSFlexGrid1->TextMatrix(1, 1), QStringLiteral("أحمد علي"));
        QCOMPARE(m_form->MSFlexGrid1->TextMatrix(0, 4), kMaths);
        QVERIFY(m_form->Label1[9]->text().contains(QStringLiteral("\r\n")));
        QCOMPARE(m_form->ProgressBar1->value(), 0);

        // A subject: the one-subject layout.
        pick(m_form->Combo1[2], 2);
        QTest::mouseClick(m_form->Command3, Qt::LeftButton);
        QCOMPARE(m_form->MSFlexGrid1->Cols(), 6);
        QCOMPARE(m_form->MSFlexGrid1->TextMatrix(1, 1), QStringLiteral("سعد ناصر"));
        QCOMPARE(m_form->MSFlexGrid1->TextMatrix(1, 4), kScience);
    }

    void clearingRules_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("tab1");
        QTest::addColumn<bool>("tab2");
        QTest::addColumn<bool>("tab3");
        QTest::newRow("class") << 0 << 0 << true << true << true;
        QTest::newRow("section") << 1 << 1 << true << true << true;
        QTest::newRow("subject") << 2 << 1 << true << false << false;
        QTest::newRow("weak students level") << 3 << 1 << true << false << false;
        QTest::newRow("subjects weakness level") << 4 << 1 << false << true << false;
        QTest::newRow("subjects excellence level") << 5 << 2 << false << true << false;
        QTest::newRow("ranking basis") << 6 << 1 << false << false << true;
        QTest::newRow("how many") << 7 << 3 << false << false << true;
        QTest::newRow("chart type") << 8 << 1 << false << false << false;
    }
    void clearingRules()
    {
        QFETCH(int, box);
        QFETCH(int, item);
        QFETCH(bool, tab1);
        QFETCH(bool, tab2);
        QFETCH(bool, tab3);
        runAllThree();
        pick(m_form->Combo1[box], item);
        QCOMPARE(tab1Empty(), tab1);
        QCOMPARE(tab2Empty(), tab2);
        QCOMPARE(tab3Empty(), tab3);
    }

    void pickingAClassRefillsItsLists()
    {
        pick(m_form->Combo1[0], 1);
        QCOMPARE(items(m_form->Combo1[1]), QStringList({ "الكل", "أ" }));
        QCOMPARE(items(m_form->Combo1[2]), QStringList({ "الكل", kMaths }));
        QCOMPARE(m_form->Combo1[2]->currentText(), QStringLiteral("الكل"));
    }

    void draftOnlyForAllSubjects()
    {
        pick(m_form->Combo1[2], 1);
        QVERIFY(!m_form->Command10->isEnabled());
        pick(m_form->Combo1[2], 0);
        QVERIFY(m_form->Command10->isEnabled());
    }

    void chartTypePickKeepsTheChart()
    {
        press(1, m_form->Command7);
        const auto before = m_form->MSChart1->data().rowLabels;
        pick(m_form->Combo1[8], 4);
        QCOMPARE(m_form->MSChart1->chartType(), int(analysis::ChartType::Steps3D));
        QCOMPARE(m_form->MSChart1->data().rowLabels, before);
        // A new analysis keeps the type.
        QTest::mouseClick(m_form->Command7, Qt::LeftButton);
        QCOMPARE(m_form->MSChart1->chartType(), int(analysis::ChartType::Steps3D));
    }

    void typedKeysChangeNothing()
    {
        runAllThree();
        for (int i : { 0, 1, 2, 3, 7 }) {
            QComboBox* box = m_form->Combo1[i];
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
        QVERIFY(!tab1Empty());
        QVERIFY(!tab3Empty());
    }

    void optionsSwitchTheLevels()
    {
        runAllThree();
        clickTab(m_form->TabStrip1, 1);
        QVERIFY(m_form->Frame1[1]->isVisible());
        clickOption(m_form->Option1[0]);
        QVERIFY(m_form->Option1[0]->isChecked());
        QVERIFY(m_form->Frame3->isVisible());
        QVERIFY(tab2Empty());
        QVERIFY(!tab1Empty());
        QVERIFY(!tab3Empty());
        QTest::mouseClick(m_form->Command7, Qt::LeftButton);
        QCOMPARE(m_form->MSFlexGrid2->Cols(), 7);
        QVERIFY(m_form->Label1[6]->text().contains(QStringLiteral(" ) و مستوى التفوق ( ممتاز )")));
        clickOption(m_form->Option1[1]);
        QVERIFY(!m_form->Frame3->isVisible());
        QVERIFY(tab2Empty());
    }

    void arrowKeysOnTheTabsShowTheirFrames()
    {
        // In a right-to-left tab strip the left arrow moves to the next tab.
        m_form->TabStrip1->setFocus();
        QTest::keyClick(m_form->TabStrip1, Qt::Key_Left);
        QCOMPARE(m_form->TabStrip1->currentIndex(), 1);
        QVERIFY(m_form->Frame1[1]->isVisible());
        QVERIFY(m_form->Frame1[1]->isEnabled());
        QVERIFY(!m_form->Frame1[0]->isVisible());
        m_form->TabStrip2->setFocus();
        QTest::keyClick(m_form->TabStrip2, Qt::Key_Left);
        QCOMPARE(m_form->TabStrip2->currentIndex(), 1);
        QVERIFY(m_form->Frame6[1]->isVisible());
        QVERIFY(!m_form->Frame6[0]->isVisible());
    }

    void viewRightOnTheOkCommands()
    {
        m_folder->exec(QStringLiteral("UPDATE users SET Right_9 = 0"));
        QVERIFY(m_session->reloadUser());
        ui::MessageHook hook;
        press(0, m_form->Command3);
        press(1, m_form->Command7);
        press(2, m_form->Command2);
        QCOMPARE(hook.texts(), QStringList(3, users::Refusal::View));
        QVERIFY(tab1Empty());
        QVERIFY(tab2Empty());
        QVERIFY(tab3Empty());
    }

    void printRightOnExports_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("tab");
        for (const char* c : { "Command4", "Command10", "Command5" })
            QTest::newRow(c) << QString::fromLatin1(c) << 0;
        for (const char* c : { "Command1", "Command6" })
            QTest::newRow(c) << QString::fromLatin1(c) << 1;
        for (const char* c : { "Command8", "Command9" })
            QTest::newRow(c) << QString::fromLatin1(c) << 2;
    }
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
        m_folder->exec(QStringLiteral("UPDATE users SET Right_14 = 0"));
        QVERIFY(m_session->reloadUser());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { users::Refusal::PrintData });
        QCOMPARE(hook.shown().last().style, ui::MsgStyle::Plain);
    }

    void wheelPagesEveryGridUnderThePointer()
    {
        analysis::GridTable t = analysis::Ranking::emptyTable();
        for (int i = 1; i <= 80; ++i)
            t.rows << QStringList { QString::number(i), QStringLiteral("طالب") };
        m_form->MSFlexGrid1->showTable(t);
        m_form->MSFlexGrid3->showTable(t);
        m_form->MSFlexGrid1->setTopRow(1);
        m_form->MSFlexGrid3->setTopRow(1);
        // Outside every grid: nothing moves.
        const QPoint bar = m_form->Picture1->mapToGlobal(QPoint(5, 5));
        m_form->MouseWheel(0, -120, bar.x(), bar.y());
        QCOMPARE(m_form->MSFlexGrid1->TopRow(), 1);
        // Over the first tab's grid: it pages down, and so does the hidden
        // ranking grid lying at the same place.
        const QPoint centre
            = m_form->MSFlexGrid1->mapToGlobal(m_form->MSFlexGrid1->rect().center());
        m_form->MouseWheel(0, -120, centre.x(), centre.y());
        QVERIFY(m_form->MSFlexGrid1->TopRow() > 5);
        QVERIFY(m_form->MSFlexGrid3->TopRow() > 1);
        m_form->MouseWheel(0, 120, centre.x(), centre.y());
        QCOMPARE(m_form->MSFlexGrid1->TopRow(), 1);
        // A real wheel turn over the grid reaches MouseWheel through the window's hook.
        QWidget* viewport = m_form->MSFlexGrid1->viewport();
        const QPointF local = viewport->rect().center();
        QWheelEvent turn(local, viewport->mapToGlobal(local), QPoint(), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &turn);
        QVERIFY(m_form->MSFlexGrid1->TopRow() > 5);
    }

    void closingShowsTheMainWindow()
    {
        QWidget* main = m_session->windows().load<MainWindow>();
        QVERIFY(main);
        main->hide();
        QVERIFY(ui::isWheelHooked(m_form));
        m_form->close();
        QVERIFY(!ui::isWheelHooked(m_form));
        QVERIFY(main->isVisible());
        main->hide();
    }

    void renderTabs()
    {
        QTest::mouseClick(m_form->Command3, Qt::LeftButton);
        QVERIFY(testing::saveRender(m_form, QStringLiteral("form13_tab1")));

        clickTab(m_form->TabStrip1, 1);
        QTest::mouseClick(m_form->Command7, Qt::LeftButton);
        QVERIFY(testing::saveRender(m_form, QStringLiteral("form13_tab2_counts")));
        clickTab(m_form->TabStrip2, 1);
        QVERIFY(m_form->Frame6[1]->isVisible());
        QVERIFY(!m_form->Frame6[0]->isVisible());
        QVERIFY(testing::saveRender(m_form, QStringLiteral("form13_tab2_chart")));
        pick(m_form->Combo1[8], 1);
        QVERIFY(testing::saveRender(m_form, QStringLiteral("form13_tab2_chart3d")));

        clickTab(m_form->TabStrip1, 2);
        QTest::mouseClick(m_form->Command2, Qt::LeftButton);
        QVERIFY(m_form->Frame1[2]->isVisible());
        QVERIFY(!m_form->Frame1[0]->isVisible());
        QVERIFY(testing::saveRender(m_form, QStringLiteral("form13_tab3")));
        // Switching back shows the same results.
        clickTab(m_form->TabStrip1, 1);
        QCOMPARE(m_form->MSFlexGrid2->Rows(), 4);
    }
};

QTEST_MAIN(TestAnalysisWindow)
#include "tst_analysis_window.moc"
