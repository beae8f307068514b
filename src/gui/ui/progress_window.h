#pragma once

#include "gui/ui/window_registry.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

namespace db {
class Session;
}

namespace ui {

// The one progress window. Ordinarily its caller drives it: sets the caption,
// shows it, disables itself, advances the bar and at the end hides it. Only
// the database repair lets the window's own timer fill the bar (timer mode).
class ProgressWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // The loaded progress window, loading it hidden on first use.
    static ProgressWindow* instance(ui::WindowRegistry& windows);

    // Caller-driven mode: caption, caller disabled, bar at 0 of `steps`, and
    // the window shown and drawn on screen before the caller's job begins.
    void beginJob(const QString& caption, int steps, QWidget* caller);
    // One step done: the bar moves by one, never beyond its maximum, and the
    // window is repainted while the caller's job keeps the thread busy.
    void step();
    // The job is over: hidden (it stays loaded) and the caller enabled again.
    void endJob();
    // The bar, for a job that counts its own steps: its end and how far it
    // has come.
    int maximum() const;
    void setMaximum(int maximum);
    int value() const;
    void setValue(int value);

    // Timer mode of the repair: the bar fills one step per tick up to
    // `steps`; the last tick hides the window, enables `repairWindow` and
    // announces the success of the repair.
    void startTimerMode(const QString& caption, int steps, QWidget* repairWindow);
    // One tick of timer mode.
    void fillStep();
    // Timer mode's steps, and those its ticks have taken so far.
    int fillSteps() const { return m_fillSteps; }
    int fillCount() const { return m_fillCount; }

protected:
    // The window has no close box: a close from the window manager's keys
    // changes nothing while a job runs.
    void closeEvent(QCloseEvent* event) override;

private:
    // The job's caption: the window's title, shown in the window's own title
    // band.
    void setCaption(const QString& caption);

    QLabel* titleLabel = nullptr; // the job's caption
    QLabel* captionLabel = nullptr; // "please wait"
    QProgressBar* bar = nullptr;
    QTimer* fillTimer = nullptr; // drives the bar in timer mode

    QPointer<QWidget> m_caller;
    int m_fillSteps = 0;
    int m_fillCount = 0;
};

} // namespace ui
