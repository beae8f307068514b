// Every window that keeps another waiting, disabled, while it is open is
// owned by that window: a dialog window transient for it (on X11 Qt tells the
// window manager WM_TRANSIENT_FOR only for dialogs) and modal to it, so that
// any window manager keeps it above the window it blocks and brings it back
// when that window is clicked. The instructions alone are not modal to the
// main window, whose close box still asks whether to end: the main window
// waits disabled. Each is opened as the program opens it.

#include "analysis/school.h"
#include "gui/app/application.h"
#include "gui/app/instructions_window.h"
#include "gui/app/login_window.h"
#include "gui/app/main_window.h"
#include "gui/calendar/date_picker.h"
#include "gui/db/repair_window.h"
#include "gui/import/intermediate_results_import_window.h"
#include "gui/letters/student_letters_window.h"
#include "gui/letters/templates_window.h"
#include "gui/parents/parent_letters_window.h"
#include "gui/parents/phrase_picker.h"
#include "gui/people/students_window.h"
#include "gui/settings/report_settings_window.h"
#include "gui/ui/message.h"
#include "gui/ui/progress_window.h"
#include "support/find_part.h"
#include "support/program_folder.h"

#include <QApplication>
#include <QFontDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

using testing::part;

namespace {

// What a window was as it came on screen.
struct Shown
{
    bool seen = false; // the font dialog is gone once cancelled
    Qt::WindowType type = Qt::Widget;
    Qt::WindowModality modality = Qt::NonModal;
    QPointer<QWindow> owner; // the native window it is transient for
};

// Records the first window of a kind as it is shown; a modal dialog (the font
// dialog, whose exec() would wait for the user) is cancelled once recorded.
class ShowWatcher : public QObject
{
public:
    explicit ShowWatcher(std::function<bool(QWidget*)> isWatched)
        : m_isWatched(std::move(isWatched))
    {
        qApp->installEventFilter(this);
    }

    const Shown& shown() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow() && !m_shown.seen
            && m_isWatched(widget)) {
            m_shown.seen = true;
            m_shown.type = widget->windowType();
            m_shown.modality = widget->windowModality();
            m_shown.owner
                = widget->windowHandle() ? widget->windowHandle()->transientParent() : nullptr;
            if (auto* dialog = qobject_cast<QFontDialog*>(widget))
                QTimer::singleShot(0, dialog, &QDialog::reject);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QWidget*)> m_isWatched;
    Shown m_shown;
};

template <typename W> std::function<bool(QWidget*)> isA()
{
    return [](QWidget* widget) { return qobject_cast<W*>(widget) != nullptr; };
}

// Opens the window of a row as the program does, in the school given; answers
// the window it keeps waiting.
using Open = std::function<QWidget*(testing::AppSession&)>;

struct Row
{
    std::function<bool(QWidget*)> isWatched;
    Open open;
    bool loggedIn = true;
    bool analysisSchool = false; // a school with results to analyse
    bool modal = true; // or the window it blocks is disabled
};

void click(QWidget& window, const char* button)
{
    QTest::mouseClick(part<QPushButton>(window, button), Qt::LeftButton);
}

QWidget* logIn(testing::AppSession& session)
{
    auto* login = session.windows().load<app::LoginWindow>();
    login->show();
    QTest::keyClicks(part<QLineEdit>(*login, "nameBox"), testing::kAdminName);
    QTest::keyClicks(part<QLineEdit>(*login, "passwordBox"), testing::kAdminPassword);
    click(*login, "okButton");
    return session.windows().find<app::MainWindow>();
}

template <typename W> W* shownWindow(testing::AppSession& session)
{
    W* window = session.windows().show<W>();
    if (window && !QTest::qWaitForWindowExposed(window))
        qWarning("window not exposed");
    return window;
}

// A parent letters window with one of its buttons pressed.
QWidget* fromLettersToParents(testing::AppSession& session, const char* button)
{
    auto* letters = shownWindow<parents::LettersToParentsWindow>(session);
    click(*letters, button);
    return letters;
}

QWidget* handOverToNotices(testing::AppSession& session)
{
    analysis::AnalysisWindow* analysis = testing::showAnalysisWindow(session);
    if (!analysis)
        return nullptr;
    auto* tabs = part<QTabBar>(*analysis, "analysisTabs");
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    click(*analysis, "showWeakButton");
    click(*analysis, "parentNoticeButton");
    return analysis;
}

} // namespace

Q_DECLARE_METATYPE(Row)

class TestWindowOwners : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { app::setupApplication(*qApp); }

    void ownedByTheWindowItBlocks_data()
    {
        QTest::addColumn<Row>("row");
        QTest::newRow("welcome window over the main window")
            << Row { .isWatched = isA<app::InstructionsWindow>(),
                   .open = logIn,
                   .loggedIn = false,
                   .modal = false };
        QTest::newRow("date picker over the students window")
            << Row { isA<calendar::DatePicker>(), [](testing::AppSession& session) -> QWidget* {
                        auto* students = shownWindow<people::StudentsWindow>(session);
                        click(*students, "identityDateButton");
                        return students;
                    } };
        QTest::newRow("date picker over a letters window")
            << Row { isA<calendar::DatePicker>(), [](testing::AppSession& session) {
                        return fromLettersToParents(session, "letterDateButton");
                    } };
        QTest::newRow("phrase picker")
            << Row { isA<parents::PhrasePicker>(), [](testing::AppSession& session) {
                        return fromLettersToParents(session, "phrasesButton");
                    } };
        QTest::newRow("templates window")
            << Row { isA<letters::TemplatesWindow>(), [](testing::AppSession& session) {
                        return fromLettersToParents(session, "templateButton");
                    } };
        QTest::newRow("font dialog")
            << Row { isA<QFontDialog>(), [](testing::AppSession& session) -> QWidget* {
                        auto* reportSettings = shownWindow<settings::ReportSettingsWindow>(session);
                        click(*reportSettings, "editButton");
                        click(*reportSettings, "fontButton_0");
                        return reportSettings;
                    } };
        QTest::newRow("progress of an import") << Row { isA<ui::ProgressWindow>(),
            [](testing::AppSession& session) -> QWidget* {
                auto* import = shownWindow<imports::IntermediateResultsImportWindow>(session);
                click(*import, "deleteButton"); // a deletion of the period's results
                return import;
            } };
        QTest::newRow("progress of the repair")
            << Row { isA<ui::ProgressWindow>(), [](testing::AppSession& session) -> QWidget* {
                        auto* repair = shownWindow<db::RepairWindow>(session);
                        repair->showRepairFrame();
                        click(*repair, "repairButton");
                        return repair;
                    } };
        QTest::newRow("notices over the analysis window")
            << Row { isA<letters::NoticesWindow>(), handOverToNotices, true, true };
        QTest::newRow("date picker over the notices") << Row { isA<calendar::DatePicker>(),
            [](testing::AppSession& session) -> QWidget* {
                handOverToNotices(session);
                auto* notices = session.windows().find<letters::NoticesWindow>();
                if (notices)
                    click(*notices, "dateButton");
                return notices;
            },
            true, true };
    }

    void ownedByTheWindowItBlocks()
    {
        QFETCH(Row, row);
        ui::MessageHook hook; // every question answered yes, every message caught
        testing::ProgramFolder folder;
        if (row.analysisSchool)
            testing::buildSchool(folder);
        auto session = folder.session(row.loggedIn);
        ShowWatcher watcher(row.isWatched);

        QPointer<QWidget> blocked = row.open(*session);
        QVERIFY(blocked);
        const Shown& shown = watcher.shown();
        QVERIFY2(shown.seen, "the window was not shown");
        // A dialog window, which the window manager keeps above its owner,
        QCOMPARE(shown.type, Qt::Dialog);
        // owned by the window it blocks,
        QVERIFY(shown.owner);
        QCOMPARE(shown.owner.data(), blocked->windowHandle());
        // and modal to it, or to the whole program; else it keeps it disabled.
        QCOMPARE(shown.modality != Qt::NonModal, row.modal);
        if (!row.modal)
            QVERIFY(!blocked->isEnabled());
        session->windows().unloadAll();
    }

    // A date button of another window takes the open picker over: the
    // picker is then owned by that window, and still shown.
    void pickerTakenOverChangesItsOwner()
    {
        ui::MessageHook hook;
        testing::ProgramFolder folder;
        auto session = folder.session();
        auto* students = shownWindow<people::StudentsWindow>(*session);
        click(*students, "identityDateButton");
        auto* picker = session->windows().find<calendar::DatePicker>();
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->windowHandle()->transientParent(), students->windowHandle());

        QWidget* letters = fromLettersToParents(*session, "letterDateButton");
        QCOMPARE(session->windows().find<calendar::DatePicker>(), picker);
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->windowHandle()->transientParent(), letters->windowHandle());
        QCOMPARE(picker->windowModality(), Qt::WindowModal);
        QVERIFY(students->isEnabled());
        QVERIFY(!letters->isEnabled());
        session->windows().unloadAll();
    }
};

QTEST_MAIN(TestWindowOwners)
#include "tst_window_owners.moc"
