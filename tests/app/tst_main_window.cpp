#include "app/main_window.h"
#include "calendar/date_correction_window.h"
#include "platform/desktop/desktop.h"
#include "support/program_folder.h"
#include "ui/message.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Stands for the windows the main window opens; records what it was handed.
class FakeTarget : public QWidget
{
    Q_OBJECT
public:
    QStringList combo1, combo2, combo3;
    QString caption, itemCaption;
    Q_INVOKABLE void applyPresets(QStringList a, QStringList b, QStringList c)
    {
        combo1 = a;
        combo2 = b;
        combo3 = c;
    }
    Q_INVOKABLE void setListCaptions(QString window, QString item)
    {
        caption = window;
        itemCaption = item;
    }
};

class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    MainWindow* m_main = nullptr;

    void registerFakes()
    {
        for (const char* name : { "StudentsTeachersImportWindow", "StudentsWindow", "ReferenceListsWindow", "IntermediateResultsImportWindow", "TeachersWindow", "AnalysisWindow",
                 "Form19", "Form21", "Form22", "Form23", "PrimaryResultsImportWindow", "Form26", "Form32", "Form16",
                 "Form20" })
            m_session->windows().registerFactory(
                name, [](db::Session&) { return new FakeTarget; });
    }

    void setRight(const QString& right, const QVariant& value)
    {
        m_folder->exec(QString("UPDATE users SET %1 = ?").arg(right), { value });
        QVERIFY(m_session->reloadUser());
    }

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_session = m_folder->session();
        registerFakes();
        m_main = m_session->windows().load<MainWindow>();
        m_main->show();
    }

    void cleanup()
    {
        m_session.reset();
        m_folder.reset();
    }

    void showsIdentityAndClock()
    {
        QCOMPARE(m_main->Label1_1->text(), QString("سنبراق"));
        QCOMPARE(m_main->Label2[2]->text(), QString("المملكة العربية السعودية"));
        QCOMPARE(m_main->Label2[6]->text(), QString("شؤون الطلاب"));
        calendar::setTodayForTests(QDate(2026, 2, 18)); // 1 Ramadan 1447
        m_folder->exec("UPDATE optionform SET sins = 2");
        m_session->rs_option.reopen(m_session->db_conn, "select * from optionform");
        m_main->Timer1_Timer();
        QCOMPARE(m_main->Label2[0]->text(), QString("1447/09/03"));
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d .+$").match(m_main->Label2[1]->text()).hasMatch());
        auto* form4 = m_session->windows().find<DateCorrectionWindow>();
        QVERIFY(form4 && !form4->isVisible()); // loaded hidden by the clock
        QCOMPARE(form4->Label2_1->text(), QString("1447/09/03"));
        // Under the Gregorian calendar the date shows without correction.
        m_session->calendarKind = calendar::CalendarKind::Gregorian;
        m_main->Timer1_Timer();
        QCOMPARE(m_main->Label2[0]->text(), QString("2026/02/18"));
        // The date correction window's label stays a corrected Hijri date.
        QCOMPARE(form4->Label2_1->text(), QString("1447/09/03"));
        calendar::setTodayForTests({});
    }

    void identityFieldWithoutValueKeepsItsLabel()
    {
        m_folder->exec("UPDATE optionform SET a_2 = NULL, a_3 = '', label_program = NULL");
        m_session->rs_option.reopen(m_session->db_conn, "select * from optionform");
        m_main->refreshIdentity();
        QCOMPARE(m_main->Label2[3]->text(), QString("وزارة التعليم"));
        QCOMPARE(m_main->Label2[4]->text(), QString());
        QCOMPARE(m_main->Label1_1->text(), QString("سنبراق"));
    }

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
        setRight("Right_4", value);
        ui::MessageHook hook;
        QTest::mouseClick(m_main->commands["Command1"], Qt::LeftButton);
        QCOMPARE(bool(m_session->windows().find<StudentsWindow>(), opens);
        QCOMPARE(m_main->isVisible(), !opens);
        if (opens) {
            QVERIFY(hook.shown().isEmpty());
        } else {
            QCOMPARE(hook.texts(), QStringList { "لا تملك صلاحية الدخول" });
            QCOMPARE(hook.shown().first().style, ui::MsgStyle::Plain);
            QCOMPARE(hook.shown().first().title, QString("سنبراق"));
        }
    }

    void stageChoice_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("results");
        QTest::addColumn<QString>("analysis");
        QTest::addColumn<QString>("firstCells"); // Combo1(0), Combo2(0), Combo3(0), count
        QTest::newRow("primary") << "ابتدائي" << "PrimaryResultsImportWindow" << "Form26" << "";
        QTest::newRow("intermediate") << "متوسط" << "IntermediateResultsImportWindow" << "AnalysisWindow" << "AO37 U37 P32 13";
        QTest::newRow("secondary") << "ثانوي" << "IntermediateResultsImportWindow" << "AnalysisWindow" << "AP34 V34 Q29 15";
        QTest::newRow("trailing blank") << "متوسط " << "" << "" << "";
        QTest::newRow("empty") << "" << "" << "" << "";
        QTest::newRow("other") << "جامعي" << "" << "" << "";
    }

    void stageChoice()
    {
        QFETCH(QString, stage);
        QFETCH(QString, results);
        QFETCH(QString, analysis);
        QFETCH(QString, firstCells);
        m_session->rs_option.setValue("marhala", stage);
        m_session->rs_option.update();
        ui::MessageHook hook;

        QTest::mouseClick(m_main->commands["Command3"], Qt::LeftButton);
        for (const char* w : { "IntermediateResultsImportWindow", "PrimaryResultsImportWindow" })
            QCOMPARE(bool(m_session->windows().find(w)), results == w);
        if (!firstCells.isEmpty()) {
            auto* form11 = m_session->windows().find<FakeTarget>("IntermediateResultsImportWindow");
            const QStringList expected = firstCells.split(' ');
            QCOMPARE(form11->combo1.first(), expected[0]);
            QCOMPARE(form11->combo2.first(), expected[1]);
            QCOMPARE(form11->combo3, (QStringList { expected[2], "F52", "F53" }));
            QCOMPARE(form11->combo1.size(), expected[3].toInt());
        }
        m_main->show();
        QTest::mouseClick(m_main->commands["Command4"], Qt::LeftButton);
        for (const char* w : { "AnalysisWindow", "Form26" })
            QCOMPARE(bool(m_session->windows().find(w)), analysis == w);
        QVERIFY(hook.shown().isEmpty());
        if (results.isEmpty())
            QVERIFY(m_main->isVisible());
    }

    void rightComesBeforeStage()
    {
        setRight("Right_26", 0);
        setRight("Right_8", 0);
        ui::MessageHook hook;
        QTest::mouseClick(m_main->commands["Command3"], Qt::LeftButton);
        QTest::mouseClick(m_main->commands["Command4"], Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList({ "لا تملك صلاحية الدخول", "لا تملك صلاحية الدخول" }));
        QVERIFY(!m_session->windows().find<IntermediateResultsImportWindow>();
        QVERIFY(!m_session->windows().find<AnalysisWindow>();
    }

    void referenceListsGetKindAndCaptions()
    {
        m_main->menuItems["c11"]->trigger();
        auto* list = m_session->windows().find<FakeTarget>("ReferenceListsWindow");
        QVERIFY(list);
        QCOMPARE(m_session->data_kind, QString("المخالفات"));
        QCOMPARE(list->caption, QString("المخالفات و الملاحظات على الطلاب"));
        QCOMPARE(list->itemCaption, QString("المخالفة أو الملاحظة"));
    }

    void dateCorrectionRefusalHasItsOwnText()
    {
        setRight("Right_18", 0);
        ui::MessageHook hook;
        m_main->menuItems["b4"]->trigger();
        m_main->menuItems["b7"]->trigger();
        QCOMPARE(hook.texts(), QStringList({ "لا تملك صلاحية ضبط التاريخ الهجري",
                                   "لا تملك صلاحية الدخول" }));
    }

    void dateCorrectionStoresTheClickedOffset()
    {
        calendar::setTodayForTests(QDate(2026, 2, 18)); // 1447/09/01
        m_session->calendarKind = calendar::CalendarKind::Gregorian;
        m_main->menuItems["b4"]->trigger();
        auto* form4 = m_session->windows().find<DateCorrectionWindow>();
        QVERIFY(form4->isVisible());
        QVERIFY(!m_main->isVisible());
        QCOMPARE(m_session->calendarKind, calendar::CalendarKind::Hijri);
        QCOMPARE(form4->List1->count(), 13);
        QCOMPARE(form4->List1->item(0)->text(), QString("1447/08/24")); // Sha'ban has 29 days
        QCOMPARE(form4->List1->item(6)->text(), QString("1447/09/01"));
        // Nothing is marked, not even once the window has the focus.
        QVERIFY(QTest::qWaitForWindowActive(form4));
        QCOMPARE(form4->List1->currentRow(), -1);
        QVERIFY(form4->List1->selectedItems().isEmpty());
        const QRect cell = form4->List1->visualItemRect(form4->List1->item(2));
        QTest::mouseClick(form4->List1->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(m_session->sins(), std::optional<int>(-4));
        m_main->Timer1_Timer();
        QCOMPARE(form4->Label2_1->text(), form4->List1->item(2)->text());
        // Reopening lists the same dates again, none selected.
        QTest::mouseClick(form4->XPButton1, Qt::LeftButton);
        QVERIFY(m_main->isVisible());
        m_main->menuItems["b4"]->trigger();
        QCOMPARE(form4->List1->item(6)->text(), QString("1447/09/01"));
        QCOMPARE(form4->List1->currentRow(), -1);
        calendar::setTodayForTests({});
    }

    void exitQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("storedSize");
        QTest::newRow("no") << int(ui::MsgAnswer::No) << int(Qt::WindowMaximized) << 0;
        QTest::newRow("yes maximised") << int(ui::MsgAnswer::Yes) << int(Qt::WindowMaximized) << 2;
        QTest::newRow("yes minimised") << int(ui::MsgAnswer::Yes) << int(Qt::WindowMinimized) << 1;
        QTest::newRow("yes normal") << int(ui::MsgAnswer::Yes) << int(Qt::WindowNoState) << 0;
    }

    void exitQuestion()
    {
        QFETCH(int, answer);
        QFETCH(int, state);
        QFETCH(int, storedSize);
        m_main->setWindowState(Qt::WindowState(state));
        ui::MessageHook hook;
        hook.answerNext(answer);
        QSignalSpy exit(m_main, &MainWindow::exitRequested);
        m_main->close();
        QCOMPARE(hook.texts(), QStringList { "هل تريد بالفعل إنهاء البرنامج ؟" });
        QCOMPARE(hook.shown().first().style, 0x180044);
        QCOMPARE(exit.count(), answer == ui::MsgAnswer::Yes ? 1 : 0);
        QVERIFY(m_main->isVisible());
        db::Database check;
        check.open(m_folder->databasePath(), app::databaseKey());
        QCOMPARE(check.query("SELECT Size FROM optionform").rows.at(0).at(0).toInt(), storedSize);
    }

    void exitMenuEndsWithoutAskingOrStoring()
    {
        m_main->setWindowState(Qt::WindowMaximized);
        ui::MessageHook hook;
        QSignalSpy exit(m_main, &MainWindow::exitRequested);
        m_main->menuItems["b3"]->trigger();
        QCOMPARE(exit.count(), 1);
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(m_session->option("Size"), QString("0"));
    }

    void helpDocumentsOpenOnlyWhenPresent()
    {
        QStringList opened;
        platform::desktop::setOpenHook([&](const QString& p) {
            opened << p;
            return true;
        });
        m_main->menuItems["b121"]->trigger();
        QVERIFY(opened.isEmpty());
        QFile help(m_folder->file("Help3.pdf"));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.write("%PDF-1.4");
        help.close();
        m_main->menuItems["b123"]->trigger();
        QCOMPARE(opened, QStringList { m_folder->file("Help3.pdf") });
        QVERIFY(m_main->isVisible());
        platform::desktop::setOpenHook({});
    }

    void aboutOpensOverTheMainWindow()
    {
        QTest::mouseClick(m_main->Image2_4, Qt::LeftButton);
        QWidget* first = m_session->windows().find<AboutWindow>();
        QVERIFY(first && first->isVisible());
        QVERIFY(m_main->isVisible());
        QPointer<QWidget> old = first;
        QTest::mouseClick(m_main->Image2_4, Qt::LeftButton);
        QVERIFY(!old); // replaced by a new one
        QVERIFY(m_session->windows().find<AboutWindow>()->isVisible());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
