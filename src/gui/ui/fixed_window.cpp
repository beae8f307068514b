#include "gui/ui/fixed_window.h"

#include "gui/ui/buttonless_window.h"

#include <QCloseEvent>

namespace ui {

FixedWindow::FixedWindow(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(title);
    setLayoutDirection(Qt::RightToLeft);
    ui::makeButtonless(this);
}

void FixedWindow::closeEvent(QCloseEvent* event)
{
    if (!event->spontaneous()) {
        QWidget::closeEvent(event);
        return;
    }
    // The way out hides the window, or ends the program, itself; it may also
    // keep the window open (a check that refuses).
    event->ignore();
    leave();
}

} // namespace ui
