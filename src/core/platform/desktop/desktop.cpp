#include "core/platform/desktop/desktop.h"
#include "core/common/bidi.h"
#include "core/common/shared_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTextStream>

#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform::desktop {
namespace {

std::function<bool(const QString&)>& openHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

// The kinds of file the program shows, as a user calls them, with the
// program that opens them.
struct FileKind
{
    QStringList suffixes;
    QString files;
    QString program;
};

FileKind kindOf(const QString& path)
{
    static const QList<FileKind> kinds {
        { { QStringLiteral("docx"), QStringLiteral("dotx"), QStringLiteral("doc"),
              QStringLiteral("dot") },
            QStringLiteral("مستندات وورد"), QStringLiteral("برنامج LibreOffice Writer") },
        { { QStringLiteral("pdf") }, QStringLiteral("ملفات PDF"),
            QStringLiteral("برنامجاً لعرض ملفات PDF") },
        { { QStringLiteral("gif"), QStringLiteral("png"), QStringLiteral("jpg"),
              QStringLiteral("jpeg"), QStringLiteral("bmp") },
            QStringLiteral("الصور"), QStringLiteral("برنامجاً لعرض الصور") },
    };
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const FileKind& kind : kinds) {
        if (kind.suffixes.contains(suffix))
            return kind;
    }
    return { {}, QStringLiteral("هذا النوع من الملفات"), QStringLiteral("برنامجاً يفتحه") };
}

// xdg-open's exit code when it has no program to open the file with.
constexpr int kOpenerFoundNoProgram = 3;

QString noOpenerReason()
{
    return QStringLiteral("لا يوجد على هذا الجهاز برنامج فتح الملفات (xdg-open).\n"
                          "ثبّت الحزمة xdg-utils ثم أعد المحاولة.");
}

QString noProgramReason(const QString& path)
{
    const FileKind kind = kindOf(path);
    return QStringLiteral("لا يوجد على هذا الجهاز برنامج لفتح %1.\nثبّت %2 ثم أعد المحاولة.")
        .arg(kind.files, kind.program);
}

// The message for a file that could not be opened: `reason` (what is
// missing), then where the file is, as a path that reads left to right.
QString cannotOpenMessage(const QString& reason, const QString& path)
{
    return QStringLiteral("تعذر فتح الملف.\n%1\nالملف موجود في:\n%2")
        .arg(reason, common::isolatedPath(path));
}

OpenResult notOpened(const QString& reason, const QString& path)
{
    return { false, reason, cannotOpenMessage(reason, path) };
}

// The first line a program prints, or empty when it does not end within the
// wait or ends with an error.
QString firstLineOf(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(kOpenVerdictMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput())
        .section(QLatin1Char('\n'), 0, 0)
        .trimmed();
}

// The desktop entry file of `id` ("libreoffice-writer.desktop"), found where
// the desktop looks for it: "vendor-app.desktop" may also lie as
// "vendor/app.desktop".
QString desktopEntryFile(const QString& id)
{
    QString nested = id;
    if (const qsizetype dash = nested.indexOf(QLatin1Char('-')); dash >= 0)
        nested[dash] = QLatin1Char('/');
    for (const QString& folder :
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        for (const QString& name : { id, nested }) {
            const QString file = QDir(folder).filePath(name);
            if (QFileInfo(file).isFile())
                return file;
        }
    }
    return {};
}

struct DesktopEntry
{
    QString name;
    QString program;
};

DesktopEntry readDesktopEntry(const QString& file)
{
    QFile entryFile(file);
    DesktopEntry entry;
    if (!entryFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    QString arabicName;
    bool inMainGroup = false;
    QTextStream lines(&entryFile);
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = line.section(QLatin1Char('='), 1).trimmed();
        if (key == QLatin1String("Name"))
            entry.name = value;
        else if (key == QLatin1String("Name[ar]"))
            arabicName = value;
        else if (key == QLatin1String("Exec"))
            entry.program = QProcess::splitCommand(value).value(0);
    }
    if (!arabicName.isEmpty())
        entry.name = arabicName;
    return entry;
}

bool programExists(const QString& program)
{
    if (program.isEmpty())
        return false;
    if (QDir::isAbsolutePath(program))
        return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// The program the desktop has set for the file's kind, when its entry and
// its program are there.
std::optional<DesktopEntry> registeredProgram(const QString& path)
{
    const QString mimeType = QMimeDatabase().mimeTypeForFile(path).name();
    const QString id = firstLineOf(QStringLiteral("xdg-mime"),
        { QStringLiteral("query"), QStringLiteral("default"), mimeType });
    const QString file = id.isEmpty() ? QString() : desktopEntryFile(id);
    if (file.isEmpty())
        return std::nullopt;
    DesktopEntry entry = readDesktopEntry(file);
    if (!programExists(entry.program))
        return std::nullopt;
    if (entry.name.isEmpty())
        entry.name = QFileInfo(entry.program).fileName();
    return entry;
}

OpenResult openThroughDesktop(const QString& path)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return notOpened(noOpenerReason(), path);
    const std::optional<DesktopEntry> program = registeredProgram(path);
    // With no program set for the kind the opener tries its fallbacks (mail
    // capabilities, a web browser) before it gives up, which takes longer.
    const int wait = program ? kOpenVerdictMs : kFallbackVerdictMs;
    // No pipes: the program the opener starts may outlive both the opener
    // and this process, and must not be stopped by a closed pipe.
    auto* process = new QProcess;
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(opener, { path });
    if (!process->waitForStarted(wait)) {
        delete process;
        return notOpened(noOpenerReason(), path);
    }
    if (!process->waitForFinished(wait)) {
        // Still running: where the desktop has no opener of its own, xdg-open
        // runs the program itself until the user closes it.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return { true, {}, {} };
    }
    const bool ended = process->exitStatus() == QProcess::NormalExit;
    const int exitCode = process->exitCode();
    delete process;
    if (ended && exitCode == 0)
        return { true, {}, {} };
    if (!program)
        return notOpened(noProgramReason(path), path);
    // The opener reads the file's kind from its content where the desktop
    // names no opener of its own, and may find no program for this file
    // although one is set for files of its name: the program set is not at
    // fault then.
    if (ended && exitCode == kOpenerFoundNoProgram)
        return notOpened(QStringLiteral("لم يجد برنامج فتح الملفات (xdg-open) برنامجاً يفتح "
                                        "هذا الملف."),
            path);
    return notOpened(QStringLiteral("لم يستطع البرنامج «%1» فتح الملف.\nتأكد من أن البرنامج مثبت "
                                    "كاملاً ثم أعد المحاولة.")
                         .arg(common::isolated(program->name)),
        path);
}

} // namespace

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists (the database is opened while it
    // is being set up), the kernel names the executable.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

bool canWriteProgramFolder(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.write-test-XXXXXX"));
    return probe.open();
}

ProgramFolderAccess programFolderAccess(const QString& folder)
{
    ProgramFolderAccess access;
    const QByteArray path = QFile::encodeName(folder);
    struct stat info;
    if (::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        access.exists = false;
        access.mayWrite = false;
        return access;
    }
    if (info.st_uid != ::geteuid()) {
        const passwd* owner = ::getpwuid(info.st_uid);
        access.otherOwner
            = owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(info.st_uid);
    }
    access.mayWrite = ::faccessat(AT_FDCWD, path.constData(), W_OK | X_OK, AT_EACCESS) == 0;
    struct statvfs disk;
    access.readOnlyDisk = ::statvfs(path.constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0;
    QTemporaryFile probe(folder + QStringLiteral("/.write-test-XXXXXX"));
    if (!probe.open())
        access.failure = probe.errorString();
    return access;
}

QString cannotWriteProgramFolderMessage(const QString& folder, const ProgramFolderAccess& access)
{
    const QString head = QStringLiteral("لا يمكن للبرنامج الكتابة في مجلده:\n%1\n")
                             .arg(common::isolatedPath(folder));
    if (!access.exists)
        return head + QStringLiteral("لم يعد هذا المجلد موجودًا.");
    if (!access.otherOwner.isEmpty())
        return head
            + QStringLiteral("هذا المجلد يملكه المستخدم «%1»، ولكل مستخدم لهذا الجهاز مجلد "
                             "برنامج خاص به: شغّل البرنامج باسم المستخدم «%1»، أو شغّله من "
                             "مجلد تملكه أنت.")
                  .arg(common::isolated(access.otherOwner));
    if (access.readOnlyDisk)
        return head
            + QStringLiteral("القرص الذي يحمل هذا المجلد يُقرأ فقط ولا يُكتب عليه: شغّل "
                             "البرنامج من مجلد على قرص يقبل الكتابة.");
    if (!access.mayWrite) {
        return head
            + QStringLiteral("المجلد ملكك، لكن ليس لك حق الكتابة فيه. امنح نفسك هذا الحق بالأمر "
                             "التالي في الطرفية، ثم شغّل البرنامج من جديد:\n%1")
                  .arg(common::isolated(QStringLiteral("chmod u+rwx ")
                      + QString::fromStdString(
                          common::shellQuoted(QFile::encodeName(folder).toStdString()))));
    }
    return head + QStringLiteral("تعذر إنشاء ملف فيه: %1").arg(common::isolated(access.failure));
}

QString cannotWriteProgramFolderMessage(const QString& folder)
{
    return cannotWriteProgramFolderMessage(folder, programFolderAccess(folder));
}

bool ordinaryFileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

bool anyFileExists(const QString& path)
{
    return QFileInfo(path).isFile();
}

OpenResult openWithHandler(const QString& path)
{
    if (openHook()) {
        if (openHook()(path))
            return { true, {}, {} };
        return notOpened(noProgramReason(path), path);
    }
    return openThroughDesktop(path);
}

void setOpenHook(std::function<bool(const QString&)> hook)
{
    openHook() = std::move(hook);
}

} // namespace platform::desktop
