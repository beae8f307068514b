#pragma once
// A test that needs what only the system's administrator has (root, to give
// a folder to another account or run a tool as one; a group other than the
// account's own) skips where the account running it lacks that, but fails
// in CI, which runs as root: there the test must run, and a run that could
// not is a fault of the machine to be mended, not a pass.

#include <QTest>

// Skips the test with `reason`, or fails it when the environment says it
// runs in CI (CI set, as CI services set it).
#define SKIP_OR_FAIL_IN_CI(reason)                                                                 \
    do {                                                                                           \
        if (!qEnvironmentVariableIsEmpty("CI"))                                                    \
            QFAIL(qPrintable(                                                                      \
                QStringLiteral("CI must run this test, as root: ") + QStringLiteral(reason)));     \
        QSKIP(reason);                                                                             \
    } while (false)
