#pragma once
// Another account for the tests of the program folder's tools that run as
// root: one of no group, that owns nothing of the system's and may change
// nothing there, and that reaches only what is open to every account. What
// it runs and reads is put where it may reach it (toolInReach), so that the
// tests pass wherever the checkout and the build lie: a clone in /root, or
// in a folder only its owner may enter.

#include "support/tool_runs.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <unistd.h>

namespace testing {

constexpr uid_t kOutsider = 41009;

inline bool runsAsRoot()
{
    return ::geteuid() == 0;
}

// Runs `program` as the outsider, with none of this process's groups.
inline ToolRun runAsOutsider(
    const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    return runTool(QStringLiteral("setpriv"),
        QStringList { QStringLiteral("--reuid=%1").arg(kOutsider),
            QStringLiteral("--regid=%1").arg(kOutsider), QStringLiteral("--clear-groups"),
            QStringLiteral("--"), program }
            + arguments,
        suppressionsInReach(env));
}

// A copy of the tests' build of the tool `name` in `folder`, which any
// account may run once the folders it lies in let it through; its path.
inline QString toolInReach(const QString& name, const QString& folder)
{
    const QString copy = QDir(folder).filePath(name);
    if (!QDir().mkpath(folder)
        || !QFile::copy(QDir(QStringLiteral(TOOLS_FOR_TESTS)).filePath(name), copy))
        return QString();
    QFile::setPermissions(copy,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
            | QFileDevice::ExeOther);
    return copy;
}

} // namespace testing
