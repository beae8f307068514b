// Creates the delivered database in a program folder:
//   vardelio-makedb <program folder>
// The first administrator's password is taken from VARDELIO_ADMIN_PASSWORD;
// when it is not set, a random one is generated and printed once.
// --help (-h) prints the usage; any other option is refused. Neither creates
// anything: an option is never taken for a folder name.
#include "core/app/config.h"
#include "core/db/database.h"
#include "core/db/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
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
}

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
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString dataFolder = folder.filePath(QStringLiteral("data_folder"));
    QDir().mkpath(dataFolder);
    const QString path = QDir(dataFolder).filePath(QStringLiteral("vardelio.db"));
    // The file is made readable and writable by its owner alone before
    // anything is written to it: the engine would create it readable by
    // everyone. The journal the engine keeps beside it takes its mode.
    const int file = ::open(QFile::encodeName(path).constData(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (file < 0) {
        const int error = errno;
        if (error == EEXIST) {
            std::fprintf(stderr, "%s already exists; nothing done.\n", qPrintable(path));
            return 0;
        }
        std::fprintf(stderr, "could not create %s: %s\n", qPrintable(path), std::strerror(error));
        return 1;
    }
    ::close(file);
    QString password = qEnvironmentVariable("VARDELIO_ADMIN_PASSWORD");
    const bool generated = password.isEmpty();
    if (generated)
        password = randomPassword();
    try {
        db::Database database;
        database.open(path, app::databaseKey(), true);
        database.begin();
        db::schema::createTables(database);
        db::schema::fillDelivered(
            database, { QStringLiteral("admin"), QStringLiteral("1"), password });
        database.commit();
    } catch (const common::Error& e) {
        QFile::remove(path);
        std::fprintf(stderr, "could not create the database: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("Created %s\n", qPrintable(path));
    if (generated)
        std::printf("First administrator: user name \"admin\", password \"%s\" (shown once).\n",
            qPrintable(password));
    return 0;
}
