#pragma once
// Starts the program on a test's program folder as the program starts: the
// start-up's clean-up, then the session as the login window opens it.

#include "core/app/leftovers.h"
#include "gui/app/login_window.h"
#include "support/program_folder.h"

#include <QTest>

namespace testing {

inline void startProgram(const ProgramFolder& folder)
{
    app::clearLeftovers(folder.databasePath());
    auto session = folder.session(false);
    session->windows().load<app::LoginWindow>();
    QVERIFY(session->isStarted());
    session->windows().unloadAll();
}

} // namespace testing
