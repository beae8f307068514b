#include "core/program_folder/update.h"

#include "core/app/config.h"
#include "core/platform/docx/zip_package.h"
#include "core/program_folder/door/database_files.h"
#include "core/program_folder/door/link_in_data.h"
#include "core/program_folder/door/locks.h"
#include "core/program_folder/door/waiting_data.h"
#include "core/program_folder/files/reach.h"
#include "core/program_folder/launcher.h"
#include "core/program_folder/make_database.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace program_folder {

namespace {

// The record of the program's own templates the last refresh put in the
// program folder, so that one the school replaced since is told from it. The
// record an earlier version kept (kEarlierTemplatesRecord) may name a
// template of the school's own as the program's, so it is not read.
const char* const kRecord = kTemplatesRecord;
// The build's copy of the school's data, taken out of the build's
// data_folder once the program folder holds its copy, while it is deleted.
const std::string kBeingDeleted = std::string(".") + kDataFolderName + ".moved";
// A file being refreshed, beside the file it replaces.
const char* const kRefreshing = ".refreshing";
// A school's own version of a fixed template being copied into the data
// folder, beside the name it takes there: ".taareef.dotx.arriving".
const char* const kArriving = ".arriving";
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

// Whether the name `place` is free for a copy of `file`: nothing has it, or
// the same file, put there before.
bool freeFor(const fs::path& file, const fs::path& place)
{
    return !somethingAt(place) || (isRegularFile(place) && sameBytes(file, place));
}

// The first name beside `name` in `folder` that is free for a copy of `file`
// (freeFor), marked with where the copy comes from: "taareef (from the
// build).dotx", then "taareef (from the build 2).dotx" and so on.
fs::path markedNameFor(
    const fs::path& file, const fs::path& folder, const fs::path& name, const std::string& from)
{
    for (int n = 1;; ++n) {
        const std::string mark
            = n == 1 ? " (from " + from + ")" : " (from " + from + " " + std::to_string(n) + ")";
        const fs::path place = folder / (name.stem().string() + mark + name.extension().string());
        if (freeFor(file, place))
            return place;
    }
}

// Puts a copy of the school's file `file` from the program folder into the
// data folder `data`, under `name` when that is free, else beside the file
// of that name as "<name> (from the program folder).<ext>" (or "… 2)", …):
// nothing there is ever replaced. The copy is made aside as `arriving`,
// synced, and takes its name in one step, so that a run stopped part way
// leaves the data folder as it was and a leftover the next run deletes.
// Returns where the copy lies, and whether it was there already, the same
// bytes, put there by a run that was stopped before it went on.
std::pair<fs::path, bool> copyIntoData(
    const fs::path& file, const fs::path& data, const fs::path& name, const fs::path& arriving)
{
    fs::path place = data / name;
    if (!freeFor(file, place))
        place = markedNameFor(file, data, name, "the program folder");
    if (somethingAt(place))
        return { place, true };
    // Shared as the data folder shares what is made in it (in a folder shared
    // through a group, every account of the group can replace it), given
    // before the copy is synced.
    copyFile(file, arriving, Permissions::sharedAs(common::sharingOf(data), uid_t(-1), 0));
    if (!renameIfFree(arriving, place)) {
        removeFile(arriving);
        throw StepFailed(place.string() + " was made meanwhile: nothing was moved there.");
    }
    return { place, false };
}

// Whether `entry` is the name the refresh of an earlier run gave a school's
// own version of the fixed template `name` that it carried out of a build
// and put beside another of the school's own: "taareef (from the build).dotx",
// "taareef (from the build 2).dotx".
bool carriedBeside(const std::string& entry, const fs::path& name)
{
    const std::string start = name.stem().string() + " (from the build";
    const std::string end = ")" + name.extension().string();
    if (entry.size() < start.size() + end.size() || !entry.starts_with(start)
        || !entry.ends_with(end))
        return false;
    const std::string number = entry.substr(start.size(), entry.size() - start.size() - end.size());
    return number.empty()
        || (number.size() > 1 && number[0] == ' '
            && number.find_first_not_of("0123456789", 1) == std::string::npos);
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
    if (isRegularFile(data / kLogoName))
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

// The links under a folder, each with what it leads to.
void linksUnder(const fs::path& folder, std::vector<fs::path>& links)
{
    for (const std::string& name : namesIn(folder)) {
        const fs::path path = folder / name;
        if (isLink(path))
            links.push_back(path);
        else if (isFolder(path))
            linksUnder(path, links);
    }
}

} // namespace

FolderUpdate::FolderUpdate(const fs::path& build, const fs::path& folder, const fs::path& checkout)
{
    std::error_code error;
    m_build = fs::canonical(build, error);
    if (error == std::errc::permission_denied)
        throw StepFailed(cannotRead("The build folder", build, EACCES));
    if (error || !isFolder(m_build))
        throw StepFailed(build.string()
            + " is not a build folder: build the program first (bash scripts/setup.sh).");
    m_folder = fs::weakly_canonical(fs::absolute(folder), error);
    if (error)
        throw StepFailed(cannotRead("The program folder", folder, error.value()));
    // The checkout only tells where the program folder and the data must not
    // lie. A checkout this account may not reach holds nothing it can reach
    // either, so its path as given serves for that.
    if (!checkout.empty()) {
        m_checkout = fs::weakly_canonical(checkout, error);
        if (error)
            m_checkout = checkout.lexically_normal();
    }
}

int FolderUpdate::run()
{
    checkWhereItLies();
    const std::vector<ProgramFile> files = readList();
    // Before the program folder or the menu is touched: a place that can
    // never hold the school's data leaves both as they were.
    const DataPlace place = locateData(m_folder);
    try {
        checkWhereDataLies(place);
    } catch (const NeverDataProblem& refused) {
        // A backup copied in before the first refresh (a new computer) is
        // put back by the program folder's own backup tool, which only the
        // program's own files bring: they are put in place first, and the
        // school's data is left as it is.
        if (!refused.why.remedy(place).refreshFirst)
            throw;
        const DataGuard toolLock = putProgramFiles(files);
        say("Put the program's own files in " + m_folder.string() + ", " + kBackupTool
            + " among them, for the commands below; nothing of the school's data was touched.");
        throw NeverDataProblem(place, refused.why);
    }
    if (const auto warning = emptiedAtStartWarning(place))
        std::fprintf(stderr, "%s\n", warning->c_str());
    const DataGuard toolLock = putProgramFiles(files);
    for (const ProgramFile& file : files) {
        if (file.isTemplate && file.source != file.name)
            carryBuildTemplate(file);
    }
    // The launcher needs nothing of the school's data: it is put in place
    // even when the data cannot be worked on.
    putLauncher(m_folder);
    try {
        updateData(files);
    } catch (const StepFailed&) {
        sayTemplatesKept(files, "A run that goes through moves it there.");
        throw;
    }
    return 0;
}

DataGuard FolderUpdate::putProgramFiles(const std::vector<ProgramFile>& files)
{
    makeFolder();
    DataGuard toolLock = takeToolLock(m_folder, Work::Refresh);
    // Before anything else: a run cut off from here on leaves the program
    // and its tools able to tell an earlier version's data waiting here.
    recordBuildOfProgramFolder(m_folder, m_build);
    clearLeftovers(files);
    refresh(files);
    return toolLock;
}

void FolderUpdate::updateData(const std::vector<ProgramFile>& files)
{
    // The data folder is made only when a new school's database is: until
    // then a missing one tells a second program folder that leads here that
    // there is nothing to work on yet.
    const std::string key = app::databaseKey().toStdString();
    std::optional<SchoolData> data;
    try {
        data = openSchoolData(
            m_folder, { .self = { Work::Refresh, m_folder }, .letThrough = m_letThrough }, key);
    } catch (const DataProblem& problem) {
        if (problem.kind != DataProblem::Busy || problem.holder.work != Work::Program)
            throw;
        // The program's own files are up to date; the data stays as it is
        // while the program has it open.
        if (holdsDatabase(m_build / kDataFolderName))
            say("The program is open on the school's data in " + problem.folder.string()
                + ": the data an earlier version left in " + (m_build / kDataFolderName).string()
                + " was not moved. "
                + (problem.holder.ofAnotherAccount()
                        ? "Ask the account " + problem.holder.account + " to close the program"
                        : std::string("Close the program"))
                + " and run this again.");
        sayTemplatesKept(files,
            "The next run moves it there once the program is closed"
                + std::string(problem.holder.ofAnotherAccount()
                        ? " (it is open in the account " + problem.holder.account + ")"
                        : "")
                + "; until then the letters take it from the program folder.");
        return;
    }
    checkWhereDataLies(data->place);
    const auto saySettled = [](const SchoolData& opened) {
        for (const Settled& done : opened.settled) {
            // The move tells what becomes of its own leftover.
            if (done.kind != Settled::MoveCutOff)
                say(done.described(opened.place));
        }
    };
    saySettled(*data);
    moveOldData(*data);
    if (!data->exists()) {
        data = std::nullopt;
        data = openSchoolData(
            m_folder, { .self = { Work::Refresh, m_folder }, .create = true }, key);
        saySettled(*data);
    }
    makeDatabase(*data);
    // An account of the group that may read the school but not write in its
    // folder keeps its own templates where they are, told why.
    if (const auto barrier = common::barrierAt(data->place.folder, common::Barrier::Write)) {
        sayTemplatesKept(files,
            "It moves there once this account (" + GuardHolder::thisAccount()
                + ") may write in the school's data folder: " + barrier->described() + ". "
                + barrier->remedy() + " Until then the letters take it from the program folder.");
        return;
    }
    moveSchoolsTemplates(files, *data);
}

void FolderUpdate::checkWhereDataLies(const DataPlace& place)
{
    // The build's own data folder under another name is told apart from
    // the rest of the build: what to do then is the move out of the build.
    const fs::path old = m_build / kDataFolderName;
    const std::string named = place.linked
        ? place.named.string() + " is a link to " + place.folder.string() + ", which"
        : place.named.string();
    if (isFolder(old) && !isLink(old) && nestingOf(place.folder, old) == Nesting::Same)
        throw StepFailed("Nothing was changed: " + named
            + " is the folder an earlier version kept the school's data in, " + old.string()
            + ", under another name. Moving it out of the build would delete it, and deleting "
              "the build would delete the school's data. To move the data out of the build, "
              "delete the link ("
            + "rm " + shellQuoted(place.named)
            + ": only the link goes) and run this again; to keep the data on another disk, "
              "move "
            + old.string() + " there first and make the link lead to it.");
    if (!m_letThrough || !m_letThrough->covers(place, Unreadable::Refused))
        m_letThrough = refuseNeverData(place, { m_checkout, m_build });
}

void FolderUpdate::checkWhereItLies() const
{
    for (const auto& [place, what] : { std::pair { m_checkout, "the project's checkout" },
             std::pair { m_build, "the build" } }) {
        if (place.empty())
            continue;
        switch (nestingOf(m_folder, place)) {
        case Nesting::Same:
        case Nesting::FirstInsideSecond:
            throw StepFailed("The program folder " + m_folder.string() + " lies inside " + what
                + " (" + place.string()
                + "): deleting the build or cleaning the checkout would delete the school's "
                  "data with it. Name a folder outside it (VARDELIO_PROGRAM_FOLDER).");
        case Nesting::SecondInsideFirst:
            throw StepFailed("The program folder " + m_folder.string() + " holds " + what + " ("
                + place.string()
                + "): the program folder is a folder of the program's own, which it fills with "
                  "its files and the school's data. Name a new folder for it, such as "
                + kDefaultProgramFolder + " (VARDELIO_PROGRAM_FOLDER).");
        case Nesting::Apart:
            break;
        }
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
    refuseAnotherAccountsFolder(m_folder);
    if (::access(m_folder.c_str(), R_OK | W_OK | X_OK) != 0)
        throw StepFailed("You may not write in the program folder " + m_folder.string()
            + ". It is yours: give yourself the right with chmod u+rwx " + shellQuoted(m_folder)
            + " and run this again.");
}

std::vector<ProgramFile> FolderUpdate::readList() const
{
    const fs::path list = m_build / kProgramFilesList;
    std::ifstream in(list);
    if (!in) {
        const int error = errno;
        if (error == EACCES && ::access(m_build.c_str(), R_OK | X_OK) != 0)
            throw StepFailed(cannotRead("The build folder", m_build, error));
        if (somethingAt(list) || error != ENOENT)
            throw StepFailed(cannotRead("The list of the build's files", list, error));
        throw StepFailed(
            list.string() + " is missing: build the program first (bash scripts/setup.sh).");
    }
    const auto refused = [&](const std::string& name) {
        const fs::path path(name);
        if (name.empty() || path.is_absolute() || path.begin()->string() == kDataFolderName)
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
                // Whatever has such a name is a leftover, a link or a
                // folder too; never followed.
                if (entry.size() > start.size() && entry.starts_with(start)
                    && entry.ends_with(kRefreshing))
                    removeTree(folder / entry);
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
    if (std::ifstream in { m_folder / kRecord }) {
        std::string line;
        while (std::getline(in, line)) {
            if (line.size() > 66)
                m_installed[line.substr(66)] = line.substr(0, 64);
        }
    }
    std::map<std::string, std::string> installed;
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
            // A file of the school's own is moved into the data folder once
            // the data is opened, and told then; anything else stays.
            if (!isRegularFile(target))
                say("Kept " + target.string()
                    + ": the school's own, which differs from the program's. The program's own "
                      "is "
                    + source.string() + ".");
            continue;
        }
        if (!same)
            install(source, target);
        if (file.isTemplate)
            installed[file.name] = sha256Of(source);
    }
    m_installed = std::move(installed);
    writeRecord();
    removeFile(m_folder / kEarlierTemplatesRecord);
}

void FolderUpdate::writeRecord() const
{
    std::string text;
    for (const auto& [name, sha256] : m_installed)
        text += sha256 + "  " + name + "\n";
    const fs::path record = m_folder / kRecord;
    const fs::path copy = refreshingCopyOf(record);
    removeTree(copy);
    writeSynced(copy, text);
    renameSynced(copy, record);
}

void FolderUpdate::moveSchoolsTemplates(
    const std::vector<ProgramFile>& files, const SchoolData& data)
{
    const fs::path folder = data.place.folder;
    // Where the run says a file went: by the name that reaches the data.
    const auto named
        = [&](const fs::path& place) { return (data.place.named / place.filename()).string(); };
    for (const ProgramFile& file : files) {
        if (!file.isTemplate)
            continue;
        const fs::path name = fs::path(file.name).filename();
        const fs::path own = m_folder / file.name;
        const fs::path stock = m_build / file.source;
        // What a run stopped while it copied left.
        const fs::path arriving = folder / ("." + name.string() + kArriving);
        if (somethingAt(arriving)) {
            removeTree(arriving);
            syncFolder(folder);
        }
        if (isRegularFile(own) && !sameBytes(own, stock)) {
            const auto [place, already] = copyIntoData(own, folder, name, arriving);
            // Said once the data folder holds it: a run stopped after this
            // finds it there and only puts the program's own back.
            if (place.filename() != name)
                say("Kept the school's own " + named(name)
                    + ", which the letters use; the other one of the school's own, " + own.string()
                    + ", which differs from it, is now " + named(place)
                    + " beside it (to use that one, put it in the place of " + named(name)
                    + "). The program's own takes its place in the program folder.");
            else if (already)
                say("The school's own " + own.string() + " is in " + named(place)
                    + " already, the same file, and the letters take it from there; the "
                      "program's own takes its place in the program folder.");
            else
                say("Moved the school's own " + own.string() + " to " + named(place)
                    + ", where the letters take it from and backups hold it; the program's own "
                      "takes its place in the program folder.");
            // Recorded before it is put in place: a run stopped in between
            // finds the school's own still in the program folder and the
            // same file in the data folder.
            m_installed[file.name] = sha256Of(stock);
            writeRecord();
            install(stock, own);
        }
        // One an earlier version built, which an earlier run carried out of
        // the build and put beside another of the school's own.
        for (const std::string& entry : namesIn(own.parent_path())) {
            const fs::path beside = own.parent_path() / entry;
            if (!carriedBeside(entry, name) || !isRegularFile(beside))
                continue;
            const fs::path place = copyIntoData(beside, folder, entry, arriving).first;
            say("Moved the school's own " + beside.string() + " to " + named(place)
                + ", where backups hold it.");
            removeFile(beside);
            syncFolder(beside.parent_path());
        }
    }
}

void FolderUpdate::sayTemplatesKept(
    const std::vector<ProgramFile>& files, const std::string& when) const
{
    for (const ProgramFile& file : files) {
        const fs::path own = m_folder / file.name;
        if (file.isTemplate && isRegularFile(own) && !sameBytes(own, m_build / file.source))
            say("Kept " + own.string()
                + ": the school's own, which differs from the program's, and belongs in "
                + (m_folder / kDataFolderName).string() + ", where backups hold it. " + when);
    }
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
        // From here it is moved into the data folder as any of the school's
        // own in the program folder.
        install(earlier, target);
        say("Kept the school's own " + file.name + " from the build: " + earlier.string()
            + " is now " + target.string() + ".");
    } else {
        const fs::path beside
            = markedNameFor(earlier, target.parent_path(), fs::path(file.name), "the build");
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

namespace {

// The steps of the move of an earlier version's data out of its build
// (FolderUpdate::moveOldData), in the order it takes them. `old` is the
// build's data_folder; the data goes where `place` leads (a data_folder link
// is followed: the school keeps its data on another disk).

// Finishes what a run cut off while it deleted the build's copy, once the
// data folder held the data: the rest of that copy is deleted.
void finishDeletingBuildCopy(const fs::path& build, const DataPlace& place)
{
    const fs::path beingDeleted = build / kBeingDeleted;
    if (!somethingAt(beingDeleted))
        return;
    if (!holdsDatabase(place.folder))
        throw StepFailed("Nothing was done: " + beingDeleted.string()
            + " holds what is left of the school's data that an earlier run was taking out "
              "of the build once it had been moved, but "
            + place.named.string()
            + " holds no database. Look at both folders before you delete anything.");
    removeTree(beingDeleted);
    syncFolder(build);
    say("Finished a move of the school's data that was cut off: the rest of the build's "
        "copy, "
        + beingDeleted.string() + ", is deleted. The school's data is in " + place.named.string()
        + ".");
}

// Whether the build holds a database of the school's to move: not when its
// data_folder is a link (refused, when it leads to a database), nor when it
// holds none (a copy a cut move left is then told, and left alone).
bool buildHoldsDataToMove(const fs::path& old, const DataPlace& place)
{
    if (isLink(old)) {
        if (holdsDatabase(old))
            throw StepFailed("Nothing was moved: " + old.string() + " is a link to "
                + fs::read_symlink(old).string()
                + ", where the school's data stays. To use it from the program folder, close the "
                  "program, move "
                + place.named.string()
                + " aside if it holds anything, make it a link to the same folder (ln -s "
                + shellQuoted(linkTarget(old)) + " " + shellQuoted(place.named)
                + "), delete the link " + old.string() + " and run this again.");
        return false;
    }
    if (!holdsDatabase(old)) {
        if (isFolder(place.moving()))
            say("An unfinished copy of the school's data lies in " + place.moving().string()
                + ", left by a move that was cut off, and the build no longer holds what it was "
                  "copied from: it was left where it is. Look at it before you delete it.");
        return false;
    }
    return true;
}

// Refuses a data folder that the build's data_folder is, holds or lies in,
// and one that is a mount point.
void refuseMoveBetweenNested(const fs::path& old, const DataPlace& place)
{
    if (nestingOf(old, place.folder) != Nesting::Apart)
        throw StepFailed("Nothing was moved: " + old.string() + " and " + place.folder.string()
            + " are one folder, or one lies inside the other. Keep the school's data in a "
              "folder of its own outside the build, and run this again.");
    refuseMountPoint(place, "Nothing was moved", "run this again");
}

// The program's lock of the build, held until the data has left the build:
// no program started from the build can change it meanwhile, whichever
// version it is.
DataGuard lockBuild(const fs::path& build, const fs::path& old, const DataPlace& place)
{
    GuardHolder holder;
    auto lock = takeProgramLock(build, Work::Move, &holder);
    if (!lock)
        throw StepFailed((holder.known ? holder.described() + " holds "
                                       : std::string("The program is open from "))
            + build.string() + ": close it and run this again, so that its database in "
            + old.string() + " can be moved to " + place.named.string() + ".");
    return std::move(*lock);
}

// The guard of the build's data, taken for the move.
std::optional<DataGuard> guardBuildData(
    const fs::path& old, const fs::path& programFolder, const DataPlace& place)
{
    GuardHolder holder;
    auto guard = DataGuard::take(
        old, { Work::Move, programFolder }, DataGuard::WhenProgramHolds::GiveUp, &holder);
    if (!guard)
        throw StepFailed(holder.described() + " has the school's data in " + old.string()
            + " open: " + holder.closing()
            + " and run this again, so that the data can be moved to " + place.named.string()
            + ".");
    return guard;
}

// Deletes the copies a move cut off left, each under its own guard; an
// earlier version gave them a random end.
void deleteUnfinishedCopies(
    const fs::path& old, const fs::path& programFolder, const DataPlace& place)
{
    std::vector<fs::path> unfinished;
    if (somethingAt(place.moving()))
        unfinished.push_back(place.moving());
    for (const std::string& name : namesIn(programFolder)) {
        if (name.starts_with(std::string(".") + kDataFolderName + kMovingMark + ".")
            && isFolder(programFolder / name))
            unfinished.push_back(programFolder / name);
    }
    for (const fs::path& copy : unfinished) {
        if (isFolder(copy)) {
            std::optional<DataGuard> copyGuard = DataGuard::take(
                copy, { Work::Move, programFolder }, DataGuard::WhenProgramHolds::Wait);
            removeGuardedTree(copy, [&] { copyGuard.reset(); });
        } else {
            removeTreeSynced(copy);
        }
        say("Deleted an unfinished copy of the school's data in " + copy.string()
            + ", left by a move that was cut off; " + old.string() + " still holds all of it.");
    }
}

// Takes the build's copy out of the build: renamed first, so that a run cut
// off while it is deleted leaves it under a name the next one finishes
// (finishDeletingBuildCopy), then deleted with its guard let go.
void deleteBuildCopy(const fs::path& old, const fs::path& build, std::optional<DataGuard>& guard)
{
    const fs::path beingDeleted = build / kBeingDeleted;
    renameSynced(old, beingDeleted);
    removeGuardedTree(beingDeleted, [&] { guard.reset(); });
}

// The permissions of the data moved into `target`. Data moved into a folder
// a group shares (the empty data folder, or the folder it is made in) is
// shared like everything made there, so that every account of the group
// works on it; elsewhere it keeps its modes.
Permissions permissionsOfMovedData(const fs::path& target, const common::FolderSharing& sharing)
{
    struct stat ofTarget;
    return !sharing.shared ? Permissions(Modes::Kept)
        : ::stat(target.c_str(), &ofTarget) == 0
        ? Permissions::sharedAs(sharing, uid_t(-1), ofTarget.st_mode & 07777)
        : Permissions::sharedAs(sharing, uid_t(-1), sharing.folderMode());
}

// Copies the build's data beside the data folder under a guard of its own,
// compares it with the original and puts it in the data folder's place in
// one step; the copy's guard is the data folder's from then on. On any
// failure the copy goes and nothing was moved.
void copyIntoPlace(const fs::path& old, SchoolData& data, const fs::path& programFolder)
{
    const fs::path target = data.place.folder;
    const fs::path beingCopied = data.place.moving();
    const common::FolderSharing sharing
        = common::sharingOf(isFolder(target) ? target : target.parent_path());
    const Permissions permissions = permissionsOfMovedData(target, sharing);
    std::optional<DataGuard> copyGuard;
    try {
        // Its lock file becomes the data folder's, shared as the data is.
        copyTree(old, beingCopied, permissions, [&] {
            copyGuard = DataGuard::tryTake(beingCopied, { Work::Move, programFolder });
            givePermissions(beingCopied / kGuardFile, permissions);
        });
        if (const auto difference = firstDifference(
                old, beingCopied, sharing.shared ? CompareModes::No : CompareModes::Yes))
            throw StepFailed(
                "the copy of " + old.string() + " did not match it (" + *difference + ")");
        // In one step, in place of the empty data folder this run holds.
        if (isFolder(target))
            replaceEmptyFolder(beingCopied, target, [&] { data.guard.reset(); });
        else if (!renameIfFree(beingCopied, target))
            throw StepFailed(target.string() + " was made meanwhile");
    } catch (const StepFailed& failure) {
        try {
            if (copyGuard)
                removeGuardedTree(beingCopied, [&] { copyGuard.reset(); });
        } catch (const StepFailed&) {
            // What is left is settled by the next run, as a move cut off.
        }
        std::error_code ignored;
        fs::remove_all(beingCopied, ignored);
        throw StepFailed("Nothing was moved: " + std::string(failure.what())
            + ". The data is still in " + old.string() + ".");
    }
    data.guard = std::move(copyGuard);
}

// How the build's data and the data folder differ, in words a school
// understands: their databases, or, with the same database, another of the
// school's files; nothing when they hold the same. Who may write a file is
// no difference in the school's data.
std::optional<std::string> differenceForTheSchool(const fs::path& old, const fs::path& data)
{
    if (!sameBytes(old / kDatabaseName, data / kDatabaseName))
        return std::string("their databases hold different records (two schools, or one school "
                           "at two different times)");
    if (const auto difference = firstDifference(old, data, CompareModes::No))
        return "their databases are the same, but not the other files (" + *difference + ")";
    return std::nullopt;
}

// Says what was moved, and what each link among it leads to, which stays
// where it is.
void sayMoved(const fs::path& old, const DataPlace& place)
{
    say("Moved the school's data from " + old.string() + " to " + place.named.string() + ": "
        + counted(countFiles(place.folder), "file", "files") + " (" + contentsOf(place.folder)
        + "), each compared byte for byte with the original.");
    std::vector<fs::path> links;
    linksUnder(place.folder, links);
    for (const fs::path& link : links)
        say("Note: " + link.string() + " is a link to " + fs::read_symlink(link).string()
            + ": it was moved as a link, and what it leads to stays where it is. A backup cannot "
              "hold a link: put a copy of what it leads to in its place ("
            + linkReplacedByCopy(link, place.folder) + ").");
}

// Refuses a relative link in the build's data that leads out of it: from
// the data folder it would lead elsewhere, or nowhere. Nothing is moved
// until a copy of what it leads to takes its place.
void refuseLinksLeadingElsewhere(const fs::path& old, const DataPlace& place)
{
    std::vector<fs::path> links;
    linksUnder(old, links);
    for (const fs::path& link : links) {
        const auto elsewhere = leadsElsewhereOnceMoved(link, old, place.folder);
        if (!elsewhere)
            continue;
        throw StepFailed("Nothing was moved: " + link.string() + " is a link to "
            + fs::read_symlink(link).string() + ", which leads from its folder to "
            + linkTarget(link).string() + "; moved to " + place.named.string()
            + " it would lead to " + elsewhere->string()
            + " instead. Put a copy of what it leads to in its place, then run this again:\n  "
            + linkReplacedByCopy(link, old));
    }
}

} // namespace

void FolderUpdate::moveOldData(SchoolData& data)
{
    const fs::path old = m_build / kDataFolderName;
    const DataPlace& place = data.place;
    finishDeletingBuildCopy(m_build, place);
    if (!buildHoldsDataToMove(old, place))
        return;
    refuseMoveBetweenNested(old, place);
    refuseLinksLeadingElsewhere(old, place);
    const DataGuard buildLock = lockBuild(m_build, old, place);
    std::optional<DataGuard> oldGuard = guardBuildData(old, m_folder, place);
    deleteUnfinishedCopies(old, m_folder, place);
    if (holdsDatabase(place.folder)) {
        if (const auto difference = differenceForTheSchool(old, place.folder)) {
            reportTwoDatabases(place, *difference);
            return;
        }
        deleteBuildCopy(old, m_build, oldGuard);
        say("The school's data had already been moved to " + place.named.string()
            + " by a run that was cut off; the copy left in " + old.string()
            + " held exactly the same and is now deleted.");
        return;
    }
    if (isFolder(place.folder) && !holdsNothing(place.folder))
        throw StepFailed("Nothing was moved: " + place.named.string()
            + " holds files but no database, and " + old.string()
            + " holds the school's database. Look at both folders and keep the school's data in "
            + place.named.string() + ".");
    // The copy is put in place of the data folder by renaming it: on a disk
    // whose driver loses what a renamed folder holds, the school's data would
    // come out empty, and the build's copy be deleted. A probe of its own is
    // renamed there first.
    refuseLossOnFolderRename(place.renameProbe(),
        { .nothing = "Nothing was moved",
            .why = "Moving the school's data there renames a folder, which would lose it",
            .retry = "run this again",
            .after = " The data is still in " + old.string() + "." });
    copyIntoPlace(old, data, m_folder);
    sayMoved(old, place);
    try {
        deleteBuildCopy(old, m_build, oldGuard);
    } catch (const StepFailed& failure) {
        say("The build's copy could not be deleted (" + std::string(failure.what())
            + "); it is no longer used, and the program uses " + place.named.string() + ".");
    }
}

void FolderUpdate::reportTwoDatabases(const DataPlace& place, const std::string& difference) const
{
    const fs::path old = m_build / kDataFolderName;
    const fs::path data = place.named;
    const auto dataChanged = lastChange(place.folder);
    const auto oldChanged = lastChange(old);
    say("The program uses the school's database in " + data.string() + " (last changed "
        + localTime(dataChanged) + ").");
    say("Another one, left by an earlier version, lies in " + old.string() + " (last changed "
        + localTime(oldChanged) + "): it was not moved, and deleting the build folder deletes it.");
    say("The two differ: " + difference + "; the one changed last is in "
        + (dataChanged >= oldChanged ? data : old).string() + ".");
    say("Copying one over the other would discard every change made in the one overwritten since "
        "they parted. To use the build's instead, close the program, move "
        + data.string()
        + " aside (rename it) and run this again: the build's is then moved in, whole.");
}

void FolderUpdate::makeDatabase(const SchoolData& data) const
{
    if (holdsDatabase(data.place.folder))
        return;
    program_folder::makeDatabase(
        data, app::databaseKey().toStdString(), qEnvironmentVariable(kAdminPasswordVariable));
}

} // namespace program_folder
