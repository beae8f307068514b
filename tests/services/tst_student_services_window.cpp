// The student-services window driven as a user would: the class, section and
// tab choose the listed students, the date buttons go through the date
// picker, the commands check in their order, print one job per ticked
// student to a private CUPS server, preview one letter, and keep typed
// entries in the reference lists.

#include "core/calendar/hijri_calendar.h"
#include "core/calendar/month_layout.h"
#include "core/db/session.h"
#include "core/letters/service_letters.h"
#include "core/platform/desktop/desktop.h"
#include "core/platform/office/pdf_converter.h"
#include "core/users/rights.h"
#include "gui/calendar/date_picker.h"
#include "gui/services/student_services_window.h"
#include "gui/ui/message.h"
#include "gui/ui/progress_window.h"
#include "support/find_part.h"
#include "support/private_cups.h"
#include "support/program_folder.h"
#include "support/render_dir.h"
#include "support/word_template.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

using testing::part;

using Window = services::StudentServicesWindow;
using users::Right;

namespace {

// The class that the section-A students, the section-B student and the student with a name stored
// over lines all belong to. The class box lists it second, so the tests choose index 1 to reach
// it.
const QString kClass = QStringLiteral("الثاني المتوسط");
// The nationality that the ticket tab filters on. The expected ticket list is built by comparing
// each fixture's nationality with this text.
const QString kSaudi = QStringLiteral("السعودية");
// Stored as every section-A student's region. The referral letter is expected to carry this region
// and not the school's.
const QString kStudentRegion = QStringLiteral("منطقة القصيم");
// Written to the school settings in init. The certificate and ticket letters are expected to carry
// this region and not the student's.
const QString kSchoolRegion = QStringLiteral("منطقة الجوف");
// The single message expected after a print in which every ticked student's job went out. A print
// that skipped a removed student must show something else.
const QString kAllSent = QStringLiteral("تم إرسال جميع أوامر الطباعة");
// Expected from both the preview and the print button of a tab when that tab's right holds 0. It
// is shown in the PlainOk style.
const QString kRefused = QStringLiteral("لا تملك صلاحية طباعة البيانات");
// Expected from a print with no student ticked, once the right allows printing.
const QString kAtLeastOne = QStringLiteral("حدد طالب واحد على الأقل");
// Expected from a preview when the ticked count is not one, whether it is zero or two.
const QString kExactlyOne = QStringLiteral("حدد طالب واحد فقط");

// One fixture row. The literals are converted where they are used: names and nationalities with
// fromUtf8, ids with fromLatin1 because they hold digits only.
struct Student
{
    const char* id;
    const char* name;
    const char* nationality;
};

// Section أ of the second class, in name order; six Saudis among eight.
const Student kSectionA[] = {
    { "1001", "أحمد سعد العتيبي", "السعودية" },
    { "1002", "بدر علي القحطاني", "السعودية" },
    { "1003", "جابر محمد الأنصاري", "اليمن" },
    { "1004", "حسن فهد الشمري", "السعودية" },
    { "1005", "خالد عمر الدوسري", "السعودية" },
    { "1006", "راشد يوسف المطيري", "مصر" },
    { "1007", "سالم ناصر الغامدي", "السعودية" },
    { "1008", "طلال بندر الحربي", "السعودية" },
};

// A real left-button press through QTest, so the clicked and toggled handlers run as they would
// for a user. Calling setChecked or emitting clicked by hand would skip that path.
void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

bool focusIsOn(QComboBox* box)
{
    // An editable combo box passes its focus to its line edit, so focus on either one counts as
    // focus on the box.
    QWidget* focus = box->window()->focusWidget();
    return focus == box || focus == box->lineEdit();
}

// Every item text in row order, so a whole list can be compared in one QCOMPARE against an
// expected QStringList.
QStringList itemsOf(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// All the entries of the box, not just the current one. This lets the tests check which
// reference-list rows were loaded.
QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// A file that cannot be opened gives an empty string, so the contains() checks that follow fail
// and print the empty text. Only the main document part of the package is read.
QString letterText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return testing::visibleText(
        testing::packagePart(file.readAll(), QStringLiteral("word/document.xml")));
}

} // namespace

// init builds a fresh folder, session and window for every test function, and cleanup drops them
// again. Tests therefore never see each other's ticks, typed entries or database changes.
class TestStudentServicesWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;
    // Reset before m_folder in cleanup, so the session is gone before the folder it was opened
    // from.
    std::unique_ptr<testing::AppSession> m_session;
    // Owned by the session's window set and not deleted here. It becomes stale once m_session is
    // reset.
    Window* m_window = nullptr;
    // Every path that the desktop open hook receives. Previews are counted and read from here
    // instead of being opened in a program.
    QStringList m_opened;

    // Sets the right's column on every user row, then reloads the session user so the window sees
    // the new value. In refusalComesFirst, 0 refuses both commands and a null value lets them
    // past.
    void setRight(Right right, const QVariant& value)
    {
        m_folder->exec(
            QStringLiteral("UPDATE users SET %1 = ?").arg(users::rightField(right)), { value });
        // QVERIFY inside a helper only returns from the helper. A failed reload is recorded, but
        // the caller carries on.
        QVERIFY(m_session->reloadUser());
    }

    QList<QPushButton*> buttonsOf(int tab)
    {
        // Always the preview button first and the print button second. Callers rely on this: at(0)
        // previews, at(1) prints, and the refusal messages are expected in that order.
        switch (tab) {
        case Window::ReferralTab:
            return { part<QPushButton>(*m_window, "referralPreviewButton"),
                part<QPushButton>(*m_window, "referralPrintButton") };
        case Window::CertificateTab:
            return { part<QPushButton>(*m_window, "certificatePreviewButton"),
                part<QPushButton>(*m_window, "certificatePrintButton") };
        default:
            return { part<QPushButton>(*m_window, "ticketPreviewButton"),
                part<QPushButton>(*m_window, "ticketPrintButton") };
        }
    }

    // Every field of the tab given: the texts typed, the type picked.
    void fillFields(int tab)
    {
        // The referral tab picks the second body type and types a body name missing from its list.
        // The certificate tab types a new addressee, and the ticket tab types two new cities.
        // These typed texts are the new rows the print test expects in the reference table.
        switch (tab) {
        case Window::ReferralTab:
            part<QComboBox>(*m_window, "bodyTypeBox")->setCurrentIndex(1);
            part<QComboBox>(*m_window, "bodyNameBox")
                ->setEditText(QStringLiteral("مستشفى الملك سعود"));
            break;
        case Window::CertificateTab:
            part<QComboBox>(*m_window, "addresseeBox")
                ->setEditText(QStringLiteral("جوازات القصيم"));
            break;
        default:
            part<QComboBox>(*m_window, "fromCityBox")->setEditText(QStringLiteral("بريدة"));
            part<QComboBox>(*m_window, "toCityBox")->setEditText(QStringLiteral("الدمام"));
            break;
        }
    }

    void tick(int row)
    {
        // Sets the item's check state directly. The count-label checks in ticksAreCounted show
        // that the window follows such changes. The row is an index into the list as it stands
        // now, so on the ticket tab the same row can be a different student.
        part<QListWidget>(*m_window, "studentList")->item(row)->setCheckState(Qt::Checked);
    }

    QStringList firstDataRows(const QString& kind)
    {
        // Ordered by nom. The expected lists in the tests hold the fixture entries in the order
        // inserted, with the blank one included, followed by the new typed ones.
        QStringList rows;
        for (const auto& row :
            m_session->database()
                .query(QStringLiteral("select info from first_data where kind_data = ? "
                                      "order by nom"),
                    { kind })
                .rows)
            rows << row.at(0).toString();
        return rows;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Replaces the desktop open for the whole test case. Returning true tells the window the
        // open worked, and nothing is launched.
        platform::desktop::setOpenHook([this](const QString& path) {
            m_opened << path;
            return true;
        });
    }

    // Cleared so nothing after this test case calls a lambda that captured this test object.
    void cleanupTestCase() { platform::desktop::setOpenHook({}); }

    void init()
    {
        // Cleared per test so every m_opened.size() check counts only that test's previews.
        m_opened.clear();
        // A fixed today keeps the expected default date in every date box constant from run to
        // run.
        calendar::setTodayForTests(QDate(2026, 2, 18)); // 1447/09/01
        m_folder = std::make_unique<testing::ProgramFolder>();
        // The three fixed templates go into the folder root. The broken-template test damages
        // these copies, and builds the school's own version under data_folder from them.
        for (const char* file : { "taareef.dotx", "tahweel.dotx", "Ticket.dotx" })
            QVERIFY(QFile::copy(QDir(QStringLiteral(FIXED_TEMPLATES_DIR)).filePath(file),
                m_folder->file(QString::fromLatin1(file))));
        // The school logo. aSchoolThatNeverChoseItsLogoGetsItsCertificates removes it to show that
        // letters still fill without it.
        QVERIFY(QFile::copy(QStringLiteral(TEST_FIXTURES "/logo-96x48.gif"),
            m_folder->file(QStringLiteral("data_folder/shear.gif"))));
        // Inserted out of name order: the list shows them in order.
        for (int i = int(std::size(kSectionA)) - 1; i >= 0; --i) {
            // i is an int rather than size_t, so the i >= 0 test can end the loop instead of
            // wrapping past zero.
            const Student& s = kSectionA[i];
            // Every fixture name has exactly three space-separated parts, so parts[0] to parts[2]
            // exist. A name with fewer parts would index past the end.
            const QStringList parts = QString::fromUtf8(s.name).split(QLatin1Char(' '));
            // Every section-A student shares the same city, id date, id issuer and birth date.
            // previewShowsTheFilledLetter expects exactly these values in the ticket letter.
            m_folder->exec(QStringLiteral("INSERT INTO student (id_nom, nam, nam1, nam2, nam4, "
                                          "nationality, s_class, s_section, manteka, madena, "
                                          "id_dat, id_from, dat_melad) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, 'أ', ?, 'بريدة', "
                                          "'1440/01/01', 'أحوال بريدة', '1434/02/02')"),
                { QString::fromLatin1(s.id), QString::fromUtf8(s.name), parts[0], parts[1],
                    parts[2], QString::fromUtf8(s.nationality), kClass, kStudentRegion });
        }
        // The only student of section ب. This makes the section box hold two sections, and the
        // ticket tab list just this one Saudi for section ب.
        m_folder->exec(QStringLiteral("INSERT INTO student (id_nom, nam, nationality, s_class, "
                                      "s_section) VALUES ('2001', 'عمر', ?, ?, 'ب')"),
            { kSaudi, kClass });
        // The only student of the other class, which the class box lists first. The window opens
        // on that class, so its list holds just this name.
        m_folder->exec(
            QStringLiteral("INSERT INTO student (id_nom, nam, nationality, s_class, "
                           "s_section) VALUES ('3001', 'ماجد', ?, 'الأول المتوسط', 'ج')"),
            { kSaudi });
        // The school's region, which certificate and ticket letters are expected to show.
        m_folder->exec(
            QStringLiteral("UPDATE optionform SET manteka = ?, sins = 2"), { kSchoolRegion });
        // Six rows in three kinds. The blank referral entry is stored but left out of the
        // body-name box, as opensOnTheFirstClassAndSection checks. It is still present in the
        // stored rows that the print test compares.
        const std::pair<const char*, const char*> lists[] = {
            { "جهات التحويل", "مستشفى الملك فهد" },
            { "جهات التحويل", "" },
            { "جهات التحويل", "مركز صحي الريان" },
            { "جهات التعريف", "المرور" },
            { "السفر", "الرياض" },
            { "السفر", "جدة" },
        };
        // The structured binding gives each pair's kind and text for the insert.
        for (const auto& [kind, info] : lists)
            m_folder->exec(QStringLiteral("INSERT INTO first_data (kind_data, info) VALUES (?, ?)"),
                { QString::fromUtf8(kind), QString::fromUtf8(info) });

        // The session is opened only after every fixture row is written, so the window loads them
        // on first show.
        m_session = m_folder->session();
        QVERIFY(m_session->isLoggedIn());
        m_window = m_session->windows().show<Window>();
        QVERIFY(m_window);
    }

    // The session goes first, then its folder. The fixed today is then cleared so it does not
    // reach other tests.
    void cleanup()
    {
        m_session.reset();
        m_folder.reset();
        calendar::setTodayForTests({});
    }

    // Checks the opening state: first class, its only student, referral tab, default dates, and
    // empty choices in every reference box.
    void opensOnTheFirstClassAndSection()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("خدمات الطلاب"));
        QCOMPARE(itemsOf(part<QComboBox>(*m_window, "classBox")),
            (QStringList { QStringLiteral("الأول المتوسط"), kClass }));
        QCOMPARE(part<QComboBox>(*m_window, "classBox")->currentIndex(), 0);
        QCOMPARE(itemsOf(part<QListWidget>(*m_window, "studentList")),
            QStringList { QStringLiteral("ماجد") });

        // setCurrentIndex alone does not emit activated, which fires only on user choice. The test
        // emits it by hand so the window's class step runs and lists that class's sections and
        // students.
        part<QComboBox>(*m_window, "classBox")->setCurrentIndex(1);
        emit part<QComboBox>(*m_window, "classBox")->activated(1);
        QCOMPARE(itemsOf(part<QComboBox>(*m_window, "sectionBox")),
            (QStringList { QStringLiteral("أ"), QStringLiteral("ب") }));
        // The class step picks the first section, so all eight section-A students are listed
        // without a section step.
        QCOMPARE(part<QComboBox>(*m_window, "sectionBox")->currentText(), QStringLiteral("أ"));
        QStringList names, ids;
        for (const Student& s : kSectionA) {
            names << QString::fromUtf8(s.name);
            ids << QString::fromLatin1(s.id);
        }
        // The name list and the id list run row for row. Row 0 of each is the same student, 1001.
        QCOMPARE(itemsOf(part<QListWidget>(*m_window, "studentList")), names);
        QCOMPARE(itemsOf(part<QListWidget>(*m_window, "idList")), ids);
        QCOMPARE(part<QLabel>(*m_window, "listedCountLabel")->text(), QStringLiteral("8"));
        QCOMPARE(part<QLabel>(*m_window, "tickedCountLabel")->text(), QStringLiteral("0"));

        // The window opens on the referral tab, whatever tab was used last.
        QCOMPARE(part<QTabWidget>(*m_window, "tabs")->currentIndex(), int(Window::ReferralTab));
        // Today plus the two days of correction.
        for (QLineEdit* box : { part<QLineEdit>(*m_window, "referralDateBox"),
                 part<QLineEdit>(*m_window, "certificateDateBox"),
                 part<QLineEdit>(*m_window, "ticketDateBox") }) {
            // The same default in all three boxes. They are read-only, so only the date picker can
            // change them.
            QCOMPARE(box->text(), QStringLiteral("1447/09/03"));
            QVERIFY(box->isReadOnly());
        }
        // The type box starts with no choice. That is why the first referral check complains about
        // the type before the body name.
        QCOMPARE(part<QComboBox>(*m_window, "bodyTypeBox")->currentText(), QString());
        QCOMPARE(itemsOf(part<QComboBox>(*m_window, "bodyTypeBox")),
            (QStringList { "وحدة صحية", "مستشفى", "مركز صحي" }));
        // The blank stored entry is left out of the box, so only two entries show.
        QCOMPARE(itemsOf(part<QComboBox>(*m_window, "bodyNameBox")),
            (QStringList { "مستشفى الملك فهد", "مركز صحي الريان" }));
        QCOMPARE(itemsOf(part<QComboBox>(*m_window, "addresseeBox")), QStringList { "المرور" });
        QCOMPARE(
            itemsOf(part<QComboBox>(*m_window, "fromCityBox")), (QStringList { "الرياض", "جدة" }));
        QCOMPARE(
            itemsOf(part<QComboBox>(*m_window, "toCityBox")), (QStringList { "الرياض", "جدة" }));
        for (QComboBox* box :
            { part<QComboBox>(*m_window, "bodyNameBox"), part<QComboBox>(*m_window, "addresseeBox"),
                part<QComboBox>(*m_window, "fromCityBox"),
                part<QComboBox>(*m_window, "toCityBox") })
            QCOMPARE(box->currentText(), QString());

        // Rendered on each tab, for a person to look at.
        m_window->resize(1366, 768);
        // These ticks are made on the referral tab. A tab change may relist the students unticked,
        // as ticketTabListsSaudiStudentsOnly shows, so tick(1) is repeated on each tab before
        // rendering.
        tick(0);
        tick(3);
        const char* names3[] = { "student-services-referral", "student-services-certificate",
            "student-services-ticket" };
        // Each tab is rendered after its fields are filled, so the saved images show filled forms.
        for (int tab = 0; tab < 3; ++tab) {
            part<QTabWidget>(*m_window, "tabs")->setCurrentIndex(tab);
            fillFields(tab);
            tick(1);
            QVERIFY(testing::saveRender(m_window, QString::fromLatin1(names3[tab])));
        }
    }

    // The ticket tab lists only Saudi students, also after a section step. Leaving the tab lists
    // everyone again with every tick cleared.
    void ticketTabListsSaudiStudentsOnly()
    {
        part<QComboBox>(*m_window, "classBox")->setCurrentIndex(1);
        emit part<QComboBox>(*m_window, "classBox")->activated(1);
        // Ticked before the tab change. The ticked count of 0 afterwards shows the change starts
        // from no ticks.
        tick(2);
        part<QTabWidget>(*m_window, "tabs")->setCurrentIndex(Window::TicketTab);
        QStringList saudis;
        for (const Student& s : kSectionA)
            if (QString::fromUtf8(s.nationality) == kSaudi)
                saudis << QString::fromUtf8(s.name);
        QCOMPARE(itemsOf(part<QListWidget>(*m_window, "studentList")), saudis);
        QCOMPARE(part<QLabel>(*m_window, "listedCountLabel")->text(), QStringLiteral("6"));
        QCOMPARE(part<QLabel>(*m_window, "tickedCountLabel")->text(), QStringLiteral("0"));
        QCOMPARE(part<QListWidget>(*m_window, "idList")->count(), 6);
        // The Yemeni student 1003 is skipped, so the Saudi ids run 1001, 1002, 1004. Row 2
        // therefore holds 1004.
        QCOMPARE(part<QListWidget>(*m_window, "idList")->item(2)->text(), QStringLiteral("1004"));

        // The section step keeps the filter on this tab.
        part<QComboBox>(*m_window, "sectionBox")->setCurrentIndex(1);
        // Section ب has one student, who is Saudi, so exactly one name shows.
        emit part<QComboBox>(*m_window, "sectionBox")->activated(1);
        QCOMPARE(itemsOf(part<QListWidget>(*m_window, "studentList")),
            QStringList { QStringLiteral("عمر") });
        part<QComboBox>(*m_window, "sectionBox")->setCurrentIndex(0);
        emit part<QComboBox>(*m_window, "sectionBox")->activated(0);
        // Back in section أ, the filter still applies: 6 of 8.
        QCOMPARE(part<QListWidget>(*m_window, "studentList")->count(), 6);

        // Any other tab lists every student again, unticked.
        tick(0);
        // After tick(0) on the ticket tab, the change to the certificate tab lists all 8, with the
        // count at 0 and row 0 unticked.
        part<QTabWidget>(*m_window, "tabs")->setCurrentIndex(Window::CertificateTab);
        QCOMPARE(part<QListWidget>(*m_window, "studentList")->count(), 8);
        QCOMPARE(part<QLabel>(*m_window, "tickedCountLabel")->text(), QStringLiteral("0"));
        QCOMPARE(part<QListWidget>(*m_window, "studentList")->item(0)->checkState(), Qt::Unchecked);
    }

    // Covers the tick-all box, the ticked count, the link between a name row and its id row, and
    // an empty student table.
    void ticksAreCounted()
    {
        part<QComboBox>(*m_window, "classBox")->setCurrentIndex(1);
        emit part<QComboBox>(*m_window, "classBox")->activated(1);
        // Ticking all gives 8. Unticking row 4 gives 7 while the box stays checked, so the box
        // does not follow single ticks. A second click then clears every tick, giving 0.
        click(part<QCheckBox>(*m_window, "tickAllBox"));
        QCOMPARE(part<QLabel>(*m_window, "tickedCountLabel")->text(), QStringLiteral("8"));
        part<QListWidget>(*m_window, "studentList")->item(4)->setCheckState(Qt::Unchecked);
        QCOMPARE(part<QLabel>(*m_window, "tickedCountLabel")->text(), QStringLiteral("7"));
        QVERIFY(part<QCheckBox>(*m_window, "tickAllBox")->isChecked());
        click(part<QCheckBox>(*m_window, "tickAllBox"));
        QCOMPARE(part<QLabel>(*m_window, "tickedCountLabel")->text(), QStringLiteral("0"));
        QCOMPARE(part<QListWidget>(*m_window, "studentList")->item(0)->checkState(), Qt::Unchecked);

        // Clicking a name marks the id beside it.
        const QRect row
            = part<QListWidget>(*m_window, "studentList")
                  ->visualItemRect(part<QListWidget>(*m_window, "studentList")->item(5));
        // The click lands on the centre of row 5, the sixth student, whose id is 1006. The id
        // list's current row must follow it.
        QTest::mouseClick(part<QListWidget>(*m_window, "studentList")->viewport(), Qt::LeftButton,
            {}, row.center());
        QCOMPARE(part<QListWidget>(*m_window, "idList")->currentRow(), 5);
        QCOMPARE(
            part<QListWidget>(*m_window, "idList")->currentItem()->text(), QStringLiteral("1006"));

        // No students at all: nothing listed, both counts 0.
        m_session->database().exec(QStringLiteral("DELETE FROM student"));
        part<QTabWidget>(*m_window, "tabs")->setCurrentIndex(Window::TicketTab);
        QCOMPARE(part<QListWidget>(*m_window, "studentList")->count(), 0);
        QCOMPARE(part<QLabel>(*m_window, "listedCountLabel")->text(), QStringLiteral("0"));
    }

    void dateButtonsFillTheirOwnBox_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("referral") << int(Window::ReferralTab);
        QTest::newRow("certificate") << int(Window::CertificateTab);
        QTest::newRow("ticket") << int(Window::TicketTab);
    }

    // For each tab's date button, checks that the picker switches the calendar, disables the
    // window until a day is picked, and writes only to that tab's box.
    void dateButtonsFillTheirOwnBox()
    {
        QFETCH(int, tab);
        QPushButton* buttons[] = { part<QPushButton>(*m_window, "referralDateButton"),
            part<QPushButton>(*m_window, "certificateDateButton"),
            part<QPushButton>(*m_window, "ticketDateButton") };
        QLineEdit* boxes[] = { part<QLineEdit>(*m_window, "referralDateBox"),
            part<QLineEdit>(*m_window, "certificateDateBox"),
            part<QLineEdit>(*m_window, "ticketDateBox") };
        part<QTabWidget>(*m_window, "tabs")->setCurrentIndex(tab);
        // Set to Gregorian first, so the Hijri check after the click shows that opening the picker
        // switches the calendar kind.
        m_session->setCalendarKind(calendar::CalendarKind::Gregorian);
        click(buttons[tab]);
        QVERIFY(m_session->calendarKind() == calendar::CalendarKind::Hijri);
        // The window stays disabled while the picker is open, and is enabled again once a day is
        // picked.
        QVERIFY(!m_window->isEnabled());
        auto* picker = m_session->windows().find<calendar::DatePicker>();
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->caller(), m_window);

        const calendar::MonthLayout& layout = picker->layout();
        // Ten cells on from the layout's start column. pickedDate gives that cell's date, and
        // has_value shows the cell holds a day of the month shown.
        const int cell = layout.startColumn + 9;
        const auto picked = calendar::pickedDate(layout, cell);
        QVERIFY(picked.has_value());
        click(testing::partAt<QPushButton>(*picker, "dayButtons", cell));
        QVERIFY(m_window->isEnabled());
        // Only the current tab's box takes the picked date. The other two keep the default.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(boxes[i]->text(),
                i == tab ? calendar::HijriCalendar::format(*picked) : QStringLiteral("1447/09/03"));

        // Typing into a date box changes nothing.
        boxes[tab]->setFocus();
        // The box is read-only, so the typed keys leave the picked date unchanged.
        QTest::keyClicks(boxes[tab], QStringLiteral("12"));
        QCOMPARE(boxes[tab]->text(), calendar::HijriCalendar::format(*picked));
    }

    void refusalComesFirst_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("right");
        QTest::newRow("referral") << int(Window::ReferralTab) << int(Right::PrintHealthReferral);
        QTest::newRow("certificate")
            << int(Window::CertificateTab) << int(Right::PrintEnrolmentCertificate);
        QTest::newRow("ticket") << int(Window::TicketTab) << int(Right::PrintReducedFare);
    }

    // The right check comes before the tick check. With the right at 0, both buttons give the
    // refusal. With it null, the same empty selection gives the tick messages, preview before
    // print, in the Ok style.
    void refusalComesFirst()
    {
        QFETCH(int, tab);
        QFETCH(int, right);
        part<QTabWidget>(*m_window, "tabs")->setCurrentIndex(tab);
        ui::MessageHook hook;
        setRight(Right(right), 0);
        for (QPushButton* button : buttonsOf(tab))
            click(button);
        QCOMPARE(hook.texts(), (QStringList { kRefused, kRefused }));
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::PlainOk);
        // Another letter's right is not this one's.
        hook.clear();
        setRight(Right(right), QVariant());
        for (QPushButton* button : buttonsOf(tab))
            click(button);
        QCOMPARE(hook.texts(), (QStringList { kExactlyOne, kAtLeastOne }));
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::Ok);
    }

    // Two students ticked: the preview refuses with the exactly-one message and opens nothing.
    void previewWantsExactlyOneStudent()
    {
        part<QComboBox>(*m_window, "classBox")->setCurrentIndex(1);
        emit part<QComboBox>(*m_window, "classBox")->activated(1);
        ui::MessageHook hook;
        tick(0);
        tick(1);
        click(part<QPushButton>(*m_window, "certificatePreviewButton"));
        QCOMPARE(hook.texts(), QStringList { kExactlyOne });
        QVERIFY(m_opened.isEmpty());
    }

    void emptyFieldsAreRefusedInOrder_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("referral") << int(Window::ReferralTab)
                                  << QStringList { "حدد نوع جهة التحويل", "حدد اسم جهة التحويل" };
        QTest::newRow("certificate")
            << int(Window::CertificateTab) << QStringList { "حدد الجهة المقدم لها التعريف" };
        QTest::newRow("ticket") << int(Window::TicketTab)
                                << QStringList { "حدد الجهة السفر", "حدد الجهة السفر" };
    }

    // Each required box is checked in its tab's order. While a box is empty, both buttons show its
    // message and put focus on it. Filling it moves the check to the next box. No letter is opened
    // and no reference row is stored.
    void emptyFieldsAreRefusedInOrder()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, messages);
        part<QComboBox>(*m_window, "classBox")->setCurrentIndex(1);
        emit part<QComboBox>(*m_window, "classBox")->activated(1);
        part<QTabWidget>(*m_window, "tabs")->setCurrentIndex(tab);
        tick(0);
        QList<QComboBox*> boxes;
        switch (tab) {
        case Window::ReferralTab:
            boxes = { part<QComboBox>(*m_window, "bodyTypeBox"),
                part<QComboBox>(*m_window, "bodyNameBox") };
            break;
        case Window::CertificateTab:
            boxes = { part<QComboBox>(*m_window, "addresseeBox") };
            break;
        default:
            boxes = { part<QComboBox>(*m_window, "fromCityBox"),
                part<QComboBox>(*m_window, "toCityBox") };
            break;
        }
        ui::MessageHook hook;
        // For the referral tab the first box is the type box, which is not editable, so index 0
        // fills it. The others take a single space.
        for (int i = 0; i < boxes.size(); ++i) {
            for (QPushButton* button : buttonsOf(tab)) {
                hook.clear();
                click(button);
                QCOMPARE(hook.texts(), QStringList { messages[i] });
                QVERIFY(focusIsOn(boxes[i]));
            }
            // The next box is checked once this one holds something, blanks
            // included.
            if (boxes[i]->isEditable())
                boxes[i]->setEditText(QStringLiteral(" "));
            else
                boxes[i]->setCurrentIndex(0);
        }
        // Refusals open no letter and store nothing: the table still holds the six fixture rows.
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(m_session->database()
                     .query(QStringLiteral("select count(*) from first_data"))
                     .rows[0][0]
                     .toInt(),
            6);
    }

    void printsOneJobPerTickedStudent_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("kind");
        // The reference rows expected after printing: the fixture rows of the tab's kind, then the
        // typed entries, with the ticket tab adding both cities.
        QTest::addColumn<QStringList>("entries"); // the typed entries stored
        QTest::newRow("referral") << int(Window::ReferralTab) << "جهات التحويل"
                                  << QStringList { "مستشفى الملك فهد", "", "مركز صحي الريان",
                                         "مستشفى الملك سعود" };
        QTest::newRow("certificate") << int(Window::CertificateTab) << "جهات التعريف"
                                     << QStringList { "المرور", "جوازات القصيم" };
        QTest::newRow("ticket") << int(Window::TicketTab) << "السفر"
                                << QStringList { "الرياض", "جدة", "بريدة", "الدمام" };
    }

    // Prints three ticked students to the private CUPS server. Each job is named after its
    // student, in list order. The typed entries are stored once and never again on a second print.
    void printsOneJobPerTickedStudent()
    {
        QFETCH(int, tab);
        QFETCH(QString, kind);
        QFETCH(QStringList, entries);
        testing::PrivateCups cups;
        QString error;
        QVERIFY2(cups.start(&error), qPrintable(error));

        part<QComboBox>(*m_window, "classBox")->setCurrentIndex(1);
        emit part<QComboBox>(*m_window, "classBox")->activated(1);
        part<QTabWidget>(*m_window, "tabs")->setCurrentIndex(tab);
        fillFields(tab);
        // Rows 1, 3 and 4. The expected job titles are read back from the list, so they follow its
        // name order.
        for (int row : { 1, 3, 4 })
            tick(row);
        const QStringList expected = { part<QListWidget>(*m_window, "studentList")->item(1)->text(),
            part<QListWidget>(*m_window, "studentList")->item(3)->text(),
            part<QListWidget>(*m_window, "studentList")->item(4)->text() };
        ui::MessageHook hook;
        click(buttonsOf(tab).at(1));
        QCOMPARE(hook.texts(), QStringList { kAllSent });
        QCOMPARE(cups.jobTitles(), expected);
        QVERIFY(m_window->isEnabled());
        auto* progress = m_session->windows().find<ui::ProgressWindow>();
        QVERIFY(progress && !progress->isVisible());
        // The bar's maximum and final value equal the number of listed rows, 8, not the 3 ticked.
        // The progress runs over every listed row.
        QCOMPARE(testing::part<QProgressBar>(*progress, "bar")->maximum(),
            part<QListWidget>(*m_window, "studentList")->count());
        QCOMPARE(testing::part<QProgressBar>(*progress, "bar")->value(),
            part<QListWidget>(*m_window, "studentList")->count());
        QCOMPARE(firstDataRows(kind), entries);

        // The same entries again add nothing.
        hook.clear();
        click(buttonsOf(tab).at(1));
        QCOMPARE(hook.texts(), QStringList { kAllSent });
        QCOMPARE(firstDataRows(kind), entries);
        // Two prints of three students each give 6 jobs on the server.
        QCOMPARE(cups.jobTitles().size(), 6);
    }

    void aSchoolThatNeverChoseItsLogoGetsItsCertificates()
    {
        testing::PrivateCups cups;
        QString error;
        QVERIFY2(cups.start(&error), qPrintable(error));
        // With the school logo gone, the preview still fills. The print of rows 1, 3 and 4 then
        // sends 3 jobs.
        QVERIFY(QFile::remove(m_folder->file(QStringLiteral("data_folder/shear.gif"))));
        part<QComboBox>(*m_window, "classBox")->setCurrentIndex(1);
        emit part<QComboBox>(*m_window, "classBox")->activated(1);
        part<QTabWidget>(*m_window, "tabs")->setCurrentIndex(Window::CertificateTab);
        fillFields(Window::CertificateTab);
        tick(1);
        ui::MessageHook hook;
        click(buttonsOf(Window::CertificateTab).at(0));
        QCOMPARE(hook.texts(), QStringList());
        QCOMPARE(m_opened.size(), 1);
        const QString text = letterText(m_opened.first());
        QVERIFY2(text.contains(QStringLiteral("هو أحد الطلاب المنتظمين")), qPrintable(text));
        // The logo placeholder is not left in the letter text when there is no logo file.
        QVERIFY2(!text.contains(QStringLiteral("%الشعار%")), qPrintable(text));

        for (int row : { 3, 4 })
            tick(row);
        click(buttonsOf(Window::CertificateTab).at(1));
        QCOMPARE(hook.texts(), QStringList { kAllSent });
        QCOMPARE(cups.jobTitles().size(), 3);
    }

    void previewShowsTheFilledLetter_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("otherRegion");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("referral") << int(Window::ReferralTab) << kStudentRegion << kSchoolRegion
                                  << QStringList { "بدر", "القحطاني", "مستشفى", "مستشفى الملك سعود",
                                         "ي" };
        QTest::newRow("certificate")
            << int(Window::CertificateTab) << kSchoolRegion << kStudentRegion
            << QStringList { "بدر", "1002", "جوازات القصيم", "هو أحد الطلاب المنتظمين" };
        QTest::newRow("ticket") << int(Window::TicketTab) << kSchoolRegion << kStudentRegion
                                << QStringList { "بدر علي القحطاني", "1002", "1440/01/01",
                                       "أحوال بريدة", "1434/02/02", "بريدة", "الدمام" };
    }

    // Previews student 1002 on one tab, with a date written straight into the box. The letter must
    // carry that date day-first, the right region and no placeholders, and the typed entry is
    // stored once.
    void previewShowsTheFilledLetter()
    {
        QFETCH(int, tab);
        QFETCH(QString, region);
        QFETCH(QString, otherRegion);
        QFETCH(QStringList, values);
        part<QComboBox>(*m_window, "classBox")->setCurrentIndex(1);
        emit part<QComboBox>(*m_window, "classBox")->activated(1);
        part<QTabWidget>(*m_window, "tabs")->setCurrentIndex(tab);
        fillFields(tab);
        tick(1); // "بدر علي القحطاني" on every tab
        QLineEdit* dateBoxes[] = { part<QLineEdit>(*m_window, "referralDateBox"),
            part<QLineEdit>(*m_window, "certificateDateBox"),
            part<QLineEdit>(*m_window, "ticketDateBox") };
        // setText gets past the read-only box, which only blocks typing. The letter is expected to
        // show this date as 05/09/1445.
        dateBoxes[tab]->setText(QStringLiteral("1445/09/05"));
        ui::MessageHook hook;
        click(buttonsOf(tab).at(0));
        QCOMPARE(hook.texts(), QStringList());
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_opened.first().endsWith(QStringLiteral(".dotx")));
        const QString text = letterText(m_opened.first());
        QVERIFY2(text.contains(QStringLiteral("05/09/1445")), qPrintable(text));
        QVERIFY2(text.contains(region), qPrintable(text));
        QVERIFY2(!text.contains(otherRegion), qPrintable(text));
        for (const QString& value : values)
            QVERIFY2(text.contains(value), qPrintable(value));
        // Any %...% run on one line counts as a placeholder left unfilled.
        static const QRegularExpression placeholder(QStringLiteral("%[^%\\n]+%"));
        QVERIFY2(!placeholder.match(text).hasMatch(), qPrintable(text));
        // A preview also keeps the typed entry.
        const QString typed = tab == Window::ReferralTab ? QStringLiteral("مستشفى الملك سعود")
            : tab == Window::CertificateTab ? QStringLiteral("جوازات القصيم")
                                            : QStringLiteral("الدمام");
        const QString kind = tab == Window::ReferralTab ? QStringLiteral("جهات التحويل")
            : tab == Window::CertificateTab             ? QStringLiteral("جهات التعريف")
                                                        : QStringLiteral("السفر");
        // count(typed) is 1, so a preview also stores the typed entry, and only once.
        QCOMPARE(firstDataRows(kind).count(typed), 1);
    }

    void chosenEntriesAddNothingAndQuotesAreKept()
    {
        part<QComboBox>(*m_window, "classBox")->setCurrentIndex(1);
        emit part<QComboBox>(*m_window, "classBox")->activated(1);
        part<QTabWidget>(*m_window, "tabs")->setCurrentIndex(Window::TicketTab);
        tick(0);
        // Departure and arrival the same new text: one row.
        const QString city = QStringLiteral("أبها 'الجنوب'");
        part<QComboBox>(*m_window, "fromCityBox")->setEditText(city);
        part<QComboBox>(*m_window, "toCityBox")->setEditText(city);
        click(part<QPushButton>(*m_window, "ticketPreviewButton"));
        QCOMPARE(firstDataRows(QStringLiteral("السفر")),
            (QStringList { QStringLiteral("الرياض"), QStringLiteral("جدة"), city }));
        // Both picked from the lists: nothing added.
        part<QComboBox>(*m_window, "fromCityBox")->setCurrentIndex(0);
        part<QComboBox>(*m_window, "toCityBox")->setCurrentIndex(1);
        click(part<QPushButton>(*m_window, "ticketPreviewButton"));
        QCOMPARE(firstDataRows(QStringLiteral("السفر")).size(), 3);
        QCOMPARE(m_opened.size(), 2);
    }

    // A fixed template of the program folder that is missing or spoilt is
    // named in what the print and the preview say; nothing is made or kept.
    void brokenFixedTemplateIsNamedAndNothingIsMade_data()
    {
        // The damage column takes one of three values. "missing" removes the file. "text" replaces
        // it with bytes that are not a Word package. "cut" keeps its first half.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("damage");
        QTest::newRow("referral, missing")
            << int(Window::ReferralTab) << QStringLiteral("tahweel.dotx") << "missing";
        QTest::newRow("certificate, not a Word file")
            << int(Window::CertificateTab) << QStringLiteral("taareef.dotx") << "text";
        QTest::newRow("certificate, cut short")
            << int(Window::CertificateTab) << QStringLiteral("taareef.dotx") << "cut";
        QTest::newRow("ticket, cut short")
            << int(Window::TicketTab) << QStringLiteral("Ticket.dotx") << "cut";
        // The school's own version is the one used, and the one named.
        QTest::newRow("certificate, the school's own version cut short")
            << int(Window::CertificateTab) << QStringLiteral("data_folder/taareef.dotx") << "cut";
    }

    // Damages one template, then checks that preview and print both show the message naming that
    // file, and that no letter is opened and no reference row is stored.
    void brokenFixedTemplateIsNamedAndNothingIsMade()
    {
        QFETCH(int, tab);
        QFETCH(QString, file);
        QFETCH(QString, damage);
        QFile templateFile(m_folder->file(file));
        if (damage == QLatin1String("missing")) {
            QVERIFY(templateFile.remove());
        } else {
            // The school's own version does not exist at first. It is made from the root copy of
            // the same name so there is something to cut.
            if (!templateFile.exists())
                QVERIFY(QFile::copy(
                    m_folder->file(QFileInfo(file).fileName()), templateFile.fileName()));
            QVERIFY(templateFile.open(QIODevice::ReadWrite));
            const QByteArray whole = templateFile.readAll();
            // Resizing to 0 before the write, so the damaged content replaces the file rather than
            // overwriting only its start.
            QVERIFY(templateFile.resize(0));
            templateFile.write(damage == QLatin1String("cut") ? whole.left(whole.size() / 2)
                                                              : QByteArray("نموذج الشهادة"));
            templateFile.close();
        }
        const QString expected = damage == QLatin1String("missing")
            ? letters::templateMissingMessage(file)
            : letters::templateDamagedMessage(file);
        part<QComboBox>(*m_window, "classBox")->setCurrentIndex(1);
        emit part<QComboBox>(*m_window, "classBox")->activated(1);
        part<QTabWidget>(*m_window, "tabs")->setCurrentIndex(tab);
        fillFields(tab);
        tick(0);
        const QStringList before = firstDataRows(QStringLiteral("جهات التحويل"))
            + firstDataRows(QStringLiteral("جهات التعريف"))
            + firstDataRows(QStringLiteral("السفر"));
        ui::MessageHook hook;
        for (QPushButton* button : buttonsOf(tab))
            click(button);
        QCOMPARE(hook.texts(), (QStringList { expected, expected }));
        // The file name sits between the Unicode left-to-right isolate and pop-isolate marks,
        // which keeps a Latin path readable inside Arabic text.
        QVERIFY(expected.contains(QChar(0x2066) + file + QChar(0x2069)));
        QVERIFY(!expected.contains(QStringLiteral("الملف المختار")));
        QVERIFY(m_opened.isEmpty());
        // The reference lists are unchanged, so the typed entries are not stored when the template
        // fails.
        QCOMPARE(firstDataRows(QStringLiteral("جهات التحويل"))
                + firstDataRows(QStringLiteral("جهات التعريف"))
                + firstDataRows(QStringLiteral("السفر")),
            before);
        // For this one data row, the message box is also built and rendered, for a person to look
        // at.
        if (QTest::currentDataTag() == QByteArray("certificate, cut short")) {
            const auto box = ui::buildMessageBox(
                expected, hook.shown().first().style, ui::messageTitle(), nullptr);
            box->show();
            QVERIFY(QTest::qWaitForWindowExposed(box.get()));
            QVERIFY(testing::saveRender(box.get(), QStringLiteral("fixed-template-damaged")));
        }
    }

    // A ticked student deleted after listing is named in the single message shown. Only the other
    // ticked student, row 2, is printed, and a preview of the deleted student opens nothing.
    void studentRemovedAfterListingIsNamedNotPrinted()
    {
        testing::PrivateCups cups;
        QString error;
        QVERIFY2(cups.start(&error), qPrintable(error));
        part<QComboBox>(*m_window, "classBox")->setCurrentIndex(1);
        emit part<QComboBox>(*m_window, "classBox")->activated(1);
        part<QTabWidget>(*m_window, "tabs")->setCurrentIndex(Window::CertificateTab);
        fillFields(Window::CertificateTab);
        tick(0);
        tick(2);
        m_session->database().exec(QStringLiteral("DELETE FROM student WHERE id_nom = '1001'"));
        ui::MessageHook hook;
        click(part<QPushButton>(*m_window, "certificatePrintButton"));
        QCOMPARE(hook.shown().size(), 1);
        QVERIFY(hook.last() != kAllSent);
        QVERIFY2(hook.last().contains(QStringLiteral("أحمد سعد العتيبي")), qPrintable(hook.last()));
        QCOMPARE(cups.jobTitles(), QStringList { QStringLiteral("جابر محمد الأنصاري") });

        // The preview of that student says so and opens nothing.
        part<QListWidget>(*m_window, "studentList")->item(2)->setCheckState(Qt::Unchecked);
        hook.clear();
        click(part<QPushButton>(*m_window, "certificatePreviewButton"));
        QCOMPARE(hook.shown().size(), 1);
        QVERIFY(hook.last().contains(QStringLiteral("أحمد سعد العتيبي")));
        QVERIFY(m_opened.isEmpty());
    }

    // A name a spreadsheet cell stored over several lines (Alt+Enter) is
    // listed, shown and printed under its name on one line, beside its own
    // identity number; what is stored stays as it was.
    void nameStoredOverLinesIsOneLine()
    {
        // The stored name holds CR LF, an empty line, a tab and a trailing LF. The list, the
        // preview's file name and the job title all use the form joined with single spaces.
        testing::PrivateCups cups;
        QString error;
        QVERIFY2(cups.start(&error), qPrintable(error));
        const QString stored = QStringLiteral("عبدالله محمد\r\n\r\nسعد\tالدوسري\n");
        const QString oneLine = QStringLiteral("عبدالله محمد سعد الدوسري");
        m_folder->exec(QStringLiteral("INSERT INTO student (id_nom, nam, nationality, s_class, "
                                      "s_section) VALUES ('1010', ?, ?, ?, 'أ')"),
            { stored, kSaudi, kClass });
        part<QComboBox>(*m_window, "classBox")->setCurrentIndex(1);
        emit part<QComboBox>(*m_window, "classBox")->activated(1);
        part<QTabWidget>(*m_window, "tabs")->setCurrentIndex(Window::CertificateTab);
        fillFields(Window::CertificateTab);

        auto* list = part<QListWidget>(*m_window, "studentList");
        const QList<QListWidgetItem*> found = list->findItems(oneLine, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        const int row = list->row(found.first());
        // Relisting the student on one line keeps the id list row for row: the same row gives
        // 1010.
        QCOMPARE(part<QListWidget>(*m_window, "idList")->item(row)->text(), QStringLiteral("1010"));
        // No list item may hold a carriage return, line feed or tab.
        static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\t]"));
        QVERIFY2(!itemsOf(list).join(QLatin1Char('|')).contains(breaks),
            qPrintable(itemsOf(list).join(QLatin1Char('|'))));
        QVERIFY(testing::saveRender(m_window, QStringLiteral("student_services_name_over_lines")));

        tick(row);
        ui::MessageHook hook;
        click(part<QPushButton>(*m_window, "certificatePreviewButton"));
        QCOMPARE(hook.texts(), QStringList());
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(QFileInfo(m_opened.first()).fileName(), oneLine + QStringLiteral(".dotx"));
        click(part<QPushButton>(*m_window, "certificatePrintButton"));
        QCOMPARE(hook.texts(), QStringList { kAllSent });
        QCOMPARE(cups.jobTitles(), QStringList { oneLine });

        // The stored name still holds its breaks. Only what is shown and printed is changed.
        const auto rows = m_session->database().query(
            QStringLiteral("SELECT nam FROM student WHERE id_nom = '1010'"));
        QCOMPARE(rows.rows.size(), 1);
        QCOMPARE(rows.rows[0][0].toString(), stored);
    }

    // Fills one letter per tab for student 1002 and copies each into RENDER_DIR. The copies are
    // then converted to PDF for a person to look at. Without RENDER_DIR the test is skipped.
    void filledLettersForAPersonToLookAt()
    {
        // Each filled letter converted to PDF when RENDER_DIR is set.
        if (testing::renderDir().isEmpty())
            QSKIP("RENDER_DIR not set");
        // The school year is set and the settings reloaded, so the letters carry a year.
        m_folder->exec(QStringLiteral("UPDATE optionform SET school_year = '1446 / 1447'"));
        m_session->reloadSettings();
        part<QComboBox>(*m_window, "classBox")->setCurrentIndex(1);
        emit part<QComboBox>(*m_window, "classBox")->activated(1);
        QStringList letters;
        for (int tab = 0; tab < 3; ++tab) {
            part<QTabWidget>(*m_window, "tabs")->setCurrentIndex(tab);
            fillFields(tab);
            tick(1);
            click(buttonsOf(tab).at(0));
            QCOMPARE(m_opened.size(), tab + 1);
            const QString copy
                = QDir(testing::renderDir())
                      .filePath(QStringLiteral("student-services-letter-%1.docx").arg(tab));
            // QFile::copy does not overwrite an existing file, so the copy left by a previous run
            // is removed first.
            QFile::remove(copy);
            QVERIFY(QFile::copy(m_opened.last(), copy));
            letters << copy;
        }
        // All three copies are converted in one call. On failure the message is printed.
        const auto converted = platform::office::convertToPdf(letters, testing::renderDir());
        QVERIFY2(converted.ok, qPrintable(converted.message));
    }
};

// Creates the application and runs each private test slot, with init and cleanup around every one.
QTEST_MAIN(TestStudentServicesWindow)
#include "tst_student_services_window.moc"
