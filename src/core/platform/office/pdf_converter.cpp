#include "core/platform/office/pdf_converter.h"
#include "core/common/bidi.h"

#include "core/platform/office/run_folders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace platform::office {

namespace {

// Macros of any document are refused outright (security level "very high",
// execution disabled), whatever the documents carry.
constexpr const char* kProfileSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
)";
constexpr const char* kProfileVersion
    = R"(<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>%1</value></prop></item>
)";
constexpr const char* kProfileEnd = "</oor:items>\n";

// How often a running conversion is looked at for finished files.
constexpr int kPollMs = 50;

// The version of the installed office ("7.4"), from the configuration it
// ships beside its program; empty when it cannot be read there.
QString installedVersion(const QString& program)
{
    const QDir programFolder = QFileInfo(QFileInfo(program).canonicalFilePath()).dir();
    QFile file(programFolder.filePath(QStringLiteral("../share/registry/main.xcd")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray configuration = file.readAll();
    const qsizetype property = configuration.indexOf(R"(<prop oor:name="ooSetupVersion">)");
    const qsizetype open = configuration.indexOf("<value>", property);
    const qsizetype close = configuration.indexOf("</value>", open);
    if (property < 0 || open < 0 || close < 0 || open - property > 100)
        return {};
    const QString version
        = QString::fromLatin1(configuration.mid(open + 7, close - open - 7)).trimmed();
    static const QRegularExpression shape(QStringLiteral("^\\d{1,3}\\.\\d{1,3}$"));
    return shape.match(version).hasMatch() ? version : QString();
}

// One private profile for the run: made once, so later conversions start faster.
QString profileFolder(const QString& program)
{
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder || !folder->isValid()) {
        folder = std::make_unique<QTemporaryDir>(runFolderPattern(QStringLiteral("office")));
        if (!folder->isValid())
            return {};
        const QString user = QDir(folder->path()).filePath(QStringLiteral("user"));
        QDir().mkpath(user);
        // The office tests its drawing for several seconds at the first start
        // of each new version, and a profile used only headless never notes
        // that it did: it would test again at every conversion, most of the
        // wait for a few letters. The profile says the version in place has
        // been set up.
        QByteArray settingsText = kProfileSettings;
        const QString version = installedVersion(program);
        if (!version.isEmpty())
            settingsText += QString::fromLatin1(kProfileVersion).arg(version).toLatin1();
        settingsText += kProfileEnd;
        QFile settings(QDir(user).filePath(QStringLiteral("registrymodifications.xcu")));
        if (!settings.open(QIODevice::WriteOnly) || settings.write(settingsText) < 0) {
            folder.reset();
            return {};
        }
    }
    return folder->path();
}

} // namespace

QString officeProgram()
{
    for (const char* name : { "soffice", "libreoffice" }) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty())
            return program;
    }
    return {};
}

ConvertResult convertToPdf(const QStringList& documents, const QString& outDir, int timeoutMs,
    const ConvertedFile& converted)
{
    return convertDocuments(
        documents, outDir, QStringLiteral("pdf"), QStringLiteral("pdf"), timeoutMs, converted);
}

ConvertResult convertDocuments(const QStringList& documents, const QString& outDir,
    const QString& target, const QString& extension, int timeoutMs, const ConvertedFile& converted)
{
    ConvertResult result;
    if (documents.isEmpty()) {
        result.ok = true;
        return result;
    }
    const QString program = officeProgram();
    if (program.isEmpty()) {
        result.message
            = QStringLiteral("تعذر تحويل المستندات إلى PDF: برنامج LibreOffice غير مثبت");
        return result;
    }
    const QString profile = profileFolder(program);
    if (profile.isEmpty() || !QDir().mkpath(outDir)) {
        result.message = QStringLiteral("تعذر تحويل المستندات إلى PDF: تعذر إنشاء المجلد المؤقت");
        return result;
    }
    // A PDF left from an earlier run must not pass for this one.
    for (const QString& document : documents) {
        const QString pdf = QDir(outDir).filePath(
            QFileInfo(document).completeBaseName() + QLatin1Char('.') + extension);
        QFile::remove(pdf);
        result.pdfs << pdf;
    }

    QStringList arguments = {
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
        QStringLiteral("--headless"),
        QStringLiteral("--invisible"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nologo"),
        QStringLiteral("--nodefault"),
        QStringLiteral("--nolockcheck"),
        QStringLiteral("--convert-to"),
        target,
        QStringLiteral("--outdir"),
        outDir,
    };
    for (const QString& document : documents)
        arguments << QFileInfo(document).absoluteFilePath();

    // The office keeps its own work folder (lu….tmp) in the temporary folder
    // it is given. Inside the run's profile, a converter killed with the
    // program leaves it where the next start's sweep of dead runs' folders
    // takes it, not loose in the system's temporary folder.
    const QString scratch = QDir(profile).filePath(QStringLiteral("tmp"));
    if (!QDir().mkpath(scratch)) {
        result.message = QStringLiteral("تعذر تحويل المستندات إلى PDF: تعذر إنشاء المجلد المؤقت");
        return result;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), scratch);

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The office starts as a launcher that runs the converting process as its
    // child. In a process group of their own, a timeout ends both: a
    // converter left running would hold the private profile and keep the
    // next conversion waiting. The launcher also dies with this program, should
    // the program be killed while it waits; the converting process the
    // launcher leaves then is ended by the next start, which finds it by its
    // profile (removeEndedRunFolders()).
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The program ended before the launcher asked for the signal.
        if (::getppid() != parent)
            ::_exit(127);
    });
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        result.message = QStringLiteral("تعذر تشغيل برنامج LibreOffice لتحويل المستندات إلى PDF");
        return result;
    }

    // The office converts the documents one after the other, in their order:
    // once it has begun the file of a later document, every earlier one is
    // finished, written or failed, and is handed on at once.
    QHash<QString, int> indexOfFile;
    for (int i = 0; i < result.pdfs.size(); ++i)
        indexOfFile.insert(QFileInfo(result.pdfs[i]).fileName(), i);
    std::vector<bool> written(size_t(result.pdfs.size()), false);
    int next = 0;
    const auto finishedUpTo = [&](int end) {
        for (; next < end; ++next) {
            written[size_t(next)] = QFileInfo(result.pdfs[next]).size() > 0;
            if (written[size_t(next)] && converted)
                converted(next, result.pdfs[next]);
        }
    };
    // The time allowed is for each step: the office's start and its first
    // document, then each further one, whatever the caller does meanwhile.
    QElapsedTimer sinceLastFile;
    sinceLastFile.start();
    while (!process.waitForFinished(kPollMs) && process.state() != QProcess::NotRunning) {
        int furthest = -1;
        for (const QString& name : QDir(outDir).entryList(QDir::Files))
            furthest = std::max(furthest, indexOfFile.value(name, -1));
        if (furthest > next) {
            finishedUpTo(furthest);
            sinceLastFile.restart();
        }
        if (sinceLastFile.elapsed() > timeoutMs) {
            ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
            process.kill();
            process.waitForFinished();
            result.message = QStringLiteral("انتهت مهلة تحويل المستندات إلى PDF");
            return result;
        }
    }
    finishedUpTo(int(result.pdfs.size()));
    QStringList missing;
    for (int i = 0; i < result.pdfs.size(); ++i) {
        if (!written[size_t(i)])
            missing << common::isolatedPath(QFileInfo(result.pdfs[i]).fileName());
    }
    if (!missing.isEmpty()) {
        result.message = QStringLiteral("تعذر تحويل المستندات إلى PDF:\n%1")
                             .arg(missing.join(QLatin1Char('\n')));
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace platform::office
