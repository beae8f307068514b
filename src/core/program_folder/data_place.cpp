#include "core/program_folder/data_place.h"

#include "core/program_folder/data_guard.h"

#include <fcntl.h>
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

} // namespace

fs::path DataPlace::beside(const std::string& mark) const
{
    return folder.parent_path() / ("." + folder.filename().string() + mark);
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
        const fs::path absolute
            = target.is_absolute() ? target : place.named.parent_path() / target;
        place.folder = fs::weakly_canonical(absolute, error);
        // A folder missing where a backup was being put back in its place
        // (the restore was cut off): the settling finishes it.
        const bool beingRestored
            = isFolder(place.beside(".restored")) || isFolder(place.beside(".restoring"));
        if (error || (!isFolder(place.folder) && !(beingRestored && !somethingAt(place.folder))))
            throw DataProblem(DataProblem::Unreachable, place.named,
                place.named.string() + " is a link to " + target.string()
                    + ", which is not a folder that can be reached: connect the disk it lies on "
                      "or mend the link, then run this again.",
                target);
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
