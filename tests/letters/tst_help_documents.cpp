/*
 * Checks that the three help PDFs built beside the test program carry their headings, and that
 * each of the four help commands opens its document, copied into a fresh program folder, in the
 * program's help window. init gives every test a new folder and logged-in session, shows the main
 * window and a templates window opened from an OpenerWindow, and hooks the desktop's open call so
 * any path it receives is recorded and refused. run fires a command by triggering a menu action or
 * clicking a button, and commands supplies the rows pairing each command with its file and window
 * title. Other tests cover a missing or damaged document, page turning and zoom, the menu paths
 * named in the help sources, and screenshots. cleanup removes the hook, unloads the windows, then
 * drops the session before the folder.
 */
#include "core/platform/desktop/desktop.h"
#include "gui/app/help_window.h"
#include "gui/app/main_window.h"
#include "gui/letters/templates_window.h"
#include "gui/ui/message.h"
#include "support/find_part.h"
#include "support/program_folder.h"
#include "support/render_dir.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPdfView>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// The help commands of the program: two in the main window's menu, two
// buttons of the templates window.
enum class HelpCommand
{
    MainDesign,
    MainGeneralCodes,
    TemplatesDesign,
    TemplatesCodes
};

// The letter window that opens the templates window.
class OpenerWindow : public QWidget
{
public:
    // The session is not used; the window exists so openFor has a visible window to open the
    // templates window from.
    explicit OpenerWindow(db::Session&) { }
};

// Path of a help document built next to the test executable, e.g. "Help1.pdf" gives the
// application directory joined with Help1.pdf; tests copy it from here into the program folder.
QString builtHelp(const QString& file)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(file);
}

// The number of pages as poppler counts them.
int pagesOf(const QString& path)
{
    // Returns -1 when pdfinfo does not finish within 30 seconds, and 0 when its output has no
    // Pages line, because an empty capture converts to 0.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { path });
    if (!info.waitForFinished(30000))
        return -1;
    // MultilineOption lets ^ match at the start of each output line, not only the first.
    static const QRegularExpression pages(
        QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    return pages.match(QString::fromUtf8(info.readAllStandardOutput())).captured(1).toInt();
}

} // namespace

// The help documents are built into the program folder in Arabic, and the
// help commands show them in the program's own window.
class TestHelpDocuments : public QObject
{
    Q_OBJECT

private slots:
    void builtIntoTheProgramFolder_data();
    void builtIntoTheProgramFolder();

    void init();
    void cleanup();
    void withoutItsDocumentNothingHappens_data() { commands(); }
    void withoutItsDocumentNothingHappens();
    void showsItsDocument_data() { commands(); }
    void showsItsDocument();
    void unreadableDocumentIsToldWithItsPath_data() { commands(); }
    void unreadableDocumentIsToldWithItsPath();
    void pagesTurnAndZoom();
    void menuPathsNameTheMenus();
    void render_data();
    void render();

private:
    void commands();
    void run(HelpCommand command);
    QWidget* openerOf(HelpCommand command) const;
    app::HelpWindow* helpWindow() const { return m_session->windows().find<app::HelpWindow>(); }

    // Reset in cleanup: the session first, then the folder it was made from.
    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    app::MainWindow* m_main = nullptr;
    letters::TemplatesWindow* m_templates = nullptr;
    // Paths the desktop open hook received; every help test expects this to stay empty.
    QStringList m_handedToDesktop;
};

void TestHelpDocuments::builtIntoTheProgramFolder_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("heading");
    // Each row names a built PDF and a heading its extracted text must contain.
    QTest::newRow("design") << "Help1.pdf"
                            << "شرح تصميم نموذج";
    QTest::newRow("placeholders") << "Help2.pdf"
                                  << "قائمة الرموز";
    QTest::newRow("general") << "Help3.pdf"
                             << "قائمة الرموز العامة";
}

void TestHelpDocuments::builtIntoTheProgramFolder()
{
    QFETCH(QString, file);
    QFETCH(QString, heading);
    const QString path = builtHelp(file);
    // A missing file reports size 0, so this catches both a file that was never built and an empty
    // one.
    QVERIFY2(
        QFileInfo(path).size() > 0, qPrintable(path + " was not built (LibreOffice missing?)"));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { path, QStringLiteral("-") });
    QVERIFY(text.waitForFinished(30000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    // On failure the message shows the first 200 characters of the extracted text.
    QVERIFY2(shown.contains(heading), qPrintable(shown.left(200)));
    QVERIFY(shown.contains(QStringLiteral("الشعار")));
}

void TestHelpDocuments::init()
{
    m_folder = std::make_unique<testing::ProgramFolder>();
    m_session = m_folder->session();
    // Failing here in init fails the test before its body runs.
    QVERIFY(m_session->isLoggedIn());
    ui::WindowRegistry& windows = m_session->windows();
    m_main = windows.load<app::MainWindow>();
    m_main->show();
    windows.add<OpenerWindow>();
    auto* opener = windows.show<OpenerWindow>();
    m_templates = letters::TemplatesWindow::openFor(
        windows, opener, letters::TemplateKind::Thanks, [](const letters::ChosenTemplate&) {});
    QVERIFY(m_templates && m_templates->isVisible());
    // The help never goes through the desktop's handler.
    m_handedToDesktop.clear();
    // Returning false reports the open as failed while still recording the path, so a test can see
    // that the desktop was asked.
    platform::desktop::setOpenHook([this](const QString& path) {
        m_handedToDesktop << path;
        return false;
    });
}

void TestHelpDocuments::cleanup()
{
    // Clearing the hook keeps the lambda, which captures this, from being called after the test.
    platform::desktop::setOpenHook({});
    m_session->windows().unloadAll();
    m_session.reset();
    m_folder.reset();
}

// Shared rows for three data-driven tests: both design commands show Help1.pdf, while the codes
// commands differ, Help3.pdf from the main window and Help2.pdf from the templates window.
void TestHelpDocuments::commands()
{
    QTest::addColumn<HelpCommand>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::newRow("main window: form design") << HelpCommand::MainDesign << "Help1.pdf"
                                              << "شرح تصميم نموذج";
    QTest::newRow("main window: general codes") << HelpCommand::MainGeneralCodes << "Help3.pdf"
                                                << "قائمة الرموز العامة";
    QTest::newRow("templates window: form design") << HelpCommand::TemplatesDesign << "Help1.pdf"
                                                   << "شرح تصميم نموذج";
    QTest::newRow("templates window: codes") << HelpCommand::TemplatesCodes << "Help2.pdf"
                                             << "قائمة الرموز";
}

void TestHelpDocuments::run(HelpCommand command)
{
    switch (command) {
    case HelpCommand::MainDesign:
        testing::part<QAction>(*m_main, "formDesignHelpAction")->trigger();
        break;
    case HelpCommand::MainGeneralCodes:
        testing::part<QAction>(*m_main, "placeholderListAction")->trigger();
        break;
    case HelpCommand::TemplatesDesign:
        QTest::mouseClick(
            testing::part<QPushButton>(*m_templates, "designHelpButton"), Qt::LeftButton);
        break;
    case HelpCommand::TemplatesCodes:
        QTest::mouseClick(
            testing::part<QPushButton>(*m_templates, "placeholdersHelpButton"), Qt::LeftButton);
        break;
    }
}

QWidget* TestHelpDocuments::openerOf(HelpCommand command) const
{
    // The static_cast gives both branches of the conditional operator the common type QWidget*.
    return command == HelpCommand::MainDesign || command == HelpCommand::MainGeneralCodes
        ? static_cast<QWidget*>(m_main)
        : m_templates;
}

// Copying every document except this row's one means only the command's own file is absent.
void TestHelpDocuments::withoutItsDocumentNothingHappens()
{
    QFETCH(HelpCommand, command);
    QFETCH(QString, file);
    // Every other help document is there.
    for (const char* other : { "Help1.pdf", "Help2.pdf", "Help3.pdf" }) {
        if (file != QLatin1String(other))
            QVERIFY(QFile::copy(
                builtHelp(QString::fromLatin1(other)), m_folder->file(QString::fromLatin1(other))));
    }
    ui::MessageHook hook;
    run(command);
    // Expects silence: no message, no help window, nothing handed to the desktop, and the window
    // the command came from still open.
    QCOMPARE(hook.texts(), QStringList());
    QVERIFY(!helpWindow());
    QVERIFY(m_handedToDesktop.isEmpty());
    QVERIFY(openerOf(command)->isVisible());
}

void TestHelpDocuments::showsItsDocument()
{
    QFETCH(HelpCommand, command);
    QFETCH(QString, file);
    QFETCH(QString, title);
    // The help window must show this copy in the program folder, not the built file.
    const QString path = m_folder->file(file);
    QVERIFY(QFile::copy(builtHelp(file), path));
    ui::MessageHook hook;
    run(command);
    QCOMPARE(hook.texts(), QStringList());
    app::HelpWindow* window = helpWindow();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->documentPath(), path);
    QCOMPARE(window->windowTitle(), title);
    // The page count is compared with the count pdfinfo reports for the same file.
    QCOMPARE(window->pageCount(), pagesOf(path));
    QCOMPARE(window->currentPage(), 0);
    // currentPage is zero-based, so page 0 is shown to the user as page 1.
    QCOMPARE(testing::part<QLabel>(*window, "pageLabel")->text(),
        QStringLiteral("الصفحة 1 من %1").arg(pagesOf(path)));
    QVERIFY(m_handedToDesktop.isEmpty());
    // The command's own window stays on screen beside the help.
    QVERIFY(openerOf(command)->isVisible());
    QVERIFY(m_main->isVisible());
}

void TestHelpDocuments::unreadableDocumentIsToldWithItsPath()
{
    QFETCH(HelpCommand, command);
    QFETCH(QString, file);
    const QString path = m_folder->file(file);
    QFile damaged(path);
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // A PDF header followed by text that is not a document, so the file exists but cannot be read.
    damaged.write("%PDF-1.4\nnot a document\n");
    damaged.close();
    ui::MessageHook hook;
    run(command);
    QCOMPARE(hook.texts().size(), 1);
    const QString message = hook.texts().first();
    QVERIFY2(message.contains(QStringLiteral("تعذر عرض ملف المساعدة")), qPrintable(message));
    // The path must sit between U+2066 (left-to-right isolate) and U+2069 (pop directional
    // isolate), so it keeps its order inside the Arabic message.
    QVERIFY2(message.contains(QChar(0x2066) + path + QChar(0x2069)), qPrintable(message));
    QVERIFY(!helpWindow());
    QVERIFY(m_handedToDesktop.isEmpty());
}

void TestHelpDocuments::pagesTurnAndZoom()
{
    const QString path = m_folder->file(QStringLiteral("Help2.pdf"));
    QVERIFY(QFile::copy(builtHelp(QStringLiteral("Help2.pdf")), path));
    run(HelpCommand::TemplatesCodes);
    app::HelpWindow* window = helpWindow();
    QVERIFY(window);
    const int pages = window->pageCount();
    // At least two pages are needed to exercise both the next and the previous button.
    QVERIFY(pages >= 2);
    QVERIFY(!testing::part<QPushButton>(*window, "previousPageButton")->isEnabled());
    // Clicks next pages-1 times; with 3 pages currentPage becomes 1 then 2, the label then shows
    // page 3 of 3, and one click back gives 1, which is pages-2.
    for (int page = 1; page < pages; ++page) {
        QTest::mouseClick(testing::part<QPushButton>(*window, "nextPageButton"), Qt::LeftButton);
        QCOMPARE(window->currentPage(), page);
    }
    QCOMPARE(testing::part<QLabel>(*window, "pageLabel")->text(),
        QStringLiteral("الصفحة %1 من %1").arg(pages));
    QVERIFY(!testing::part<QPushButton>(*window, "nextPageButton")->isEnabled());
    QTest::mouseClick(testing::part<QPushButton>(*window, "previousPageButton"), Qt::LeftButton);
    QCOMPARE(window->currentPage(), pages - 2);

    // The factor the view starts with; zooming in must switch the view to a custom zoom above it.
    const qreal fitted = testing::part<QPdfView>(*window, "pageView")->zoomFactor();
    QTest::mouseClick(testing::part<QPushButton>(*window, "zoomInButton"), Qt::LeftButton);
    QCOMPARE(testing::part<QPdfView>(*window, "pageView")->zoomMode(), QPdfView::ZoomMode::Custom);
    QVERIFY(testing::part<QPdfView>(*window, "pageView")->zoomFactor() > fitted);
    QTest::mouseClick(testing::part<QPushButton>(*window, "zoomOutButton"), Qt::LeftButton);
    // After one zoom-in, two zoom-outs are needed to end below the starting factor.
    QTest::mouseClick(testing::part<QPushButton>(*window, "zoomOutButton"), Qt::LeftButton);
    QVERIFY(testing::part<QPdfView>(*window, "pageView")->zoomFactor() < fitted);
    QTest::mouseClick(testing::part<QPushButton>(*window, "fitWidthButton"), Qt::LeftButton);
    QCOMPARE(
        testing::part<QPdfView>(*window, "pageView")->zoomMode(), QPdfView::ZoomMode::FitToWidth);

    QTest::mouseClick(testing::part<QPushButton>(*window, "closeButton"), Qt::LeftButton);
    QVERIFY(!window->isVisible());
}

// Where a help document leads through the menus ("إعدادات البرنامج ←
// «إعدادات إدارية»"), the main window has that menu and, in it, that item.
void TestHelpDocuments::menuPathsNameTheMenus()
{
    // Capture 1 is the text after a tag's closing bracket up to the arrow, and capture 2 the item
    // inside the guillemets; for the example above they give the menu title (after trimming) and
    // the item.
    static const QRegularExpression path(QStringLiteral(">([^<>←]+)←\\s*«([^»]+)»"));
    QList<QPair<QString, QString>> paths;
    for (const char* file : { "Help1.html", "Help2.html", "Help3.html" }) {
        // Reads the HTML sources under SOURCE_ROOT rather than the built PDFs.
        QFile html(QStringLiteral(SOURCE_ROOT "/resources/help/") + QString::fromLatin1(file));
        QVERIFY2(html.open(QIODevice::ReadOnly), file);
        const QString text = QString::fromUtf8(html.readAll());
        for (auto it = path.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            paths.append({ match.captured(1).trimmed(), match.captured(2) });
        }
    }
    // Requires at least one match, so a pattern that finds nothing cannot pass by checking no
    // paths.
    QVERIFY(!paths.isEmpty());
    for (const auto& [menuTitle, item] : paths) {
        QStringList items;
        // Gathers the non-separator item texts of every top-level menu whose title matches.
        for (const QAction* menu : m_main->menuBar()->actions()) {
            if (menu->menu() && menu->text() == menuTitle) {
                for (const QAction* action : menu->menu()->actions()) {
                    if (!action->isSeparator())
                        items << action->text();
                }
            }
        }
        QVERIFY2(items.contains(item),
            qPrintable(menuTitle + QStringLiteral(" ← ") + item + QStringLiteral(" is not in ")
                + items.join(QStringLiteral(", "))));
    }
}

void TestHelpDocuments::render_data()
{
    QTest::addColumn<HelpCommand>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("picture");
    QTest::newRow("form design") << HelpCommand::MainDesign << "Help1.pdf"
                                 << "help_window";
    QTest::newRow("codes of the templates window") << HelpCommand::TemplatesCodes << "Help2.pdf"
                                                   << "help_window_codes";
    QTest::newRow("general codes") << HelpCommand::MainGeneralCodes << "Help3.pdf"
                                   << "help_window_general_codes";
}

void TestHelpDocuments::render()
{
    QFETCH(HelpCommand, command);
    QFETCH(QString, file);
    QFETCH(QString, picture);
    const QString path = m_folder->file(file);
    QVERIFY(QFile::copy(builtHelp(file), path));
    run(command);
    app::HelpWindow* window = helpWindow();
    QVERIFY(window);
    // The window fits a 1366×768 screen.
    QVERIFY(window->frameGeometry().width() <= 1366 && window->frameGeometry().height() <= 768);
    // The pages are drawn in the background.
    QTest::qWait(1000);
    const QImage shown = window->grab().toImage();
    // The grabbed image is saved under the row's picture name.
    QVERIFY(testing::saveRender(shown, picture));
}

QTEST_MAIN(TestHelpDocuments)
#include "tst_help_documents.moc"
