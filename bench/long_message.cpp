// Times building the message box for a text of many lines (the sheets an
// import could not match): the box that msg() would show, up to its first
// paint. Prints the figures; it asserts nothing.

#include "gui/app/application.h"
#include "gui/ui/message.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::setupApplication(application);
    for (int lines : { 20, 2000, 20000 }) {
        QStringList text;
        for (int i = 1; i <= lines; ++i)
            text << QStringLiteral("الورقة رقم %1 : رقم الهوية 10000%2 غير مسجل").arg(i).arg(i);
        const QString message = text.join(QLatin1Char('\n'));
        QElapsedTimer timer;
        timer.start();
        const auto box = ui::buildMessageBox(message, ui::MsgStyle::Ok, ui::messageTitle());
        const qint64 built = timer.elapsed();
        box->show();
        box->grab();
        std::printf("%6d lines: built in %lld ms, shown and drawn in %lld ms (%s)\n", lines,
            static_cast<long long>(built), static_cast<long long>(timer.elapsed()),
            box->inherits("QMessageBox") ? "message box" : "scrolling box");
    }
    return 0;
}
