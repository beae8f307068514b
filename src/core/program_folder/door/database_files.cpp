#include "core/program_folder/door/database_files.h"

#include "core/db/database.h"

#include <QString>
#include <sys/stat.h>

namespace program_folder {

namespace {

// The journal the engine keeps beside a database while it writes.
fs::path journalOf(const fs::path& database)
{
    return database.string() + "-journal";
}

// Whether a database holds no table. Opening it rolls back the journal a
// stopped writer left, as the program itself would. Nothing when it does
// not open with the key: then it is not for this tool to judge.
std::optional<bool> holdsNoTable(const fs::path& database, const std::string& key)
{
    try {
        db::Database connection;
        connection.open(QString::fromStdString(database.string()), QString::fromStdString(key));
        const db::QueryResult tables
            = connection.query(QStringLiteral("select count(*) from sqlite_master"));
        return tables.rows.value(0).value(0).toInt() == 0;
    } catch (const common::Error&) {
        return std::nullopt;
    }
}

} // namespace

std::string clearUnfinishedDatabase(
    const fs::path& dataFolder, const std::string& key, const DataGuard&)
{
    std::string cleared;
    const fs::path aside = dataFolder / kDatabaseBeingMade;
    // A folder of that name is none of the maker's: an empty one is in the
    // way of nothing worth keeping, one that holds files is left to the
    // school (the maker says so).
    if ((somethingAt(aside) && !isFolder(aside)) || isRegularFile(journalOf(aside))
        || (isFolder(aside) && holdsNothing(aside))) {
        removeTree(journalOf(aside));
        removeTree(aside);
        cleared = "the unfinished new database " + aside.string();
    }
    const fs::path database = dataFolder / kDatabaseName;
    struct stat info;
    if (::lstat(database.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        // Only a stopped writer leaves a journal; a database without one
        // is whole as it stands.
        const bool empty = info.st_size == 0
            || (somethingAt(journalOf(database)) && holdsNoTable(database, key).value_or(false));
        if (empty) {
            removeFile(journalOf(database));
            removeFile(database);
            if (!cleared.empty())
                cleared += " and ";
            cleared += database.string() + ", which holds no data";
        }
    }
    if (!cleared.empty())
        syncFolder(dataFolder);
    return cleared;
}

bool holdsDatabase(const fs::path& dataFolder)
{
    return isRegularFile(dataFolder / kDatabaseName);
}

} // namespace program_folder
