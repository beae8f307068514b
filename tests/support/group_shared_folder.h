#pragma once
// Folders that several accounts share through a group, as an administrator
// sets them up for a school, and how the files made in them stand.

#include <QFile>
#include <QString>
#include <QTest>

#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace testing {

// A group of the system other than the test's own, which the test may give
// a folder: one of the system's ordinary groups when it runs as root, who may
// give any; nothing otherwise.
inline std::optional<gid_t> otherGroup(const char* name = "users")
{
    if (::geteuid() != 0)
        return std::nullopt;
    const struct group* found = ::getgrnam(name);
    if (!found || found->gr_gid == ::getegid())
        return std::nullopt;
    return found->gr_gid;
}

// The group a test shares its folders with: another group than its own
// where it may give one, so that a file that keeps the maker's group is
// told from one that takes the folder's; its own group otherwise.
inline gid_t sharingGroup()
{
    return otherGroup().value_or(::getegid());
}

// Gives `path` the group `group` and the mode `mode` (02770 for a folder
// shared through the group, as `chmod 2770` sets it).
inline bool setGroupAndMode(const QString& path, gid_t group, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), uid_t(-1), group) == 0 && ::chmod(name.constData(), mode) == 0;
}

// The owner, group and mode of a file, a link not followed.
struct Ownership
{
    uid_t owner = uid_t(-1);
    gid_t group = gid_t(-1);
    mode_t mode = 0;
};

inline std::optional<Ownership> ownershipOf(const QString& path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Ownership { info.st_uid, info.st_gid, mode_t(info.st_mode & 07777) };
}

// "owner 0, group 100, mode 0660", for a failure's message.
inline QString described(const Ownership& ownership)
{
    return QStringLiteral("owner %1, group %2, mode 0%3")
        .arg(ownership.owner)
        .arg(ownership.group)
        .arg(ownership.mode, 0, 8);
}

} // namespace testing
