#pragma once

// The progress window around one long job of a window (an import, a deletion,
// a report): while the scope lives, the progress window shows the caption and
// the calling window is disabled; when it ends, whatever ends it, the progress
// window is hidden and the calling window enabled and brought to the front.

#include "core/common/progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QWidget;

namespace ui {

class ProgressWindow;
class WindowRegistry;

class ProgressScope
{
public:
    // `steps` is the bar's first maximum: 0 shows a bar without end until the
    // job counts its steps, 1 keeps it still and empty.
    ProgressScope(WindowRegistry& windows, QWidget* owner, const QString& caption, int steps = 0);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    void setMaximum(int maximum);
    void setValue(int value);
    // What the job calls as it counts its steps: moves the bar.
    common::Progress callback();
    // Hides the bar and gives the window back; the destructor does it when
    // not called.
    void finish();

private:
    void repaintNow();

    QPointer<QWidget> m_owner;
    QPointer<ProgressWindow> m_progressWindow;
    QElapsedTimer m_sinceRepaint;
    bool m_finished = false;
};

} // namespace ui
