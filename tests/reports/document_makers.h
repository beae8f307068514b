#pragma once

// Every kind of report and letter the program makes, each made on a small
// fixed school the way a user makes it: the analysis windows' export and
// hand-off buttons, the letter windows' preview buttons, the follow-up sheet
// wizard. The tests catch the document where the program would open it.
//
// Every control is found by its object name, and only here: no window's
// public members are read, so the windows may keep their controls to
// themselves.

#include "analysis/primary_school.h"
#include "analysis/school.h"
#include "core/letters/template_kind.h"
#include "core/letters/template_store.h"
#include "core/platform/docx/zip_package.h"
#include "gui/letters/student_letters_window.h"
#include "gui/letters/templates_window.h"
#include "gui/parents/parent_letters_window.h"
#include "gui/parents/phrase_picker.h"
#include "gui/services/follow_up_sheets_window.h"
#include "gui/services/student_services_window.h"
#include "support/find_part.h"
#include "support/program_folder.h"
#include "support/word_template.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace testing::documents {

// ---- Reaching the windows' controls ---------------------------------------

inline bool click(QObject& window, const char* button)
{
    auto* b = part<QAbstractButton>(window, button);
    if (!b || !b->isEnabled())
        return false;
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

inline bool clickTab(QObject& window, const char* tabBar, int index)
{
    auto* bar = part<QTabBar>(window, tabBar);
    if (!bar || index >= bar->count())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    return bar->currentIndex() == index;
}

// Picks the item as a user does: the box's activated() follows.
inline bool pick(QObject& window, const char* box, const QString& item)
{
    auto* b = part<QComboBox>(window, box);
    const int index = b ? b->findText(item) : -1;
    if (index < 0)
        return false;
    b->setCurrentIndex(index);
    emit b->activated(index);
    return true;
}

inline bool typeInto(QObject& window, const char* box, const QString& text)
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

inline bool tickNamed(QObject& window, const char* list, const QString& name)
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

inline bool showTab(QObject& window, const char* tabs, int index)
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
inline void pinSettings(const ProgramFolder& folder, const QString& stage)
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

// The intermediate school of the analysis tests; one of its students also
// carries what the parents' letters and the student services print, and a
// teacher is there to be met.
inline void buildIntermediateSchool(const ProgramFolder& folder)
{
    buildSchool(folder);
    pinSettings(folder, QStringLiteral("متوسط"));
    folder.exec(QStringLiteral("UPDATE student SET nam1 = ?, nam2 = ?, nam3 = ?, nam4 = ?, "
                               "nationality = ?, id_dat = ?, id_from = ?, dat_melad = ?, "
                               "manteka = ?, madena = ? WHERE id_nom = '1002'"),
        { QStringLiteral("بدر"), QStringLiteral("سالم"), QStringLiteral("محمد"),
            QStringLiteral("العتيبي"), QStringLiteral("السعودية"), QStringLiteral("1440/01/01"),
            QStringLiteral("أحوال بريدة"), QStringLiteral("1434/02/02"), QStringLiteral("القصيم"),
            QStringLiteral("بريدة") });
    folder.exec(QStringLiteral("INSERT INTO teacher (id_nom, nam) VALUES ('1', 'خالد العتيبي')"));
}

inline void buildPrimarySchool(const ProgramFolder& folder)
{
    primary::buildSchool(folder);
    pinSettings(folder, QStringLiteral("ابتدائي"));
}

// A fixed letter with its parts packed in name order at one fixed time, so
// that a letter's bytes depend on the template's parts and the fill alone.
inline bool copyFixedTemplate(const QString& name, const QString& folder)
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
inline QString studentLetterTemplate(const QString& folder)
{
    WordTemplate word;
    word.header = paragraph(run(QStringLiteral("%الشعار%")));
    QString body;
    for (const char* line : { "الطالب: %الاسم% الصف: %الصف% الفصل: %الفصل%",
             "العام: %العام% الفترة: %الفترة% التاريخ: %التاريخ%", "المواد: %مواد الضعف%",
             "الترتيب: %الترتيب على الصف% / %الترتيب على الفصل% التقدير: %التقدير العام%",
             "%الوزارة% - %الإدارة العامة% - %المدرسة% - %القسم%",
             "%ministry% %GD% %sector% %management%" })
        body += paragraph(run(QString::fromUtf8(line)));
    word.body = body + cellTable({ "%المدير%", "%مسمى المدير%", "%المرشد%", "%مسمى المرشد%" });
    return word.save(folder, QStringLiteral("student-letter.dotx"));
}

// A letter to parents or a summons: every value either fills.
inline QString parentLetterTemplate(const QString& folder)
{
    WordTemplate word;
    word.header = paragraph(run(QStringLiteral("%الشعار%")));
    QString body;
    for (const char* line : { "المكرم ولي أمر الطالب: %الاسم% (%الهوية%)",
             "الصف: %الصف% / %الفصل%   التاريخ: %التاريخ%   العام: %العام%",
             "الهوية: %تاريخها% %مصدرها% الميلاد: %تاريخ الميلاد% %الجنسية% %المنطقة% "
             "%المدينة%",
             "نأمل حضوركم يوم %يوم الحضور% %تاريخ الحضور% لمقابلة %المعلم%", "%نص%" })
        body += paragraph(run(QString::fromUtf8(line)));
    word.body = body + cellTable({ "%المدير%", "%مسمى المدير%", "%المدرسة%" });
    return word.save(folder, QStringLiteral("parent-letter.dotx"));
}

// ---- Making each document -------------------------------------------------

// The notes typed into the letters to parents and the summonses: two lines.
inline const QString kTypedNotes = QStringLiteral("كثير الغياب\nلا يحضر الكتب المدرسية");

// What the windows are driven with where a school may hold other names
// than the analysis tests' schools.
struct Choices
{
    QString maths = kMaths; // the subject of the intermediate one-subject lists and sheet
    QString primaryMaths = primary::kMaths; // that of the primary one-subject lists
    // A ready phrase the letters to parents and the summonses add to the
    // typed notes through the phrase picker; none when empty.
    QString phrase;
};

// Makes one document at a time over a copy of one of the two schools, in a
// program folder of its own, so that no document depends on what was made
// before it.
class DocumentMaker
{
public:
    using Make = void (DocumentMaker::*)();
    struct Kind
    {
        const char* name; // the document's name
        Make make;
        // A letter filled from its template, whose tables are the template's;
        // the program writes every other document itself.
        bool filled = false;
    };
    // Every kind of document, in the order the tests list them.
    static const std::vector<Kind>& kinds();
    static const Kind* kindNamed(const QString& name)
    {
        const auto kind = std::find_if(kinds().begin(), kinds().end(),
            [&](const Kind& k) { return name == QLatin1String(k.name); });
        return kind == kinds().end() ? nullptr : &*kind;
    }

    // The schools are each built once; every document copies its database.
    DocumentMaker(const ProgramFolder& intermediate, const ProgramFolder& primary,
        const Choices& choices = {})
        : m_intermediate(intermediate)
        , m_primary(primary)
        , m_choices(choices)
    {
    }

    // Called just before the click that makes the document, all else ready.
    std::function<void()> beforeCommand;

    // The document's program folder, and the school whose database it copied.
    ProgramFolder* folder() const { return m_folder.get(); }
    const ProgramFolder* school() const { return m_school; }
    AppSession* session() const { return m_session.get(); }
    // Closes the windows and drops the document's program folder.
    void reset()
    {
        if (m_session)
            m_session->windows().unloadAll();
        m_session.reset();
        m_folder.reset();
        m_school = nullptr;
    }

private:
    const ProgramFolder& m_intermediate;
    const ProgramFolder& m_primary;
    Choices m_choices;
    std::unique_ptr<ProgramFolder> m_folder;
    const ProgramFolder* m_school = nullptr;
    std::unique_ptr<AppSession> m_session;

    // The click that makes the document.
    bool command(QObject& window, const char* button)
    {
        if (beforeCommand)
            beforeCommand();
        return click(window, button);
    }

    // A program folder over a copy of the school's database, with the logo
    // and the fixed letters, and a session logged in over it.
    void openSchool(const ProgramFolder& school)
    {
        m_school = &school;
        m_folder = std::make_unique<ProgramFolder>(false);
        QVERIFY(QFile::copy(school.databasePath(), m_folder->databasePath()));
        QVERIFY(QFile::copy(QStringLiteral(TEST_FIXTURES "/logo-96x48.gif"),
            m_folder->file(QStringLiteral("data_folder/shear.gif"))));
        for (const char* name : { "taareef.dotx", "tahweel.dotx", "Ticket.dotx" })
            QVERIFY2(copyFixedTemplate(QString::fromLatin1(name), m_folder->path()), name);
        m_session = m_folder->session();
        QVERIFY(m_session->isLoggedIn());
    }
    void intermediateSchool() { openSchool(m_intermediate); }
    void primarySchool() { openSchool(m_primary); }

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
        return QTest::currentTestFailed() ? nullptr : showAnalysisWindow(*m_session);
    }
    analysis::PrimaryAnalysisWindow* primaryWindow()
    {
        primarySchool();
        return QTest::currentTestFailed() ? nullptr : primary::showPrimaryWindow(*m_session);
    }

    using Choice = std::function<bool(QWidget& form)>;

    // On an analysis tab: the choice made before the analysis (when there is
    // one), the analysis, then one of the tab's commands (the document's, or
    // a hand-off to a letter window when `makes` is false).
    void onTab(QWidget* form, int tab, const Choice& choose, const char* show, const char* button,
        bool makes = true)
    {
        QVERIFY(form);
        QVERIFY(clickTab(*form, "analysisTabs", tab));
        if (choose)
            QVERIFY(choose(*form));
        QVERIFY(click(*form, show));
        QVERIFY(makes ? command(*form, button) : click(*form, button));
    }

    // The first tab: weak students (students by level in a primary school).
    void weakTab(QWidget* form, const QString& subject, const char* button)
    {
        onTab(
            form, 0, [&](QWidget& w) { return pick(w, "subjectBox", subject); }, "showWeakButton",
            button);
    }
    // The second tab: the subjects, counted per grade or level or aggregated.
    void subjectsTab(QWidget* form, bool aggregate, const char* button)
    {
        onTab(
            form, 1,
            [&](QWidget& w) { return click(w, aggregate ? "aggregateButton" : "perGradeButton"); },
            "showSubjectsButton", button);
    }

    void weakStudentsOneSubject()
    {
        weakTab(analysisWindow(), m_choices.maths, "exportWeakButton");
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
        weakTab(primaryWindow(), m_choices.primaryMaths, "exportWeakButton");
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
        onTab(form, tab, {}, show, handOver, false);
        if (QTest::currentTestFailed())
            return;
        auto* window = m_session->windows().find<LettersWindow>();
        QVERIFY(window && window->isVisible());
        storeTemplate(kind, studentLetterTemplate(m_folder->path()));
        chooseTemplate(*window);
        QVERIFY2(tickNamed(*window, "studentList", student), qPrintable(student));
        QVERIFY(typeInto(*window, "letterDateBox", QStringLiteral("1447/09/05")));
        QVERIFY(command(*window, "previewButton"));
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
        QVERIFY(pick(*wizard, "subjectBox", m_choices.maths));
        QVERIFY(pick(*wizard, "classBox", kClass));
        QVERIFY(pick(*wizard, "sectionBox", QStringLiteral("أ")));
        QVERIFY(command(*wizard, "buildButton"));
    }

    // ---- Letters to parents and summonses ----

    // The phrase picker opened from the letter window, the phrase chosen.
    bool addPhrase(QWidget& window)
    {
        if (!click(window, "phrasesButton"))
            return false;
        auto* picker = m_session->windows().find<parents::PhrasePicker>();
        auto* phrases = picker ? part<QListWidget>(*picker, "phrasesList") : nullptr;
        if (!phrases)
            return false;
        const QList<QListWidgetItem*> items
            = phrases->findItems(m_choices.phrase, Qt::MatchExactly);
        if (items.size() != 1)
            return false;
        items.first()->setSelected(true);
        return click(*picker, "okButton");
    }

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
        const bool ready = pick(*window, "classBox", kClass)
            && pick(*window, "sectionBox", QStringLiteral("أ"))
            && tickNamed(*window, "studentList", QStringLiteral("بدر سالم"))
            && typeInto(*window, "letterDateBox", QStringLiteral("1447/09/05"))
            && typeInto(*window, "notesBox", kTypedNotes)
            && (m_choices.phrase.isEmpty() || addPhrase(*window));
        return ready && !QTest::currentTestFailed() ? window : nullptr;
    }
    void letterToParents()
    {
        auto* window
            = parentLetters<parents::LettersToParentsWindow>(letters::TemplateKind::ParentLetter);
        QVERIFY(window);
        QVERIFY(command(*window, "previewButton"));
    }
    void summons()
    {
        auto* window = parentLetters<parents::SummonsesWindow>(letters::TemplateKind::Summons);
        QVERIFY(window);
        QVERIFY(typeInto(*window, "attendanceDateBox", QStringLiteral("1447/09/10")));
        QVERIFY(pick(*window, "attendanceDayBox", QStringLiteral("الاثنين")));
        QVERIFY(pick(*window, "teacherBox", QStringLiteral("خالد العتيبي")));
        QVERIFY(command(*window, "previewButton"));
    }

    // ---- The student services, on the fixed letters ----

    services::StudentServicesWindow* servicesWindow(int tab)
    {
        intermediateSchool();
        if (QTest::currentTestFailed())
            return nullptr;
        auto* window = m_session->windows().show<services::StudentServicesWindow>();
        const bool ready = window && pick(*window, "classBox", kClass)
            && pick(*window, "sectionBox", QStringLiteral("أ")) && showTab(*window, "tabs", tab)
            && tickNamed(*window, "studentList", QStringLiteral("بدر سالم"));
        return ready ? window : nullptr;
    }
    void certificate()
    {
        auto* window = servicesWindow(services::StudentServicesWindow::CertificateTab);
        QVERIFY(window);
        QVERIFY(typeInto(*window, "addresseeBox", QStringLiteral("جوازات القصيم")));
        QVERIFY(command(*window, "certificatePreviewButton"));
    }
    void referral()
    {
        auto* window = servicesWindow(services::StudentServicesWindow::ReferralTab);
        QVERIFY(window);
        QVERIFY(pick(*window, "bodyTypeBox", QStringLiteral("مستشفى")));
        QVERIFY(typeInto(*window, "bodyNameBox", QStringLiteral("مستشفى الملك سعود")));
        QVERIFY(command(*window, "referralPreviewButton"));
    }
    void reducedFare()
    {
        auto* window = servicesWindow(services::StudentServicesWindow::TicketTab);
        QVERIFY(window);
        QVERIFY(typeInto(*window, "fromCityBox", QStringLiteral("بريدة")));
        QVERIFY(typeInto(*window, "toCityBox", QStringLiteral("الدمام")));
        QVERIFY(command(*window, "ticketPreviewButton"));
    }
};

inline const std::vector<DocumentMaker::Kind>& DocumentMaker::kinds()
{
    using T = DocumentMaker;
    static const std::vector<Kind> all {
        { "weak-students-one-subject.dotx", &T::weakStudentsOneSubject },
        { "weak-students-all-subjects.dotx", &T::weakStudentsAllSubjects },
        { "weak-students-draft.dotx", &T::weakStudentsDraft },
        { "subjects-per-grade.dotx", &T::subjectsPerGrade },
        { "subjects-aggregate.dotx", &T::subjectsAggregate },
        { "subjects-chart.dotx", &T::subjectsChart },
        { "ranking.dotx", &T::ranking },
        { "notice-of-delay-intermediate.dotx", &T::noticeIntermediate, true },
        { "thanks-letter-intermediate.dotx", &T::thanksIntermediate, true },
        { "students-by-level-one-subject.dotx", &T::studentsByLevelOneSubject },
        { "students-by-level-all-subjects.dotx", &T::studentsByLevelAllSubjects },
        { "students-by-level-draft.dotx", &T::studentsByLevelDraft },
        { "primary-subjects-per-level.dotx", &T::primarySubjectsPerLevel },
        { "primary-subjects-aggregate.dotx", &T::primarySubjectsAggregate },
        { "primary-subjects-chart.dotx", &T::primarySubjectsChart },
        { "outstanding-students.dotx", &T::outstandingStudents },
        { "notice-of-delay-primary.dotx", &T::noticePrimary, true },
        { "thanks-letter-primary.dotx", &T::thanksPrimary, true },
        { "follow-up-sheet.dotx", &T::followUpSheet },
        { "letter-to-parents.dotx", &T::letterToParents, true },
        { "summons-of-parents.dotx", &T::summons, true },
        { "certificate-taareef.dotx", &T::certificate, true },
        { "referral-tahweel.dotx", &T::referral, true },
        { "reduced-fare-ticket.dotx", &T::reducedFare, true },
    };
    return all;
}

// Makes the document of the kind named `name`; a name of no kind fails the test.
inline void make(DocumentMaker& maker, const QString& name)
{
    const DocumentMaker::Kind* kind = DocumentMaker::kindNamed(name);
    QVERIFY2(kind, qPrintable(name));
    (maker.*kind->make)();
}

} // namespace testing::documents
