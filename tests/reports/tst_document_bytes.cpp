// Every kind of report and letter the program makes keeps its bytes. Each
// document is made on a small fixed school the way a user makes it (the
// analysis windows' export and hand-off buttons, the letter windows' preview
// buttons, the follow-up sheet wizard), caught where the program would open
// it, and the SHA-256 of its file is compared with the line of its name in
// tests/fixtures/document_bytes.sha256 ("<hash>  <name>", one per document).
//
// On a mismatch the test fails naming the document and, when RENDER_DIR names
// a folder, writes the document made now there under that name, to compare
// with one made by the code before the change.
//
// VARDELIO_WRITE_DOCUMENT_HASHES=1 makes the test (re)write the list from the
// documents the current code makes instead of comparing: the list is only
// ever written this way, never by hand.
//
// What could make a document differ from one run to the next is pinned:
// today's date, every settings value a document reads, the names, grades and
// choices, the logo and the letter templates. The chart reports are compared
// whole, their pictures included: the chart is drawn to the same bytes on
// every run. Pictures are drawn with the fonts and the Qt of the packages the
// build names; another font set gives other charts and so other hashes.
// No office suite and no print server is started: documents are only shown,
// and the show is caught.

#include "analysis/primary_school.h"
#include "analysis/school.h"
#include "core/calendar/hijri_calendar.h"
#include "core/letters/template_kind.h"
#include "core/letters/template_store.h"
#include "core/platform/desktop/desktop.h"
#include "core/platform/docx/zip_package.h"
#include "gui/app/application.h"
#include "gui/letters/student_letters_window.h"
#include "gui/letters/templates_window.h"
#include "gui/parents/parent_letters_window.h"
#include "gui/services/follow_up_sheets_window.h"
#include "gui/services/student_services_window.h"
#include "gui/ui/message.h"
#include "support/file_kind.h"
#include "support/find_part.h"
#include "support/program_folder.h"
#include "support/render_dir.h"
#include "support/word_template.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <algorithm>
#include <functional>

using testing::part;

namespace {

const QString kHashList = QStringLiteral(TEST_FIXTURES "/document_bytes.sha256");

bool writingHashes()
{
    return qEnvironmentVariable("VARDELIO_WRITE_DOCUMENT_HASHES") == QLatin1String("1");
}

// ---- Reaching the windows' controls ---------------------------------------
// Every control is found by its object name, and only here: no window's
// public members are read, so the windows may keep their controls to
// themselves.

bool click(QObject& window, const char* button)
{
    auto* b = part<QAbstractButton>(window, button);
    if (!b || !b->isEnabled())
        return false;
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

bool clickTab(QObject& window, const char* tabBar, int index)
{
    auto* bar = part<QTabBar>(window, tabBar);
    if (!bar || index >= bar->count())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    return bar->currentIndex() == index;
}

// Picks the item as a user does: the box's activated() follows.
bool pick(QObject& window, const char* box, const QString& item)
{
    auto* b = part<QComboBox>(window, box);
    const int index = b ? b->findText(item) : -1;
    if (index < 0)
        return false;
    b->setCurrentIndex(index);
    emit b->activated(index);
    return true;
}

bool typeInto(QObject& window, const char* box, const QString& text)
{
    QWidget* w = part<QWidget>(window, box);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        combo->setEditText(text);
        return combo->currentText() == text;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->setPlainText(text);
        return true;
    }
    return false;
}

bool tickNamed(QObject& window, const char* list, const QString& name)
{
    auto* l = part<QListWidget>(window, list);
    if (!l)
        return false;
    const QList<QListWidgetItem*> items = l->findItems(name, Qt::MatchExactly);
    if (items.size() != 1)
        return false;
    items.first()->setCheckState(Qt::Checked);
    return true;
}

bool showTab(QObject& window, const char* tabs, int index)
{
    auto* t = part<QTabWidget>(window, tabs);
    if (!t)
        return false;
    t->setCurrentIndex(index);
    return t->currentIndex() == index;
}

// ---- The schools ----------------------------------------------------------

// Every settings value a report or a letter reads, so that no change of the
// delivered values reaches the documents.
void pinSettings(const testing::ProgramFolder& folder, const QString& stage)
{
    folder.exec(QStringLiteral(
                    "UPDATE optionform SET manejar_nam = ?, manejar_manseb = ?, morshed_nam = ?, "
                    "morshed_manseb = ?, school_year = ?, fatra = ?, manteka = ?, boy_girl = ?, "
                    "marhala = ?, shear_hig = 48, shear_wid = 96, mozaf_s = 11, mozaf_k = ?, "
                    "show_e = ?, sins = 1"),
        { QStringLiteral("سالم الحربي"), QStringLiteral("مدير المدرسة"),
            QStringLiteral("فهد القحطاني"), QStringLiteral("الموجه الطلابي"),
            QStringLiteral("1446 هـ"), QStringLiteral("الفترة الأولى"), QStringLiteral("القصيم"),
            QStringLiteral("بنين"), stage, QStringLiteral("Amiri"), QStringLiteral("لا") });
    const QStringList arabic { QStringLiteral("المملكة العربية السعودية"),
        QStringLiteral("وزارة التعليم"), QStringLiteral("الإدارة العامة للتعليم بالقصيم"),
        QStringLiteral("مدرسة الأمل"), QStringLiteral("شؤون الطلاب") };
    const QStringList english { QStringLiteral("Kingdom of Saudi Arabia"),
        QStringLiteral("Ministry of Education"), QStringLiteral("Qassim Education"),
        QStringLiteral("Al-Amal School"), QStringLiteral("Student Affairs") };
    for (int i = 1; i <= 5; ++i)
        folder.exec(QStringLiteral("UPDATE optionform SET a_%1 = ?, sa_%1 = ?, ka_%1 = ?, "
                                   "e_%1 = ?, se_%1 = ?, ke_%1 = ?")
                        .arg(i),
            { arabic.at(i - 1), i == 1 ? 14 : 12, QStringLiteral("Amiri"), english.at(i - 1), 10,
                QStringLiteral("Liberation Serif") });
}

// A fixed letter with its parts packed in name order at one fixed time, so
// that a letter's bytes depend on the template's parts and the fill alone.
bool copyFixedTemplate(const QString& name, const QString& folder)
{
    QFile built(QDir(QStringLiteral(FIXED_TEMPLATES_DIR)).filePath(name));
    if (!built.open(QIODevice::ReadOnly))
        return false;
    const auto package = platform::docx::ZipPackage::read(built.readAll());
    if (!package)
        return false;
    QList<platform::docx::ZipPackage::Entry> entries = package->entries();
    std::sort(entries.begin(), entries.end(),
        [](const auto& a, const auto& b) { return a.name < b.name; });
    platform::docx::ZipWriter zip;
    for (const auto& entry : entries) {
        const std::optional<QByteArray> content = package->content(entry);
        if (!content)
            return false;
        zip.addStored(entry.name, *content);
    }
    QFile copy(QDir(folder).filePath(name));
    return copy.open(QIODevice::WriteOnly) && copy.write(zip.finish()) >= 0;
}

// A letter of the analyses' hand-offs: the logo in the header, every value
// either letter fills, the school's values in a table.
QString studentLetterTemplate(const QString& folder)
{
    testing::WordTemplate word;
    word.header = testing::paragraph(testing::run(QStringLiteral("%الشعار%")));
    QString body;
    for (const char* line : { "الطالب: %الاسم% الصف: %الصف% الفصل: %الفصل%",
             "العام: %العام% الفترة: %الفترة% التاريخ: %التاريخ%", "المواد: %مواد الضعف%",
             "الترتيب: %الترتيب على الصف% / %الترتيب على الفصل% التقدير: %التقدير العام%",
             "%الوزارة% - %الإدارة العامة% - %المدرسة% - %القسم%",
             "%ministry% %GD% %sector% %management%" })
        body += testing::paragraph(testing::run(QString::fromUtf8(line)));
    word.body
        = body + testing::cellTable({ "%المدير%", "%مسمى المدير%", "%المرشد%", "%مسمى المرشد%" });
    return word.save(folder, QStringLiteral("student-letter.dotx"));
}

// A letter to parents or a summons: every value either fills.
QString parentLetterTemplate(const QString& folder)
{
    testing::WordTemplate word;
    word.header = testing::paragraph(testing::run(QStringLiteral("%الشعار%")));
    QString body;
    for (const char* line : { "المكرم ولي أمر الطالب: %الاسم% (%الهوية%)",
             "الصف: %الصف% / %الفصل%   التاريخ: %التاريخ%   العام: %العام%",
             "الهوية: %تاريخها% %مصدرها% الميلاد: %تاريخ الميلاد% %الجنسية% %المنطقة% "
             "%المدينة%",
             "نأمل حضوركم يوم %يوم الحضور% %تاريخ الحضور% لمقابلة %المعلم%", "%نص%" })
        body += testing::paragraph(testing::run(QString::fromUtf8(line)));
    word.body = body + testing::cellTable({ "%المدير%", "%مسمى المدير%", "%المدرسة%" });
    return word.save(folder, QStringLiteral("parent-letter.dotx"));
}

} // namespace

class TestDocumentBytes : public QObject
{
    Q_OBJECT

    using Make = void (TestDocumentBytes::*)();
    struct Kind
    {
        const char* name; // the document's name in the list
        Make make;
    };
    static const std::vector<Kind>& kinds();

    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    QStringList m_opened;
    QHash<QString, QByteArray> m_kept; // hash by name, from the list
    QHash<QString, QByteArray> m_made; // hash by name, this run

    // ---- Schools ----
    // Each school's database is built once; each document is made in a
    // program folder of its own holding a copy of it, so no document depends
    // on what was made before it.

    std::unique_ptr<testing::ProgramFolder> m_intermediate;
    std::unique_ptr<testing::ProgramFolder> m_primary;

    // The intermediate school of the analysis tests; one of its students also
    // carries what the parents' letters and the student services print, and
    // a teacher is there to be met.
    static void buildIntermediateSchool(const testing::ProgramFolder& folder)
    {
        testing::buildSchool(folder);
        pinSettings(folder, QStringLiteral("متوسط"));
        folder.exec(
            QStringLiteral("UPDATE student SET nam1 = ?, nam2 = ?, nam3 = ?, nam4 = ?, "
                           "nationality = ?, id_dat = ?, id_from = ?, dat_melad = ?, manteka = ?, "
                           "madena = ? WHERE id_nom = '1002'"),
            { QStringLiteral("بدر"), QStringLiteral("سالم"), QStringLiteral("محمد"),
                QStringLiteral("العتيبي"), QStringLiteral("السعودية"), QStringLiteral("1440/01/01"),
                QStringLiteral("أحوال بريدة"), QStringLiteral("1434/02/02"),
                QStringLiteral("القصيم"), QStringLiteral("بريدة") });
        folder.exec(
            QStringLiteral("INSERT INTO teacher (id_nom, nam) VALUES ('1', 'خالد العتيبي')"));
    }

    static void buildPrimarySchool(const testing::ProgramFolder& folder)
    {
        testing::primary::buildSchool(folder);
        pinSettings(folder, QStringLiteral("ابتدائي"));
    }

    // A program folder over a copy of the school's database, with the logo
    // and the fixed letters, and a session logged in over it.
    void openSchool(const testing::ProgramFolder& school)
    {
        m_folder = std::make_unique<testing::ProgramFolder>(false);
        QVERIFY(QFile::copy(school.databasePath(), m_folder->databasePath()));
        QVERIFY(QFile::copy(QStringLiteral(TEST_FIXTURES "/logo-96x48.gif"),
            m_folder->file(QStringLiteral("data_folder/shear.gif"))));
        for (const char* name : { "taareef.dotx", "tahweel.dotx", "Ticket.dotx" })
            QVERIFY2(copyFixedTemplate(QString::fromLatin1(name), m_folder->path()), name);
        m_session = m_folder->session();
        QVERIFY(m_session->isLoggedIn());
    }
    void intermediateSchool() { openSchool(*m_intermediate); }
    void primarySchool() { openSchool(*m_primary); }

    // The template a letter window is to use, stored as the templates
    // window's add command stores it.
    void storeTemplate(letters::TemplateKind kind, const QString& file)
    {
        QVERIFY(!file.isEmpty());
        letters::TemplateStore store(*m_session);
        store.add(letters::templateKindKey(kind), file, QDateTime(QDate(2025, 1, 1), QTime(8, 0)));
    }

    // The letter window's template button, then the templates window's
    // choice of the newest template, which it selects when it opens.
    void chooseTemplate(QWidget& lettersWindow)
    {
        QVERIFY(click(lettersWindow, "templateButton"));
        auto* templates = m_session->windows().find<letters::TemplatesWindow>();
        QVERIFY(templates && templates->isVisible());
        QVERIFY(click(*templates, "chooseButton"));
        QVERIFY(lettersWindow.isEnabled());
    }

    // ---- The analysis windows ----

    analysis::AnalysisWindow* analysisWindow()
    {
        intermediateSchool();
        return QTest::currentTestFailed() ? nullptr : testing::showAnalysisWindow(*m_session);
    }
    analysis::PrimaryAnalysisWindow* primaryWindow()
    {
        primarySchool();
        return QTest::currentTestFailed() ? nullptr
                                          : testing::primary::showPrimaryWindow(*m_session);
    }

    using Choice = std::function<bool(QWidget& form)>;

    // On an analysis tab: the choice made before the analysis (when there is
    // one), the analysis, then one of the tab's commands.
    void onTab(QWidget* form, int tab, const Choice& choose, const char* show, const char* command)
    {
        QVERIFY(form);
        QVERIFY(clickTab(*form, "analysisTabs", tab));
        if (choose)
            QVERIFY(choose(*form));
        QVERIFY(click(*form, show));
        QVERIFY(click(*form, command));
    }

    // The first tab: weak students (students by level in a primary school).
    void weakTab(QWidget* form, const QString& subject, const char* command)
    {
        onTab(
            form, 0, [&](QWidget& w) { return pick(w, "subjectBox", subject); }, "showWeakButton",
            command);
    }
    // The second tab: the subjects, counted per grade or level or aggregated.
    void subjectsTab(QWidget* form, bool aggregate, const char* command)
    {
        onTab(
            form, 1,
            [&](QWidget& w) { return click(w, aggregate ? "aggregateButton" : "perGradeButton"); },
            "showSubjectsButton", command);
    }

    void weakStudentsOneSubject()
    {
        weakTab(analysisWindow(), testing::kMaths, "exportWeakButton");
    }
    void weakStudentsAllSubjects()
    {
        weakTab(analysisWindow(), QStringLiteral("الكل"), "exportWeakButton");
    }
    void weakStudentsDraft()
    {
        weakTab(analysisWindow(), QStringLiteral("الكل"), "exportWeakDraftButton");
    }
    void subjectsPerGrade() { subjectsTab(analysisWindow(), false, "exportSubjectsButton"); }
    void subjectsAggregate() { subjectsTab(analysisWindow(), true, "exportSubjectsButton"); }
    void subjectsChart() { subjectsTab(analysisWindow(), false, "exportChartButton"); }
    void ranking() { onTab(analysisWindow(), 2, {}, "showRankingButton", "exportRankingButton"); }

    void studentsByLevelOneSubject()
    {
        weakTab(primaryWindow(), testing::primary::kMaths, "exportWeakButton");
    }
    void studentsByLevelAllSubjects()
    {
        weakTab(primaryWindow(), QStringLiteral("الكل"), "exportWeakButton");
    }
    void studentsByLevelDraft()
    {
        weakTab(primaryWindow(), QStringLiteral("الكل"), "exportWeakDraftButton");
    }
    void primarySubjectsPerLevel() { subjectsTab(primaryWindow(), false, "exportSubjectsButton"); }
    void primarySubjectsAggregate() { subjectsTab(primaryWindow(), true, "exportSubjectsButton"); }
    void primarySubjectsChart() { subjectsTab(primaryWindow(), false, "exportChartButton"); }
    void outstandingStudents()
    {
        onTab(primaryWindow(), 2, {}, "showOutstandingButton", "exportOutstandingButton");
    }

    // The letters of a hand-off: the analysis handed over, one listed
    // student ticked, a date, the template chosen, the preview.
    template <class LettersWindow>
    void previewHandedOver(QWidget* form, int tab, const char* show, const char* handOver,
        letters::TemplateKind kind, const QString& student)
    {
        onTab(form, tab, {}, show, handOver);
        if (QTest::currentTestFailed())
            return;
        auto* window = m_session->windows().find<LettersWindow>();
        QVERIFY(window && window->isVisible());
        storeTemplate(kind, studentLetterTemplate(m_folder->path()));
        chooseTemplate(*window);
        QVERIFY2(tickNamed(*window, "studentList", student), qPrintable(student));
        QVERIFY(typeInto(*window, "letterDateBox", QStringLiteral("1447/09/05")));
        QVERIFY(click(*window, "previewButton"));
    }
    void noticeIntermediate()
    {
        previewHandedOver<letters::NoticesWindow>(analysisWindow(), 0, "showWeakButton",
            "parentNoticeButton", letters::TemplateKind::Notice, QStringLiteral("سعد ناصر"));
    }
    void thanksIntermediate()
    {
        previewHandedOver<letters::ThanksLettersWindow>(analysisWindow(), 2, "showRankingButton",
            "thanksLettersButton", letters::TemplateKind::Thanks, QStringLiteral("بدر سالم"));
    }
    void noticePrimary()
    {
        previewHandedOver<letters::NoticesWindow>(primaryWindow(), 0, "showWeakButton",
            "parentNoticeButton", letters::TemplateKind::Notice, QStringLiteral("بدر سالم"));
    }
    void thanksPrimary()
    {
        previewHandedOver<letters::ThanksLettersWindow>(primaryWindow(), 2, "showOutstandingButton",
            "thanksLettersButton", letters::TemplateKind::Thanks, QStringLiteral("حسن علي"));
    }

    // ---- The follow-up sheet ----

    void followUpSheet()
    {
        intermediateSchool();
        QVERIFY(!QTest::currentTestFailed());
        auto* wizard = m_session->windows().show<services::FollowUpSheetsWindow>();
        QVERIFY(wizard);
        QVERIFY(typeInto(*wizard, "sectionCountBox", QStringLiteral("2")));
        QVERIFY(click(*wizard, "layoutNextButton"));
        QVERIFY(typeInto(*wizard, "sectionNameBoxes_0", QStringLiteral("الواجبات")));
        QVERIFY(typeInto(*wizard, "sectionNameBoxes_1", QStringLiteral("الغياب")));
        QVERIFY(click(*wizard, "namesNextButton"));
        QVERIFY(typeInto(*wizard, "cellCountBoxes_0", QStringLiteral("4")));
        QVERIFY(typeInto(*wizard, "cellCountBoxes_1", QStringLiteral("2")));
        QVERIFY(click(*wizard, "cellsNextButton"));
        QVERIFY(pick(*wizard, "subjectBox", testing::kMaths));
        QVERIFY(pick(*wizard, "classBox", testing::kClass));
        QVERIFY(pick(*wizard, "sectionBox", QStringLiteral("أ")));
        QVERIFY(click(*wizard, "buildButton"));
    }

    // ---- Letters to parents and summonses ----

    template <class Window> Window* parentLetters(letters::TemplateKind kind)
    {
        intermediateSchool();
        if (QTest::currentTestFailed())
            return nullptr;
        auto* window = m_session->windows().show<Window>();
        if (!window)
            return nullptr;
        storeTemplate(kind, parentLetterTemplate(m_folder->path()));
        chooseTemplate(*window);
        const bool ready = pick(*window, "classBox", testing::kClass)
            && pick(*window, "sectionBox", QStringLiteral("أ"))
            && tickNamed(*window, "studentList", QStringLiteral("بدر سالم"))
            && typeInto(*window, "letterDateBox", QStringLiteral("1447/09/05"))
            && typeInto(*window, "notesBox", QStringLiteral("كثير الغياب\nلا يحضر الكتب المدرسية"));
        return ready && !QTest::currentTestFailed() ? window : nullptr;
    }
    void letterToParents()
    {
        auto* window
            = parentLetters<parents::LettersToParentsWindow>(letters::TemplateKind::ParentLetter);
        QVERIFY(window);
        QVERIFY(click(*window, "previewButton"));
    }
    void summons()
    {
        auto* window = parentLetters<parents::SummonsesWindow>(letters::TemplateKind::Summons);
        QVERIFY(window);
        QVERIFY(typeInto(*window, "attendanceDateBox", QStringLiteral("1447/09/10")));
        QVERIFY(pick(*window, "attendanceDayBox", QStringLiteral("الاثنين")));
        QVERIFY(pick(*window, "teacherBox", QStringLiteral("خالد العتيبي")));
        QVERIFY(click(*window, "previewButton"));
    }

    // ---- The student services, on the fixed letters ----

    services::StudentServicesWindow* servicesWindow(int tab)
    {
        intermediateSchool();
        if (QTest::currentTestFailed())
            return nullptr;
        auto* window = m_session->windows().show<services::StudentServicesWindow>();
        const bool ready = window && pick(*window, "classBox", testing::kClass)
            && pick(*window, "sectionBox", QStringLiteral("أ")) && showTab(*window, "tabs", tab)
            && tickNamed(*window, "studentList", QStringLiteral("بدر سالم"));
        return ready ? window : nullptr;
    }
    void certificate()
    {
        auto* window = servicesWindow(services::StudentServicesWindow::CertificateTab);
        QVERIFY(window);
        QVERIFY(typeInto(*window, "addresseeBox", QStringLiteral("جوازات القصيم")));
        QVERIFY(click(*window, "certificatePreviewButton"));
    }
    void referral()
    {
        auto* window = servicesWindow(services::StudentServicesWindow::ReferralTab);
        QVERIFY(window);
        QVERIFY(pick(*window, "bodyTypeBox", QStringLiteral("مستشفى")));
        QVERIFY(typeInto(*window, "bodyNameBox", QStringLiteral("مستشفى الملك سعود")));
        QVERIFY(click(*window, "referralPreviewButton"));
    }
    void reducedFare()
    {
        auto* window = servicesWindow(services::StudentServicesWindow::TicketTab);
        QVERIFY(window);
        QVERIFY(typeInto(*window, "fromCityBox", QStringLiteral("بريدة")));
        QVERIFY(typeInto(*window, "toCityBox", QStringLiteral("الدمام")));
        QVERIFY(click(*window, "ticketPreviewButton"));
    }

    static QByteArray sha256(const QByteArray& bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }

private slots:
    void initTestCase()
    {
        app::setupApplication(*qApp);
        calendar::setTodayForTests(QDate(2026, 2, 18)); // 1447/09/01
        platform::desktop::setOpenHook([this](const QString& path) {
            m_opened << path;
            return true;
        });
        m_intermediate = std::make_unique<testing::ProgramFolder>();
        buildIntermediateSchool(*m_intermediate);
        m_primary = std::make_unique<testing::ProgramFolder>();
        buildPrimarySchool(*m_primary);
        if (writingHashes())
            return;
        QFile list(kHashList);
        QVERIFY2(list.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(kHashList));
        while (!list.atEnd()) {
            const QByteArray line = list.readLine().trimmed();
            const qsizetype gap = line.indexOf("  ");
            QVERIFY2(gap == 64, line.constData());
            m_kept.insert(QString::fromUtf8(line.mid(gap + 2)), line.left(gap));
        }
    }
    void cleanupTestCase()
    {
        platform::desktop::setOpenHook({});
        calendar::setTodayForTests({});
        m_intermediate.reset();
        m_primary.reset();
        if (!writingHashes())
            return;
        // Written whole or not at all: a list missing a document would pass
        // that document unchecked.
        QByteArray lines;
        for (const Kind& kind : kinds()) {
            const QString name = QString::fromLatin1(kind.name);
            QVERIFY2(m_made.contains(name), qPrintable(name + QStringLiteral(" was not made")));
            lines += m_made.value(name) + "  " + kind.name + '\n';
        }
        QFile list(kHashList);
        QVERIFY2(list.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(kHashList));
        QCOMPARE(list.write(lines), lines.size());
    }
    void init() { m_opened.clear(); }
    void cleanup()
    {
        if (m_session)
            m_session->windows().unloadAll();
        m_session.reset();
        m_folder.reset();
    }

    void theListNamesEachDocumentOnce()
    {
        if (writingHashes())
            QSKIP("the list is being written");
        QStringList made;
        for (const Kind& kind : kinds())
            made << QString::fromLatin1(kind.name);
        QStringList kept = m_kept.keys();
        made.sort();
        kept.sort();
        QCOMPARE(kept, made);
    }

    void documentKeepsItsBytes_data()
    {
        QTest::addColumn<QString>("name");
        for (const Kind& kind : kinds())
            QTest::newRow(kind.name) << QString::fromLatin1(kind.name);
    }
    void documentKeepsItsBytes()
    {
        QFETCH(QString, name);
        const auto kind = std::find_if(kinds().begin(), kinds().end(),
            [&](const Kind& k) { return name == QLatin1String(k.name); });
        QVERIFY(kind != kinds().end());
        {
            ui::MessageHook hook;
            (this->*kind->make)();
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.texts().join(QLatin1Char('\n'))));
        }
        QCOMPARE(m_opened.size(), 1);
        QFile file(m_opened.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A desktop that reads the kind of a file from its content must know
        // every document the program shows for a Word document.
        QCOMPARE(testing::fileKindOf(bytes), testing::kWordDocumentKind);
        const QByteArray hash = sha256(bytes);
        if (writingHashes()) {
            m_made.insert(name, hash);
            return;
        }
        QVERIFY2(m_kept.contains(name),
            qPrintable(name
                + QStringLiteral(" has no line in the list: write it with "
                                 "VARDELIO_WRITE_DOCUMENT_HASHES=1")));
        if (hash == m_kept.value(name))
            return;
        QString saved;
        if (const QString dir = testing::renderDir(); !dir.isEmpty()) {
            QFile copy(QDir(dir).filePath(name));
            if (copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size())
                saved = QStringLiteral(" (written to %1)").arg(copy.fileName());
        }
        QFAIL(qPrintable(QStringLiteral("%1 is no longer the same document: SHA-256 %2, the list "
                                        "keeps %3%4")
                             .arg(name, QString::fromLatin1(hash),
                                 QString::fromLatin1(m_kept.value(name)), saved)));
    }
};

const std::vector<TestDocumentBytes::Kind>& TestDocumentBytes::kinds()
{
    using T = TestDocumentBytes;
    static const std::vector<Kind> all {
        { "weak-students-one-subject.dotx", &T::weakStudentsOneSubject },
        { "weak-students-all-subjects.dotx", &T::weakStudentsAllSubjects },
        { "weak-students-draft.dotx", &T::weakStudentsDraft },
        { "subjects-per-grade.dotx", &T::subjectsPerGrade },
        { "subjects-aggregate.dotx", &T::subjectsAggregate },
        { "subjects-chart.dotx", &T::subjectsChart },
        { "ranking.dotx", &T::ranking },
        { "notice-of-delay-intermediate.dotx", &T::noticeIntermediate },
        { "thanks-letter-intermediate.dotx", &T::thanksIntermediate },
        { "students-by-level-one-subject.dotx", &T::studentsByLevelOneSubject },
        { "students-by-level-all-subjects.dotx", &T::studentsByLevelAllSubjects },
        { "students-by-level-draft.dotx", &T::studentsByLevelDraft },
        { "primary-subjects-per-level.dotx", &T::primarySubjectsPerLevel },
        { "primary-subjects-aggregate.dotx", &T::primarySubjectsAggregate },
        { "primary-subjects-chart.dotx", &T::primarySubjectsChart },
        { "outstanding-students.dotx", &T::outstandingStudents },
        { "notice-of-delay-primary.dotx", &T::noticePrimary },
        { "thanks-letter-primary.dotx", &T::thanksPrimary },
        { "follow-up-sheet.dotx", &T::followUpSheet },
        { "letter-to-parents.dotx", &T::letterToParents },
        { "summons-of-parents.dotx", &T::summons },
        { "certificate-taareef.dotx", &T::certificate },
        { "referral-tahweel.dotx", &T::referral },
        { "reduced-fare-ticket.dotx", &T::reducedFare },
    };
    return all;
}

QTEST_MAIN(TestDocumentBytes)
#include "tst_document_bytes.moc"
