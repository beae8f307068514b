#include "platform/office/pdf_converter.h"
#include "common/bidi.h"

#include "platform/office/run_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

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
</oor:items>
)";

// One private profile for the run: made once, so later conversions start faster.
QString profileFolder()
{
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder || !folder->isValid()) {
        folder = std::make_unique<QTemporaryDir>(runFolderPattern(QStringLiteral("office")));
        if (!folder->isValid())
            return {};
        const QString user = QDir(folder->path()).filePath(QStringLiteral("user"));
        QDir().mkpath(user);
        QFile settings(QDir(user).filePath(QStringLiteral("registrymodifications.xcu")));
        if (!settings.open(QIODevice::WriteOnly) || settings.write(kProfileSettings) < 0) {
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

ConvertResult convertToPdf(const QStringList& documents, const QString& outDir, int timeoutMs)
{
    return convertDocuments(
        documents, outDir, QStringLiteral("pdf"), QStringLiteral("pdf"), timeoutMs);
}

ConvertResult convertDocuments(const QStringList& documents, const QString& outDir,
    const QString& target, const QString& extension, int timeoutMs)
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
    const QString profile = profileFolder();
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

    QProcess process;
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
    if (!process.waitForFinished(timeoutMs)) {
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
        process.kill();
        process.waitForFinished();
        result.message = QStringLiteral("انتهت مهلة تحويل المستندات إلى PDF");
        return result;
    }
    QStringList missing;
    for (const QString& pdf : result.pdfs) {
        if (QFileInfo(pdf).size() <= 0)
            missing << common::isolatedPath(QFileInfo(pdf).fileName());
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
