#pragma once

#include <QString>
#include <functional>

namespace platform::desktop {

// The folder of the executable: the program folder. Known before the
// application object exists too.
QString programFolder();

// Whether this process may create a file in its program folder. The database,
// the logo and the templates live there: a run that cannot write it says so
// and ends.
bool canWriteProgramFolder(const QString& folder);

// What stands between this process and creating a file in its program
// folder, as the folder, its disk and a trial file show it.
struct ProgramFolderAccess
{
    bool exists = true; // a folder is there
    QString otherOwner; // the user who owns it, when it is not this process's user
    bool mayWrite = true; // its permissions let this user make files in it
    bool readOnlyDisk = false; // its disk is mounted read-only
    QString failure; // the system's words for a trial file that could not be made
};
ProgramFolderAccess programFolderAccess(const QString& folder);

// The message of a program that may not write its program folder: what is
// wrong, in the user's words, naming the folder, and how to put it right.
QString cannotWriteProgramFolderMessage(const QString& folder, const ProgramFolderAccess& access);
// The same, for the folder as it is now.
QString cannotWriteProgramFolderMessage(const QString& folder);

// An ordinary file exists: hidden files (dot-files) count as missing.
bool ordinaryFileExists(const QString& path);
// Any file exists, hidden ones included.
bool anyFileExists(const QString& path);

// What became of handing a file to the desktop.
struct OpenResult
{
    bool opened = false;
    // When not opened: what is missing or failed, in the user's words, and
    // where the file is.
    QString reason;
    QString message;

    explicit operator bool() const { return opened; }
};

// The one door through which the program opens a file with the desktop's
// handler (documents, templates, the logo). The desktop's opener (xdg-open)
// is started and given a moment to report: an opener that ends with an error
// is a failure, told as "no program for this kind of file" or "the program
// set for it failed"; one that ends well, or is still running when the moment
// is over (it then runs the program itself), has opened the file. The moment
// is kOpenVerdictMs when the desktop has a program set for the file's kind,
// kFallbackVerdictMs when the opener has to look for one.
//
// Tests install a hook instead: its return value is what the desktop would
// report (false: no program opened the file). An empty hook restores the
// desktop's opener.
OpenResult openWithHandler(const QString& path);
void setOpenHook(std::function<bool(const QString&)> hook);

constexpr int kOpenVerdictMs = 1000;
constexpr int kFallbackVerdictMs = 5000;

} // namespace platform::desktop
