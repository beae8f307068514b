#include "gui/ui/progress_window.h"

#include "gui/ui/buttonless_window.h"
#include "gui/ui/message.h"
#include "gui/ui/window_helpers.h"
#include "gui/ui/window_registry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

// The registry builds every window from the session and itself; this one
// needs neither.
ProgressWindow::ProgressWindow(db::Session&, ui::WindowRegistry&, QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("جاري تصدير البيانات إلى الوورد"));
    setLayoutDirection(Qt::RightToLeft);
    // No close box: the user cannot end a job by closing its progress.
    ui::makeButtonless(this);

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

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(captionLabel);
    layout->addWidget(bar);
    resize(380, 100);
    ui::centreOnScreen(this);
}

ProgressWindow* ProgressWindow::instance(ui::WindowRegistry& windows)
{
    return windows.ensureLoaded<ProgressWindow>();
}

void ProgressWindow::beginJob(const QString& caption, int steps, QWidget* caller)
{
    fillTimer->stop();
    setWindowTitle(caption);
    // Above the window that waits for the job, whatever the desktop.
    ui::setOwner(this, caller);
    show();
    raise();
    m_caller = caller;
    if (caller)
        caller->setEnabled(false);
    bar->setMaximum(std::max(steps, 0));
    bar->setValue(0);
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
    setWindowTitle(caption);
    ui::setOwner(this, repairWindow);
    show();
    raise();
    m_caller = repairWindow;
    if (repairWindow)
        repairWindow->setEnabled(false);
    m_fillCount = 0;
    bar->setValue(0);
    m_fillSteps = std::max(steps, 0);
    bar->setMaximum(m_fillSteps);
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
    if (event->spontaneous())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

} // namespace ui
