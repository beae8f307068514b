// Times a letter template with a scanned letterhead (an A4 page at 300 dots
// per inch kept as a BMP of 26 MB, behind the text in the header and once
// more in the body): stored as the templates window stores it, then read and
// one letter and a class's 40 letters filled from the stored copy, as a
// letter run does; with the figures, the peak memory of the process doing
// it. Once for a letterhead that packs as a drawing, once for a grainy scan
// that packs as a scan does. Given a folder, the letters filled from each
// are kept there.

#include "core/app/config.h"
#include "core/db/session.h"
#include "core/letters/template_store.h"
#include "core/platform/docx/template_fill.h"
#include "support/program_folder.h"
#include "support/scanned_letterhead.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace {

using platform::docx::Replacement;

constexpr int kClass = 40;

// The peak memory of this process since it started its program, in kB. Not
// getrusage()'s figure: that one keeps the peak of the process it was forked
// from.
long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

QList<Replacement> lettersOf(int student)
{
    return { Replacement::text(QStringLiteral("%الاسم%"),
                 QStringLiteral("عبدالرحمن بن محمد بن عبدالله %1").arg(student)),
        Replacement::text(QStringLiteral("%الصف%"), QStringLiteral("الثالث المتوسط")),
        Replacement::text(QStringLiteral("%المدير%"), QStringLiteral("سعد بن عبدالعزيز")) };
}

// Stores the template and fills letters from the stored copy; prints the
// figures. Run in a process of its own on a program folder made before, so
// that the peak memory is that of this work alone.
int measure(const QString& programFolder, const QString& source, const QString& letterPath)
{
    app::setSettingsFile(QDir(programFolder).filePath(QStringLiteral("settings.ini")));
    db::Session session(programFolder);
    if (!session.start()) {
        std::printf("  the program folder's database did not open\n");
        return 1;
    }
    letters::TemplateStore store(session);
    QElapsedTimer timer;
    timer.start();
    QString stored;
    try {
        stored = store.storedPath(store.add(QStringLiteral("إشعار تأخر"), source));
    } catch (const common::Error& error) {
        std::printf("  not stored: %s\n", qPrintable(error.message()));
        return 1;
    }
    const qint64 storeNs = timer.nsecsElapsed();
    timer.restart();
    QByteArray letter;
    qint64 classBytes = 0;
    qint64 oneNs = 0;
    try {
        const auto fill = platform::docx::TemplateFill::load(stored);
        letter = fill.fill(lettersOf(1));
        oneNs = timer.nsecsElapsed();
        for (int student = 1; student <= kClass; ++student)
            classBytes += fill.fill(lettersOf(student)).size();
    } catch (const common::Error& error) {
        std::printf("  not filled: %s\n", qPrintable(error.message()));
        return 1;
    }
    const qint64 allNs = timer.nsecsElapsed();
    const long peak = peakKb();
    std::printf("  stored:                       %8.1f ms\n", storeNs / 1e6);
    std::printf(
        "  read and one letter filled:   %8.1f ms (%.1f MB)\n", oneNs / 1e6, letter.size() / 1e6);
    std::printf("  and %d letters more:          %8.1f ms (%.1f MB written)\n", kClass,
        (allNs - oneNs) / 1e6, classBytes / 1e6);
    std::printf("  peak memory of the process:   %8.1f MB\n", peak / 1024.0);
    std::printf("  target:                       stored and one letter in < 10 s, < 300 MB: %s\n",
        storeNs + oneNs < 10'000'000'000 && peak >= 0 && peak < 300 * 1024 ? "met" : "NOT met");
    if (!letterPath.isEmpty()) {
        QFile kept(letterPath);
        if (!kept.open(QIODevice::WriteOnly) || kept.write(letter) != letter.size())
            std::printf("  the letter could not be kept as %s\n", qPrintable(letterPath));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 4 && arguments[1] == QLatin1String("--measure"))
        return measure(arguments[2], arguments[3], arguments.value(4));

    const QString keepIn = arguments.value(1);
    const testing::ProgramFolder folder;
    QTemporaryDir files;
    bool ok = true;
    for (const bool grain : { false, true }) {
        const QString name = grain ? QStringLiteral("grainy") : QStringLiteral("drawn");
        const QString path = files.filePath(name + QStringLiteral(".dotx"));
        const QByteArray bytes = testing::scannedLetterheadTemplate(grain);
        QFile file(path);
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly)
            || file.write(bytes) != bytes.size())
            return 1;
        file.close();
        std::printf("%s: a file of %.1f MB, two pictures of %.1f MB\n",
            grain ? "grainy scan" : "drawn letterhead", bytes.size() / 1e6,
            testing::scannedLetterheadBmp(grain).size() / 1e6);
        std::fflush(stdout);
        QStringList measureArguments = { QStringLiteral("--measure"), folder.path(), path };
        if (!keepIn.isEmpty())
            measureArguments << QDir(keepIn).filePath(name + QStringLiteral(".docx"));
        QProcess measuring;
        measuring.setProcessChannelMode(QProcess::ForwardedChannels);
        measuring.start(QCoreApplication::applicationFilePath(), measureArguments);
        ok = measuring.waitForFinished(-1) && measuring.exitStatus() == QProcess::NormalExit
            && measuring.exitCode() == 0 && ok;
    }
    return ok ? 0 : 1;
}
