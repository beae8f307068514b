/*
 * Builds the shell commands that replace a link in the data folder with a copy of what it leads
 * to, made with the data folder's group and rights, and tells where a relative link would lead
 * once its folder is moved. Both read the link's target as it is stored.
 */
#include "core/program_folder/door/link_in_data.h"

#include <cstdio>

namespace program_folder {

fs::path linkTarget(const fs::path& link)
{
    // An absolute target replaces the parent under operator/, so it comes back as itself,
    // normalized.
    return (link.parent_path() / fs::read_symlink(link)).lexically_normal();
}

std::string linkReplacedByCopy(const fs::path& link, const fs::path& data)
{
    const fs::path target = linkTarget(link);
    const common::FolderSharing sharing = common::sharingOf(data);
    const std::string quoted = shellQuoted(link);
    const std::string group = shellQuoted(common::groupName(sharing.group));
    std::string commands = "rm " + quoted + " && ";
    // A target that is no folder, or is not there at all, is installed as one file.
    if (!isFolder(target)) {
        char mode[8];
        // Printed in octal, as install reads it: 0640 becomes "640".
        std::snprintf(mode, sizeof mode, "%o", unsigned(sharing.fileMode()));
        return commands + "install -m " + mode + (sharing.shared ? " -g " + group : std::string())
            + " " + shellQuoted(target) + " " + quoted;
    }
    commands += "cp -r " + shellQuoted(target) + " " + quoted + " && ";
    if (!sharing.shared)
        return commands + "chmod -R u=rwX,go= " + quoted;
    return commands + "chgrp -R " + group + " " + quoted + " && chmod -R u=rwX,g=rwX,o= " + quoted
        + " && find " + quoted + " -type d -exec chmod g+s {} +";
}

std::optional<fs::path> leadsElsewhereOnceMoved(
    const fs::path& link, const fs::path& from, const fs::path& to)
{
    std::error_code error;
    const fs::path target = fs::read_symlink(link, error);
    if (error || target.is_absolute())
        return std::nullopt;
    const fs::path inside = link.lexically_relative(from).parent_path() / target;
    const fs::path there = (to / inside).lexically_normal();
    if (there == (from / inside).lexically_normal())
        return std::nullopt;
    // Within the data folder it leads to the same file wherever the folder
    // lies.
    const fs::path normal = inside.lexically_normal();
    // A link from/l leading to ../y gives inside "../y", which starts with "..", so it returns
    // to/../y, normalized to y beside `to`.
    if (!normal.empty() && *normal.begin() != "..")
        return std::nullopt;
    return there;
}

} // namespace program_folder
