#include "platform/office/printing.h"

#include <QFile>
#include <QFileInfo>

#include <cups/cups.h>

namespace platform::office {

namespace {

// Asks again which server to use, so that a change of CUPS_SERVER while the
// program runs (a test's private server) is followed.
void refreshServer()
{
    cupsSetServer(nullptr);
}

} // namespace

QString defaultPrinter()
{
    refreshServer();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return {};
    const QString name = QString::fromUtf8(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

PrintJob printFile(const QString& path, const QString& title, const QString& printer)
{
    PrintJob job;
    if (!QFileInfo(path).isFile()) {
        job.message = QStringLiteral("الملف المراد طباعته غير موجود");
        return job;
    }
    refreshServer();
    cups_dest_t* dest = cupsGetNamedDest(
        CUPS_HTTP_DEFAULT, printer.isEmpty() ? nullptr : printer.toUtf8().constData(), nullptr);
    if (!dest) {
        job.message = printer.isEmpty() ? QStringLiteral("لا توجد طابعة افتراضية")
                                        : QStringLiteral("الطابعة غير موجودة: %1").arg(printer);
        return job;
    }
    job.jobId = cupsPrintFile2(CUPS_HTTP_DEFAULT, dest->name, QFile::encodeName(path).constData(),
        title.toUtf8().constData(), dest->num_options, dest->options);
    cupsFreeDests(1, dest);
    if (job.jobId <= 0) {
        job.jobId = 0;
        job.message = QStringLiteral("رفضت الطابعة أمر الطباعة: %1")
                          .arg(QString::fromUtf8(cupsLastErrorString()));
        return job;
    }
    job.ok = true;
    return job;
}

} // namespace platform::office
