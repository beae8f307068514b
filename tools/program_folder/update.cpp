#include "program_folder/update.h"

#include "core/app/config.h"
#include "core/platform/docx/zip_package.h"
#include "program_folder/backup.h"
#include "program_folder/database_files.h"
#include "program_folder/locks.h"

#include <QFile>
#include <QProcess>
#include <cstdio>
#include <fstream>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace program_folder {

namespace {

// What the last refresh put in the program folder of the program's own
// templates, so that one the school replaced since is told from it.
const char* const kRecord = ".program_templates.sha256";
// The record an earlier version kept. It may name a template of the
// school's own as the program's, so it is not read.
const char* const kEarlierRecord = ".program_files.sha256";
// The build's copy of the school's data, taken out of the build's
// data_folder once the program folder holds its copy, while it is deleted.
const char* const kBeingDeleted = ".data_folder.moved";
// A file being refreshed, beside the file it replaces.
const char* const kRefreshing = ".refreshing";
// The largest file taken for a letter template when two are compared.
constexpr qint64 kLargestTemplate = 64 << 20;

// The parts of a package with their content, by name, its folder entries
// left out; nothing when the file is no package this program reads.
std::optional<std::map<QString, QByteArray>> partsOf(const fs::path& file)
{
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly) || in.size() > kLargestTemplate)
        return std::nullopt;
    const auto package = platform::docx::ZipPackage::read(in.readAll());
    if (!package)
        return std::nullopt;
    std::map<QString, QByteArray> parts;
    for (const auto& entry : package->entries()) {
        if (platform::docx::isFolderEntry(entry.name))
            continue;
        auto content = package->content(entry);
        if (!content)
            return std::nullopt;
        parts[entry.name] = *content;
    }
    return parts;
}

// Whether two templates hold the same parts with the same content, however
// each was zipped: earlier builds zipped the program's own templates with
// the time of the build and in another order.
bool samePackage(const fs::path& a, const fs::path& b)
{
    if (sameBytes(a, b))
        return true;
    const auto first = partsOf(a);
    const auto second = partsOf(b);
    return first && second && *first == *second;
}

// Whether `inner` is `outer` or lies in it; both are absolute, without "."
// or "..", and with their links resolved.
bool liesIn(const fs::path& inner, const fs::path& outer)
{
    if (outer.empty())
        return false;
    const std::string in = inner.string();
    const std::string out = outer.string();
    return in == out
        || (in.size() > out.size() && in.compare(0, out.size(), out) == 0
            && (out.back() == '/' || in[out.size()] == '/'));
}

// Where a file is refreshed before it takes its name.
fs::path refreshingCopyOf(const fs::path& target)
{
    return target.parent_path() / ("." + target.filename().string() + kRefreshing);
}

// Puts a copy of `source` in place of `target` in one step: a running
// program keeps the file it started from, and a run stopped part way leaves
// the old file whole and a refreshing copy that the next run deletes.
void install(const fs::path& source, const fs::path& target)
{
    const fs::path copy = refreshingCopyOf(target);
    removeTree(copy);
    copyFile(source, copy);
    renameSynced(copy, target);
}

std::string ownerOf(uid_t uid)
{
    if (const passwd* user = ::getpwuid(uid))
        return user->pw_name;
    return "user " + std::to_string(uid);
}

// "1 stored template", "2 stored templates".
std::string counted(int count, const std::string& one, const std::string& many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// What the school's data folder holds, for the message of a move.
std::string contentsOf(const fs::path& data)
{
    std::string what = "the database";
    if (isRegularFile(data / "shear.gif"))
        what += ", the logo";
    int templates = 0;
    for (const std::string& name : namesIn(data)) {
        if (!name.empty() && name[0] >= '0' && name[0] <= '9'
            && (name.ends_with(".dotx") || name.ends_with(".docx") || name.ends_with(".dot")
                || name.ends_with(".doc"))
            && isRegularFile(data / name))
            ++templates;
    }
    if (templates > 0)
        what += ", " + counted(templates, "stored template", "stored templates");
    return what;
}

// Deletes what a database maker stopped part way left in a data folder; a
// database that holds data is never touched.
void clearUnfinishedDatabaseIn(const fs::path& data)
{
    if (!isFolder(data))
        return;
    const MakerLock lock(data);
    const std::string cleared
        = clearUnfinishedDatabase(data, app::databaseKey().toStdString(), lock);
    if (!cleared.empty())
        say("Deleted what a stopped database maker left: " + cleared + ".");
}

} // namespace

FolderUpdate::FolderUpdate(const fs::path& build, const fs::path& folder, const fs::path& checkout)
{
    std::error_code error;
    m_build = fs::canonical(build, error);
    if (error || !fs::is_directory(m_build))
        throw StepFailed(build.string()
            + " is not a build folder: build the program first (bash scripts/setup.sh).");
    m_folder = fs::weakly_canonical(fs::absolute(folder));
    m_checkout = checkout.empty() ? fs::path() : fs::weakly_canonical(checkout);
}

int FolderUpdate::run()
{
    checkWhereItLies();
    const std::vector<ProgramFile> files = readList();
    makeFolder();
    const auto toolLock = takeToolLock(m_folder);
    clearLeftovers(files);
    refresh(files);
    for (const ProgramFile& file : files) {
        if (file.isTemplate && file.source != file.name)
            carryBuildTemplate(file);
    }
    settleCutOffRestore(m_folder);
    moveOldData();
    return makeDatabase();
}

void FolderUpdate::checkWhereItLies() const
{
    for (const auto& [place, what] : { std::pair { m_checkout, "the project's checkout" },
             std::pair { m_build, "the build" } }) {
        if (liesIn(m_folder, place))
            throw StepFailed("The program folder " + m_folder.string() + " lies inside " + what
                + " (" + place.string()
                + "): deleting the build or cleaning the checkout would delete the school's "
                  "data with it. Name a folder outside it (VARDELIO_PROGRAM_FOLDER).");
        if (liesIn(place, m_folder))
            throw StepFailed("The program folder " + m_folder.string() + " holds " + what + " ("
                + place.string()
                + "): the program folder is a folder of the program's own, which it fills with "
                  "its files and the school's data. Name a new folder for it, such as "
                  "~/.local/share/vardelio (VARDELIO_PROGRAM_FOLDER).");
    }
}

void FolderUpdate::makeFolder() const
{
    const std::string advice
        = " Name a folder you may write (VARDELIO_PROGRAM_FOLDER=/a/folder/of/yours"
          " bash scripts/run.sh), or ask whoever looks after this computer to "
          "make this one yours.";
    if (!somethingAt(m_folder)) {
        // The school's records are for its staff alone.
        try {
            makeFolders(m_folder, 0700, 0777);
        } catch (const StepFailed& failure) {
            throw StepFailed("Could not make the program folder " + m_folder.string() + ": "
                + failure.what() + "." + advice);
        }
        return;
    }
    struct stat info;
    if (::stat(m_folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw StepFailed("The program folder " + m_folder.string() + " is not a folder." + advice);
    if (info.st_uid != ::geteuid())
        throw StepFailed("The program folder " + m_folder.string() + " belongs to "
            + ownerOf(info.st_uid)
            + ": each user of this computer runs the program from a folder of their own. Run "
              "this as "
            + ownerOf(info.st_uid) + ", or name a folder of your own (VARDELIO_PROGRAM_FOLDER).");
    if (::access(m_folder.c_str(), R_OK | W_OK | X_OK) != 0)
        throw StepFailed("You may not write in the program folder " + m_folder.string()
            + ". It is yours: give yourself the right with chmod u+rwx '" + m_folder.string()
            + "' and run this again.");
}

std::vector<ProgramFile> FolderUpdate::readList() const
{
    const fs::path list = m_build / "program_files.txt";
    std::ifstream in(list);
    if (!in)
        throw StepFailed(
            list.string() + " is missing: build the program first (bash scripts/setup.sh).");
    const auto refused = [&](const std::string& name) {
        const fs::path path(name);
        if (name.empty() || path.is_absolute() || path.begin()->string() == "data_folder")
            return true;
        for (const auto& part : path) {
            if (part == ".." || part == ".")
                return true;
        }
        return false;
    };
    std::vector<ProgramFile> files;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        std::istringstream fields(line);
        std::string kind;
        ProgramFile file;
        std::getline(fields, kind, '\t');
        std::getline(fields, file.name, '\t');
        std::getline(fields, file.source, '\t');
        if (file.source.empty())
            file.source = file.name;
        file.isTemplate = kind == "template";
        if ((kind != "own" && !file.isTemplate) || refused(file.name) || refused(file.source))
            throw StepFailed(list.string() + " names \"" + line + "\": refused.");
        files.push_back(file);
    }
    return files;
}

void FolderUpdate::clearLeftovers(const std::vector<ProgramFile>& files) const
{
    // Only the refreshing copies of the program's own files, each beside the
    // file it was to replace; nothing else in the folder is looked at. An
    // earlier version gave them a random middle part.
    std::map<fs::path, std::vector<std::string>> byFolder;
    for (const ProgramFile& file : files) {
        const fs::path target = m_folder / file.name;
        byFolder[target.parent_path()].push_back(target.filename().string());
    }
    byFolder[m_folder].push_back(kRecord);
    byFolder[m_folder].push_back("program_files");
    for (const auto& [folder, names] : byFolder) {
        if (!isFolder(folder))
            continue;
        for (const std::string& entry : namesIn(folder)) {
            for (const std::string& name : names) {
                const std::string start = "." + name + ".";
                if (entry.size() > start.size() && entry.starts_with(start)
                    && entry.ends_with(kRefreshing) && isRegularFile(folder / entry))
                    removeFile(folder / entry);
            }
        }
    }
}

bool FolderUpdate::isProgramsTemplate(const fs::path& file, const fs::path& stock) const
{
    if (!isRegularFile(file))
        return false;
    if (samePackage(file, stock))
        return true;
    const auto installed = m_installed.find(fs::relative(file, m_folder).string());
    return installed != m_installed.end() && installed->second == sha256Of(file);
}

void FolderUpdate::refresh(const std::vector<ProgramFile>& files)
{
    const fs::path record = m_folder / kRecord;
    if (std::ifstream in { record }) {
        std::string line;
        while (std::getline(in, line)) {
            if (line.size() > 66)
                m_installed[line.substr(66)] = line.substr(0, 64);
        }
    }
    std::string newRecord;
    for (const ProgramFile& file : files) {
        const fs::path source = m_build / file.source;
        const fs::path target = m_folder / file.name;
        if (!isRegularFile(source))
            throw StepFailed(
                source.string() + " is missing: build the program first (bash scripts/setup.sh).");
        makeFolders(target.parent_path(), 0755, 0755);
        const bool same = isRegularFile(target) && sameBytes(source, target);
        if (!same && file.isTemplate && somethingAt(target)
            && !isProgramsTemplate(target, source)) {
            say("Kept " + target.string()
                + ": the school's own, which differs from the program's. The program's own is "
                + source.string() + ".");
            continue;
        }
        if (!same)
            install(source, target);
        if (file.isTemplate)
            newRecord += sha256Of(source) + "  " + file.name + "\n";
    }
    const fs::path copy = refreshingCopyOf(record);
    writeSynced(copy, newRecord);
    renameSynced(copy, record);
    m_installed.clear();
    removeFile(m_folder / kEarlierRecord);
}

void FolderUpdate::carryBuildTemplate(const ProgramFile& file)
{
    // An earlier version built the template here, where a school could
    // replace it with its own.
    const fs::path earlier = m_build / file.name;
    if (!isRegularFile(earlier))
        return;
    const fs::path stock = m_build / file.source;
    const fs::path target = m_folder / file.name;
    if (samePackage(earlier, stock)) {
        // The program's own, as an earlier build made it.
        removeFile(earlier);
        return;
    }
    if (isRegularFile(target) && sameBytes(earlier, target)) {
        // Carried over by an earlier run, which was stopped before the
        // build's copy went, or by an earlier version.
    } else if (!somethingAt(target) || isProgramsTemplate(target, stock)) {
        install(earlier, target);
        say("Kept the school's own " + file.name + " from the build: " + earlier.string()
            + " is now " + target.string() + ", and later refreshes keep it.");
    } else {
        const fs::path name(file.name);
        fs::path beside;
        for (int n = 1;; ++n) {
            const std::string mark
                = n == 1 ? " (from the build)" : " (from the build " + std::to_string(n) + ")";
            beside
                = target.parent_path() / (name.stem().string() + mark + name.extension().string());
            if (!somethingAt(beside) || (isRegularFile(beside) && sameBytes(earlier, beside)))
                break;
        }
        if (!somethingAt(beside))
            install(earlier, beside);
        say("Kept " + earlier.string() + " as " + beside.string()
            + ": the program folder holds another " + file.name
            + " of the school's own, which the program uses. To use the build's instead, put it "
              "in the place of "
            + target.string() + ".");
    }
    removeFile(earlier);
    syncFolder(m_build);
}

void FolderUpdate::moveOldData()
{
    const fs::path old = m_build / "data_folder";
    const fs::path beingDeleted = m_build / kBeingDeleted;
    const fs::path data = m_folder / "data_folder";
    // A data folder that is a link (the school keeps its data on another
    // disk) is followed: the data goes where it leads.
    const fs::path target = schoolDataFolder(m_folder);
    const fs::path beingCopied
        = target.parent_path() / ("." + target.filename().string() + ".moving");

    if (somethingAt(beingDeleted)) {
        if (!holdsDatabase(target))
            throw StepFailed("Nothing was done: " + beingDeleted.string()
                + " holds what is left of the school's data that an earlier run was taking out "
                  "of the build once it had been moved, but "
                + data.string()
                + " holds no database. Look at both folders before you delete anything.");
        removeTree(beingDeleted);
        syncFolder(m_build);
        say("Finished a move of the school's data that was cut off: the rest of the build's "
            "copy, "
            + beingDeleted.string() + ", is deleted. The school's data is in " + data.string()
            + ".");
    }
    if (isLink(old)) {
        if (holdsDatabase(old))
            throw StepFailed("Nothing was moved: " + old.string() + " is a link to "
                + fs::read_symlink(old).string()
                + ", where the school's data stays. To use it from the program folder, close the "
                  "program, move "
                + data.string()
                + " aside if it holds anything, make it a link to the same folder (ln -s '"
                + fs::read_symlink(old).string() + "' '" + data.string() + "'), delete the link "
                + old.string() + " and run this again.");
        return;
    }
    if (!holdsDatabase(old)) {
        if (somethingAt(beingCopied))
            say("An unfinished copy of the school's data lies in " + beingCopied.string()
                + ", left by a move that was cut off, and the build no longer holds what it was "
                  "copied from: it was left where it is. Look at it before you delete it.");
        return;
    }
    // Held until the data has left the build: no program started from the
    // build can change it meanwhile.
    const auto buildLock = takeProgramLock(m_build);
    if (!buildLock)
        throw StepFailed("The program is open from " + m_build.string()
            + ": close it and run this again, so that its database in " + old.string()
            + " can be moved to " + data.string() + ".");
    // Copies a move cut off left; an earlier version gave them a random end.
    std::vector<fs::path> unfinished;
    if (somethingAt(beingCopied))
        unfinished.push_back(beingCopied);
    for (const std::string& name : namesIn(m_folder)) {
        if (name.starts_with(".data_folder.moving.") && isFolder(m_folder / name))
            unfinished.push_back(m_folder / name);
    }
    for (const fs::path& copy : unfinished) {
        removeTree(copy);
        syncFolder(copy.parent_path());
        say("Deleted an unfinished copy of the school's data in " + copy.string()
            + ", left by a move that was cut off; " + old.string() + " still holds all of it.");
    }
    clearUnfinishedDatabaseIn(target);
    if (holdsDatabase(target)) {
        const auto difference = firstDifference(old, target);
        if (difference) {
            reportTwoDatabases(data, *difference);
            return;
        }
        renameSynced(old, beingDeleted);
        removeTree(beingDeleted);
        syncFolder(m_build);
        say("The school's data had already been moved to " + data.string()
            + " by a run that was cut off; the copy left in " + old.string()
            + " held exactly the same and is now deleted.");
        return;
    }
    if (somethingAt(target) && !namesIn(target).empty())
        throw StepFailed("Nothing was moved: " + data.string()
            + " holds files but no database, and " + old.string()
            + " holds the school's database. Look at both folders and keep the school's data in "
            + data.string() + ".");

    copyTree(old, beingCopied);
    if (const auto difference = firstDifference(old, beingCopied)) {
        removeTree(beingCopied);
        throw StepFailed("Nothing was moved: the copy of " + old.string() + " did not match it ("
            + *difference + "). The data is still there.");
    }
    // In one step; an empty data folder is replaced.
    renameSynced(beingCopied, target);
    say("Moved the school's data from " + old.string() + " to " + data.string() + ": "
        + counted(countFiles(target), "file", "files") + " (" + contentsOf(target)
        + "), each compared byte for byte with the original.");
    try {
        renameSynced(old, beingDeleted);
        removeTree(beingDeleted);
        syncFolder(m_build);
    } catch (const StepFailed& failure) {
        say("The build's copy could not be deleted (" + std::string(failure.what())
            + "); it is no longer used, and the program uses " + data.string() + ".");
    }
}

void FolderUpdate::reportTwoDatabases(const fs::path& data, const std::string& difference) const
{
    const fs::path old = m_build / "data_folder";
    const auto dataChanged = lastChange(data);
    const auto oldChanged = lastChange(old);
    say("The program uses the school's database in " + data.string() + " (last changed "
        + localTime(dataChanged) + ").");
    say("Another one, left by an earlier version, lies in " + old.string() + " (last changed "
        + localTime(oldChanged) + "): it was not moved, and deleting the build folder deletes it.");
    say("The two differ (" + difference + "); the one changed last is in "
        + (dataChanged >= oldChanged ? data : old).string() + ".");
    say("Copying one over the other would discard every change made in the one overwritten since "
        "they parted. To use the build's instead, close the program, move "
        + data.string()
        + " aside (rename it) and run this again: the build's is then moved in, whole.");
}

int FolderUpdate::makeDatabase() const
{
    const fs::path data = schoolDataFolder(m_folder);
    clearUnfinishedDatabaseIn(data);
    if (holdsDatabase(data))
        return 0;
    QProcess maker;
    maker.setProcessChannelMode(QProcess::ForwardedChannels);
    maker.setInputChannelMode(QProcess::ForwardedInputChannel);
    maker.start(QString::fromStdString((m_build / "vardelio-makedb").string()),
        { QString::fromStdString(m_folder.string()) });
    if (!maker.waitForFinished(-1) || maker.exitStatus() != QProcess::NormalExit)
        throw StepFailed("The database maker " + (m_build / "vardelio-makedb").string()
            + " did not end well; run this again.");
    return maker.exitCode();
}

} // namespace program_folder
