/*
 * Tests the main window against a fresh program folder and session for every test function. Each
 * test changes stored rights, school settings or the test clock through the folder's database and
 * the session, then clicks buttons or triggers actions. It then checks which windows the session's
 * window registry holds, what the main window shows, and what messages were caught. Database
 * changes only reach the window after the session reloads and, where needed, the window refreshes
 * through refreshClock or refreshIdentity. Messages are captured by ui::MessageHook, which records
 * each message's text, style and title and can be given the answer to the next question.
 */
#include "core/app/school_settings.h"
#include "core/platform/desktop/desktop.h"
#include "core/users/rights.h"
#include "gui/analysis/analysis_window.h"
#include "gui/analysis/primary_analysis_window.h"
#include "gui/app/about_window.h"
#include "gui/app/main_window.h"
#include "gui/calendar/date_correction_window.h"
#include "gui/import/intermediate_results_import_window.h"
#include "gui/import/primary_results_import_window.h"
#include "gui/people/reference_lists_window.h"
#include "gui/people/students_window.h"
#include "gui/services/student_services_window.h"
#include "gui/ui/data_grid.h"
#include "gui/ui/message.h"
#include "support/find_part.h"
#include "support/program_folder.h"
#include "support/render_dir.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using users::Right;

// Registering the type lets ui::MsgAnswer serve as a QTest data column and be fetched with QFETCH
// in exitQuestion.
Q_DECLARE_METATYPE(ui::MsgAnswer)

class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;
    // The session is created from the folder, so cleanup releases it before the folder.
    std::unique_ptr<testing::AppSession> m_session;
    // Points to the window the session loaded; the test only borrows it and never deletes it.
    app::MainWindow* m_main = nullptr;

    // Writes the right's column for every row of the users table, with no WHERE clause, and then
    // reloads the session's user so the next click sees the new value.
    void setRight(Right right, const QVariant& value)
    {
        // The column name comes from users::rightField and the value is bound as a parameter, so a
        // null QVariant stores SQL NULL.
        m_folder->exec(QString("UPDATE users SET %1 = ?").arg(users::rightField(right)), { value });
        QVERIFY(m_session->reloadUser());
    }

    // Replaces only the stage in a copy of the current settings and stores it back, so the other
    // settings keep their values.
    void setStage(const QString& stage)
    {
        app::SchoolSettings changed = m_session->settings();
        // The raw word is stored even when it names no stage, which is how the stageChoice rows
        // with a blank, empty or unknown word are set up.
        changed.stage = app::StoredChoice<app::SchoolStage>::fromWord(stage);
        m_session->storeSettings(changed);
    }

private Q_SLOTS:
    // Runs before each test function, so every test starts with a new folder, a new session and a
    // shown main window.
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_session = m_folder->session();
        m_main = m_session->windows().load<app::MainWindow>();
        m_main->show();
    }

    // Releases the session before the folder it came from.
    void cleanup()
    {
        m_session.reset();
        m_folder.reset();
    }

    void showsIdentityAndClock()
    {
        QCOMPARE(testing::part<QLabel>(*m_main, "titleLabel")->text(), QString("سنبراق"));
        QCOMPARE(testing::partAt<QLabel>(*m_main, "letterheadLabels", 0)->text(),
            QString("المملكة العربية السعودية"));
        QCOMPARE(testing::partAt<QLabel>(*m_main, "letterheadLabels", 4)->text(),
            QString("شؤون الطلاب"));
        calendar::setTodayForTests(QDate(2026, 2, 18)); // 1 Ramadan 1447
        // The stored correction of 2 moves the shown Hijri day two past today's: the expected
        // label ends in 03 where today is the 1st.
        m_folder->exec("UPDATE optionform SET sins = 2");
        // The database change only takes effect after the session rereads its settings and the
        // clock is refreshed.
        m_session->reloadSettings();
        m_main->refreshClock();
        QCOMPARE(testing::part<QLabel>(*m_main, "dateLabel")->text(), QString("1447/09/03"));
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d .+$")
                    .match(testing::part<QLabel>(*m_main, "timeLabel")->text())
                    .hasMatch());
        // The clock refresh loads the date correction window without showing it, and its label
        // carries the same corrected date.
        auto* dateCorrection = m_session->windows().find<calendar::DateCorrectionWindow>();
        QVERIFY(dateCorrection && !dateCorrection->isVisible()); // loaded hidden by the clock
        QCOMPARE(testing::part<QLabel>(*dateCorrection, "currentDateLabel")->text(),
            QString("1447/09/03"));
        // Under the Gregorian calendar the date shows without correction.
        m_session->setCalendarKind(calendar::CalendarKind::Gregorian);
        m_main->refreshClock();
        QCOMPARE(testing::part<QLabel>(*m_main, "dateLabel")->text(), QString("2026/02/18"));
        // The date correction window's label stays a corrected Hijri date.
        QCOMPARE(testing::part<QLabel>(*dateCorrection, "currentDateLabel")->text(),
            QString("1447/09/03"));
        // Clears the fixed date so later tests use the real clock again.
        calendar::setTodayForTests({});
    }

    // Maximised on a larger screen the window keeps its look: every control
    // stays at the same place relative to the window, the buttons and the
    // logo at the same share of it; only the fonts keep their size.
    void controlsKeepTheirPlacesWhenResized()
    {
        // Places a fixture logo where the window looks for it, and refreshIdentity then makes the
        // logo label pick it up.
        QVERIFY(QFile::copy(QStringLiteral(TEST_FIXTURES "/logo-96x48.gif"),
            m_folder->file(QStringLiteral("data_folder/shear.gif"))));
        m_main->refreshIdentity();
        QWidget* area = m_main->centralWidget();
        // These controls must keep both their position and their size as a share of the central
        // area.
        const QList<QWidget*> scaled { testing::part<QPushButton>(*m_main, "peopleImportButton"),
            testing::part<QPushButton>(*m_main, "teachersButton"),
            testing::part<QPushButton>(*m_main, "analysisButton"),
            testing::part<QPushButton>(*m_main, "followUpSheetsButton"),
            testing::part<QLabel>(*m_main, "logoLabel") };
        // Everything in placed is checked only for position; the labels are excluded from the size
        // check because their fonts keep their size.
        const QList<QWidget*> placed = scaled
            + QList<QWidget*> { testing::part<QLabel>(*m_main, "titleLabel"),
                  testing::partAt<QLabel>(*m_main, "letterheadLabels", 0),
                  testing::partAt<QLabel>(*m_main, "letterheadLabels", 4),
                  testing::part<QLabel>(*m_main, "dateLabel"),
                  testing::part<QLabel>(*m_main, "timeLabel") };
        // Maps a control's rectangle into central-area coordinates and divides by the area size;
        // for example, a control at x 105 in a 1050-wide area gets x 0.1.
        auto share = [area](QWidget* control) {
            const QRectF r(control->mapTo(area, QPoint()), control->size());
            return QRectF(r.x() / area->width(), r.y() / area->height(), r.width() / area->width(),
                r.height() / area->height());
        };
        m_main->resize(1050, 720);
        // Waiting for the window to be exposed and processing events makes the layout settle
        // before the first measurement.
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        QApplication::processEvents();
        QHash<QWidget*, QRectF> before;
        for (QWidget* control : placed)
            before.insert(control, share(control));

        m_main->resize(1600, 1000);
        QApplication::processEvents();
        for (QWidget* control : placed) {
            const QRectF was = before.value(control), now = share(control);
            // Centres may drift by less than 0.05 of the area on each axis; a control centred at
            // 0.30 may end anywhere between 0.25 and 0.35.
            QVERIFY2(std::abs(now.center().x() - was.center().x()) < 0.05
                    && std::abs(now.center().y() - was.center().y()) < 0.05,
                qPrintable(control->objectName() + control->metaObject()->className()));
            if (scaled.contains(control))
                QVERIFY2(std::abs(now.width() - was.width()) < 0.05
                        && std::abs(now.height() - was.height()) < 0.05,
                    qPrintable(QStringLiteral("%1: %2×%3 of the window, was %4×%5")
                                   .arg(QString::fromLatin1(control->metaObject()->className()))
                                   .arg(now.width())
                                   .arg(now.height())
                                   .arg(was.width())
                                   .arg(was.height())));
        }
        // Saves a render at a common laptop size for visual inspection.
        m_main->resize(1366, 768);
        QApplication::processEvents();
        QVERIFY(testing::saveRender(m_main, QStringLiteral("main_window_1366")));
    }

    void identityFieldWithoutValueKeepsItsLabel()
    {
        // A NULL field and an empty string behave differently: the NULL letterhead line and NULL
        // program label fall back to their default texts, while the empty line shows as empty.
        m_folder->exec("UPDATE optionform SET a_2 = NULL, a_3 = '', label_program = NULL");
        m_session->reloadSettings();
        m_main->refreshIdentity();
        QCOMPARE(testing::partAt<QLabel>(*m_main, "letterheadLabels", 1)->text(),
            QString("وزارة التعليم"));
        QCOMPARE(testing::partAt<QLabel>(*m_main, "letterheadLabels", 2)->text(), QString());
        QCOMPARE(testing::part<QLabel>(*m_main, "titleLabel")->text(), QString("سنبراق"));
    }

    // A NULL right counts as granted, like 1; only 0 refuses.
    void rightsGateCommands_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("opens");
        QTest::newRow("True") << QVariant(1) << true;
        QTest::newRow("Null grants") << QVariant() << true;
        QTest::newRow("False refuses") << QVariant(0) << false;
    }

    void rightsGateCommands()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, opens);
        setRight(Right::OpenStudents, value);
        ui::MessageHook hook;
        QTest::mouseClick(testing::part<QPushButton>(*m_main, "studentsButton"), Qt::LeftButton);
        // When the students window opens it replaces the main window, so the main window's
        // visibility is the opposite of opens.
        QCOMPARE(bool(m_session->windows().find<people::StudentsWindow>()), opens);
        QCOMPARE(m_main->isVisible(), !opens);
        if (opens) {
            QVERIFY(hook.shown().isEmpty());
        } else {
            // A refusal shows a single plain OK message, titled with the program's name, and no
            // window is opened.
            QCOMPARE(hook.texts(), QStringList { "لا تملك صلاحية الدخول" });
            QCOMPARE(hook.shown().first().style, ui::MsgStyle::PlainOk);
            QCOMPARE(hook.shown().first().title, QString("سنبراق"));
        }
    }

    void stageChoice_data()
    {
        QTest::addColumn<QString>("stage");
        // Names which results import window the stage opens; secondary shares the intermediate
        // window.
        QTest::addColumn<QString>("results"); // "primary", "intermediate" or none
        QTest::addColumn<bool>("analysis");
        // The first subject, grade and student cells, and how many slots are preset.
        QTest::addColumn<QString>("firstCells");
        QTest::newRow("primary") << "ابتدائي"
                                 << "primary" << false << "";
        QTest::newRow("intermediate") << "متوسط"
                                      << "intermediate" << true << "AO37 U37 P32 13";
        QTest::newRow("secondary") << "ثانوي"
                                   << "intermediate" << true << "AP34 V34 Q29 15";
        // A trailing blank makes the word unrecognised, so neither import window nor analysis
        // opens, and no message is shown either.
        QTest::newRow("trailing blank") << "متوسط "
                                        << "" << false << "";
        QTest::newRow("empty") << ""
                               << "" << false << "";
        QTest::newRow("other") << "جامعي"
                               << "" << false << "";
    }

    void stageChoice()
    {
        QFETCH(QString, stage);
        QFETCH(QString, results);
        QFETCH(bool, analysis);
        QFETCH(QString, firstCells);
        setStage(stage);
        ui::MessageHook hook;

        QTest::mouseClick(
            testing::part<QPushButton>(*m_main, "resultsImportButton"), Qt::LeftButton);
        QCOMPARE(bool(m_session->windows().find<imports::PrimaryResultsImportWindow>()),
            results == "primary");
        auto* import = m_session->windows().find<imports::IntermediateResultsImportWindow>();
        QCOMPARE(bool(import), results == "intermediate");
        if (!firstCells.isEmpty()) {
            const QStringList expected = firstCells.split(' ');
            // The fourth field is the expected number of preset slots, checked against
            // resultsPresetsFor.
            const int presetSlots = expected[3].toInt();
            QCOMPARE(testing::partAt<QComboBox>(*import, "subjectCellBoxes", 0)->currentText(),
                expected[0]);
            QCOMPARE(testing::partAt<QComboBox>(*import, "gradeCellBoxes", 0)->currentText(),
                expected[1]);
            QStringList studentCells;
            for (int i = 0; i < 3; ++i)
                studentCells
                    << testing::partAt<QComboBox>(*import, "studentCellBoxes", i)->currentText();
            // Only the first student box depends on the stage; the next two are expected to hold
            // F52 and F53 for every stage that has presets.
            QCOMPARE(studentCells, (QStringList { expected[2], "F52", "F53" }));
            // Every preset slot holds its cells.
            const std::optional<app::SchoolStage> named = app::stageOfWord(stage);
            QVERIFY(named);
            const auto presets = app::resultsPresetsFor(*named);
            QCOMPARE(presets.subjectCells.size(), presetSlots);
            for (int i = 0; i < presetSlots; ++i) {
                QCOMPARE(testing::partAt<QComboBox>(*import, "subjectCellBoxes", i)->currentText(),
                    presets.subjectCells.at(i));
                QCOMPARE(testing::partAt<QComboBox>(*import, "gradeCellBoxes", i)->currentText(),
                    presets.gradeCells.at(i));
            }
        }
        // Shows the main window again before clicking analysis, because an opened import window
        // can hide it.
        m_main->show();
        QTest::mouseClick(testing::part<QPushButton>(*m_main, "analysisButton"), Qt::LeftButton);
        // Primary schools get their own analysis window; the general analysis window opens only
        // for intermediate and secondary schools.
        QCOMPARE(bool(m_session->windows().find<analysis::AnalysisWindow>()), analysis);
        QCOMPARE(bool(m_session->windows().find<analysis::PrimaryAnalysisWindow>()),
            results == "primary");
        QVERIFY(hook.shown().isEmpty());
        // With an unknown stage nothing opens, so the main window must stay on screen.
        if (results.isEmpty())
            QVERIFY(m_main->isVisible());
    }

    // With both rights refused, each button shows the refusal whatever the stage; switching to
    // primary still refuses and opens no primary analysis window.
    void rightComesBeforeStage()
    {
        setRight(Right::ImportResults, 0);
        setRight(Right::OpenAnalysis, 0);
        ui::MessageHook hook;
        QTest::mouseClick(
            testing::part<QPushButton>(*m_main, "resultsImportButton"), Qt::LeftButton);
        QTest::mouseClick(testing::part<QPushButton>(*m_main, "analysisButton"), Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList({ "لا تملك صلاحية الدخول", "لا تملك صلاحية الدخول" }));
        QVERIFY(!m_session->windows().find<imports::IntermediateResultsImportWindow>());
        QVERIFY(!m_session->windows().find<analysis::AnalysisWindow>());
        setStage(QStringLiteral("ابتدائي"));
        // Clears the two earlier refusals so only the third click's message is compared.
        hook.clear();
        QTest::mouseClick(testing::part<QPushButton>(*m_main, "analysisButton"), Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { "لا تملك صلاحية الدخول" });
        QVERIFY(!m_session->windows().find<analysis::PrimaryAnalysisWindow>());
        QVERIFY(m_main->isVisible());
    }

    void studentServicesOpensItsWindow()
    {
        setRight(Right::OpenStudentServices, 0);
        ui::MessageHook hook;
        QTest::mouseClick(
            testing::part<QPushButton>(*m_main, "studentServicesButton"), Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("لا تملك صلاحية الدخول") });
        QVERIFY(!m_session->windows().find<services::StudentServicesWindow>());
        QVERIFY(m_main->isVisible());

        // Setting the right back to NULL grants it again, and the same button now opens the
        // services window.
        setRight(Right::OpenStudentServices, QVariant());
        QTest::mouseClick(
            testing::part<QPushButton>(*m_main, "studentServicesButton"), Qt::LeftButton);
        auto* services = m_session->windows().find<services::StudentServicesWindow>();
        QVERIFY(services && services->isVisible());
        QVERIFY(!m_main->isVisible());
        // Closing the services window brings the main window back.
        services->close();
        QVERIFY(m_main->isVisible());
    }

    void referenceListsGetKindAndCaptions()
    {
        // The violations menu action opens the reference lists window in its violations mode, with
        // a matching title and first column header.
        testing::part<QAction>(*m_main, "violationsListAction")->trigger();
        auto* list = m_session->windows().find<people::ReferenceListsWindow>();
        QVERIFY(list && list->isVisible());
        QVERIFY(!m_main->isVisible());
        QCOMPARE(list->listKind(), QString("المخالفات"));
        QCOMPARE(list->windowTitle(), QString("المخالفات و الملاحظات على الطلاب"));
        auto* grid = list->findChild<ui::DataGrid*>();
        QVERIFY(grid);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(),
            QString("المخالفة أو الملاحظة"));
    }

    // Both actions are gated by the administrative settings right, but the date correction refusal
    // uses its own text; the order of texts follows the order of triggering.
    void dateCorrectionRefusalHasItsOwnText()
    {
        setRight(Right::AdministrativeSettings, 0);
        ui::MessageHook hook;
        testing::part<QAction>(*m_main, "dateCorrectionAction")->trigger();
        testing::part<QAction>(*m_main, "administrativeSettingsAction")->trigger();
        QCOMPARE(hook.texts(),
            QStringList({ "لا تملك صلاحية ضبط التاريخ الهجري", "لا تملك صلاحية الدخول" }));
    }

    void dateCorrectionStoresTheClickedOffset()
    {
        calendar::setTodayForTests(QDate(2026, 2, 18)); // 1447/09/01
        // Starts under the Gregorian calendar to show that opening date correction switches the
        // session to Hijri.
        m_session->setCalendarKind(calendar::CalendarKind::Gregorian);
        testing::part<QAction>(*m_main, "dateCorrectionAction")->trigger();
        auto* dateCorrection = m_session->windows().find<calendar::DateCorrectionWindow>();
        QVERIFY(dateCorrection->isVisible());
        QVERIFY(!m_main->isVisible());
        QCOMPARE(m_session->calendarKind(), calendar::CalendarKind::Hijri);
        QListWidget* dates = testing::part<QListWidget>(*dateCorrection, "datesList");
        // Thirteen dates are listed with today in row 6, six days either side.
        QCOMPARE(dates->count(), 13);
        QCOMPARE(dates->item(0)->text(), QString("1447/08/24")); // Sha'ban has 29 days
        QCOMPARE(dates->item(6)->text(), QString("1447/09/01"));
        // Nothing is marked, not even once the window has the focus.
        QVERIFY(QTest::qWaitForWindowActive(dateCorrection));
        QCOMPARE(dates->currentRow(), -1);
        QVERIFY(dates->selectedItems().isEmpty());
        const QRect cell = dates->visualItemRect(dates->item(2));
        // Row 2 lies four rows before today's row 6, so the stored correction becomes 2 minus 6,
        // that is -4.
        QTest::mouseClick(dates->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(m_session->settings().dayCorrection, std::optional<int>(-4));
        // After the refresh the window's current date label matches the clicked date.
        m_main->refreshClock();
        QCOMPARE(testing::part<QLabel>(*dateCorrection, "currentDateLabel")->text(),
            dates->item(2)->text());
        // Reopening lists the same dates again, none selected.
        QTest::mouseClick(
            testing::part<QPushButton>(*dateCorrection, "backButton"), Qt::LeftButton);
        QVERIFY(m_main->isVisible());
        testing::part<QAction>(*m_main, "dateCorrectionAction")->trigger();
        // The same list object is reused on reopening: row 6 is still today and no row is current.
        QCOMPARE(dates->item(6)->text(), QString("1447/09/01"));
        QCOMPARE(dates->currentRow(), -1);
        calendar::setTodayForTests({});
    }

    // Size stores 2 for maximised, 1 for minimised and 0 for normal; answering No leaves it at 0
    // because nothing is stored.
    void exitQuestion_data()
    {
        QTest::addColumn<ui::MsgAnswer>("answer");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("storedSize");
        QTest::newRow("no") << ui::MsgAnswer::No << int(Qt::WindowMaximized) << 0;
        QTest::newRow("yes maximised") << ui::MsgAnswer::Yes << int(Qt::WindowMaximized) << 2;
        QTest::newRow("yes minimised") << ui::MsgAnswer::Yes << int(Qt::WindowMinimized) << 1;
        QTest::newRow("yes normal") << ui::MsgAnswer::Yes << int(Qt::WindowNoState) << 0;
    }

    void exitQuestion()
    {
        QFETCH(ui::MsgAnswer, answer);
        QFETCH(int, state);
        QFETCH(int, storedSize);
        // The state is set before closing because the stored Size is taken from it.
        m_main->setWindowState(Qt::WindowState(state));
        ui::MessageHook hook;
        hook.answerNext(answer);
        // Closing never closes the window itself: a Yes answer only emits exitRequested, so the
        // window stays visible in every row.
        QSignalSpy exit(m_main, &app::MainWindow::exitRequested);
        m_main->close();
        QCOMPARE(hook.texts(), QStringList { "هل تريد بالفعل إنهاء البرنامج ؟" });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::YesNoWithIcon);
        QCOMPARE(exit.count(), answer == ui::MsgAnswer::Yes ? 1 : 0);
        QVERIFY(m_main->isVisible());
        // Reads the stored Size straight from the database file with the program's key, rather
        // than from the session's cached settings.
        db::Database check;
        check.open(m_folder->databasePath(), app::databaseKey());
        QCOMPARE(check.query("SELECT Size FROM optionform").rows.at(0).at(0).toInt(), storedSize);
    }

    void exitMenuEndsWithoutAskingOrStoring()
    {
        // The exit menu emits exitRequested at once, without the question, and leaves the stored
        // state at 0 even though the window is maximised.
        m_main->setWindowState(Qt::WindowMaximized);
        ui::MessageHook hook;
        QSignalSpy exit(m_main, &app::MainWindow::exitRequested);
        testing::part<QAction>(*m_main, "exitAction")->trigger();
        QCOMPARE(exit.count(), 1);
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(m_session->settings().mainWindowState, std::optional<int>(0));
    }

    void aboutOpensOverTheMainWindow()
    {
        QTest::mouseClick(testing::part<QPushButton>(*m_main, "aboutButton"), Qt::LeftButton);
        QWidget* first = m_session->windows().find<app::AboutWindow>();
        QVERIFY(first && first->isVisible());
        QVERIFY(m_main->isVisible());
        // QPointer becomes null when the window it tracks is deleted, which shows the second click
        // replaced the first about window rather than reusing it.
        QPointer<QWidget> old = first;
        QTest::mouseClick(testing::part<QPushButton>(*m_main, "aboutButton"), Qt::LeftButton);
        QVERIFY(!old); // replaced by a new one
        QVERIFY(m_session->windows().find<app::AboutWindow>()->isVisible());
    }
};

// Generates a main function that creates the QApplication the widgets need and runs every private
// slot as a test.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
