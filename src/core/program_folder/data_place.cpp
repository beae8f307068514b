#include "core/program_folder/data_place.h"

#include "core/program_folder/data_guard.h"

#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace program_folder {

namespace {

using Identity = std::pair<dev_t, ino_t>;

// The folders a path lies in, itself first, each by its device and inode,
// as far up as they exist; links followed.
std::vector<Identity> chainOf(const fs::path& path)
{
    std::error_code error;
    fs::path at = fs::weakly_canonical(fs::absolute(path), error);
    if (error)
        at = fs::absolute(path).lexically_normal();
    std::vector<Identity> chain;
    for (;;) {
        struct stat info;
        if (::stat(at.c_str(), &info) == 0)
            chain.emplace_back(info.st_dev, info.st_ino);
        else
            chain.emplace_back(0, 0);
        if (at == at.parent_path())
            break;
        at = at.parent_path();
    }
    return chain;
}

// Whether `inner`'s chain reaches `outer`'s first folder.
bool reaches(const std::vector<Identity>& inner, const std::vector<Identity>& outer)
{
    const Identity top = outer.front();
    if (top == Identity(0, 0))
        return false;
    for (const Identity& at : inner) {
        if (at == top)
            return true;
    }
    return false;
}

// "/disk/school/" names the folder "/disk/school": a link written with a
// trailing slash leads to the same folder, whose name is its last part.
fs::path withoutTrailingSlash(fs::path path)
{
    while (path.has_parent_path() && path.filename().empty() && path != path.root_path())
        path = path.parent_path();
    return path;
}

} // namespace

fs::path DataPlace::beside(const std::string& mark) const
{
    return folder.parent_path() / ("." + folder.filename().string() + mark);
}

void throwUnreachable(const DataPlace& place, const fs::path& target)
{
    const fs::path absolute = target.is_absolute() ? target : place.named.parent_path() / target;
    if (const auto barrier = common::barrierOnWayTo(absolute); barrier && !barrier->ownersOwn()) {
        DataProblem problem(DataProblem::MayNotEnter, place.named,
            place.named.string() + " is a link to " + target.string() + ", which this account ("
                + GuardHolder::thisAccount() + ") may not reach: " + barrier->described() + ". "
                + common::kSharingAdvice + " Then run this again.",
            target);
        problem.holder.account = common::accountName(barrier->owner);
        problem.barrier = barrier;
        throw problem;
    }
    throw DataProblem(DataProblem::Unreachable, place.named,
        place.named.string() + " is a link to " + target.string()
            + ", which is not a folder that can be reached: connect the disk it lies on or mend "
              "the link, then run this again.",
        target);
}

DataPlace locateData(const fs::path& programFolder)
{
    DataPlace place;
    place.programFolder = fs::absolute(programFolder).lexically_normal();
    if (place.programFolder.filename().empty())
        place.programFolder = place.programFolder.parent_path();
    place.named = place.programFolder / "data_folder";
    place.linked = isLink(place.named);
    std::error_code error;
    if (place.linked) {
        const fs::path target = fs::read_symlink(place.named, error);
        if (error)
            throw StepFailed(failureAt(place.named, error.value()));
        const fs::path absolute = withoutTrailingSlash(
            (target.is_absolute() ? target : place.named.parent_path() / target)
                .lexically_normal());
        place.folder = withoutTrailingSlash(fs::weakly_canonical(absolute, error));
        // A folder missing where a backup was being put back in its place,
        // or data moved in (the step was cut off): the settling finishes it,
        // or says what became of it.
        const bool beingReplaced
            = isFolder(place.restored()) || isFolder(place.restoring()) || isFolder(place.moving());
        if (error || (!isFolder(place.folder) && !(beingReplaced && !somethingAt(place.folder))))
            throwUnreachable(place, target);
        return place;
    }
    if (somethingAt(place.named) && !isFolder(place.named))
        throw DataProblem(DataProblem::NotAFolder, place.named,
            place.named.string()
                + " is neither a folder nor a link to one: the school's data cannot lie there. "
                  "Move it aside (rename it) and run this again.");
    // The program folder itself may be reached through links.
    place.folder = fs::weakly_canonical(place.named, error);
    if (error)
        place.folder = place.named;
    return place;
}

Nesting nestingOf(const fs::path& first, const fs::path& second)
{
    const std::vector<Identity> one = chainOf(first);
    const std::vector<Identity> two = chainOf(second);
    if (one.front() != Identity(0, 0) && one.front() == two.front())
        return Nesting::Same;
    if (reaches(one, two))
        return Nesting::FirstInsideSecond;
    if (reaches(two, one))
        return Nesting::SecondInsideFirst;
    return Nesting::Apart;
}

namespace {

// The folders of the system: none of them holds the school's data, and
// nothing inside those that the system fills does either.
const char* const kSystemFolders[] = { "/", "/bin", "/boot", "/dev", "/etc", "/home", "/lib",
    "/lib32", "/lib64", "/libx32", "/media", "/mnt", "/opt", "/proc", "/root", "/run", "/sbin",
    "/srv", "/sys", "/tmp", "/usr", "/var" };
const char* const kSystemTrees[] = { "/bin", "/boot", "/dev", "/etc", "/lib", "/lib32", "/lib64",
    "/libx32", "/proc", "/sbin", "/sys", "/usr" };

// What only a program folder holds: the program, its tools, the list of its
// own files, its lock, its data folder.
const char* const kProgramFolderMarks[] = { "sinbraq", "vardelio-backup", "vardelio-makedb",
    ".program_templates.sha256", "program_files.txt", "vardelio.lock", "data_folder" };

// The home folders of the accounts of this computer, and this process's.
std::vector<fs::path> homeFolders()
{
    std::vector<fs::path> homes;
    if (const char* home = std::getenv("HOME"); home && *home)
        homes.emplace_back(home);
    ::setpwent();
    while (const passwd* user = ::getpwent()) {
        if (user->pw_dir && *user->pw_dir)
            homes.emplace_back(user->pw_dir);
    }
    ::endpwent();
    return homes;
}

// The nearest folder at or above `path` that exists.
fs::path existingPart(fs::path path)
{
    while (!somethingAt(path) && path.has_parent_path() && path != path.parent_path())
        path = path.parent_path();
    return path;
}

} // namespace

std::string NeverData::described(const fs::path& folder) const
{
    switch (kind) {
    case SystemFolder:
        return at == "/" ? "is the root folder /" : "is the system's folder " + at.string();
    case InSystemFolder:
        return "lies in the system's folder " + at.string();
    case HomeFolder:
        return "is the home folder " + at.string();
    case HoldsHomeFolder:
        return "holds the home folder " + at.string();
    case InCheckout:
    case InBuild:
        return std::string(at == folder ? "is " : "lies in ")
            + (kind == InCheckout ? "the checkout " : "the build ") + at.string()
            + ", which cleaning the checkout or deleting the build would delete with it";
    case ProgramFiles:
        return "holds " + at.string() + ", which belongs to a program folder";
    }
    return {};
}

std::optional<NeverData> whyNeverData(const DataPlace& place)
{
    const fs::path folder = place.folder;
    for (const char* system : kSystemFolders) {
        if (nestingOf(folder, system) == Nesting::Same)
            return NeverData { NeverData::SystemFolder, system };
    }
    for (const char* system : kSystemTrees) {
        if (nestingOf(folder, system) == Nesting::FirstInsideSecond)
            return NeverData { NeverData::InSystemFolder, system };
    }
    for (const fs::path& home : homeFolders()) {
        if (!isFolder(home))
            continue;
        switch (nestingOf(folder, home)) {
        case Nesting::Same:
            return NeverData { NeverData::HomeFolder, home };
        case Nesting::SecondInsideFirst:
            return NeverData { NeverData::HoldsHomeFolder, home };
        default:
            break;
        }
    }
    for (fs::path at = existingPart(folder);; at = at.parent_path()) {
        if (somethingAt(at / ".git"))
            return NeverData { NeverData::InCheckout, at };
        if (somethingAt(at / "CMakeCache.txt"))
            return NeverData { NeverData::InBuild, at };
        if (at == at.parent_path())
            break;
    }
    if (isFolder(folder)) {
        for (const char* mark : kProgramFolderMarks) {
            if (somethingAt(folder / mark))
                return NeverData { NeverData::ProgramFiles, folder / mark };
        }
    }
    return std::nullopt;
}

bool isMountPoint(const fs::path& folder)
{
    struct statx info;
    if (::statx(AT_FDCWD, folder.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &info) == 0
        && (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    // A kernel that does not tell: a folder on another device than the
    // folder it lies in.
    struct stat self, parent;
    return ::lstat(folder.c_str(), &self) == 0 && ::stat(folder.parent_path().c_str(), &parent) == 0
        && self.st_dev != parent.st_dev;
}

} // namespace program_folder
