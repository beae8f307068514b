/*
 * Turns a path that cannot be read into a message that names the account and, when rights are the
 * cause, the first folder on the way that it may not enter. Both public cannotRead overloads feed
 * the private one, which calls folderNotEntered only for a denial. checkReach throws StepFailed
 * before the path is used.
 */
#include "core/program_folder/reach.h"

#include "core/program_folder/data_guard.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <system_error>

namespace program_folder {

fs::path folderNotEntered(const fs::path& path)
{
    std::error_code error;
    const fs::path full = fs::absolute(path, error).lexically_normal();
    if (error)
        return {};
    // Each folder on the way is entered to look up the next name: the first
    // name that cannot be looked up for want of rights lies in the folder
    // that may not be entered.
    fs::path reached;
    fs::path entered;
    // Example: with /home/a closed to the account, stat of /home/a still succeeds because it needs
    // only /home, and stat of /home/a/b fails with EACCES, so /home/a is returned. Any other
    // failure, such as a missing name, returns nothing.
    for (const fs::path& part : full) {
        // A path that ends in a separator yields an empty last part, which names nothing further.
        if (part.empty())
            break;
        reached /= part;
        struct stat info;
        if (::stat(reached.c_str(), &info) != 0)
            return errno == EACCES ? entered : fs::path();
        entered = reached;
    }
    return {};
}

namespace {

std::string cannotRead(
    const std::string& what, const fs::path& path, bool denied, const std::string& reason)
{
    const std::string account = GuardHolder::thisAccount();
    std::string text = (what.empty() ? std::string() : what + " ") + path.string()
        + " cannot be read by the account " + account + ": ";
    const fs::path stop = denied ? folderNotEntered(path) : fs::path();
    if (!stop.empty())
        return text + "it may not enter " + stop.string() + " (" + reason + ").";
    return text + reason + ".";
}

} // namespace

std::string cannotRead(const std::string& what, const fs::path& path, int error)
{
    return cannotRead(what, path, error == EACCES, std::strerror(error));
}

void checkReach(const std::string& what, const fs::path& path)
{
    if (!folderNotEntered(path).empty())
        throw StepFailed(cannotRead(what, path, EACCES));
}

std::string cannotRead(const fs::filesystem_error& failure)
{
    const bool denied = failure.code() == std::errc::permission_denied;
    // Using strerror(EACCES) makes a denial read the same as one that comes from errno.
    const std::string reason = denied ? std::strerror(EACCES) : failure.code().message();
    if (failure.path1().empty())
        return "A file or folder cannot be read by the account " + GuardHolder::thisAccount() + ": "
            + reason + ".";
    return cannotRead(std::string(), failure.path1(), denied, reason);
}

} // namespace program_folder
