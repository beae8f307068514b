#include "ui/progress_window.h"

#include "db/session.h"
#include "ui/message.h"
#include "ui/window_registry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

ProgressWindow::ProgressWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
{
    setWindowTitle(QStringLiteral("جاري تصدير البيانات إلى الوورد"));
    setLayoutDirection(Qt::RightToLeft);
    // No close box: the user cannot end a job by closing its progress.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Label1 = new QLabel(QStringLiteral("يرجى الانتظار ...."));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    Timer3 = new QTimer(this);
    Timer3->setInterval(1);
    connect(Timer3, &QTimer::timeout, this, &ProgressWindow::Timer3_Timer);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    resize(380, 100);
    ui::centreOnScreen(this);
}

ProgressWindow* ProgressWindow::instance(ui::WindowRegistry& windows)
{
    return windows.ensureLoaded<ProgressWindow>();
}

void ProgressWindow::beginJob(const QString& caption, int steps, QWidget* caller)
{
    Timer3->stop();
    setWindowTitle(caption);
    show();
    raise();
    m_caller = caller;
    if (caller)
        caller->setEnabled(false);
    ProgressBar1->setMaximum(std::max(steps, 0));
    ProgressBar1->setValue(0);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressWindow::step()
{
    if (ProgressBar1->value() < ProgressBar1->maximum())
        ProgressBar1->setValue(ProgressBar1->value() + 1);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressWindow::endJob()
{
    hide();
    if (m_caller)
        m_caller->setEnabled(true);
    m_caller = nullptr;
}

void ProgressWindow::startTimerMode(const QString& caption, int steps, QWidget* repairWindow)
{
    setWindowTitle(caption);
    show();
    raise();
    m_caller = repairWindow;
    if (repairWindow)
        repairWindow->setEnabled(false);
    m_session.progress_count = 0;
    ProgressBar1->setValue(0);
    m_session.progress_max = std::max(steps, 0);
    ProgressBar1->setMaximum(m_session.progress_max);
    Timer3->start();
}

void ProgressWindow::Timer3_Timer()
{
    if (m_session.progress_count < m_session.progress_max) {
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        ++m_session.progress_count;
        return;
    }
    Timer3->stop();
    hide();
    if (m_caller)
        m_caller->setEnabled(true);
    m_caller = nullptr;
    ui::msg(QStringLiteral("تم اصلاح قاعدة البيانات بنجاح"), ui::MsgStyle::Info);
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous())
        event->ignore();
    else
        QWidget::closeEvent(event);
}
