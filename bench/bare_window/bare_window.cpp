// The yardstick of bench_startup: a bare Qt window, linked with Qt Widgets
// alone, that says "shown" and ends when its first frame is drawn.

#include "gui/app/startup_probe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(400, 300);
    app::exitWhenShownIfAsked(&window);
    window.show();
    return application.exec();
}
