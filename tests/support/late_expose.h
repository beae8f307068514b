#pragma once
// A window manager slow to put a window on screen, and a count of what is
// drawn. Qt draws a window only once the window system has exposed it, which
// on a desktop comes a moment after the window is shown; the offscreen
// platform of the tests exposes it at the next turn of the event loop. Here
// the expose of the windows watched is held back and delivered only after the
// event loop has turned a number of times more: counted in turns, not in
// time, so that a busy machine changes nothing.

#include <QCoreApplication>
#include <QEvent>
#include <QExposeEvent>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace testing {

class LateExpose : public QObject
{
public:
    // Holds back each expose of the native windows `isWatched` picks for
    // `turns` turns of the event loop.
    explicit LateExpose(std::function<bool(QWindow*)> isWatched, int turns = 20)
        : m_isWatched(std::move(isWatched))
        , m_turns(turns)
    {
        qApp->installEventFilter(this);
    }
    ~LateExpose() override { qApp->removeEventFilter(this); }

    // How many exposes it has held back so far.
    int held() const { return m_held; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Expose || !watched->isWindowType() || m_delivering)
            return QObject::eventFilter(watched, event);
        auto* window = static_cast<QWindow*>(watched);
        if (!window->isExposed() || !m_isWatched(window))
            return QObject::eventFilter(watched, event);
        ++m_held;
        m_window = window;
        m_turnsLeft = m_turns;
        QCoreApplication::postEvent(this, new QEvent(kTurn));
        return true;
    }

    void customEvent(QEvent* event) override
    {
        if (event->type() != kTurn || !m_window)
            return;
        // One turn of the event loop handles the events posted before it.
        if (--m_turnsLeft > 0) {
            QCoreApplication::postEvent(this, new QEvent(kTurn));
            return;
        }
        QExposeEvent expose(QRect(QPoint(), m_window->size()));
        m_delivering = true;
        QCoreApplication::sendEvent(m_window, &expose);
        m_delivering = false;
    }

private:
    static constexpr QEvent::Type kTurn = QEvent::Type(QEvent::User + 731);

    std::function<bool(QWindow*)> m_isWatched;
    int m_turns;
    int m_turnsLeft = 0;
    int m_held = 0;
    bool m_delivering = false;
    QPointer<QWindow> m_window;
};

// Counts the paint events of the widgets it watches, each by itself.
class PaintCount : public QObject
{
public:
    explicit PaintCount(const QList<QWidget*>& widgets)
    {
        for (QWidget* widget : widgets)
            widget->installEventFilter(this);
    }

    int of(const QWidget* widget) const { return m_counts.value(widget); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_counts[watched];
        return QObject::eventFilter(watched, event);
    }

private:
    QHash<const QObject*, int> m_counts;
};

} // namespace testing
