#include "gui/ui/first_rows.h"

#include <QAbstractItemView>
#include <QScrollBar>

namespace ui {

void showFirstRows(QAbstractItemView* view)
{
    // The scroll bars' least value is the start in either direction: the
    // first row, and the first column at the right in a right-to-left view.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
}

} // namespace ui
