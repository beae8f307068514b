// The primary analysis window hands the students of its first tab to the
// notices and those of its third tab to the thanks letters, and waits
// disabled until the letters window goes.

#include "core/platform/desktop/desktop.h"
#include "core/users/rights.h"
#include "gui/analysis/analysis_grid.h"
#include "gui/analysis/primary_analysis_window.h"
#include "gui/app/application.h"
#include "gui/letters/student_letters_window.h"
#include "gui/ui/message.h"
#include "primary_school.h"
#include "support/find_part.h"
#include "support/result_text.h"
#include "support/word_template.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace testing;
using namespace testing::primary;
using letters::NoticesWindow;
using letters::StudentLettersWindow;
using letters::ThanksLettersWindow;

namespace {

// Letters selects which hand-off a test row drives: Notices maps in source() and lettersWindow()
// to the WeakTab buttons, weakGrid and NoticesWindow, and Thanks to the TopStudentsTab buttons,
// outstandingGrid and ThanksLettersWindow.
enum class Letters
{
    Notices,
    Thanks
};

// How the letters window goes away.
enum class Closing
{
    // CloseBox goes through window->close(), the same path as the user's close box.
    CloseBox,
    Unloaded, // by the registry, as when it is opened again
    Deleted // without closing, as when the program ends
};

// Clicks the centre of the tab's rectangle, so the tab changes through a mouse click on the bar as
// a user's would, not by setting the index directly.
void clickTab(QTabBar* bar, int index)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// Returns the item texts in list order; an empty list gives an empty QStringList.
QStringList listed(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Takes cell 1 of every grid row after row 0, so names(rows)[i] belongs to rows[i + 1]; value(1)
// gives an empty string for a row shorter than two cells instead of failing.
QStringList names(const QList<QStringList>& rows)
{
    QStringList cells;
    for (int r = 1; r < rows.size(); ++r)
        cells << rows[r].value(1);
    return cells;
}

} // namespace

// Registering both enums lets QTest::addColumn and QFETCH carry them as data columns.
Q_DECLARE_METATYPE(Letters)
Q_DECLARE_METATYPE(Closing)

class TestPrimaryLettersHandoff : public QObject
{
    Q_OBJECT

private:
    // Built once in initTestCase and released last in cleanupTestCase, after the session that uses
    // it.
    std::unique_ptr<ProgramFolder> m_folder;
    // Shared by every test; its window registry is how the tests find, unload and count the
    // letters windows.
    std::unique_ptr<AppSession> m_session;
    // Shown afresh by init() for each test and unloaded through the session in cleanup(), not
    // deleted here.
    analysis::PrimaryAnalysisWindow* m_form = nullptr;

    // The button, its tab and its grid.
    struct Source
    {
        // Opens the letters window for this source.
        QPushButton* handOver;
        // The tab index that press() selects before clicking handOver or show.
        int tab;
        // Fills this source's grid when clicked on its tab.
        QPushButton* show;
        // The grid whose rows the letters window is expected to list.
        analysis::AnalysisGrid* grid;
    };
    // Notices come from WeakTab with weakGrid; any other value gives the thanks letters from
    // TopStudentsTab with outstandingGrid.
    Source source(Letters which) const
    {
        if (which == Letters::Notices)
            return { part<QPushButton>(*m_form, "parentNoticeButton"),
                analysis::PrimaryAnalysisWindow::WeakTab,
                part<QPushButton>(*m_form, "showWeakButton"),
                part<analysis::AnalysisGrid>(*m_form, "weakGrid") };
        return { part<QPushButton>(*m_form, "thanksLettersButton"),
            analysis::PrimaryAnalysisWindow::TopStudentsTab,
            part<QPushButton>(*m_form, "showOutstandingButton"),
            part<analysis::AnalysisGrid>(*m_form, "outstandingGrid") };
    }
    // Returns null when no letters window of that kind is registered; the tests read null as
    // closed.
    StudentLettersWindow* lettersWindow(Letters which) const
    {
        if (which == Letters::Notices)
            return m_session->windows().find<NoticesWindow>();
        return m_session->windows().find<ThanksLettersWindow>();
    }

    // The tab is always selected before the click, so each command runs with its own tab in view
    // as a user would have it.
    void press(int tab, QPushButton* command)
    {
        clickTab(part<QTabBar>(*m_form, "analysisTabs"), tab);
        QTest::mouseClick(command, Qt::LeftButton);
    }

    // Every tab's analysis, so that each hand-off must pick its own grid.
    void runAllThree()
    {
        // Ends on WeakTab, so every grid holds results before a hand-off reads one of them.
        press(analysis::PrimaryAnalysisWindow::SubjectsTab,
            part<QPushButton>(*m_form, "showSubjectsButton"));
        press(analysis::PrimaryAnalysisWindow::TopStudentsTab,
            part<QPushButton>(*m_form, "showOutstandingButton"));
        press(
            analysis::PrimaryAnalysisWindow::WeakTab, part<QPushButton>(*m_form, "showWeakButton"));
    }

    // The text of the letter previewed for list item `item`.
    QString preview(StudentLettersWindow* window, int item, const QString& body)
    {
        // Builds a one-paragraph template whose text is `body`, so the placeholders in `body` are
        // the only fields the letter fills.
        testing::WordTemplate word;
        word.body = testing::paragraph(testing::run(body));
        window->receiveTemplate(
            QStringLiteral("نموذج"), word.save(m_folder->path(), QStringLiteral("letter.dotx")));
        // Exactly one item is checked, so the preview holds only the letter for `item`.
        for (int i = 0; i < part<QListWidget>(*window, "studentList")->count(); ++i)
            part<QListWidget>(*window, "studentList")
                ->item(i)
                ->setCheckState(i == item ? Qt::Checked : Qt::Unchecked);
        QStringList opened;
        // The hook records each path the preview asks to open and reports success, so nothing is
        // really opened; it captures `opened` by reference and is removed again before `opened`
        // goes out of scope.
        platform::desktop::setOpenHook([&](const QString& path) {
            opened << path;
            return true;
        });
        ui::MessageHook hook;
        QTest::mouseClick(part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
        platform::desktop::setOpenHook({});
        // Returns a failure text rather than failing here, so the caller's QCOMPARE shows the
        // message that appeared or that no single file was opened.
        if (!hook.shown().isEmpty() || opened.size() != 1)
            return QStringLiteral("no preview: ") + hook.last();
        QFile file(opened.first());
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("no file");
        // Reads the document part of the opened package, so the compared text is what the letter
        // file itself holds.
        return testing::visibleText(
            testing::packagePart(file.readAll(), QStringLiteral("word/document.xml")));
    }

private slots:
    void initTestCase()
    {
        app::setupApplication(*qApp);
        m_folder = std::make_unique<ProgramFolder>();
        // Both added students are in section "ب" of kClass, so each twin has a namesake in section
        // "أ" from buildSchool.
        buildSchool(*m_folder);
        // A second "بدر سالم", in the other section, below the pass level in
        // science only; a second "حسن علي", outstanding like the first.
        addStudent(*m_folder, "1007", QStringLiteral("بدر سالم"), kClass, QStringLiteral("ب"));
        addResults(*m_folder, "1007", kClass, { kOutstanding, kNotPassed, kCapable });
        addStudent(*m_folder, "1008", QStringLiteral("حسن علي"), kClass, QStringLiteral("ب"));
        addResults(*m_folder, "1008", kClass, { kOutstanding, kOutstanding, kOutstanding });
        m_session = m_folder->session();
        // Every test needs a logged-in user whose rights reloadUser() can refresh.
        QVERIFY(m_session->isLoggedIn());
    }
    void init()
    {
        // Each test starts with a newly shown primary window.
        m_form = showPrimaryWindow(*m_session);
        QVERIFY(m_form);
    }
    void cleanup()
    {
        // Clears a desktop hook that a failing preview could have left in place.
        platform::desktop::setOpenHook({});
        m_session->windows().unload<NoticesWindow>();
        m_session->windows().unload<ThanksLettersWindow>();
        // The letters windows are unloaded before the analysis window they came from.
        m_session->windows().unload<analysis::PrimaryAnalysisWindow>();
        // Restores the print right that eachHandOffChecksItsOwnGrid clears; reloadUser() makes the
        // session see it again.
        m_folder->exec(QStringLiteral("UPDATE users SET Right_14 = 1"));
        QVERIFY(m_session->reloadUser());
    }
    void cleanupTestCase()
    {
        // Windows go first, then the session, then the folder beneath it.
        m_session->windows().unloadAll();
        m_session.reset();
        m_folder.reset();
    }

    void handOffListsTheGridAndWaits_data()
    {
        QTest::addColumn<Letters>("which");
        QTest::addColumn<Closing>("closing");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("twinName");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("firstTwinLetter");
        QTest::addColumn<QString>("secondTwinLetter");

        // Placeholders between percent signs are filled by the letters window; the expected texts
        // differ only in section and subject.
        const QString notice = QStringLiteral("%الاسم% / %الفصل% / %مواد الضعف%");
        const QString firstNotice
            = QStringLiteral("بدر سالم / أ / ( %1 / %2 ) ").arg(kMaths, kNotPassed);
        const QString secondNotice
            = QStringLiteral("بدر سالم / ب / ( %1 / %2 ) ").arg(kScience, kNotPassed);
        const QString thanks = QStringLiteral("%الاسم% / %الصف% / %الفصل%");
        const QString firstThanks = QStringLiteral("حسن علي / %1 / أ").arg(kClass);
        const QString secondThanks = QStringLiteral("حسن علي / %1 / ب").arg(kClass);
        // Four rows: each letters kind with two of the three ways of closing.
        QTest::newRow("notices, close box")
            << Letters::Notices << Closing::CloseBox << QStringLiteral("إشعار تأخر دراسي")
            << QStringLiteral("بدر سالم") << notice << firstNotice << secondNotice;
        QTest::newRow("notices, unloaded")
            << Letters::Notices << Closing::Unloaded << QStringLiteral("إشعار تأخر دراسي")
            << QStringLiteral("بدر سالم") << notice << firstNotice << secondNotice;
        QTest::newRow("thanks, close box")
            << Letters::Thanks << Closing::CloseBox << QStringLiteral("خطابات و شهادات شكر")
            << QStringLiteral("حسن علي") << thanks << firstThanks << secondThanks;
        QTest::newRow("thanks, deleted")
            << Letters::Thanks << Closing::Deleted << QStringLiteral("خطابات و شهادات شكر")
            << QStringLiteral("حسن علي") << thanks << firstThanks << secondThanks;
    }
    void handOffListsTheGridAndWaits()
    {
        QFETCH(Letters, which);
        QFETCH(Closing, closing);
        QFETCH(QString, caption);
        QFETCH(QString, twinName);
        QFETCH(QString, body);
        QFETCH(QString, firstTwinLetter);
        QFETCH(QString, secondTwinLetter);

        // All three grids are filled, so listing the wrong grid would give different names.
        runAllThree();
        const Source from = source(which);
        const QList<QStringList> rows = testing::gridRows(*from.grid);
        // Needs row 0 plus at least three students; both twins must be among them.
        QVERIFY(rows.size() > 3);

        ui::MessageHook hook;
        press(from.tab, from.handOver);
        QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.last()));
        StudentLettersWindow* window = lettersWindow(which);
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), caption);
        // The list must match the grid's names in the same order, with row 0 left out.
        QCOMPARE(listed(part<QListWidget>(*window, "studentList")), names(rows));
        for (int i = 0; i < part<QListWidget>(*window, "studentList")->count(); ++i)
            QCOMPARE(
                part<QListWidget>(*window, "studentList")->item(i)->checkState(), Qt::Unchecked);
        // rows.size() - 1 leaves out row 0; for example five grid rows give a label of "4".
        QCOMPARE(
            part<QLabel>(*window, "listedCountLabel")->text(), QString::number(rows.size() - 1));
        QCOMPARE(window->analysisStage(), std::optional(app::SchoolStage::Primary));
        // The analysis window stays disabled while the letters window is open.
        QVERIFY(!m_form->isEnabled());

        // Two students of one name: each letter reads its own grid row.
        const QStringList listedNames = names(rows);
        // Index i in listedNames is grid row i + 1; for example first == 0 reads rows[1].
        const int first = int(listedNames.indexOf(twinName));
        const int second = int(listedNames.lastIndexOf(twinName));
        QVERIFY(first >= 0 && second > first);
        // Cell 3 holds the section; if the first twin is not in "أ", the expected letters swap so
        // each is compared with its own row.
        if (rows[first + 1].value(3) != QStringLiteral("أ"))
            std::swap(firstTwinLetter, secondTwinLetter);
        QCOMPARE(preview(window, first, body).trimmed(), firstTwinLetter.trimmed());
        QCOMPARE(preview(window, second, body).trimmed(), secondTwinLetter.trimmed());

        switch (closing) {
        case Closing::CloseBox:
            window->close();
            break;
        case Closing::Unloaded:
            if (which == Letters::Notices)
                m_session->windows().unload<NoticesWindow>();
            else
                m_session->windows().unload<ThanksLettersWindow>();
            break;
        case Closing::Deleted:
            delete window;
            break;
        }
        // Whichever way the letters window goes, the analysis window must be enabled again.
        QVERIFY(m_form->isEnabled());
        // The hand-off reads the grid without changing its rows.
        QCOMPARE(testing::gridRows(*from.grid), rows);
        // QTRY_VERIFY keeps the event loop running until the registry no longer finds the window,
        // so a removal on a later event still passes.
        QTRY_VERIFY(!lettersWindow(which));
    }

    void eachHandOffChecksItsOwnGrid_data()
    {
        QTest::addColumn<Letters>("which");
        QTest::newRow("notices") << Letters::Notices;
        QTest::newRow("thanks") << Letters::Thanks;
    }
    void eachHandOffChecksItsOwnGrid()
    {
        QFETCH(Letters, which);
        const Source from = source(which);
        // The other tabs hold results; the button's own grid does not.
        press(analysis::PrimaryAnalysisWindow::SubjectsTab,
            part<QPushButton>(*m_form, "showSubjectsButton"));
        // Notices fill the top students tab and thanks fill WeakTab: the two tabs that are not the
        // button's own.
        press(which == Letters::Notices ? analysis::PrimaryAnalysisWindow::TopStudentsTab
                                        : analysis::PrimaryAnalysisWindow::WeakTab,
            which == Letters::Notices ? part<QPushButton>(*m_form, "showOutstandingButton")
                                      : part<QPushButton>(*m_form, "showWeakButton"));
        // A count of 1 is the unfilled grid; names() would list nothing from it.
        QCOMPARE(from.grid->gridRowCount(), 1);
        ui::MessageHook hook;
        press(from.tab, from.handOver);
        // The empty grid gives exactly one message and opens no window.
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("لا يوجد بيانات") });
        QVERIFY(!lettersWindow(which));
        QVERIFY(m_form->isEnabled());

        // With its grid filled, a user without the print right is refused.
        press(from.tab, from.show);
        QVERIFY(from.grid->gridRowCount() > 1);
        // Clears the print right; reloadUser() is needed before the hand-off sees it, and
        // cleanup() restores it.
        m_folder->exec(QStringLiteral("UPDATE users SET Right_14 = 0"));
        QVERIFY(m_session->reloadUser());
        // Leaves only the refusal in the hook.
        hook.clear();
        press(from.tab, from.handOver);
        QCOMPARE(hook.texts(), QStringList { users::Refusal::PrintData });
        QVERIFY(!lettersWindow(which));
        QVERIFY(m_form->isEnabled());
    }

    void handingOverAgainListsTheGridAsItStands()
    {
        press(analysis::PrimaryAnalysisWindow::TopStudentsTab,
            part<QPushButton>(*m_form, "showOutstandingButton"));
        // The first hand-off lists both sections.
        press(analysis::PrimaryAnalysisWindow::TopStudentsTab,
            part<QPushButton>(*m_form, "thanksLettersButton"));
        lettersWindow(Letters::Thanks)->close();
        // The next hand-off starts from an enabled window.
        QVERIFY(m_form->isEnabled());
        // Section "أ" alone: fewer outstanding students.
        part<QComboBox>(*m_form, "sectionBox")->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // the signal is emitted by hand.
        Q_EMIT part<QComboBox>(*m_form, "sectionBox")->activated(1);
        press(analysis::PrimaryAnalysisWindow::TopStudentsTab,
            part<QPushButton>(*m_form, "showOutstandingButton"));
        const QList<QStringList> rows
            = testing::gridRows(*part<analysis::AnalysisGrid>(*m_form, "outstandingGrid"));
        QCOMPARE(names(rows), QStringList { QStringLiteral("حسن علي") });
        press(analysis::PrimaryAnalysisWindow::TopStudentsTab,
            part<QPushButton>(*m_form, "thanksLettersButton"));
        StudentLettersWindow* window = lettersWindow(Letters::Thanks);
        QVERIFY(window);
        // The new window lists the grid as it is now, not the names of the first hand-off.
        QCOMPARE(listed(part<QListWidget>(*window, "studentList")), names(rows));
        QCOMPARE(part<QLabel>(*window, "listedCountLabel")->text(), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestPrimaryLettersHandoff)
#include "tst_primary_letters_handoff.moc"
