#include "core/app/leftovers.h"
#include "core/app/termination_signals.h"
#include "core/db/session.h"
#include "core/platform/desktop/desktop.h"
#include "gui/app/application.h"
#include "gui/app/instance_lock.h"
#include "gui/app/login_window.h"
#include "gui/app/school_data_guard.h"
#include "gui/app/startup_probe.h"
#include "gui/ui/message.h"
#include "gui/ui/window_registry.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication::setApplicationName(QStringLiteral("vardelio"));
    QApplication::setOrganizationName(QStringLiteral("vardelio"));
    const QString folder = platform::desktop::programFolder();
    // Held until the program ends; the session below closes before it.
    std::optional<program_folder::DataGuard> instanceLock;
    // Deriving the encrypted database's key takes as long as setting up the
    // application and building the login window: the two run side by side.
    auto session = std::make_unique<db::Session>(folder);
    session->beginStart();

    QApplication application(argc, argv);
    app::setupApplication(application);
    app::endOnTerminationSignals(application);

    if (!platform::desktop::canWriteProgramFolder(folder)) {
        ui::msg(platform::desktop::cannotWriteProgramFolderMessage(folder));
        return 1;
    }
    instanceLock = app::lockProgramFolder(folder);
    if (!instanceLock)
        return 1;
    // Held until the program ends, from wherever the data is reached.
    const std::optional<program_folder::SchoolData> schoolData = app::guardSchoolData(folder);
    if (!schoolData)
        return 1;
    // What an interrupted step left was settled after the database began to
    // open: it is opened again, as it now stands. Whatever else came to
    // pass before the guard was held (a restore from another program folder
    // on the same data) is seen when the session starts: it uses the
    // database only once it is the file the guarded folder holds.
    if (!schoolData->settled.empty())
        session->beginStart();
    app::clearLeftovers(session->databasePath());

    // The registry takes the session over: every window goes before it, and
    // both before the application.
    ui::WindowRegistry windows(std::move(session));
    app::registerWindows(windows);
    auto* login = windows.load<app::LoginWindow>();
    QObject::connect(
        login, &app::LoginWindow::exitRequested, &application, [] { QApplication::exit(0); });
    app::exitWhenShownIfAsked(login);
    login->show();
    return application.exec();
}
