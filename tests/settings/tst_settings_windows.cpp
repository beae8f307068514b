// The three settings windows: opening them from the main window, their
// checks with messages and focus, what they store, and what the main window
// shows once they close.

#include "core/app/school_logo.h"
#include "core/common/bidi.h"
#include "core/platform/desktop/desktop.h"
#include "core/platform/docx/column_fit.h"
#include "core/platform/docx/document.h"
#include "core/reports/report_letterhead.h"
#include "core/reports/word_report.h"
#include "core/users/rights.h"
#include "gui/app/main_window.h"
#include "gui/settings/administrative_settings_window.h"
#include "gui/settings/font_chooser.h"
#include "gui/settings/logo_settings_window.h"
#include "gui/settings/report_settings_window.h"
#include "gui/ui/file_chooser.h"
#include "gui/ui/message.h"
#include "support/docx_readback.h"
#include "support/find_part.h"
#include "support/program_folder.h"
#include "support/render_dir.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

using testing::part;
using testing::partAt;
using users::Right;

// Drives the administrative, logo and report settings windows through QTest as a user would: each
// test opens a window through its main-window action, then clicks, types or answers messages. It
// then checks the message texts and styles, the focused control, the optionform values read on a
// separate connection, and what the main window shows once the window is gone. init builds a fresh
// program folder, session and shown main window for every test, and cleanup resets them, so no
// test sees another's database or hooks. Messages are caught by ui::MessageHook, and font and file
// dialogs are answered ahead through the ForTests setters, so nothing waits for a person.
// Q_DECLARE_METATYPE lets ui::MsgAnswer be a column of changeLogo_data.
Q_DECLARE_METATYPE(ui::MsgAnswer)

namespace {

// The text of the one message a refused Save shows when a required field or option is empty; both
// the administrative and the report checks compare against it.
const QString kIncomplete = QStringLiteral("بعض البيانات غير مكتملة");
// The text a refused report Save shows when a line that has text lacks a size or a font;
// reportSaveChecks rows expect it when an emptied label comes before the option box in check
// order.
const QString kNeedsFont = QStringLiteral("يجب اختيار مقاس الخط و نوعه");

// Encodes a 40×40 picture filled with one colour, in the given Qt image format such as "BMP" or
// "JPG", into memory through QBuffer, so tests can write logo files whose shown colour is known in
// advance.
QByteArray pictureBytes(const char* format, const QColor& colour)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The whole content of a file, or an empty array when it cannot be opened, so a missing logo
// compares unequal to any picture instead of stopping the test here.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the bytes, replacing the file. QVERIFY and QCOMPARE in a void helper only return from the
// helper: a failed write marks the test failed, but the caller carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The colour in the middle of what a picture label shows.
QColor shownColour(const QLabel* label)
{
    const QPixmap pixmap = label->pixmap();
    // A label without a pixmap gives an invalid QColor, which compares unequal to every real
    // colour.
    if (pixmap.isNull())
        return {};
    const QImage image = pixmap.toImage();
    // The centre pixel is enough because every test picture is filled with a single colour.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Picks item `text` of a combo box the way a user does: opens its list and
// clicks the item.
void pickItem(QComboBox* box, const QString& text)
{
    // A missing item fails here, before any popup opens.
    const int index = box->findText(text);
    QVERIFY(index >= 0);
    box->showPopup();
    QAbstractItemView* view = box->view();
    // The click needs the popup's window shown, or it lands on nothing.
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    const QModelIndex item = view->model()->index(index, 0);
    // Scrolls first so visualRect gives on-screen coordinates even for an item below the visible
    // part of the list.
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    // Waits for the popup to close after the click is handled, so the caller sees the pick's
    // effects, such as a size already stored.
    QTRY_VERIFY(!view->isVisible());
}

} // namespace

// One QTest object for all three windows. Every test slot runs between init and cleanup, so
// m_folder, m_session and m_main always belong to the same fresh folder.
class TestSettingsWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;
    // Made from m_folder in init and reset before it in cleanup.
    std::unique_ptr<testing::AppSession> m_session;
    // Loaded through the session's windows in init; the test never deletes it.
    app::MainWindow* m_main = nullptr;

    // Writes a right column for every row of users, named by users::rightField, as 1 or 0. It then
    // reloads the user so the next menu action sees the new value.
    void setRight(Right right, const QVariant& value)
    {
        m_folder->exec(QString("UPDATE users SET %1 = ?").arg(users::rightField(right)), { value });
        // Reloading here makes the change reach the session before any window is opened.
        QVERIFY(m_session->reloadUser());
    }

    // What the database file holds, read on a connection of its own.
    QString stored(const QString& field) const
    {
        // A connection of its own, opened with the app's key, reads what reached the database file
        // rather than anything the session holds in memory.
        db::Database check;
        check.open(m_folder->databasePath(), app::databaseKey());
        // The first row of optionform, turned into text: a stored 10.5 comes back as "10.5" and
        // NULL as an empty string.
        return check.query(QString("SELECT %1 FROM optionform").arg(field))
            .rows.at(0)
            .at(0)
            .toString();
    }

    // How the database holds a field's value: "integer", "real", "text", "null".
    QString storedType(const QString& field) const { return stored("typeof(" + field + ")"); }

    // A report made now from the stored settings, its letterhead on it,
    // saved in `dir`; its path.
    QString savedReport(const QTemporaryDir& dir) const
    {
        // Uses the session's current settings, so a caller must save in the window first. The
        // document is portrait and carries the letterhead.
        const app::SchoolSettings& settings = m_session->settings();
        platform::docx::Document document
            = reports::newReportDocument(settings, platform::docx::Orientation::Portrait);
        reports::reportLetterhead(document, settings);
        // Always the same file name in dir; the caller's QTemporaryDir must outlive every read of
        // the file.
        const QString path = dir.filePath("report.docx");
        testing::saveAsShown(document, path);
        return path;
    }

    // In half points, the complex-script size a report made now from the
    // stored settings sets Arabic line `line` at (0 when it sets none), and
    // the size of its body.
    std::pair<int, int> reportSizes(int line) const
    {
        // The folder lives only for this call; everything is read back before it is removed.
        QTemporaryDir dir;
        const QString path = savedReport(dir);
        const auto saved = testing::readBack(path);
        // The Arabic letterhead lines are checked as the paragraphs of cell (0, 0) of the first
        // table; the loop steps to paragraph `line`.
        pugi::xml_node p = testing::cellOf(saved->tables.at(0), 0, 0).child("w:p");
        for (int i = 0; i < line; ++i)
            p = p.next_sibling("w:p");
        // The body size comes from the document defaults in styles.xml. A missing part gives an
        // empty buffer, and then the size reads as 0.
        const QByteArray styles
            = platform::docx::readPart(path, QStringLiteral("word/styles.xml")).value_or("");
        pugi::xml_document stylesXml;
        stylesXml.load_buffer(styles.constData(), size_t(styles.size()));
        // pugixml returns 0 for a missing node or attribute, which is the 0 for a line with no
        // complex-script size. For example, a 10.5 pt line gives w:szCs 21.
        return { p.child("w:r").child("w:rPr").child("w:szCs").attribute("w:val").as_int(),
            stylesXml.select_node("//w:docDefaults//w:szCs").node().attribute("w:val").as_int() };
    }

    // Answers the font dialog of row `row` with `family` at `sizeText`.
    void chooseInDialog(
        settings::ReportSettingsWindow* w, int row, const QString& family, const QString& sizeText)
    {
        // The answer is queued before the click, so the dialog the button opens takes it instead
        // of waiting for a user.
        settings::FontChooser::setNextAnswerForTests({ { family, sizeText } });
        QTest::mouseClick(partAt<QPushButton>(*w, "fontButton", row), Qt::LeftButton);
    }

    // Triggers the named main-window action and returns the window of type W that the session then
    // holds. It returns null when none opened, as after a refused right.
    template <typename W> W* open(const char* actionName)
    {
        testing::part<QAction>(*m_main, actionName)->trigger();
        W* window = m_session->windows().find<W>();
        // Focus checks need the window active; one that never gets there fails them.
        if (window && !QTest::qWaitForWindowActive(window))
            qWarning("settings window not active");
        // Returned even when it never became active; the warning stays in the log to explain a
        // focus check that fails later.
        return window;
    }

    settings::AdministrativeSettingsWindow* openAdministrative()
    {
        return open<settings::AdministrativeSettingsWindow>("administrativeSettingsAction");
    }
    settings::LogoSettingsWindow* openLogo()
    {
        return open<settings::LogoSettingsWindow>("logoSettingsAction");
    }
    settings::ReportSettingsWindow* openReport()
    {
        return open<settings::ReportSettingsWindow>("reportSettingsAction");
    }

    // Closes a window as its close box does; it goes with its closing.
    void closeWindow(QWidget* window)
    {
        // QPointer turns null once the widget is deleted. QTRY_VERIFY runs the event loop until
        // then, and fails if the window outlives its timeout.
        QPointer<QWidget> guard(window);
        window->close();
        QTRY_VERIFY(guard.isNull());
    }

    // Copies the ready-made logo from the source tree into the folder's doc directory.
    // readyMadeLogoByDoubleClick and render need it, while missingReadyMadeLogoKeepsTheLogo runs
    // without it.
    void installReadyMadeLogo()
    {
        // The fresh folder may lack doc, and QFile::copy fails when the target's directory is
        // missing or the target file already exists.
        QDir(m_folder->path()).mkpath("doc");
        QVERIFY(QFile::copy(
            QStringLiteral(SOURCE_ROOT "/resources/program_folder/doc/Zorederu vu Zazududad.gif"),
            m_folder->file("doc/Zorederu vu Zazududad.gif")));
    }

private Q_SLOTS:
    // Application setup runs once, before the first init.
    void initTestCase() { app::setupApplication(*qApp); }

    // Each test gets a new folder with its own database, so values stored by one test never reach
    // the next.
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_session = m_folder->session();
        m_main = m_session->windows().load<app::MainWindow>();
        // Shown, so that tests can check it hides while a settings window is open and shows again
        // after closing.
        m_main->show();
    }

    void cleanup()
    {
        // Clears the desktop open hook that withoutLogoFile sets; its lambda captures a list local
        // to that test, which is gone once the test ends.
        platform::desktop::setOpenHook({});
        // The session goes before the folder it works in.
        m_session.reset();
        m_folder.reset();
    }

    // ---- opening from the main window

    void menuOpensWindowAfterItsRight_data()
    {
        // The window column indexes 0 administrative, 1 logo and 2 report, the same order the
        // test's rights array and switch use.
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("granted");
        // Two rows per window, one with the right granted and one with it refused: six rows in
        // all.
        for (int w = 0; w < 3; ++w) {
            const char* names[] = { "administrative", "logo", "report" };
            QTest::addRow("%s granted", names[w]) << w << true;
            QTest::addRow("%s refused", names[w]) << w << false;
        }
    }

    void menuOpensWindowAfterItsRight()
    {
        QFETCH(int, window);
        QFETCH(bool, granted);
        // Indexed by the window column, in the same order as the data rows.
        const Right rights[]
            = { Right::AdministrativeSettings, Right::LogoSettings, Right::ReportSettings };
        // Rights are stored as 1 or 0.
        setRight(rights[window], granted ? 1 : 0);
        // Created before the action is triggered, so a refusal message is caught.
        ui::MessageHook hook;
        QWidget* opened = nullptr;
        QString title;
        switch (window) {
        case 0:
            opened = openAdministrative();
            // Titles are compared exactly, including the leading space that two of them carry.
            title = " إعدادات إدارية";
            break;
        case 1:
            opened = openLogo();
            title = "إعدادات الشعار";
            break;
        default:
            opened = openReport();
            title = " إعدادات التقارير و المطبوعات";
        }
        // A refused right leaves no window and the main window shown; a granted one hides the main
        // window while the settings window is open.
        QCOMPARE(bool(opened), granted);
        QCOMPARE(m_main->isVisible(), !granted);
        if (granted) {
            QVERIFY(hook.shown().isEmpty());
            QVERIFY(opened->isVisible());
            QCOMPARE(opened->windowTitle(), title);
            // Closing the window brings the main window back.
            closeWindow(opened);
            QVERIFY(m_main->isVisible());
        } else {
            // A refusal is exactly one message, in PlainOk style.
            QCOMPARE(hook.texts(), QStringList { "لا تملك صلاحية الدخول" });
            QCOMPARE(hook.shown().first().style, ui::MsgStyle::PlainOk);
        }
    }

    // ---- administrative settings

    void administrativeSaveChecks_data()
    {
        QTest::addColumn<QStringList>("emptied"); // controls emptied before saving
        QTest::addColumn<QString>("focus");
        // Each row empties some controls and names the one that should then hold focus: the first
        // empty control in the window's check order. The rows show gender checked first, stage
        // before school year, program title before region, counsellor name before principal title,
        // and region last.
        QTest::newRow("gender") << QStringList { "genderBox" } << "genderBox";
        QTest::newRow("stage before school year")
            << QStringList { "schoolYearBox", "stageBox" } << "stageBox";
        QTest::newRow("title first")
            << QStringList { "programTitleBox", "regionBox" } << "programTitleBox";
        QTest::newRow("names before titles")
            << QStringList { "principalTitleBox", "counsellorNameBox" } << "counsellorNameBox";
        QTest::newRow("region last") << QStringList { "regionBox" } << "regionBox";
    }

    // Fills the fields that a fresh folder may leave empty, empties the row's controls, presses
    // Save and expects one refusal with focus on the named control.
    void administrativeSaveChecks()
    {
        QFETCH(QStringList, emptied);
        QFETCH(QString, focus);
        auto* w = openAdministrative();
        // Save is only reached in edit mode.
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        QVERIFY(w->isEditing());
        // These four fields are filled so that only the row's emptied controls fail the check; a
        // fresh folder stores region empty, as the last check shows.
        part<QLineEdit>(*w, "principalNameBox")->setText("خالد");
        part<QLineEdit>(*w, "counsellorNameBox")->setText("سعد");
        part<QLineEdit>(*w, "regionBox")->setText("الرياض");
        part<QLineEdit>(*w, "programTitleBox")->setText("عنوان جديد");
        // Maps the data's names to controls, so that both emptied and focus can be looked up by
        // name.
        const QHash<QString, QWidget*> controls { { "genderBox", part<QComboBox>(*w, "genderBox") },
            { "stageBox", part<QComboBox>(*w, "stageBox") },
            { "programTitleBox", part<QLineEdit>(*w, "programTitleBox") },
            { "principalTitleBox", part<QLineEdit>(*w, "principalTitleBox") },
            { "principalNameBox", part<QLineEdit>(*w, "principalNameBox") },
            { "counsellorTitleBox", part<QLineEdit>(*w, "counsellorTitleBox") },
            { "counsellorNameBox", part<QLineEdit>(*w, "counsellorNameBox") },
            { "schoolYearBox", part<QLineEdit>(*w, "schoolYearBox") },
            { "regionBox", part<QLineEdit>(*w, "regionBox") } };
        for (const QString& name : emptied) {
            // Both calls are needed for a combo box: index -1 clears the pick, and setEditText
            // clears any text an editable box would still show.
            if (auto* box = qobject_cast<QComboBox*>(controls[name])) {
                box->setCurrentIndex(-1);
                box->setEditText({});
            } else {
                qobject_cast<QLineEdit*>(controls[name])->clear();
            }
        }
        ui::MessageHook hook;
        QTest::mouseClick(part<QPushButton>(*w, "saveButton"), Qt::LeftButton);
        // Exactly one message, in Ok style, with the same text as the program title stored in a
        // fresh folder as its title.
        QCOMPARE(hook.texts(), QStringList { kIncomplete });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::Ok);
        QCOMPARE(hook.shown().first().title, QString("سنبراق"));
        // Focus lands on the first failing control in check order.
        QCOMPARE(QApplication::focusWidget(), controls[focus]);
        // A refused Save stays in edit mode and writes nothing: title and region still hold their
        // fresh values.
        QVERIFY(w->isEditing());
        QCOMPARE(stored("label_program"), QString("سنبراق"));
        QCOMPARE(stored("manteka"), QString());
    }

    // Values are stored as typed, untrimmed, and a stored stage outside the box's items survives
    // an edit untouched.
    void administrativeSaveStoresAsTyped()
    {
        // The stage is written straight into the database and reloaded into the session before the
        // window opens.
        m_folder->exec("UPDATE optionform SET marhala = 'جامعي'");
        m_session->reloadSettings();
        auto* w = openAdministrative();
        QCOMPARE(part<QLabel>(*w, "storedStage")->text(), QString("جامعي"));
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        // A stage outside the list shows as stored and goes back unchanged.
        QCOMPARE(part<QComboBox>(*w, "stageBox")->currentText(), QString("جامعي"));
        // The fresh folder's gender, changed to the other item below.
        QCOMPARE(part<QComboBox>(*w, "genderBox")->currentText(), QString("بنين"));
        part<QComboBox>(*w, "genderBox")
            ->setCurrentIndex(part<QComboBox>(*w, "genderBox")->findText("بنات"));
        part<QLineEdit>(*w, "principalNameBox")->setText("خالد");
        part<QLineEdit>(*w, "counsellorNameBox")->setText("   "); // blanks pass and are kept
        part<QLineEdit>(*w, "regionBox")->setText("الرياض");
        // The trailing space is kept: neither the check nor the store trims.
        part<QLineEdit>(*w, "schoolYearBox")->setText("1448 هـ ");
        part<QLineEdit>(*w, "programTitleBox")->setText("مدرسة الأمل");
        ui::MessageHook hook;
        QTest::mouseClick(part<QPushButton>(*w, "saveButton"), Qt::LeftButton);
        QVERIFY(hook.shown().isEmpty());
        // A Save that passes leaves edit mode without any message.
        QVERIFY(!w->isEditing());
        QCOMPARE(stored("marhala"), QString("جامعي"));
        QCOMPARE(stored("boy_girl"), QString("بنات"));
        QCOMPARE(stored("morshed_nam"), QString("   "));
        QCOMPARE(stored("school_year"), QString("1448 هـ "));
        QCOMPARE(stored("manejar_nam"), QString("خالد"));
        QCOMPARE(stored("manteka"), QString("الرياض"));
        // The browse labels show the new values at once.
        QCOMPARE(part<QLabel>(*w, "storedGender")->text(), QString("بنات"));
        QCOMPARE(part<QLabel>(*w, "storedProgramTitle")->text(), QString("مدرسة الأمل"));
        // The main window's title follows only when the window closes.
        QCOMPARE(testing::part<QLabel>(*m_main, "titleLabel")->text(), QString("سنبراق"));
        closeWindow(w);
        // Closing is what carries the new title to the main window.
        QCOMPARE(testing::part<QLabel>(*m_main, "titleLabel")->text(), QString("مدرسة الأمل"));
        QVERIFY(m_main->isVisible());
    }

    // Back and the close box both drop an edit; closing then shows whatever the database holds.
    void administrativeBackAndCloseStoreNothing()
    {
        auto* w = openAdministrative();
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        part<QLineEdit>(*w, "programTitleBox")->setText("لن يحفظ");
        // Back leaves edit mode and writes nothing.
        QTest::mouseClick(part<QPushButton>(*w, "backButton"), Qt::LeftButton);
        QVERIFY(!w->isEditing());
        QCOMPARE(stored("label_program"), QString("سنبراق"));
        // A following edit shows the stored values again.
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        QCOMPARE(part<QLineEdit>(*w, "programTitleBox")->text(), QString("سنبراق"));
        part<QLineEdit>(*w, "programTitleBox")->setText("لن يحفظ أيضا");
        // Stored elsewhere meanwhile: closing shows the stored title.
        app::SchoolSettings elsewhere = m_session->settings();
        // Stored through the session, as another window would do, while this window is still
        // editing.
        elsewhere.programTitle = QStringLiteral("من مكان آخر");
        m_session->storeSettings(elsewhere);
        // Closing drops the unsaved edit, so the value stored elsewhere stays, and the main window
        // takes it.
        closeWindow(w);
        QCOMPARE(stored("label_program"), QString("من مكان آخر"));
        QCOMPARE(testing::part<QLabel>(*m_main, "titleLabel")->text(), QString("من مكان آخر"));
    }

    // Typed characters change neither pick box; the keys that move through
    // the list pick, and Save stores what they picked.
    void pickBoxesTakeMovingKeysNotTypedOnes()
    {
        auto* w = openAdministrative();
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        auto* stage = part<QComboBox>(*w, "stageBox");
        auto* gender = part<QComboBox>(*w, "genderBox");
        // The fresh folder's picks, which the typed keys below must leave alone.
        QCOMPARE(stage->currentText(), QString("متوسط"));
        QCOMPARE(gender->currentText(), QString("بنين"));
        stage->setFocus();
        // An Arabic letter that starts another item, Latin letters and keys.
        QTest::sendKeyEvent(QTest::Click, stage, Qt::Key_unknown, QStringLiteral("ث"), {});
        QTest::keyClicks(stage, "abc");
        QTest::keyClick(stage, Qt::Key_Backspace);
        QTest::keyClick(stage, Qt::Key_Delete);
        // None of the typed characters, Backspace or Delete changed the stage.
        QCOMPARE(stage->currentText(), QString("متوسط"));
        // Down moves to the next item.
        QTest::keyClick(stage, Qt::Key_Down);
        QCOMPARE(stage->currentText(), QString("ثانوي"));
        QTest::keyClick(stage, Qt::Key_Down); // the last item: stays
        QCOMPARE(stage->currentText(), QString("ثانوي"));
        // Back to the gender box, which comes first.
        QTest::keyClick(stage, Qt::Key_Backtab);
        // Either the box or its line edit may hold focus, depending on whether the box is
        // editable.
        QVERIFY(QApplication::focusWidget() == gender
            || QApplication::focusWidget() == gender->lineEdit());
        // End jumps to the last gender item.
        QTest::keyClick(gender, Qt::Key_End);
        QCOMPARE(gender->currentText(), QString("بنات"));
        // A typed Latin letter is ignored here too.
        QTest::keyClicks(gender, "n");
        QCOMPARE(gender->currentText(), QString("بنات"));
        // A picture of the picked state, for a person to look at.
        QVERIFY(testing::saveRender(w, QStringLiteral("settings_administrative_picked_by_keys")));

        // Fills every visible, editable, empty text box so that the Save check passes and only the
        // two picks are under test.
        for (QLineEdit* box : w->findChildren<QLineEdit*>()) {
            if (box->isVisible() && box->text().isEmpty() && !box->isReadOnly())
                box->setText("نص");
        }
        ui::MessageHook hook;
        QTest::mouseClick(part<QPushButton>(*w, "saveButton"), Qt::LeftButton);
        // On failure, the texts of any shown messages are printed.
        QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.texts().join('\n')));
        // Save stored the picks made by keys.
        QCOMPARE(stored("marhala"), QString("ثانوي"));
        QCOMPARE(stored("boy_girl"), QString("بنات"));
    }

    // ---- logo settings

    void logoSizeIsStoredOnEveryPick()
    {
        // Each pick of a size stores it at once, with no Save button, and reopening shows the
        // stored pair.
        auto* w = openLogo();
        QCOMPARE(part<QComboBox>(*w, "heightBox")->currentText(), QString("80"));
        // The height list holds 16 sizes, ending at 200; with the 80, 90 and 50 seen in the next
        // test it runs 50 to 200 in steps of 10, so item 15 is 50 + 15 × 10 = 200.
        QCOMPARE(part<QComboBox>(*w, "heightBox")->count(), 16);
        QCOMPARE(part<QComboBox>(*w, "heightBox")->itemText(15), QString("200"));
        // The pick is stored at once.
        pickItem(part<QComboBox>(*w, "heightBox"), "120");
        QCOMPARE(stored("shear_hig"), QString("120"));
        pickItem(part<QComboBox>(*w, "widthBox"), "50");
        QCOMPARE(stored("shear_wid"), QString("50"));
        pickItem(part<QComboBox>(*w, "heightBox"), "200");
        QCOMPARE(stored("shear_hig"), QString("200"));
        closeWindow(w);
        // A new window reads the sizes back from the stored settings.
        w = openLogo();
        QCOMPARE(part<QComboBox>(*w, "heightBox")->currentText(), QString("200"));
        QCOMPARE(part<QComboBox>(*w, "widthBox")->currentText(), QString("50"));
    }

    // Typed digits change no size; a key that moves through the list picks,
    // and the pick is stored at once as a click in the list is.
    void logoSizeIgnoresTypedKeys()
    {
        // 75 is not one of the list's steps of ten.
        m_folder->exec("UPDATE optionform SET shear_wid = 75");
        m_session->reloadSettings();
        auto* w = openLogo();
        QCOMPARE(part<QComboBox>(*w, "widthBox")->currentText(),
            QString("75")); // not in the list, shown
        // Digits, Backspace and Enter on each box change neither the shown size nor the stored
        // one.
        for (QComboBox* box :
            { part<QComboBox>(*w, "heightBox"), part<QComboBox>(*w, "widthBox") }) {
            box->setFocus();
            QTest::keyClicks(box, "150");
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClick(box, Qt::Key_Enter);
        }
        QCOMPARE(part<QComboBox>(*w, "heightBox")->currentText(), QString("80"));
        QCOMPARE(part<QComboBox>(*w, "widthBox")->currentText(), QString("75"));
        QCOMPARE(stored("shear_hig"), QString("80"));
        QCOMPARE(stored("shear_wid"), QString("75"));

        // Down from 80 picks the next step, 90, and stores it.
        QTest::keyClick(part<QComboBox>(*w, "heightBox"), Qt::Key_Down);
        QCOMPARE(part<QComboBox>(*w, "heightBox")->currentText(), QString("90"));
        QCOMPARE(stored("shear_hig"), QString("90"));
        QTest::keyClick(part<QComboBox>(*w, "widthBox"), Qt::Key_End);
        QCOMPARE(part<QComboBox>(*w, "widthBox")->currentText(), QString("200"));
        QCOMPARE(stored("shear_wid"), QString("200"));
        // PageUp from 200 moves one item up, to 190, and stores it.
        QTest::keyClick(part<QComboBox>(*w, "widthBox"), Qt::Key_PageUp);
        QCOMPARE(stored("shear_wid"), QString("190"));
        // Home goes to the first item, 50, and the width keeps its 190.
        QTest::keyClick(part<QComboBox>(*w, "heightBox"), Qt::Key_Home);
        QCOMPARE(stored("shear_hig"), QString("50"));
        QCOMPARE(stored("shear_wid"), QString("190"));
    }

    void changeLogo_data()
    {
        QTest::addColumn<ui::MsgAnswer>("answer");
        QTest::addColumn<QString>("chosen"); // file name given to the chooser; empty = cancel
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("replaced");
        // Blue bytes, while the old logo is red, so the shown colour tells which picture is on
        // screen.
        const QByteArray blue = pictureBytes("BMP", Qt::blue);
        QTest::newRow("picture") << ui::MsgAnswer::Yes << "new.bmp" << blue << true;
        // JPEG keeps the blue close but not exact, which is why the test compares against
        // thresholds rather than exact colours.
        QTest::newRow("jpeg") << ui::MsgAnswer::Yes << "new.jpg" << pictureBytes("JPG", Qt::blue)
                              << true;
        // No to the question: no file is taken, even though a good one is waiting.
        QTest::newRow("answer no") << ui::MsgAnswer::No << "new.bmp" << blue << false;
        // An empty name leaves the chooser with no file, as a cancel does.
        QTest::newRow("cancelled") << ui::MsgAnswer::Yes << "" << blue << false;
        // Bytes that are no picture under a .gif name: refused, and the old logo is kept.
        QTest::newRow("not a picture")
            << ui::MsgAnswer::Yes << "fake.gif" << QByteArray("GIF89a but not really") << false;
    }

    void changeLogo()
    {
        QFETCH(ui::MsgAnswer, answer);
        QFETCH(QString, chosen);
        QFETCH(QByteArray, content);
        QFETCH(bool, replaced);
        // The logo path the window reads and replaces.
        const QString logo = m_folder->file("data_folder/shear.gif");
        const QByteArray old = pictureBytes("BMP", Qt::red);
        // The current logo: red BMP bytes under the .gif name.
        writeFile(logo, old);
        if (!chosen.isEmpty())
            writeFile(m_folder->file(chosen), content);
        // The main window reloads the red logo now, so its check after closing starts from red.
        m_main->refreshIdentity();
        auto* w = openLogo();
        QCOMPARE(shownColour(part<QLabel>(*w, "logoImage")), QColor(Qt::red));

        ui::MessageHook hook;
        // Answers the question the button asks.
        hook.answerNext(answer);
        // Queues the chooser's result; an empty path means the chooser returns no file.
        ui::FileChooser::setNextFileForTests(chosen.isEmpty() ? QString() : m_folder->file(chosen));
        QTest::mouseClick(part<QPushButton>(*w, "changeLogoButton"), Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { "هل تريد تغيير الشعار" });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::PlainYesNo);
        // After No, the queued file was never taken; this call takes it so that it cannot reach a
        // later test.
        if (answer == ui::MsgAnswer::No)
            ui::FileChooser::chooseOpenFile(
                nullptr, ui::FileKind::Logo, {}, {}); // the unused answer
        // A replaced logo holds the chosen bytes unchanged, JPEG included, under the .gif name.
        QCOMPARE(fileBytes(logo), replaced ? content : old);
        const QColor shown = shownColour(part<QLabel>(*w, "logoImage"));
        // A replaced logo shows blue; a kept one shows red.
        QCOMPARE(shown.blue() > 200, replaced);
        QCOMPARE(shown.red() > 200, !replaced);
        // The main window shows the logo from the window's closing on.
        QCOMPARE(shownColour(testing::part<QLabel>(*m_main, "logoLabel")), QColor(Qt::red));
        closeWindow(w);
        // After closing, the main window shows blue exactly when the logo was replaced.
        QCOMPARE(shownColour(testing::part<QLabel>(*m_main, "logoLabel")).blue() > 200, replaced);
    }

    void readyMadeLogoByDoubleClick()
    {
        installReadyMadeLogo();
        const QString logo = m_folder->file("data_folder/shear.gif");
        // Starts from a red logo, so that the change shows.
        writeFile(logo, pictureBytes("BMP", Qt::red));
        auto* w = openLogo();
        // The ready-made picture is shown, with a tooltip.
        QVERIFY(!part<QLabel>(*w, "readyMadeImage")->pixmap().isNull());
        QCOMPARE(part<QLabel>(*w, "readyMadeImage")->toolTip(),
            QString("أنقر نقرًا مزدوجًا لإدراج الشعار"));
        ui::MessageHook hook;
        // A double-click inserts it without asking.
        QTest::mouseDClick(part<QLabel>(*w, "readyMadeImage"), Qt::LeftButton);
        QVERIFY(hook.shown().isEmpty()); // no question
        // The logo file becomes a byte copy of the ready-made file.
        QCOMPARE(fileBytes(logo), fileBytes(m_folder->file("doc/Zorederu vu Zazududad.gif")));
        const QColor readyMade = shownColour(part<QLabel>(*w, "readyMadeImage"));
        QCOMPARE(shownColour(part<QLabel>(*w, "logoImage")), readyMade);
        closeWindow(w);
        // After closing, the main window shows the inserted picture.
        QCOMPARE(shownColour(testing::part<QLabel>(*m_main, "logoLabel")), readyMade);
    }

    void missingReadyMadeLogoKeepsTheLogo()
    {
        const QString logo = m_folder->file("data_folder/shear.gif");
        const QByteArray red = pictureBytes("BMP", Qt::red);
        writeFile(logo, red);
        auto* w = openLogo();
        ui::MessageHook hook;
        // No ready-made file was installed: one message naming the file, and the logo is left
        // untouched.
        QTest::mouseDClick(part<QLabel>(*w, "readyMadeImage"), Qt::LeftButton);
        QCOMPARE(hook.shown().size(), 1);
        QVERIFY(hook.last().contains("Zorederu vu Zazududad.gif"));
        QCOMPARE(fileBytes(logo), red);
        QCOMPARE(shownColour(part<QLabel>(*w, "logoImage")), QColor(Qt::red));
    }

    void withoutLogoFile()
    {
        // A red picture is put straight on the main window's label, while the folder holds no logo
        // file.
        testing::part<QLabel>(*m_main, "logoLabel")
            ->setPixmap(QPixmap::fromImage(QImage::fromData(pictureBytes("BMP", Qt::red))));
        QStringList opened;
        // Records each path the desktop would open and reports success, so nothing is really
        // opened.
        platform::desktop::setOpenHook([&](const QString& p) {
            opened << p;
            return true;
        });
        auto* w = openLogo();
        // With no logo file, the window shows no picture.
        QVERIFY(part<QLabel>(*w, "logoImage")->pixmap().isNull());
        ui::MessageHook hook;
        // Double-clicking the empty picture shows one PlainOk message and opens nothing.
        QTest::mouseDClick(part<QLabel>(*w, "logoImage"), Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { "لا يوجد شعار ليتم فتحه" });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::PlainOk);
        QVERIFY(opened.isEmpty());
        closeWindow(w);
        // The main window's logo is left as it was.
        QCOMPARE(shownColour(testing::part<QLabel>(*m_main, "logoLabel")), QColor(Qt::red));

        // A blue logo file now exists, so the next double-click hands its path to the desktop.
        writeFile(m_folder->file("data_folder/shear.gif"), pictureBytes("BMP", Qt::blue));
        w = openLogo();
        // The hook outlives the first window; clear drops its earlier message.
        hook.clear();
        QTest::mouseDClick(part<QLabel>(*w, "logoImage"), Qt::LeftButton);
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(opened, QStringList { m_folder->file("data_folder/shear.gif") });
    }

    // ---- report and print settings

    void reportEditNeedsRight()
    {
        // Without the TravelAddressees right, Edit is refused.
        setRight(Right::TravelAddressees, 0);
        m_folder->exec("UPDATE optionform SET a_2 = ''");
        m_session->reloadSettings();
        auto* w = openReport();
        ui::MessageHook hook;
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { "لا تملك صلاحية التعديل" });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::PlainOk);
        // The refusal leaves the window in browse mode.
        QVERIFY(!w->isEditing());
        // Restoring the default fonts needs no right.
        hook.clear();
        // The hook's answer to the YesNo question restores the defaults.
        QTest::mouseClick(part<QPushButton>(*w, "restoreButton"), Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { "هل تريد استعادة الإعدادات الافتراضية : " });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::YesNo);
        // The defaults are written to the lines that have text and to the body.
        QCOMPARE(stored("sa_1"), QString("14"));
        QCOMPARE(stored("ka_1"), QString("MS Sans Serif"));
        QCOMPARE(stored("sa_2"), QString("12")); // no text: kept
        QCOMPARE(stored("se_3"), QString("10"));
        QCOMPARE(stored("mozaf_s"), QString("9"));
        QCOMPARE(stored("mozaf_k"), QString("Arial"));
        // The browse panel shows what is stored.
        QCOMPARE(partAt<QLabel>(*w, "storedSize", 0)->text(), QString("14"));
        QCOMPARE(partAt<QLabel>(*w, "storedFont", 0)->text(), QString("MS Sans Serif"));
        QCOMPARE(partAt<QLabel>(*w, "storedFont", 1)->text(), QString("Amiri"));
        QCOMPARE(partAt<QLabel>(*w, "storedFont", settings::ReportSettingsWindow::kBodyRow)->text(),
            QString("Arial"));
    }

    void restoreAnsweredNoChangesNothing()
    {
        auto* w = openReport();
        ui::MessageHook hook;
        // No leaves the fresh values: size 12 and the fresh body font.
        hook.answerNext(ui::MsgAnswer::No);
        QTest::mouseClick(part<QPushButton>(*w, "restoreButton"), Qt::LeftButton);
        QCOMPARE(stored("sa_1"), QString("12"));
        QCOMPARE(stored("mozaf_k"), QString("Amiri"));
    }

    void fontDialogWritesSizeAndName()
    {
        auto* w = openReport();
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        QVERIFY(w->isEditing());
        // Rows count from zero, so row 1 is the second Arabic line.
        const int line2 = 1;
        QCOMPARE(partAt<QLabel>(*w, "sizeLabel", line2)->text(), QString("12"));
        QCOMPARE(partAt<QLabel>(*w, "fontLabel", line2)->text(), QString("Amiri"));

        settings::FontChooser::setNextAnswerForTests({ { "Noto Naskh Arabic", "10.5" } });
        QTest::mouseClick(partAt<QPushButton>(*w, "fontButton", line2), Qt::LeftButton);
        // The dialog opened with the line's size and font.
        QCOMPARE(settings::FontChooser::lastOfferedForTests().pointSizeF(), 12.0);
        QCOMPARE(settings::FontChooser::lastOfferedForTests().family(), QString("Amiri"));
        // The size is shown as text, and a half point keeps its .5.
        QCOMPARE(partAt<QLabel>(*w, "sizeLabel", line2)->text(), QString("10.5"));
        QCOMPARE(partAt<QLabel>(*w, "fontLabel", line2)->text(), QString("Noto Naskh Arabic"));

        // Cancelled on a line that has a size and font: they stay.
        const int body = settings::ReportSettingsWindow::kBodyRow;
        // An empty answer is a cancel.
        settings::FontChooser::setNextAnswerForTests(std::nullopt);
        QTest::mouseClick(partAt<QPushButton>(*w, "fontButton", body), Qt::LeftButton);
        QCOMPARE(partAt<QLabel>(*w, "sizeLabel", body)->text(), QString("12"));
        QCOMPARE(partAt<QLabel>(*w, "fontLabel", body)->text(), QString("Amiri"));

        // Cancelled on a line that has neither: what the dialog held last.
        const int line7 = 6;
        // Both labels are emptied by hand. The cancelled dialog then fills them from the font it
        // was offered last: the body's size 12 and font.
        partAt<QLabel>(*w, "sizeLabel", line7)->clear();
        partAt<QLabel>(*w, "fontLabel", line7)->clear();
        settings::FontChooser::setNextAnswerForTests(std::nullopt);
        QTest::mouseClick(partAt<QPushButton>(*w, "fontButton", line7), Qt::LeftButton);
        QCOMPARE(partAt<QLabel>(*w, "sizeLabel", line7)->text(), QString("12"));
        QCOMPARE(partAt<QLabel>(*w, "fontLabel", line7)->text(), QString("Amiri"));

        // Save stores row 1 under sa_2 and ka_2, and row 6 under se_2 and ke_2, so row 6 is the
        // second English line.
        QTest::mouseClick(part<QPushButton>(*w, "saveButton"), Qt::LeftButton);
        QCOMPARE(stored("sa_2"), QString("10.5"));
        QCOMPARE(stored("ka_2"), QString("Noto Naskh Arabic"));
        QCOMPARE(stored("se_2"), QString("12"));
        QCOMPARE(stored("ke_2"), QString("Amiri"));
        QVERIFY(!w->isEditing());
        // The browse panel shows the saved half point.
        QCOMPARE(partAt<QLabel>(*w, "storedSize", 1)->text(), QString("10.5"));
    }

    void sizeThatIsNotANumberFailsBeforeTheDialog()
    {
        // Row 2's stored size carries a unit.
        m_folder->exec("UPDATE optionform SET sa_3 = '12pt'");
        m_session->reloadSettings();
        auto* w = openReport();
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        // An answer is queued so that the test can show it was never taken.
        settings::FontChooser::setNextAnswerForTests({ { "Amiri", "20" } });
        ui::MessageHook hook;
        QTest::mouseClick(partAt<QPushButton>(*w, "fontButton", 2), Qt::LeftButton);
        QCOMPARE(hook.shown().size(), 1);
        QCOMPARE(hook.shown().first().title, QString()); // the one box without a title
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::PlainOk);
        // The message quotes the stored size.
        QVERIFY(hook.last().contains("12pt"));
        // The refused row keeps its size and font.
        QCOMPARE(partAt<QLabel>(*w, "sizeLabel", 2)->text(), QString("12pt"));
        QCOMPARE(partAt<QLabel>(*w, "fontLabel", 2)->text(), QString("Amiri"));
        // The queued answer was not used: the next dialog takes it.
        QTest::mouseClick(partAt<QPushButton>(*w, "fontButton", 3), Qt::LeftButton);
        // Row 3's dialog took the answer that row 2 left unused.
        QCOMPARE(partAt<QLabel>(*w, "sizeLabel", 3)->text(), QString("20"));
    }

    void fontStoredUnderItsFamilyName()
    {
        auto* w = openReport();
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        // As the dialog lists a family that two foundries share.
        chooseInDialog(w, 2, "C059 [UKWN]", "12");
        // The bracketed foundry part is cut: only the family is shown and stored.
        QCOMPARE(partAt<QLabel>(*w, "fontLabel", 2)->text(), QString("C059"));
        QTest::mouseClick(part<QPushButton>(*w, "saveButton"), Qt::LeftButton);
        QCOMPARE(stored("ka_3"), QString("C059"));
        QCOMPARE(partAt<QLabel>(*w, "storedFont", 2)->text(), QString("C059"));
    }

    void halfPointSizeReachesTheReport()
    {
        auto* w = openReport();
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        const int line1 = 0, line2 = 1, englishLine2 = 6;
        const int body = settings::ReportSettingsWindow::kBodyRow;
        chooseInDialog(w, line1, "Amiri", "14");
        chooseInDialog(w, line2, "Amiri", "10.5");
        chooseInDialog(w, englishLine2, "Liberation Serif", "10.5");
        // Arabic-Indic digits with the Arabic decimal sign read as 10.5.
        chooseInDialog(w, body, "Amiri", "١٠٫٥");
        QCOMPARE(partAt<QLabel>(*w, "sizeLabel", line2)->text(), QString("10.5"));
        QCOMPARE(partAt<QLabel>(*w, "sizeLabel", body)->text(), QString("10.5"));
        // Picks an item in the options box, so that it holds a value at Save.
        pickItem(part<QComboBox>(*w, "showEnglishBox"), "لا");
        QTest::mouseClick(part<QPushButton>(*w, "saveButton"), Qt::LeftButton);
        QVERIFY(!w->isEditing());

        // A size with a point is held as a number; a whole size as before.
        for (const char* field : { "sa_2", "se_2", "mozaf_s" }) {
            QCOMPARE(stored(field), QString("10.5"));
            // SQLite's typeof: 10.5 is held as real, while 14 is held as integer.
            QCOMPARE(storedType(field), QString("real"));
        }
        QCOMPARE(stored("sa_1"), QString("14"));
        QCOMPARE(storedType("sa_1"), QString("integer"));
        QCOMPARE(partAt<QLabel>(*w, "storedSize", line2)->text(), QString("10.5"));
        QVERIFY(testing::saveRender(w, "settings_report_browse_half_points"));

        // The report sets those lines and its body at 21 half points.
        QTemporaryDir dir;
        // A report made from the settings just saved.
        const QString path = savedReport(dir);
        const auto saved = testing::readBack(path);
        // Paragraph `line` of cell (0, column) of the first table; the named size element of its
        // first run, or 0 when there is none.
        const auto sizeOfLine = [&](int column, int line, const char* size) {
            const pugi::xml_node cell = testing::cellOf(saved->tables.at(0), 0, column);
            pugi::xml_node p = cell.child("w:p");
            for (int i = 0; i < line; ++i)
                p = p.next_sibling("w:p");
            return p.child("w:r").child("w:rPr").child(size).attribute("w:val").as_int();
        };
        // 14 pt gives 28 half points, and 10.5 pt gives 21.
        QCOMPARE(sizeOfLine(0, line1, "w:szCs"), 28);
        QCOMPARE(sizeOfLine(0, line2, "w:szCs"), 21);
        // The English line, paragraph 1 of cell (0, 2), is checked with w:sz, the plain-script
        // size.
        QCOMPARE(sizeOfLine(2, 1, "w:sz"), 21);
        const QByteArray styles
            = platform::docx::readPart(path, QStringLiteral("word/styles.xml")).value_or("");
        // The body's document defaults carry 21 as well.
        QVERIFY(styles.contains("<w:szCs w:val=\"21\"/>"));
    }

    // A size typed between half points is taken as the report prints it:
    // the window shows it so, the row stores it so and the report prints it
    // so, and the dialog opens on it again.
    void sizeBetweenHalfPointsAgreesEverywhere_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // and stored
        QTest::addColumn<QString>("kind"); // how the database holds it
        QTest::addColumn<int>("halfPoints");
        // Whether the letterhead's words fit its column at that size; a line
        // whose words do not is set smaller, so that none splits.
        QTest::addColumn<bool>("wordsFit");
        // 10.3 goes to the nearest half point, 10.5, which is held as real and printed at 21 half
        // points.
        QTest::newRow("up to the half point") << "10.3"
                                              << "10.5"
                                              << "real" << 21 << true;
        // 10.2 goes down to 10, a whole size, so the database keeps an integer and the report
        // prints 20.
        QTest::newRow("down to the point") << "10.2"
                                           << "10"
                                           << "integer" << 20 << true;
        // A quarter sits halfway between 10 and 10.5 and goes up.
        QTest::newRow("a quarter goes up") << "10.25"
                                           << "10.5"
                                           << "real" << 21 << true;
        // 10.75 goes up to the whole 11, integer, 22 half points.
        QTest::newRow("three quarters go up") << "10.75"
                                              << "11"
                                              << "integer" << 22 << true;
        // Arabic-Indic digits with the Arabic decimal sign are read like 10.3.
        QTest::newRow("arabic digits") << "١٠٫٣"
                                       << "10.5"
                                       << "real" << 21 << true;
        QTest::newRow("whole") << "16"
                               << "16"
                               << "integer" << 32 << true;
        // 1.2 goes to 1, the smallest case here: 2 half points.
        QTest::newRow("smallest") << "1.2"
                                  << "1"
                                  << "integer" << 2 << true;
        // 1637.9 goes to 1638, printed at 3276 half points in the body. At that size the
        // letterhead line no longer fits its column and is printed smaller.
        QTest::newRow("largest") << "1637.9"
                                 << "1638"
                                 << "integer" << 3276 << false;
    }

    void sizeBetweenHalfPointsAgreesEverywhere()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, kind);
        QFETCH(int, halfPoints);
        QFETCH(bool, wordsFit);
        auto* w = openReport();
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        const int line2 = 1, body = settings::ReportSettingsWindow::kBodyRow;
        chooseInDialog(w, line2, "Amiri", typed);
        chooseInDialog(w, body, "Amiri", typed);
        QCOMPARE(partAt<QLabel>(*w, "sizeLabel", line2)->text(), shown);
        QCOMPARE(partAt<QLabel>(*w, "sizeLabel", body)->text(), shown);
        QTest::mouseClick(part<QPushButton>(*w, "saveButton"), Qt::LeftButton);
        QVERIFY(!w->isEditing());

        // Both fields are stored as shown, with the row's type.
        for (const char* field : { "sa_2", "mozaf_s" }) {
            QCOMPARE(stored(field), shown);
            QCOMPARE(storedType(field), kind);
        }
        QCOMPARE(partAt<QLabel>(*w, "storedSize", line2)->text(), shown);
        QCOMPARE(partAt<QLabel>(*w, "storedSize", body)->text(), shown);
        const auto [printed, bodyPrinted] = reportSizes(line2);
        QCOMPARE(bodyPrinted, halfPoints);
        if (wordsFit) {
            QCOMPARE(printed, halfPoints);
        } else {
            // A line that does not fit is set smaller, but never below kLeastColumnFontSize, which
            // is doubled here to compare in half points.
            QVERIFY2(printed < halfPoints, qPrintable(QString::number(printed)));
            QVERIFY(printed >= 2 * platform::docx::kLeastColumnFontSize);
        }

        // The dialog opens on the size shown.
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        // A cancel: only the font the dialog was offered matters.
        settings::FontChooser::setNextAnswerForTests(std::nullopt);
        QTest::mouseClick(partAt<QPushButton>(*w, "fontButton", line2), Qt::LeftButton);
        // The dialog gets the half points halved: 21 opens it at 10.5.
        QCOMPARE(settings::FontChooser::lastOfferedForTests().pointSizeF(), halfPoints / 2.0);
        QCOMPARE(partAt<QLabel>(*w, "sizeLabel", line2)->text(), shown);
    }

    // A size stored by an earlier version or by other means is read alike by
    // the window and the report: shown as the report prints it, or, when it
    // reads as no size, shown as it stands, left out of the report and
    // refused by the line's "..." button.
    void storedSizeReadAlikeByWindowAndReport_data()
    {
        QTest::addColumn<QVariant>("value"); // as stored
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("halfPoints"); // 0: no size
        // Values are written straight into the database as doubles, ints or strings, then read by
        // both the window and the report.
        QTest::newRow("between half points") << QVariant(10.3) << "10.5" << 21;
        QTest::newRow("a quarter") << QVariant(10.25) << "10.5" << 21;
        QTest::newRow("under a quarter") << QVariant(10.2) << "10" << 20;
        QTest::newRow("half point") << QVariant(10.5) << "10.5" << 21;
        QTest::newRow("whole") << QVariant(14) << "14" << 28;
        QTest::newRow("arabic digits") << QVariant("١١") << "11" << 22;
        // A unit, a comma, zero and 5000 all read as no size and are shown unchanged.
        QTest::newRow("unit") << QVariant("12pt") << "12pt" << 0;
        QTest::newRow("comma") << QVariant("10,5") << "10,5" << 0;
        QTest::newRow("zero") << QVariant(0) << "0" << 0;
        // 5000 is past 1638, the largest size the previous test takes.
        QTest::newRow("past the largest") << QVariant(5000) << "5000" << 0;
    }

    void storedSizeReadAlikeByWindowAndReport()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        QFETCH(int, halfPoints);
        m_folder->exec("UPDATE optionform SET sa_2 = ?, mozaf_s = ?", { value, value });
        m_session->reloadSettings();
        auto* w = openReport();
        const int line2 = 1, body = settings::ReportSettingsWindow::kBodyRow;
        QCOMPARE(partAt<QLabel>(*w, "storedSize", line2)->text(), shown);
        QCOMPARE(partAt<QLabel>(*w, "storedSize", body)->text(), shown);
        // Only one row saves a picture.
        if (QTest::currentDataTag() == QLatin1String("between half points"))
            QVERIFY(testing::saveRender(w, "settings_report_stored_between_half_points"));
        // Without a size the body keeps the document's own 12 points.
        QCOMPARE(reportSizes(line2), std::make_pair(halfPoints, halfPoints ? halfPoints : 24));

        // In edit mode the label shows the same text as the browse panel.
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        QCOMPARE(partAt<QLabel>(*w, "sizeLabel", line2)->text(), shown);
        ui::MessageHook hook;
        settings::FontChooser::setNextAnswerForTests(std::nullopt); // a cancel
        QTest::mouseClick(partAt<QPushButton>(*w, "fontButton", line2), Qt::LeftButton);
        // A size that reads opens the dialog at it. One that does not gets a single untitled
        // PlainOk message that quotes it, and no dialog opens.
        if (halfPoints) {
            QVERIFY(hook.shown().isEmpty());
            QCOMPARE(settings::FontChooser::lastOfferedForTests().pointSizeF(), halfPoints / 2.0);
        } else {
            QCOMPARE(hook.shown().size(), 1);
            QCOMPARE(hook.shown().first().title, QString());
            QCOMPARE(hook.shown().first().style, ui::MsgStyle::PlainOk);
            // The message holds the size wrapped by common::isolated, so the check looks for that
            // form.
            QVERIFY(hook.last().contains(common::isolated(shown)));
            // The dialog did not open: the next one takes the cancel.
            QTest::mouseClick(partAt<QPushButton>(*w, "fontButton", 2), Qt::LeftButton);
            // Still one message: row 2's dialog opened and took the cancel.
            QCOMPARE(hook.shown().size(), 1);
        }
        // In either case the label keeps the size it showed.
        QCOMPARE(partAt<QLabel>(*w, "sizeLabel", line2)->text(), shown);
    }

    void sizeThatIsNoNumberIsRefused()
    {
        auto* w = openReport();
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        const int line2 = 1;
        ui::MessageHook hook;
        // The chooser itself refuses a comma size with sizeRefusal, in Ok style.
        chooseInDialog(w, line2, "Noto Naskh Arabic", "10,5");
        QCOMPARE(hook.texts(), QStringList { settings::FontChooser::sizeRefusal() });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::Ok);
        // Left without a size that reads, the dialog was cancelled: the line
        // keeps its size and font, and saving stores them unchanged.
        QCOMPARE(partAt<QLabel>(*w, "sizeLabel", line2)->text(), QString("12"));
        QCOMPARE(partAt<QLabel>(*w, "fontLabel", line2)->text(), QString("Amiri"));
        hook.clear();
        // Save passes and stores the line unchanged.
        QTest::mouseClick(part<QPushButton>(*w, "saveButton"), Qt::LeftButton);
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(stored("sa_2"), QString("12"));
        QCOMPARE(stored("ka_2"), QString("Amiri"));

        // Mended in the dialog that stayed open, the size is taken.
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        // The first answer's size does not read and is refused. chooseInDialog then queues 11,
        // which the same dialog takes, so exactly one refusal is shown.
        settings::FontChooser::setNextAnswerForTests({ { "Amiri", "كبير" } });
        chooseInDialog(w, line2, "Amiri", "11");
        QCOMPARE(hook.texts(), QStringList { settings::FontChooser::sizeRefusal() });
        QCOMPARE(partAt<QLabel>(*w, "sizeLabel", line2)->text(), QString("11"));
    }

    // After the defaults, the lines hold a font Linux lacks.
    void sizeOnlyChangeKeepsTheStoredName()
    {
        auto* w = openReport();
        ui::MessageHook hook; // answers the question Yes
        QTest::mouseClick(part<QPushButton>(*w, "restoreButton"), Qt::LeftButton);
        // Restore wrote a font name that the machine lacks.
        QCOMPARE(stored("ka_2"), QString("MS Sans Serif"));
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);

        const int line2 = 1, line3 = 2;
        // openingFont maps the stored name to an installed family, and the answer gives that same
        // family, so only the size changes.
        const QString standIn = settings::FontChooser::openingFont(QFont("MS Sans Serif")).family();
        chooseInDialog(w, line2, standIn, "11");
        // The dialog opened on the installed stand-in, regular, at the line's size.
        const QFont offered = settings::FontChooser::lastOfferedForTests();
        QCOMPARE(offered.family(), standIn);
        QVERIFY(standIn != "MS Sans Serif");
        QVERIFY(QFontDatabase::families().contains(standIn));
        QVERIFY(!offered.bold());
        QVERIFY(!offered.italic());
        QCOMPARE(offered.pointSizeF(), 10.0);
        // The answer named only the installed family for the stored font, so the line keeps the
        // stored name.
        QCOMPARE(partAt<QLabel>(*w, "fontLabel", line2)->text(), QString("MS Sans Serif"));
        QCOMPARE(partAt<QLabel>(*w, "sizeLabel", line2)->text(), QString("11"));
        // Picking another font changes the name.
        chooseInDialog(w, line3, "Amiri", "10");
        QCOMPARE(partAt<QLabel>(*w, "fontLabel", line3)->text(), QString("Amiri"));
        QVERIFY(testing::saveRender(w, "settings_report_edit_fonts_kept"));

        QTest::mouseClick(part<QPushButton>(*w, "saveButton"), Qt::LeftButton);
        // The stored name stays, with the new size.
        QCOMPARE(stored("ka_2"), QString("MS Sans Serif"));
        QCOMPARE(stored("sa_2"), QString("11"));
        QCOMPARE(stored("ka_3"), QString("Amiri"));
        QCOMPARE(stored("sa_3"), QString("10"));
    }

    void reportSaveChecks_data()
    {
        QTest::addColumn<QList<int>>("withoutSize"); // lines whose size display is emptied
        QTest::addColumn<QList<int>>("withoutFont");
        QTest::addColumn<QList<int>>("withoutText");
        QTest::addColumn<bool>("emptyOption");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focusLine"); // -1: the option box
        // Row 3 without a size: kNeedsFont, and focus on row 3's text box.
        QTest::newRow("size missing")
            << QList<int> { 3 } << QList<int> {} << QList<int> {} << false << kNeedsFont << 3;
        // Row 4 without a font comes before row 8 without a size and before the empty option, so
        // row 4 gets focus.
        QTest::newRow("first line in order")
            << QList<int> { 8 } << QList<int> { 4 } << QList<int> {} << true << kNeedsFont << 4;
        // Row 9 is an English line, and its font is checked too.
        QTest::newRow("english font missing")
            << QList<int> {} << QList<int> { 9 } << QList<int> {} << false << kNeedsFont << 9;
        // Row 2, emptied of text, size and font, passes the font check; the empty option then
        // fails with kIncomplete and takes focus.
        QTest::newRow("line without text needs no font")
            << QList<int> { 2 } << QList<int> { 2 } << QList<int> { 2 } << true << kIncomplete
            << -1;
        // Only the option box is empty: kIncomplete, checked after every line.
        QTest::newRow("option last")
            << QList<int> {} << QList<int> {} << QList<int> {} << true << kIncomplete << -1;
    }

    void reportSaveChecks()
    {
        QFETCH(QList<int>, withoutSize);
        QFETCH(QList<int>, withoutFont);
        QFETCH(QList<int>, withoutText);
        QFETCH(bool, emptyOption);
        QFETCH(QString, message);
        QFETCH(int, focusLine);
        auto* w = openReport();
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        // The rows' labels and boxes are emptied in edit mode, as the data says.
        for (int l : withoutSize)
            partAt<QLabel>(*w, "sizeLabel", l)->clear();
        for (int l : withoutFont)
            partAt<QLabel>(*w, "fontLabel", l)->clear();
        for (int l : withoutText)
            partAt<QLineEdit>(*w, "textBox", l)->clear();
        if (emptyOption) {
            part<QComboBox>(*w, "showEnglishBox")->setCurrentIndex(-1);
            part<QComboBox>(*w, "showEnglishBox")->setEditText({});
        }
        partAt<QLineEdit>(*w, "textBox", 0)->setText("تغيير لن يحفظ");
        ui::MessageHook hook;
        QTest::mouseClick(part<QPushButton>(*w, "saveButton"), Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { message });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::Ok);
        // Focus goes to the option box or to the failing line's text box, not to its size or font
        // label.
        QWidget* focus = focusLine < 0
            ? static_cast<QWidget*>(part<QComboBox>(*w, "showEnglishBox"))
            : partAt<QLineEdit>(*w, "textBox", focusLine);
        QCOMPARE(QApplication::focusWidget(), focus);
        QVERIFY(w->isEditing());
        QCOMPARE(stored("a_1"), QString("المملكة العربية السعودية"));
    }

    void emptiedLineIsStoredWithoutFont()
    {
        auto* w = openReport();
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        // Row 4 is emptied, so its text, size and font are all stored empty together.
        partAt<QLineEdit>(*w, "textBox", 4)->clear();
        // The spaces around the English text are kept as typed.
        partAt<QLineEdit>(*w, "textBox", 7)->setText("  General Directorate  ");
        partAt<QLabel>(*w, "fontLabel", settings::ReportSettingsWindow::kBodyRow)
            ->clear(); // accepted
        // Picks an item in the options box by index, so Save has an option.
        part<QComboBox>(*w, "showEnglishBox")
            ->setCurrentIndex(part<QComboBox>(*w, "showEnglishBox")->findText("لا"));
        ui::MessageHook hook;
        QTest::mouseClick(part<QPushButton>(*w, "saveButton"), Qt::LeftButton);
        QVERIFY(hook.shown().isEmpty());
        // The emptied line, its size and its font are all stored empty.
        QCOMPARE(stored("a_5"), QString());
        QCOMPARE(stored("sa_5"), QString());
        QCOMPARE(stored("ka_5"), QString());
        QCOMPARE(stored("e_3"), QString("  General Directorate  "));
        QCOMPARE(stored("mozaf_k"), QString());
        QCOMPARE(stored("show_e"), QString("لا"));
        // The browse panel shows the stored option.
        QCOMPARE(part<QLabel>(*w, "storedShowEnglish")->text(), QString("لا"));
    }

    void letterheadFollowsOnClose()
    {
        auto* w = openReport();
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        partAt<QLineEdit>(*w, "textBox", 0)->setText("دولة");
        partAt<QLineEdit>(*w, "textBox", 3)->setText("مدرسة الأمل المتوسطة");
        QTest::mouseClick(part<QPushButton>(*w, "saveButton"), Qt::LeftButton);
        QCOMPARE(stored("a_4"), QString("مدرسة الأمل المتوسطة"));
        QCOMPARE(testing::partAt<QLabel>(*m_main, "letterheadLabels", 3)->text(),
            QString("المدرسة المتوسطة"));
        // Unsaved edits are dropped on close, without a question.
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        partAt<QLineEdit>(*w, "textBox", 1)->setText("لن يحفظ");
        ui::MessageHook hook;
        closeWindow(w);
        QVERIFY(hook.shown().isEmpty());
        QVERIFY(m_main->isVisible());
        QCOMPARE(testing::partAt<QLabel>(*m_main, "letterheadLabels", 0)->text(), QString("دولة"));
        QCOMPARE(testing::partAt<QLabel>(*m_main, "letterheadLabels", 1)->text(),
            QString("وزارة التعليم"));
        QCOMPARE(testing::partAt<QLabel>(*m_main, "letterheadLabels", 3)->text(),
            QString("مدرسة الأمل المتوسطة"));
    }

    void englishLinesSwitchToEnglishLayout()
    {
        auto* w = openReport();
        QTest::mouseClick(part<QPushButton>(*w, "editButton"), Qt::LeftButton);
        QLineEdit* english = partAt<QLineEdit>(*w, "textBox", 6);
        // English rows carry keyboardLayout "e", and Arabic rows "a".
        QCOMPARE(english->property("keyboardLayout").toString(), QString("e"));
        QCOMPARE(partAt<QLineEdit>(*w, "textBox", 1)->property("keyboardLayout").toString(),
            QString("a"));
        english->setFocus();
        // Focus selects the whole text; QTRY_COMPARE waits for the selection made on focus-in.
        QTRY_COMPARE(english->selectedText(), english->text());
        QVERIFY(!english->text().isEmpty());
    }

    // ---- pictures for a person to look at

    void render()
    {
        // Runs only when a folder for the pictures is set.
        if (testing::renderDir().isEmpty())
            QSKIP("RENDER_DIR not set");
        installReadyMadeLogo();
        // The ready-made picture is also the current logo, so the logo window shows both.
        QVERIFY(QFile::copy(m_folder->file("doc/Zorederu vu Zazududad.gif"),
            m_folder->file("data_folder/shear.gif")));
        auto* admin = openAdministrative();
        QVERIFY(testing::saveRender(admin, "settings_administrative_browse"));
        // editSettings switches to the edit panel without a click.
        admin->editSettings();
        QVERIFY(testing::saveRender(admin, "settings_administrative_edit"));
        closeWindow(admin);
        auto* logo = openLogo();
        QVERIFY(testing::saveRender(logo, "settings_logo"));
        closeWindow(logo);
        auto* report = openReport();
        QVERIFY(testing::saveRender(report, "settings_report_browse"));
        report->editSettings();
        QVERIFY(testing::saveRender(report, "settings_report_edit"));
        // The report window's frame must fit a 1366×768 screen.
        for (QWidget* w : { static_cast<QWidget*>(report) }) {
            QVERIFY(w->frameGeometry().width() <= 1366);
            QVERIFY(w->frameGeometry().height() <= 768);
        }
        closeWindow(report);
        QVERIFY(testing::saveRender(m_main, "settings_main_after"));
    }
};

// Creates the application, runs every private slot with each of its data rows, and returns the
// result as the exit code.
QTEST_MAIN(TestSettingsWindows)
#include "tst_settings_windows.moc"
