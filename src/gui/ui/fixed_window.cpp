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
    if (event->spontaneous())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

} // namespace ui
