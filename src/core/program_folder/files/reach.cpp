/*
 * Turns a failure to reach a path into one sentence: the path, the effective account and the
 * system's reason. When access was denied, the sentence also names the first folder on the way
 * that the account may not enter. folderNotEntered normalizes the path and asks
 * common::barrierOnWayTo about its parent. Both public cannotRead overloads feed the private
 * helper, and checkReach throws StepFailed before a tool looks inside the path.
 */
#include "core/program_folder/files/reach.h"

#include "core/common/shared_folder.h"
#include "core/program_folder/files/files.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace program_folder {

fs::path folderNotEntered(const fs::path& path)
{
    // The folders that lead to it, not the path itself: a folder it names that
    // may not be entered is told by whoever reads it, with whose it is.
    std::error_code error;
    // A path that cannot be made absolute gives no folder, so the sentence falls back to the
    // reason alone.
    const fs::path whole = fs::absolute(path, error).lexically_normal();
    if (error)
        return {};
    const auto barrier = common::barrierOnWayTo(whole.parent_path());
    return barrier ? barrier->at : fs::path();
}

namespace {

std::string cannotRead(
    const std::string& what, const fs::path& path, bool denied, const std::string& reason)
{
    const std::string account = common::accountName(::geteuid());
    std::string text = (what.empty() ? std::string() : what + " ") + path.string()
        + " cannot be read by the account " + account + ": ";
    // Only a denial is searched for a blocking folder; other errors, such as a missing file, end
    // with the reason alone.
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
    // A permission denial takes strerror's wording, as the errno overload does; other codes take
    // the error_code's own message.
    const std::string reason = denied ? std::strerror(EACCES) : failure.code().message();
    if (failure.path1().empty())
        return "A file or folder cannot be read by the account " + common::accountName(::geteuid())
            + ": " + reason + ".";
    return cannotRead(std::string(), failure.path1(), denied, reason);
}

} // namespace program_folder
