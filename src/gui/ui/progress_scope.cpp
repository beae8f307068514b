/*
 * Ties a long job to the progress window for as long as the scope lives. Construction shows the
 * window and disables the owner, setValue and the callback move the bar, and finish hides the
 * window and gives the owner back. finish acts at most once and also runs from the destructor.
 */
#include "gui/ui/progress_scope.h"

#include "gui/ui/progress_window.h"
#include "gui/ui/window_registry.h"

#include <QCoreApplication>
#include <QWidget>

namespace ui {

ProgressScope::ProgressScope(
    WindowRegistry& windows, QWidget* owner, const QString& caption, int steps)
    : m_owner(owner)
    , m_progressWindow(ProgressWindow::instance(windows))
{
    if (m_progressWindow) {
        m_progressWindow->beginJob(caption, steps, owner);
    } else if (m_owner) {
        // Without a progress window the owner is still disabled here, so the enabling in finish
        // holds either way.
        m_owner->setEnabled(false);
    }
    m_sinceRepaint.start();
    repaintNow();
}

ProgressScope::~ProgressScope()
{
    finish();
}

void ProgressScope::setMaximum(int maximum)
{
    if (m_progressWindow)
        m_progressWindow->setMaximum(maximum);
}

void ProgressScope::setValue(int value)
{
    if (!m_progressWindow)
        return;
    // Clamped for the bar: a done count of 12 with maximum 10 shows 10, yet the unclamped 12 still
    // counts as the last step below.
    m_progressWindow->setValue(qMin(value, m_progressWindow->maximum()));
    // The job runs on the one thread: repaint now and then so the bar moves,
    // and at the last step so the bar is seen full.
    if (value >= m_progressWindow->maximum() || m_sinceRepaint.elapsed() > 50)
        repaintNow();
}

common::Progress ProgressScope::callback()
{
    // The lambda holds this, so it must not be called once the scope is destroyed; a changed total
    // resets the maximum before the value is set.
    return [this](int done, int total) {
        if (m_progressWindow && m_progressWindow->maximum() != total)
            setMaximum(total);
        setValue(done);
    };
}

void ProgressScope::finish()
{
    // Stops a second run, from the destructor after an explicit finish.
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

void ProgressScope::repaintNow()
{
    m_sinceRepaint.restart();
    if (m_progressWindow)
        m_progressWindow->repaint();
    // Lets paint and timer events run without letting clicks or keys reach windows during the job.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace ui
