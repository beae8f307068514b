// The notices of academic delay and the letters of thanks, driven as a user
// would: ticks, date, template, preview and print through a private CUPS.

#include "core/platform/desktop/desktop.h"
#include "core/platform/office/pdf_converter.h"
#include "core/users/rights.h"
#include "gui/app/application.h"
#include "gui/calendar/date_picker.h"
#include "gui/letters/student_letters_window.h"
#include "gui/letters/templates_window.h"
#include "gui/ui/message.h"
#include "gui/ui/progress_window.h"
#include "support/find_part.h"
#include "support/late_expose.h"
#include "support/private_cups.h"
#include "support/program_folder.h"
#include "support/render_dir.h"
#include "support/result_text.h"
#include "support/visual_order.h"
#include "support/word_template.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

using letters::NoticesWindow;
using letters::StudentLettersWindow;
using letters::ThanksLettersWindow;
using testing::part;

namespace {

// An analysis grid as a test writes it: row 0 the headings.
using GridRows = QList<QStringList>;

// The rows as the analysis hands them over: the ranking's columns for the
// ranking grid, else the student's own columns and then his subjects.
analysis::ResultTable handed(const GridRows& rows)
{
    // Same rule as in the letters test: a ranking heading in column 4 picks rankingKinds(), and
    // value() lets an empty grid fall through to the other branch.
    const bool ranking = rows.value(0).value(4) == QStringLiteral("ترتيب الصف");
    return testing::resultOf(rows, ranking ? testing::rankingKinds() : QList<analysis::Column> {});
}

// Texts compared with what ui::MessageHook captures. kSuccess ends a print with no error. kOnlyOne
// answers a preview with other than one tick, and kAtLeastOne a print with none. kNoTemplate
// answers an action with no chosen template.
const QString kSuccess = QStringLiteral("تم إرسال جميع أوامر الطباعة");
const QString kOnlyOne = QStringLiteral("حدد طالب واحد فقط");
const QString kAtLeastOne = QStringLiteral("حدد طالب واحد على الأقل");
const QString kNoTemplate = QStringLiteral("حدد النموذج المستخدم للطباعة");

// Ten weak students over two subjects; the 3rd and the 9th share a name.
GridRows weakGrid()
{
    // Odd-numbered students fail mathematics. Only student 9 has a science grade and section ب, so
    // item 8 gives "( الرياضيات / ضعيف ) ( العلوم / مقبول ) ". Student 3 has the same name but is
    // in section أ, so a letter filled from the wrong row shows.
    GridRows grid { { "م", "الاسم", "الصف", "الفصل", "الرياضيات", "العلوم" } };
    for (int i = 1; i <= 10; ++i) {
        const QString name
            = (i == 3 || i == 9) ? QStringLiteral("محمد سعد") : QStringLiteral("الطالب %1").arg(i);
        grid << QStringList { QString::number(i), name, QStringLiteral("الثاني متوسط"),
            i == 9 ? QStringLiteral("ب") : QStringLiteral("أ"),
            i % 2 ? QStringLiteral("ضعيف") : QString(),
            i == 9 ? QStringLiteral("مقبول") : QString() };
    }
    return grid;
}

// The same ten students ranked: twelve columns.
GridRows rankingGrid()
{
    // Copies name, grade and section from weakGrid, so item n is the same student in both grids.
    // Class rank is i and section rank i + 20, so student 9 reads "9 / 29" and is the only one
    // with the overall grade ممتاز.
    GridRows grid { { "م", "الاسم", "الصف", "الفصل", "ترتيب الصف", "ترتيب الفصل", "ضعيف", "مقبول",
        "جيد", "جيد جداً", "ممتاز", "التقدير العام" } };
    const GridRows weak = weakGrid();
    for (int i = 1; i <= 10; ++i)
        grid << QStringList { QString::number(i), weak[i][1], weak[i][2], weak[i][3],
            QString::number(i), QString::number(i + 20), "0", "0", "0", "0", "9",
            i == 9 ? QStringLiteral("ممتاز") : QStringLiteral("جيد جداً") };
    return grid;
}

// A template holding every placeholder of both letters, the logo in the header.
QString letterTemplate(const QString& folder)
{
    // One template serves both kinds. A notice leaves the rank placeholders unfilled and a thanks
    // letter leaves the weak-subject one, and the preview tests look for exactly that in the
    // document text.
    testing::WordTemplate word;
    word.header = testing::paragraph(testing::run(QStringLiteral("%الشعار%")));
    QString body;
    for (const char* line : { "الطالب: %الاسم% الصف: %الصف% الفصل: %الفصل%",
             "العام: %العام% الفترة: %الفترة%", "التاريخ: %التاريخ%", "المواد: %مواد الضعف%",
             "الترتيب: %الترتيب على الصف% / %الترتيب على الفصل% التقدير: %التقدير العام%",
             "%المدرسة% - %المدير% %مسمى المدير%" })
        body += testing::paragraph(testing::run(QString::fromUtf8(line)));
    word.body = body;
    // init() treats an empty returned path as a failure to write the template.
    return word.save(folder, QStringLiteral("letter.dotx"));
}

QString documentText(const QString& path)
{
    // Gives an empty string when the file cannot be opened. Otherwise it returns the visible text
    // of word/document.xml inside the package, where the body placeholders were written.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return testing::visibleText(
        testing::packagePart(file.readAll(), QStringLiteral("word/document.xml")));
}

void tick(QListWidget* list, int item)
{
    // Sets the check state directly rather than clicking. The window's ticked count follows this
    // change too, as ticksAreCounted shows.
    list->item(item)->setCheckState(Qt::Checked);
}

} // namespace

class TestStudentLettersWindow : public QObject
{
    Q_OBJECT

private:
    // Each is rebuilt per test in init(): a program folder with its database, and the logged-in
    // session on it. It also makes a visible widget that the letters windows disable and
    // re-enable, the paths the open hook received, and the written template's path.
    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    std::unique_ptr<QWidget> m_analysis; // stands for the analysis window that hands over
    QStringList m_opened;
    QString m_template;

    template <typename W>
    W* handOver(const GridRows& grid,
        std::optional<app::SchoolStage> stage = app::SchoolStage::Intermediate)
    {
        // The window gets the session's window registry, the widget to disable while it is open,
        // the stage and the converted table. It is then given a template named "نموذج", so tests
        // reach the checks that come after the template. checksComeInOrder clears it where it
        // needs to. A null window is returned untouched.
        auto* window = StudentLettersWindow::handOver<W>(
            m_session->windows(), m_analysis.get(), stage, handed(grid));
        if (window)
            window->receiveTemplate(QStringLiteral("نموذج"), m_template);
        return window;
    }
    StudentLettersWindow* openKind(bool notices)
    {
        // Both kinds open at the intermediate stage: notices over the weak grid, thanks letters
        // over the ranking grid.
        if (notices)
            return handOver<NoticesWindow>(weakGrid());
        return handOver<ThanksLettersWindow>(rankingGrid());
    }

private slots:
    void initTestCase() { app::setupApplication(*qApp); }
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        // The school name, manager name and manager title set here are what the preview and PDF
        // tests later find in the filled letter.
        m_folder->exec(QStringLiteral("UPDATE optionform SET school_year = ?, fatra = ?, a_4 = ?, "
                                      "manejar_nam = ?, manejar_manseb = ?, shear_hig = '40', "
                                      "shear_wid = '80'"),
            { QStringLiteral("1446 هـ"), QStringLiteral("الفترة الأولى"),
                QStringLiteral("متوسطة الأمل"), QStringLiteral("سالم الحربي"),
                QStringLiteral("مدير المدرسة") });
        // The logo the letters insert for %الشعار%. One test later overwrites it with bytes that
        // are not a picture.
        QVERIFY(QFile::copy(QStringLiteral(TEST_FIXTURES "/logo-96x48.gif"),
            m_folder->file(QStringLiteral("data_folder/shear.gif"))));
        m_session = m_folder->session();
        QVERIFY(m_session->isLoggedIn());
        m_analysis = std::make_unique<QWidget>();
        m_analysis->show();
        m_template = letterTemplate(m_folder->path());
        QVERIFY(!m_template.isEmpty());
        m_opened.clear();
        // Records each path instead of opening it and reports success, so a preview launches no
        // program and m_opened counts previews.
        platform::desktop::setOpenHook([this](const QString& path) {
            m_opened << path;
            return true;
        });
    }
    void cleanup()
    {
        // Windows are unloaded while m_analysis still exists, because closing a letters window
        // re-enables that widget. The session and the folder go last.
        platform::desktop::setOpenHook({});
        m_session->windows().unloadAll();
        m_analysis.reset();
        m_session.reset();
        m_folder.reset();
    }

    void handOverListsTheGridUnticked()
    {
        NoticesWindow* window = handOver<NoticesWindow>(weakGrid());
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("إشعار تأخر دراسي"));
        QCOMPARE(part<QListWidget>(*window, "studentList")->count(), 10);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(
                part<QListWidget>(*window, "studentList")->item(i)->text(), weakGrid()[i + 1][1]);
            QCOMPARE(
                part<QListWidget>(*window, "studentList")->item(i)->checkState(), Qt::Unchecked);
        }
        QCOMPARE(part<QLabel>(*window, "listedCountLabel")->text(), QStringLiteral("10"));
        QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QStringLiteral("0"));
        // The handing widget stays disabled while a letters window is open, and the window keeps
        // the stage the hand-off carried.
        QVERIFY(!m_analysis->isEnabled());
        QCOMPARE(window->analysisStage(), std::optional(app::SchoolStage::Intermediate));

        // A second hand-off starts afresh: only its names remain.
        window->close();
        QVERIFY(m_analysis->isEnabled());
        // The heading plus the first two students.
        GridRows two = rankingGrid().mid(0, 3);
        auto* thanks = handOver<ThanksLettersWindow>(two, app::SchoolStage::Primary);
        QCOMPARE(thanks->windowTitle(), QStringLiteral("خطابات و شهادات شكر"));
        QCOMPARE(part<QListWidget>(*thanks, "studentList")->count(), 2);
        QCOMPARE(part<QLabel>(*thanks, "listedCountLabel")->text(), QStringLiteral("2"));
        QCOMPARE(thanks->analysisStage(), std::optional(app::SchoolStage::Primary));
        QVERIFY(!m_analysis->isEnabled());
    }

    void ticksAreCounted()
    {
        StudentLettersWindow* window = openKind(true);
        tick(part<QListWidget>(*window, "studentList"), 2);
        tick(part<QListWidget>(*window, "studentList"), 5);
        QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QStringLiteral("2"));
        // The click lands inside the box's area, six pixels from its right edge and at half its
        // height.
        QTest::mouseClick(part<QCheckBox>(*window, "tickAllBox"), Qt::LeftButton, {},
            QPoint(part<QCheckBox>(*window, "tickAllBox")->width() - 6,
                part<QCheckBox>(*window, "tickAllBox")->height() / 2));
        QVERIFY(part<QCheckBox>(*window, "tickAllBox")->isChecked());
        QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QStringLiteral("10"));
        part<QListWidget>(*window, "studentList")->item(4)->setCheckState(Qt::Unchecked);
        QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QStringLiteral("9"));
        // Unticking one item leaves the tick-all box checked, so the next click on it unticks
        // every item and the count drops to 0.
        QVERIFY(part<QCheckBox>(*window, "tickAllBox")->isChecked());
        QTest::mouseClick(part<QCheckBox>(*window, "tickAllBox"), Qt::LeftButton, {},
            QPoint(part<QCheckBox>(*window, "tickAllBox")->width() - 6,
                part<QCheckBox>(*window, "tickAllBox")->height() / 2));
        QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QStringLiteral("0"));
        QCOMPARE(part<QLabel>(*window, "listedCountLabel")->text(), QStringLiteral("10"));
    }

    void checksComeInOrder_data()
    {
        QTest::addColumn<bool>("notices");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<QString>("message");
        // For each kind, each of the five rows decides which check answers first. For a preview
        // the tick count comes before the template, so no ticks and no template still gives
        // kOnlyOne. For a print, zero ticks gives kAtLeastOne before the template is looked at.
        for (bool notices : { true, false }) {
            const char* kind = notices ? "notices" : "thanks";
            auto row = [&](const char* what) {
                // Returns the row's address because a lambda's deduced return type drops the
                // reference QTest::newRow returns and would copy the row object.
                return &QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(
                    QString::fromLatin1(kind), QString::fromLatin1(what))));
            };
            *row("preview, none ticked, no template")
                << notices << true << QList<int> {} << false << kOnlyOne;
            *row("preview, two ticked")
                << notices << true << QList<int> { 1, 3 } << true << kOnlyOne;
            *row("preview, one ticked, no template")
                << notices << true << QList<int> { 1 } << false << kNoTemplate;
            *row("print, none ticked, no template")
                << notices << false << QList<int> {} << false << kAtLeastOne;
            *row("print, one ticked, no template")
                << notices << false << QList<int> { 4 } << false << kNoTemplate;
        }
    }
    void checksComeInOrder()
    {
        QFETCH(bool, notices);
        QFETCH(bool, preview);
        QFETCH(QList<int>, ticked);
        QFETCH(bool, withTemplate);
        QFETCH(QString, message);
        StudentLettersWindow* window = openKind(notices);
        // Clearing both the name and the path leaves the window with no template.
        if (!withTemplate)
            window->receiveTemplate({}, {});
        for (int item : ticked)
            tick(part<QListWidget>(*window, "studentList"), item);
        // A valid date, so the date check cannot be the one that answers.
        part<QLineEdit>(*window, "letterDateBox")->setText(QStringLiteral("1434/05/07"));
        ui::MessageHook hook;
        QTest::mouseClick(preview ? part<QPushButton>(*window, "previewButton")
                                  : part<QPushButton>(*window, "printButton"),
            Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { message });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::Ok);
        QVERIFY(m_opened.isEmpty());
        // Either no progress window was made, or it is hidden.
        QVERIFY(!m_session->windows().find<ui::ProgressWindow>()
            || !m_session->windows().find<ui::ProgressWindow>()->isVisible());
        // The window keeps its state.
        QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QString::number(ticked.size()));
        QCOMPARE(part<QLineEdit>(*window, "letterDateBox")->text(), QStringLiteral("1434/05/07"));
        QVERIFY(window->isEnabled());
    }

    void withoutAStageNothingHappens()
    {
        // With no stage, neither button shows any message.
        StudentLettersWindow* window = handOver<NoticesWindow>(weakGrid(), std::nullopt);
        ui::MessageHook hook;
        QTest::mouseClick(part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
        QTest::mouseClick(part<QPushButton>(*window, "printButton"), Qt::LeftButton);
        QVERIFY(hook.shown().isEmpty());
        // Closing then enables no window.
        window->close();
        QVERIFY(!m_analysis->isEnabled());
    }

    void dateBoxTakesDigitsAndSlashes()
    {
        StudentLettersWindow* window = openKind(true);
        QLineEdit* box = part<QLineEdit>(*window, "letterDateBox");
        box->setFocus();
        // The letter a, the dash and the space are refused, leaving "1434/05/0". Of "78" the box
        // then takes the 7 and refuses the 8, which would be an eleventh character.
        QTest::keyClicks(box, QStringLiteral("14a3- 4/05/0"));
        QCOMPARE(box->text(), QStringLiteral("1434/05/0"));
        QTest::keyClicks(box, QStringLiteral("78"));
        QCOMPARE(box->text(), QStringLiteral("1434/05/07"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QStringLiteral("1434/05/0"));
    }

    void aDateThatIsNoDateIsRefused_data()
    {
        QTest::addColumn<bool>("preview");
        QTest::newRow("preview") << true;
        QTest::newRow("print") << false;
    }
    void aDateThatIsNoDateIsRefused()
    {
        QFETCH(bool, preview);
        // Only the date can fail here: one student is ticked and handOver chose a template.
        StudentLettersWindow* window = openKind(false);
        tick(part<QListWidget>(*window, "studentList"), 0);
        // A month and day without leading zeros are refused, even though the date itself exists.
        part<QLineEdit>(*window, "letterDateBox")->setText(QStringLiteral("1434/5/7"));
        ui::MessageHook hook;
        QTest::mouseClick(preview ? part<QPushButton>(*window, "previewButton")
                                  : part<QPushButton>(*window, "printButton"),
            Qt::LeftButton);
        QCOMPARE(hook.shown().size(), 1);
        QVERIFY(hook.last().contains(QStringLiteral("تاريخ الخطابات غير صحيح")));
        QVERIFY(m_opened.isEmpty());
    }

    void previewFillsTheTickedStudentsRow_data()
    {
        QTest::addColumn<bool>("notices");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        // Item 8 is the second "محمد سعد" (grid row 9, section "ب").
        const QStringList common { "الطالب: محمد سعد الصف: الثاني متوسط الفصل: ب",
            "العام: 1446 هـ الفترة: الفترة الأولى", "التاريخ: 07/05/1434",
            "متوسطة الأمل - سالم الحربي مدير المدرسة" };
        // The box date 1434/05/07 comes out as 07/05/1434: the letter writes day, month, year.
        QTest::newRow("notices") << true << "متوسط"
                                 << common
                + QStringList { "المواد: ( الرياضيات / ضعيف ) ( العلوم / مقبول ) " }
                                 << QStringList { "%مواد الضعف%", "الفصل: أ" };
        QTest::newRow("thanks, intermediate")
            << false << "متوسط" << common + QStringList { "الترتيب: 9 / 29 التقدير: ممتاز" }
            << QStringList { "%الترتيب على الصف%", "الفصل: أ" };
        // At the primary stage the thanks letter leaves all three rank placeholders as the
        // template wrote them, and student 9's class rank never appears.
        QTest::newRow("thanks, primary") << false << "ابتدائي"
                                         << common
                + QStringList { "الترتيب: %الترتيب على الصف% / %الترتيب على الفصل% التقدير: "
                                "%التقدير العام%" }
                                         << QStringList { "الترتيب: 9" };
    }
    void previewFillsTheTickedStudentsRow()
    {
        QFETCH(bool, notices);
        QFETCH(QString, stage);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        // The cast gives both branches of the conditional one type; NoticesWindow* and
        // ThanksLettersWindow* have no common type without it.
        StudentLettersWindow* window = notices
            ? static_cast<StudentLettersWindow*>(
                handOver<NoticesWindow>(weakGrid(), app::stageOfWord(stage)))
            : handOver<ThanksLettersWindow>(rankingGrid(), app::stageOfWord(stage));
        tick(part<QListWidget>(*window, "studentList"), 8);
        part<QLineEdit>(*window, "letterDateBox")->setText(QStringLiteral("1434/05/07"));
        ui::MessageHook hook;
        QTest::mouseClick(part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
        QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.last()));
        QCOMPARE(m_opened.size(), 1);
        // The preview hands over the filled template file itself, not a document.
        QVERIFY(m_opened[0].endsWith(QStringLiteral(".dotx")));
        const QString text = documentText(m_opened[0]);
        for (const QString& line : shown)
            QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral("\n") + text));
        for (const QString& line : notShown)
            QVERIFY2(!text.contains(line), qPrintable(line));
        // The window stays as it was, ready for another preview.
        QVERIFY(window->isEnabled());
        QCOMPARE(part<QLabel>(*window, "tickedCountLabel")->text(), QStringLiteral("1"));
        // A second preview works without reopening the window and opens another file.
        QTest::mouseClick(part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
        QCOMPARE(m_opened.size(), 2);
    }

    void printsTheTickedLettersInListOrder_data()
    {
        QTest::addColumn<bool>("notices");
        QTest::addColumn<QString>("caption");
        QTest::newRow("notices") << true << "جاري طباعة الإشعارات ...";
        QTest::newRow("thanks") << false << "جاري طباعة الخطابات و الشهادات ...";
    }
    void printsTheTickedLettersInListOrder()
    {
        QFETCH(bool, notices);
        QFETCH(QString, caption);
        // A print server run by the test, started before the window prints; its job titles are
        // read back below.
        testing::PrivateCups cups;
        QString error;
        QVERIFY2(cups.start(&error), qPrintable(error));
        StudentLettersWindow* window = openKind(notices);
        // Items 1, 4 and 8 are students 2, 5 and 9, so the jobs come out as الطالب 2, الطالب 5 and
        // محمد سعد, in list order.
        for (int item : { 1, 4, 8 })
            tick(part<QListWidget>(*window, "studentList"), item);
        part<QLineEdit>(*window, "letterDateBox")->setText(QStringLiteral("1434/05/07"));

        // Fetched before the click, so both connections are in place for the first step.
        ui::ProgressWindow* progress = ui::ProgressWindow::instance(m_session->windows());
        QList<int> values;
        connect(testing::part<QProgressBar>(*progress, "bar"), &QProgressBar::valueChanged, this,
            [&](int v) { values << v; });
        QStringList captions;
        bool disabledWhilePrinting = false;
        // Above the letters window whatever the desktop: a dialog window
        // transient for it and modal to it.
        bool ownedWhilePrinting = false;
        // On screen with its caption and bar from the start, even where the
        // window manager is slow to put it there: drawn before the first
        // letter is done.
        const testing::LateExpose late(
            [progress](QWindow* shown) { return shown == progress->windowHandle(); });
        const testing::PaintCount paints({ testing::part<QLabel>(*progress, "captionLabel"),
            testing::part<QProgressBar>(*progress, "bar") });
        std::optional<bool> drawnAtTheFirstStep;
        // At each step this records the progress window's title and whether the letters window was
        // disabled. On the first step only, it records whether the caption and the bar had each
        // been painted. It also records whether the progress window was a window-modal dialog
        // transient for the letters window.
        connect(
            testing::part<QProgressBar>(*progress, "bar"), &QProgressBar::valueChanged, this, [&] {
                captions << progress->windowTitle();
                disabledWhilePrinting = disabledWhilePrinting || !window->isEnabled();
                if (!drawnAtTheFirstStep)
                    drawnAtTheFirstStep
                        = paints.of(testing::part<QLabel>(*progress, "captionLabel")) > 0
                        && paints.of(testing::part<QProgressBar>(*progress, "bar")) > 0;
                ownedWhilePrinting = ownedWhilePrinting
                    || (progress->windowType() == Qt::Dialog
                        && progress->windowModality() == Qt::WindowModal
                        && progress->windowHandle()->transientParent() == window->windowHandle());
            });
        ui::MessageHook hook;
        QTest::mouseClick(part<QPushButton>(*window, "printButton"), Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { kSuccess });
        QCOMPARE(cups.jobTitles(),
            (QStringList { QStringLiteral("الطالب 2"), QStringLiteral("الطالب 5"),
                QStringLiteral("محمد سعد") }));
        // The bar runs over all ten listed students, not the three ticked ones, and ends full.
        QCOMPARE(testing::part<QProgressBar>(*progress, "bar")->maximum(), 10);
        QCOMPARE(testing::part<QProgressBar>(*progress, "bar")->value(), 10);
        QVERIFY(!values.isEmpty());
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QCOMPARE(captions.first(), caption);
        QVERIFY(disabledWhilePrinting);
        QVERIFY(ownedWhilePrinting);
        // The held-back exposure was applied to exactly one window, the progress window.
        QCOMPARE(late.held(), 1);
        QCOMPARE(drawnAtTheFirstStep, std::optional(true));
        // After printing the progress window is hidden, the letters window is enabled again and no
        // preview was opened.
        QVERIFY(!progress->isVisible());
        QVERIFY(window->isEnabled());
        QVERIFY(m_opened.isEmpty());
    }

    void aMissingTemplateOrUnreadableLogoNeverEndsInSuccess_data()
    {
        QTest::addColumn<bool>("removeTemplate");
        QTest::addColumn<QString>("said");
        QTest::newRow("template deleted after it was chosen") << true << "النموذج غير موجود";
        QTest::newRow("logo file unreadable") << false << "«إعدادات الشعار»";
    }
    void aMissingTemplateOrUnreadableLogoNeverEndsInSuccess()
    {
        QFETCH(bool, removeTemplate);
        QFETCH(QString, said);
        testing::PrivateCups cups;
        QString error;
        QVERIFY2(cups.start(&error), qPrintable(error));
        StudentLettersWindow* window = openKind(true);
        tick(part<QListWidget>(*window, "studentList"), 3);
        if (removeTemplate) {
            // The file is removed after the template was chosen, so only the check made at preview
            // or print time finds it gone.
            QVERIFY(QFile::remove(m_template));
        } else {
            // A logo there that is no picture (a school's never chosen
            // logo is left out instead: the parent letters' tests print one).
            QFile logo(m_folder->file(QStringLiteral("data_folder/shear.gif")));
            QVERIFY(logo.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // A GIF signature with nothing after it.
            logo.write("GIF89a");
        }
        ui::MessageHook hook;
        // Both actions are tried. Each must report the problem, and neither may end with kSuccess.
        QTest::mouseClick(part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
        QTest::mouseClick(part<QPushButton>(*window, "printButton"), Qt::LeftButton);
        QCOMPARE(hook.shown().size(), 2);
        for (const QString& text : hook.texts()) {
            QVERIFY2(text.contains(said), qPrintable(text));
            QVERIFY(text != kSuccess);
        }
        if (!removeTemplate)
            QVERIFY(hook.last().contains(QStringLiteral("الطالب 4")));
        QVERIFY(m_opened.isEmpty());
        QVERIFY(cups.jobTitles().isEmpty());
        QVERIFY(window->isEnabled());
    }

    void aMissingStudentRowIsSkippedAndNamed()
    {
        testing::PrivateCups cups;
        QString error;
        QVERIFY2(cups.start(&error), qPrintable(error));
        StudentLettersWindow* window = openKind(false);
        // A list item without a grid row behind it.
        auto* stray = new QListWidgetItem(
            QStringLiteral("طالب بلا صف"), part<QListWidget>(*window, "studentList"));
        stray->setFlags(stray->flags() | Qt::ItemIsUserCheckable);
        stray->setCheckState(Qt::Checked);
        ui::MessageHook hook;
        // Only the stray item is ticked, so the preview names it and opens nothing.
        QTest::mouseClick(part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
        QCOMPARE(hook.shown().size(), 1);
        QVERIFY(hook.last().contains(QStringLiteral("طالب بلا صف")));
        QVERIFY(m_opened.isEmpty());

        hook.clear();
        tick(part<QListWidget>(*window, "studentList"), 0);
        // Two items are now ticked: student 1 prints, and the stray one is named in the single
        // message that replaces kSuccess.
        QTest::mouseClick(part<QPushButton>(*window, "printButton"), Qt::LeftButton);
        QCOMPARE(hook.shown().size(), 1);
        QVERIFY(hook.last() != kSuccess);
        QVERIFY(hook.last().contains(QStringLiteral("طالب بلا صف")));
        QCOMPARE(cups.jobTitles(), QStringList { QStringLiteral("الطالب 1") });
    }

    // A job the print server refuses is named with the server's own words,
    // which read whole inside the Arabic message: the quotes and the full
    // stop stay with the English sentence they belong to.
    void aRefusedJobShowsTheServersWordsWhole()
    {
        testing::PrivateCups cups;
        QString error;
        QVERIFY2(cups.start(&error), qPrintable(error));
        QVERIFY2(cups.rejectJobs(&error), qPrintable(error));
        StudentLettersWindow* window = openKind(true);
        tick(part<QListWidget>(*window, "studentList"), 3);
        ui::MessageHook hook;
        QTest::mouseClick(part<QPushButton>(*window, "printButton"), Qt::LeftButton);
        QCOMPARE(hook.shown().size(), 1);
        QVERIFY(cups.jobTitles().isEmpty());
        const QString text = hook.last();
        const QString opening = QStringLiteral("(رد خدمة الطباعة: \"");
        // If the opening text is missing, indexOf gives -1 and from becomes opening.size() - 1,
        // which the check below rejects.
        const int from = text.indexOf(opening) + opening.size();
        const int to = text.lastIndexOf(QStringLiteral("\")"));
        QVERIFY2(from >= opening.size() && to > from, qPrintable(text));
        QVERIFY2(
            text.mid(from, to - from).contains(QStringLiteral("\"letters\"")), qPrintable(text));

        // Builds a box the way the message was shown. An empty result from testing::outOfPlace
        // means the span between from and to is not out of place in the box's font.
        const auto box = ui::buildMessageBox(text, hook.shown().last().style, ui::messageTitle());
        auto* shown = box->findChild<QTextEdit*>(QStringLiteral("messageText"));
        QVERIFY(shown);
        const QString misplaced = testing::outOfPlace(text, shown->font(), from, to);
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QVERIFY(testing::saveRender(box.get(), QStringLiteral("student_letters_refused_job")));
    }

    void templateButton()
    {
        StudentLettersWindow* window = openKind(true);
        ui::MessageHook hook;
        // Right_34 = 0 takes away the right the template button checks. The refusal uses the plain
        // style, and the chosen template stays.
        m_folder->exec(QStringLiteral("UPDATE users SET Right_34 = 0"));
        QVERIFY(m_session->reloadUser());
        QTest::mouseClick(part<QPushButton>(*window, "templateButton"), Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { QStringLiteral("لا تملك صلاحية الطباعة") });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::PlainOk);
        QCOMPARE(part<QLineEdit>(*window, "templateBox")->text(), QStringLiteral("نموذج"));
        QCOMPARE(window->templatePath(), m_template);
        QVERIFY(!m_session->windows().find<letters::TemplatesWindow>());

        // Granted: the templates window opens on the notices, the choice is
        // dropped, and closing it without a choice leaves none.
        m_folder->exec(QStringLiteral("UPDATE users SET Right_34 = NULL"));
        QVERIFY(m_session->reloadUser());
        hook.clear();
        QTest::mouseClick(part<QPushButton>(*window, "templateButton"), Qt::LeftButton);
        auto* templates = m_session->windows().find<letters::TemplatesWindow>();
        QVERIFY(templates && templates->isVisible());
        QCOMPARE(templates->opener(), window);
        QCOMPARE(testing::part<QLabel>(*templates, "titleLabel")->text(),
            QStringLiteral("قائمة نماذج إشعارات التأخر الدراسي"));
        // While the templates window is open, the letters window is disabled and has no template.
        QVERIFY(!window->isEnabled());
        QVERIFY(part<QLineEdit>(*window, "templateBox")->text().isEmpty());
        QVERIFY(window->templatePath().isEmpty());
        templates->close();
        QVERIFY(window->isEnabled());
        tick(part<QListWidget>(*window, "studentList"), 0);
        // The choice was dropped, so a preview with one tick reports kNoTemplate.
        QTest::mouseClick(part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList { kNoTemplate });
    }

    void datePickerWritesTheLettersDate_data()
    {
        QTest::addColumn<bool>("notices");
        QTest::newRow("notices") << true;
        QTest::newRow("thanks") << false;
    }
    void datePickerWritesTheLettersDate()
    {
        QFETCH(bool, notices);
        StudentLettersWindow* window = openKind(notices);
        QTest::mouseClick(part<QPushButton>(*window, "dateButton"), Qt::LeftButton);
        auto* picker = m_session->windows().find<calendar::DatePicker>();
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->caller(), window);
        // The picker disables its caller until a day is picked.
        QVERIFY(!window->isEnabled());
        // Adding 6 to startColumn picks day 7 of month 5 in 1434, which the box receives
        // zero-padded as 1434/05/07.
        picker->showMonthOf(1434, 5);
        picker->pickDay(picker->layout().startColumn + 6);
        QVERIFY(window->isEnabled());
        QCOMPARE(part<QLineEdit>(*window, "letterDateBox")->text(), QStringLiteral("1434/05/07"));
    }

    void closingEnablesTheHandingWindowHoweverItCloses_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("close box") << 0;
        QTest::newRow("unloaded") << 1;
        QTest::newRow("destroyed") << 2;
    }
    void closingEnablesTheHandingWindowHoweverItCloses()
    {
        QFETCH(int, how);
        // The primary stage hands over: its window comes back, no other.
        QWidget other;
        // A disabled widget that took no part in the hand-off must stay disabled.
        other.setEnabled(false);
        auto* window = handOver<ThanksLettersWindow>(rankingGrid(), app::SchoolStage::Primary);
        QVERIFY(!m_analysis->isEnabled());
        if (how == 0) {
            window->close();
            // The window may go only after events run, so QTRY_VERIFY waits until the registry no
            // longer finds it.
            QTRY_VERIFY(!m_session->windows().find<ThanksLettersWindow>());
        } else if (how == 1) {
            // Unloading one kind, or every window, must re-enable the handing widget just as
            // closing does.
            m_session->windows().unload<ThanksLettersWindow>();
        } else {
            m_session->windows().unloadAll();
        }
        QVERIFY(m_analysis->isEnabled());
        QVERIFY(!other.isEnabled());
    }

    void rendersBothWindows()
    {
        for (bool notices : { true, false }) {
            StudentLettersWindow* window = openKind(notices);
            for (int item : { 1, 4, 8 })
                tick(part<QListWidget>(*window, "studentList"), item);
            part<QLineEdit>(*window, "letterDateBox")->setText(QStringLiteral("1434/05/07"));
            QVERIFY(QTest::qWaitForWindowExposed(window));
            // The framed window must fit on a 1366 by 768 screen.
            QVERIFY(window->frameGeometry().width() <= 1366);
            QVERIFY(window->frameGeometry().height() <= 768);
            QVERIFY(testing::saveRender(window,
                notices ? QStringLiteral("notices-window") : QStringLiteral("thanks-window")));
        }
    }

    void filledNoticeConvertsToPdf()
    {
        StudentLettersWindow* window = openKind(true);
        tick(part<QListWidget>(*window, "studentList"), 8);
        part<QLineEdit>(*window, "letterDateBox")->setText(QStringLiteral("1434/05/07"));
        QTest::mouseClick(part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
        QCOMPARE(m_opened.size(), 1);
        // The preview is a template; the office suite converts it like a document.
        const QString outDir
            = testing::renderDir().isEmpty() ? m_folder->path() : testing::renderDir();
        const platform::office::ConvertResult converted
            = platform::office::convertToPdf({ m_opened[0] }, outDir);
        QVERIFY2(converted.ok, qPrintable(converted.message));
        QProcess text;
        // With "-" as its output, pdftotext writes the extracted text to standard output.
        text.start(QStringLiteral("pdftotext"), { converted.pdfs[0], QStringLiteral("-") });
        // Waits up to 30000 ms, that is 30 seconds, for the conversion to text.
        QVERIFY(text.waitForFinished(30000));
        const QString shown = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(shown.contains(QStringLiteral("07/05/1434")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("سالم الحربي")), qPrintable(shown));
    }
};

// QTEST_MAIN builds a QApplication here, which the windows need.
QTEST_MAIN(TestStudentLettersWindow)
#include "tst_student_letters_window.moc"
