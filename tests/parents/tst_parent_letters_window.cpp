/*
 * Drives the parent-letters and summonses windows through Qt Test. Each test gets a fresh program
 * folder with a fixed today, a logo file, school options, a generated Word template, and a desktop
 * open hook that records paths instead of opening them. The helpers add students to the folder's
 * database, open either window variant through a session's window registry, hand the window a
 * template and tick list rows. Tests then work the widgets found by object name and check
 * counters, messages caught by a MessageHook, the text of previewed documents and the jobs sent to
 * a private CUPS server. init must run before any helper, since the helpers use m_folder and
 * m_template.
 */
#include "core/calendar/hijri_calendar.h"
#include "core/common/bidi.h"
#include "core/db/session.h"
#include "core/platform/desktop/desktop.h"
#include "core/platform/office/pdf_converter.h"
#include "gui/app/main_window.h"
#include "gui/calendar/date_picker.h"
#include "gui/letters/templates_window.h"
#include "gui/parents/parent_letters_window.h"
#include "gui/ui/message.h"
#include "gui/ui/progress_window.h"
#include "support/find_part.h"
#include "support/private_cups.h"
#include "support/program_folder.h"
#include "support/render_dir.h"
#include "support/word_template.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using testing::part;

using parents::LettersToParentsWindow;
using parents::ParentLettersWindow;
using parents::SummonsesWindow;

namespace {

// Expected when print is pressed with no student ticked. It comes before the template and date
// checks, even with no template chosen.
const QString kTickOne = QStringLiteral("حدد طالب واحد على الأقل");
// Expected when preview is pressed with zero ticked students or with more than one.
const QString kTickExactlyOne = QStringLiteral("حدد طالب واحد فقط");
// Expected when a student is ticked but no template has been given. It comes before the
// letter-date check.
const QString kNoTemplate = QStringLiteral("حدد النموذج المستخدم للطباعة");
// Shown after a print run in which every ticked student got a job. Any further notice is appended
// to it on later lines.
const QString kAllSent = QStringLiteral("تم إرسال جميع أوامر الطباعة");

// A letter with every kind of value: the logo in the header, the student's
// and the run's values in the body, the school's in a table.
QString letterTemplate(const QString& folder)
{
    // Placeholders between % signs are what the window fills in. The summons-only ones (attendance
    // day, attendance date, teacher) stay as written in a plain letter. The table cells take the
    // principal's name and title from optionform.
    testing::WordTemplate word;
    word.header = testing::paragraph(testing::run("%الشعار%"));
    word.body = testing::paragraph(testing::run("المكرم ولي أمر الطالب: %الاسم% (%الهوية%)"))
        + testing::paragraph(testing::run("الصف: %الصف% / %الفصل%   التاريخ: %التاريخ%"))
        + testing::paragraph(
            testing::run("نأمل حضوركم يوم %يوم الحضور% %تاريخ الحضور% لمقابلة %المعلم%"))
        + testing::paragraph(testing::run("%نص%"))
        + testing::cellTable({ "%المدير%", "%مسمى المدير%" });
    // Returns the saved file's path. init keeps it as m_template, and one test deletes that file
    // to check the missing-template message.
    return word.save(folder, "parents.dotx");
}

// Reads the whole file into memory for documentText, which takes the package bytes rather than a
// path.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QString documentText(const QByteArray& package)
{
    // The previewed file is a zip package; only word/document.xml is read, so header text such as
    // the logo placeholder is not part of the result. The tests look for paragraphs framed by
    // newlines, so they rely on visibleText breaking lines between paragraphs.
    return testing::visibleText(testing::packagePart(package, "word/document.xml"));
}

// Types text of any script, one key press per character.
void typeText(QWidget* widget, const QString& text)
{
    // Sends only a KeyPress carrying the character as its text and no key code, so Arabic letters
    // reach the widget's key handling the same way Latin ones do. No release event is sent.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

// Appends numbered phrases until the text is at least the wanted length, then cuts it to exactly
// that length. For example, length 10 gives "عبارة1 " (7 characters) plus "عبارة2 " (14 in all),
// cut back to 10. Length 0 never enters the loop and returns an empty string.
QString notesOf(int length)
{
    QString text;
    for (int i = 1; text.size() < length; ++i)
        text += QStringLiteral("عبارة%1 ").arg(i);
    return text.left(length);
}

} // namespace

// Each private slot is one QTest case, with init before it and cleanup after it. A slot with a
// _data companion runs once per data row.
class TestParentLettersWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadsFirstClassAndSection_data();
    void loadsFirstClassAndSection();
    void noStudentsAtAll();
    void tickCounters();
    void anotherSectionDropsTicks();
    void letterDateTakesDigitsAndSlash();
    void notesReadFromTheRight_data();
    void notesReadFromTheRight();
    void checksInOrder_data();
    void checksInOrder();
    void templateButtonNeedsItsRight();
    void datePickerWritesDatesAndDay();
    void previewShowsTheFilledLetter_data();
    void previewShowsTheFilledLetter();
    void printsOneJobPerTickedStudent_data();
    void printsOneJobPerTickedStudent();
    void aStoppedPrinterIsToldAfterTheClosingMessage();
    void deletedStudentIsNamedNotPrinted();
    void deletedTemplatePrintsNothing();
    void nameStoredOverLinesIsOneLine();
    void openedFromTheMainWindow_data();
    void openedFromTheMainWindow();
    void render();

private:
    void addStudents(const QString& cls, const QString& section, int count);
    ParentLettersWindow* open(bool summons);
    void chooseTemplate(ParentLettersWindow* window);
    void tick(ParentLettersWindow* window, const QList<int>& rows);

    // Temporary program folder with its own database, rebuilt in every init.
    std::unique_ptr<testing::ProgramFolder> m_folder;
    // Created by open() or by a test itself. Each open replaces the previous session, so only the
    // last window opened can be reached through it.
    std::unique_ptr<testing::AppSession> m_session;
    // Paths the window asked the desktop to open, in order. Empty means no document was shown.
    QStringList m_opened;
    // Path of the generated letter template that chooseTemplate hands to the window.
    QString m_template;
};

void TestParentLettersWindow::init()
{
    // A fixed today keeps the default letter date stable across runs.
    calendar::setTodayForTests(QDate(2026, 2, 18)); // 1447/09/01
    m_folder = std::make_unique<testing::ProgramFolder>();
    // The logo goes in as data_folder/shear.gif. One printing case removes it to check a school
    // that never chose a logo.
    QVERIFY(QFile::copy(
        QStringLiteral(TEST_FIXTURES "/logo-96x48.gif"), m_folder->file("data_folder/shear.gif")));
    // sins = 1 puts the default letter date one day after today (1447/09/01 becomes 1447/09/02,
    // the value the tests expect). The principal's name and title are what the template's table is
    // filled with, and the preview test looks for that name.
    m_folder->exec("UPDATE optionform SET sins = 1, school_year = ?, manejar_nam = ?, "
                   "manejar_manseb = ?",
        { "1446 - 1447", "عبدالرحمن الشهري", "مدير المدرسة" });
    m_template = letterTemplate(m_folder->path());
    m_opened.clear();
    // Returning true reports the open as done, so the window carries on as if the document had
    // been shown.
    platform::desktop::setOpenHook([this](const QString& path) {
        m_opened << path;
        return true;
    });
}

void TestParentLettersWindow::cleanup()
{
    // The session is dropped before the folder it was opened on.
    m_session.reset();
    m_folder.reset();
    // Both hooks are cleared so that nothing set here reaches the next test.
    platform::desktop::setOpenHook({});
    calendar::setTodayForTests({});
}

void TestParentLettersWindow::addStudents(const QString& cls, const QString& section, int count)
{
    for (int i = 0; i < count; ++i) {
        // Each class/section pair gets its own block of a thousand ids: 1100000000 + (qHash %
        // 1000) * 1000 + i, since % and * bind left to right. Names are "طالب", a letter that
        // starts at alef and moves up one code point every ten students, then i % 10. So i = 0
        // gives "طالب ا 0" and i = 12 gives the next letter with 2.
        m_folder->exec("INSERT INTO student (id_nom, nam, s_class, s_section, id_dat, id_from, "
                       "dat_melad, nationality, manteka, madena) "
                       "VALUES (?, ?, ?, ?, '1430/01/02', 'الرياض', '1425/03/04', 'سعودي', "
                       "'منطقة الرياض', 'الخرج')",
            { QString::number(1100000000LL + qHash(cls + section) % 1000 * 1000 + i),
                QStringLiteral("طالب %1 %2").arg(QChar(u'ا' + i / 10)).arg(i % 10), cls, section });
    }
}

ParentLettersWindow* TestParentLettersWindow::open(bool summons)
{
    // A new session per call, so the window reads the rows inserted before it.
    m_session = m_folder->session();
    ui::WindowRegistry& windows = m_session->windows();
    // show<T> returns the derived type; casting to the base lets every test handle both variants
    // alike.
    ParentLettersWindow* window = summons
        ? static_cast<ParentLettersWindow*>(windows.show<SummonsesWindow>())
        : static_cast<ParentLettersWindow*>(windows.show<LettersToParentsWindow>());
    return window;
}

void TestParentLettersWindow::chooseTemplate(ParentLettersWindow* window)
{
    // Gives the window a template name and path directly, without opening the templates window.
    // Afterwards templateNameBox shows the name and templatePath() returns m_template.
    window->receiveTemplate(QStringLiteral("خطاب ولي الأمر"), m_template);
}

void TestParentLettersWindow::tick(ParentLettersWindow* window, const QList<int>& rows)
{
    // An empty row list changes nothing, so tick(window, {}) clears no ticks. Each item's check
    // change is what moves tickedCountLabel.
    for (int row : rows)
        part<QListWidget>(*window, "studentList")->item(row)->setCheckState(Qt::Checked);
}

void TestParentLettersWindow::loadsFirstClassAndSection_data()
{
    QTest::addColumn<bool>("summons");
    QTest::newRow("letters") << false;
    QTest::newRow("summonses") << true;
}

void TestParentLettersWindow::loadsFirstClassAndSection()
{
    QFETCH(bool, summons);
    // Inserted out of order: the second class and section 3 go in first. The window still shows
    // the first-middle class and section 1 first, so its boxes are sorted rather than kept in
    // insertion order.
    addStudents("الثاني المتوسط", "2", 2);
    addStudents("الأول المتوسط", "3", 2);
    addStudents("الأول المتوسط", "1", 3);
    // The teacher inserted second comes first in teacherBox, so teachers are listed by name.
    m_folder->exec("INSERT INTO teacher (id_nom, nam) VALUES ('1', 'يوسف'), ('2', 'أحمد')");
    ParentLettersWindow* window = open(summons);
    QCOMPARE(window->windowTitle(),
        summons ? QString("استدعاءات أولياء الأمور") : QString("مخاطبات أولياء الأمور"));
    QCOMPARE(part<QComboBox>(*window, "classBox")->count(), 2);
    QCOMPARE(part<QComboBox>(*window, "classBox")->currentText(), QString("الأول المتوسط"));
    QCOMPARE(part<QComboBox>(*window, "sectionBox")->count(), 2);
    QCOMPARE(part<QComboBox>(*window, "sectionBox")->currentText(), QString("1"));
    QCOMPARE(part<QListWidget>(*window, "studentList")->count(), 3);
    QCOMPARE(part<QListWidget>(*window, "studentList")->item(0)->text(), QString("طالب ا 0"));
    QCOMPARE(part<QListWidget>(*window, "studentList")->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QString("0"));
    QCOMPARE(part<QLabel>(*window, "listedCountLabel")->text(), QString("3"));
    QCOMPARE(part<QLineEdit>(*window, "letterDateBox")->text(),
        QString("1447/09/02")); // today plus sins
    QVERIFY(part<QLineEdit>(*window, "templateNameBox")->text().isEmpty()
        && window->templatePath().isEmpty());
    QVERIFY(part<QPlainTextEdit>(*window, "notesBox")->toPlainText().isEmpty());
    // Only the summons variant has the attendance fields; findChild returns null in the letters
    // window.
    QCOMPARE(bool(window->findChild<QLineEdit*>("attendanceDateBox")), summons);
    if (summons) {
        QVERIFY(part<QLineEdit>(*window, "attendanceDateBox")->text().isEmpty());
        // The day box has five entries and opens with nothing chosen, as does the teacher box.
        QCOMPARE(part<QComboBox>(*window, "attendanceDayBox")->count(), 5);
        QCOMPARE(part<QComboBox>(*window, "attendanceDayBox")->itemText(1), QString("الاثنين"));
        QVERIFY(part<QComboBox>(*window, "attendanceDayBox")->currentText().isEmpty());
        QCOMPARE(part<QComboBox>(*window, "teacherBox")->count(), 2);
        QCOMPARE(part<QComboBox>(*window, "teacherBox")->itemText(0), QString("أحمد"));
        QVERIFY(part<QComboBox>(*window, "teacherBox")->currentText().isEmpty());
    }
    // Another class lists its own sections and the first one's students.
    part<QComboBox>(*window, "classBox")->setCurrentIndex(1);
    // classPicked is called directly, so the reload does not depend on the combo box's signal. The
    // second class has one section and two students.
    window->classPicked();
    QCOMPARE(part<QComboBox>(*window, "sectionBox")->count(), 1);
    QCOMPARE(part<QLabel>(*window, "listedCountLabel")->text(), QString("2"));
}

void TestParentLettersWindow::noStudentsAtAll()
{
    // With an empty database every list is empty, yet the letter date is still filled from today
    // and the day box still has its five entries.
    ParentLettersWindow* window = open(true);
    QCOMPARE(part<QComboBox>(*window, "classBox")->count(), 0);
    QCOMPARE(part<QComboBox>(*window, "sectionBox")->count(), 0);
    QCOMPARE(part<QListWidget>(*window, "studentList")->count(), 0);
    QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QString("0"));
    QCOMPARE(part<QLabel>(*window, "listedCountLabel")->text(), QString("0"));
    QCOMPARE(part<QLineEdit>(*window, "letterDateBox")->text(), QString("1447/09/02"));
    QCOMPARE(part<QComboBox>(*window, "teacherBox")->count(), 0);
    QCOMPARE(part<QComboBox>(*window, "attendanceDayBox")->count(), 5);
    // Ticking all on an empty list leaves the count at 0.
    part<QCheckBox>(*window, "tickAllBox")->setChecked(true);
    QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QString("0"));
}

void TestParentLettersWindow::tickCounters()
{
    addStudents("الأول المتوسط", "1", 25);
    ParentLettersWindow* window = open(false);
    // A real mouse click toggles tickAllBox, ticking every one of the 25 rows.
    QTest::mouseClick(part<QCheckBox>(*window, "tickAllBox"), Qt::LeftButton);
    QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QString("25"));
    // Unticking one row lowers the count but leaves tickAllBox checked, so the box does not follow
    // the rows.
    part<QListWidget>(*window, "studentList")->item(7)->setCheckState(Qt::Unchecked);
    QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QString("24"));
    QVERIFY(part<QCheckBox>(*window, "tickAllBox")->isChecked());
    part<QListWidget>(*window, "studentList")->item(7)->setCheckState(Qt::Checked);
    // One row ticked back and another unticked: still 24.
    part<QListWidget>(*window, "studentList")->item(3)->setCheckState(Qt::Unchecked);
    QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QString("24"));
    // The second click unchecks tickAllBox and unticks every row, including row 7, which had been
    // ticked back by hand.
    QTest::mouseClick(part<QCheckBox>(*window, "tickAllBox"), Qt::LeftButton);
    QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QString("0"));
    QCOMPARE(part<QListWidget>(*window, "studentList")->item(7)->checkState(), Qt::Unchecked);
    tick(window, { 2, 5 });
    QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QString("2"));
    QCOMPARE(part<QLabel>(*window, "listedCountLabel")->text(), QString("25"));
}

void TestParentLettersWindow::anotherSectionDropsTicks()
{
    addStudents("الأول المتوسط", "1", 4);
    addStudents("الأول المتوسط", "2", 6);
    ParentLettersWindow* window = open(false);
    part<QCheckBox>(*window, "tickAllBox")->setChecked(true);
    QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QString("4"));
    part<QComboBox>(*window, "sectionBox")->setCurrentIndex(1);
    // Switching section must clear tickAllBox and bring no ticks over, even though the old section
    // had every row ticked.
    window->sectionPicked();
    QVERIFY(!part<QCheckBox>(*window, "tickAllBox")->isChecked());
    QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QString("0"));
    QCOMPARE(part<QLabel>(*window, "listedCountLabel")->text(), QString("6"));
    for (int i = 0; i < part<QListWidget>(*window, "studentList")->count(); ++i)
        QCOMPARE(part<QListWidget>(*window, "studentList")->item(i)->checkState(), Qt::Unchecked);
}

void TestParentLettersWindow::letterDateTakesDigitsAndSlash()
{
    ParentLettersWindow* window = open(true);
    QLineEdit* box = part<QLineEdit>(*window, "letterDateBox");
    box->clear();
    QTest::keyClicks(box, "1447/03/15");
    QCOMPARE(box->text(), QString("1447/03/15"));
    box->clear();
    // The letters, the dash, the space and the tab are dropped, leaving "1447/0". The tab may move
    // focus, so focus is set back before more keys are sent, and Return adds nothing.
    QTest::keyClicks(box, "14a4-7 /0\t");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->text(), QString("1447/0"));
    // "1447/0" plus "3/155" would be eleven characters; the box keeps ten.
    QTest::keyClicks(box, "3/155");
    QCOMPARE(box->text(), QString("1447/03/15")); // no eleventh character
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QString("1447/03/1"));
    // The attendance date box takes any text.
    typeText(part<QLineEdit>(*window, "attendanceDateBox"), "الأحد القادم 12345");
    QCOMPARE(part<QLineEdit>(*window, "attendanceDateBox")->text(), QString("الأحد القادم 12345"));
}

void TestParentLettersWindow::notesReadFromTheRight_data()
{
    QTest::addColumn<bool>("summons");
    QTest::addColumn<QString>("notes");
    QTest::newRow("letters, Arabic lines")
        << false << "كثير الغياب\nلا يحضر الكتب المدرسية\nيتأخر عن الطابور الصباحي";
    // The line starts with Latin letters, so its layout must not take its direction from the first
    // strong character.
    QTest::newRow("summonses, a line that starts in Latin letters")
        << true << "PE: لا يحضر حصة التربية البدنية\nتأخر في مادة Math";
}

// Where the text of a line of the box stands, in the box's viewport: the
// first character's place and the right end of the text.
struct LinePlace
{
    // -1 until measured; placeOf sets both from the first cursor position.
    int start = -1;
    int right = -1;
};

// Visits every cursor position of the block, including the one after its last character
// (block.length() counts the separator). start is position 0's x, which lies at the right end in a
// right-to-left line. right is the largest x seen. In a 400-pixel viewport a right-to-left line
// has start near 395, while a left-to-right one has start near 0.
LinePlace placeOf(QPlainTextEdit* box, const QTextBlock& block)
{
    LinePlace place;
    for (int i = 0; i <= block.length() - 1; ++i) {
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + i);
        const int x = box->cursorRect(cursor).x();
        if (i == 0)
            place.start = x;
        place.right = qMax(place.right, x);
    }
    return place;
}

void TestParentLettersWindow::notesReadFromTheRight()
{
    QFETCH(bool, summons);
    QFETCH(QString, notes);
    ParentLettersWindow* window = open(summons);
    QPlainTextEdit* box = part<QPlainTextEdit>(*window, "notesBox");
    box->setPlainText(notes);
    // Lets the layout settle before cursor rectangles are measured.
    QApplication::processEvents();
    const int width = box->viewport()->width();
    const QStringList lines = notes.split('\n');
    // One block per line, so each line is checked on its own.
    QCOMPARE(box->document()->blockCount(), lines.size());
    // Each line ends at the right edge and begins on the right.
    auto check = [&](const QTextBlock& block) {
        const LinePlace place = placeOf(box, block);
        // Passes when the text reaches within 20 pixels of the right edge and its first character
        // lies in the right half of the viewport.
        QVERIFY2(place.right > width - 20 && place.start > width / 2,
            qPrintable(QStringLiteral("\"%1\" starts at %2 and ends at %3 of %4")
                           .arg(block.text())
                           .arg(place.start)
                           .arg(place.right)
                           .arg(width)));
    };
    for (QTextBlock block = box->document()->firstBlock(); block.isValid(); block = block.next())
        check(block);
    // A line typed after them as well.
    box->moveCursor(QTextCursor::End);
    QTest::keyClick(box, Qt::Key_Return);
    typeText(box, "ملاحظة");
    QCOMPARE(box->toPlainText(), notes + "\nملاحظة");
    check(box->document()->lastBlock());
    // saveRender must report success for both variants.
    QVERIFY(testing::saveRender(
        window, summons ? "summonses_window_notes" : "parent_letters_window_notes"));
}

void TestParentLettersWindow::checksInOrder_data()
{
    QTest::addColumn<bool>("summons");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<bool>("withTemplate");
    QTest::addColumn<QString>("letterDate");
    QTest::addColumn<QString>("attendanceDate");
    QTest::addColumn<QString>("message");
    const QString date = "1447/09/02";
    const QString badLetterDate = "تاريخ الخطابات غير صحيح: اكتب التاريخ على الصورة 1445/09/07 "
                                  "أو اختره من التقويم";
    // Each check runs for both variants. Row names carry the variant so that the data tags stay
    // unique.
    for (bool summons : { false, true }) {
        const char* w = summons ? "summons" : "letter";
        QTest::addRow("%s: print, none ticked", w)
            << summons << false << QList<int>() << true << date << "" << kTickOne;
        QTest::addRow("%s: print, none ticked, no template", w)
            << summons << false << QList<int>() << false << date << "" << kTickOne;
        QTest::addRow("%s: preview, none ticked", w)
            << summons << true << QList<int>() << true << date << "" << kTickExactlyOne;
        // Preview needs exactly one tick, so two ticks fail as zero does.
        QTest::addRow("%s: preview, two ticked", w)
            << summons << true << QList<int> { 0, 2 } << true << date << "" << kTickExactlyOne;
        // No template and also a bad date gives kNoTemplate, so the template is checked before the
        // date.
        QTest::addRow("%s: print, no template", w)
            << summons << false << QList<int> { 1 } << false << "1447/99"
            << "" << kNoTemplate;
        QTest::addRow("%s: preview, no template", w)
            << summons << true << QList<int> { 1 } << false << date << "" << kNoTemplate;
        // The date must be in full form, such as 1447/09/02; "1447/9/2" and month 13 both fail.
        QTest::addRow("%s: print, date cut short", w)
            << summons << false << QList<int> { 1 } << true << "1447/9/2"
            << "" << badLetterDate;
        QTest::addRow("%s: preview, month 13", w)
            << summons << true << QList<int> { 1 } << true << "1447/13/02"
            << "" << badLetterDate;
    }
    // The attendance date is free text: only the letters date is checked.
    QTest::addRow("summons: letters date cut short, attendance in words")
        << true << false << QList<int> { 1 } << true << "1447/9/2"
        << "الأحد القادم" << badLetterDate;
}

void TestParentLettersWindow::checksInOrder()
{
    QFETCH(bool, summons);
    QFETCH(bool, preview);
    QFETCH(QList<int>, ticked);
    QFETCH(bool, withTemplate);
    QFETCH(QString, letterDate);
    QFETCH(QString, attendanceDate);
    QFETCH(QString, message);
    addStudents("الأول المتوسط", "1", 3);
    ParentLettersWindow* window = open(summons);
    tick(window, ticked);
    if (withTemplate)
        chooseTemplate(window);
    part<QLineEdit>(*window, "letterDateBox")->setText(letterDate);
    if (summons)
        part<QLineEdit>(*window, "attendanceDateBox")->setText(attendanceDate);
    // Catches every message the window raises during the click.
    ui::MessageHook hook;
    QTest::mouseClick(preview ? part<QPushButton>(*window, "previewButton")
                              : part<QPushButton>(*window, "printButton"),
        Qt::LeftButton);
    // Exactly one message, the first failing check; later checks do not add theirs.
    QCOMPARE(hook.texts(), QStringList { message });
    QCOMPARE(hook.shown().first().style, ui::MsgStyle::Ok);
    QCOMPARE(hook.shown().first().title, QString("سنبراق"));
    // After a refused action nothing was opened, no progress window shows, the window stays
    // enabled and its ticks are kept.
    QVERIFY(m_opened.isEmpty());
    auto* progress = m_session->windows().find<ui::ProgressWindow>();
    QVERIFY(!progress || !progress->isVisible());
    QVERIFY(window->isEnabled());
    QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QString::number(ticked.size()));
}

void TestParentLettersWindow::templateButtonNeedsItsRight()
{
    addStudents("الأول المتوسط", "1", 2);
    ParentLettersWindow* window = open(false);
    chooseTemplate(window);
    // Right_34 is cleared and the session reloads the user so the window sees the change.
    m_folder->exec("UPDATE users SET Right_34 = 0");
    QVERIFY(m_session->reloadUser());
    {
        ui::MessageHook hook;
        // Refused: a PlainOk message, and the template already chosen is kept.
        QTest::mouseClick(part<QPushButton>(*window, "templateButton"), Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { "لا تملك صلاحية الطباعة" });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::PlainOk);
    }
    QCOMPARE(part<QLineEdit>(*window, "templateNameBox")->text(), QString("خطاب ولي الأمر"));
    QCOMPARE(window->templatePath(), m_template);
    QVERIFY(window->isEnabled());

    // With the right the choice is emptied at once, also when the picker is
    // then closed without one; printing then asks for a template.
    m_folder->exec("UPDATE users SET Right_34 = 1");
    QVERIFY(m_session->reloadUser());
    // With the right, the templates window opens with this window as opener and this window
    // disabled. The previous choice is gone at once.
    QTest::mouseClick(part<QPushButton>(*window, "templateButton"), Qt::LeftButton);
    auto* templates = m_session->windows().find<letters::TemplatesWindow>();
    QVERIFY(templates && templates->isVisible());
    QCOMPARE(templates->opener(), window);
    QCOMPARE(testing::part<QLabel>(*templates, "titleLabel")->text(),
        QString("قائمة نماذج مخاطبات أولياء الأمور"));
    QVERIFY(!window->isEnabled());
    QVERIFY(part<QLineEdit>(*window, "templateNameBox")->text().isEmpty()
        && window->templatePath().isEmpty());
    // Closing the picker without a choice enables the window again, with no template, so printing
    // asks for one.
    templates->close();
    QVERIFY(window->isEnabled());
    tick(window, { 0 });
    ui::MessageHook hook;
    QTest::mouseClick(part<QPushButton>(*window, "printButton"), Qt::LeftButton);
    QCOMPARE(hook.texts(), QStringList { kNoTemplate });
}

void TestParentLettersWindow::datePickerWritesDatesAndDay()
{
    addStudents("الأول المتوسط", "1", 2);
    ParentLettersWindow* window = open(true);
    // The picker opens with this window as caller, and this window stays disabled until a day is
    // picked.
    QTest::mouseClick(part<QPushButton>(*window, "attendanceDateButton"), Qt::LeftButton);
    auto* picker = m_session->windows().find<calendar::DatePicker>();
    QVERIFY(picker && picker->isVisible());
    QVERIFY(!window->isEnabled());
    QCOMPARE(picker->caller(), window);
    // Day 10 of the month shown, in whatever column it falls.
    int cell = 0;
    // Finds the button reading "10" in the month shown; the loop has no bound and relies on that
    // day being shown. The cell index is then the day's place in the grid.
    while (testing::partAt<QPushButton>(*picker, "dayButtons", cell)->text() != "10")
        ++cell;
    // The attendance box gets the date in the shown month. The day box gets the weekday label of
    // the cell's column (cell % 7); for example, cell 12 is column 5. The letter date is left
    // alone.
    picker->pickDay(cell);
    QVERIFY(window->isEnabled());
    QCOMPARE(part<QLineEdit>(*window, "attendanceDateBox")->text(), QString("1447/09/10"));
    QCOMPARE(part<QComboBox>(*window, "attendanceDayBox")->currentText(),
        testing::partAt<QLabel>(*picker, "weekdayLabels", cell % 7)->text());
    QCOMPARE(part<QLineEdit>(*window, "letterDateBox")->text(), QString("1447/09/02"));

    // The same picker now serves the letter-date button and writes only the letter date; the
    // attendance date keeps the earlier pick.
    QTest::mouseClick(part<QPushButton>(*window, "letterDateButton"), Qt::LeftButton);
    QCOMPARE(picker->caller(), window);
    cell = 0;
    while (testing::partAt<QPushButton>(*picker, "dayButtons", cell)->text() != "20")
        ++cell;
    picker->pickDay(cell);
    QCOMPARE(part<QLineEdit>(*window, "letterDateBox")->text(), QString("1447/09/20"));
    QCOMPARE(part<QLineEdit>(*window, "attendanceDateBox")->text(), QString("1447/09/10"));
}

void TestParentLettersWindow::previewShowsTheFilledLetter_data()
{
    QTest::addColumn<bool>("summons");
    QTest::addColumn<int>("notesLength");
    QTest::addColumn<QString>("attendanceBox");
    QTest::addColumn<QString>("attendancePrinted");
    // Notes lengths 0, 250, 251 and 600 must all reach the document whole.
    QTest::newRow("letter, no notes") << false << 0 << ""
                                      << "";
    QTest::newRow("letter, notes of 250") << false << 250 << ""
                                          << "";
    QTest::newRow("letter, notes of 251") << false << 251 << ""
                                          << "";
    // A typed date is printed day first: 1445/10/03 becomes 03/10/1445. Free text is printed as
    // typed.
    QTest::newRow("summons, notes of 600, attendance date") << true << 600 << "1445/10/03"
                                                            << "03/10/1445";
    QTest::newRow("summons, attendance in words") << true << 10 << "الأحد القادم بعد الحصة الثالثة"
                                                  << "الأحد القادم بعد الحصة الثالثة";
}

void TestParentLettersWindow::previewShowsTheFilledLetter()
{
    QFETCH(bool, summons);
    QFETCH(int, notesLength);
    QFETCH(QString, attendanceBox);
    QFETCH(QString, attendancePrinted);
    addStudents("الأول المتوسط", "1", 4);
    m_folder->exec("INSERT INTO teacher (id_nom, nam) VALUES ('1', 'خالد العتيبي')");
    ParentLettersWindow* window = open(summons);
    tick(window, { 2 });
    chooseTemplate(window);
    const QString notes = notesOf(notesLength);
    part<QPlainTextEdit>(*window, "notesBox")->setPlainText(notes);
    part<QLineEdit>(*window, "letterDateBox")->setText("1447/09/05");
    if (summons) {
        // typeText sends the text as key presses, including Arabic characters; the day box is
        // editable, so free text is set with setEditText.
        typeText(part<QLineEdit>(*window, "attendanceDateBox"), attendanceBox);
        part<QComboBox>(*window, "attendanceDayBox")->setEditText("الإثنين");
        part<QComboBox>(*window, "teacherBox")->setCurrentIndex(0);
    }
    ui::MessageHook hook;
    QTest::mouseClick(part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
    // A non-empty hook fails the test and prints the messages that were raised.
    QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.texts().join('\n')));
    QCOMPARE(m_opened.size(), 1);
    // The preview opens one filled copy that keeps the .dotx extension.
    QVERIFY(m_opened.first().endsWith(".dotx"));
    const QString text = documentText(fileBytes(m_opened.first()));
    // Each list item holds the student's id under Qt::UserRole.
    const QString id
        = part<QListWidget>(*window, "studentList")->item(2)->data(Qt::UserRole).toString();
    QVERIFY2(text.contains("المكرم ولي أمر الطالب: طالب ا 2 (" + id + ")"), qPrintable(text));
    // The letter date 1447/09/05 is printed day first, as 05/09/1447.
    QVERIFY(text.contains("الصف: الأول المتوسط / 1   التاريخ: 05/09/1447"));
    // The notes form a paragraph of their own, whatever their length.
    QVERIFY(text.contains("\n" + notes + "\n"));
    QVERIFY(text.contains("عبدالرحمن الشهري"));
    if (summons)
        QVERIFY2(
            text.contains("نأمل حضوركم يوم الإثنين " + attendancePrinted + " لمقابلة خالد العتيبي"),
            qPrintable(text));
    else
        QVERIFY(text.contains("نأمل حضوركم يوم %يوم الحضور% %تاريخ الحضور% لمقابلة %المعلم%"));
    // Nothing of the window changed; a second preview opens a second document.
    QCOMPARE(part<QPlainTextEdit>(*window, "notesBox")->toPlainText(), notes);
    QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QString("1"));
    QVERIFY(window->isEnabled());
    // A second preview writes and opens another document rather than none.
    QTest::mouseClick(part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
    QCOMPARE(m_opened.size(), 2);
}

void TestParentLettersWindow::printsOneJobPerTickedStudent_data()
{
    QTest::addColumn<bool>("summons");
    QTest::addColumn<int>("listed");
    QTest::addColumn<bool>("logoChosen"); // else the program folder has no logo file
    QTest::newRow("letters, 3 of 30") << false << 30 << true;
    QTest::newRow("summonses, 3 of 12") << true << 12 << true;
    QTest::newRow("letters of a school that never chose its logo") << false << 8 << false;
}

void TestParentLettersWindow::printsOneJobPerTickedStudent()
{
    QFETCH(bool, summons);
    QFETCH(int, listed);
    QFETCH(bool, logoChosen);
    // Starts a private CUPS server, so the jobs the window sends can be listed by title.
    testing::PrivateCups cups;
    QString error;
    QVERIFY2(cups.start(&error), qPrintable(error));
    if (!logoChosen)
        QVERIFY(QFile::remove(m_folder->file("data_folder/shear.gif")));
    addStudents("الأول المتوسط", "1", listed);
    ParentLettersWindow* window = open(summons);
    // Rows 1, 4 and listed - 3; for example 1, 4 and 27 of 30, or 1, 4 and 5 of 8.
    tick(window, { 1, 4, listed - 3 });
    chooseTemplate(window);
    part<QPlainTextEdit>(*window, "notesBox")->setPlainText("كثير الغياب");
    QString captionSeen;
    // Fetches the progress window before printing so its bar can be watched.
    auto* progress = ui::ProgressWindow::instance(m_session->windows());
    int maximumSeen = 0;
    bool enabledWhilePrinting = false;
    // Runs on every step of the bar and records the caption, the maximum, and whether the window
    // was ever enabled while printing.
    connect(testing::part<QProgressBar>(*progress, "bar"), &QProgressBar::valueChanged, this, [&] {
        captionSeen = progress->windowTitle();
        maximumSeen = testing::part<QProgressBar>(*progress, "bar")->maximum();
        enabledWhilePrinting = enabledWhilePrinting || window->isEnabled();
    });
    ui::MessageHook hook;
    QTest::mouseClick(part<QPushButton>(*window, "printButton"), Qt::LeftButton);
    QCOMPARE(hook.texts(), QStringList { kAllSent });
    // One job per ticked student, titled with the listed name, in list order.
    QCOMPARE(cups.jobTitles(),
        (QStringList { part<QListWidget>(*window, "studentList")->item(1)->text(),
            part<QListWidget>(*window, "studentList")->item(4)->text(),
            part<QListWidget>(*window, "studentList")->item(listed - 3)->text() }));
    QCOMPARE(captionSeen,
        summons ? QString("جاري طباعة الاستدعاءات ...") : QString("جاري طباعة الخطابات ..."));
    // The maximum is the number of listed students, not ticked ones: 30 for 3 of 30. The bar ends
    // at that same count.
    QCOMPARE(maximumSeen, listed);
    QVERIFY(!enabledWhilePrinting);
    QCOMPARE(testing::part<QProgressBar>(*progress, "bar")->value(), listed);
    // After printing, the progress window is hidden, the window is enabled again, ticks are kept
    // and nothing was opened.
    QVERIFY(!progress->isVisible());
    QVERIFY(window->isEnabled());
    QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QString("3"));
    QVERIFY(m_opened.isEmpty());
}

void TestParentLettersWindow::aStoppedPrinterIsToldAfterTheClosingMessage()
{
    testing::PrivateCups cups;
    QString error;
    QVERIFY2(cups.start(&error), qPrintable(error));
    // The queue is stopped with a reason before printing, so jobs are queued but not printed.
    QVERIFY2(cups.stopQueue("Paper jam in tray 2", &error), qPrintable(error));
    addStudents("الأول المتوسط", "1", 5);
    ParentLettersWindow* window = open(false);
    tick(window, { 0, 2, 4 });
    chooseTemplate(window);
    ui::MessageHook hook;
    QTest::mouseClick(part<QPushButton>(*window, "printButton"), Qt::LeftButton);
    QCOMPARE(cups.jobTitles().size(), 3);
    // A single message: kAllSent first, then a line naming the stopped printer, ending with the
    // quoted reason and a closing parenthesis. Both the printer name and the reason are wrapped by
    // common::isolated.
    QCOMPARE(hook.shown().size(), 1);
    QVERIFY2(hook.last().startsWith(
                 kAllSent + "\nلكن الطابعة " + common::isolated("letters") + " متوقفة"),
        qPrintable(hook.last()));
    QVERIFY2(hook.last().endsWith("\"" + common::isolated("Paper jam in tray 2") + "\")"),
        qPrintable(hook.last()));
    QVERIFY(window->isEnabled());
}

void TestParentLettersWindow::deletedStudentIsNamedNotPrinted()
{
    testing::PrivateCups cups;
    QString error;
    QVERIFY2(cups.start(&error), qPrintable(error));
    addStudents("الأول المتوسط", "1", 5);
    ParentLettersWindow* window = open(false);
    tick(window, { 0, 2, 4 });
    chooseTemplate(window);
    const QString gone = part<QListWidget>(*window, "studentList")->item(2)->text();
    // The student is deleted after the list was loaded, so the list still shows the name.
    m_folder->exec("DELETE FROM student WHERE id_nom = ?",
        { part<QListWidget>(*window, "studentList")->item(2)->data(Qt::UserRole) });
    ui::MessageHook hook;
    QTest::mouseClick(part<QPushButton>(*window, "printButton"), Qt::LeftButton);
    // The remaining ticked students are printed; the deleted one gets no job.
    QCOMPARE(cups.jobTitles(),
        (QStringList { part<QListWidget>(*window, "studentList")->item(0)->text(),
            part<QListWidget>(*window, "studentList")->item(4)->text() }));
    QCOMPARE(hook.shown().size(), 1);
    // The message is not kAllSent; it names the missing student.
    QVERIFY(hook.last() != kAllSent);
    QVERIFY2(
        hook.last().contains(common::isolated(gone) + ": لم يعد الطالب موجودًا في قاعدة البيانات"),
        qPrintable(hook.last()));
    QVERIFY(window->isEnabled());

    // Previewed alone, the student gone is said so and nothing opens.
    tick(window, {});
    part<QCheckBox>(*window, "tickAllBox")->setChecked(true);
    part<QCheckBox>(*window, "tickAllBox")->setChecked(false);
    tick(window, { 2 });
    hook.clear();
    // Only the missing student is ticked, so preview reports them and opens nothing.
    QTest::mouseClick(part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
    QCOMPARE(hook.texts(),
        QStringList { common::isolated(gone) + ": لم يعد الطالب موجودًا في قاعدة البيانات" });
    QVERIFY(m_opened.isEmpty());
}

void TestParentLettersWindow::deletedTemplatePrintsNothing()
{
    testing::PrivateCups cups;
    QString error;
    QVERIFY2(cups.start(&error), qPrintable(error));
    addStudents("الأول المتوسط", "1", 3);
    ParentLettersWindow* window = open(true);
    tick(window, { 0, 1 });
    chooseTemplate(window);
    // The template file is removed after it was chosen, so only the print or preview finds it
    // gone.
    QVERIFY(QFile::remove(m_template));
    ui::MessageHook hook;
    QTest::mouseClick(part<QPushButton>(*window, "printButton"), Qt::LeftButton);
    QCOMPARE(hook.shown().size(), 1);
    QVERIFY2(hook.last().startsWith("ملف النموذج غير موجود"), qPrintable(hook.last()));
    // With two students ticked, preview stops at the tick check and never reaches the template.
    QTest::mouseClick(part<QPushButton>(*window, "previewButton"),
        Qt::LeftButton); // two ticked: the tick message
    tick(window, {});
    // Leaves only row 0 ticked, so the next preview reaches the template check.
    part<QListWidget>(*window, "studentList")->item(1)->setCheckState(Qt::Unchecked);
    QTest::mouseClick(part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
    // Three messages in all: missing template, tick count, missing template.
    QCOMPARE(hook.shown().size(), 3);
    QCOMPARE(hook.shown().at(1).text, kTickExactlyOne);
    QVERIFY(hook.last().startsWith("ملف النموذج غير موجود"));
    // No job was sent and nothing was opened in either case.
    QVERIFY(cups.jobTitles().isEmpty());
    QVERIFY(m_opened.isEmpty());
    auto* progress = m_session->windows().find<ui::ProgressWindow>();
    QVERIFY(!progress || !progress->isVisible());
}

// A name a spreadsheet cell stored over several lines (Alt+Enter) is listed,
// printed as a job's name and told in a message on one line; the stored
// name stays as it was.
void TestParentLettersWindow::nameStoredOverLinesIsOneLine()
{
    testing::PrivateCups cups;
    QString error;
    QVERIFY2(cups.start(&error), qPrintable(error));
    addStudents("الأول المتوسط", "1", 2);
    // One name uses both CRLF and LF breaks. The other has leading and trailing breaks and doubled
    // spaces, and must be listed as "فهد العتيبي": runs of whitespace become one space and the
    // ends are trimmed.
    const QString stored = QStringLiteral("عبدالله محمد\r\nسعد\nالدوسري");
    const QString gone = QStringLiteral("\nفهد  \n\n العتيبي\n");
    m_folder->exec(
        "INSERT INTO student (id_nom, nam, s_class, s_section) VALUES "
        "('1000000001', ?, 'الأول المتوسط', '1'), ('1000000002', ?, 'الأول المتوسط', '1')",
        { stored, gone });
    ParentLettersWindow* window = open(false);
    auto* list = part<QListWidget>(*window, "studentList");
    QStringList listed;
    for (int row = 0; row < list->count(); ++row)
        listed << list->item(row)->text();
    QVERIFY2(
        listed.contains(QStringLiteral("عبدالله محمد سعد الدوسري")), qPrintable(listed.join('|')));
    QVERIFY2(listed.contains(QStringLiteral("فهد العتيبي")), qPrintable(listed.join('|')));
    for (const QString& name : listed)
        QVERIFY2(!name.contains('\n') && !name.contains('\r'), qPrintable(name));
    QVERIFY(testing::saveRender(window, "parent_letters_name_over_lines"));

    // Both printed; the student gone by the time of the print is told by
    // name on one line.
    tick(window,
        { int(listed.indexOf("عبدالله محمد سعد الدوسري")), int(listed.indexOf("فهد العتيبي")) });
    chooseTemplate(window);
    // The second student is deleted after listing, so the print reports them.
    m_folder->exec("DELETE FROM student WHERE id_nom = '1000000002'");
    ui::MessageHook hook;
    QTest::mouseClick(part<QPushButton>(*window, "printButton"), Qt::LeftButton);
    // The job title carries the name on one line.
    QCOMPARE(cups.jobTitles(), QStringList { "عبدالله محمد سعد الدوسري" });
    QCOMPARE(hook.shown().size(), 1);
    const QStringList lines = hook.last().split('\n');
    // Two lines: the second names the missing student on one line.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1],
        common::isolated(QStringLiteral("فهد العتيبي"))
            + ": لم يعد الطالب موجودًا في قاعدة البيانات");

    // What the database holds is left as it was.
    const auto rows
        = m_session->database().query("SELECT nam FROM student WHERE id_nom = '1000000001'");
    QCOMPARE(rows.rows.size(), 1);
    QCOMPARE(rows.rows[0][0].toString(), stored);
}

void TestParentLettersWindow::openedFromTheMainWindow_data()
{
    QTest::addColumn<bool>("summons");
    QTest::addColumn<bool>("granted");
    QTest::newRow("letters, granted") << false << true;
    QTest::newRow("letters, refused") << false << false;
    QTest::newRow("summonses, granted") << true << true;
    QTest::newRow("summonses, refused") << true << false;
}

void TestParentLettersWindow::openedFromTheMainWindow()
{
    QFETCH(bool, summons);
    QFETCH(bool, granted);
    // Right_12 gates the summonses window and Right_19 the letters window.
    m_folder->exec(QStringLiteral("UPDATE users SET %1 = ?").arg(summons ? "Right_12" : "Right_19"),
        { granted ? 1 : 0 });
    m_session = m_folder->session();
    auto* main = m_session->windows().show<app::MainWindow>();
    ui::MessageHook hook;
    QTest::mouseClick(summons ? testing::part<QPushButton>(*main, "summonsesButton")
                              : testing::part<QPushButton>(*main, "parentLettersButton"),
        Qt::LeftButton);
    QWidget* window = summons
        ? static_cast<QWidget*>(m_session->windows().find<SummonsesWindow>())
        : static_cast<QWidget*>(m_session->windows().find<LettersToParentsWindow>());
    // When granted, the window opens and the main window hides until it is closed. When refused,
    // only the message appears and the main window stays.
    QCOMPARE(bool(window), granted);
    QCOMPARE(main->isVisible(), !granted);
    QCOMPARE(hook.texts(), granted ? QStringList() : QStringList { "لا تملك صلاحية الدخول" });
    if (granted) {
        QVERIFY(window->isVisible());
        window->close();
        QVERIFY(main->isVisible());
    }
}

void TestParentLettersWindow::render()
{
    // 18 students in the first class and 3 in the second, for a list long enough to render.
    addStudents("الأول المتوسط", "1", 18);
    addStudents("الثاني المتوسط", "2", 3);
    m_folder->exec("INSERT INTO teacher (id_nom, nam) VALUES ('1', 'خالد العتيبي')");
    // Each pass opens a new session, so after the loop m_session holds the summonses window.
    for (bool summons : { false, true }) {
        ParentLettersWindow* window = open(summons);
        tick(window, { 1, 3, 4 });
        chooseTemplate(window);
        part<QPlainTextEdit>(*window, "notesBox")
            ->setPlainText("كثير الغياب\nلا يحضر الكتب المدرسية");
        if (summons) {
            part<QLineEdit>(*window, "attendanceDateBox")->setText("1447/09/10");
            part<QComboBox>(*window, "attendanceDayBox")->setEditText("الأحد");
            part<QComboBox>(*window, "teacherBox")->setCurrentIndex(0);
        }
        // The window and its least size fit a 1366×768 screen less a taskbar.
        const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
        // 728 is the 768-pixel height less 40 for the taskbar.
        QVERIFY(window->width() <= 1366 && window->height() <= 728);
        QVERIFY(least.width() <= 1366 && least.height() <= 728);
        QVERIFY(
            testing::saveRender(window, summons ? "summonses_window" : "parent_letters_window"));
    }
    // A filled summons, converted as the printing converts it, for the eye.
    if (testing::renderDir().isEmpty())
        return;
    ParentLettersWindow* window = m_session->windows().find<SummonsesWindow>();
    // Rows 1, 3 and 4 are still ticked from the loop; on then off clears them, so that only row 3
    // is previewed.
    part<QCheckBox>(*window, "tickAllBox")->setChecked(true);
    part<QCheckBox>(*window, "tickAllBox")->setChecked(false);
    tick(window, { 3 });
    QTest::mouseClick(part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
    QCOMPARE(m_opened.size(), 1);
    const QString docx = QDir(testing::renderDir()).filePath("summons.docx");
    // QFile::copy does not overwrite, so an earlier run's copy is removed first.
    QFile::remove(docx);
    QVERIFY(QFile::copy(m_opened.first(), docx));
    // The converter must report success; its message is shown on failure.
    const auto converted = platform::office::convertToPdf({ docx }, testing::renderDir());
    QVERIFY2(converted.ok, qPrintable(converted.message));
}

// Provides main, which creates the application and runs every private slot. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestParentLettersWindow)
#include "tst_parent_letters_window.moc"
