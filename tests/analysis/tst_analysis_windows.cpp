// The analysis windows of both stages, driven as a user would: first the rules
// their shared base gives both, each a table over the two windows, then what
// each window does on its own.

#include "chart_reading.h"
#include "core/analysis/outstanding_students.h"
#include "core/analysis/ranking.h"
#include "core/platform/desktop/desktop.h"
#include "core/platform/docx/document.h"
#include "core/reports/analysis_reports.h"
#include "core/users/rights.h"
#include "gui/analysis/analysis_grid.h"
#include "gui/analysis/analysis_window.h"
#include "gui/analysis/primary_analysis_window.h"
#include "gui/analysis/subjects_chart.h"
#include "gui/app/application.h"
#include "gui/app/main_window.h"
#include "gui/letters/student_letters_window.h"
#include "gui/reports/report_export.h"
#include "gui/ui/message.h"
#include "gui/ui/progress_window.h"
#include "gui/ui/screen_fit.h"
#include "gui/ui/wheel_scroll.h"
#include "primary_school.h"
#include "school.h"
#include "support/docx_readback.h"
#include "support/find_part.h"
#include "support/render_dir.h"
#include "support/result_text.h"
#include "whole_cells.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <pugixml.hpp>

using namespace testing;
using analysis::AnalysisGrid;
using analysis::ChartType;

// The two windows, by the school's stage.
enum class Stage
{
    // Used as an index into the two schools through size_t(stage), so Intermediate must stay 0 and
    // Primary 1.
    Intermediate,
    Primary
};
// Lets Stage be a data column of the table-driven slots.
Q_DECLARE_METATYPE(Stage)

namespace {

// A user's pick of an item in a box.
void pick(QComboBox* box, int item)
{
    // QComboBox emits activated only for a user's pick, so it is emitted by hand after setting the
    // index.
    box->setCurrentIndex(item);
    Q_EMIT box->activated(item);
}

// The item texts in box order; an empty box gives an empty list.
QStringList items(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

void clickOption(QRadioButton* option)
{
    // The button's circle is at its right end in a right-to-left window.
    QTest::mouseClick(
        option, Qt::LeftButton, {}, QPoint(option->width() - 8, option->height() / 2));
}

// Clicks the centre of the tab's rectangle, so the change goes through the bar's mouse handling.
void clickTab(QTabBar* bar, int index)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// What sets one stage's window and school apart from the other's.
struct StageWindow
{
    // Printed by stageRow at the front of each row tag.
    const char* name; // row tags
    // The start of every render file's name saved for this stage.
    QString renderPrefix;
    QString caption;
    // The three tab captions, in tab order.
    QStringList tabCaptions;
    QString firstClass;
    QString otherClass;
    QString classWithoutResults; // sorts between the two
    // The first class's subjects in the order the subject box lists them after its leading item.
    QStringList subjects;
    QStringList weakLevels;
    QStringList subjectsWeakLevels;
    QStringList subjectsExcelLevels;
    int weakLevelWithRows; // a level of the first tab that lists students
    // Also the number of student rows the viewRight slot expects left unchanged when the view
    // right is refused.
    int students; // in the whole school
    // The third tab: its commands, grid and title by name, its own boxes with
    // their first texts.
    QString showTop, exportTop, topGrid, topTitle;
    // Object name and first text of each box found only on the third tab; the primary window has
    // none.
    QList<std::pair<QString, QString>> topBoxes;
    // Every QComboBox in the window: seven shared by both windows, plus the intermediate window's
    // two ranking boxes.
    int boxCount;
    // show goes through the session's window list, make builds a window owned by the caller, and
    // runTopAnalysis casts to the concrete window and runs its third analysis.
    analysis::AnalysisWindowBase* (*show)(AppSession& session);
    std::unique_ptr<analysis::AnalysisWindowBase> (*make)(AppSession& session);
    void (*unload)(AppSession& session);
    void (*runTopAnalysis)(analysis::AnalysisWindowBase* form);
    // Gives a table with the header of the third tab's grid and no rows.
    analysis::ResultTable (*emptyTopTable)();
};

// Both descriptions are function-local statics built on the first call, so the references returned
// stay valid for the whole run.
const StageWindow& stageWindow(Stage stage)
{
    // The first two tab captions are the same in both windows.
    static const QString first = QStringLiteral("التأخر الدراسي");
    static const QString second = QStringLiteral("مواد الضعف و مواد التفوق");
    static const StageWindow intermediate {
        "intermediate",
        QStringLiteral("analysis_window"),
        QStringLiteral("سنبراق ( متوسط - ثانوي )"),
        { first, second, QStringLiteral("الطلاب حسب الترتيب و التقدير") },
        testing::kClass,
        testing::kOtherClass,
        QStringLiteral("الثالث متوسط"),
        testing::classSubjects(),
        { QStringLiteral("ضعيف"), QStringLiteral("مقبول"), QStringLiteral("ضعيف و مقبول") },
        { QStringLiteral("ضعيف"), QStringLiteral("ضعيف و مقبول") },
        { QStringLiteral("ممتاز"), QStringLiteral("ممتاز و جيد جداً"),
            QStringLiteral("ممتاز و جيد جداً و جيد") },
        0,
        6,
        QStringLiteral("showRankingButton"),
        QStringLiteral("exportRankingButton"),
        QStringLiteral("rankingGrid"),
        QStringLiteral("rankingTitleLabel"),
        { { QStringLiteral("rankingBasisBox"), QStringLiteral("الترتيب على الصف") },
            { QStringLiteral("rankingCountBox"), QStringLiteral("الكل") } },
        9,
        [](AppSession& s) -> analysis::AnalysisWindowBase* { return showAnalysisWindow(s); },
        [](AppSession& s) -> std::unique_ptr<analysis::AnalysisWindowBase> {
            // A window outside the session's window list, destroyed with its pointer.
            return std::make_unique<analysis::AnalysisWindow>(s, s.windows());
        },
        [](AppSession& s) { s.windows().unload<analysis::AnalysisWindow>(); },
        [](analysis::AnalysisWindowBase* form) {
            // The cast holds because show and make build this same window type.
            static_cast<analysis::AnalysisWindow*>(form)->showRanking();
        },
        &analysis::Ranking::emptyTable,
    };
    static const StageWindow primary {
        "primary",
        QStringLiteral("primary_window"),
        QStringLiteral("سنبرق ( ابتدائي )"),
        { first, second, QStringLiteral("الطلاب المتفوقين") },
        primary::kClass,
        primary::kOtherClass,
        QStringLiteral("الثالث الابتدائي"),
        primary::classSubjects(),
        { primary::kNotPassed, primary::kCapable, primary::kAdvanced,
            QStringLiteral("غير مجتاز و متمكن"), QStringLiteral("غير مجتاز و متمكن و متقدم") },
        { primary::kNotPassed, QStringLiteral("غير مجتاز و متمكن"),
            QStringLiteral("غير مجتاز و متمكن و متقدم") },
        { primary::kOutstanding, QStringLiteral("متفوق و متقدم"),
            QStringLiteral("متفوق و متقدم و متمكن") },
        4,
        7,
        QStringLiteral("showOutstandingButton"),
        QStringLiteral("exportOutstandingButton"),
        QStringLiteral("outstandingGrid"),
        QStringLiteral("outstandingTitleLabel"),
        {},
        7,
        [](AppSession& s) -> analysis::AnalysisWindowBase* {
            return primary::showPrimaryWindow(s);
        },
        [](AppSession& s) -> std::unique_ptr<analysis::AnalysisWindowBase> {
            return std::make_unique<analysis::PrimaryAnalysisWindow>(s, s.windows());
        },
        [](AppSession& s) { s.windows().unload<analysis::PrimaryAnalysisWindow>(); },
        [](analysis::AnalysisWindowBase* form) {
            static_cast<analysis::PrimaryAnalysisWindow*>(form)->showOutstanding();
        },
        &analysis::OutstandingStudents::emptyTable,
    };
    // Any stage but Intermediate gets the primary description.
    return stage == Stage::Intermediate ? intermediate : primary;
}

// The order in which every data function adds its rows.
constexpr Stage kStages[] = { Stage::Intermediate, Stage::Primary };

// A data row of `stage`, tagged with the stage's name.
QTestData& stageRow(Stage stage, const char* tag)
{
    // Formats the tag at once, as in "primary: class", and puts the stage in the first column, so
    // every data function using it must declare stage as its first column.
    return QTest::addRow("%s: %s", stageWindow(stage).name, tag) << stage;
}

// The grades of a stage, from the lowest.
QStringList stageGrades(Stage stage)
{
    // Lowest first; the same order is used to write the large class's results and to build the
    // name of its two lowest levels.
    if (stage == Stage::Primary)
        return { primary::kNotPassed, primary::kCapable, primary::kAdvanced,
            primary::kOutstanding };
    return { QStringLiteral("ضعيف"), QStringLiteral("مقبول"), QStringLiteral("جيد"),
        QStringLiteral("جيد جداً"), QStringLiteral("ممتاز") };
}

// A class of 30 students in two sections with eight subjects, the first
// class of its school. In each subject every grade is held by a given number
// of students (never none, at most 14: the chart's value axis runs 0, 5, 10,
// 15); the students of each grade are taken from a place that moves from
// subject to subject, so that every student is weak in some subject.
void buildLargeClass(const ProgramFolder& folder, Stage stage)
{
    // Every subject's grade counts add up to 30, the class size, so each student gets exactly one
    // grade in each subject.
    const QString s_class = stageWindow(stage).firstClass;
    const QStringList subjects { QStringLiteral("الدراسات الإسلامية"), QStringLiteral("لغتي"),
        QStringLiteral("الرياضيات"), QStringLiteral("العلوم"), QStringLiteral("اللغة الإنجليزية"),
        QStringLiteral("الدراسات الاجتماعية و المواطنة"), QStringLiteral("التربية الفنية"),
        QStringLiteral("التربية البدنية و الدفاع عن النفس") };
    const QList<QList<int>> counts = stage == Stage::Primary
        ? QList<QList<int>> { { 3, 7, 6, 14 }, { 12, 5, 8, 5 }, { 6, 11, 2, 11 }, { 4, 13, 7, 6 },
              { 9, 9, 10, 2 }, { 1, 14, 5, 10 }, { 8, 4, 12, 6 }, { 5, 6, 14, 5 } }
        : QList<QList<int>> { { 2, 7, 5, 2, 14 }, { 12, 5, 8, 3, 2 }, { 6, 11, 2, 9, 2 },
              { 4, 13, 7, 4, 2 }, { 9, 9, 5, 5, 2 }, { 1, 14, 5, 5, 5 }, { 8, 4, 12, 3, 3 },
              { 5, 6, 14, 2, 3 } };
    const QStringList grades = stageGrades(stage);
    constexpr int kStudents = 30;
    // The database is opened directly with the application's key, and all inserts go in one
    // transaction.
    db::Database database;
    database.open(folder.databasePath(), app::databaseKey());
    database.begin();
    // Thirty students numbered from 7000, the ids the result rows below point at.
    addNumberedClass(database, s_class, 7000, kStudents);
    for (int s = 0; s < subjects.size(); ++s) {
        // Each subject starts four students further on, with the modulo wrapping past the last:
        // the last subject starts at 28, so its third result goes to 7000 + 30 % 30, student 7000;
        // thirty consecutive places cover all thirty students.
        int student = s * 4;
        for (int g = 0; g < grades.size(); ++g)
            for (int n = 0; n < counts[s][g]; ++n, ++student)
                database.exec(QStringLiteral("INSERT INTO student_results (id_nom, subject_nam, "
                                             "subject_grade, s_class) VALUES (?, ?, ?, ?)"),
                    { QString::number(7000 + student % kStudents), subjects.at(s), grades.at(g),
                        s_class });
    }
    database.commit();
}

// An exported report as the user would open it.
struct Report
{
    // Reads the body of the document XML, keeps its top-level tables in order, takes the
    // orientation from the body's own section properties and gathers the body's text.
    explicit Report(const QString& path)
        : path(path)
    {
        const QByteArray bytes = platform::docx::readDocumentXml(path).toUtf8();
        // On a parse failure the document stays empty: every child lookup then yields a null node,
        // and no tables are found.
        xml.load_buffer(bytes.constData(), size_t(bytes.size()));
        const pugi::xml_node body = xml.child("w:document").child("w:body");
        for (pugi::xml_node t = body.child("w:tbl"); t; t = t.next_sibling("w:tbl"))
            tables.push_back(t);
        // A missing orient attribute reads as an empty string, so the report counts as portrait.
        landscape
            = std::string_view(body.child("w:sectPr").child("w:pgSz").attribute("w:orient").value())
            == "landscape";
        text = textOf(body);
    }
    // The columns the table declares in its grid, not the cells of any one row.
    int columns(int table) const
    {
        return countOf(tables.at(table).child("w:tblGrid"), "w:gridCol");
    }
    // Walks to the row at that index; past the last row the node is null and the list comes back
    // empty.
    QStringList row(int table, int index) const
    {
        QStringList cells;
        pugi::xml_node tr = tables.at(table).child("w:tr");
        for (int i = 0; i < index && tr; ++i)
            tr = tr.next_sibling("w:tr");
        for (pugi::xml_node tc = tr.child("w:tc"); tc; tc = tc.next_sibling("w:tc"))
            cells << textOf(tc);
        return cells;
    }
    // Read from the file at call time, not from the XML loaded above, so a later check sees what
    // the file holds then.
    QList<QImage> pictures() const
    {
        QList<QImage> images;
        for (const QString& part : platform::docx::partNames(path))
            if (part.startsWith(QStringLiteral("word/media/")))
                images << QImage::fromData(*platform::docx::readPart(path, part))
                              .convertToFormat(QImage::Format_RGB32);
        return images;
    }

    QString path;
    pugi::xml_document xml;
    std::vector<pugi::xml_node> tables;
    bool landscape = false;
    QString text;
};

} // namespace

// One school and session per stage, built once; each slot picks its stage through open or its data
// row, the desktop open hook records exported files, and cleanup resets both schools whatever the
// slot used.
class TestAnalysisWindows : public QObject
{
    Q_OBJECT

private:
    // One school of each stage, each with its session.
    struct School
    {
        std::unique_ptr<ProgramFolder> folder;
        std::unique_ptr<AppSession> session;
    };
    // Indexed by size_t(Stage).
    std::array<School, 2> m_schools;
    // Paths the window asked the desktop to open, cleared before each slot.
    QStringList m_opened;

    // The window of the current test, its stage and its school.
    Stage m_stage = Stage::Intermediate;
    // Not deleted here; it is let go through the stage's unload in cleanup.
    analysis::AnalysisWindowBase* m_form = nullptr;

    // These three follow m_stage, so changing m_stage moves them to the other school; cleanup
    // relies on this.
    const StageWindow& words() const { return stageWindow(m_stage); }
    ProgramFolder& folder() const { return *m_schools[size_t(m_stage)].folder; }
    AppSession& session() const { return *m_schools[size_t(m_stage)].session; }

    template <typename T> T* child(const QString& name) const
    {
        // Null when no child has that name and type.
        return m_form->findChild<T*>(name);
    }
    QPushButton* showTopButton() const { return child<QPushButton>(words().showTop); }
    AnalysisGrid* topGrid() const { return child<AnalysisGrid>(words().topGrid); }
    QLabel* topTitle() const { return child<QLabel>(words().topTitle); }

    // A school of its own for the large class, and its session.
    std::unique_ptr<ProgramFolder> m_largeFolder;
    std::unique_ptr<AppSession> m_largeSession;

    // Shows the stage's window over a school whose first class is the large class.
    analysis::AnalysisWindowBase* openLargeClass(Stage stage)
    {
        m_largeFolder = std::make_unique<ProgramFolder>();
        buildLargeClass(*m_largeFolder, stage);
        m_largeSession = m_largeFolder->session();
        // The window is shown over the large school, not over the school of m_stage.
        return stageWindow(stage).show(*m_largeSession);
    }

    // The page of a tab, and the page of a view of the subjects tab.
    QFrame* tabPage(analysis::AnalysisWindowBase::AnalysisTab tab) const
    {
        return partAt<QFrame>(*m_form, "tabPages", tab);
    }
    QFrame* subjectsViewPage(analysis::AnalysisWindowBase::SubjectsView view) const
    {
        return partAt<QFrame>(*m_form, "subjectsViewPages", view);
    }

    // Loads the stage's window afresh over its school and shows it.
    bool open(Stage stage)
    {
        // Set first, since words and session depend on it; any missing third-tab widget makes the
        // result false, so a wrong name in the stage description fails at QVERIFY(open(...)).
        m_stage = stage;
        m_form = words().show(session());
        return m_form && showTopButton() && topGrid() && topTitle();
    }

    bool weakTabEmpty() const
    {
        // A cleared grid also drops back to four columns, whatever layout it had.
        return part<AnalysisGrid>(*m_form, "weakGrid")->gridRowCount() == 1
            && part<AnalysisGrid>(*m_form, "weakGrid")->columnCount() == 4
            && part<QLabel>(*m_form, "weakTitleLabel")->text().isEmpty();
    }
    bool subjectsTabEmpty() const
    {
        // Besides the grid and titles, the one-line title kept for reports and the chart's
        // placeholder labels must be cleared.
        const auto& chart = part<analysis::SubjectsChart>(*m_form, "subjectsChart")->data();
        return part<AnalysisGrid>(*m_form, "subjectsGrid")->gridRowCount() == 1
            && part<AnalysisGrid>(*m_form, "subjectsGrid")->columnCount() == 4
            && part<QLabel>(*m_form, "chartTitleLabel")->text().isEmpty()
            && m_form->shownSubjects().titleOneLine.isEmpty()
            && part<QLabel>(*m_form, "subjectsTitleLabel")->text().isEmpty()
            && chart.rowLabels == QStringList { QStringLiteral("المادة") }
        && chart.columnLabels == QStringList { QStringLiteral("الضعف") };
    }
    bool topTabEmpty() const
    {
        return topGrid()->gridRowCount() == 1 && topGrid()->columnCount() == 4
            && topTitle()->text().isEmpty();
    }

    // Presses a command on its own tab, as a user has to.
    void press(int tab, QPushButton* command)
    {
        // The tab is clicked first, so the command's page is shown and any tab-change handling
        // runs before it.
        clickTab(part<QTabBar>(*m_form, "analysisTabs"), tab);
        QTest::mouseClick(command, Qt::LeftButton);
    }

    // Every tab's analysis, the first on a level that lists students.
    void runAllThree()
    {
        // The level that lists students goes first, so the first tab has rows to show.
        pick(part<QComboBox>(*m_form, "weakLevelBox"), words().weakLevelWithRows);
        press(analysis::AnalysisWindowBase::SubjectsTab,
            part<QPushButton>(*m_form, "showSubjectsButton"));
        press(analysis::AnalysisWindowBase::TopStudentsTab, showTopButton());
        // The weak tab is run last and stays current.
        press(analysis::AnalysisWindowBase::WeakTab, part<QPushButton>(*m_form, "showWeakButton"));
        QVERIFY(!weakTabEmpty());
        QVERIFY(!subjectsTabEmpty());
        QVERIFY(!topTabEmpty());
    }

    void setRight(const QString& right, const QVariant& value)
    {
        // The right's column name goes into the SQL text; the value is bound, so a null QVariant
        // stores NULL.
        folder().exec(QStringLiteral("UPDATE users SET %1 = ?").arg(right), { value });
        // The session reads rights only on reload.
        QVERIFY(session().reloadUser());
    }

private Q_SLOTS:
    // Builds both schools; the hook records each path the window asks to open and reports success,
    // so the exported files can be read back.
    void initTestCase()
    {
        app::setupApplication(*qApp);
        for (Stage stage : kStages) {
            School& school = m_schools[size_t(stage)];
            school.folder = std::make_unique<ProgramFolder>();
            if (stage == Stage::Intermediate)
                buildSchool(*school.folder);
            else
                primary::buildSchool(*school.folder);
            school.session = school.folder->session();
            QVERIFY(school.session->isLoggedIn());
        }
        platform::desktop::setOpenHook([this](const QString& path) {
            m_opened << path;
            return true;
        });
    }
    void init()
    {
        // m_form stays null until a slot calls open.
        m_opened.clear();
        m_form = nullptr;
    }
    void cleanup()
    {
        // Each stage is made current in turn so the helpers reach its school; the letter windows
        // are unloaded before the analysis window, and both rights are granted again.
        for (Stage stage : kStages) {
            m_stage = stage;
            session().windows().unload<letters::NoticesWindow>();
            session().windows().unload<letters::ThanksLettersWindow>();
            words().unload(session());
            folder().exec(QStringLiteral("UPDATE users SET Right_9 = 1, Right_14 = 1"));
            QVERIFY(session().reloadUser());
        }
        m_form = nullptr;
        // The large session's windows go before the session, and the session before its folder.
        if (m_largeSession)
            m_largeSession->windows().unloadAll();
        m_largeSession.reset();
        m_largeFolder.reset();
    }
    void cleanupTestCase()
    {
        // The open hook is removed before the schools are dropped.
        platform::desktop::setOpenHook({});
        for (School& school : m_schools) {
            school.session->windows().unloadAll();
            school.session.reset();
            school.folder.reset();
        }
    }

    // ---- The rules of both windows ----

    void opensOnTheFirstClass_data()
    {
        // One row per stage; the shared rules reuse this table.
        QTest::addColumn<Stage>("stage");
        for (Stage stage : kStages)
            stageRow(stage, "window");
    }
    void opensOnTheFirstClass()
    {
        QFETCH(Stage, stage);
        QVERIFY(open(stage));
        const StageWindow& w = words();
        QCOMPARE(m_form->windowTitle(), w.caption);
        QStringList tabs;
        for (int i = 0; i < part<QTabBar>(*m_form, "analysisTabs")->count(); ++i)
            tabs << part<QTabBar>(*m_form, "analysisTabs")->tabText(i);
        QCOMPARE(tabs, w.tabCaptions);
        QCOMPARE(items(part<QComboBox>(*m_form, "classBox")),
            QStringList({ w.firstClass, w.otherClass }));
        QCOMPARE(part<QComboBox>(*m_form, "classBox")->currentText(), w.firstClass);
        QCOMPARE(items(part<QComboBox>(*m_form, "sectionBox")), QStringList({ "الكل", "أ", "ب" }));
        QCOMPARE(part<QComboBox>(*m_form, "sectionBox")->currentText(), QStringLiteral("الكل"));
        QCOMPARE(
            items(part<QComboBox>(*m_form, "subjectBox")), QStringList { "الكل" } + w.subjects);
        QCOMPARE(part<QComboBox>(*m_form, "subjectBox")->currentText(), QStringLiteral("الكل"));
        QVERIFY(part<QPushButton>(*m_form, "exportWeakDraftButton")->isEnabled());
        QCOMPARE(items(part<QComboBox>(*m_form, "weakLevelBox")), w.weakLevels);
        QCOMPARE(items(part<QComboBox>(*m_form, "subjectsWeakLevelBox")), w.subjectsWeakLevels);
        QCOMPARE(items(part<QComboBox>(*m_form, "subjectsExcelLevelBox")), w.subjectsExcelLevels);
        QCOMPARE(items(part<QComboBox>(*m_form, "chartTypeBox")),
            analysis::SubjectsChart::typeCaptions());
        QList<std::pair<QComboBox*, QString>> firstTexts {
            { part<QComboBox>(*m_form, "weakLevelBox"), w.weakLevels.first() },
            { part<QComboBox>(*m_form, "subjectsWeakLevelBox"), w.subjectsWeakLevels.first() },
            { part<QComboBox>(*m_form, "subjectsExcelLevelBox"), w.subjectsExcelLevels.first() },
            { part<QComboBox>(*m_form, "chartTypeBox"), QStringLiteral("رسم بياني مسطح") },
        };
        // The third tab's own boxes, only in the intermediate window.
        for (const auto& [name, text] : w.topBoxes)
            firstTexts.append({ child<QComboBox>(name), text });
        for (const auto& [box, text] : firstTexts) {
            QVERIFY(box);
            QCOMPARE(box->currentText(), text);
        }
        QVERIFY(part<QRadioButton>(*m_form, "perGradeButton")->isChecked());
        QVERIFY(!part<QFrame>(*m_form, "subjectsLevelsFrame")->isVisible());
        QVERIFY(tabPage(analysis::AnalysisWindowBase::WeakTab)->isVisible());
        QVERIFY(!tabPage(analysis::AnalysisWindowBase::SubjectsTab)->isVisible());
        QVERIFY(!tabPage(analysis::AnalysisWindowBase::TopStudentsTab)->isVisible());
        QVERIFY(weakTabEmpty());
        QVERIFY(subjectsTabEmpty());
        QVERIFY(topTabEmpty());
        // The third tab's commands carry the same captions in both windows.
        QCOMPARE(showTopButton()->text(), QStringLiteral("موافق"));
        QCOMPARE(child<QPushButton>(w.exportTop)->text(), QStringLiteral("تصدير"));
        QCOMPARE(child<QPushButton>(QStringLiteral("thanksLettersButton"))->text(),
            QStringLiteral("خطابات و شهادات شكر"));
    }

    void opensWithoutStudents_data() { opensOnTheFirstClass_data(); }
    void opensWithoutStudents()
    {
        QFETCH(Stage, stage);
        const StageWindow& w = stageWindow(stage);
        ProgramFolder empty;
        auto session = empty.session();
        // Owned here, destroyed when the slot ends.
        const auto form = w.make(*session);
        QCOMPARE(part<QComboBox>(*form, "classBox")->count(), 0);
        QCOMPARE(part<QComboBox>(*form, "sectionBox")->count(), 0);
        QCOMPARE(part<QComboBox>(*form, "subjectBox")->count(), 0);
        QCOMPARE(part<AnalysisGrid>(*form, "weakGrid")->gridRowCount(), 1);
        // With no subject box items at all, the draft export stays enabled.
        QVERIFY(part<QPushButton>(*form, "exportWeakDraftButton")->isEnabled());
        ui::MessageHook hook;
        form->showWeakStudents();
        w.runTopAnalysis(form.get());
        // The weak and third analyses both stop at the class prompt, in the Ok style.
        QCOMPARE(hook.texts(), QStringList(2, QStringLiteral("يرجى تحديد الصف")));
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::Ok);
        // The right comes before every other check, even with nothing chosen.
        empty.exec(QStringLiteral("UPDATE users SET Right_9 = 0"));
        QVERIFY(session->reloadUser());
        hook.clear();
        form->showWeakStudents();
        form->showSubjects();
        w.runTopAnalysis(form.get());
        // Three view refusals, before any check of what is chosen.
        QCOMPARE(hook.texts(), QStringList(3, users::Refusal::View));
    }

    void classWithoutResultsOrSections_data() { opensOnTheFirstClass_data(); }
    void classWithoutResultsOrSections()
    {
        QFETCH(Stage, stage);
        const StageWindow& w = stageWindow(stage);
        ProgramFolder folder;
        // A third class: one student with an empty section and no results.
        if (stage == Stage::Intermediate) {
            buildSchool(folder);
            addStudent(folder, QStringLiteral("3001"), QStringLiteral("ماجد سعد"),
                w.classWithoutResults, QString());
        } else {
            primary::buildSchool(folder);
            primary::addStudent(folder, QStringLiteral("3001"), QStringLiteral("ماجد سعد"),
                w.classWithoutResults, QString());
        }
        auto session = folder.session();
        const auto form = w.make(*session);
        QCOMPARE(items(part<QComboBox>(*form, "classBox")),
            QStringList({ w.firstClass, w.classWithoutResults, w.otherClass }));
        // A subject disables the draft; a class without subjects leaves it so.
        pick(part<QComboBox>(*form, "subjectBox"), 1);
        QVERIFY(!part<QPushButton>(*form, "exportWeakDraftButton")->isEnabled());
        pick(part<QComboBox>(*form, "classBox"), 1);
        QCOMPARE(part<QComboBox>(*form, "classBox")->currentText(), w.classWithoutResults);
        // The student's empty section is listed after the leading item.
        QCOMPARE(items(part<QComboBox>(*form, "sectionBox")), QStringList({ "الكل", "" }));
        QCOMPARE(part<QComboBox>(*form, "subjectBox")->count(), 0);
        QVERIFY(!part<QPushButton>(*form, "exportWeakDraftButton")->isEnabled());
        ui::MessageHook hook;
        form->showWeakStudents();
        // No subject to pick, so the weak analysis stops at the subject prompt and the grid keeps
        // only its header.
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("يرجى تحديد المادة") });
        QCOMPARE(part<AnalysisGrid>(*form, "weakGrid")->gridRowCount(), 1);
    }

    void pickingAClassRefillsItsLists_data() { opensOnTheFirstClass_data(); }
    void pickingAClassRefillsItsLists()
    {
        QFETCH(Stage, stage);
        QVERIFY(open(stage));
        pick(part<QComboBox>(*m_form, "classBox"), 1);
        QCOMPARE(items(part<QComboBox>(*m_form, "sectionBox")), QStringList({ "الكل", "أ" }));
        // The second class has one section and only the stage's first subject.
        QCOMPARE(items(part<QComboBox>(*m_form, "subjectBox")),
            QStringList({ "الكل", words().subjects.first() }));
        QCOMPARE(part<QComboBox>(*m_form, "subjectBox")->currentText(), QStringLiteral("الكل"));
    }

    void draftOnlyForAllSubjects_data() { opensOnTheFirstClass_data(); }
    void draftOnlyForAllSubjects()
    {
        QFETCH(Stage, stage);
        QVERIFY(open(stage));
        // Any single subject disables the draft; the leading item enables it again.
        pick(part<QComboBox>(*m_form, "subjectBox"), 1);
        QVERIFY(!part<QPushButton>(*m_form, "exportWeakDraftButton")->isEnabled());
        pick(part<QComboBox>(*m_form, "subjectBox"), 0);
        QVERIFY(part<QPushButton>(*m_form, "exportWeakDraftButton")->isEnabled());
    }

    // Rows for the radio options carry item 0, which is not used; the ranking rows exist only for
    // the intermediate window.
    void clearingRules_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("tab1");
        QTest::addColumn<bool>("tab2");
        QTest::addColumn<bool>("tab3");
        for (Stage stage : kStages) {
            stageRow(stage, "class") << "classBox" << 0 << true << true << true;
            stageRow(stage, "section") << "sectionBox" << 1 << true << true << true;
            stageRow(stage, "subject") << "subjectBox" << 1 << true << false << false;
            stageRow(stage, "first tab level") << "weakLevelBox" << 1 << true << false << false;
            stageRow(stage, "subjects weakness level")
                << "subjectsWeakLevelBox" << 1 << false << true << false;
            stageRow(stage, "subjects excellence level")
                << "subjectsExcelLevelBox" << 2 << false << true << false;
            // Changing the chart type redraws, but clears no tab.
            stageRow(stage, "chart type 3D") << "chartTypeBox" << 1 << false << false << false;
            stageRow(stage, "chart type pie") << "chartTypeBox" << 2 << false << false << false;
            stageRow(stage, "aggregate mode") << "aggregateButton" << 0 << false << true << false;
            // Per-grade is already checked after runAllThree, so this row clicks the checked
            // option and still expects the subjects tab cleared.
            stageRow(stage, "per-grade mode") << "perGradeButton" << 0 << false << true << false;
        }
        stageRow(Stage::Intermediate, "ranking basis")
            << "rankingBasisBox" << 1 << false << false << true;
        stageRow(Stage::Intermediate, "how many")
            << "rankingCountBox" << 3 << false << false << true;
    }
    void clearingRules()
    {
        QFETCH(Stage, stage);
        QFETCH(QString, box);
        QFETCH(int, item);
        QFETCH(bool, tab1);
        QFETCH(bool, tab2);
        QFETCH(bool, tab3);
        QVERIFY(open(stage));
        runAllThree();
        const std::array<AnalysisGrid*, 3> grids { part<AnalysisGrid>(*m_form, "weakGrid"),
            part<AnalysisGrid>(*m_form, "subjectsGrid"), topGrid() };
        std::array<QStringList, 3> headers;
        for (size_t i = 0; i < grids.size(); ++i)
            headers[i] = testing::gridRows(*grids[i]).first().mid(0, 4);
        // A name that is not a radio button gives null here, so the row's type picks the branch;
        // options are clicked on the subjects tab, where they sit.
        if (auto* option = child<QRadioButton>(box)) {
            clickTab(
                part<QTabBar>(*m_form, "analysisTabs"), analysis::AnalysisWindowBase::SubjectsTab);
            clickOption(option);
        } else {
            auto* picked = child<QComboBox>(box);
            QVERIFY(picked);
            pick(picked, item);
        }
        QCOMPARE(weakTabEmpty(), tab1);
        QCOMPARE(subjectsTabEmpty(), tab2);
        QCOMPARE(topTabEmpty(), tab3);
        // A cleared grid keeps the text of the header cells that remain.
        for (size_t i = 0; i < grids.size(); ++i)
            QCOMPARE(testing::gridRows(*grids[i]).first(),
                headers[i] + testing::gridRows(*grids[i]).first().mid(4));
    }

    // Box item, chart type and render name, in the order of the chart type box.
    void chartTypes_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<int>("item");
        QTest::addColumn<ChartType>("type");
        QTest::addColumn<QString>("name");
        for (Stage stage : kStages) {
            stageRow(stage, "flat bars") << 0 << ChartType::Bars2D << "flat bars";
            stageRow(stage, "3D bars") << 1 << ChartType::Bars3D << "3D bars";
            stageRow(stage, "pie") << 2 << ChartType::Pie2D << "pie";
            stageRow(stage, "lines") << 3 << ChartType::Lines2D << "lines";
            stageRow(stage, "steps") << 4 << ChartType::Steps3D << "steps";
            stageRow(stage, "3D lines") << 5 << ChartType::Lines3D << "3D lines";
        }
    }
    void chartTypes()
    {
        QFETCH(Stage, stage);
        QFETCH(int, item);
        QFETCH(ChartType, type);
        QFETCH(QString, name);
        QVERIFY(open(stage));
        press(analysis::AnalysisWindowBase::SubjectsTab,
            part<QPushButton>(*m_form, "showSubjectsButton"));
        // The chart view is shown so the render below holds the chart.
        clickTab(
            part<QTabBar>(*m_form, "subjectsViewTabs"), analysis::AnalysisWindowBase::ChartView);
        pick(part<QComboBox>(*m_form, "chartTypeBox"), item);
        QCOMPARE(part<analysis::SubjectsChart>(*m_form, "subjectsChart")->chartType(), type);
        // The type change keeps the data: one row label per subject of the stage.
        QCOMPARE(part<analysis::SubjectsChart>(*m_form, "subjectsChart")->data().rowLabels,
            words().subjects);
        QVERIFY(testing::saveRender(
            m_form, QStringLiteral("%1_chart_%2").arg(words().renderPrefix, name)));
        // A new analysis keeps the type.
        QTest::mouseClick(part<QPushButton>(*m_form, "showSubjectsButton"), Qt::LeftButton);
        QCOMPARE(part<analysis::SubjectsChart>(*m_form, "subjectsChart")->chartType(), type);
        QCOMPARE(part<analysis::SubjectsChart>(*m_form, "subjectsChart")->data().rowLabels,
            words().subjects);
    }

    // Typed characters and the keys that delete change no box.
    void typedKeysChangeNothing_data() { opensOnTheFirstClass_data(); }
    void typedKeysChangeNothing()
    {
        QFETCH(Stage, stage);
        QVERIFY(open(stage));
        runAllThree();
        // Every box of the window, so the count check below fails when a box is added without
        // updating boxCount.
        const QList<QComboBox*> boxes = m_form->findChildren<QComboBox*>();
        QCOMPARE(boxes.size(), words().boxCount);
        for (QComboBox* box : boxes) {
            // Each box is typed into on its own tab.
            for (int tab = 0; tab < 3; ++tab)
                if (partAt<QFrame>(*m_form, "tabPages", tab)->isAncestorOf(box))
                    clickTab(part<QTabBar>(*m_form, "analysisTabs"), tab);
            const QString text = box->currentText();
            box->setFocus();
            // An Arabic letter that starts another item, then Latin letters and keys.
            QTest::sendKeyEvent(
                QTest::Click, box, Qt::Key_unknown, QStringLiteral("م"), Qt::NoModifier);
            QTest::keyClicks(box, QStringLiteral("ab"));
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClick(box, Qt::Key_Delete);
            QCOMPARE(box->currentText(), text);
        }
        QVERIFY(!weakTabEmpty());
        QVERIFY(!subjectsTabEmpty());
        QVERIFY(!topTabEmpty());
    }

    // A key that moves through a box's list is a pick, and the window reacts
    // as to a click: a level clears its own tab, a class refills its lists
    // and clears every tab.
    void movingKeysPick_data() { opensOnTheFirstClass_data(); }
    // Runs in contrast to typedKeysChangeNothing: arrow keys do change the pick, and the window
    // handles it as a pick.
    void movingKeysPick()
    {
        QFETCH(Stage, stage);
        QVERIFY(open(stage));
        runAllThree();
        auto* weakLevel = part<QComboBox>(*m_form, "weakLevelBox");
        // The level the analysis ran with may be the last: then Up moves.
        const int level = weakLevel->currentIndex();
        // The primary window runs with item 4, the last of its five levels, so it moves Up to 3;
        // the intermediate moves Down from 0 to 1.
        const bool down = level + 1 < weakLevel->count();
        weakLevel->setFocus();
        QTest::keyClick(weakLevel, down ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(weakLevel->currentIndex(), down ? level + 1 : level - 1);
        QVERIFY(weakTabEmpty());
        QVERIFY(!subjectsTabEmpty());
        QVERIFY(!topTabEmpty());

        auto* classBox = part<QComboBox>(*m_form, "classBox");
        classBox->setFocus();
        // From the first class down to the second.
        QTest::keyClick(classBox, Qt::Key_Down);
        QCOMPARE(classBox->currentIndex(), 1);
        QCOMPARE(items(part<QComboBox>(*m_form, "sectionBox")), QStringList({ "الكل", "أ" }));
        QCOMPARE(items(part<QComboBox>(*m_form, "subjectBox")),
            QStringList({ "الكل", words().subjects.first() }));
        QVERIFY(subjectsTabEmpty());
        QVERIFY(topTabEmpty());
    }

    void modeShowsTheLevelsWithoutWideningTheWindow_data() { opensOnTheFirstClass_data(); }
    void modeShowsTheLevelsWithoutWideningTheWindow()
    {
        QFETCH(Stage, stage);
        QVERIFY(open(stage));
        runAllThree();
        // A size both windows are expected to keep; the short wait lets the resize take effect
        // before the tab is clicked.
        m_form->resize(1100, 680);
        QTest::qWait(20);
        clickTab(part<QTabBar>(*m_form, "analysisTabs"), analysis::AnalysisWindowBase::SubjectsTab);
        QVERIFY(tabPage(analysis::AnalysisWindowBase::SubjectsTab)->isVisible());
        clickOption(part<QRadioButton>(*m_form, "aggregateButton"));
        QVERIFY(part<QRadioButton>(*m_form, "aggregateButton")->isChecked());
        QVERIFY(part<QFrame>(*m_form, "subjectsLevelsFrame")->isVisible());
        QVERIFY(subjectsTabEmpty());
        QVERIFY(!weakTabEmpty());
        QVERIFY(!topTabEmpty());
        QApplication::processEvents();
        // Showing the frame leaves the width as set.
        QCOMPARE(m_form->width(), 1100);
        QVERIFY(m_form->minimumSizeHint().width() <= 1100);
        // The chart-type box shows its longest caption whole.
        QVERIFY(part<QComboBox>(*m_form, "chartTypeBox")->width()
            >= part<QComboBox>(*m_form, "chartTypeBox")->sizeHint().width());
        QVERIFY(
            testing::saveRender(m_form, words().renderPrefix + QStringLiteral("_aggregate_1100")));
        QTest::mouseClick(part<QPushButton>(*m_form, "showSubjectsButton"), Qt::LeftButton);
        // The aggregate layout has seven columns.
        QCOMPARE(part<AnalysisGrid>(*m_form, "subjectsGrid")->columnCount(), 7);
        // The one-line title names the first excellence level, the frame's starting pick.
        QVERIFY(m_form->shownSubjects().titleOneLine.contains(
            QStringLiteral(" ) و مستوى التفوق ( %1 )").arg(words().subjectsExcelLevels.first())));
        clickOption(part<QRadioButton>(*m_form, "perGradeButton"));
        QVERIFY(!part<QFrame>(*m_form, "subjectsLevelsFrame")->isVisible());
        QVERIFY(subjectsTabEmpty());
        // Hiding the frame again leaves the width unchanged as well.
        QCOMPARE(m_form->width(), 1100);
    }

    void arrowKeysOnTheTabsShowTheirPages_data() { opensOnTheFirstClass_data(); }
    void arrowKeysOnTheTabsShowTheirPages()
    {
        QFETCH(Stage, stage);
        QVERIFY(open(stage));
        // In a right-to-left tab strip the left arrow moves to the next tab.
        part<QTabBar>(*m_form, "analysisTabs")->setFocus();
        // Left arrow, the next tab in a right-to-left strip.
        QTest::keyClick(part<QTabBar>(*m_form, "analysisTabs"), Qt::Key_Left);
        QCOMPARE(part<QTabBar>(*m_form, "analysisTabs")->currentIndex(), 1);
        QVERIFY(tabPage(analysis::AnalysisWindowBase::SubjectsTab)->isVisible());
        QVERIFY(tabPage(analysis::AnalysisWindowBase::SubjectsTab)->isEnabled());
        QVERIFY(!tabPage(analysis::AnalysisWindowBase::WeakTab)->isVisible());
        part<QTabBar>(*m_form, "subjectsViewTabs")->setFocus();
        // The inner view tabs move the same way.
        QTest::keyClick(part<QTabBar>(*m_form, "subjectsViewTabs"), Qt::Key_Left);
        QCOMPARE(part<QTabBar>(*m_form, "subjectsViewTabs")->currentIndex(), 1);
        QVERIFY(subjectsViewPage(analysis::AnalysisWindowBase::ChartView)->isVisible());
        QVERIFY(!subjectsViewPage(analysis::AnalysisWindowBase::CountsView)->isVisible());
    }

    void viewRightOnTheOkCommands_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<QVariant>("right");
        QTest::addColumn<bool>("runs");
        for (Stage stage : kStages) {
            stageRow(stage, "refused") << QVariant(0) << false;
            // NULL in Right_9 counts as granted.
            stageRow(stage, "no value") << QVariant() << true;
            stageRow(stage, "granted") << QVariant(1) << true;
        }
    }
    void viewRightOnTheOkCommands()
    {
        QFETCH(Stage, stage);
        QFETCH(QVariant, right);
        QFETCH(bool, runs);
        QVERIFY(open(stage));
        setRight(QStringLiteral("Right_9"), right);
        // The third analysis stores a count on each student it reads.
        folder().exec(QStringLiteral("UPDATE student SET count_momtaz = 'x'"));
        // The level that lists students, so a run leaves the weak tab filled.
        pick(part<QComboBox>(*m_form, "weakLevelBox"), words().weakLevelWithRows);
        ui::MessageHook hook;
        press(analysis::AnalysisWindowBase::WeakTab, part<QPushButton>(*m_form, "showWeakButton"));
        press(analysis::AnalysisWindowBase::SubjectsTab,
            part<QPushButton>(*m_form, "showSubjectsButton"));
        press(analysis::AnalysisWindowBase::TopStudentsTab, showTopButton());
        QCOMPARE(weakTabEmpty(), !runs);
        QCOMPARE(subjectsTabEmpty(), !runs);
        QCOMPARE(topTabEmpty(), !runs);
        const auto counts = session().database().query(
            QStringLiteral("SELECT count(*) FROM student WHERE count_momtaz = 'x'"));
        if (!runs) {
            QCOMPARE(hook.texts(), QStringList(3, users::Refusal::View));
            // Refusals use the PlainOk style.
            QCOMPARE(hook.shown().first().style, ui::MsgStyle::PlainOk);
            QCOMPARE(counts.rows.first().first().toInt(), words().students); // nothing counted
        } else {
            QVERIFY(hook.shown().isEmpty());
            // The student without results and the other class keep theirs.
            QCOMPARE(counts.rows.first().first().toInt(), 2);
        }
    }

    // The third tab's export takes each stage's own object name.
    void printRightOnExports_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("tab");
        for (Stage stage : kStages) {
            for (const char* c :
                { "exportWeakButton", "exportWeakDraftButton", "parentNoticeButton" })
                stageRow(stage, c) << QString::fromLatin1(c) << 0;
            for (const char* c : { "exportSubjectsButton", "exportChartButton" })
                stageRow(stage, c) << QString::fromLatin1(c) << 1;
            for (const QString& c :
                { stageWindow(stage).exportTop, QStringLiteral("thanksLettersButton") })
                stageRow(stage, qPrintable(c)) << c << 2;
        }
    }
    void printRightOnExports()
    {
        QFETCH(Stage, stage);
        QFETCH(QString, command);
        QFETCH(int, tab);
        // A fresh window shows nothing, so with the right granted each export reaches the no-data
        // check.
        QVERIFY(open(stage));
        auto* button = child<QPushButton>(command);
        QVERIFY(button);
        ui::MessageHook hook;
        // Granted, nothing shown yet: no data.
        press(tab, button);
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("لا يوجد بيانات") });
        QCOMPARE(hook.shown().last().style, ui::MsgStyle::Ok);
        // Refused: the right comes first, whatever the grid holds.
        hook.clear();
        // Only Right_14 is refused; cleanup grants it again.
        setRight(QStringLiteral("Right_14"), 0);
        // Clicked directly: its tab is already current.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { users::Refusal::PrintData });
        QCOMPARE(hook.shown().last().style, ui::MsgStyle::PlainOk);
    }

    void refusedRightBuildsNothing_data() { printRightOnExports_data(); }
    // A refused print right must stop each export before anything is written, opened, or shown,
    // even with every tab holding results.
    void refusedRightBuildsNothing()
    {
        QFETCH(Stage, stage);
        QFETCH(QString, command);
        QFETCH(int, tab);
        QVERIFY(open(stage));
        runAllThree();
        const QString chartFile = session().path(reports::kChartFileName);
        // Removed first, so its absence afterwards shows that no chart file was written.
        QFile::remove(chartFile);
        setRight(QStringLiteral("Right_14"), 0);

        ui::MessageHook hook;
        press(tab, child<QPushButton>(command));
        QCOMPARE(hook.texts(), QStringList { users::Refusal::PrintData });
        QVERIFY(m_opened.isEmpty());
        QVERIFY(!QFile::exists(chartFile));
        QVERIFY(!session().windows().find<letters::NoticesWindow>());
        QVERIFY(!session().windows().find<letters::ThanksLettersWindow>());
        // The window is enabled again, or was never disabled.
        QVERIFY(m_form->isEnabled());
    }

    void wheelPagesEveryGridUnderThePointer_data() { opensOnTheFirstClass_data(); }
    void wheelPagesEveryGridUnderThePointer()
    {
        QFETCH(Stage, stage);
        QVERIFY(open(stage));
        // Eighty rows under the third tab's header, so both grids have room to page.
        analysis::ResultTable t = words().emptyTopTable();
        for (int i = 1; i <= 80; ++i)
            t.rows << QList<analysis::Value> { analysis::Value(qint64(i)),
                analysis::Value(QStringLiteral("طالب")) };
        part<AnalysisGrid>(*m_form, "weakGrid")->showTable(t);
        topGrid()->showTable(t);
        // Both grids start on their first data row.
        part<AnalysisGrid>(*m_form, "weakGrid")->setTopGridRow(1);
        topGrid()->setTopGridRow(1);
        // Outside every grid: nothing moves.
        const QPoint bar = part<QWidget>(*m_form, "selectionBar")->mapToGlobal(QPoint(5, 5));
        // -120 is one notch toward the user, a scroll down; over the selection bar no grid moves.
        m_form->wheelTurned(0, -120, bar.x(), bar.y());
        QCOMPARE(part<AnalysisGrid>(*m_form, "weakGrid")->topGridRow(), 1);
        QCOMPARE(topGrid()->topGridRow(), 1);
        // Over the first tab's grid: it pages down, and so does the hidden
        // third tab's grid lying at the same place.
        const QPoint centre
            = part<AnalysisGrid>(*m_form, "weakGrid")
                  ->mapToGlobal(part<AnalysisGrid>(*m_form, "weakGrid")->rect().center());
        m_form->wheelTurned(0, -120, centre.x(), centre.y());
        QVERIFY(part<AnalysisGrid>(*m_form, "weakGrid")->topGridRow() > 5);
        // The hidden third grid pages as well, since it lies under the same point.
        QVERIFY(topGrid()->topGridRow() > 5);
        // One notch up returns the first grid to its first row.
        m_form->wheelTurned(0, 120, centre.x(), centre.y());
        QCOMPARE(part<AnalysisGrid>(*m_form, "weakGrid")->topGridRow(), 1);
        // A real wheel turn over the grid reaches wheelTurned through the window's hook.
        QWidget* viewport = part<AnalysisGrid>(*m_form, "weakGrid")->viewport();
        const QPointF local = viewport->rect().center();
        // A real wheel event with no pixel delta and one notch down.
        QWheelEvent turn(local, viewport->mapToGlobal(local), QPoint(), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &turn);
        QVERIFY(part<AnalysisGrid>(*m_form, "weakGrid")->topGridRow() > 5);
    }

    void wheelOverABoxKeepsItsPick_data() { opensOnTheFirstClass_data(); }
    void wheelOverABoxKeepsItsPick()
    {
        QFETCH(Stage, stage);
        QVERIFY(open(stage));
        // Each box with the tab it is shown on; the third tab's own boxes are added below.
        QList<std::pair<QComboBox*, int>> boxes { { part<QComboBox>(*m_form, "classBox"), 0 },
            { part<QComboBox>(*m_form, "sectionBox"), 0 },
            { part<QComboBox>(*m_form, "weakLevelBox"), 0 } };
        for (const auto& [name, text] : words().topBoxes)
            boxes.append({ child<QComboBox>(name), 2 });
        for (const auto& [box, tab] : boxes) {
            clickTab(part<QTabBar>(*m_form, "analysisTabs"), tab);
            const int picked = box->currentIndex();
            // A next item exists, so an unchanged index shows the wheel was held back rather than
            // out of items.
            QVERIFY(box->count() > picked + 1);
            const QPointF local = box->rect().center();
            QWheelEvent turn(local, box->mapToGlobal(local), QPoint(), QPoint(0, -120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &turn);
            QCOMPARE(box->currentIndex(), picked);
        }
    }

    void closingShowsTheMainWindow_data() { opensOnTheFirstClass_data(); }
    void closingShowsTheMainWindow()
    {
        QFETCH(Stage, stage);
        QVERIFY(open(stage));
        // The main window is loaded and hidden, so only the close below can show it again.
        QWidget* main = session().windows().load<app::MainWindow>();
        QVERIFY(main);
        main->hide();
        // The wheel hook is in place while open and gone after closing.
        QVERIFY(ui::isWheelHooked(m_form));
        m_form->close();
        QVERIFY(!ui::isWheelHooked(m_form));
        QVERIFY(main->isVisible());
        // Hidden again so no later slot starts with it shown.
        main->hide();
    }

    void renderTabs_data() { opensOnTheFirstClass_data(); }
    void renderTabs()
    {
        QFETCH(Stage, stage);
        QVERIFY(open(stage));
        const QString prefix = words().renderPrefix + QLatin1Char('_');
        // The level that lists students, so the first render shows rows.
        pick(part<QComboBox>(*m_form, "weakLevelBox"), words().weakLevelWithRows);
        QTest::mouseClick(part<QPushButton>(*m_form, "showWeakButton"), Qt::LeftButton);
        QVERIFY(testing::saveRender(m_form, prefix + QStringLiteral("tab1")));

        clickTab(part<QTabBar>(*m_form, "analysisTabs"), analysis::AnalysisWindowBase::SubjectsTab);
        QTest::mouseClick(part<QPushButton>(*m_form, "showSubjectsButton"), Qt::LeftButton);
        QVERIFY(testing::saveRender(m_form, prefix + QStringLiteral("tab2_counts")));
        clickOption(part<QRadioButton>(*m_form, "aggregateButton"));
        // The aggregate analysis is run again, so the chart rendered next draws it.
        QTest::mouseClick(part<QPushButton>(*m_form, "showSubjectsButton"), Qt::LeftButton);
        QVERIFY(testing::saveRender(m_form, prefix + QStringLiteral("tab2_aggregate")));
        clickTab(
            part<QTabBar>(*m_form, "subjectsViewTabs"), analysis::AnalysisWindowBase::ChartView);
        QVERIFY(subjectsViewPage(analysis::AnalysisWindowBase::ChartView)->isVisible());
        QVERIFY(!subjectsViewPage(analysis::AnalysisWindowBase::CountsView)->isVisible());
        QVERIFY(testing::saveRender(m_form, prefix + QStringLiteral("tab2_chart")));
        // Item 1 is the 3D bars type.
        pick(part<QComboBox>(*m_form, "chartTypeBox"), 1);
        QVERIFY(testing::saveRender(m_form, prefix + QStringLiteral("tab2_chart3d")));

        clickTab(
            part<QTabBar>(*m_form, "analysisTabs"), analysis::AnalysisWindowBase::TopStudentsTab);
        QTest::mouseClick(showTopButton(), Qt::LeftButton);
        QVERIFY(tabPage(analysis::AnalysisWindowBase::TopStudentsTab)->isVisible());
        QVERIFY(!tabPage(analysis::AnalysisWindowBase::WeakTab)->isVisible());
        QVERIFY(testing::saveRender(m_form, prefix + QStringLiteral("tab3")));
        // Switching back shows the same results.
        clickTab(part<QTabBar>(*m_form, "analysisTabs"), analysis::AnalysisWindowBase::SubjectsTab);
        // Switching tabs keeps each analysis: four rows in the subjects grid, three in the weak
        // grid.
        QCOMPARE(part<AnalysisGrid>(*m_form, "subjectsGrid")->gridRowCount(), 4);
        clickTab(part<QTabBar>(*m_form, "analysisTabs"), analysis::AnalysisWindowBase::WeakTab);
        QCOMPARE(part<AnalysisGrid>(*m_form, "weakGrid")->gridRowCount(), 3);
    }

    void titlesAreBorderedAcrossTheirPage_data() { opensOnTheFirstClass_data(); }
    void titlesAreBorderedAcrossTheirPage()
    {
        QFETCH(Stage, stage);
        QVERIFY(open(stage));
        runAllThree();
        // Each title with the tab whose page shows it.
        const QList<std::pair<int, QLabel*>> titles {
            { analysis::AnalysisWindowBase::WeakTab, part<QLabel>(*m_form, "weakTitleLabel") },
            { analysis::AnalysisWindowBase::SubjectsTab,
                part<QLabel>(*m_form, "subjectsTitleLabel") },
            { analysis::AnalysisWindowBase::SubjectsTab, part<QLabel>(*m_form, "chartTitleLabel") },
            { analysis::AnalysisWindowBase::TopStudentsTab, topTitle() },
        };
        for (const auto& [tab, title] : titles) {
            clickTab(part<QTabBar>(*m_form, "analysisTabs"), tab);
            // The chart title is shown in the chart view, the other titles in the counts view.
            clickTab(part<QTabBar>(*m_form, "subjectsViewTabs"),
                title == part<QLabel>(*m_form, "chartTitleLabel")
                    ? analysis::AnalysisWindowBase::ChartView
                    : analysis::AnalysisWindowBase::CountsView);
            // Lets the tab switch lay out before the title is grabbed.
            QApplication::processEvents();
            QVERIFY(title->isVisible());
            QVERIFY(title->text().contains(QStringLiteral("\r\n")));
            // A line on every side, the background inside it.
            const QImage image = title->grab().toImage();
            const int w = image.width();
            const int h = image.height();
            // Mid-height at both side edges and a quarter across at the top and bottom edges, each
            // of them dark.
            for (const QPoint& edge :
                { QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 4, 0), QPoint(w / 4, h - 1) })
                QVERIFY2(qGray(image.pixel(edge)) < 100, qPrintable(title->objectName()));
            // Three pixels in from the left edge the background shows, light.
            QVERIFY(qGray(image.pixel(3, h / 2)) > 150);
            // Across its page, its two lines whole and centred.
            QVERIFY(title->width() >= title->parentWidget()->width() - 30);
            QVERIFY(title->height() >= title->sizeHint().height());
            QCOMPARE(title->alignment(), Qt::AlignCenter);
        }
    }

    void longListsOpenOnTheirFirstRows_data() { opensOnTheFirstClass_data(); }
    void longListsOpenOnTheirFirstRows()
    {
        QFETCH(Stage, stage);
        const StageWindow& w = stageWindow(stage);
        analysis::AnalysisWindowBase* form = openLargeClass(stage);
        QVERIFY(form);
        // The two lowest grades: every student of the class is listed.
        const QStringList grades = stageGrades(stage);
        // indexOf gives -1 when the joined name is not a level, caught by the check below; the
        // intermediate list holds it at index 2.
        const int twoLowest
            = int(w.weakLevels.indexOf(grades[0] + QStringLiteral(" و ") + grades[1]));
        QVERIFY(twoLowest >= 0);
        pick(part<QComboBox>(*form, "weakLevelBox"), twoLowest);
        QTest::mouseClick(part<QPushButton>(*form, "showWeakButton"), Qt::LeftButton);
        QApplication::processEvents();
        AnalysisGrid* grid = part<AnalysisGrid>(*form, "weakGrid");
        // The header and all thirty students.
        QCOMPARE(grid->gridRowCount(), 31);
        QVERIFY(grid->verticalScrollBar()->maximum() > 0); // longer than the grid
        QCOMPARE(grid->topGridRow(), 1);
        // Model row 0 is the first data row, one below the grid's header row.
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(0, 1))));
        QVERIFY(testing::saveRender(form, w.renderPrefix + QStringLiteral("_long_list")));

        // The notices list the same students from its first.
        QTest::mouseClick(part<QPushButton>(*form, "parentNoticeButton"), Qt::LeftButton);
        // Pressing the notice command opens the notices window over the large school's session.
        auto* notices = m_largeSession->windows().find<letters::NoticesWindow>();
        QVERIFY(notices && notices->isVisible());
        QApplication::processEvents();
        QListWidget* list = part<QListWidget>(*notices, "studentList");
        // The same thirty students, scrolled to the top.
        QCOMPARE(list->count(), 30);
        QVERIFY(list->verticalScrollBar()->maximum() > 0);
        QCOMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->minimum());
        QVERIFY(list->viewport()->rect().contains(list->visualItemRect(list->item(0))));
        QVERIFY(testing::saveRender(notices, w.renderPrefix + QStringLiteral("_long_notices")));
    }

    void chartReadsAtEverySizeTheWindowAllows_data() { opensOnTheFirstClass_data(); }
    void chartReadsAtEverySizeTheWindowAllows()
    {
        QFETCH(Stage, stage);
        const StageWindow& w = stageWindow(stage);
        analysis::AnalysisWindowBase* form = openLargeClass(stage);
        QVERIFY(form);
        clickTab(part<QTabBar>(*form, "analysisTabs"), analysis::AnalysisWindowBase::SubjectsTab);
        QTest::mouseClick(part<QPushButton>(*form, "showSubjectsButton"), Qt::LeftButton);
        clickTab(part<QTabBar>(*form, "subjectsViewTabs"), analysis::AnalysisWindowBase::ChartView);
        const analysis::ChartData data
            = part<analysis::SubjectsChart>(*form, "subjectsChart")->data();
        // One row per subject of the large class.
        QCOMPARE(data.rowCount(), 8);
        // One series colour per grade column, for reading the bars back from the picture.
        QList<QColor> colours;
        for (int c = 0; c < data.columnCount(); ++c)
            colours << analysis::seriesColor(c);

        // The smallest window the user can make still fits the screen.
        const QSize smallest = form->minimumSize();
        // The smallest window must fit a 1366×700 area.
        QVERIFY2(smallest.width() <= 1366 && smallest.height() <= 700,
            qPrintable(QStringLiteral("%1x%2").arg(smallest.width()).arg(smallest.height())));
        // The smallest size and a full 1366×768 screen, each with every chart type.
        for (const QSize& size : { smallest, QSize(1366, 768) }) {
            form->resize(size);
            QApplication::processEvents();
            QCOMPARE(form->size(), size);
            const QString sizeName = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            for (int item = 0; item < part<QComboBox>(*form, "chartTypeBox")->count(); ++item) {
                pick(part<QComboBox>(*form, "chartTypeBox"), item);
                QApplication::processEvents();
                QVERIFY(testing::saveRender(form,
                    QStringLiteral("%1_chart_%2_type%3").arg(w.renderPrefix, sizeName).arg(item)));
                const auto type
                    = part<analysis::SubjectsChart>(*form, "subjectsChart")->chartType();
                // Only bars and steps can be read back; the other types are rendered and not read.
                if (type != ChartType::Bars2D && type != ChartType::Bars3D
                    && type != ChartType::Steps3D)
                    continue;
                // Every bar in sight, reading as its count, on an axis of
                // at least 120 pixels from 0 to 15.
                const testing::ChartReading reading = testing::readChart(
                    part<analysis::SubjectsChart>(*form, "subjectsChart")->grab().toImage(),
                    colours, 5);
                // Four ticks: 0, 5, 10 and 15.
                QCOMPARE(reading.tickRows.size(), 4);
                // Three steps of five students span at least 120 pixels, so each step is at least
                // 40 pixels.
                QVERIFY2(reading.pixelsPerStep * 3 >= 120,
                    qPrintable(QStringLiteral("%1, type %2: %3 pixels from 0 to 15")
                                   .arg(sizeName)
                                   .arg(item)
                                   .arg(reading.pixelsPerStep * 3)));
                for (int c = 0; c < data.columnCount(); ++c) {
                    QCOMPARE(reading.marks.at(c).size(), data.rowCount());
                    // Each bar within 0.3 of its count, with data rows as subjects and columns as
                    // grades.
                    for (int r = 0; r < data.rowCount(); ++r)
                        QVERIFY2(qAbs(reading.marks.at(c).at(r).value - data.values[r][c]) <= 0.3,
                            qPrintable(QStringLiteral("%1, type %2: %3 of subject %4 reads %5")
                                           .arg(sizeName)
                                           .arg(item)
                                           .arg(data.columnLabels.at(c))
                                           .arg(r)
                                           .arg(reading.marks.at(c).at(r).value)));
                }
            }
        }
    }

    // The laptop's screen, 1366×768: a subject's name that is wider than
    // its column's design width takes the room the grid has left beside the
    // columns, and is cut only where there is none, its cell then showing the
    // whole name in its tooltip.
    void subjectNamesShowWholeWhereThereIsRoom_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("roomEnough");
        for (Stage stage : kStages) {
            stageRow(stage, "1366x768") << QSize(1366, 768) << true;
            // Maximised: the screen's free area (its panel left out) less the
            // window's frame.
            stageRow(stage, "maximised") << QSize(1366, 728).shrunkBy(ui::kFrameAllowance) << true;
            // The size the window opens with; only the primary window's grid,
            // with four levels to the intermediate's five grades, has room there.
            stageRow(stage, "1100x680") << QSize(1100, 680) << (stage == Stage::Primary);
        }
    }
    void subjectNamesShowWholeWhereThereIsRoom()
    {
        QFETCH(Stage, stage);
        QFETCH(QSize, size);
        QFETCH(bool, roomEnough);
        // The longest subject name of the large class.
        const QString name = QStringLiteral("التربية البدنية و الدفاع عن النفس");
        analysis::AnalysisWindowBase* form = openLargeClass(stage);
        QVERIFY(form);
        clickTab(part<QTabBar>(*form, "analysisTabs"), analysis::AnalysisWindowBase::SubjectsTab);
        QTest::mouseClick(part<QPushButton>(*form, "showSubjectsButton"), Qt::LeftButton);
        form->resize(size);
        QApplication::processEvents();
        QCOMPARE(form->size(), size);
        QVERIFY(testing::saveRender(form,
            QStringLiteral("%1_long_subject_%2x%3")
                .arg(stageWindow(stage).renderPrefix)
                .arg(size.width())
                .arg(size.height())));
        AnalysisGrid* grid = part<AnalysisGrid>(*form, "subjectsGrid");
        // The header and the eight subjects.
        QCOMPARE(grid->gridRowCount(), 9);
        int row = 1;
        while (row < grid->gridRowCount() && grid->cellText(row, 1) != name)
            ++row;
        // The long name must be found in the grid.
        QVERIFY(row < grid->gridRowCount());
        const QList<int> design = designWidths(*grid);
        int designTotal = 0;
        for (int width : design)
            designTotal += width;
        const int needed = wholeWidth(*grid, name);
        QVERIFY2(needed > design.at(1), qPrintable(QString::number(needed)));
        // The viewport's width left over after all design widths; it may be negative.
        const int room = grid->viewport()->width() - designTotal;
        // Room enough when the left-over width covers what the name needs beyond its column's
        // design width: with a design width of 150 and a need of 230, room must be at least 80.
        QCOMPARE(room >= needed - design.at(1), roomEnough);
        QList<int> widths = columnWidths(*grid);
        if (roomEnough) {
            // Whole, the other columns as designed, all in view.
            QVERIFY2(widths.at(1) >= needed,
                qPrintable(QStringLiteral("%1 < %2").arg(widths.at(1)).arg(needed)));
            // The column is as wide as its widest cell.
            QVERIFY(widths.at(1) >= cellsWidth(*grid, 1));
            // With column 1 set back to its design width, every column must match its design.
            widths[1] = design.at(1);
            QCOMPARE(widths, design);
            QVERIFY(totalWidth(*grid) <= grid->viewport()->width());
        } else {
            // Cut, in all the room there is, the whole name in its tooltip.
            QCOMPARE(widths.at(1), design.at(1) + std::max(room, 0));
            // Model rows sit one below grid rows, the grid's first row being the header.
            grid->scrollTo(grid->model()->index(row - 1, 1));
            QCOMPARE(toolTipOf(*grid, row - 1, 1), name);
        }
    }

    // ---- The intermediate and secondary window ----

    void weakStudentsOnScreen()
    {
        // The intermediate school's first class, on the first picks.
        QVERIFY(open(Stage::Intermediate));
        QTest::mouseClick(part<QPushButton>(*m_form, "showWeakButton"), Qt::LeftButton);
        QCOMPARE(part<AnalysisGrid>(*m_form, "weakGrid")->gridRowCount(), 3);
        QCOMPARE(
            part<AnalysisGrid>(*m_form, "weakGrid")->cellText(1, 1), QStringLiteral("أحمد علي"));
        QCOMPARE(part<AnalysisGrid>(*m_form, "weakGrid")->cellText(0, 4), kMaths);
        QVERIFY(part<QLabel>(*m_form, "weakTitleLabel")->text().contains(QStringLiteral("\r\n")));
        QCOMPARE(part<QProgressBar>(*m_form, "progressBar")->value(), 0);

        // A subject: the one-subject layout.
        pick(part<QComboBox>(*m_form, "subjectBox"), 2);
        QTest::mouseClick(part<QPushButton>(*m_form, "showWeakButton"), Qt::LeftButton);
        // Six columns in the one-subject layout.
        QCOMPARE(part<AnalysisGrid>(*m_form, "weakGrid")->columnCount(), 6);
        QCOMPARE(
            part<AnalysisGrid>(*m_form, "weakGrid")->cellText(1, 1), QStringLiteral("سعد ناصر"));
        QCOMPARE(part<AnalysisGrid>(*m_form, "weakGrid")->cellText(1, 4), kScience);
    }

    // ---- The primary window ----

    void outstandingInAClassWithoutResults()
    {
        ProgramFolder folder;
        primary::buildSchool(folder);
        primary::addStudent(folder, "3001", QStringLiteral("ماجد سعد"),
            QStringLiteral("الثالث الابتدائي"), QString());
        auto session = folder.session();
        // Built over its own school, with a third class that has a student and no results.
        analysis::PrimaryAnalysisWindow form(*session, session->windows());
        // Item 1 is the third class, listed between the other two.
        pick(part<QComboBox>(form, "classBox"), 1);
        // Nobody is outstanding in a class without subjects; the title is written.
        ui::MessageHook hook;
        // No message; the grid stays with its header and five columns, the title naming the class.
        form.showOutstanding();
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(part<AnalysisGrid>(form, "outstandingGrid")->gridRowCount(), 1);
        QCOMPARE(part<AnalysisGrid>(form, "outstandingGrid")->columnCount(), 5);
        QVERIFY(part<QLabel>(form, "outstandingTitleLabel")
                    ->text()
                    .contains(QStringLiteral("الثالث الابتدائي")));
        // Here the progress bar ends full, not back at zero.
        QCOMPARE(part<QProgressBar>(form, "progressBar")->value(),
            part<QProgressBar>(form, "progressBar")->maximum());
    }

    void primaryAnalysesOnScreen()
    {
        QVERIFY(open(Stage::Primary));
        // Item 3 of the primary levels lists two students here.
        pick(part<QComboBox>(*m_form, "weakLevelBox"), 3);
        QTest::mouseClick(part<QPushButton>(*m_form, "showWeakButton"), Qt::LeftButton);
        QCOMPARE(part<AnalysisGrid>(*m_form, "weakGrid")->gridRowCount(), 3);
        QCOMPARE(
            part<AnalysisGrid>(*m_form, "weakGrid")->cellText(1, 1), QStringLiteral("بدر سالم"));
        // Column 5 holds the student's level in the first subject.
        QCOMPARE(part<AnalysisGrid>(*m_form, "weakGrid")->cellText(1, 5), primary::kCapable);
        QCOMPARE(part<QProgressBar>(*m_form, "progressBar")->value(), 0);

        press(analysis::AnalysisWindowBase::SubjectsTab,
            part<QPushButton>(*m_form, "showSubjectsButton"));
        QCOMPARE(part<AnalysisGrid>(*m_form, "subjectsGrid")->gridRowCount(), 4);
        // Row 2, column 10 holds a share as text with its percent sign.
        QCOMPARE(part<AnalysisGrid>(*m_form, "subjectsGrid")->cellText(2, 10),
            QStringLiteral("66.67 %"));
        QCOMPARE(
            part<analysis::SubjectsChart>(*m_form, "subjectsChart")->data().columnLabels.size(), 4);
        QCOMPARE(part<QLabel>(*m_form, "chartTitleLabel")->text(),
            part<QLabel>(*m_form, "subjectsTitleLabel")->text());
        QVERIFY(!m_form->shownSubjects().titleOneLine.contains(QStringLiteral("\r\n")));

        press(analysis::AnalysisWindowBase::TopStudentsTab, showTopButton());
        QCOMPARE(topGrid()->gridRowCount(), 3);
        QCOMPARE(topGrid()->cellText(1, 1), QStringLiteral("باسل خالد"));
        QCOMPARE(topGrid()->cellText(2, 4), QStringLiteral("متفوق في جميع المواد"));
        QCOMPARE(part<QProgressBar>(*m_form, "progressBar")->value(), 0);
        // A class and section without students keeps what the tab shows.
        ui::MessageHook hook;
        // The second section's students move to a section the window never listed, then item 2,
        // still listed, is run; the data is restored before the checks, so a failing check leaves
        // the shared school as it was.
        folder().exec(QStringLiteral("UPDATE student SET s_section = 'ج' WHERE s_section = 'ب'"));
        pick(part<QComboBox>(*m_form, "sectionBox"), 2);
        QTest::mouseClick(showTopButton(), Qt::LeftButton);
        folder().exec(QStringLiteral("UPDATE student SET s_section = 'ب' WHERE s_section = 'ج'"));
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("لا يوجد طلاب") });
        // The message is shown and the tab is cleared.
        QVERIFY(topTabEmpty());
    }

    void primaryExportsShowTheirAnalysis_data()
    {
        using namespace testing::primary;
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("subject"); // the subject box's entry on the first tab
        QTest::addColumn<bool>("aggregate");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<int>("signatureColumns");

        // The first four headings of every students report.
        const QStringList student { "م", "الاسم", "الصف", "الفصل" };
        QTest::newRow("students by level, all subjects")
            << "exportWeakButton" << 0 << 0 << false << true << student + primary::classSubjects()
            << 3;
        QTest::newRow("students by level, one subject")
            << "exportWeakButton" << 0 << 1 << false << false
            << student + QStringList { "المادة", "المستوى", "ملاحظات" } << 2;
        QTest::newRow("draft") << "exportWeakDraftButton" << 0 << 0 << false << true
                               << student + QStringList { "مواد الضعف" } << 3;
        QTest::newRow("subjects, per level")
            << "exportSubjectsButton" << 1 << 0 << false << true
            << QStringList { "م", "المادة", "عدد الطلاب", kNotPassed, "نسبة", kCapable, "نسبة",
                   kAdvanced, "نسبة", kOutstanding, "نسبة" }
            << 3;
        QTest::newRow("subjects, aggregate")
            << "exportSubjectsButton" << 1 << 0 << true << false
            << QStringList { "م", "المادة", "عدد الطلاب", "الضعف", "نسبة", "التفوق", "نسبة" } << 2;
        QTest::newRow("outstanding students")
            << "exportOutstandingButton" << 2 << 0 << false << false
            << student + QStringList { "المستوى العام" } << 2;
    }
    void primaryExportsShowTheirAnalysis()
    {
        QFETCH(QString, command);
        QFETCH(int, tab);
        QFETCH(int, subject);
        QFETCH(bool, aggregate);
        QFETCH(bool, landscape);
        QFETCH(QStringList, headings);
        QFETCH(int, signatureColumns);
        QVERIFY(open(Stage::Primary));

        // The analysis of the button's tab, with the choices of the row.
        pick(part<QComboBox>(*m_form, "subjectBox"), subject);
        clickTab(part<QTabBar>(*m_form, "analysisTabs"), tab);
        if (aggregate)
            clickOption(part<QRadioButton>(*m_form, "aggregateButton"));
        // The show command, grid and title of each tab, by tab index.
        const std::array<QPushButton*, 3> showButtons { part<QPushButton>(
                                                            *m_form, "showWeakButton"),
            part<QPushButton>(*m_form, "showSubjectsButton"), showTopButton() };
        const std::array<AnalysisGrid*, 3> grids { part<AnalysisGrid>(*m_form, "weakGrid"),
            part<AnalysisGrid>(*m_form, "subjectsGrid"), topGrid() };
        const std::array<QLabel*, 3> titles { part<QLabel>(*m_form, "weakTitleLabel"),
            part<QLabel>(*m_form, "chartTitleLabel"), topTitle() };
        // Runs the analysis on the tab the row names, so the export has a grid to copy.
        QTest::mouseClick(showButtons[tab], Qt::LeftButton);
        const QList<QStringList> shown = testing::gridRows(*grids[tab]);
        // At least one data row beside the header.
        QVERIFY(shown.size() > 1);

        ui::MessageHook hook;
        QTest::mouseClick(child<QPushButton>(command), Qt::LeftButton);
        // On failure, prints the last message shown.
        QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.last()));
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_form->isEnabled());
        auto* progress = ui::ProgressWindow::instance(session().windows());
        QVERIFY(!progress->isVisible());
        QCOMPARE(progress->windowTitle(), reports::kExportCaption);
        // The progress bar counts every grid row, header included.
        QCOMPARE(testing::part<QProgressBar>(*progress, "bar")->value(), int(shown.size()));

        // Letterhead, the analysis as shown under its title, signatures.
        // Kept for a person to look at, converted to PDF.
        const QString renders = testing::renderDir();
        // An empty render directory keeps no copy; the data tag is cut to lowercase letters joined
        // by underscores, so "students by level, all subjects" becomes
        // primary_students_by_level_all_subjects.docx.
        if (!renders.isEmpty()) {
            const QString kept = QDir(renders).filePath(
                QStringLiteral("primary_%1.docx")
                    .arg(QString::fromLatin1(QTest::currentDataTag())
                             .replace(QRegularExpression(QStringLiteral("[^a-z]+")),
                                 QStringLiteral("_"))));
            QFile::remove(kept);
            QVERIFY(QFile::copy(m_opened.first(), kept));
        }
        const Report report(m_opened.first());
        // Two top-level tables: the analysis is the second.
        QCOMPARE(int(report.tables.size()), 2);
        QCOMPARE(report.landscape, landscape);
        QCOMPARE(report.columns(1), int(headings.size()));
        QCOMPARE(report.row(1, 0), headings);
        // One row per grid row, then the row that holds the signatures.
        QCOMPARE(countOf(report.tables.at(1), "w:tr"), int(shown.size()) + 1);
        // A share's "%" is kept on its number's line by a no-break space,
        // which prints as the grid's blank.
        QStringList firstRow = report.row(1, 1);
        // No-break spaces read as plain spaces, as in the grid.
        firstRow.replaceInStrings(QStringLiteral("\u00A0"), QStringLiteral(" "));
        QCOMPARE(firstRow.mid(0, 4), shown.at(1).mid(0, 4));
        // The draft's later cells gather subjects and levels, so only its first four cells match
        // the grid.
        if (command != QLatin1String("exportWeakDraftButton"))
            QCOMPARE(firstRow.mid(0, shown.at(1).size()), shown.at(1));
        QCOMPARE(
            countOf(testing::signaturesOf(report.tables.at(1)).child("w:tblGrid"), "w:gridCol"),
            signatureColumns);
        // Each line of the tab's title appears in the report's text.
        for (const QString& line : titles[tab]->text().split(QStringLiteral("\r\n")))
            QVERIFY2(report.text.contains(line), qPrintable(line));
    }

    void primaryDraftGathersTheLevelsOfEachStudent()
    {
        QVERIFY(open(Stage::Primary));
        // The two lowest levels together.
        pick(part<QComboBox>(*m_form, "weakLevelBox"), 3); // "غير مجتاز و متمكن"
        QTest::mouseClick(part<QPushButton>(*m_form, "showWeakButton"), Qt::LeftButton);
        QCOMPARE(
            part<AnalysisGrid>(*m_form, "weakGrid")->cellText(1, 1), QStringLiteral("بدر سالم"));
        QTest::mouseClick(part<QPushButton>(*m_form, "exportWeakDraftButton"), Qt::LeftButton);
        QCOMPARE(m_opened.size(), 1);
        const Report report(m_opened.first());
        // The fifth cell lists each of the student's subjects with its level, each pair followed
        // by a space.
        QCOMPARE(report.row(1, 1).value(4),
            QStringLiteral("( %1 / %2 ) ( %3 / %4 ) ")
                .arg(primary::kMaths, primary::kNotPassed, primary::kScience, primary::kCapable));
    }

    void primaryChartReportDrawsTheChartAsItStands()
    {
        QVERIFY(open(Stage::Primary));
        // A picture left by an earlier export must never reach a report.
        const QString chartFile = session().path(reports::kChartFileName);
        // A small red picture at the chart file's path, in the way of the export.
        QImage stale(10, 10, QImage::Format_RGB32);
        stale.fill(Qt::red);
        QVERIFY(stale.save(chartFile, "BMP"));

        press(analysis::AnalysisWindowBase::SubjectsTab,
            part<QPushButton>(*m_form, "showSubjectsButton"));
        ui::MessageHook hook;
        QTest::mouseClick(part<QPushButton>(*m_form, "exportChartButton"), Qt::LeftButton);
        QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.last()));
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_form->isEnabled());
        const QImage bars = part<analysis::SubjectsChart>(*m_form, "subjectsChart")
                                ->renderChart(reports::kChartPictureSize)
                                .convertToFormat(QImage::Format_RGB32);
        const Report first(m_opened.first());
        QVERIFY(first.landscape);
        QCOMPARE(first.row(1, 0), QStringList { m_form->shownSubjects().titleOneLine });
        // The report holds exactly one picture, the current chart.
        QCOMPARE(first.pictures(), QList<QImage> { bars });
        // The stale picture at the chart file was replaced by the current chart.
        QCOMPARE(QImage(chartFile).convertToFormat(QImage::Format_RGB32), bars);

        // Another chart type: the next report shows the pie, the first keeps the bars.
        pick(part<QComboBox>(*m_form, "chartTypeBox"), 2);
        QTest::mouseClick(part<QPushButton>(*m_form, "exportChartButton"), Qt::LeftButton);
        QCOMPARE(m_opened.size(), 2);
        const QImage pie = part<analysis::SubjectsChart>(*m_form, "subjectsChart")
                               ->renderChart(reports::kChartPictureSize)
                               .convertToFormat(QImage::Format_RGB32);
        QVERIFY(pie != bars);
        QCOMPARE(Report(m_opened.at(1)).pictures(), QList<QImage> { pie });
        // pictures reads the first file again, so this shows the second export wrote a new
        // document and left the first one as it was.
        QCOMPARE(first.pictures(), QList<QImage> { bars });
    }
};

// Creates the application and runs the slots in the order they are declared.
QTEST_MAIN(TestAnalysisWindows)
#include "tst_analysis_windows.moc"
