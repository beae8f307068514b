/*
 * Shows a PDF help document in a multi-page view with page and zoom buttons. The constructor
 * builds the view and the buttons. showHelpDocument loads the window through the registry, hands
 * it the file with showDocument, and shows it only when the file loads. Every page change, by
 * button or by scrolling the view, ends in showPageNumber, which keeps the page label and the two
 * page buttons in step with the view's navigator.
 */
#include "gui/app/help_window.h"

#include "core/common/bidi.h"
#include "core/db/session.h"
#include "core/platform/desktop/desktop.h"
#include "gui/ui/message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {
// Each zoom click multiplies or divides the factor by 1.25 within 0.25 and 4.0: from 1.0, seven
// clicks in reach 4.77, held at 4.0; seven clicks out reach about 0.21, held at 0.25.
constexpr qreal kZoomStep = 1.25;
constexpr qreal kSmallestZoom = 0.25;
constexpr qreal kLargestZoom = 4.0;
}

HelpWindow::HelpWindow(db::Session&, QWidget* parent)
    : QWidget(parent)
    , m_document(new QPdfDocument(this))
{
    setWindowTitle(QStringLiteral("المساعدة"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    pageView = new QPdfView(this);
    pageView->setObjectName(QStringLiteral("pageView"));
    pageView->setDocument(m_document);
    pageView->setPageMode(QPdfView::PageMode::MultiPage);
    // The view opens fitted to the window's width; zoomIn and zoomOut leave this mode, and
    // fitWidth returns to it.
    pageView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    pageView->setPageSpacing(12);

    auto makeButton = [this](const QString& caption, const char* name) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
        return button;
    };
    previousPageButton = makeButton(QStringLiteral("الصفحة السابقة"), "previousPageButton");
    nextPageButton = makeButton(QStringLiteral("الصفحة التالية"), "nextPageButton");
    zoomInButton = makeButton(QStringLiteral("تكبير"), "zoomInButton");
    zoomOutButton = makeButton(QStringLiteral("تصغير"), "zoomOutButton");
    fitWidthButton = makeButton(QStringLiteral("ملاءمة العرض"), "fitWidthButton");
    closeButton = makeButton(QStringLiteral("إغلاق"), "closeButton");
    pageLabel = new QLabel(this);
    pageLabel->setObjectName(QStringLiteral("pageLabel"));

    auto* tools = new QHBoxLayout;
    tools->addWidget(previousPageButton);
    tools->addWidget(pageLabel);
    tools->addWidget(nextPageButton);
    tools->addSpacing(24);
    tools->addWidget(zoomInButton);
    tools->addWidget(zoomOutButton);
    tools->addWidget(fitWidthButton);
    tools->addStretch();
    tools->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(pageView, 1);

    connect(previousPageButton, &QPushButton::clicked, this, &HelpWindow::previousPage);
    connect(nextPageButton, &QPushButton::clicked, this, &HelpWindow::nextPage);
    connect(zoomInButton, &QPushButton::clicked, this, &HelpWindow::zoomIn);
    connect(zoomOutButton, &QPushButton::clicked, this, &HelpWindow::zoomOut);
    connect(fitWidthButton, &QPushButton::clicked, this, &HelpWindow::fitWidth);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Because the label follows the navigator and not only the buttons, it stays right when the
    // user scrolls from page to page in the view.
    connect(pageView->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
        &HelpWindow::showPageNumber);

    ui::resizeWithinScreen(this, QSize(900, 680));
    ui::centreOnScreen(this);
}

HelpWindow::~HelpWindow()
{
    // The document goes first among the children and moves the view's page as
    // it closes: the page number is not this window's business by then.
    disconnect(pageView->pageNavigator(), nullptr, this, nullptr);
}

bool HelpWindow::showDocument(const QString& path)
{
    // A file that fails to load, or a document with no pages, is closed again so the view holds
    // nothing; the path and the window title stay as they were.
    if (m_document->load(path) != QPdfDocument::Error::None || m_document->pageCount() < 1) {
        m_document->close();
        return false;
    }
    m_path = path;
    const QString title = m_document->metaData(QPdfDocument::MetaDataField::Title).toString();
    if (!title.trimmed().isEmpty())
        setWindowTitle(title.trimmed());
    // Starts at the first page and fills the page label, which stays blank until the first
    // goToPage.
    goToPage(0);
    return true;
}

int HelpWindow::pageCount() const
{
    return m_document->pageCount();
}

int HelpWindow::currentPage() const
{
    return pageView->pageNavigator()->currentPage();
}

void HelpWindow::previousPage()
{
    goToPage(currentPage() - 1);
}

void HelpWindow::nextPage()
{
    goToPage(currentPage() + 1);
}

void HelpWindow::goToPage(int page)
{
    // Out-of-range pages are ignored, so previousPage on the first page and nextPage on the last
    // do nothing.
    if (page < 0 || page >= pageCount())
        return;
    pageView->pageNavigator()->jump(page, QPointF(), pageView->pageNavigator()->currentZoom());
    showPageNumber();
}

void HelpWindow::showPageNumber()
{
    // For the first of five pages the label reads page 1 of 5, previous is off and next is on; on
    // the fifth page (index 4), 4 + 1 < 5 fails and next is turned off.
    pageLabel->setText(QStringLiteral("الصفحة %1 من %2").arg(currentPage() + 1).arg(pageCount()));
    previousPageButton->setEnabled(currentPage() > 0);
    nextPageButton->setEnabled(currentPage() + 1 < pageCount());
}

void HelpWindow::zoomIn()
{
    // The view switches to custom zoom first, so the factor set next holds instead of the view
    // refitting to its width.
    pageView->setZoomMode(QPdfView::ZoomMode::Custom);
    pageView->setZoomFactor(qMin(kLargestZoom, pageView->zoomFactor() * kZoomStep));
}

void HelpWindow::zoomOut()
{
    pageView->setZoomMode(QPdfView::ZoomMode::Custom);
    pageView->setZoomFactor(qMax(kSmallestZoom, pageView->zoomFactor() / kZoomStep));
}

void HelpWindow::fitWidth()
{
    pageView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
}

void showHelpDocument(ui::WindowRegistry& windows, const QString& fileName)
{
    // The file name is looked up in the session's folder; a missing file ends here without a word.
    const QString path = windows.session().path(fileName);
    if (!platform::desktop::ordinaryFileExists(path))
        return;
    auto* window = windows.load<HelpWindow>();
    if (!window)
        return;
    if (!window->showDocument(path)) {
        // The window is unloaded before the message, so no window without a document stays loaded.
        windows.unload<HelpWindow>();
        ui::msg(QStringLiteral("تعذر عرض ملف المساعدة: الملف تالف أو ليس ملف PDF.\nالملف موجود "
                               "في:\n%1")
                    .arg(common::isolatedPath(path)),
            ui::MsgStyle::Ok);
        return;
    }
    // Raising and activating bring an already open help window to the front.
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace app
