// A text the database stores over several lines or with a tab, as a
// spreadsheet cell gave it (a class, a subject, a teacher, an entry of a
// reference list, a ready phrase, a template's name), shows on one line in
// every list and box that offers it, as the grids show it. The window goes on
// with the text as stored: it finds the students of the stored class, keeps
// an entry of a reference list without adding its one-line copy, and hands
// the stored text to the letter, which fills it as it fills any stored text.

#include "core/calendar/hijri_calendar.h"
#include "core/common/one_line.h"
#include "core/letters/parent_letter.h"
#include "core/letters/service_letters.h"
#include "core/letters/template_kind.h"
#include "core/platform/desktop/desktop.h"
#include "core/platform/docx/template_fill.h"
#include "core/services/follow_up_sheet.h"
#include "gui/analysis/analysis_window.h"
#include "gui/app/application.h"
#include "gui/letters/templates_window.h"
#include "gui/parents/parent_letters_window.h"
#include "gui/parents/phrase_picker.h"
#include "gui/people/students_window.h"
#include "gui/services/follow_up_sheets_window.h"
#include "gui/services/student_services_window.h"
#include "gui/ui/data_grid.h"
#include "gui/ui/message.h"
#include "support/find_part.h"
#include "support/program_folder.h"
#include "support/render_dir.h"
#include "support/word_template.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using testing::part;

namespace {

// The one student every case inserts: cases that list students expect this name, the section boxes
// expect this section, and results rows are tied to the student through this id.
const QString kSection = QStringLiteral("أ");
const QString kStudent = QStringLiteral("أحمد علي الدوسري");
const QString kStudentId = QStringLiteral("1098765432");

// Two words stored with `separator` between them, and how one line shows them.
struct Stored
{
    // What the database holds, with a line break or tab between the two words; oneLine is the form
    // every box and list must show.
    QString text;
    QString oneLine;
};

// For first "A", separator "\r\n" and second "B", text is "A\r\nB" and oneLine is "A B"; the test
// checks both forms for each separator.
Stored stored(const QString& first, const QString& separator, const QString& second)
{
    return { first + separator + second, first + QLatin1Char(' ') + second };
}

// Returns an empty array instead of failing when the file cannot be opened, and leaves the verdict
// to the comparison that uses the bytes.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Documents are compared only by this body part of the docx package, never by the whole package's
// bytes.
QByteArray documentXml(const QByteArray& package)
{
    return testing::packagePart(package, QStringLiteral("word/document.xml"));
}

// A letter template whose body is `placeholder` alone.
QByteArray templateOf(const QString& placeholder)
{
    // The body is one paragraph with one run holding just the placeholder, so a filled copy
    // differs from the template only where the value went.
    testing::WordTemplate word;
    word.body = testing::paragraph(testing::run(placeholder));
    return word.bytes();
}

// The letter's text as the fill writes `value` into a template of one placeholder.
QByteArray filledWith(const QByteArray& bytes, const QString& placeholder, const QString& value)
{
    // Runs the same TemplateFill the program uses, with a single text replacement, so the expected
    // document carries `value` exactly as the fill writes it, line breaks and tabs included. The
    // windows must hand over the stored text, not its one-line copy.
    return documentXml(platform::docx::TemplateFill::fromBytes(bytes).fill(
        { platform::docx::Replacement::text(placeholder, value) }));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed QVERIFY or QCOMPARE here marks the test failed but returns only from this helper;
    // the calling case goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void pick(QComboBox* box, int item)
{
    // setCurrentIndex alone never emits activated, which Qt sends only for a user's choice, so the
    // signal is sent by hand for windows that act on activated.
    box->setCurrentIndex(item);
    Q_EMIT box->activated(item);
}

} // namespace

// Each data row picks one window and one separator. The case inserts its rows, opens a session,
// drives the window and checks both what it shows and what it hands on.
class TestStoredTextsOneLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void shownOnOneLineUsedAsStored_data();
    void shownOnOneLineUsedAsStored();

private:
    // One case each: the box or list shows `value` on one line, and the
    // window goes on with `value.text`.
    void referralBody(const Stored& value);
    void enrolmentAddressee(const Stored& value);
    void travelCity(const Stored& value);
    void servicesClass(const Stored& value);
    void summonsTeacher(const Stored& value);
    void parentLettersClass(const Stored& value);
    void followUpClassAndSubject(const Stored& value);
    void analysisClassAndSubject(const Stored& value);
    void studentsClass(const Stored& value);
    void readyPhrase(const Stored& value);
    void templateName(const Stored& value);

    void addStudent(const QString& s_class, const QString& nationality = QString());
    void addEntry(const QString& kind, const QString& info);
    QStringList entries(const QString& kind);
    // The one document the window handed to the desktop.
    QByteArray shownDocument();
    void render(QWidget* window, const QString& suffix = {});
    // The box's list as it drops down.
    void renderList(QComboBox* box);

    // A new program folder is made for each test function. The session is created inside each
    // case, only after that case has inserted its rows.
    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    // Paths the windows asked the desktop to open, gathered by the open hook instead of being
    // opened.
    QStringList m_opened;
};

void TestStoredTextsOneLine::initTestCase()
{
    app::setupApplication(*qApp);
    // Every request is recorded and reported as a success, so the window goes on as if the
    // document had opened.
    platform::desktop::setOpenHook([this](const QString& path) {
        m_opened << path;
        return true;
    });
}

void TestStoredTextsOneLine::cleanupTestCase()
{
    // An empty function takes the recording hook away once the whole class has run.
    platform::desktop::setOpenHook({});
}

void TestStoredTextsOneLine::init()
{
    m_opened.clear();
    // Today is fixed for every case, so anything the windows take from today does not depend on
    // the day the tests run.
    calendar::setTodayForTests(QDate(2026, 2, 18)); // 1447/09/01
    m_folder = std::make_unique<testing::ProgramFolder>();
}

void TestStoredTextsOneLine::cleanup()
{
    // A case can fail before it creates a session, so windows are unloaded only when there is one;
    // the session is dropped before the folder it was opened on.
    if (m_session)
        m_session->windows().unloadAll();
    m_session.reset();
    m_folder.reset();
    calendar::setTodayForTests({});
}

void TestStoredTextsOneLine::addStudent(const QString& s_class, const QString& nationality)
{
    // Every call uses the same id, so each case holds at most one student; the nationality
    // defaults to an empty string.
    m_folder->exec(QStringLiteral("INSERT INTO student (id_nom, nam, s_class, s_section, "
                                  "nationality) VALUES (?, ?, ?, ?, ?)"),
        { kStudentId, kStudent, s_class, kSection, nationality });
}

void TestStoredTextsOneLine::addEntry(const QString& kind, const QString& info)
{
    // Reference lists, ready phrases and the like share one table and are told apart by kind_data.
    m_folder->exec(
        QStringLiteral("INSERT INTO first_data (kind_data, info) VALUES (?, ?)"), { kind, info });
}

QStringList TestStoredTextsOneLine::entries(const QString& kind)
{
    QStringList found;
    // Ordered by nom, so travelCity can compare its two entries as a list in a fixed order, the
    // stored one first.
    for (const auto& row : m_session->database()
                               .query(QStringLiteral("SELECT info FROM first_data WHERE "
                                                     "kind_data = ? ORDER BY nom"),
                                   { kind })
                               .rows)
        found << row.first().toString();
    return found;
}

QByteArray TestStoredTextsOneLine::shownDocument()
{
    // Anything but exactly one opened document yields an empty array, so a window that opened
    // none, or opened two, fails the comparison.
    if (m_opened.size() != 1)
        return {};
    return documentXml(fileBytes(m_opened.first()));
}

void TestStoredTextsOneLine::render(QWidget* window, const QString& suffix)
{
    // The file is named after the data tag with each run of other characters turned into "_":
    // "referral body, CRLF" with suffix "_list" gives "one_line_referral_body_CRLF_list".
    QVERIFY(testing::saveRender(window,
        QStringLiteral("one_line_%1%2")
            .arg(QString::fromLatin1(QTest::currentDataTag())
                     .replace(
                         QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_")),
                suffix)));
}

void TestStoredTextsOneLine::renderList(QComboBox* box)
{
    // Without a render folder the popup is never opened, so ordinary runs skip it; the popup is
    // hidden again so later clicks reach the window.
    if (testing::renderDir().isEmpty())
        return;
    box->showPopup();
    QVERIFY(QTest::qWaitForWindowExposed(box->view()->window()));
    render(box->view()->window(), QStringLiteral("_list"));
    box->hidePopup();
}

void TestStoredTextsOneLine::shownOnOneLineUsedAsStored_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("separator");
    // Eleven windows times three separators give 33 rows, each tagged "<box>, <separator name>".
    const QStringList boxes { "referral body", "enrolment addressee", "travel city",
        "student services class", "summons teacher", "parent letters class",
        "follow-up class and subject", "analysis class and subject", "students class",
        "ready phrase", "template name" };
    const QList<std::pair<const char*, QString>> separators {
        { "LF", QStringLiteral("\n") },
        { "CRLF", QStringLiteral("\r\n") },
        { "tab", QStringLiteral("\t") },
    };
    for (const QString& box : boxes) {
        for (const auto& [name, separator] : separators)
            QTest::addRow("%s, %s", qPrintable(box), name) << box << separator;
    }
}

void TestStoredTextsOneLine::shownOnOneLineUsedAsStored()
{
    QFETCH(QString, box);
    QFETCH(QString, separator);
    // Maps a data row's box to the member that drives that window.
    const QMap<QString, void (TestStoredTextsOneLine::*)(const Stored&)> cases {
        { QStringLiteral("referral body"), &TestStoredTextsOneLine::referralBody },
        { QStringLiteral("enrolment addressee"), &TestStoredTextsOneLine::enrolmentAddressee },
        { QStringLiteral("travel city"), &TestStoredTextsOneLine::travelCity },
        { QStringLiteral("student services class"), &TestStoredTextsOneLine::servicesClass },
        { QStringLiteral("summons teacher"), &TestStoredTextsOneLine::summonsTeacher },
        { QStringLiteral("parent letters class"), &TestStoredTextsOneLine::parentLettersClass },
        { QStringLiteral("follow-up class and subject"),
            &TestStoredTextsOneLine::followUpClassAndSubject },
        { QStringLiteral("analysis class and subject"),
            &TestStoredTextsOneLine::analysisClassAndSubject },
        { QStringLiteral("students class"), &TestStoredTextsOneLine::studentsClass },
        { QStringLiteral("ready phrase"), &TestStoredTextsOneLine::readyPhrase },
        { QStringLiteral("template name"), &TestStoredTextsOneLine::templateName },
    };
    // A box name missing from the map would make value() return a null member pointer, called two
    // lines further on; this check stops that case first.
    QVERIFY(cases.contains(box));
    // The same words the stored text holds, each case its own.
    const QMap<QString, std::pair<QString, QString>> words {
        { QStringLiteral("referral body"), { "مستشفى الملك", "سعود" } },
        { QStringLiteral("enrolment addressee"), { "جوازات", "القصيم" } },
        { QStringLiteral("travel city"), { "بريدة", "القصيم" } },
        { QStringLiteral("summons teacher"), { "خالد", "العتيبي" } },
        { QStringLiteral("ready phrase"), { "كثير الغياب", "دون عذر" } },
        { QStringLiteral("template name"), { "استدعاء", "ولي أمر" } },
    };
    const auto [first, second]
        = words.value(box, { QStringLiteral("الثاني"), QStringLiteral("المتوسط") });
    const Stored value = stored(first, separator, second);
    // The program's own oneLine must agree with the form this test expects before any window is
    // checked against it.
    QCOMPARE(common::oneLine(value.text), value.oneLine);
    // Any message box the window raises is caught; the check after the call fails and lists the
    // messages' texts.
    ui::MessageHook hook;
    (this->*cases.value(box))(value);
    QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.texts().join(QLatin1Char('\n'))));
}

// The referral's body: listed on one line, printed and kept as stored.
void TestStoredTextsOneLine::referralBody(const Stored& value)
{
    // The student sits in a plain class so the list has one row to check; only the body entry
    // carries the separator.
    addStudent(QStringLiteral("الثاني المتوسط"));
    addEntry(letters::kReferralBodies, value.text);
    const QByteArray letter = templateOf(QStringLiteral("%الجهة%"));
    writeFile(m_folder->file(letters::kReferralTemplate), letter);
    m_session = m_folder->session();
    auto* window = m_session->windows().show<services::StudentServicesWindow>();
    auto* bodies = part<QComboBox>(*window, "bodyNameBox");
    // One entry in, one item out: the list shows only its one-line form.
    QCOMPARE(bodies->count(), 1);
    QCOMPARE(bodies->itemText(0), value.oneLine);
    renderList(bodies);
    pick(bodies, 0);
    QCOMPARE(bodies->currentText(), value.oneLine);
    pick(part<QComboBox>(*window, "bodyTypeBox"), 0);
    part<QListWidget>(*window, "studentList")->item(0)->setCheckState(Qt::Checked);
    render(window);
    QTest::mouseClick(part<QPushButton>(*window, "referralPreviewButton"), Qt::LeftButton);
    // The letter is filled with the stored text, not with the item shown, and the reference list
    // keeps that single entry with no one-line copy added.
    QCOMPARE(shownDocument(), filledWith(letter, QStringLiteral("%الجهة%"), value.text));
    QCOMPARE(entries(letters::kReferralBodies), QStringList { value.text });
}

void TestStoredTextsOneLine::enrolmentAddressee(const Stored& value)
{
    addStudent(QStringLiteral("الثاني المتوسط"));
    addEntry(letters::kEnrolmentAddressees, value.text);
    const QByteArray letter = templateOf(QStringLiteral("%الجهة%"));
    writeFile(m_folder->file(letters::kCertificateTemplate), letter);
    m_session = m_folder->session();
    auto* window = m_session->windows().show<services::StudentServicesWindow>();
    // The certificate tab is made current before its addressee box and preview button are used.
    part<QTabWidget>(*window, "tabs")
        ->setCurrentIndex(services::StudentServicesWindow::CertificateTab);
    auto* addressees = part<QComboBox>(*window, "addresseeBox");
    QCOMPARE(addressees->count(), 1);
    QCOMPARE(addressees->itemText(0), value.oneLine);
    pick(addressees, 0);
    part<QListWidget>(*window, "studentList")->item(0)->setCheckState(Qt::Checked);
    QTest::mouseClick(part<QPushButton>(*window, "certificatePreviewButton"), Qt::LeftButton);
    // As with the referral: stored text in the letter, the entry list unchanged.
    QCOMPARE(shownDocument(), filledWith(letter, QStringLiteral("%الجهة%"), value.text));
    QCOMPARE(entries(letters::kEnrolmentAddressees), QStringList { value.text });
}

// A city typed in one box that the list shows on one line stands for the
// stored entry; the other box's city is new and kept as typed.
void TestStoredTextsOneLine::travelCity(const Stored& value)
{
    addStudent(QStringLiteral("الثاني المتوسط"), letters::kSaudiNationality);
    addEntry(letters::kTravelPlaces, value.text);
    const QByteArray letter = templateOf(QStringLiteral("%من%"));
    writeFile(m_folder->file(letters::kTicketTemplate), letter);
    m_session = m_folder->session();
    auto* window = m_session->windows().show<services::StudentServicesWindow>();
    part<QTabWidget>(*window, "tabs")->setCurrentIndex(services::StudentServicesWindow::TicketTab);
    auto* from = part<QComboBox>(*window, "fromCityBox");
    auto* to = part<QComboBox>(*window, "toCityBox");
    QCOMPARE(from->itemText(0), value.oneLine);
    QCOMPARE(to->itemText(0), value.oneLine);
    // Typing exactly what the list shows must count as the stored entry; the other box gets a city
    // not in the list.
    from->setEditText(value.oneLine);
    to->setEditText(QStringLiteral("الدمام"));
    part<QListWidget>(*window, "studentList")->item(0)->setCheckState(Qt::Checked);
    QTest::mouseClick(part<QPushButton>(*window, "ticketPreviewButton"), Qt::LeftButton);
    QCOMPARE(shownDocument(), filledWith(letter, QStringLiteral("%من%"), value.text));
    // The typed one-line city adds nothing; only the new city is appended, after the stored entry.
    QCOMPARE(
        entries(letters::kTravelPlaces), (QStringList { value.text, QStringLiteral("الدمام") }));
}

// The class box on one line; the students listed are those of the stored class.
void TestStoredTextsOneLine::servicesClass(const Stored& value)
{
    // The class itself carries the separator, so both boxes and the student query depend on it.
    addStudent(value.text);
    m_session = m_folder->session();
    auto* window = m_session->windows().show<services::StudentServicesWindow>();
    QCOMPARE(part<QComboBox>(*window, "classBox")->currentText(), value.oneLine);
    QCOMPARE(part<QComboBox>(*window, "sectionBox")->currentText(), kSection);
    auto* students = part<QListWidget>(*window, "studentList");
    // The student shows up only if the window looks up students by the stored class rather than by
    // the one-line text in the box.
    QCOMPARE(students->count(), 1);
    QCOMPARE(students->item(0)->text(), kStudent);
    render(window);
}

void TestStoredTextsOneLine::summonsTeacher(const Stored& value)
{
    addStudent(QStringLiteral("الثاني المتوسط"));
    // The teacher's name is what carries the separator here.
    m_folder->exec(
        QStringLiteral("INSERT INTO teacher (id_nom, nam) VALUES ('1', ?)"), { value.text });
    const QByteArray letter = templateOf(QStringLiteral("%المعلم%"));
    const QString letterPath = m_folder->file(QStringLiteral("summons.dotx"));
    writeFile(letterPath, letter);
    m_session = m_folder->session();
    auto* window = m_session->windows().show<parents::SummonsesWindow>();
    auto* teachers = part<QComboBox>(*window, "teacherBox");
    QCOMPARE(teachers->count(), 1);
    QCOMPARE(teachers->itemText(0), value.oneLine);
    renderList(teachers);
    pick(teachers, 0);
    QCOMPARE(teachers->currentText(), value.oneLine);
    // The template is handed to the window directly, and the letter date is set, before a student
    // is checked and the preview is asked for.
    window->receiveTemplate(QStringLiteral("استدعاء"), letterPath);
    part<QLineEdit>(*window, "letterDateBox")->setText(QStringLiteral("1447/09/05"));
    part<QListWidget>(*window, "studentList")->item(0)->setCheckState(Qt::Checked);
    render(window);
    QTest::mouseClick(part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
    // The teacher placeholder is filled with the stored name, not with the name the box shows.
    QCOMPARE(shownDocument(), filledWith(letter, QStringLiteral("%المعلم%"), value.text));
}

void TestStoredTextsOneLine::parentLettersClass(const Stored& value)
{
    // Same checks as servicesClass, in the letters-to-parents window.
    addStudent(value.text);
    m_session = m_folder->session();
    auto* window = m_session->windows().show<parents::LettersToParentsWindow>();
    QCOMPARE(part<QComboBox>(*window, "classBox")->currentText(), value.oneLine);
    QCOMPARE(part<QComboBox>(*window, "sectionBox")->currentText(), kSection);
    auto* students = part<QListWidget>(*window, "studentList");
    QCOMPARE(students->count(), 1);
    QCOMPARE(students->item(0)->text(), kStudent);
}

// The sheet finds the students of the stored class and heads them with the
// stored subject and class, as it did.
void TestStoredTextsOneLine::followUpClassAndSubject(const Stored& value)
{
    addStudent(value.text);
    // The subject starts with the class text, so it carries the separator too.
    const QString subject = value.text + QStringLiteral(" رياضيات");
    m_folder->exec(
        QStringLiteral("INSERT INTO student_results (id_nom, subject_nam) VALUES (?, ?)"),
        { kStudentId, subject });
    m_session = m_folder->session();
    auto* window = m_session->windows().show<services::FollowUpSheetsWindow>();
    // Two sections: the first and second names are picked from the boxes, with 2 and 3 cells; each
    // accept step moves the window to its next stage.
    part<QLineEdit>(*window, "sectionCountBox")->setText(QStringLiteral("2"));
    window->acceptLayout();
    testing::partAt<QComboBox>(*window, "sectionNameBoxes", 0)->setCurrentIndex(0);
    testing::partAt<QComboBox>(*window, "sectionNameBoxes", 1)->setCurrentIndex(1);
    window->acceptNames();
    testing::partAt<QLineEdit>(*window, "cellCountBoxes", 0)->setText(QStringLiteral("2"));
    testing::partAt<QLineEdit>(*window, "cellCountBoxes", 1)->setText(QStringLiteral("3"));
    window->acceptCells();
    // Class and subject boxes show one line, while the sheet still has to use the stored texts.
    QCOMPARE(part<QComboBox>(*window, "classBox")->currentText(), value.oneLine);
    QCOMPARE(part<QComboBox>(*window, "subjectBox")->currentText(), common::oneLine(subject));
    QCOMPARE(part<QComboBox>(*window, "sectionBox")->currentText(), kSection);
    render(window);
    QTest::mouseClick(part<QPushButton>(*window, "buildButton"), Qt::LeftButton);

    // The expected sheet is built by the program's own builder from the stored subject and class,
    // so any one-line copy slipping into the window's sheet shows up as a difference in its body
    // XML.
    services::FollowUpLayout layout;
    layout.sections = { { QStringLiteral("المشاركة"), 2 }, { QStringLiteral("الواجبات"), 3 } };
    layout.fontSize = 8;
    layout.subject = subject;
    layout.className = value.text;
    layout.section = kSection;
    QTemporaryDir dir;
    const QString expected = dir.filePath(QStringLiteral("sheet.docx"));
    services::buildFollowUpSheet(layout, { kStudent }).save(expected);
    QCOMPARE(shownDocument(), documentXml(fileBytes(expected)));
}

// The analyses are asked for the stored class and subjects.
void TestStoredTextsOneLine::analysisClassAndSubject(const Stored& value)
{
    addStudent(value.text);
    const QString subject = value.text + QStringLiteral(" رياضيات");
    // The results row repeats the stored class, so the analyses can find it by that class.
    m_folder->exec(QStringLiteral("INSERT INTO student_results (id_nom, subject_nam, "
                                  "subject_grade, s_class) VALUES (?, ?, ?, ?)"),
        { kStudentId, subject, QStringLiteral("ضعيف"), value.text });
    m_session = m_folder->session();
    auto* window = m_session->windows().show<analysis::AnalysisWindow>();
    auto* classes = part<QComboBox>(*window, "classBox");
    auto* subjects = part<QComboBox>(*window, "subjectBox");
    QCOMPARE(classes->currentText(), value.oneLine);
    // The section is the box's second item and the subject the second of two.
    QCOMPARE(part<QComboBox>(*window, "sectionBox")->itemText(1), kSection);
    QCOMPARE(subjects->count(), 2);
    QCOMPARE(subjects->itemText(1), common::oneLine(subject));
    render(window);

    // Asking for the subjects must pass on the stored class and subject; the table then holds the
    // one results row.
    window->showSubjects();
    QCOMPARE(window->shownSubjects().choice.s_class.toUtf8(), value.text.toUtf8());
    QCOMPARE(window->shownSubjects().choice.subjects, QStringList { subject });
    QCOMPARE(window->shownSubjects().table.rowCount(), 1);

    // After the subject is picked by its one-line item, the weak-student query must still carry
    // the stored subject.
    pick(subjects, 1);
    window->showWeakStudents();
    QCOMPARE(window->shownWeakStudents().choice.s_class.toUtf8(), value.text.toUtf8());
    QCOMPARE(
        window->shownWeakStudents().choice.subject.value_or(QString()).toUtf8(), subject.toUtf8());
}

// The grid shows the stored class's students, and an edit saves the student
// back into the class as stored.
void TestStoredTextsOneLine::studentsClass(const Stored& value)
{
    addStudent(value.text, letters::kSaudiNationality);
    m_session = m_folder->session();
    auto* window = m_session->windows().show<people::StudentsWindow>();
    QCOMPARE(part<QComboBox>(*window, "classBox")->currentText(), value.oneLine);
    QCOMPARE(part<ui::DataGrid>(*window, "rowsGrid")->model()->rowCount(), 1);
    render(window);
    // Only the name is edited; saving must write the class back as stored, not as the box shows
    // it.
    QTest::mouseClick(part<QPushButton>(*window, "editButton"), Qt::LeftButton);
    part<QLineEdit>(*window, "nam")->setText(QStringLiteral("أحمد علي القحطاني"));
    QTest::mouseClick(part<QPushButton>(*window, "saveButton"), Qt::LeftButton);
    const auto rows = m_session->database().query(
        QStringLiteral("SELECT s_class, nam FROM student WHERE id_nom = ?"), { kStudentId });
    QCOMPARE(rows.rows.size(), 1);
    // The stored class comes back unchanged, while the name holds the edit.
    QCOMPARE(rows.rows.first().at(0).toString().toUtf8(), value.text.toUtf8());
    QCOMPARE(rows.rows.first().at(1).toString(), QStringLiteral("أحمد علي القحطاني"));
}

// The picker lists the phrase on one line and hands the letter window the
// phrase as stored; the notes take it on one line, as it is listed, since
// they keep every line they hold.
void TestStoredTextsOneLine::readyPhrase(const Stored& value)
{
    addEntry(letters::kReadyPhrases, value.text);
    m_session = m_folder->session();
    auto* window = m_session->windows().show<parents::LettersToParentsWindow>();
    // The phrase button opens the picker, found again through the session's windows.
    QTest::mouseClick(part<QPushButton>(*window, "phrasesButton"), Qt::LeftButton);
    auto* picker = m_session->windows().find<parents::PhrasePicker>();
    QVERIFY(picker && picker->isVisible());
    auto* phrases = part<QListWidget>(*picker, "phrasesList");
    QCOMPARE(phrases->count(), 1);
    QCOMPARE(phrases->item(0)->text(), value.oneLine);
    phrases->item(0)->setSelected(true);
    render(picker);
    QTest::mouseClick(part<QPushButton>(*picker, "okButton"), Qt::LeftButton);
    // The notes take the phrase on one line, and the stored phrase list keeps its single entry.
    QCOMPARE(part<QPlainTextEdit>(*window, "notesBox")->toPlainText(), value.oneLine);
    QCOMPARE(entries(letters::kReadyPhrases), QStringList { value.text });
}

// The templates window lists the name on one line; the letter window shows
// the template chosen on one line and prints from its stored file.
void TestStoredTextsOneLine::templateName(const Stored& value)
{
    // The template's code names its stored file, which the letter window must point to once the
    // template is chosen.
    const QString stamp = QStringLiteral("2024-01-02-03-04-05");
    m_folder->exec(QStringLiteral("INSERT INTO forms_templates (kind_template, nam_template, "
                                  "typ_template, code_template) VALUES (?, ?, '.dotx', ?)"),
        { letters::templateKindKey(letters::TemplateKind::ParentLetter), value.text, stamp });
    m_session = m_folder->session();
    auto* window = m_session->windows().show<parents::LettersToParentsWindow>();
    // The template button opens the templates window, which lists the stored name on one line.
    QTest::mouseClick(part<QPushButton>(*window, "templateButton"), Qt::LeftButton);
    auto* templates = m_session->windows().find<letters::TemplatesWindow>();
    QVERIFY(templates && templates->isVisible());
    auto* list = part<QListWidget>(*templates, "templatesList");
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), value.oneLine);
    render(templates);
    QTest::mouseClick(part<QPushButton>(*templates, "chooseButton"), Qt::LeftButton);
    // The chosen name shows on one line, while the path is built from the code: the data folder,
    // then the code with the ".dotx" type.
    QCOMPARE(part<QLineEdit>(*window, "templateNameBox")->text(), value.oneLine);
    QCOMPARE(
        window->templatePath(), m_folder->file(QStringLiteral("data_folder/") + stamp + ".dotx"));
}

// Creates the application object and runs every slot of the class.
QTEST_MAIN(TestStoredTextsOneLine)
#include "tst_stored_texts_one_line.moc"
