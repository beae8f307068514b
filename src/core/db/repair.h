#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

namespace db {

class Database;

// Compacts the encrypted database file in place, never putting it at risk:
// the data are exported into a new file under the same key, the new file is
// checked (it opens with the key, passes the integrity check and holds as
// many rows in every table), and only then replaces the old one by an atomic
// rename. Any failure leaves the old file as it was and removes the work file.
// The caller closes every connection to the file first.
class DatabaseRepair
{
public:
    DatabaseRepair(QString databasePath, QString key);

    struct Result
    {
        bool ok = false;
        // Whether the compaction began: the file was opened and held against
        // other programs' writes. A repair that did not start changed nothing.
        bool started = false;
        QString error; // for the user, when !ok
        qint64 bytesBefore = 0;
        qint64 bytesAfter = 0;
    };

    Result run();

    // Why a repair could not start now on the file `connection` has open
    // (another program holding it past the wait, a read-only file), or empty
    // text when nothing stands in its way. Asked before the session closes,
    // so that a repair that cannot start leaves the program as it was.
    static QString startObstacle(Database& connection);

    // The work file beside the database.
    QString workPath() const;
    static QString workPathOf(const QString& databasePath);
    // Removes the work file of the database and its journal when a repair
    // that was cut off (the program killed, a power cut) left them: only
    // files of their own, never a link or a folder of that name. Call it
    // only while no repair of the file can be running.
    static void removeLeftWorkFiles(const QString& databasePath);
    // Removes the database engine's super-journals of the database
    // ("vardelio.db-mj…") that a repair cut off as it committed its export
    // left behind. The engine writes one beside the database while a
    // transaction over the database and the work file commits, listing the
    // journals of both, and removes it once the commit is done or rolled
    // back. One is removed here only when it is provably stale: no
    // connection holds a lock on the database, and no journal it lists (nor
    // the database's own) still names it. A journal that names it is rolled
    // back when the database is next opened, and the engine then removes the
    // super-journal itself; removing it first would make the engine take the
    // half-written commit for a finished one. Call it while no repair of the
    // file can be running, after removeLeftWorkFiles() and once the database
    // has opened (the engine rolls such a journal back as it opens the file).
    // Returns how many were removed.
    static int removeStaleSuperJournals(const QString& databasePath);

    // Test hook: runs after the export, before the new file is checked.
    std::function<void(const QString& workPath)> afterExport;

    // A size in the units the window shows: tens of kilobytes, from the
    // length rounded to two decimals of 10,000 bytes (ties to even) with the
    // fraction then dropped.
    static qint64 sizeUnits(qint64 bytes);
    // "<units × 10> ك.ب"
    static QString sizeText(qint64 units);

private:
    QString m_path;
    QString m_key;
};

} // namespace db
