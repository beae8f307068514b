#include "gui/ui/pick_only.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace ui {

namespace {

// Swallows every key but those that move the focus (Tab, Shift+Tab) or
// open the list (F4, Alt+Down, Alt+Up).
class PickOnlyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool opensList = key->key() == Qt::Key_F4
            || ((key->modifiers() & Qt::AltModifier)
                && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up));
        const bool movesFocus = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        return !(opensList || movesFocus);
    }
};

} // namespace

void makePickOnly(QComboBox* box)
{
    if (box->isEditable()) {
        box->lineEdit()->setReadOnly(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->lineEdit()->installEventFilter(new PickOnlyFilter(box));
    }
    box->installEventFilter(new PickOnlyFilter(box));
}

} // namespace ui
