// The analysis window hands its listed students to the notices and to the
// thanks letters, and waits disabled until they close.

#include "core/platform/desktop/desktop.h"
#include "gui/analysis/analysis_grid.h"
#include "gui/analysis/analysis_window.h"
#include "gui/app/application.h"
#include "gui/letters/student_letters_window.h"
#include "gui/ui/message.h"
#include "school.h"
#include "support/find_part.h"
#include "support/result_text.h"
#include "support/word_template.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace testing;
using letters::NoticesWindow;
using letters::ThanksLettersWindow;

namespace {

// Clicks the centre of the tab's rectangle, so the tab changes as it would for a user rather than
// through a direct index change.
void clickTab(QTabBar* bar, int index)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// Returns the text of every item, in list order.
QStringList listed(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Skips row 0, which holds the grid headers, and takes one cell from every data row; rows of size
// 3 give 2 cells.
QStringList column(const QList<QStringList>& rows, int col)
{
    QStringList cells;
    for (int r = 1; r < rows.size(); ++r)
        cells << rows[r][col];
    return cells;
}

} // namespace

class TestLettersHandoff : public QObject
{
    Q_OBJECT

private:
    // The session is built from this folder, so cleanupTestCase drops the session before the
    // folder.
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<AppSession> m_session;
    // Set by init before each test and unloaded in cleanup, so every test starts with a newly
    // shown analysis window.
    analysis::AnalysisWindow* m_form = nullptr;

    // Selects the tab first, so the button's page is current when the button is clicked.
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
        // A second "أحمد علي", in the other section, weak in two subjects.
        addStudent(*m_folder, QStringLiteral("1006"), QStringLiteral("أحمد علي"), kClass,
            QStringLiteral("ب"));
        // Student 1006 gets two subjects at "ضعيف" and one at "جيد", so the weak list holds both
        // students of the same name.
        addResults(*m_folder, QStringLiteral("1006"), kClass,
            { QStringLiteral("ضعيف"), QStringLiteral("ضعيف"), QStringLiteral("جيد") },
            QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("مقبول"));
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
        // Resets the desktop open hook that a test may have set, before the windows are unloaded.
        platform::desktop::setOpenHook({});
        // The two letters windows are unloaded before the analysis window they disable while they
        // are open.
        m_session->windows().unload<NoticesWindow>();
        m_session->windows().unload<ThanksLettersWindow>();
        m_session->windows().unload<analysis::AnalysisWindow>();
    }
    void cleanupTestCase()
    {
        // Unloads every window before the session and folder that they depend on are released.
        m_session->windows().unloadAll();
        m_session.reset();
        m_folder.reset();
    }

    void noticesTakeTheWeakStudents()
    {
        press(0, part<QPushButton>(*m_form, "showWeakButton"));
        const QList<QStringList> rows
            = testing::gridRows(*part<analysis::AnalysisGrid>(*m_form, "weakGrid"));
        // More than one data row, so the handoff carries a list and not a single student.
        QVERIFY(rows.size() > 2);
        // The hook records every message shown; a valid handoff must show none.
        ui::MessageHook hook;
        press(0, part<QPushButton>(*m_form, "parentNoticeButton"));
        QVERIFY(hook.shown().isEmpty());
        auto* notices = m_session->windows().find<NoticesWindow>();
        QVERIFY(notices && notices->isVisible());
        // The notices list shows the weak grid's names in grid order, and the count label shows
        // the number of data rows, without the header.
        QCOMPARE(listed(part<QListWidget>(*notices, "studentList")), column(rows, 1));
        QCOMPARE(
            part<QLabel>(*notices, "listedCountLabel")->text(), QString::number(rows.size() - 1));
        // The analysis window stays disabled while the notices window is open; closing the notices
        // re-enables it and leaves the weak grid unchanged.
        QVERIFY(!m_form->isEnabled());
        // The notices window receives the school stage of the analysis it came from.
        QCOMPARE(notices->analysisStage(), std::optional(app::SchoolStage::Intermediate));

        notices->close();
        QVERIFY(m_form->isEnabled());
        QCOMPARE(testing::gridRows(*part<analysis::AnalysisGrid>(*m_form, "weakGrid")), rows);
        // The closed window leaves the session later, not at once, so QTRY_VERIFY polls until find
        // returns null.
        QTRY_VERIFY(!m_session->windows().find<NoticesWindow>());

        // The thanks letters can follow at once, on the ranking.
        press(2, part<QPushButton>(*m_form, "showRankingButton"));
        const QList<QStringList> ranking
            = testing::gridRows(*part<analysis::AnalysisGrid>(*m_form, "rankingGrid"));
        QVERIFY(ranking.size() > 2);
        press(2, part<QPushButton>(*m_form, "thanksLettersButton"));
        QVERIFY(hook.shown().isEmpty());
        auto* thanks = m_session->windows().find<ThanksLettersWindow>();
        QVERIFY(thanks && thanks->isVisible());
        QCOMPARE(thanks->windowTitle(), QStringLiteral("خطابات و شهادات شكر"));
        QCOMPARE(listed(part<QListWidget>(*thanks, "studentList")), column(ranking, 1));
        QVERIFY(!m_form->isEnabled());
        thanks->close();
        QVERIFY(m_form->isEnabled());
    }

    void twoStudentsOfOneNameReadTheirOwnRows()
    {
        press(0, part<QPushButton>(*m_form, "showWeakButton"));
        const QList<QStringList> rows
            = testing::gridRows(*part<analysis::AnalysisGrid>(*m_form, "weakGrid"));
        const QStringList names = column(rows, 1);
        // The name appears twice in the list; indexOf and lastIndexOf give its two positions, and
        // rows[second + 1] skips the header to read the later student's section, "ب".
        const int first = int(names.indexOf(QStringLiteral("أحمد علي")));
        const int second = int(names.lastIndexOf(QStringLiteral("أحمد علي")));
        QVERIFY(first >= 0 && second > first);
        QCOMPARE(rows[second + 1][3], QStringLiteral("ب"));

        press(0, part<QPushButton>(*m_form, "parentNoticeButton"));
        auto* notices = m_session->windows().find<NoticesWindow>();
        QVERIFY(notices);
        // Builds a one-paragraph template with three placeholders, saves it as a .dotx file in the
        // program folder and hands it to the notices window.
        testing::WordTemplate word;
        word.body
            = testing::paragraph(testing::run(QStringLiteral("%الاسم% / %الفصل% / %مواد الضعف%")));
        notices->receiveTemplate(
            QStringLiteral("إشعار"), word.save(m_folder->path(), QStringLiteral("notice.dotx")));
        QStringList opened;
        // Collects the path the window asks to open, instead of launching a viewer; returning true
        // reports that the open succeeded.
        platform::desktop::setOpenHook([&](const QString& path) {
            opened << path;
            return true;
        });
        // Checks only the later student of the two with the same name. The list index matches the
        // grid index because the list keeps the grid's order.
        part<QListWidget>(*notices, "studentList")->item(second)->setCheckState(Qt::Checked);
        ui::MessageHook hook;
        QTest::mouseClick(part<QPushButton>(*notices, "previewButton"), Qt::LeftButton);
        QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.last()));
        QCOMPARE(opened.size(), 1);
        QFile file(opened[0]);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Reads the document body from the produced package. The placeholders must be filled from
        // the later student's row: section "ب" and two weak subjects.
        const QString text = testing::visibleText(
            testing::packagePart(file.readAll(), QStringLiteral("word/document.xml")));
        QVERIFY2(text.contains(QStringLiteral("أحمد علي / ب / ( %1 / ضعيف ) ( %2 / ضعيف ) ")
                                   .arg(kMaths, kScience)),
            qPrintable(text));
    }

    void refusalsOpenNothing()
    {
        ui::MessageHook hook;
        // No grid has been shown in this fresh window, so the notice button refuses with the
        // no-data message and opens nothing.
        press(0, part<QPushButton>(*m_form, "parentNoticeButton"));
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("لا يوجد بيانات") });
        QVERIFY(!m_session->windows().find<NoticesWindow>());
        QVERIFY(m_form->isEnabled());
        press(2, part<QPushButton>(*m_form, "showRankingButton"));
        // Removes the print right only around the button press and restores it at once, so that
        // later tests keep it; the refusal message is checked afterwards.
        m_folder->exec(QStringLiteral("UPDATE users SET Right_14 = 0"));
        QVERIFY(m_session->reloadUser());
        hook.clear();
        press(2, part<QPushButton>(*m_form, "thanksLettersButton"));
        m_folder->exec(QStringLiteral("UPDATE users SET Right_14 = 1"));
        QVERIFY(m_session->reloadUser());
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("لا تملك صلاحية طباعة البيانات") });
        QVERIFY(!m_session->windows().find<ThanksLettersWindow>());
        QVERIFY(m_form->isEnabled());
    }
};

// Runs every slot under a QApplication created by QTEST_MAIN.
QTEST_MAIN(TestLettersHandoff)
#include "tst_letters_handoff.moc"
