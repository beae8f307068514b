/*
 * Drives the application's login flow end to end under QTest. Every test except initTestCase
 * builds a fresh testing::ProgramFolder and opens an AppSession on it. Most of them load the
 * LoginWindow through the session's window registry and type into or click its parts, found by
 * object name. A login counts as successful when a MainWindow appears in that registry; on a first
 * start an InstructionsWindow also appears and keeps the main window disabled until it is read.
 * Start-up database failures are provoked on disk, through the environment or with a held lock,
 * then checked through the status text, the retry button and saved renders. Scope guards restore
 * permissions, the environment, the busy timeout and effective ids even when a check returns
 * early.
 */
#include "core/users/password.h"
#include "gui/app/application.h"
#include "gui/app/instructions_window.h"
#include "gui/app/login_window.h"
#include "gui/app/main_window.h"
#include "gui/ui/message.h"
#include "gui/ui/screen_fit.h"
#include "support/copied_from_window.h"
#include "support/find_part.h"
#include "support/laptop_screen.h"
#include "support/lock_holder.h"
#include "support/needs_root.h"
#include "support/program_folder.h"
#include "support/render_dir.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#ifdef HAVE_QT_PLATFORM_INTERFACE
#include <qpa/qwindowsysteminterface.h>
#endif

#include <sys/stat.h>
#include <unistd.h>

// Registering these enums with Qt's meta-type system lets QTest::addColumn and QFETCH carry them
// as data columns. startFailureReadsWhole_data and closeBoxUnderTheInstructions_data depend on
// this.
Q_DECLARE_METATYPE(db::DbFailure)
Q_DECLARE_METATYPE(ui::MsgAnswer)

namespace {
// Writes a user row straight into the folder's database, storing users::hashPassword of the
// password rather than the plain text. Right_0 is 0 for every user added here, and the login test
// expects each of them to come back with role "unadmin". Nothing stops two rows from sharing a
// name, which the "sami" rows rely on.
void addUser(const testing::ProgramFolder& folder, const QString& name, const QString& password,
    const QString& code)
{
    folder.exec("INSERT INTO users (user_nam, user_pass, user_cod, Right_0) VALUES (?, ?, ?, 0)",
        { name, users::hashPassword(password), code });
}

// Logs in as the first administrator through the login window, on a first
// start: the main window shows, disabled under the instructions.
app::MainWindow* logInFirstTime(testing::AppSession& session)
{
    auto* form = session.windows().load<app::LoginWindow>();
    form->show();
    QTest::keyClicks(testing::part<QLineEdit>(*form, "nameBox"), testing::kAdminName);
    QTest::keyClicks(testing::part<QLineEdit>(*form, "passwordBox"), testing::kAdminPassword);
    QTest::mouseClick(testing::part<QPushButton>(*form, "okButton"), Qt::LeftButton);
    // find returns null when no MainWindow was opened, so callers check the pointer before using
    // it.
    return session.windows().find<app::MainWindow>();
}
}

// Each private slot is one QTest case. A slot ending in _data supplies the rows for the slot of
// the same name, which QTest runs once per row.
class TestLogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The program's own font, style and direction, as the login window shows them.
    void initTestCase() { app::setupApplication(*qApp); }

    void login_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expectedCode"); // empty: refused
        // The first four rows use the administrator the folder already holds (code "1"). The name
        // is matched regardless of case ("ADMIN" logs in), but the password is not ("SECRET-1" is
        // refused).
        QTest::newRow("right password") << "admin"
                                        << "secret-1"
                                        << "1";
        QTest::newRow("name in other case") << "ADMIN"
                                            << "secret-1"
                                            << "1";
        QTest::newRow("wrong password") << "admin"
                                        << "secret-2"
                                        << "";
        QTest::newRow("password in other case") << "admin"
                                                << "SECRET-1"
                                                << "";
        // Quotes stored in a name and password must round-trip. A name and password written in
        // query syntax must match no row, so these rows pass only if typed quotes are taken as
        // ordinary characters.
        QTest::newRow("quote in name and password") << "o'hara"
                                                    << "it's me"
                                                    << "7";
        QTest::newRow("quote typed to break the query") << "x' or '1'='1"
                                                        << "x' or '1'='1"
                                                        << "";
        // Two rows share the name "sami", so the password alone picks the row: "two" gives code 22
        // and "one" gives code 21.
        QTest::newRow("shared name, second password") << "sami"
                                                      << "two"
                                                      << "22";
        QTest::newRow("shared name, first password") << "sami"
                                                     << "one"
                                                     << "21";
        QTest::newRow("empty name and password") << ""
                                                 << ""
                                                 << "";
    }

    // Calls session->login directly, with no window, after adding three users beside the
    // administrator. On success the session's user and its single-record userRow must match the
    // row. On failure userRow must hold no record.
    void login()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, expectedCode);
        testing::ProgramFolder folder;
        addUser(folder, "o'hara", "it's me", "7");
        addUser(folder, "sami", "one", "21");
        addUser(folder, "sami", "two", "22");
        auto session = folder.session(false);
        const bool ok = session->login(name, password);
        QCOMPARE(ok, !expectedCode.isEmpty());
        if (ok) {
            QCOMPARE(session->user().code, expectedCode);
            QCOMPARE(session->userRow().recordCount(), 1);
            // In this test the role follows only from the code: "1" must be admin and every other
            // code here unadmin.
            QCOMPARE(session->user().role, QString(expectedCode == "1" ? "admin" : "unadmin"));
        } else {
            QCOMPARE(session->userRow().recordCount(), 0);
        }
    }

    // Checks the feedback after a failed login. A wrong password replaces the text of both boxes
    // with the error message, shown unmasked. A box goes back to masked input on a click, or on
    // the first character typed into it.
    void failedLoginShowsTheMessageInBothBoxes()
    {
        testing::ProgramFolder folder;
        auto session = folder.session(false);
        auto* form = session->windows().load<app::LoginWindow>();
        form->show();
        // "admin" has five characters, so the masked name box shows "*****"; "nope" gives four
        // asterisks in the password box.
        QTest::keyClicks(testing::part<QLineEdit>(*form, "nameBox"), "admin");
        QTest::keyClicks(testing::part<QLineEdit>(*form, "passwordBox"), "nope");
        // Both boxes mask every typed character with "*".
        QCOMPARE(testing::part<QLineEdit>(*form, "nameBox")->displayText(), QString("*****"));
        QCOMPARE(testing::part<QLineEdit>(*form, "passwordBox")->displayText(), QString("****"));
        QTest::mouseClick(testing::part<QPushButton>(*form, "okButton"), Qt::LeftButton);
        const QString message = "اسم المستخدم أو رمز المرور غير صحيح";
        // The message replaces the typed text, so text() of each box equals it exactly. The Normal
        // echo mode checked next is what lets it be read instead of masked.
        QCOMPARE(testing::part<QLineEdit>(*form, "nameBox")->text(), message);
        QCOMPARE(testing::part<QLineEdit>(*form, "passwordBox")->text(), message);
        QCOMPARE(testing::part<QLineEdit>(*form, "nameBox")->echoMode(), QLineEdit::Normal);
        // On failure the login window stays up and no main window is created.
        QVERIFY(form->isVisible());
        QVERIFY(!session->windows().find<app::MainWindow>());
        // A click empties the box and masks it again.
        QTest::mouseClick(testing::part<QLineEdit>(*form, "passwordBox"), Qt::LeftButton);
        QCOMPARE(testing::part<QLineEdit>(*form, "passwordBox")->text(), QString());
        QCOMPARE(testing::part<QLineEdit>(*form, "passwordBox")->echoMode(), QLineEdit::Password);
        // Keys that type nothing leave the message readable; the first
        // character typed masks the box again.
        for (const Qt::Key key : { Qt::Key_Shift, Qt::Key_Right, Qt::Key_Tab })
            QTest::keyClick(testing::part<QLineEdit>(*form, "nameBox"), key);
        QCOMPARE(testing::part<QLineEdit>(*form, "nameBox")->echoMode(), QLineEdit::Normal);
        QTest::keyClick(testing::part<QLineEdit>(*form, "nameBox"), Qt::Key_A);
        QCOMPARE(testing::part<QLineEdit>(*form, "nameBox")->echoMode(), QLineEdit::Password);
    }

    // Return in the name box moves focus to the password box, and Return there moves it to OK
    // without logging in. Only Return on the focused OK button logs in.
    void enterMovesFromNameToPasswordToOk()
    {
        testing::ProgramFolder folder;
        auto session = folder.session(false);
        auto* form = session->windows().load<app::LoginWindow>();
        form->show();
        // Focus checks need an active window. Without this wait, hasFocus could be false whatever
        // the code under test does.
        QVERIFY(QTest::qWaitForWindowActive(form));
        testing::part<QLineEdit>(*form, "nameBox")->setFocus();
        QTest::keyClicks(testing::part<QLineEdit>(*form, "nameBox"), "admin");
        QTest::keyClick(testing::part<QLineEdit>(*form, "nameBox"), Qt::Key_Return);
        QVERIFY(testing::part<QLineEdit>(*form, "passwordBox")->hasFocus());
        QTest::keyClicks(testing::part<QLineEdit>(*form, "passwordBox"), "secret-1");
        QTest::keyClick(testing::part<QLineEdit>(*form, "passwordBox"), Qt::Key_Return);
        QVERIFY(testing::part<QPushButton>(*form, "okButton")->hasFocus());
        // Return in the password box must only move focus to OK, not log in.
        QVERIFY(!session->windows().find<app::MainWindow>()); // not logged in yet
        QTest::keyClick(testing::part<QPushButton>(*form, "okButton"), Qt::Key_Return);
        QVERIFY(session->windows().find<app::MainWindow>());
    }

    // Only a setting that was never written shows the instructions. Any stored value hides them,
    // "DontShow" or anything else.
    void instructionsAfterLogin_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("shown");
        QTest::newRow("missing") << QString() << true;
        QTest::newRow("DontShow") << "DontShow" << false;
        QTest::newRow("other value") << "maybe" << false;
    }

    void instructionsAfterLogin()
    {
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        testing::ProgramFolder folder;
        // isNull, not isEmpty: the "missing" row carries a null string so that the setting is left
        // unset rather than set to an empty value.
        if (!stored.isNull())
            app::setSettingValue("state_DontShow", stored);
        auto session = folder.session(false);
        auto* form = session->windows().load<app::LoginWindow>();
        form->show();
        QTest::keyClicks(testing::part<QLineEdit>(*form, "nameBox"), "admin");
        QTest::keyClicks(testing::part<QLineEdit>(*form, "passwordBox"), "secret-1");
        QTest::mouseClick(testing::part<QPushButton>(*form, "okButton"), Qt::LeftButton);
        auto* main = session->windows().find<app::MainWindow>();
        QVERIFY(main && main->isVisible());
        QVERIFY(!form->isVisible());
        auto* instructions = session->windows().find<app::InstructionsWindow>();
        // The instructions and the disabled main window go together. When the instructions show,
        // the main window must be disabled; otherwise it must be enabled.
        QCOMPARE(instructions && instructions->isVisible(), shown);
        QCOMPARE(main->isEnabled(), !shown);
    }

    // The main window's close box, while the instructions show over the
    // main window, asks the exit question as at any other time; the window
    // manager's close comes as Qt's platform layer hands it over, which Qt
    // drops for a window that a modal one blocks.
    void closeBoxUnderTheInstructions_data()
    {
        QTest::addColumn<ui::MsgAnswer>("answer");
        QTest::newRow("yes") << ui::MsgAnswer::Yes;
        QTest::newRow("no") << ui::MsgAnswer::No;
    }

    // Without the platform interface header, the test fails outright instead of skipping, so a
    // build that lacks the header shows up as a failure, not a pass.
    void closeBoxUnderTheInstructions()
    {
#ifndef HAVE_QT_PLATFORM_INTERFACE
        QFAIL("this test closes the main window as a window manager does, through Qt's platform "
              "interface: install the Debian package qt6-base-private-dev");
#else
        QFETCH(ui::MsgAnswer, answer);
        testing::ProgramFolder folder;
        auto session = folder.session(false);
        app::MainWindow* main = logInFirstTime(*session);
        QVERIFY(main && QTest::qWaitForWindowExposed(main));
        auto* instructions = session->windows().find<app::InstructionsWindow>();
        QVERIFY(instructions && instructions->isVisible());
        QVERIFY(!main->isEnabled());

        // The hook answers the next message box with this row's answer and records the texts
        // shown. The compare below expects exactly one text, the exit question.
        ui::MessageHook hook;
        hook.answerNext(answer);
        // exitRequested belongs to the LoginWindow, which is still in the registry after login
        // although hidden, so the spy watches that window rather than the main one.
        QSignalSpy exit(
            session->windows().find<app::LoginWindow>(), &app::LoginWindow::exitRequested);
        // Flushing right after posting the close delivers it before the checks that follow, so
        // they see its outcome.
        QWindowSystemInterface::handleCloseEvent(main->windowHandle());
        QWindowSystemInterface::flushWindowSystemEvents();
        QCOMPARE(hook.texts(), QStringList { "هل تريد بالفعل إنهاء البرنامج ؟" });
        QCOMPARE(exit.count(), answer == ui::MsgAnswer::Yes ? 1 : 0);
        // Answering No must leave everything as it was: the main window visible and still
        // disabled, and the instructions still shown.
        if (answer == ui::MsgAnswer::No) {
            QVERIFY(main->isVisible());
            QVERIFY(!main->isEnabled());
            QVERIFY(instructions->isVisible());
        }
#endif
    }

    // The instructions come forward whenever the main window under them is
    // activated (clicked, or chosen in the desktop's window list).
    void instructionsComeForwardFromTheMainWindow()
    {
        testing::ProgramFolder folder;
        auto session = folder.session(false);
        app::MainWindow* main = logInFirstTime(*session);
        auto* instructions = session->windows().find<app::InstructionsWindow>();
        QVERIFY(main && instructions && instructions->isVisible());
        // The instructions start out active, so any later switch back to them can only come from
        // the main window's activation.
        QVERIFY(QTest::qWaitForWindowActive(instructions));
        main->activateWindow();
        QCoreApplication::processEvents(); // the main window's activation
        // QTRY_COMPARE keeps processing events until the comparison holds or times out, so a raise
        // that arrives a few events late still passes.
        QTRY_COMPARE(QApplication::activeWindow(), instructions);
        // Once read, the instructions leave the main window to itself.
        QTest::mouseClick(testing::part<QPushButton>(*instructions, "readButton"), Qt::LeftButton);
        QVERIFY(main->isEnabled());
        QTRY_COMPARE(QApplication::activeWindow(), main);
        // One more round of events, then a plain compare, checks that nothing still queued brings
        // the hidden instructions back in front of the main window.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), main);
    }

    void instructionsRememberTheTick_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("ticked") << true;
        QTest::newRow("not ticked") << false;
    }

    // Recreates the state a first login leaves behind, with the main window shown and disabled,
    // then loads the instructions directly. Reading them must hide them, re-enable the main
    // window, and store "DontShow" only when the box was ticked; otherwise the stored value
    // compares equal to an empty string. For a checkbox 100 pixels wide, the click lands at x 92,
    // halfway down.
    void instructionsRememberTheTick()
    {
        QFETCH(bool, ticked);
        testing::ProgramFolder folder;
        auto session = folder.session();
        auto* main = session->windows().load<app::MainWindow>();
        main->show();
        main->setEnabled(false);
        auto* form = session->windows().load<app::InstructionsWindow>();
        form->show();
        if (ticked)
            // Right to left: the box and its caption stand at the right edge.
            QTest::mouseClick(testing::part<QCheckBox>(*form, "dontShowAgainBox"), Qt::LeftButton,
                {},
                QPoint(testing::part<QCheckBox>(*form, "dontShowAgainBox")->width() - 8,
                    testing::part<QCheckBox>(*form, "dontShowAgainBox")->height() / 2));
        QCOMPARE(testing::part<QCheckBox>(*form, "dontShowAgainBox")->isChecked(), ticked);
        QTest::mouseClick(testing::part<QPushButton>(*form, "readButton"), Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QVERIFY(main->isEnabled());
        QCOMPARE(app::settingValue("state_DontShow"), ticked ? QString("DontShow") : QString());
    }

    // The warning and its picture blink together; every other line keeps its
    // place on the screen while they are hidden.
    void instructionsBlink()
    {
        testing::ProgramFolder folder;
        auto session = folder.session();
        auto* form = session->windows().load<app::InstructionsWindow>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // places records every child's position in form coordinates and its size, except for the
        // two blinking labels. Comparing the list before and after each blink proves that hiding
        // them moves nothing else.
        const auto places = [form] {
            // Layout requests are posted events. Sending them first makes the geometry reflect the
            // current visibility before it is read.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QList<QRect> rects;
            for (QWidget* child : form->findChildren<QWidget*>()) {
                if (child != testing::part<QLabel>(*form, "warningLabel")
                    && child != testing::part<QLabel>(*form, "warningIcon"))
                    rects << QRect(child->mapTo(form, QPoint()), child->size());
            }
            return rects;
        };
        const QList<QRect> shown = places();
        QVERIFY(testing::part<QLabel>(*form, "warningLabel")->isVisible());
        // blink toggles both labels: the first call hides them, the second shows them again.
        form->blink();
        QVERIFY(!testing::part<QLabel>(*form, "warningLabel")->isVisible());
        QVERIFY(!testing::part<QLabel>(*form, "warningIcon")->isVisible());
        QCOMPARE(places(), shown);
        QVERIFY(testing::saveRender(form, QStringLiteral("instructions_warning_hidden")));
        form->blink();
        QVERIFY(testing::part<QLabel>(*form, "warningLabel")->isVisible());
        QVERIFY(testing::part<QLabel>(*form, "warningIcon")->isVisible());
        QCOMPARE(places(), shown);
    }

    // A database that cannot be written is told as soon as the window shows,
    // before the user types anything, with the place that cannot be written,
    // which a person copies; once it may be written again the same window
    // opens it and logs in.
    void readOnlyDatabaseToldBeforeTyping_data()
    {
        // false makes only the database file read-only; true makes its folder read-only instead.
        // The expected DbFailure follows the same choice.
        QTest::addColumn<bool>("folder");
        QTest::newRow("read-only file") << false;
        QTest::newRow("read-only folder") << true;
    }

    void readOnlyDatabaseToldBeforeTyping()
    {
        QFETCH(bool, folder);
        testing::ProgramFolder programFolder;
        // A known letterhead is written first. The letterhead label starts with it only once the
        // database really opens, which the retry check below relies on.
        programFolder.exec("UPDATE optionform SET a_1 = ?", { QStringLiteral("وزارة التعليم") });
        const QString target = folder ? QFileInfo(programFolder.databasePath()).absolutePath()
                                      : programFolder.databasePath();
        // Clears every write bit and keeps the rest. The guard puts the saved permissions back
        // even when a QVERIFY returns early.
        const QFile::Permissions writable = QFileInfo(target).permissions();
        QFile::setPermissions(target,
            writable
                & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther));
        const auto restore = qScopeGuard([&] { QFile::setPermissions(target, writable); });
        auto session = programFolder.session(false);
        auto* form = session->windows().load<app::LoginWindow>();
        form->show();
        QVERIFY(testing::part<QTextEdit>(*form, "statusText")->isVisible());
        const db::DbFailure failure
            = folder ? db::DbFailure::ReadOnlyFolder : db::DbFailure::ReadOnly;
        // startsWith, because more text follows the failure message; the copied lines below end
        // with the path.
        QVERIFY2(testing::part<QTextEdit>(*form, "statusText")
                     ->toPlainText()
                     .startsWith(db::failureMessage(failure)),
            qPrintable(testing::part<QTextEdit>(*form, "statusText")->toPlainText()));
        QVERIFY(testing::part<QPushButton>(*form, "retryButton")->isVisible());
        QVERIFY(testing::part<QLineEdit>(*form, "nameBox")->text().isEmpty());
        QVERIFY(testing::saveRender(form,
            folder ? QStringLiteral("login-readonly-folder") : QStringLiteral("login-readonly")));

        // The place it names, copied from the window as a person copies it
        // (three clicks, Ctrl+C) and pasted into the command he types, is
        // the place that is given the right to write.
        const QStringList lines = testing::linesCopiedFrom(*form, form->startError());
        QVERIFY2(!lines.isEmpty() && lines.last() == QFileInfo(target).canonicalFilePath(),
            qPrintable(lines.join(QLatin1Char('|'))));
        // The word after the script becomes $0 and the copied path becomes $1. The quoted "$1"
        // reaches chmod as a single argument even with spaces or quotes in it, and exit status 0
        // is required.
        QCOMPARE(QProcess::execute(QStringLiteral("bash"),
                     { QStringLiteral("-c"), QStringLiteral("chmod u+w -- \"$1\""),
                         QStringLiteral("bash"), lines.last() }),
            0);
        // Retry reopens the database in the same window. The status text and retry button hide,
        // and the letterhead now comes from the opened database.
        QTest::mouseClick(testing::part<QPushButton>(*form, "retryButton"), Qt::LeftButton);
        QVERIFY(!testing::part<QTextEdit>(*form, "statusText")->isVisible());
        QVERIFY(!testing::part<QPushButton>(*form, "retryButton")->isVisible());
        QVERIFY(testing::part<QLabel>(*form, "letterheadLabel")
                    ->text()
                    .startsWith(QStringLiteral("وزارة التعليم")));
        QTest::keyClicks(testing::part<QLineEdit>(*form, "nameBox"), "admin");
        QTest::keyClicks(testing::part<QLineEdit>(*form, "passwordBox"), "secret-1");
        QTest::mouseClick(testing::part<QPushButton>(*form, "okButton"), Qt::LeftButton);
        QVERIFY(session->windows().find<app::MainWindow>());
    }

    // The database file alone kept from this account by another account's
    // rights (-rw-r-----, its data folder the group's to write): the window
    // names the owner to ask and the README's section, as for a folder, and
    // the file where it really lies, not the link the program folder holds;
    // never to allow writing, which this account cannot.
    void databaseOfAnotherAccountNamesItsOwner()
    {
        // Changing owners and effective ids needs root. Without it, SKIP_OR_FAIL_IN_CI decides
        // between skipping and failing.
        if (::geteuid() != 0)
            SKIP_OR_FAIL_IN_CI("giving the database to another account needs root");
        // An account of no other group, which the system does not list.
        constexpr uid_t kAccount = 41009;
        testing::ProgramFolder programFolder;
        QTemporaryDir disk;
        const QString school = disk.filePath(QStringLiteral("school's data"));
        // The program folder's data_folder is moved onto a temporary disk and replaced by a
        // symlink to it. This lets the message be checked for the real path rather than the link.
        const QString link = programFolder.file(QStringLiteral("data_folder"));
        QVERIFY(QDir().rename(link, school));
        QVERIFY(QFile::link(school, link));
        const QString database = QDir(school).filePath(QStringLiteral("vardelio.db"));
        // These flags come to 0755: owner 7, group 5 (read and search), others 5. The other
        // account can then pass through both parent folders.
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        for (const QString& folder : { programFolder.path(), disk.path() })
            QVERIFY(QFile::setPermissions(folder, open));
        QVERIFY(::chown(QFile::encodeName(school).constData(), 0, kAccount) == 0);
        // The folder gets 02770: setgid, with owner root and group kAccount both allowed
        // everything and others nothing. The database gets 0640, so the group can read it but not
        // write it.
        QVERIFY(::chmod(QFile::encodeName(school).constData(), 02770) == 0);
        QVERIFY(::chown(QFile::encodeName(database).constData(), 0, kAccount) == 0);
        QVERIFY(::chmod(QFile::encodeName(database).constData(), 0640) == 0);

        // The window made, and its database opened, as that account.
        std::unique_ptr<testing::AppSession> session;
        app::LoginWindow* form = nullptr;
        {
            // The group is switched before the user, because once the effective uid is no longer
            // root the effective gid could not be changed. The guard takes root back in the
            // reverse order at the end of the block, and aborts the run if it cannot.
            QVERIFY(::setegid(kAccount) == 0 && ::seteuid(kAccount) == 0);
            const auto asRootAgain = qScopeGuard([] {
                if (::seteuid(0) != 0 || ::setegid(0) != 0)
                    qFatal("the test could not take root's rights back");
            });
            // Only the session and the window are made under the other account. Showing and
            // checking the window happen as root again.
            session = programFolder.session(false);
            form = session->windows().load<app::LoginWindow>();
        }
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));

        const QString said = testing::part<QTextEdit>(*form, "statusText")->toPlainText();
        // The text must name root and the README section, and give the database's real path under
        // the temporary disk, not the program folder's path through the link. It must also lack
        // the last phrase.
        QVERIFY2(said.contains(QStringLiteral("root"))
                && said.contains(QStringLiteral("Sharing one school between accounts"))
                && said.contains(database) && !said.contains(programFolder.databasePath())
                && !said.contains(QStringLiteral("اسمح بالكتابة في الملف")),
            qPrintable(said));
        // Its many wrapped lines all in sight, none left to scroll to.
        QCOMPARE(testing::part<QTextEdit>(*form, "statusText")->verticalScrollBar()->maximum(), 0);
        QVERIFY(testing::part<QPushButton>(*form, "retryButton")->isVisible());
        QVERIFY(testing::saveRender(form, QStringLiteral("login-database-of-another-account")));
    }

    // Another program writing past the wait: the window says the database is
    // busy, not that a password is wrong, and "موافق" tries the database again
    // once it is free, then logs in.
    void busyDatabaseAtStartCanBeRetried()
    {
        testing::ProgramFolder folder;
        // A 100 ms busy timeout makes each open attempt give up quickly while the lock is held.
        // The guard restores the saved value afterwards.
        const int savedTimeout = db::Database::busyTimeoutMs();
        db::Database::setBusyTimeoutMs(100);
        const auto restore = qScopeGuard([&] { db::Database::setBusyTimeoutMs(savedTimeout); });
        // This session is built straight from the folder path, and the program's windows are
        // registered on its registry before anything is loaded.
        auto session = std::make_unique<testing::AppSession>(folder.path());
        app::registerWindows(session->windows());
        app::LoginWindow* form = nullptr;
        {
            // The writer holds the database locked for the lifetime of this block. Creating the
            // window and clicking OK both happen inside it, so both meet the busy failure.
            testing::LockHolder writer(folder.databasePath(), 800);
            QVERIFY(writer.locked());
            form = session->windows().load<app::LoginWindow>();
            form->show();
            QVERIFY(testing::part<QTextEdit>(*form, "statusText")->isVisible());
            QVERIFY2(testing::part<QTextEdit>(*form, "statusText")
                         ->toPlainText()
                         .startsWith(db::failureMessage(db::DbFailure::Busy)),
                qPrintable(testing::part<QTextEdit>(*form, "statusText")->toPlainText()));
            QVERIFY(testing::part<QPushButton>(*form, "retryButton")->isVisible());
            QTest::keyClicks(testing::part<QLineEdit>(*form, "nameBox"), "admin");
            QTest::keyClicks(testing::part<QLineEdit>(*form, "passwordBox"), "secret-1");
            QTest::mouseClick(testing::part<QPushButton>(*form, "okButton"), Qt::LeftButton);
            // Still busy: the reason stays, the boxes keep what was typed.
            QVERIFY(testing::part<QTextEdit>(*form, "statusText")->isVisible());
            QCOMPARE(testing::part<QLineEdit>(*form, "nameBox")->text(), QStringLiteral("admin"));
            QVERIFY(!session->windows().find<app::MainWindow>());
        }
        // The lock is released at the end of the block, so the same OK click now opens the
        // database and logs in with the text still in the boxes.
        QTest::mouseClick(testing::part<QPushButton>(*form, "okButton"), Qt::LeftButton);
        QVERIFY(!testing::part<QTextEdit>(*form, "statusText")->isVisible());
        QVERIFY(session->windows().find<app::MainWindow>());
        QCOMPARE(session->user().code, QStringLiteral("1"));
    }

    // The reason the database did not open reads whole on the laptop's
    // screen: every line lies inside the message's label, and no button
    // stands over any of it.
    void startFailureReadsWhole_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<db::DbFailure>("failure");
        QTest::newRow("unreadable") << "unreadable" << db::DbFailure::CannotOpen;
        QTest::newRow("read-only file") << "read-only" << db::DbFailure::ReadOnly;
        QTest::newRow("wrong key") << "wrong key" << db::DbFailure::WrongKey;
    }

    void startFailureReadsWhole()
    {
        QFETCH(QString, cause);
        QFETCH(db::DbFailure, failure);
        testing::ProgramFolder programFolder;
        const QString path = programFolder.databasePath();
        const QFile::Permissions writable = QFileInfo(path).permissions();
        // The guard restores the file's permissions and clears the key variable, whichever cause
        // this row set up.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(path, writable);
            qunsetenv("VARDELIO_DB_KEY");
        });
        if (cause == QLatin1String("unreadable")) {
            // A journal the engine must read to open the file, and cannot,
            // whoever runs the program.
            QVERIFY(QDir().mkdir(path + QStringLiteral("-journal")));
        } else if (cause == QLatin1String("read-only")) {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        } else {
            qputenv("VARDELIO_DB_KEY", "not the key");
        }
        auto session = programFolder.session(false);
        auto* form = session->windows().load<app::LoginWindow>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto* reason = testing::part<QTextEdit>(*form, "statusText");
        QVERIFY(reason->isVisible());
        QVERIFY2(reason->toPlainText().startsWith(db::failureMessage(failure)),
            qPrintable(reason->toPlainText()));
        QVERIFY(testing::part<QPushButton>(*form, "retryButton")->isVisible());
        // cause.replace changes cause in place: "wrong key" gives the render name
        // "login-wrong-key", while "read-only" stays "login-read-only".
        QVERIFY(testing::saveRender(
            form, QStringLiteral("login-") + cause.replace(QLatin1Char(' '), QLatin1Char('-'))));

        // Where the text's ink lies, read from the drawn reason: all of it
        // inside it, with no line below it left to scroll to, none at its
        // edges, where a line's end would be cut off, and none under a button.
        const QImage drawn = reason->grab().toImage();
        const QColor ink = reason->palette().color(QPalette::Text);
        QRect text;
        // A pixel counts as ink when its summed per-channel distance from the text colour is under
        // 120, and text grows to the bounding box of all such pixels. For ink (0,0,0), a pixel
        // (40,40,30) differs by 110 and counts; a mid grey (128,128,128) differs by 384 and does
        // not.
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green())
                        + std::abs(c.blue() - ink.blue())
                    < 120)
                    text |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY(!text.isEmpty());
        QCOMPARE(reason->verticalScrollBar()->maximum(), 0);
        // left > 0 and right < width - 1 leave at least one ink-free column at each edge, so no
        // line runs into the border.
        QVERIFY2(text.left() > 0 && text.right() < drawn.width() - 1,
            qPrintable(QStringLiteral("ink from %1 to %2 in a reason %3 wide")
                           .arg(text.left())
                           .arg(text.right())
                           .arg(drawn.width())));
        // The ink box is mapped into form coordinates so it can be compared with each visible
        // button's rectangle there. Hidden buttons are skipped.
        const QRect shown(reason->mapTo(form, text.topLeft()), text.size());
        for (const QPushButton* button : form->findChildren<QPushButton*>()) {
            if (!button->isVisible())
                continue;
            const QRect covered(button->mapTo(form, QPoint(0, 0)), button->size());
            QVERIFY2(!covered.intersects(shown), qPrintable(button->text()));
        }
        // The whole framed window must also fit inside the available screen area.
        QVERIFY(ui::availableArea(form).contains(ui::framedGeometry(form)));
    }

    // Size = 2 in the options row must make the main window open maximised. "DontShow" is stored
    // first so that no instructions appear after login. logIn is called directly instead of
    // clicking OK.
    void savedStateOpensMaximised()
    {
        testing::ProgramFolder folder;
        folder.exec("UPDATE optionform SET Size = 2");
        app::setSettingValue("state_DontShow", "DontShow");
        auto session = folder.session(false);
        auto* form = session->windows().load<app::LoginWindow>();
        testing::part<QLineEdit>(*form, "nameBox")->setText("admin");
        testing::part<QLineEdit>(*form, "passwordBox")->setText("secret-1");
        form->logIn();
        auto* main = session->windows().find<app::MainWindow>();
        QVERIFY(main->windowState() & Qt::WindowMaximized);
    }
};

// TestLogin is defined in this .cpp, so its meta-object code comes from the tst_login.moc include
// that follows.
TEST_MAIN_ON_LAPTOP_SCREEN(TestLogin)
#include "tst_login.moc"
