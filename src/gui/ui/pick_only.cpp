#include "gui/ui/pick_only.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

namespace {

bool isEnabledItem(const QComboBox& box, int row)
{
    const QModelIndex item = box.model()->index(row, box.modelColumn(), box.rootModelIndex());
    return item.isValid() && (item.flags() & Qt::ItemIsEnabled);
}

// The row a moving key picks, counted as the box's own list does: Up and
// Page Up one enabled item back, Down and Page Down one forward, Home the
// first enabled item and End the last. -1 when the key moves nowhere (the
// end of the list, or a box showing a text outside its list and Up).
int rowPickedBy(const QComboBox& box, int key)
{
    const int rows = box.count();
    int row = box.currentIndex();
    int step = 0;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        if (row < 0)
            return -1;
        step = -1;
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        step = 1;
        break;
    case Qt::Key_Home:
        row = -1;
        step = 1;
        break;
    case Qt::Key_End:
        row = rows;
        step = -1;
        break;
    default:
        return -1;
    }
    for (row += step; row >= 0 && row < rows; row += step) {
        if (isEnabledItem(box, row))
            return row;
    }
    return -1;
}

bool isMovingKey(const QKeyEvent& key)
{
    // Left and Right are not moves: in a right-to-left window either would
    // read as both directions, and the box's own list knows only Up and Down.
    const Qt::KeyboardModifiers held
        = key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return held == Qt::NoModifier;
    default:
        return false;
    }
}

// Lets through the keys that move the focus (Tab, Shift+Tab) or open the
// list (F4, Alt+Down, Alt+Up), picks on the moving keys and swallows the
// rest. The moves are made here rather than left to QComboBox, which hands
// Home and End of an editable box to its text instead of the list.
class PickOnlyFilter : public QObject
{
public:
    explicit PickOnlyFilter(QComboBox* box)
        : QObject(box)
        , m_box(box)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isMovingKey(*key)) {
            pick(rowPickedBy(*m_box, key->key()));
            return true;
        }
        const bool opensList = key->key() == Qt::Key_F4
            || ((key->modifiers() & Qt::AltModifier)
                && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up));
        const bool movesFocus = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        return !(opensList || movesFocus);
    }

private:
    // A pick by key reaches whoever listens for a pick with the mouse.
    void pick(int row)
    {
        if (row < 0 || row == m_box->currentIndex())
            return;
        m_box->setCurrentIndex(row);
        emit m_box->activated(row);
        emit m_box->textActivated(m_box->itemText(row));
    }

    QComboBox* m_box;
};

} // namespace

void makePickOnly(QComboBox* box)
{
    auto* filter = new PickOnlyFilter(box);
    if (box->isEditable()) {
        box->lineEdit()->setReadOnly(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->lineEdit()->installEventFilter(filter);
    }
    box->installEventFilter(filter);
}

} // namespace ui
