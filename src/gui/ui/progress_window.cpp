#include "gui/ui/progress_window.h"

#include "gui/ui/buttonless_window.h"
#include "gui/ui/message.h"
#include "gui/ui/window_helpers.h"
#include "gui/ui/window_registry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace ui {

namespace {

// How long a job waits at most for its progress window to come on screen.
constexpr int kShowWait = 1000; // ms

// What is drawn in a window reaches the screen only once the window system
// has put the window there (its expose), a moment after the window is shown,
// when the window manager has placed it. The job that follows a progress
// window's showing keeps the thread busy: the window is waited for, or it
// would stay empty, the windows behind it showing through, until the job's
// first step lets events in. Made before the window is shown, so that no
// expose is missed.
class OnScreenWait : public QObject
{
public:
    explicit OnScreenWait(QWidget* window)
        : m_window(window)
        , m_appearing(!window->isVisible())
    {
        window->winId();
        m_handle = window->windowHandle();
        m_handle->installEventFilter(this);
    }
    ~OnScreenWait() override
    {
        if (m_handle)
            m_handle->removeEventFilter(this);
    }

    // Returns once the window shown is on screen, drawn as it is now. A
    // window never put there (the program minimised) is waited for a moment
    // only.
    void wait()
    {
        if (m_appearing && !m_exposed) {
            QTimer::singleShot(kShowWait, &m_loop, &QEventLoop::quit);
            m_loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        m_window->repaint();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window is drawn as the expose goes on to it, before the loop
        // ends.
        if (watched == m_handle && event->type() == QEvent::Expose && m_handle->isExposed()) {
            m_exposed = true;
            m_loop.quit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    QPointer<QWindow> m_handle;
    QEventLoop m_loop;
    const bool m_appearing;
    bool m_exposed = false;
};

} // namespace

// The registry builds every window from the session and itself; this one
// needs neither.
ProgressWindow::ProgressWindow(db::Session&, ui::WindowRegistry&, QWidget* parent)
    : QWidget(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    // No title bar, so no window manager draws a close box that could not
    // end the job (it runs on the one thread to its end), nor a minimise or
    // maximise box: the caption is shown inside, in a frame of the window's
    // own.
    ui::makeTitleless(this);

    titleLabel = new QLabel;
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    titleLabel->setAutoFillBackground(true);
    titleLabel->setBackgroundRole(QPalette::Highlight);
    titleLabel->setForegroundRole(QPalette::HighlightedText);
    titleLabel->setContentsMargins(8, 6, 8, 6);
    setCaption(QStringLiteral("جاري تصدير البيانات إلى الوورد"));

    captionLabel = new QLabel(QStringLiteral("يرجى الانتظار ...."));
    captionLabel->setObjectName(QStringLiteral("captionLabel"));
    captionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("bar"));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    fillTimer = new QTimer(this);
    fillTimer->setObjectName(QStringLiteral("fillTimer"));
    fillTimer->setInterval(1);
    connect(fillTimer, &QTimer::timeout, this, &ProgressWindow::fillStep);

    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setForegroundRole(QPalette::Dark);
    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(1, 1, 1, 1);
    inside->setSpacing(0);
    inside->addWidget(titleLabel);
    auto* job = new QVBoxLayout;
    job->setContentsMargins(9, 9, 9, 12);
    job->addWidget(captionLabel);
    job->addWidget(bar);
    inside->addLayout(job);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    setMinimumWidth(380);
    resize(minimumSizeHint().expandedTo(QSize(380, 100)));
    ui::centreOnScreen(this);
}

ProgressWindow* ProgressWindow::instance(ui::WindowRegistry& windows)
{
    return windows.ensureLoaded<ProgressWindow>();
}

void ProgressWindow::setCaption(const QString& caption)
{
    setWindowTitle(caption);
    titleLabel->setText(caption);
}

void ProgressWindow::beginJob(const QString& caption, int steps, QWidget* caller)
{
    fillTimer->stop();
    setCaption(caption);
    // Above the window that waits for the job, whatever the desktop.
    ui::setOwner(this, caller);
    OnScreenWait onScreen(this);
    show();
    raise();
    m_caller = caller;
    if (caller)
        caller->setEnabled(false);
    bar->setMaximum(std::max(steps, 0));
    bar->setValue(0);
    onScreen.wait();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressWindow::step()
{
    if (bar->value() < bar->maximum())
        bar->setValue(bar->value() + 1);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressWindow::endJob()
{
    hide();
    if (m_caller)
        m_caller->setEnabled(true);
    m_caller = nullptr;
}

int ProgressWindow::maximum() const
{
    return bar->maximum();
}

void ProgressWindow::setMaximum(int maximum)
{
    bar->setMaximum(maximum);
}

int ProgressWindow::value() const
{
    return bar->value();
}

void ProgressWindow::setValue(int value)
{
    bar->setValue(value);
}

void ProgressWindow::startTimerMode(const QString& caption, int steps, QWidget* repairWindow)
{
    setCaption(caption);
    ui::setOwner(this, repairWindow);
    OnScreenWait onScreen(this);
    show();
    raise();
    m_caller = repairWindow;
    if (repairWindow)
        repairWindow->setEnabled(false);
    m_fillCount = 0;
    bar->setValue(0);
    m_fillSteps = std::max(steps, 0);
    bar->setMaximum(m_fillSteps);
    onScreen.wait();
    fillTimer->start();
}

void ProgressWindow::fillStep()
{
    if (m_fillCount < m_fillSteps) {
        bar->setValue(bar->value() + 1);
        ++m_fillCount;
        return;
    }
    fillTimer->stop();
    hide();
    if (m_caller)
        m_caller->setEnabled(true);
    m_caller = nullptr;
    ui::msg(QStringLiteral("تم اصلاح قاعدة البيانات بنجاح"), ui::MsgStyle::Ok);
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    // A close from the window manager (Alt+F4, as the window has no close
    // box) leaves the job's progress in sight.
    if (event->spontaneous())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

} // namespace ui
