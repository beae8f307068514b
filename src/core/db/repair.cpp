#include "core/db/repair.h"

#include "core/common/bidi.h"
#include "core/common/shared_folder.h"
#include "core/common/skip_on_failure.h"
#include "core/common/system_failure.h"
#include "core/db/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

// Row counts of every table, to check that the copy lost nothing.
QHash<QString, qint64> tableCounts(Database& database)
{
    QHash<QString, qint64> counts;
    const auto tables
        = database.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ?"),
            { QStringLiteral("table") });
    for (const auto& row : tables.rows) {
        const QString table = row.first().toString();
        if (table.startsWith(QLatin1String("sqlite_")))
            continue; // the engine's own bookkeeping
        // A table name cannot be bound; it comes from the file's own catalogue.
        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        const auto count
            = database.query(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(quoted));
        counts.insert(table, count.rows.first().first().toLongLong());
    }
    return counts;
}

// Whether the engine reads every page of the file without fault.
bool passesCheck(Database& database)
{
    try {
        const auto check = database.query(QStringLiteral("PRAGMA quick_check"));
        return !check.rows.isEmpty()
            && check.rows.first().first().toString() == QLatin1String("ok");
    } catch (const DbError&) {
        return false;
    }
}

// Removes `path` when it is a file of its own (not a link, not a folder).
void removeRegularFile(const QString& path)
{
    struct stat info
    {
    };
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &info) == 0 && S_ISREG(info.st_mode))
        ::unlink(name.constData());
}

// The engine's byte-range locks on a database file: the pending and reserved
// bytes and the shared range after them.
constexpr qint64 kPendingByte = 0x40000000;
constexpr qint64 kLastLockByte = kPendingByte + 2 + 510 - 1;

// Whether any connection, this process's own included, holds one of the
// engine's locks on the file, or that cannot be told. Read from the system's
// table of locks rather than asked through a descriptor of the file: closing
// one would drop the locks this process's own connection holds on it. A lock
// on a file of the same number on another file system counts too, which only
// keeps a super-journal that could have gone.
bool lockedByAnyConnection(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno != ENOENT;
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return true;
    // "1: POSIX  ADVISORY  WRITE 7890 fe:00:10953028 1073741824 1073741833":
    // the inode, then the first and last byte; a line of a lock that is
    // waited for has "->" after the number.
    static const QRegularExpression held(QStringLiteral(
        R"(^\d+:\s+(?:POSIX|OFDLCK)\s+\S+\s+\S+\s+-?\d+\s+[0-9a-f]+:[0-9a-f]+:(\d+)\s+(\d+)\s+(\d+|EOF)\s*$)"));
    const QString inode = QString::number(info.st_ino);
    // Read whole: the system gives the table no size, so it has no end to
    // wait for either.
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QRegularExpressionMatch lock = held.match(QString::fromLatin1(line));
        if (!lock.hasMatch() || lock.captured(1) != inode)
            continue;
        const bool toEnd = lock.captured(3) == QLatin1String("EOF");
        if (lock.captured(2).toLongLong() <= kLastLockByte
            && (toEnd || lock.captured(3).toLongLong() >= kPendingByte))
            return true;
    }
    return false;
}

// The file name of the super-journal a journal names at its end, where the
// engine writes it: the name, then its length and checksum (four bytes each,
// most significant first) and the journal's eight magic bytes. Empty when
// the journal names none; nothing when the journal cannot be read.
std::optional<QString> superJournalNamedBy(const QString& journal)
{
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    if (size < 16)
        return QString();
    if (!file.seek(size - 16))
        return std::nullopt;
    const QByteArray tail = file.read(16);
    if (tail.size() != 16)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(tail.constData());
    const qint64 length = qint64(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
    constexpr qint64 kLongestName = 64 * 1024;
    if (tail.mid(8) != magic || length == 0 || length > kLongestName || length > size - 16)
        return QString();
    if (!file.seek(size - 16 - length))
        return std::nullopt;
    const QByteArray name = file.read(length);
    if (name.size() != length)
        return std::nullopt;
    return QFileInfo(QFile::decodeName(name)).fileName();
}

// Whether a journal that could name the super-journal at `path` still does
// (or cannot be read): the journals it lists, and the same names beside it,
// should the folder have been moved since.
bool superJournalInUse(const QString& path, const QString& databasePath)
{
    QFile file(path);
    constexpr qint64 kLongestList = 64 * 1024;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLongestList)
        return true;
    const QByteArray list = file.readAll();
    const QDir folder = QFileInfo(path).dir();
    QStringList journals = { databasePath + QStringLiteral("-journal") };
    for (const QByteArray& listed : list.split('\0')) {
        if (listed.isEmpty())
            continue;
        const QString journal = QFile::decodeName(listed);
        journals << journal << folder.filePath(QFileInfo(journal).fileName());
    }
    const QString name = QFileInfo(path).fileName();
    for (const QString& journal : journals) {
        struct stat info
        {
        };
        if (::lstat(QFile::encodeName(journal).constData(), &info) != 0)
            continue;
        const std::optional<QString> named = superJournalNamedBy(journal);
        if (!named || *named == name)
            return true;
    }
    return false;
}

// Gives the open file `fd`, just made in `folder`, the owner, group and
// mode of the file `original` describes. Only the system's administrator
// may give a file away, so another account's repair keeps its own name on
// the file; a group the repairer is not a member of cannot be given either,
// and then the file takes the folder's sharing (its group and the group's
// rights when it is shared, its owner's alone otherwise) rather than the
// old mode for a group of the system's choosing. False when the mode cannot
// be set.
bool takeOwnersOf(int fd, const struct stat& original, const QString& folder)
{
    if (::fchown(fd, original.st_uid, original.st_gid) != 0
        && ::fchown(fd, uid_t(-1), original.st_gid) != 0)
        return common::shareFileLikeFolder(fd, QFile::encodeName(folder).toStdString()) == 0;
    return ::fchmod(fd, original.st_mode & 07777) == 0;
}

bool syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

DatabaseRepair::DatabaseRepair(QString databasePath, QString key)
    : m_path(std::move(databasePath))
    , m_key(std::move(key))
{
}

QString DatabaseRepair::workPath() const
{
    return workPathOf(m_path);
}

QString DatabaseRepair::workPathOf(const QString& databasePath)
{
    return QFileInfo(databasePath).dir().filePath(QStringLiteral("Temp.db"));
}

void DatabaseRepair::removeLeftWorkFiles(const QString& databasePath)
{
    const QString work = workPathOf(databasePath);
    removeRegularFile(work);
    // The engine's journal of the work file, left when a repair was cut off
    // during the export.
    removeRegularFile(work + QStringLiteral("-journal"));
}

int DatabaseRepair::removeStaleSuperJournals(const QString& databasePath)
{
    const QFileInfo database(databasePath);
    // "vardelio.db-mj" and eight hexadecimal digits, the seventh a "9".
    static const QRegularExpression suffix(QStringLiteral("^-mj[0-9A-F]{6}9[0-9A-F]{2}$"));
    QStringList superJournals;
    for (const QFileInfo& file :
        database.dir().entryInfoList({ database.fileName() + QStringLiteral("-mj*") },
            QDir::Files | QDir::Hidden | QDir::System)) {
        if (!file.isSymLink()
            && suffix.match(file.fileName().mid(database.fileName().size())).hasMatch())
            superJournals << file.absoluteFilePath();
    }
    if (superJournals.isEmpty() || lockedByAnyConnection(databasePath))
        return 0;
    int removed = 0;
    for (const QString& path : superJournals) {
        if (superJournalInUse(path, database.absoluteFilePath()))
            continue;
        struct stat info
        {
        };
        const QByteArray name = QFile::encodeName(path);
        if (::lstat(name.constData(), &info) == 0 && S_ISREG(info.st_mode)
            && ::unlink(name.constData()) == 0)
            ++removed;
    }
    return removed;
}

qint64 DatabaseRepair::sizeUnits(qint64 bytes)
{
    // bytes / 10000 rounded to two decimals is bytes / 100 rounded to a whole
    // number of hundredths; ties go to the even neighbour.
    const bool negative = bytes < 0;
    const qint64 magnitude = negative ? -bytes : bytes;
    qint64 hundredths = magnitude / 100;
    const qint64 rest = magnitude % 100;
    if (rest > 50 || (rest == 50 && hundredths % 2 == 1))
        ++hundredths;
    const qint64 units = hundredths / 100;
    return negative ? -units : units;
}

QString DatabaseRepair::sizeText(qint64 units)
{
    return QString::number(units * 10) + QStringLiteral(" ك.ب");
}

QString DatabaseRepair::startObstacle(Database& connection)
{
    if (!connection.isOpen() || connection.inTransaction())
        return {};
    // The repair holds the file as a writer does: when this connection may
    // begin a write, so may the repair's own.
    try {
        connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
        connection.rollback();
        return {};
    } catch (const DbError& e) {
        return e.message();
    }
}

DatabaseRepair::Result DatabaseRepair::run()
{
    Result result;
    const QString work = workPath();
    auto fail = [&](const QString& reason) {
        removeLeftWorkFiles(m_path);
        result.ok = false;
        result.error = reason;
        return result;
    };

    QFileInfo original(m_path);
    if (!original.isFile())
        return fail(QStringLiteral("ملف قاعدة البيانات غير موجود"));
    result.bytesBefore = original.size();

    // A work file left by an earlier run goes first.
    removeLeftWorkFiles(m_path);
    if (QFileInfo::exists(work) || QFileInfo(work).isSymLink())
        return fail(QStringLiteral("يوجد في مجلد البيانات ما يمنع إنشاء الملف المؤقت %1")
                        .arg(common::isolatedPath(work)));

    // The source stays open, holding the write lock, until the new file has
    // taken its place: no other program's write can land in the old file
    // after the export has read it. Opening it first also tells a read-only
    // file or folder apart before anything is written.
    Database source;
    try {
        source.open(m_path, m_key);
    } catch (const DbError& e) {
        return fail(e.message());
    }

    // The connection may open files but not create them, and an attached file
    // inherits that; an empty file is a new database to the engine. The new
    // file gets the old one's owner, group and permissions before it holds
    // any data, so the repair never makes the data readable to more accounts
    // than before, nor takes it from the accounts that share it.
    struct stat originalStat
    {
    };
    if (::stat(QFile::encodeName(m_path).constData(), &originalStat) != 0)
        return fail(QStringLiteral("تعذر قراءة خصائص ملف قاعدة البيانات"));
    {
        const int fd = ::open(QFile::encodeName(work).constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0)
            return fail(QStringLiteral("تعذر إنشاء الملف المؤقت %1 في مجلد البيانات: %2")
                            .arg(common::isolatedPath(work), common::fileFailureReason(errno)));
        const bool moded = takeOwnersOf(fd, originalStat, QFileInfo(m_path).absolutePath());
        ::close(fd);
        if (!moded)
            return fail(
                QStringLiteral("تعذر ضبط صلاحيات الملف المؤقت %1").arg(common::isolatedPath(work)));
    }

    QHash<QString, qint64> before;
    try {
        source.exec(QStringLiteral("ATTACH DATABASE ? AS c KEY ?"), { work, m_key });
        // The copy is written in the current page size, whatever the old
        // file's: a repair also brings an older database up to date.
        source.exec(QStringLiteral("PRAGMA c.cipher_page_size = %1").arg(Database::pageSize));
        try {
            source.exec(QStringLiteral("BEGIN IMMEDIATE"));
            result.started = true;
            before = tableCounts(source);
            source.query(QStringLiteral("SELECT sqlcipher_export('c')"));
            source.commit();
        } catch (const DbError&) {
            // The export's error is the one to report; the connection closes
            // right after, which detaches the work file anyway.
            common::skipOnFailure([&] {
                if (source.inTransaction())
                    source.rollback();
                source.exec(QStringLiteral("DETACH DATABASE c"));
            });
            throw;
        }
        source.exec(QStringLiteral("DETACH DATABASE c"));
        source.exec(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (const DbError& e) {
        // The engine reports a page it cannot read during the export as the
        // export's own failure; the file is checked to tell that apart.
        const bool damaged = e.failure() == DbFailure::Damaged
            || (e.failure() == DbFailure::Other && !passesCheck(source));
        source.close();
        if (damaged)
            return fail(failureMessage(DbFailure::Damaged));
        if (e.failure() != DbFailure::Other)
            return fail(e.message());
        return fail(
            QStringLiteral("تعذر إنشاء نسخة مضغوطة من قاعدة البيانات: %1").arg(e.message()));
    }

    if (afterExport)
        afterExport(work);

    try {
        Database copy;
        copy.open(work, m_key);
        const auto check = copy.query(QStringLiteral("PRAGMA integrity_check"));
        if (check.rows.isEmpty() || check.rows.first().first().toString() != QLatin1String("ok"))
            return fail(QStringLiteral("النسخة المضغوطة من قاعدة البيانات غير سليمة"));
        if (tableCounts(copy) != before)
            return fail(QStringLiteral("النسخة المضغوطة من قاعدة البيانات ناقصة"));
    } catch (const DbError& e) {
        return fail(
            QStringLiteral("تعذر فتح النسخة المضغوطة من قاعدة البيانات: %1").arg(e.message()));
    }

    // The new file reaches the disk before it takes the old one's name; the
    // rename replaces the old file in one step, so either file is whole.
    if (!syncFile(work))
        return fail(QStringLiteral("تعذر حفظ النسخة المضغوطة من قاعدة البيانات"));
    if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(m_path).constData())
        != 0) {
        return fail(QStringLiteral("تعذر استبدال ملف قاعدة البيانات: %1")
                        .arg(common::fileFailureReason(errno)));
    }
    source.close();
    syncFile(original.absolutePath());

    result.bytesAfter = QFileInfo(m_path).size();
    result.ok = true;
    return result;
}

} // namespace db
