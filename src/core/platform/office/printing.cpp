/*
 * Talks to the CUPS print server through libcups: it finds the default printer, asks a printer for
 * its state over IPP, and sends a file to print. Each public function first resets the server
 * choice so that the current CUPS_SERVER is followed. It then looks the destination up by name,
 * with an empty name meaning the default, and frees the destination before it returns. Failures
 * come back as Arabic messages in the result, and refusalReason() turns the last CUPS error into
 * such a message.
 */
#include "core/platform/office/printing.h"
#include "core/common/bidi.h"
#include "core/common/one_line.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cups/cups.h>

#include <iterator>

namespace platform::office {

namespace {

// Asks again which server to use, so that a change of CUPS_SERVER while the
// program runs (a test's private server) is followed.
void refreshServer()
{
    // With null, libcups takes the server from its environment and configuration again.
    cupsSetServer(nullptr);
}

// Why the print server refused the last job, in Arabic; the server's own
// words (English) follow in quotes, for whoever looks after the printer.
QString refusalReason()
{
    QString reason;
    // Several IPP statuses share one message; any status not listed, connection failures included,
    // takes the default.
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
    // The server's text is added on a line of its own only when it has any.
    const QString server = QString::fromUtf8(cupsLastErrorString()).trimmed();
    if (!server.isEmpty())
        reason += QStringLiteral("\n(رد خدمة الطباعة: \"%1\")").arg(common::isolated(server));
    return reason;
}

} // namespace

QString defaultPrinter()
{
    refreshServer();
    // A null name asks for the default destination; the copy returned belongs to the caller and is
    // freed once its name is taken.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return {};
    const QString name = QString::fromUtf8(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

PrinterState printerState(const QString& printer)
{
    PrinterState state;
    refreshServer();
    // The array from toUtf8() lives until the end of the full expression, so its pointer stays
    // valid for the call.
    cups_dest_t* dest = cupsGetNamedDest(
        CUPS_HTTP_DEFAULT, printer.isEmpty() ? nullptr : printer.toUtf8().constData(), nullptr);
    if (!dest)
        return state;
    char uri[HTTP_MAX_URI];
    // The printer's advertised URI is preferred; otherwise an ipp URI on localhost at the default
    // port is built from the queue's name. qstrncpy truncates to the buffer and always terminates
    // it.
    if (const char* supported
        = cupsGetOption("printer-uri-supported", dest->num_options, dest->options)) {
        qstrncpy(uri, supported, sizeof uri);
    } else {
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
            ippPort(), "/printers/%s", dest->name);
    }
    // Freed only after the URI has been copied into the local buffer.
    cupsFreeDests(1, dest);

    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[]
        = { "printer-state", "printer-state-message", "printer-state-reasons" };
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
        int(std::size(wanted)), nullptr, wanted);
    // cupsDoRequest takes over and frees the request; without a response the state is returned as
    // constructed.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response)
        return state;
    if (ipp_attribute_t* value = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
        state.stopped = ippGetInteger(value, 0) == IPP_PSTATE_STOPPED;
    if (ipp_attribute_t* message
        = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
        state.reason = QString::fromUtf8(ippGetString(message, 0, nullptr)).trimmed();
    // When the server gives no message, the reason keywords are joined instead, with "none"
    // dropped; "media-empty-error" and "door-open" give "media-empty-error, door-open".
    if (state.reason.isEmpty()) {
        QStringList reasons;
        if (ipp_attribute_t* keywords
            = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
            for (int i = 0; i < ippGetCount(keywords); ++i) {
                const QString keyword = QString::fromUtf8(ippGetString(keywords, i, nullptr));
                if (!keyword.isEmpty() && keyword != QLatin1String("none"))
                    reasons << keyword;
            }
        }
        state.reason = reasons.join(QStringLiteral(", "));
    }
    ippDelete(response);
    return state;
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
    // Returns the new job's id, or 0 when the server refuses. The title is put on one line first,
    // and the destination's own options go with the job.
    job.jobId = cupsPrintFile2(CUPS_HTTP_DEFAULT, dest->name, QFile::encodeName(path).constData(),
        common::oneLine(title).toUtf8().constData(), dest->num_options, dest->options);
    cupsFreeDests(1, dest);
    // Any id not above 0 is kept as 0, and refusalReason() reads the error this call left.
    if (job.jobId <= 0) {
        job.jobId = 0;
        job.message = QStringLiteral("رفضت الطابعة أمر الطباعة: %1").arg(refusalReason());
        return job;
    }
    job.ok = true;
    return job;
}

} // namespace platform::office
