// Every place that hands a file to the desktop (a report, a letter's
// preview, a stored template's preview, the school's logo) tells the user
// when no program opened it: what is missing, and where the file is.

#include "core/app/school_logo.h"
#include "core/calendar/hijri_calendar.h"
#include "core/letters/template_store.h"
#include "core/platform/desktop/desktop.h"
#include "core/platform/docx/document.h"
#include "gui/letters/templates_window.h"
#include "gui/reports/report_export.h"
#include "gui/services/student_services_window.h"
#include "gui/settings/logo_settings_window.h"
#include "gui/ui/message.h"
#include "support/find_part.h"
#include "support/program_folder.h"
#include "support/word_template.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// The four places that hand a file to the desktop; each data row names one, and open() drives the
// window or call behind it up to that hand-off.
enum class OpenPath
{
    Report,
    LetterPreview,
    TemplatePreview,
    Logo
};

// The name the stored template is added under in the TemplatePreview path.
const QString kNotices = QStringLiteral("إشعار تأخر");

// An empty window whose constructor takes a session and ignores it, so that the registry can add
// and show it as the opener passed to TemplatesWindow::openFor.
class OpenerWindow : public QWidget
{
public:
    explicit OpenerWindow(db::Session&) { }
};

} // namespace

class TestOpenFailures : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void failingHandlerIsTold_data();
    void failingHandlerIsTold();

private:
    void open(OpenPath path);

    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    QTemporaryDir m_files;
    // Each path given to the desktop hook, in order; the test expects exactly one per row.
    QStringList m_handed;
};

// Each row gets a new program folder and a logged-in session, so no student, template or logo is
// left over from an earlier row.
void TestOpenFailures::init()
{
    m_folder = std::make_unique<testing::ProgramFolder>();
    m_session = m_folder->session();
    QVERIFY(m_session->isLoggedIn());
    // Cleared before the hook is set, so the count checked later holds only this row's hand-offs.
    m_handed.clear();
    // The desktop has no program for any file.
    platform::desktop::setOpenHook([this](const QString& path) {
        m_handed << path;
        // Returning false is how each place learns that no program opened the file.
        return false;
    });
}

// Undoes the hook and the fixed date, then releases in the reverse order of init: windows, then
// the session, then the folder.
void TestOpenFailures::cleanup()
{
    platform::desktop::setOpenHook({});
    calendar::setTodayForTests({});
    m_session->windows().unloadAll();
    m_session.reset();
    m_folder.reset();
}

// A failed QVERIFY here returns only from open(), so failingHandlerIsTold checks
// QTest::currentTestFailed() after calling it.
void TestOpenFailures::open(OpenPath path)
{
    ui::WindowRegistry& windows = m_session->windows();
    switch (path) {
    case OpenPath::Report: {
        platform::docx::Document document;
        document.addParagraph(QStringLiteral("تقرير الطلاب الضعاف"));
        // With the hook refusing, showReport must return false.
        QVERIFY(!reports::showReport(document, QStringLiteral("تقرير")));
        break;
    }
    case OpenPath::LetterPreview: {
        // A fixed today for the letter path, so the letter is not dated by the real clock.
        calendar::setTodayForTests(QDate(2026, 2, 18));
        QVERIFY(QFile::copy(QStringLiteral(FIXED_TEMPLATES_DIR "/taareef.dotx"),
            m_folder->file(QStringLiteral("taareef.dotx"))));
        QVERIFY(QFile::copy(
            QStringLiteral(TEST_FIXTURES "/logo-96x48.gif"), app::logoPath(*m_session)));
        // The one student in the class picked below, which is why the list must then hold exactly
        // one row.
        m_session->database().exec(QStringLiteral("INSERT INTO student (id_nom, nam, nationality, "
                                                  "s_class, s_section) VALUES ('1001', 'بدر علي', "
                                                  "'السعودية', 'الثاني المتوسط', 'أ')"));
        auto* window = windows.show<services::StudentServicesWindow>();
        QVERIFY(window);
        const int classRow = testing::part<QComboBox>(*window, "classBox")
                                 ->findText(QStringLiteral("الثاني المتوسط"));
        QVERIFY(classRow >= 0);
        testing::part<QComboBox>(*window, "classBox")->setCurrentIndex(classRow);
        // setCurrentIndex does not emit activated, which a user's pick does; emitting it makes the
        // window load the class as after a real pick.
        emit testing::part<QComboBox>(*window, "classBox")->activated(classRow);
        testing::part<QTabWidget>(*window, "tabs")
            ->setCurrentIndex(services::StudentServicesWindow::CertificateTab);
        testing::part<QComboBox>(*window, "addresseeBox")
            ->setEditText(QStringLiteral("جوازات القصيم"));
        QCOMPARE(testing::part<QListWidget>(*window, "studentList")->count(), 1);
        testing::part<QListWidget>(*window, "studentList")->item(0)->setCheckState(Qt::Checked);
        testing::part<QLineEdit>(*window, "certificateDateBox")
            ->setText(QStringLiteral("1447/09/05"));
        QTest::mouseClick(
            testing::part<QPushButton>(*window, "certificatePreviewButton"), Qt::LeftButton);
        break;
    }
    case OpenPath::TemplatePreview: {
        testing::WordTemplate word;
        word.body = testing::paragraph(testing::run(QStringLiteral("نص النموذج %الاسم%")));
        // Stored as a template under kNotices, from a file in m_files.
        letters::TemplateStore(*m_session)
            .add(kNotices, word.save(m_files.path(), QStringLiteral("إشعار.dotx")));
        // OpenerWindow is added to the registry before the registry is asked to show it.
        windows.add<OpenerWindow>();
        auto* opener = windows.show<OpenerWindow>();
        auto* window = letters::TemplatesWindow::openFor(
            windows, opener, letters::TemplateKind::Notice, [](const letters::ChosenTemplate&) {});
        QVERIFY(window);
        QTest::mouseClick(testing::part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
        break;
    }
    case OpenPath::Logo: {
        QVERIFY(QFile::copy(
            QStringLiteral(TEST_FIXTURES "/logo-96x48.gif"), app::logoPath(*m_session)));
        auto* window = windows.show<settings::LogoSettingsWindow>();
        QVERIFY(window);
        window->openLogo();
        break;
    }
    }
}

// Each row pairs a place with the text naming what to install: the three Word documents share one
// text, and the logo asks for an image viewer.
void TestOpenFailures::failingHandlerIsTold_data()
{
    QTest::addColumn<OpenPath>("path");
    QTest::addColumn<QString>("missing");
    const QString wordProcessor = QStringLiteral("ثبّت برنامج LibreOffice Writer");
    QTest::newRow("report") << OpenPath::Report << wordProcessor;
    QTest::newRow("letter preview") << OpenPath::LetterPreview << wordProcessor;
    QTest::newRow("template preview") << OpenPath::TemplatePreview << wordProcessor;
    QTest::newRow("logo") << OpenPath::Logo << QStringLiteral("ثبّت برنامجاً لعرض الصور");
}

void TestOpenFailures::failingHandlerIsTold()
{
    QFETCH(OpenPath, path);
    QFETCH(QString, missing);
    ui::MessageHook hook;
    open(path);
    if (QTest::currentTestFailed())
        return;
    // On failure, the messages that were shown are printed instead.
    QVERIFY2(m_handed.size() == 1, qPrintable(hook.texts().join(QLatin1Char('\n'))));
    QCOMPARE(hook.texts().size(), 1);
    const QString message = hook.texts().first();
    QVERIFY2(message.contains(missing), qPrintable(message));
    // The file handed over is kept, and the message says where.
    QVERIFY2(
        message.contains(QChar(0x2066) + m_handed.first() + QChar(0x2069)), qPrintable(message));
    // The handed file still exists after the failed open.
    QVERIFY(QFileInfo(m_handed.first()).isFile());
    // The message is a plain notice with an OK button.
    QCOMPARE(hook.shown().first().style, ui::MsgStyle::Ok);
}

QTEST_MAIN(TestOpenFailures)
#include "tst_open_failures.moc"
