#pragma once
// A CUPS server of the test's own: its configuration, spool and socket in a
// temporary folder, one queue "letters" whose device is a file, made the
// server's default, and CUPS_SERVER pointed at its socket for as long as the
// object lives. No root is needed. The jobs it accepted are read back in the
// order it accepted them. The server and its folder go with the object, or
// with the test process should it end without destroying the object.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>

namespace testing {

class PrivateCups
{
public:
    static inline const QString kQueue = QStringLiteral("letters");

    PrivateCups() = default;
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    ~PrivateCups()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000)) {
                m_daemon.kill();
                m_daemon.waitForFinished();
            }
        }
        if (m_hadServer)
            qputenv("CUPS_SERVER", m_oldServer);
        else
            qunsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
    }

    // Starts the server and its queue; on failure `error` says why (naming the
    // package when a program is missing).
    bool start(QString* error)
    {
        const QStringList system = { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") };
        const QString cupsd = findProgram(QStringLiteral("cupsd"), system);
        m_lpadmin = findProgram(QStringLiteral("lpadmin"), system);
        m_reject = findProgram(QStringLiteral("cupsreject"), system);
        if (cupsd.isEmpty() || m_lpadmin.isEmpty() || m_reject.isEmpty()) {
            *error = QStringLiteral("cupsd, lpadmin or cupsreject is missing: install cups-daemon "
                                    "and cups-client");
            return false;
        }
        if (!m_dir.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        const QDir root(m_dir.path());
        for (const char* folder : { "spool", "tmp", "cache", "state", "log" })
            root.mkpath(QString::fromLatin1(folder));
        m_socket = root.filePath(QStringLiteral("cups.sock"));
        const QString files
            = QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\n"
                             "CacheDir %1/cache\nStateDir %1/state\n"
                             "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                             "PageLog %1/log/page_log\nFileDevice Yes\n")
                  .arg(root.path());
        const QString server = QStringLiteral(
            "Listen %1\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
            "PreserveJobHistory Yes\nMaxJobs 0\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                                   .arg(m_socket);
        if (!write(root.filePath(QStringLiteral("cups-files.conf")), files)
            || !write(root.filePath(QStringLiteral("cupsd.conf")), server)) {
            *error = QStringLiteral("cannot write the CUPS configuration");
            return false;
        }
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        // The server runs under a shell that removes the server's folder once
        // the server has stopped; should the test end without its destructor
        // running (a crash, a time-out), the shell is told to stop by the
        // parent's death signal, so no server and no folder outlive the test.
        static const QString guard = QStringLiteral("\"$1\" -f -c \"$2\" -s \"$3\" & server=$!\n"
                                                    "trap 'kill $server' TERM INT HUP\n"
                                                    "wait $server; wait $server\n"
                                                    "[ -n \"$4\" ] && rm -rf -- \"$4\"\n");
        m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_daemon.start(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), guard, QStringLiteral("private-cups"), cupsd,
                root.filePath(QStringLiteral("cupsd.conf")),
                root.filePath(QStringLiteral("cups-files.conf")), root.path() });
        if (!m_daemon.waitForStarted()) {
            *error = QStringLiteral("cupsd did not start");
            return false;
        }
        for (int i = 0; i < 100 && !QFile::exists(m_socket); ++i)
            QThread::msleep(50);
        if (!QFile::exists(m_socket)) {
            *error = QStringLiteral("cupsd made no socket: ")
                + QString::fromLocal8Bit(m_daemon.readAll());
            return false;
        }
        m_hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
        m_oldServer = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", m_socket.toLocal8Bit());
        cupsSetServer(nullptr);
        const QString device = QStringLiteral("file://") + root.filePath(QStringLiteral("printed"));
        if (!admin(m_lpadmin,
                { QStringLiteral("-p"), kQueue, QStringLiteral("-v"), device,
                    QStringLiteral("-E") },
                error)
            || !admin(m_lpadmin, { QStringLiteral("-d"), kQueue }, error))
            return false;
        return true;
    }

    // The titles of every job the server accepted, oldest first.
    QStringList jobTitles() const
    {
        cupsSetServer(nullptr);
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
        std::vector<std::pair<int, QString>> found;
        for (int i = 0; i < count; ++i)
            found.emplace_back(jobs[i].id, QString::fromUtf8(jobs[i].title));
        cupsFreeJobs(count, jobs);
        std::sort(found.begin(), found.end());
        QStringList titles;
        for (const auto& job : found)
            titles << job.second;
        return titles;
    }

    // The queue refuses every further job.
    bool rejectJobs(QString* error) { return admin(m_reject, { kQueue }, error); }

    // The queue is stopped, as a paper jam or the administrator stops it:
    // it still takes jobs and keeps them, printing none. `reason` is the
    // message the server gives for it.
    bool stopQueue(const QString& reason, QString* error)
    {
        const QString disable = findProgram(QStringLiteral("cupsdisable"),
            { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
        if (disable.isEmpty()) {
            *error = QStringLiteral("cupsdisable is missing: install cups-client");
            return false;
        }
        return admin(disable, { QStringLiteral("-r"), reason, kQueue }, error);
    }

    // The queue runs again after stopQueue().
    bool startQueue(QString* error)
    {
        const QString enable = findProgram(
            QStringLiteral("cupsenable"), { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
        if (enable.isEmpty()) {
            *error = QStringLiteral("cupsenable is missing: install cups-client");
            return false;
        }
        return admin(enable, { kQueue }, error);
    }

    // The server has no default printer any more.
    bool removeQueue(QString* error)
    {
        return admin(m_lpadmin, { QStringLiteral("-x"), kQueue }, error);
    }

private:
    static QString findProgram(const QString& name, const QStringList& extra)
    {
        QString found = QStandardPaths::findExecutable(name);
        return found.isEmpty() ? QStandardPaths::findExecutable(name, extra) : found;
    }

    static bool write(const QString& path, const QString& text)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
    }

    bool admin(const QString& program, const QStringList& arguments, QString* error) const
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, QStringList { QStringLiteral("-h"), m_socket } + arguments);
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            *error = program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll());
            return false;
        }
        return true;
    }

    QTemporaryDir m_dir { QDir::tempPath() + QStringLiteral("/vardelio-cups-XXXXXX") };
    QProcess m_daemon;
    QString m_socket;
    QString m_lpadmin;
    QString m_reject;
    bool m_hadServer = false;
    QByteArray m_oldServer;
};

} // namespace testing
