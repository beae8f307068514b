#pragma once

#include "gui/ui/window_helpers.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace ui {

// Enables a window that waited for a helper window and brings it to the front.
void giveWindowBack(QWidget* window);

// The window a helper window (the date picker, the templates window, the
// phrase picker) works for, and where its answer goes. The window that opens
// a helper waits, disabled, until the helper closes, and owns it meanwhile:
// the helper stays above it (see ui::setOwner()). The helper then hands its
// answer to the receiver the window gave, which fills the window's own
// controls. A window unloaded meanwhile gets nothing, and nothing is enabled
// in its place.
template <typename Answer> class HelperCaller
{
public:
    using Receive = std::function<void(const Answer&)>;

    // Works for the windows that open the helper window `helper`.
    explicit HelperCaller(QWidget* helper)
        : m_helper(helper)
    {
    }

    // Serves `caller` from now on: disables it, makes it the helper's owner
    // and keeps `receive` for the answer. A window served before is given
    // back first, so that it is not left disabled behind a helper that now
    // serves another. Best called before the helper is shown, which then
    // shows once, above its owner.
    void begin(QWidget* caller, Receive receive)
    {
        giveBack();
        m_caller = caller;
        m_receive = std::move(receive);
        if (caller)
            caller->setEnabled(false);
        setOwner(m_helper, caller);
    }

    // The window served, while it is open and waiting.
    QWidget* caller() const { return m_caller; }

    // Gives the window back without an answer: enabled again and brought to
    // the front. Once given back it is not served any more.
    void giveBack()
    {
        QPointer<QWidget> caller = m_caller;
        m_caller.clear();
        m_receive = {};
        giveWindowBack(caller);
    }

    // Gives the window back and hands it `answer`. False, with nothing
    // handed, when the window was unloaded meanwhile.
    bool answer(const Answer& answer)
    {
        QPointer<QWidget> caller = m_caller;
        const Receive receive = m_receive;
        giveBack();
        if (!caller)
            return false;
        if (receive)
            receive(answer);
        return true;
    }

private:
    QWidget* m_helper;
    QPointer<QWidget> m_caller;
    Receive m_receive;
};

} // namespace ui
