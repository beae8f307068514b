#pragma once

#include "core/db/session.h"
#include "gui/ui/window_registry.h"

namespace ui {

// A session that holds the registry of its windows, for code that wants the
// two as one object (the tests); the program's registry owns its session
// instead. The registry is a member of the session's own object: C++ destroys
// it, and with it every window it made, before the session those windows read.
class AppSession : public db::Session
{
public:
    explicit AppSession(const QString& programFolder)
        : db::Session(programFolder)
    {
    }

    WindowRegistry& windows() { return m_windows; }

private:
    WindowRegistry m_windows { *this };
};

} // namespace ui
