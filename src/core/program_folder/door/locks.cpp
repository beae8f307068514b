/*
 * Takes a program folder's lock files through DataGuard::tryTakeFile, each deleted on release: the
 * program lock is tried once, while the tool lock is retried every 200 ms until free, telling
 * stderr once who holds it and once that it was got.
 */
#include "core/program_folder/door/locks.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace program_folder {

std::optional<DataGuard> takeProgramLock(const fs::path& folder, Work work, GuardHolder* holder)
{
    return DataGuard::tryTakeFile(
        folder / kProgramLockFile, { work, folder }, holder, DataGuard::OnRelease::DeleteFile);
}

DataGuard takeToolLock(const fs::path& folder, Work work)
{
    // Keeps the waiting notice to one line, and prints the going-on line only for a run that
    // waited.
    bool told = false;
    for (;;) {
        GuardHolder holder;
        if (auto lock = DataGuard::tryTakeFile(folder / kToolLockFile, { work, folder }, &holder,
                DataGuard::OnRelease::DeleteFile)) {
            if (told)
                std::fprintf(stderr, "The other run has ended; going on.\n");
            return std::move(*lock);
        }
        if (!told) {
            std::fprintf(stderr, "%s is working on %s: waiting until it ends.\n",
                holder.described().c_str(), folder.c_str());
            told = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

} // namespace program_folder
