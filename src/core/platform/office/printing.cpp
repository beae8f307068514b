#include "platform/office/printing.h"
#include "common/bidi.h"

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

// Why the print server refused the last job, in Arabic; the server's own
// words (English) follow in quotes, for whoever looks after the printer.
QString refusalReason()
{
    QString reason;
    switch (cupsLastError()) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
        reason = QStringLiteral("الطابعة لا تقبل أوامر طباعة الآن");
        break;
    case IPP_STATUS_ERROR_NOT_FOUND:
        reason = QStringLiteral("الطابعة غير موجودة");
        break;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        reason = QStringLiteral("ليست لديك صلاحية الطباعة على هذه الطابعة");
        break;
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        reason = QStringLiteral("الطابعة لا تقبل هذا النوع من المستندات");
        break;
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_TOO_MANY_JOBS:
        reason = QStringLiteral("الطابعة مشغولة، أعد المحاولة بعد قليل");
        break;
    default:
        reason = QStringLiteral("تعذر الاتصال بخدمة الطباعة أو أنها رفضت الأمر");
        break;
    }
    const QString server = QString::fromUtf8(cupsLastErrorString()).trimmed();
    if (!server.isEmpty())
        reason += QStringLiteral("\n(رد خدمة الطباعة: \"%1\")").arg(common::isolated(server));
    return reason;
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
        job.message = printer.isEmpty()
            ? QStringLiteral("لا توجد طابعة افتراضية")
            : QStringLiteral("الطابعة غير موجودة: %1").arg(common::isolated(printer));
        return job;
    }
    job.jobId = cupsPrintFile2(CUPS_HTTP_DEFAULT, dest->name, QFile::encodeName(path).constData(),
        title.toUtf8().constData(), dest->num_options, dest->options);
    cupsFreeDests(1, dest);
    if (job.jobId <= 0) {
        job.jobId = 0;
        job.message = QStringLiteral("رفضت الطابعة أمر الطباعة: %1").arg(refusalReason());
        return job;
    }
    job.ok = true;
    return job;
}

} // namespace platform::office
