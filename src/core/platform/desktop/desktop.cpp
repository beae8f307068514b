#include "platform/desktop/desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

namespace platform::desktop {
namespace {
std::function<bool(const QString&)>& openHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}
}

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

bool canWriteProgramFolder(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.write-test-XXXXXX"));
    return probe.open();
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

bool openWithHandler(const QString& path)
{
    if (openHook())
        return openHook()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setOpenHook(std::function<bool(const QString&)> hook)
{
    openHook() = std::move(hook);
}

} // namespace platform::desktop
