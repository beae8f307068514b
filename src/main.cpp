#include "app/application.h"
#include "app/instance_lock.h"
#include "app/leftovers.h"
#include "app/login_window.h"
#include "app/termination_signals.h"
#include "db/session.h"
#include "platform/desktop/desktop.h"
#include "ui/message.h"
#include "ui/window_registry.h"

#include <QApplication>
#include <QLockFile>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vardelio"));
    QApplication::setOrganizationName(QStringLiteral("vardelio"));
    app::setupApplication(application);
    app::endOnTerminationSignals(application);

    const QString folder = platform::desktop::programFolder();
    if (!platform::desktop::canWriteProgramFolder(folder)) {
        ui::msg(
            QStringLiteral("لا يمكن للبرنامج الكتابة في مجلده:\n%1\nيرجى تشغيل البرنامج من مجلد "
                           "يملكه المستخدم.")
                .arg(QChar(0x2066) + folder + QChar(0x2069)));
        return 1;
    }
    // Held until the program ends; the session below closes before it.
    const std::unique_ptr<QLockFile> instanceLock = app::lockProgramFolder(folder);
    if (!instanceLock)
        return 1;
    app::clearLeftovers(folder);

    db::Session session(folder);
    ui::WindowRegistry windows(session);
    app::registerWindows(windows);
    auto* login = windows.load<LoginWindow>();
    QObject::connect(
        login, &LoginWindow::exitRequested, &application, [] { QApplication::exit(0); });
    login->show();
    return application.exec();
}
