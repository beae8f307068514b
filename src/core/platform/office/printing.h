#pragma once

// Printing through CUPS: a finished file (PDF) is handed to the default
// printer as one job. CUPS copies the file when it accepts the job, so the
// file may be removed right after.

#include <QString>

namespace platform::office {

struct PrintJob
{
    bool ok = false;
    int jobId = 0; // the job number CUPS gave, when accepted
    QString message; // why the job was not accepted, when !ok
};

// What the print server says of a printer at the moment.
struct PrinterState
{
    // Stopped (paused by someone, or by a fault): the printer keeps the jobs
    // it accepts in its queue and prints none until it is started again.
    bool stopped = false;
    // The server's words on why (its printer-state-message, otherwise its
    // printer-state-reasons), as the server gives them; may be empty.
    QString reason;
};

// The name of the default printer of the CUPS server in use (the CUPS_SERVER
// environment variable or the system's), empty when there is none.
QString defaultPrinter();

// The state of the printer (the default one when empty). A printer the
// server cannot tell of counts as not stopped.
PrinterState printerState(const QString& printer = {});

// Sends the file as one job titled `title` to the printer (the default one
// when empty). The title goes on one line (common::oneLine): a job's name
// cannot hold a line break, and the print server would name the job
// "Untitled" or refuse it.
PrintJob printFile(const QString& path, const QString& title, const QString& printer = {});

} // namespace platform::office
