/*
 * Exercises the templates window and its template store through Qt Test. Each test starts from a
 * fresh program folder and a logged-in session. In that session four fake letter windows are
 * registered and shown, one per template kind. A desktop open hook records paths instead of
 * opening anything. openFrom opens the templates window for one of those openers, giving it that
 * opener's kind and a callback that writes the chosen template into it. Tests add files through
 * the add button with the file chooser primed, or call TemplateStore directly, and then check the
 * forms_templates rows, the copies in data_folder, the list, the messages caught by MessageHook
 * and the opener's state.
 */
#include "core/common/bidi.h"
#include "core/letters/letter_run.h"
#include "core/letters/template_store.h"
#include "core/platform/desktop/desktop.h"
#include "core/platform/docx/template_fill.h"
#include "core/platform/office/pdf_converter.h"
#include "gui/letters/templates_window.h"
#include "gui/ui/file_chooser.h"
#include "gui/ui/message.h"
#include "support/fake_office.h"
#include "support/find_part.h"
#include "support/private_cups.h"
#include "support/program_folder.h"
#include "support/render_dir.h"
#include "support/word_template.h"
#include "support/write_in_between.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QTest>

#include <sys/resource.h>

using letters::TemplatesWindow;

namespace {

// Kind names as stored in the kind_template column. A window opened from the Notice opener stores
// kNotices, and rows stored under kThanks are the ones listed for the Thanks opener.
const QString kThanks = QStringLiteral("خطاب شكر");
const QString kNotices = QStringLiteral("إشعار تأخر");
const QString kParents = QStringLiteral("مخاطبات أولياء الأمور");
const QString kSummonses = QStringLiteral("استدعاءات أولياء الأمور");

// A letter window as the templates window sees it: it opens the window on
// its kind and receives the chosen template.
class FakeLetterWindow : public QWidget
{
public:
    // The session argument is ignored; this window keeps no link to it.
    explicit FakeLetterWindow(db::Session&) { }
    // Reached through the callback openFrom hands to the templates window. received counts every
    // call, so a test can prove that an opener nobody chose for got nothing, or that opening alone
    // delivered an empty choice.
    void receiveTemplate(const letters::ChosenTemplate& chosen)
    {
        templateName = chosen.name;
        templatePath = chosen.path;
        ++received;
    }
    // Non-empty start values tell a window cleared by an opening (both fields become empty) apart
    // from one that was never touched, as rightsAreChecked shows when the refused opening leaves
    // the start name in place.
    QString templateName = QStringLiteral("قديم");
    QString templatePath = QStringLiteral("/old/path.dotx");
    int received = 0;
};
// One distinct type per index so the registry holds four separate windows; the registry is
// addressed by type, as show, find and unload below use it.
template <int N> class LetterWindow : public FakeLetterWindow
{
public:
    using FakeLetterWindow::FakeLetterWindow;
};

// Builds a minimal Word package with one paragraph holding text and saves it in folder as name,
// returning the saved path. With isTemplate false it is an ordinary document, so one text can be
// stored in either form.
QString templateFile(
    const QString& folder, const QString& name, const QString& text, bool isTemplate = true)
{
    testing::WordTemplate word;
    word.isTemplate = isTemplate;
    word.body = testing::paragraph(testing::run(text));
    return word.save(folder, name);
}

// An empty array comes back when the file cannot be opened, so a comparison against an existing
// file then fails rather than passing.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

// Qt Test calls init before and cleanup after each test function, and each data row of a
// data-driven test runs as its own call, so the members below are rebuilt for every row.
class TestTemplatesWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensOnTheOpenersKind_data();
    void opensOnTheOpenersKind();
    void addStoresAByteIdenticalCopy_data();
    void addStoresAByteIdenticalCopy();
    void twoAddsInOneSecondKeepApart();
    void splitsTheFileName_data();
    void splitsTheFileName();
    void badFilesStoreNothing_data();
    void badFilesStoreNothing();
    void tooLargeTemplateIsRefusedWithItsMessage();
    void olderFormsAreConvertedOnce_data();
    void olderFormsAreConvertedOnce();
    void storedDocumentFillsAsATemplate();
    void deleteAsksThenRemovesRowAndCopy();
    void deleteOfATemplateGoneWhileAskedIsTold();
    void previewShowsANewDocument();
    void previewRefusesAnOversizedCopyUnread();
    void chooseWritesIntoTheOpener();
    void backAndCloseEnableTheOpener();
    void withoutAnOpenerNothingIsChosen();
    void rightsAreChecked();
    void closeBoxOnlyAndCaptionsClearOfTheirEdges();
    void render();

private:
    TemplatesWindow* openFrom(int opener);
    QStringList storedFiles() const;
    int rowCount() const;

    // The session comes from this folder, so cleanup resets the session before the folder.
    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    // Source files live here, apart from the program folder, so storedFiles never counts them.
    QTemporaryDir m_files;
    // Indexed 0 to 3 in the same order as the kinds table in openFrom.
    QList<FakeLetterWindow*> m_openers;
    // Paths handed to the desktop open hook, in order; previews are checked through this list.
    QStringList m_opened;
};

void TestTemplatesWindow::init()
{
    m_folder = std::make_unique<testing::ProgramFolder>();
    m_session = m_folder->session();
    // A failed check in init fails the current test before its body runs.
    QVERIFY(m_session->isLoggedIn());
    ui::WindowRegistry& windows = m_session->windows();
    windows.add<LetterWindow<0>>();
    windows.add<LetterWindow<1>>();
    windows.add<LetterWindow<2>>();
    windows.add<LetterWindow<3>>();
    // All four openers are shown before any templates window opens, so each can be disabled by an
    // opening and enabled again later.
    m_openers = { windows.show<LetterWindow<0>>(), windows.show<LetterWindow<1>>(),
        windows.show<LetterWindow<2>>(), windows.show<LetterWindow<3>>() };
    m_opened.clear();
    // Returning true reports the open as done, so a preview carries on as it would after a real
    // open.
    platform::desktop::setOpenHook([this](const QString& path) {
        m_opened << path;
        return true;
    });
}

void TestTemplatesWindow::cleanup()
{
    // The hook is cleared and the windows unloaded while the session still exists, then the
    // session and the folder go, in that order.
    platform::desktop::setOpenHook({});
    m_session->windows().unloadAll();
    m_session.reset();
    m_folder.reset();
}

// Opens the templates window for opener 0 to 3 with the matching kind. The callback writes the
// choice into that opener. The result is null when the opening is refused, as rightsAreChecked
// shows.
TemplatesWindow* TestTemplatesWindow::openFrom(int opener)
{
    // The order must match m_openers: index 0 is Thanks, 1 Notice, 2 ParentLetter, 3 Summons.
    static const letters::TemplateKind kinds[]
        = { letters::TemplateKind::Thanks, letters::TemplateKind::Notice,
              letters::TemplateKind::ParentLetter, letters::TemplateKind::Summons };
    FakeLetterWindow* window = m_openers[opener];
    return TemplatesWindow::openFor(m_session->windows(), window, kinds[opener],
        [window](const letters::ChosenTemplate& chosen) { window->receiveTemplate(chosen); });
}

QStringList TestTemplatesWindow::storedFiles() const
{
    // Both patterns together match .dot, .dotx, .doc and .docx copies. QDir::Name sorts them, so a
    // list compare is stable.
    QStringList files = QDir(m_folder->file(QStringLiteral("data_folder")))
                            .entryList({ QStringLiteral("*.dot*"), QStringLiteral("*.doc*") },
                                QDir::Files, QDir::Name);
    return files;
}

int TestTemplatesWindow::rowCount() const
{
    // Counts the rows of every kind, not only the kind of the open window.
    return m_session->database()
        .query(QStringLiteral("select count(*) from forms_templates"))
        .rows[0][0]
        .toInt();
}

void TestTemplatesWindow::opensOnTheOpenersKind_data()
{
    // Each row names an opener, the title its label must show and the entries expected after the
    // three adds in the test, in the order they were added. Kinds with nothing stored show an
    // empty list.
    QTest::addColumn<int>("opener");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("thanks") << 0 << "قائمة نماذج خطابات الشكر" << QStringList { "شكر أ", "شكر ب" };
    QTest::newRow("notices") << 1 << "قائمة نماذج إشعارات التأخر الدراسي"
                             << QStringList { "إشعار" };
    QTest::newRow("letters to parents")
        << 2 << "قائمة نماذج مخاطبات أولياء الأمور" << QStringList {};
    QTest::newRow("summonses") << 3 << "قائمة نماذج استدعاءات أولياء الأمور" << QStringList {};
}

void TestTemplatesWindow::opensOnTheOpenersKind()
{
    QFETCH(int, opener);
    QFETCH(QString, title);
    QFETCH(QStringList, names);
    letters::TemplateStore store(*m_session);
    // Added as thanks, notice, thanks: the list must filter by kind and keep the order of
    // addition, so the thanks opener shows the first and third.
    store.add(
        kThanks, templateFile(m_files.path(), QStringLiteral("شكر أ.dotx"), QStringLiteral("أ")));
    store.add(
        kNotices, templateFile(m_files.path(), QStringLiteral("إشعار.dotx"), QStringLiteral("ب")));
    store.add(
        kThanks, templateFile(m_files.path(), QStringLiteral("شكر ب.dotx"), QStringLiteral("ج")));

    TemplatesWindow* window = openFrom(opener);
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("طباعة النماذج"));
    QCOMPARE(testing::part<QLabel>(*window, "titleLabel")->text(), title);
    // The texts are gathered and compared as a whole, so order and filtering are both checked.
    QStringList shown;
    for (int i = 0; i < testing::part<QListWidget>(*window, "templatesList")->count(); ++i)
        shown << testing::part<QListWidget>(*window, "templatesList")->item(i)->text();
    // For an empty kind, names.size() - 1 is -1, the current row of a list with nothing current,
    // which the next check relies on.
    QCOMPARE(shown, names);
    // The newest template of the kind is selected.
    QCOMPARE(testing::part<QListWidget>(*window, "templatesList")->currentRow(), names.size() - 1);
    // The opener waits, without a template, until this window lets it go.
    QVERIFY(!m_openers[opener]->isEnabled());
    // Both fields started non-empty, so empty values here prove the opening itself cleared them.
    QVERIFY(m_openers[opener]->templateName.isEmpty());
    QVERIFY(m_openers[opener]->templatePath.isEmpty());
}

void TestTemplatesWindow::addStoresAByteIdenticalCopy_data()
{
    // The stored name is the file name up to its last dot, with inner dots kept. The stored
    // extension is lower case: NOTICE.DOCX gives NOTICE and .docx.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("isTemplate");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension"); // stored
    QTest::newRow("a template") << "إشعار.الفصل الأول.dotx" << true << "إشعار.الفصل الأول"
                                << ".dotx";
    QTest::newRow("a document") << "إشعار.الفصل الأول.docx" << false << "إشعار.الفصل الأول"
                                << ".docx";
    QTest::newRow("a document named in capitals") << "NOTICE.DOCX" << false << "NOTICE"
                                                  << ".docx";
}

void TestTemplatesWindow::addStoresAByteIdenticalCopy()
{
    QFETCH(QString, fileName);
    QFETCH(bool, isTemplate);
    QFETCH(QString, name);
    QFETCH(QString, extension);
    TemplatesWindow* window = openFrom(1);
    const QString source
        = templateFile(m_files.path(), fileName, QStringLiteral("%الاسم%"), isTemplate);
    // The session is set to Hijri before the add, and the last check expects Gregorian. The add
    // therefore leaves the session on Gregorian, and the stamp's date is compared with today's
    // Gregorian date.
    m_session->setCalendarKind(calendar::CalendarKind::Hijri);
    // MessageHook catches message boxes instead of showing them; an empty list means the add
    // raised none.
    ui::MessageHook hook;
    // The next file dialog returns this path without being shown.
    ui::FileChooser::setNextFileForTests(source);
    QTest::mouseClick(testing::part<QPushButton>(*window, "addButton"), Qt::LeftButton);
    QCOMPARE(hook.texts(), QStringList());

    const auto rows = m_session->database().query(QStringLiteral(
        "select kind_template, nam_template, typ_template, code_template from forms_templates"));
    QCOMPARE(rows.rows.size(), 1);
    QCOMPARE(rows.rows[0][0].toString(), kNotices);
    QCOMPARE(rows.rows[0][1].toString(), name);
    QCOMPARE(rows.rows[0][2].toString(), extension);
    const QString stamp = rows.rows[0][3].toString();
    // The code is the add time as yyyy-MM-dd-HH-mm-ss, for example 2015-12-09-14-30-05, with no
    // suffix because no other add shared its second.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}-\\d{2}-\\d{2}-\\d{2}$"))
                 .match(stamp)
                 .hasMatch(),
        qPrintable(stamp));
    QCOMPARE(stamp.left(10), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // The copy is named by the code plus the stored extension, not by the user's file name, so two
    // files with the same name never collide in data_folder.
    QCOMPARE(storedFiles(), QStringList { stamp + extension });
    QCOMPARE(bytesOf(m_folder->file(QStringLiteral("data_folder/") + stamp + extension)),
        bytesOf(source));
    // The new entry becomes the current one in the list.
    QCOMPARE(testing::part<QListWidget>(*window, "templatesList")->currentItem()->text(), name);
    QCOMPARE(m_session->calendarKind(), calendar::CalendarKind::Gregorian);

    // A cancelled dialog changes nothing.
    ui::FileChooser::setNextFileForTests(QString());
    QTest::mouseClick(testing::part<QPushButton>(*window, "addButton"), Qt::LeftButton);
    // Still one row: an empty path from the chooser stores nothing.
    QCOMPARE(rowCount(), 1);
}

void TestTemplatesWindow::twoAddsInOneSecondKeepApart()
{
    letters::TemplateStore store(*m_session);
    // One fixed moment for all three adds, so they share a second and need the suffix rule.
    const QDateTime moment(QDate(2015, 12, 9), QTime(14, 30, 5));
    const QString first
        = templateFile(m_files.path(), QStringLiteral("first.dotx"), QStringLiteral("الأول"));
    const QString second
        = templateFile(m_files.path(), QStringLiteral("second.dotx"), QStringLiteral("الثاني"));
    const letters::StoredTemplate a = store.add(kThanks, first, moment);
    const letters::StoredTemplate b = store.add(kNotices, second, moment);
    const letters::StoredTemplate c = store.add(kThanks, first, moment);
    // The first add in a second takes the plain stamp, and later ones append -2 and -3. The count
    // runs across kinds: b is a notice yet takes -2 after a thanks.
    QCOMPARE(a.stamp, QStringLiteral("2015-12-09-14-30-05"));
    QCOMPARE(b.stamp, QStringLiteral("2015-12-09-14-30-05-2"));
    QCOMPARE(c.stamp, QStringLiteral("2015-12-09-14-30-05-3"));
    // c stores the same source as a, yet each gets its own copy, which makes three files.
    QCOMPARE(bytesOf(store.storedPath(a)), bytesOf(first));
    QCOMPARE(bytesOf(store.storedPath(b)), bytesOf(second));
    QCOMPARE(storedFiles().size(), 3);
}

void TestTemplatesWindow::splitsTheFileName_data()
{
    // Splits at the last dot: a.b.dotx gives a.b and .dotx. A name that is all extension gives an
    // empty name. With no dot, the whole string is the name and the extension is empty.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::newRow("two dots") << "a.b.dotx"
                              << "a.b"
                              << ".dotx";
    QTest::newRow("only extension") << ".dot"
                                    << ""
                                    << ".dot";
    QTest::newRow("no dot") << "report"
                            << "report"
                            << "";
}

void TestTemplatesWindow::splitsTheFileName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, name);
    QFETCH(QString, extension);
    const auto split = letters::TemplateStore::splitFileName(fileName);
    QCOMPARE(split.first, name);
    QCOMPARE(split.second, extension);
}

void TestTemplatesWindow::badFilesStoreNothing_data()
{
    // Each row is a file the add must refuse: content that does not match its extension, a cut-off
    // package, an extension such as .odt or .dotm, no extension, or no file at all.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    testing::WordTemplate word;
    word.body = testing::paragraph(testing::run(QStringLiteral("%الاسم%")));
    QTest::newRow("text named .dotx") << "letter.dotx" << QByteArray("%الاسم%");
    // The first 300 bytes of a valid package, a zip archive cut short, so the extension is right
    // but the package cannot be read.
    QTest::newRow("damaged .dotx") << "letter.dotx" << word.bytes().left(300);
    QTest::newRow("no extension") << "report" << word.bytes();
    QTest::newRow("a Word package named .odt") << "letter.odt" << word.bytes();
    QTest::newRow("a Word package named .dotm") << "letter.dotm" << word.bytes();
    QTest::newRow("text named .docx") << "letter.docx" << QByteArray("%الاسم%");
    QTest::newRow("text named .dot") << "letter.dot" << QByteArray("not a Word 97 file");
    QTest::newRow("text named .doc") << "letter.doc" << QByteArray("not a Word 97 file");
    // A valid package under the older extension, so the add has to judge by the content and not by
    // the name alone.
    QTest::newRow("a .docx named .doc") << "letter.doc" << word.bytes();
    // Empty content writes no file, as if a name typed in the dialog pointed at nothing.
    QTest::newRow("missing file") << "typed-name.dotx" << QByteArray();
}

void TestTemplatesWindow::badFilesStoreNothing()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    const QString path = m_files.filePath(fileName);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    TemplatesWindow* window = openFrom(0);
    ui::MessageHook hook;
    ui::FileChooser::setNextFileForTests(path);
    QTest::mouseClick(testing::part<QPushButton>(*window, "addButton"), Qt::LeftButton);
    // Exactly one message, whatever its wording, and nothing stored: no row, no copy in
    // data_folder, no list entry.
    QCOMPARE(hook.shown().size(), 1);
    QVERIFY(!hook.last().isEmpty());
    QCOMPARE(rowCount(), 0);
    QCOMPARE(storedFiles(), QStringList());
    QCOMPARE(testing::part<QListWidget>(*window, "templatesList")->count(), 0);
}

void TestTemplatesWindow::tooLargeTemplateIsRefusedWithItsMessage()
{
    // One text of 5 MB: past what a template may hold in one text.
    const QString path = templateFile(m_files.path(), QStringLiteral("large.dotx"),
        QStringLiteral("%الاسم% ") + QString(5 << 20, QLatin1Char('x')));
    // The run is 5 << 20 = 5,242,880 characters plus the placeholder, above the 4 MB limit the
    // message names.
    TemplatesWindow* window = openFrom(1);
    ui::MessageHook hook;
    ui::FileChooser::setNextFileForTests(path);
    QTest::mouseClick(testing::part<QPushButton>(*window, "addButton"), Qt::LeftButton);
    QCOMPARE(hook.texts(),
        QStringList { QStringLiteral("تعذر استعمال النموذج لأنه كبير جدًا: في نص المستند مقطع متصل "
                                     "أطول من 4 ميغابايت، وهو أطول ما يقبله البرنامج") });
    QCOMPARE(rowCount(), 0);
    QCOMPARE(storedFiles(), QStringList());
    QCOMPARE(testing::part<QListWidget>(*window, "templatesList")->count(), 0);
    // Rebuilds the box the message would show, so a render of the long wrapped text is saved for
    // inspection.
    const auto box = ui::buildMessageBox(hook.last(), ui::MsgStyle::Ok, ui::messageTitle());
    // Shown, as a message box sets its width and wraps its text only then.
    box->show();
    QVERIFY(testing::saveRender(box.get(), QStringLiteral("template-too-large")));
}

void TestTemplatesWindow::olderFormsAreConvertedOnce_data()
{
    // A .dot must end up stored as .dotx with a template content type; a .doc as .docx with a
    // document content type.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("filter"); // of the office suite, to make the file
    QTest::addColumn<QString>("extension"); // stored
    QTest::addColumn<QByteArray>("contentType"); // of the stored copy
    QTest::newRow(".dot") << "old.dot"
                          << "dot:MS Word 97 Vorlage"
                          << ".dotx" << QByteArray("template.main+xml");
    QTest::newRow(".doc") << "old.doc"
                          << "doc:MS Word 97"
                          << ".docx" << QByteArray("document.main+xml");
}

void TestTemplatesWindow::olderFormsAreConvertedOnce()
{
    QFETCH(QString, fileName);
    QFETCH(QString, filter);
    QFETCH(QString, extension);
    QFETCH(QByteArray, contentType);
    // A Word 97 file made by the office suite from a document of ours.
    testing::WordTemplate word;
    word.isTemplate = false;
    word.body = testing::paragraph(testing::run(QStringLiteral("السيد %الاسم% المحترم")));
    const QString docx = word.save(m_files.path(), QStringLiteral("old.docx"));
    // convertDocuments writes the older form into m_files. Its pdfs field holds the written files,
    // here the Word 97 file, whose name must come out as fileName.
    const auto made = platform::office::convertDocuments(
        { docx }, m_files.path(), filter, QFileInfo(fileName).suffix());
    QVERIFY2(made.ok, qPrintable(made.message));
    QCOMPARE(QFileInfo(made.pdfs[0]).fileName(), fileName);
    // The leading bytes are checked, so the add below really meets the older binary form and not a
    // package under a new name.
    QVERIFY(bytesOf(made.pdfs[0]).startsWith("\xD0\xCF\x11\xE0"));

    TemplatesWindow* window = openFrom(2);
    ui::MessageHook hook;
    ui::FileChooser::setNextFileForTests(made.pdfs[0]);
    QTest::mouseClick(testing::part<QPushButton>(*window, "addButton"), Qt::LeftButton);
    QCOMPARE(hook.texts(), QStringList());
    const auto rows = m_session->database().query(
        QStringLiteral("select nam_template, typ_template, code_template from forms_templates"));
    QCOMPARE(rows.rows.size(), 1);
    // The stored name drops the old extension, and the stored extension is the converted one.
    QCOMPARE(rows.rows[0][0].toString(), QStringLiteral("old"));
    QCOMPARE(rows.rows[0][1].toString(), extension);
    const QString stored
        = m_folder->file(QStringLiteral("data_folder/") + rows.rows[0][2].toString() + extension);
    // A single file in data_folder: only the converted copy is kept, not the original beside it.
    QCOMPARE(storedFiles(), QStringList { QFileInfo(stored).fileName() });
    const auto fill = platform::docx::TemplateFill::load(stored);
    // The text survives conversion and loads through TemplateFill as any stored package would.
    QVERIFY(fill.bodyText().contains(QStringLiteral("السيد %الاسم% المحترم")));
    QVERIFY(testing::packagePart(bytesOf(stored), QStringLiteral("[Content_Types].xml"))
                .contains(contentType));
}

// A template kept as a document is filled, printed and previewed exactly as
// the same letter kept as a template.
void TestTemplatesWindow::storedDocumentFillsAsATemplate()
{
    letters::TemplateStore store(*m_session);
    const QString text = QStringLiteral("المكرم ولي أمر الطالب %الاسم% المحترم");
    const letters::StoredTemplate asTemplate = store.add(
        kParents, templateFile(m_files.path(), QStringLiteral("خطاب.dotx"), text, true));
    const letters::StoredTemplate asDocument = store.add(
        kParents, templateFile(m_files.path(), QStringLiteral("خطاب.docx"), text, false));
    QCOMPARE(asDocument.extension, QStringLiteral(".docx"));
    // Builds a letter run over a stored copy. It swaps the placeholder for each student's name and
    // always returns a replacement list.
    const auto letterFrom = [&store](const letters::StoredTemplate& stored) {
        letters::LetterRunSetup setup { store.storedPath(stored) };
        setup.content = [](const letters::TickedStudent& student) {
            return std::optional<QList<platform::docx::Replacement>>(
                { platform::docx::Replacement::text(QStringLiteral("%الاسم%"), student.name) });
        };
        return letters::LetterRun(setup);
    };
    const letters::TickedStudent student { 0, QStringLiteral("سعد"), {} };

    // Printed: the same document from both, as the run hands it to the
    // office to convert.
    QList<QByteArray> printed;
    {
        // The print server runs for this block only. If it cannot start, its error fails the test.
        testing::PrivateCups cups;
        QString error;
        QVERIFY2(cups.start(&error), qPrintable(error));
        for (const letters::StoredTemplate& stored : { asTemplate, asDocument }) {
            QTemporaryDir kept;
            // The last field of the FakeOffice setup is where the document handed to the office is
            // kept; the first letter is read back as letter-0001.docx.
            testing::FakeOffice office({ {}, 0, {}, kept.path() });
            const letters::PrintOutcome outcome = letterFrom(stored).print({ student }, 1);
            QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
            printed << bytesOf(QDir(kept.path()).filePath(QStringLiteral("letter-0001.docx")));
        }
    }
    // The two printed documents must match in content types and body, and the one printed from the
    // .docx must be a document type with the name filled in.
    for (const QString& part :
        { QStringLiteral("[Content_Types].xml"), QStringLiteral("word/document.xml") })
        QCOMPARE(testing::packagePart(printed[1], part), testing::packagePart(printed[0], part));
    QVERIFY(testing::packagePart(printed[1], QStringLiteral("[Content_Types].xml"))
                .contains("document.main+xml"));
    QVERIFY(
        testing::visibleText(testing::packagePart(printed[1], QStringLiteral("word/document.xml")))
            .contains(QStringLiteral("المكرم ولي أمر الطالب سعد المحترم")));

    // Previewed, and the stored copy shown from the templates window: a new
    // document made from a template, never the stored copy itself.
    letterFrom(asDocument).preview(student);
    TemplatesWindow* window = openFrom(2);
    QCOMPARE(testing::part<QListWidget>(*window, "templatesList")->count(), 2);
    // Row 1 is the later add, the copy kept as .docx.
    testing::part<QListWidget>(*window, "templatesList")->setCurrentRow(1);
    ui::MessageHook hook;
    QTest::mouseClick(testing::part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
    QCOMPARE(hook.texts(), QStringList());
    // Two opens: first the filled letter from the run's preview, then the stored copy from the
    // window. Both go out as a .dotx outside the program folder with a template content type, even
    // for a .docx copy.
    QCOMPARE(m_opened.size(), 2);
    for (const QString& opened : m_opened) {
        QVERIFY(opened.endsWith(QStringLiteral(".dotx")));
        QVERIFY(!opened.startsWith(m_folder->path()));
        QVERIFY(testing::packagePart(bytesOf(opened), QStringLiteral("[Content_Types].xml"))
                    .contains("template.main+xml"));
    }
    QVERIFY(testing::visibleText(
        testing::packagePart(bytesOf(m_opened[0]), QStringLiteral("word/document.xml")))
                .contains(QStringLiteral("المكرم ولي أمر الطالب سعد المحترم")));
    // The stored copy's preview keeps the placeholder unfilled.
    QVERIFY(testing::visibleText(
        testing::packagePart(bytesOf(m_opened[1]), QStringLiteral("word/document.xml")))
                .contains(text));

    // Chosen for a letter window, its path is the stored .docx.
    QTest::mouseClick(testing::part<QPushButton>(*window, "chooseButton"), Qt::LeftButton);
    // Unlike the previews, choosing hands over the stored .docx path itself.
    QCOMPARE(m_openers[2]->templatePath, store.storedPath(asDocument));
    QVERIFY(m_openers[2]->templatePath.endsWith(QStringLiteral(".docx")));
}

void TestTemplatesWindow::deleteAsksThenRemovesRowAndCopy()
{
    letters::TemplateStore store(*m_session);
    const letters::StoredTemplate other = store.add(
        kThanks, templateFile(m_files.path(), QStringLiteral("شكر.dotx"), QStringLiteral("أ")));
    const letters::StoredTemplate first = store.add(
        kParents, templateFile(m_files.path(), QStringLiteral("أول.dotx"), QStringLiteral("ب")));
    const letters::StoredTemplate second = store.add(
        kParents, templateFile(m_files.path(), QStringLiteral("ثان.dotx"), QStringLiteral("ج")));
    TemplatesWindow* window = openFrom(2);
    // Only the two parent-letter entries are listed; the thanks entry belongs to another kind.
    QCOMPARE(testing::part<QListWidget>(*window, "templatesList")->count(), 2);

    ui::MessageHook hook;
    // Answering No: the question names the current entry, the newest, wrapped by common::isolated,
    // and the row count stays at 3.
    hook.answerNext(ui::MsgAnswer::No);
    QTest::mouseClick(testing::part<QPushButton>(*window, "deleteButton"), Qt::LeftButton);
    QCOMPARE(hook.last(), QStringLiteral("هل تريد حذف النموذج  :  ") + common::isolated("ثان"));
    QCOMPARE(hook.shown().last().style, ui::MsgStyle::YesNo);
    QCOMPARE(rowCount(), 3);

    hook.answerNext(ui::MsgAnswer::Yes);
    QTest::mouseClick(testing::part<QPushButton>(*window, "deleteButton"), Qt::LeftButton);
    // Yes removes that row and its copy only; the other kind's copy and the remaining one stay,
    // and the list moves to the remaining entry.
    QCOMPARE(rowCount(), 2);
    QVERIFY(!QFile::exists(store.storedPath(second)));
    QVERIFY(QFile::exists(store.storedPath(first)));
    QVERIFY(QFile::exists(store.storedPath(other)));
    QCOMPARE(testing::part<QListWidget>(*window, "templatesList")->count(), 1);
    QCOMPARE(testing::part<QListWidget>(*window, "templatesList")->currentItem()->text(),
        QStringLiteral("أول"));

    // A copy removed by hand: the row still goes.
    QFile::remove(store.storedPath(first));
    hook.answerNext(ui::MsgAnswer::Yes);
    QTest::mouseClick(testing::part<QPushButton>(*window, "deleteButton"), Qt::LeftButton);
    QCOMPARE(rowCount(), 1);
    QCOMPARE(testing::part<QListWidget>(*window, "templatesList")->count(), 0);

    // With the list empty, delete shows the nothing-to-delete message instead of asking.
    hook.clear();
    QTest::mouseClick(testing::part<QPushButton>(*window, "deleteButton"), Qt::LeftButton);
    QCOMPARE(hook.texts(), QStringList { QStringLiteral("لا يوجد نموذج ليتم حذفه") });
}

// Another program deletes the template's row while the question is shown
// (the moment the removal starts its transaction): the window tells so and
// lists the templates as they now stand; the copy stays.
void TestTemplatesWindow::deleteOfATemplateGoneWhileAskedIsTold()
{
    letters::TemplateStore store(*m_session);
    const letters::StoredTemplate first = store.add(
        kParents, templateFile(m_files.path(), QStringLiteral("أول.dotx"), QStringLiteral("ب")));
    const letters::StoredTemplate second = store.add(
        kParents, templateFile(m_files.path(), QStringLiteral("ثان.dotx"), QStringLiteral("ج")));
    TemplatesWindow* window = openFrom(2);
    QCOMPARE(testing::part<QListWidget>(*window, "templatesList")->count(), 2);

    ui::MessageHook hook;
    {
        // The writer deletes the second row through the folder's own connection when the removal
        // starts its transaction. wrote() proves it ran, and the block ends the writer before the
        // messages are checked.
        testing::WriteInBetween other(m_session->database(), {}, [&] {
            m_folder->exec(QStringLiteral("DELETE FROM forms_templates WHERE code_template = ?"),
                { second.stamp });
        });
        QTest::mouseClick(testing::part<QPushButton>(*window, "deleteButton"), Qt::LeftButton);
        QVERIFY(other.wrote());
    }
    // The question comes first, then an Ok message saying nothing was deleted.
    QCOMPARE(hook.texts(),
        (QStringList { QStringLiteral("هل تريد حذف النموذج  :  ") + common::isolated("ثان"),
            QStringLiteral("لم يعد هذا النموذج موجوداً، فلم يحذف شيء.\n"
                           "لعل مستخدماً آخر حذفه، وستعرض القائمة كما هي الآن.") }));
    QCOMPARE(hook.shown().last().style, ui::MsgStyle::Ok);
    QCOMPARE(rowCount(), 1);
    QVERIFY(QFile::exists(store.storedPath(first)));
    // The second copy stays although its row is gone, because the window found no row to remove.
    QVERIFY(QFile::exists(store.storedPath(second)));
    QCOMPARE(testing::part<QListWidget>(*window, "templatesList")->count(), 1);
    QCOMPARE(testing::part<QListWidget>(*window, "templatesList")->currentItem()->text(),
        QStringLiteral("أول"));
}

void TestTemplatesWindow::previewShowsANewDocument()
{
    letters::TemplateStore store(*m_session);
    const letters::StoredTemplate stored = store.add(kNotices,
        templateFile(
            m_files.path(), QStringLiteral("إشعار.dotx"), QStringLiteral("نص النموذج %الاسم%")));
    // Kept so the last check can prove the preview changed nothing in the stored copy.
    const QByteArray before = bytesOf(store.storedPath(stored));
    TemplatesWindow* window = openFrom(1);
    ui::MessageHook hook;
    // The only entry is current, so no row needs choosing.
    QTest::mouseClick(testing::part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
    QCOMPARE(hook.texts(), QStringList());
    QCOMPARE(m_opened.size(), 1);
    // A template outside the store, with the template's text, so the word
    // processor opens it as a new document and the stored copy stays as it was.
    QVERIFY(m_opened[0].endsWith(QStringLiteral(".dotx")));
    QVERIFY(!m_opened[0].startsWith(m_folder->path()));
    QVERIFY(testing::visibleText(
        testing::packagePart(bytesOf(m_opened[0]), QStringLiteral("word/document.xml")))
                .contains(QStringLiteral("نص النموذج %الاسم%")));
    QCOMPARE(bytesOf(store.storedPath(stored)), before);

    // With the copy gone, preview shows the not-found message and opens nothing, so m_opened stays
    // at one entry.
    QFile::remove(store.storedPath(stored));
    QTest::mouseClick(testing::part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
    QCOMPARE(hook.texts(),
        QStringList { QStringLiteral("النموذج غير موجود .. ربما تم حذفه من قبل المستخدم") });
    QCOMPARE(m_opened.size(), 1);

    // Both calls are needed so that no item is current; preview must then ask for a choice.
    testing::part<QListWidget>(*window, "templatesList")->clearSelection();
    testing::part<QListWidget>(*window, "templatesList")->setCurrentItem(nullptr);
    hook.clear();
    QTest::mouseClick(testing::part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
    QCOMPARE(hook.texts(), QStringList { QStringLiteral("حدد النموذج الذي ترغب بفتحه") });
}

void TestTemplatesWindow::previewRefusesAnOversizedCopyUnread()
{
    letters::TemplateStore store(*m_session);
    const letters::StoredTemplate stored = store.add(kNotices,
        templateFile(m_files.path(), QStringLiteral("إشعار.docx"), QStringLiteral("نص"), false));
    // The stored copy replaced by hand with a file of 1 GB (sparse: it costs
    // no disk), far past what a template may be.
    {
        QFile copy(store.storedPath(stored));
        QVERIFY(copy.open(QIODevice::ReadWrite));
        // 1 << 30 is 1,073,741,824 bytes.
        QVERIFY(copy.resize(qint64(1) << 30));
    }
    TemplatesWindow* window = openFrom(1);
    ui::MessageHook hook;
    // On Linux ru_maxrss is the peak resident size in kilobytes, so 100 * 1024 allows a 100 MB
    // rise, a tenth of the file.
    rusage before {};
    getrusage(RUSAGE_SELF, &before);
    QTest::mouseClick(testing::part<QPushButton>(*window, "previewButton"), Qt::LeftButton);
    rusage after {};
    getrusage(RUSAGE_SELF, &after);
    // The message names 32 MB, and with the memory check it shows the size test comes before any
    // read.
    QCOMPARE(hook.texts(),
        QStringList { QStringLiteral("تعذر استعمال النموذج لأنه كبير جدًا: حجم ملفه أكبر من 32 "
                                     "ميغابايت، وهو أكبر ملف نموذج يقبله البرنامج") });
    QVERIFY(m_opened.isEmpty());
    // Refused by its size: reading it would have raised the peak by 1 GB.
    QVERIFY2(after.ru_maxrss - before.ru_maxrss < 100 * 1024,
        qPrintable(QStringLiteral("the peak rose by %1 MB")
                       .arg((after.ru_maxrss - before.ru_maxrss) / 1024)));
}

void TestTemplatesWindow::chooseWritesIntoTheOpener()
{
    letters::TemplateStore store(*m_session);
    const letters::StoredTemplate a = store.add(kSummonses,
        templateFile(m_files.path(), QStringLiteral("استدعاء أ.dotx"), QStringLiteral("أ")));
    store.add(kSummonses,
        templateFile(m_files.path(), QStringLiteral("استدعاء ب.dotx"), QStringLiteral("ب")));

    // By the button.
    TemplatesWindow* window = openFrom(3);
    // Row 0 is the first add, a.
    testing::part<QListWidget>(*window, "templatesList")->setCurrentRow(0);
    QTest::mouseClick(testing::part<QPushButton>(*window, "chooseButton"), Qt::LeftButton);
    QCOMPARE(m_openers[3]->templateName, QStringLiteral("استدعاء أ"));
    // The path is data_folder/stamp.dotx, built from a's stamp.
    QCOMPARE(m_openers[3]->templatePath,
        m_folder->file(QStringLiteral("data_folder/") + a.stamp + QStringLiteral(".dotx")));
    QVERIFY(m_openers[3]->isEnabled());
    QVERIFY(!window->isVisible());
    // Choosing hides the window but keeps it: the registry still finds the same object.
    QVERIFY(m_session->windows().find<TemplatesWindow>() == window);
    // Another opener is left alone.
    QCOMPARE(m_openers[2]->received, 0);

    // By a double click, from a fresh opening.
    window = openFrom(3);
    // Opening again cleared the template delivered before.
    QVERIFY(m_openers[3]->templatePath.isEmpty());
    // The window must be exposed before item rectangles and viewport clicks mean anything.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QListWidgetItem* item = testing::part<QListWidget>(*window, "templatesList")->item(1);
    const QRect rect = testing::part<QListWidget>(*window, "templatesList")->visualItemRect(item);
    // A double click follows a first press, as a user's does.
    QTest::mouseClick(testing::part<QListWidget>(*window, "templatesList")->viewport(),
        Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(testing::part<QListWidget>(*window, "templatesList")->viewport(),
        Qt::LeftButton, {}, rect.center());
    // Row 1, the second summons, is delivered and the opener released, as the button does.
    QCOMPARE(m_openers[3]->templateName, QStringLiteral("استدعاء ب"));
    QVERIFY(m_openers[3]->isEnabled());

    // An empty kind: the opener is left without a template.
    window = openFrom(2);
    // An empty kind: choose releases the opener and delivers no template.
    QTest::mouseClick(testing::part<QPushButton>(*window, "chooseButton"), Qt::LeftButton);
    QVERIFY(m_openers[2]->templateName.isEmpty());
    QVERIFY(m_openers[2]->templatePath.isEmpty());
    QVERIFY(m_openers[2]->isEnabled());
}

void TestTemplatesWindow::backAndCloseEnableTheOpener()
{
    TemplatesWindow* window = openFrom(0);
    QVERIFY(!m_openers[0]->isEnabled());
    // Back hides the window and releases the opener without delivering a template.
    QTest::mouseClick(testing::part<QPushButton>(*window, "backButton"), Qt::LeftButton);
    QVERIFY(m_openers[0]->isEnabled());
    QVERIFY(!window->isVisible());
    QVERIFY(m_openers[0]->templatePath.isEmpty());

    window = openFrom(1);
    QVERIFY(!m_openers[1]->isEnabled());
    // close, unlike back, leaves the registry without the window.
    window->close();
    QVERIFY(m_openers[1]->isEnabled());
    QVERIFY(m_session->windows().find<TemplatesWindow>() == nullptr);
}

void TestTemplatesWindow::withoutAnOpenerNothingIsChosen()
{
    // Shown straight from the registry with no opener, so the label carries the general title.
    // Choose then does nothing and the window stays open.
    auto* window = m_session->windows().show<TemplatesWindow>();
    QCOMPARE(testing::part<QLabel>(*window, "titleLabel")->text(), QStringLiteral("قائمة النماذج"));
    QTest::mouseClick(testing::part<QPushButton>(*window, "chooseButton"), Qt::LeftButton);
    QVERIFY(window->isVisible());
    for (FakeLetterWindow* opener : m_openers)
        QCOMPARE(opener->received, 0);

    // An opener unloaded meanwhile gets nothing; the window stays open.
    letters::TemplateStore(*m_session)
        .add(
            kThanks, templateFile(m_files.path(), QStringLiteral("شكر.dotx"), QStringLiteral("أ")));
    window = openFrom(0);
    QCOMPARE(m_openers[0]->received, 1); // the choice dropped as the window opened
    // Unloading the opener after the opening clears the window's opener. Choose then reaches no
    // one and does not close the window, while back still hides it.
    m_session->windows().unload<LetterWindow<0>>();
    QVERIFY(!window->opener());
    QTest::mouseClick(testing::part<QPushButton>(*window, "chooseButton"), Qt::LeftButton);
    QVERIFY(window->isVisible());
    QTest::mouseClick(testing::part<QPushButton>(*window, "backButton"), Qt::LeftButton);
    QVERIFY(!window->isVisible());
}

void TestTemplatesWindow::rightsAreChecked()
{
    // Clearing these three rights leads to the three refusals checked below.
    m_folder->exec(QStringLiteral("update users set Right_34 = 0, Right_27 = 0, Right_13 = 0"));
    QVERIFY(m_session->reloadUser());
    ui::MessageHook hook;
    // Opening is refused with the print message, and the opener is left as it was: enabled, with
    // its start name.
    QVERIFY(openFrom(0) == nullptr);
    QCOMPARE(hook.texts(), QStringList { QStringLiteral("لا تملك صلاحية الطباعة") });
    QVERIFY(m_openers[0]->isEnabled());
    QCOMPARE(m_openers[0]->templateName, QStringLiteral("قديم"));

    // Shown directly so add and delete can be tried without an opening.
    auto* window = m_session->windows().show<TemplatesWindow>();
    hook.clear();
    ui::FileChooser::setNextFileForTests(
        templateFile(m_files.path(), QStringLiteral("x.dotx"), QStringLiteral("x")));
    QTest::mouseClick(testing::part<QPushButton>(*window, "addButton"), Qt::LeftButton);
    QTest::mouseClick(testing::part<QPushButton>(*window, "deleteButton"), Qt::LeftButton);
    QCOMPARE(hook.texts(),
        (QStringList {
            QStringLiteral("لا تملك صلاحية الإضافة"), QStringLiteral("لا تملك صلاحية الحذف") }));
    // The refusals use PlainOk, not the Ok style of other messages.
    QCOMPARE(hook.shown().first().style, ui::MsgStyle::PlainOk);
    QCOMPARE(rowCount(), 0);
    ui::FileChooser::setNextFileForTests(QString());
}

// The frame offers a close box and nothing else (the window manager reads
// the customised hints); each button's caption stands clear of its edges by
// at least a letter's width.
void TestTemplatesWindow::closeBoxOnlyAndCaptionsClearOfTheirEdges()
{
    TemplatesWindow* window = openFrom(1);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Covers every push button in the window, so a button added later is checked too.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect contents
            = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QFontMetrics metrics(button->font());
        // Half the spare width, the margin on each side of a centred caption. For example,
        // contents 120 wide with a caption of 80 give 20, which must reach the font's average
        // letter width.
        const int room = (contents.width() - metrics.horizontalAdvance(button->text())) / 2;
        QVERIFY2(room >= metrics.averageCharWidth(),
            qPrintable(QStringLiteral("%1: %2").arg(button->text()).arg(room)));
    }
}

void TestTemplatesWindow::render()
{
    letters::TemplateStore store(*m_session);
    // Three notices, so the saved render shows a list with several entries.
    for (const QString& name : { QStringLiteral("إشعار الفصل الأول"), QStringLiteral("إشعار مختصر"),
             QStringLiteral("إشعار للبنات") })
        store.add(kNotices, templateFile(m_files.path(), name + QStringLiteral(".dotx"), name));
    TemplatesWindow* window = openFrom(1);
    // The window must fit a 1366 by 768 screen.
    QVERIFY(window->width() <= 1366 && window->height() <= 768);
    QVERIFY(testing::saveRender(window, QStringLiteral("templates_window")));
}

// Creates the application and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestTemplatesWindow)
#include "tst_templates_window.moc"
