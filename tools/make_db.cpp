// Creates the delivered database in a program folder:
//   vardelio-makedb <program folder>
// The first administrator's password is taken from VARDELIO_ADMIN_PASSWORD;
// when it is not set, a random one is generated and printed once.
// --help (-h) prints the usage; any other option is refused. Neither creates
// anything: an option is never taken for a folder name.
//
// The database is made aside (data_folder/.vardelio.db.making) and put in
// place under its name in one step once it is whole, so that a maker stopped
// at any moment leaves a whole database or none. What a stopped maker left
// is deleted by the next one: its unfinished database aside, and a
// vardelio.db that holds no data (an earlier maker built in place).
#include "core/app/config.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "program_folder/database_files.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char kUsage[]
    = "usage: vardelio-makedb <program folder>\n"
      "Creates the delivered database data_folder/vardelio.db in the program folder\n"
      "(the folder of the program sinbraq), unless one is there already.\n"
      "The first administrator is \"admin\", code 1; the password is taken from\n"
      "VARDELIO_ADMIN_PASSWORD, or generated and printed once when it is not set.\n"
      "The database key is the setting db_key (VARDELIO_DB_KEY).\n";

QString randomPassword()
{
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    QString password;
    for (int i = 0; i < 10; ++i)
        password += QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]);
    return password;
}

namespace pf = program_folder;

// The new database, whole, aside under `aside`.
void buildDatabase(const pf::fs::path& aside, const QString& password)
{
    // The file is made readable and writable by its owner alone before
    // anything is written to it: the engine would create it readable by
    // everyone. The journal the engine keeps beside it takes its mode.
    const int file
        = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0)
        throw pf::StepFailed("could not create " + pf::failureAt(aside, errno));
    ::close(file);
    try {
        db::Database database;
        database.open(QString::fromStdString(aside.string()), app::databaseKey(), true);
        database.begin();
        db::schema::createTables(database);
        db::schema::fillDelivered(
            database, { QStringLiteral("admin"), QStringLiteral("1"), password });
        database.commit();
    } catch (const common::Error& e) {
        throw pf::StepFailed("could not create the database: " + e.message().toStdString());
    }
    pf::syncFile(aside);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // One folder, and no option: a folder whose name starts with "-" is
    // named as "./-name".
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (sodium_init() < 0) {
        std::fprintf(stderr, "could not start libsodium\n");
        return 1;
    }
    const pf::fs::path dataFolder = pf::fs::path(argv[1]) / "data_folder";
    const pf::fs::path database = dataFolder / pf::kDatabaseName;
    const pf::fs::path aside = dataFolder / pf::kDatabaseBeingMade;
    try {
        // A new folder is its owner's alone: it will hold pupils' records.
        try {
            pf::makeFolders(dataFolder, 0700, 0700);
        } catch (const pf::StepFailed& failure) {
            throw pf::StepFailed(std::string("could not create ") + failure.what());
        }
        const pf::MakerLock lock(dataFolder);
        const std::string key = app::databaseKey().toStdString();
        const std::string cleared = pf::clearUnfinishedDatabase(dataFolder, key, lock);
        if (!cleared.empty())
            std::printf("Deleted what a stopped database maker left: %s.\n", cleared.c_str());
        if (pf::somethingAt(database)) {
            std::fprintf(stderr, "%s already exists; nothing done.\n", database.c_str());
            return 0;
        }
        QString password = qEnvironmentVariable("VARDELIO_ADMIN_PASSWORD");
        const bool generated = password.isEmpty();
        if (generated)
            password = randomPassword();
        buildDatabase(aside, password);
        // Told before the database takes its name: a maker stopped after
        // that has shown it, and one stopped before leaves no database, so
        // the next run makes another and shows its password.
        if (generated) {
            std::printf("First administrator: user name \"admin\", password \"%s\" (shown "
                        "once).\n",
                qPrintable(password));
            std::fflush(stdout);
        }
        // Under its name in one step, unless a database came there meanwhile.
        if (!pf::renameIfFree(aside, database)) {
            pf::removeTree(aside);
            std::fprintf(stderr, "%s already exists; nothing done%s.\n", database.c_str(),
                generated ? " (the password above belongs to no database)" : "");
            return 0;
        }
    } catch (const pf::StepFailed& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("Created %s\n", database.c_str());
    return 0;
}
