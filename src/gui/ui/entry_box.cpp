/*
 * Each entry box gets its own event filter, and the keyboard layout is kept on the box as a
 * property. On every focus-in, the filter switches to that layout and queues a select-all of the
 * box's text.
 */
#include "gui/ui/entry_box.h"

#include "gui/ui/keyboard.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace ui {

namespace {

// The single filter class reads the layout from each watched box through this property.
const char* const kLayoutProperty = "keyboardLayout";

class EntryBoxWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn)
            return QObject::eventFilter(watched, event);
        switchKeyboardLayout(watched->property(kLayoutProperty).toString());
        // After the click that gave the focus has placed the cursor.
        if (auto* line = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, line, &QLineEdit::selectAll);
        else if (auto* text = qobject_cast<QPlainTextEdit*>(watched))
            QTimer::singleShot(0, text, &QPlainTextEdit::selectAll);
        // The base filter does not consume the event, so the box still receives its focus-in.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void watchEntryBox(QWidget* box, const QString& layout)
{
    box->setProperty(kLayoutProperty, layout);
    // The filter is a child of the box and is destroyed with it.
    box->installEventFilter(new EntryBoxWatcher(box));
}

} // namespace ui
