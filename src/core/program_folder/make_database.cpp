#include "core/program_folder/make_database.h"

#include "core/common/shared_folder.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/program_folder/door/database_files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

namespace program_folder {

namespace {

QString randomPassword()
{
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    QString password;
    for (int i = 0; i < 10; ++i)
        password += QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]);
    return password;
}

// The new database, whole, aside under `aside`.
void buildDatabase(const fs::path& aside, const std::string& key, const QString& password)
{
    // The file is made readable and writable by its owner alone (and the
    // group of a shared data folder) before anything is written to it: the
    // engine would create it readable by everyone. The journal the engine
    // keeps beside it takes its mode.
    const int file
        = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0)
        throw StepFailed("could not create " + failureAt(aside, errno));
    // In a data folder several accounts share, the group's too.
    common::shareFileLikeFolder(file, aside.parent_path());
    ::close(file);
    try {
        db::Database database;
        database.open(QString::fromStdString(aside.string()), QString::fromStdString(key),
            db::Database::Opening::CreatingIfMissing);
        database.begin();
        db::schema::createTables(database);
        db::schema::fillDelivered(database,
            { QString::fromLatin1(kFirstAdministrator),
                QString::fromLatin1(kFirstAdministratorCode), password });
        database.commit();
    } catch (const common::Error& e) {
        throw StepFailed("could not create the database: " + e.message().toStdString());
    }
    syncFile(aside);
}

} // namespace

Made makeDatabase(const SchoolData& data, const std::string& key, QString password)
{
    const fs::path folder = data.place.folder;
    const fs::path database = folder / kDatabaseName;
    const fs::path aside = folder / kDatabaseBeingMade;
    if (somethingAt(database))
        return Made::AlreadyThere;
    // The school's data may be on its way here: a new school made now would
    // stand in its place.
    for (const Settled& done : data.settled) {
        if (done.kind == Settled::MoveCutOff)
            throw StepFailed("No database was made: " + done.path.string()
                + " holds an unfinished copy of the school's data, left by a move out of a build "
                  "that was cut off, and the data is still in that build. Run bash "
                  "scripts/run.sh in the checkout whose build holds it: that run finishes the "
                  "move.");
    }
    if (isFolder(aside))
        throw StepFailed("No database was made: " + aside.string()
            + " is a folder that holds files, and the database maker needs its name. Move it "
              "out of the data folder (or rename it) and run this again.");
    if (sodium_init() < 0)
        throw StepFailed("could not start libsodium");
    const bool generated = password.isEmpty();
    if (generated)
        password = randomPassword();
    buildDatabase(aside, key, password);
    if (generated)
        say("First administrator: user name \"" + std::string(kFirstAdministrator)
            + "\", password \"" + password.toStdString() + "\" (shown once).");
    // Under its name in one step, unless a database came there meanwhile
    // (only a program or tool that ignores the guard could put one there).
    if (!renameIfFree(aside, database)) {
        removeTree(aside);
        std::fprintf(stderr, "%s already exists; nothing done%s.\n", database.c_str(),
            generated ? " (the password above belongs to no database)" : "");
        return Made::AlreadyThere;
    }
    say("Created " + database.string());
    return Made::Made;
}

} // namespace program_folder
