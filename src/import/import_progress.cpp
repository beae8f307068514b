/*
 * Drives the shared progress window through a job. The constructor starts a job on that window,
 * or, when there is no such window, only disables the owner. callback() feeds setValue, and
 * finish() runs once to end the job and hand the owner back.
 */
#include "import/import_progress.h"

#include "db/session.h"
#include "ui/progress_window.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QWidget>

namespace imports {

ImportProgress::ImportProgress(db::Session& session, QWidget* owner, const QString& caption)
    : m_owner(owner)
    , m_progressWindow(Form14::instance(session))
{
    // Without the progress window there is no bar, so setMaximum and setValue do nothing.
    if (m_progressWindow) {
        m_progressWindow->beginJob(caption, 0, owner);
        m_bar = m_progressWindow->ProgressBar1;
    } else if (m_owner) {
        m_owner->setEnabled(false);
    }
    m_sinceRepaint.start();
    repaintNow();
}

ImportProgress::~ImportProgress()
{
    finish();
}

void ImportProgress::setMaximum(int maximum)
{
    if (m_bar)
        m_bar->setMaximum(maximum);
}

void ImportProgress::setValue(int value)
{
    if (!m_bar)
        return;
    // A value past the maximum is clamped: with a maximum of 100, a value of 120 shows as 100.
    m_bar->setValue(qMin(value, m_bar->maximum()));
    // The job runs on the one thread: repaint now and then so the bar moves.
    if (m_sinceRepaint.elapsed() > 50)
        repaintNow();
}

Progress ImportProgress::callback()
{
    return [this](int done, int total) {
        // The maximum is reset only when a step reports a total different from the current one.
        if (m_bar && m_bar->maximum() != total)
            setMaximum(total);
        setValue(done);
    };
}

void ImportProgress::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_progressWindow)
        m_progressWindow->endJob();
    if (m_owner) {
        m_owner->setEnabled(true);
        m_owner->show();
        m_owner->raise();
        m_owner->activateWindow();
    }
}

void ImportProgress::repaintNow()
{
    m_sinceRepaint.restart();
    if (m_progressWindow)
        m_progressWindow->repaint();
    else if (m_bar)
        m_bar->repaint();
    // User input is held back, so clicks cannot reach any window while the job runs.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace imports
