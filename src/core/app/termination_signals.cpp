#include "core/app/termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace {

constexpr std::array kSignals { SIGTERM, SIGHUP, SIGINT };

// The pipe from the signal handler to the event loop.
int g_pipe[2] = { -1, -1 };

void onSignal(int signal)
{
    const int savedErrno = errno;
    const char byte = char(signal);
    // Non-blocking: when the pipe is full, a wake-up is on its way already.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action
    {
    };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace

bool endOnTerminationSignals(QCoreApplication& application)
{
    if (g_pipe[0] >= 0)
        return true;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [] {
        char bytes[16];
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) { }
        // From now on a further signal ends the program at once: whoever
        // sends it is done waiting.
        setHandler(SIG_DFL);
        // exit() rather than quit(): quit() would first offer every window
        // its close, and the main window's asks whether to end the program.
        // exit() ends every event loop running now (a message box's too) once
        // the main loop runs; until then it is asked again.
        QCoreApplication::exit(0);
        auto* again = new QTimer(qApp);
        QObject::connect(again, &QTimer::timeout, qApp, [] { QCoreApplication::exit(0); });
        again->start(50);
    });
    setHandler(onSignal);
    return true;
}

} // namespace app
