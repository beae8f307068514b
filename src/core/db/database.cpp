#include "core/db/database.h"
#include "core/common/barrier_words.h"
#include "core/common/bidi.h"

#include "core/db/arabic_collation.h"
#include "core/platform/office/run_folders.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

// Owners of the engine's handles for the checks that open their own: closed
// or finalized however the check ends.
struct ConnectionClose
{
    void operator()(sqlite3* handle) const { sqlite3_close(handle); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionClose>;
struct StatementFinalize
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using PreparedStatement = std::unique_ptr<sqlite3_stmt, StatementFinalize>;

// Nothing when the statement cannot be prepared.
PreparedStatement prepare(sqlite3* handle, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return {};
    }
    return PreparedStatement(statement);
}

// Arabic ordering of lists: classes, sections, subjects, names.
int arabicCompare(void* arg, int lenA, const void* a, int lenB, const void* b)
{
    return static_cast<const ArabicCollation*>(arg)->compare(
        QByteArrayView(static_cast<const char*>(a), lenA),
        QByteArrayView(static_cast<const char*>(b), lenB));
}

void destroyCollation(void* arg)
{
    delete static_cast<ArabicCollation*>(arg);
}

void bindAll(sqlite3_stmt* stmt, const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params.at(i);
        const int index = i + 1;
        if (v.isNull() || !v.isValid()) {
            sqlite3_bind_null(stmt, index);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
            sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            sqlite3_bind_int64(stmt, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(stmt, index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            sqlite3_bind_blob(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(stmt, index, text.constData(), text.size(), SQLITE_TRANSIENT);
            break;
        }
        }
    }
}

std::atomic<int> g_busyTimeoutMs { 5000 };

// The write bits of the file's mode (QFile::WriteUser says what this account
// may do, which is not a mark).
constexpr QFile::Permissions kAnyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;

// A file or folder marked read-only (no write permission for anyone) counts as
// read-only whoever runs the program, even for an account the system would
// let write: the user who marked it meant it to stay as it is.
bool markedReadOnly(const QFileInfo& info)
{
    return !info.isWritable() || !(info.permissions() & kAnyWrite);
}

// What the user is told of a database file (ReadOnly) or its folder
// (ReadOnlyFolder) that cannot be written: the real place, links followed.
// Where another account's rights keep this one out, it cannot allow itself
// to write there: whose it is and whom to ask, as for the data folder.
QString readOnlyMessage(DbFailure failure, const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString real = canonical.isEmpty() ? path : canonical;
    const auto barrier
        = common::barrierAt(QFile::encodeName(real).toStdString(), common::Barrier::Write);
    if (!barrier || barrier->ownersOwn())
        return failureMessage(failure) + QLatin1Char('\n') + common::isolatedPath(real);
    return QStringLiteral("لا يستطيع هذا الحساب (%1) الكتابة في %2، فلا يمكن حفظ أي تعديل فيها، ")
               .arg(common::isolated(QString::fromStdString(common::accountName(::geteuid()))),
                   failure == DbFailure::ReadOnly ? QStringLiteral("ملف قاعدة البيانات")
                                                  : QStringLiteral("مجلد قاعدة البيانات"))
        + common::barrierInWords(*barrier);
}

// The encryption makes a wrong key and a damaged first page look alike. An
// encrypted page is random to the eye: nearly every byte value occurs in it.
// A file that is not whole pages long, a plain unencrypted database, or a
// first page of few byte values (zeros or garbage written over the file) is
// damaged whatever the key; otherwise the key is the likely cause.
DbFailure notADatabase(const QString& path)
{
    constexpr qint64 kPageSize = 1024;
    constexpr int kFewestByteValues = 128; // an encrypted page holds about 250
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DbFailure::CannotOpen;
    const qint64 size = file.size();
    const QByteArray firstPage = file.read(kPageSize);
    if (size < kPageSize || size % kPageSize != 0 || firstPage.startsWith("SQLite format 3"))
        return DbFailure::Damaged;
    std::array<bool, 256> seen {};
    int values = 0;
    for (const char byte : firstPage) {
        bool& slot = seen[static_cast<unsigned char>(byte)];
        values += slot ? 0 : 1;
        slot = true;
    }
    return values < kFewestByteValues ? DbFailure::Damaged : DbFailure::WrongKey;
}

// Whether `key` opens the third page of the file in pages of `bytesPerPage`,
// when the first would not open. The engine authenticates every page against
// the key made from the passphrase and the file's salt (its first 16 bytes),
// and reads the first page before any other, so a damaged first page and a
// wrong key fail alike there. The page is read through a database of its own
// kept in a private folder: made with the key and the file's salt (the
// engine takes the salt from the file it is given when the key is set; the
// file is emptied before its first read, so a new database is made with that
// salt), holding a value that spills into its third page. The file's third
// page takes that page's place and the value is read back: a page that fails
// authentication reads as zeros, one the key opens as what the file holds.
bool keyOpensThirdPage(const QString& path, const QByteArray& key, int bytesPerPage)
{
    constexpr qint64 kSaltBytes = 16;
    constexpr int kPage = 3;
    QByteArray salt;
    QByteArray page;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() < kPage * bytesPerPage)
            return false;
        salt = file.read(kSaltBytes);
        if (!file.seek(qint64(kPage - 1) * bytesPerPage))
            return false;
        page = file.read(bytesPerPage);
    }
    if (salt.size() != kSaltBytes || page.size() != bytesPerPage)
        return false;
    const QTemporaryDir folder(platform::office::runFolderPattern(QStringLiteral("keycheck")));
    if (!folder.isValid())
        return false;
    const QString probePath = folder.filePath(QStringLiteral("probe.db"));
    const QByteArray pageSize
        = "PRAGMA cipher_page_size = " + QByteArray::number(bytesPerPage) + ';';
    const QByteArray spill = QByteArray::number(bytesPerPage);
    const QByteArray create = "CREATE TABLE t(x); INSERT INTO t VALUES (zeroblob(" + spill + "));";
    const QByteArray read = "SELECT x != zeroblob(" + spill + ") FROM t;";
    // The probe's connection and statement are closed however the check ends.
    auto keyed = [&] {
        sqlite3* handle = nullptr;
        const int opened = sqlite3_open_v2(QFile::encodeName(probePath).constData(), &handle,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        Connection probe(handle);
        if (opened != SQLITE_OK)
            return Connection();
        sqlite3_key(probe.get(), key.constData(), int(key.size()));
        if (sqlite3_exec(probe.get(), pageSize.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return Connection();
        return probe;
    };
    {
        QFile file(probePath);
        if (!file.open(QIODevice::WriteOnly) || file.write(salt) != kSaltBytes)
            return false;
    }
    // A value of one page: its first part in the table's page (the second),
    // the rest in one page after it (the third).
    {
        const Connection probe = keyed();
        if (!probe || !QFile::resize(probePath, 0)
            || sqlite3_exec(probe.get(), create.constData(), nullptr, nullptr, nullptr)
                != SQLITE_OK)
            return false;
    }
    {
        // The probe must have kept the file's salt and be three pages long.
        QFile file(probePath);
        if (!file.open(QIODevice::ReadWrite) || file.size() != kPage * bytesPerPage
            || file.read(kSaltBytes) != salt || !file.seek(qint64(kPage - 1) * bytesPerPage)
            || file.write(page) != bytesPerPage)
            return false;
    }
    const Connection probe = keyed();
    if (!probe)
        return false;
    const PreparedStatement statement = prepare(probe.get(), read.constData());
    return statement && sqlite3_step(statement.get()) == SQLITE_ROW
        && sqlite3_column_int(statement.get(), 0) == 1;
}

// Settings of the engine as a whole, made once before its first connection:
// it keeps no count of the memory it uses, which would take a lock on every
// allocation.
void configureEngine()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

DbError engineError(sqlite3* handle, int code, const QString& path)
{
    const int extended = handle ? sqlite3_extended_errcode(handle) : code;
    DbFailure failure = DbFailure::Other;
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        failure = DbFailure::Busy;
        break;
    case SQLITE_CORRUPT:
        failure = DbFailure::Damaged;
        break;
    case SQLITE_NOTADB:
        failure = notADatabase(path);
        break;
    case SQLITE_READONLY:
        failure = extended == SQLITE_READONLY_DBMOVED ? DbFailure::Replaced : DbFailure::ReadOnly;
        break;
    case SQLITE_FULL:
        failure = DbFailure::DiskFull;
        break;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
        failure = DbFailure::CannotOpen;
        break;
    default:
        break;
    }
    // Other failures are faults of the program's own statements or rows the
    // database refuses; the engine's words for them are English and stay out
    // of the message.
    return DbError(failureMessage(failure), failure);
}

} // namespace

bool mayPass(DbFailure failure)
{
    switch (failure) {
    case DbFailure::Busy:
    case DbFailure::ReadOnly:
    case DbFailure::ReadOnlyFolder:
    case DbFailure::DiskFull:
    case DbFailure::CannotOpen:
        return true;
    default:
        return false;
    }
}

QString failureMessage(DbFailure failure)
{
    switch (failure) {
    case DbFailure::Missing:
        return QStringLiteral("ملف قاعدة البيانات غير موجود.");
    case DbFailure::Busy:
        return QStringLiteral("قاعدة البيانات مشغولة الآن ببرنامج آخر يكتب فيها.\n"
                              "انتظر قليلاً ثم أعد المحاولة.");
    case DbFailure::Damaged:
        return QStringLiteral("ملف قاعدة البيانات تالف ولا يمكن قراءته.\n"
                              "استرجع نسخة احتياطية سليمة من الملف.");
    case DbFailure::ReadOnly:
        return QStringLiteral("ملف قاعدة البيانات للقراءة فقط، فلا يمكن حفظ أي تعديل فيه.\n"
                              "اسمح بالكتابة في الملف ثم أعد المحاولة.");
    case DbFailure::ReadOnlyFolder:
        return QStringLiteral("مجلد قاعدة البيانات للقراءة فقط، فلا يمكن حفظ أي تعديل فيها.\n"
                              "اسمح بالكتابة في المجلد ثم أعد المحاولة.");
    case DbFailure::DiskFull:
        return QStringLiteral("لا توجد مساحة كافية على القرص لحفظ البيانات.\n"
                              "أفرغ بعض المساحة ثم أعد المحاولة.");
    case DbFailure::CannotOpen:
        return QStringLiteral(
            "تعذر الوصول إلى ملف قاعدة البيانات لفتحه أو القراءة منه أو الكتابة فيه.\n"
            "تأكد من صلاحياتك على الملف ومجلده ثم أعد المحاولة.");
    case DbFailure::WrongKey:
        return QStringLiteral("كلمة مرور قاعدة البيانات غير صحيحة، فلا يمكن فتح الملف.\n"
                              "تأكد من كلمة مرور قاعدة البيانات في إعدادات البرنامج.");
    case DbFailure::Replaced:
        return QStringLiteral(
            "استُبدل ملف قاعدة البيانات أو نُقل أثناء عمل البرنامج، فلم يُحفظ التعديل.\n"
            "أغلق البرنامج ثم افتحه من جديد.");
    case DbFailure::Incomplete:
    case DbFailure::Other:
        break;
    }
    return QStringLiteral("تعذر تنفيذ العملية على قاعدة البيانات");
}

int Database::busyTimeoutMs()
{
    return g_busyTimeoutMs;
}

void Database::setBusyTimeoutMs(int ms)
{
    g_busyTimeoutMs = ms;
}

Database::~Database()
{
    close();
}

void Database::fail(int code) const
{
    throw error(code);
}

DbError Database::error(int code) const
{
    return engineError(m_db, code, m_path);
}

void Database::open(const QString& path, const QString& key, Opening opening)
{
    close();
    const bool create = opening == Opening::CreatingIfMissing;
    const QFileInfo file(path);
    if (!create && !file.isFile())
        throw DbError(
            failureMessage(DbFailure::Missing) + QLatin1Char('\n') + common::isolatedPath(path),
            DbFailure::Missing);
    configureEngine();
    // Each connection is used by one thread at a time (the import's other
    // threads never touch it), so the engine need not lock it on every call.
    const int flags
        = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    sqlite3* handle = nullptr;
    // The file the engine opens is the one named both before and after it
    // opens it.
    struct stat before, after;
    const bool seenBefore = ::stat(QFile::encodeName(path).constData(), &before) == 0;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &handle, flags, nullptr);
    if (opened != SQLITE_OK) {
        const DbError error = engineError(handle, opened, path);
        sqlite3_close(handle);
        throw error;
    }
    m_db = handle;
    m_path = path;
    m_device = 0;
    m_inode = 0;
    if (seenBefore && ::stat(QFile::encodeName(path).constData(), &after) == 0
        && before.st_dev == after.st_dev && before.st_ino == after.st_ino) {
        m_device = after.st_dev;
        m_inode = after.st_ino;
    }
    const QByteArray keyBytes = key.toUtf8();
    sqlite3_key(m_db, keyBytes.constData(), keyBytes.size());
    // The wait comes before the first read: that read checks the key, and a
    // file another program is writing must not pass for a wrong key.
    sqlite3_busy_timeout(m_db, busyTimeoutMs());
    // The page size is not readable before the key opens the file: a file
    // whose length allows the new size is tried in it first, then in the
    // old one. A bulk import costs one encryption per page written, so the
    // larger pages make it several times cheaper.
    const qint64 existingBytes = file.exists() ? file.size() : 0;
    const bool wholePages = existingBytes % pageSize == 0;
    int checked = checkKey(wholePages ? pageSize : oldPageSize);
    if (checked == SQLITE_NOTADB && existingBytes > 0) {
        checked = checkKey(wholePages ? oldPageSize : pageSize);
        // The key opens the file in the new size, which its length does not
        // fit: a database that lost its end, not a wrong key.
        if (checked == SQLITE_OK && !wholePages)
            checked = SQLITE_CORRUPT;
    }
    if (checked != SQLITE_OK) {
        DbError error = engineError(m_db, checked, path);
        close();
        // A file the key opens beyond its first page is damaged there: the
        // school needs its backup, not another key.
        if (error.failure() == DbFailure::WrongKey
            && (keyOpensThirdPage(path, keyBytes, wholePages ? pageSize : oldPageSize)
                || (wholePages && keyOpensThirdPage(path, keyBytes, oldPageSize))))
            error = DbError(failureMessage(DbFailure::Damaged), DbFailure::Damaged);
        throw error;
    }
    // Told now rather than at the first save. Writing needs the folder too:
    // the engine keeps its journal beside the file.
    const QFileInfo folder(file.absolutePath());
    DbFailure readOnly = DbFailure::Other;
    if (sqlite3_db_readonly(m_db, "main") == 1 || (file.exists() && markedReadOnly(file)))
        readOnly = DbFailure::ReadOnly;
    else if (markedReadOnly(folder))
        readOnly = DbFailure::ReadOnlyFolder;
    if (readOnly != DbFailure::Other) {
        close();
        throw DbError(
            readOnlyMessage(readOnly, readOnly == DbFailure::ReadOnly ? path : folder.filePath()),
            readOnly);
    }
    auto collation = std::make_unique<ArabicCollation>();
    if (collation->isValid()
        && sqlite3_create_collation_v2(
               m_db, "ar", SQLITE_UTF8, collation.get(), arabicCompare, destroyCollation)
            == SQLITE_OK)
        collation.release();
    // The default cache (2 MiB) holds less than a large school's results, and
    // every page read again from the file is decrypted again: with room for
    // the whole file, each analysis after the first reads from memory.
    sqlite3_exec(m_db, "PRAGMA cache_size = -65536;", nullptr, nullptr, nullptr);
}

int Database::checkKey(int bytesPerPage)
{
    const QByteArray pragma = "PRAGMA cipher_page_size = " + QByteArray::number(bytesPerPage) + ';';
    sqlite3_exec(m_db, pragma.constData(), nullptr, nullptr, nullptr);
    return sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
}

int Database::filePageSize() const
{
    if (!m_db)
        return 0;
    const PreparedStatement statement = prepare(m_db, "PRAGMA cipher_page_size;");
    return statement && sqlite3_step(statement.get()) == SQLITE_ROW
        ? sqlite3_column_int(statement.get(), 0)
        : 0;
}

bool Database::isFileAt(const QString& path) const
{
    struct stat info;
    return m_db && m_inode != 0 && ::stat(QFile::encodeName(path).constData(), &info) == 0
        && info.st_dev == m_device && info.st_ino == m_inode;
}

void Database::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

QueryResult Database::query(const QString& sql, const QVariantList& params)
{
    Statement statement(*this, sql);
    statement.bind(params);
    QueryResult result;
    const int cols = statement.columnCount();
    for (int c = 0; c < cols; ++c)
        result.columns << statement.columnName(c);
    while (statement.next()) {
        QVector<QVariant> row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row << statement.value(c);
        result.rows << std::move(row);
    }
    return result;
}

int Database::exec(const QString& sql, const QVariantList& params)
{
    query(sql, params);
    return sqlite3_changes(m_db);
}

qint64 Database::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

void Database::begin()
{
    exec(QStringLiteral("BEGIN"));
}
void Database::beginWriting()
{
    exec(QStringLiteral("BEGIN IMMEDIATE"));
}
void Database::commit()
{
    exec(QStringLiteral("COMMIT"));
}
void Database::rollback()
{
    exec(QStringLiteral("ROLLBACK"));
}
bool Database::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

bool Database::hasTable(const QString& table)
{
    return !query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? "
                                 "COLLATE NOCASE"),
        { table })
                .rows.isEmpty();
}

} // namespace db

namespace db {

Statement::Statement(Database& database, const QString& sql)
    : m_database(database)
{
    if (!database.m_db)
        throw DbError(QStringLiteral("قاعدة البيانات غير مفتوحة"));
    const QByteArray text = sql.toUtf8();
    const int prepared
        = sqlite3_prepare_v2(database.m_db, text.constData(), text.size(), &m_stmt, nullptr);
    if (prepared != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        database.fail(prepared);
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::bind(const QVariantList& params)
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    bindAll(m_stmt, params);
}

bool Statement::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_database.fail(rc);
}

int Statement::run(const QVariantList& params)
{
    bind(params);
    while (next()) { }
    return sqlite3_changes(m_database.m_db);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int col) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, col));
}

bool Statement::isNull(int col) const
{
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

QString Statement::text(int col) const
{
    return isNull(col) ? QString() : QString::fromUtf8(utf8(col));
}

QByteArrayView Statement::utf8(int col) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    return QByteArrayView(text, text ? sqlite3_column_bytes(m_stmt, col) : 0);
}

qint64 Statement::integer(int col) const
{
    return sqlite3_column_int64(m_stmt, col);
}

QVariant Statement::value(int col) const
{
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_stmt, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, col));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, col)),
            sqlite3_column_bytes(m_stmt, col)));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QVariant(QString::fromUtf8(utf8(col)));
    }
}

} // namespace db
