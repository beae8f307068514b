#include "core/import/people_import.h"

#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/import/prepared_insert.h"
#include "core/import/row_queue.h"
#include "core/platform/sheet/workbook.h"

#include <QScopeGuard>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

using platform::sheet::Workbook;

namespace imports {

namespace {

// Checks everything that can be checked before the table is emptied:
// the sheet exists, the first row is a row, the column letters are
// columns. Returns the column numbers in the order of the letters.
QList<int> checkedColumns(
    const Workbook& workbook, SheetPlace place, const QStringList& columnLetters)
{
    if (place.sheetNumber < 1 || place.sheetNumber > workbook.sheetCount())
        throw ImportError(QStringLiteral("لا توجد في المستند ورقة بالرقم المحدد، عدد أوراق "
                                         "المستند : %1")
                              .arg(workbook.sheetCount()));
    if (place.firstRow < 1 || place.firstRow > Workbook::maxRows)
        throw ImportError(QStringLiteral("يرجى إدخال رقم الصف الذي يبدأ منه الجلب بشكل صحيح"));
    QList<int> columns;
    for (const QString& letter : columnLetters) {
        int row = 0, column = 0;
        if (!Workbook::parseAddress(letter + QString::number(place.firstRow), row, column))
            throw ImportError(kWrongCode);
        columns << column;
    }
    return columns;
}

// A set of byte strings (the match keys of the identity numbers stored): an
// open-addressing table over copies of the keys kept one after the other in
// blocks that never move. A million keys cost one allocation per block and
// per growth, not one per key.
class KeySet
{
public:
    // Adds the key unless the set holds it; returns whether it was added.
    bool add(std::string_view key)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        const std::size_t hash = std::hash<std::string_view>()(key);
        for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
            Slot& slot = m_slots[i];
            if (!slot.used) {
                slot = { hash, stored(key), true };
                ++m_count;
                return true;
            }
            if (slot.hash == hash && slot.key == key)
                return false;
        }
    }

private:
    struct Slot
    {
        std::size_t hash = 0;
        std::string_view key;
        bool used = false;
    };
    static constexpr std::size_t blockBytes = 1 << 20;

    std::size_t mask() const { return m_slots.size() - 1; }

    void place(const Slot& slot)
    {
        std::size_t i = slot.hash & mask();
        while (m_slots[i].used)
            i = (i + 1) & mask();
        m_slots[i] = slot;
    }

    void grow()
    {
        std::vector<Slot> old(std::max<std::size_t>(1024, m_slots.size() * 2));
        old.swap(m_slots);
        for (const Slot& slot : old)
            if (slot.used)
                place(slot);
    }

    std::string_view stored(std::string_view key)
    {
        if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < key.size()) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(std::max(blockBytes, key.size()));
        }
        std::string& block = m_blocks.back();
        const std::size_t start = block.size();
        block.append(key);
        return std::string_view(block).substr(start, key.size());
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
    std::deque<std::string> m_blocks;
};

constexpr std::size_t kRowsPerBatch = 1024;
constexpr std::size_t kBatchesAhead = 8;
// Rows added by one statement: the engine takes at most 999 parameters, and
// a student's row binds 21.
constexpr int kRowsPerRun = 32;
constexpr std::chrono::milliseconds kProgressWait { 100 };

// An import empties its table in its transaction; the import window's
// clearing does the same on its own.
QString deleteStudentsSql()
{
    return QStringLiteral("DELETE FROM student");
}
QString deleteTeachersSql()
{
    return QStringLiteral("DELETE FROM teacher");
}

// The statements that empty a table before its rows are added, and those
// run once they are in (also when an unexpected failure keeps the rows
// stored so far).
struct TableRefill
{
    QStringList before;
    QStringList after;
};

// Empties the table and adds the rows the sheet holds. A second thread reads
// the sheet row by row and hands the rows over in small batches, already
// made into the UTF-8 texts the insert binds (`makeRow` appends `width`
// texts for a row); this thread stores them (`storeRow` gets a row's texts)
// and tells `progress` how far the reading has come. Memory stays that of a
// few batches whatever the sheet's size. A document that turns out damaged
// or too large part way leaves the table as it was.
template <typename MakeRow, typename StoreRow, typename StoresAlone>
int replaceRows(db::Database& database, const Workbook& workbook, SheetPlace place,
    const QList<int>& columns, const TableRefill& refill, const QString& insertSql,
    const QVariantList& fixed, std::size_t width, int boundTexts, const common::Progress& progress,
    MakeRow&& makeRow, StoreRow&& storeRow, StoresAlone&& storesAlone)
{
    int added = 0;
    database.begin();
    const auto finish = [&] {
        for (const QString& sql : refill.after)
            database.exec(sql);
    };
    try {
        for (const QString& sql : refill.before)
            database.exec(sql);
        PreparedInsert insert(database, insertSql);
        insert.bindFixed(fixed);
        PreparedInsert runInsert(database, insertSql, kRowsPerRun);
        runInsert.bindFixed(fixed);
        // The cells' texts as read, a fixed number for each row.
        BatchQueue<RowBatch> cellQueue(kBatchesAhead);
        RowQueue queue(kBatchesAhead);
        const std::size_t cellsPerRow = std::size_t(columns.size());
        // done and total of the reading, packed so that they change together.
        std::atomic<quint64> readProgress { 0 };
        std::thread reader([&] {
            std::exception_ptr failure;
            try {
                RowBatch batch;
                bool stopped = false;
                workbook.readRowTexts(
                    place.sheetNumber, columns, place.firstRow,
                    [&](int, std::span<const std::string_view> texts) {
                        // The first empty identity cell ends the import.
                        if (texts[0].empty())
                            return false;
                        for (const std::string_view text : texts)
                            batch.add(text);
                        if (batch.textCount() >= kRowsPerBatch * cellsPerRow) {
                            stopped = !cellQueue.push(std::move(batch));
                            batch = RowBatch();
                        }
                        return !stopped;
                    },
                    [&](int done, int total) {
                        readProgress = (quint64(quint32(total)) << 32) | quint32(done);
                    });
                if (!stopped && batch.textCount() > 0)
                    cellQueue.push(std::move(batch));
            } catch (...) {
                failure = std::current_exception();
            }
            cellQueue.finish(failure);
        });
        // Makes the texts to store on a thread of its own, so that neither
        // the parsing nor the storing waits for it.
        std::thread maker([&] {
            std::exception_ptr failure;
            try {
                RowBatch cells;
                std::vector<std::string_view> row(cellsPerRow);
                for (;;) {
                    const auto taken = cellQueue.take(cells, std::chrono::hours(1));
                    if (taken == RowQueue::Taken::Finished) {
                        failure = cellQueue.failure();
                        break;
                    }
                    if (taken != RowQueue::Taken::Batch)
                        continue;
                    RowBatch batch;
                    batch.reserve(cells.byteCount() * 2, cells.textCount() * 2);
                    for (std::size_t first = 0; first + cellsPerRow <= cells.textCount();
                         first += cellsPerRow) {
                        for (std::size_t i = 0; i < cellsPerRow; ++i)
                            row[i] = cells.text(first + i);
                        makeRow(row.data(), batch);
                    }
                    if (!queue.push(std::move(batch)))
                        break;
                }
            } catch (...) {
                failure = std::current_exception();
            }
            // However it ends, the reader stops: its next push fails.
            cellQueue.stop();
            queue.finish(failure);
        });
        // However this thread leaves, both others stop and are waited for.
        const auto joinThreads = qScopeGuard([&] {
            queue.stop();
            cellQueue.stop();
            maker.join();
            reader.join();
        });

        // Rows go in runs of kRowsPerRun through one statement, which costs
        // the engine less than one statement for each. A row the caller
        // wants stored alone, the rows of a run cut short by one, and those of
        // a run the database refused go one by one through storeRow.
        std::vector<std::string_view> views(std::size_t(kRowsPerRun) * width);
        std::vector<const std::string_view*> run;
        run.reserve(std::size_t(kRowsPerRun));
        const auto storeRun = [&] {
            if (run.size() == std::size_t(kRowsPerRun)) {
                try {
                    runInsert.runTexts(run.data(), boundTexts);
                    added += kRowsPerRun;
                    run.clear();
                    return;
                } catch (const db::DbError&) {
                    // The statement added none of its rows.
                }
            }
            for (const std::string_view* row : run) {
                if (storeRow(insert, row))
                    ++added;
            }
            run.clear();
        };
        quint64 told = 0;
        RowBatch batch;
        for (;;) {
            const auto taken = queue.take(batch, kProgressWait);
            const quint64 now = readProgress;
            if (progress && now != told) {
                told = now;
                progress(int(now & 0xFFFFFFFFu), int(now >> 32));
            }
            if (taken == RowQueue::Taken::Finished)
                break;
            for (std::size_t first = 0; first + width <= batch.textCount(); first += width) {
                std::string_view* row = views.data() + run.size() * width;
                for (std::size_t i = 0; i < width; ++i)
                    row[i] = batch.text(first + i);
                if (storesAlone(row)) {
                    storeRun();
                    if (storeRow(insert, row))
                        ++added;
                    continue;
                }
                run.push_back(row);
                if (run.size() == std::size_t(kRowsPerRun))
                    storeRun();
            }
            // The views point into this batch.
            storeRun();
            batch = RowBatch();
        }
        if (const auto failure = queue.failure())
            std::rethrow_exception(failure);
    } catch (const platform::sheet::SheetError&) {
        database.rollback();
        throw;
    } catch (...) {
        // What was stored is kept whole, its index included; if the index
        // cannot be built the whole import goes back.
        common::skipOnFailure([&] {
            try {
                finish();
            } catch (...) {
                database.rollback();
                throw;
            }
            database.commit();
        });
        throw;
    }
    try {
        finish();
    } catch (...) {
        common::skipOnFailure([&] { database.rollback(); });
        throw;
    }
    database.commit();
    return added;
}

// Adds one row; a row the database refuses is skipped.
bool tryInsert(PreparedInsert& insert, const std::string_view* texts, int count)
{
    try {
        insert.runTexts(texts, count);
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

// The full name as the program stores it: the four parts with one blank
// between each two, also where a part is empty.
void addFullName(const std::string_view* parts, RowBatch& batch)
{
    batch.addJoined({ parts[0], parts[1], parts[2], parts[3] }, ' ');
}

} // namespace

int importStudents(db::Database& database, const Workbook& workbook, SheetPlace place,
    const StudentColumns& c, const common::Progress& progress)
{
    const QList<int> columns = checkedColumns(workbook, place,
        { c.idNom, c.nam1, c.nam2, c.nam3, c.nam4, c.nationality, c.sClass, c.sSection });
    const QString insertSql = QStringLiteral(
        "INSERT INTO student (id_nom, nam, nam1, nam2, nam3, nam4, s_class, s_section, "
        "nationality, order_class, Order_Section, count_daeef, count_makpol, count_jaeed, "
        "count_jaeedjedan, count_momtaz, manteka, madena, id_dat, id_from, dat_melad) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString empty = QLatin1String("");
    // The cells' texts in the order of the insert's first parameters, then
    // the identity number's match key and whether an earlier row had that
    // number ("1") or not (""). Both are made on the thread that makes the
    // texts, which has time to spare, and the key set lives on it.
    constexpr std::size_t width = 11;
    KeySet seen;
    std::string key;
    const auto makeRow = [&seen, &key](const std::string_view* cells, RowBatch& batch) {
        batch.add(cells[0]);
        addFullName(cells + 1, batch);
        for (int i : { 1, 2, 3, 4, 6, 7, 5 })
            batch.add(cells[i]);
        matchKey(cells[0], key);
        batch.add(key);
        batch.add(seen.add(key) ? std::string_view() : std::string_view("1"));
    };
    // The numbers whose every row so far was refused by the database.
    std::unordered_set<std::string> refused;
    const TableRefill refill {
        { QStringLiteral("DROP INDEX IF EXISTS %1").arg(db::schema::studentIndexName()),
            deleteStudentsSql() },
        { db::schema::createStudentIndexSql() },
    };
    return replaceRows(
        database, workbook, place, columns, refill, insertSql,
        { 0, 0, empty, empty, empty, empty, empty, empty, empty, empty, empty, empty }, width,
        int(width - 2), progress, makeRow,
        [&](PreparedInsert& insert, const std::string_view* row) {
            // The first stored row with a number wins; a row the database
            // refused stored nothing, so a later row with its number may.
            const std::string_view key = row[width - 2];
            const bool repeated = !row[width - 1].empty();
            const auto earlierRefused = repeated ? refused.find(std::string(key)) : refused.end();
            if (repeated && earlierRefused == refused.end())
                return false;
            if (!tryInsert(insert, row, int(width - 2))) {
                if (!repeated)
                    refused.insert(std::string(key));
                return false;
            }
            if (repeated)
                refused.erase(earlierRefused);
            return true;
        },
        // A row whose number came before waits on what became of that row.
        [](const std::string_view* row) { return !row[width - 1].empty(); });
}

int importTeachers(db::Database& database, const Workbook& workbook, SheetPlace place,
    const TeacherColumns& c, const common::Progress& progress)
{
    const QList<int> columns
        = checkedColumns(workbook, place, { c.idNom, c.nam1, c.nam2, c.nam3, c.nam4 });
    return replaceRows(
        database, workbook, place, columns, { { deleteTeachersSql() }, {} },
        QStringLiteral("INSERT INTO teacher (id_nom, nam) VALUES (?, ?)"), {}, 2, 2, progress,
        [](const std::string_view* cells, RowBatch& batch) {
            batch.add(cells[0]);
            addFullName(cells + 1, batch);
        },
        [](PreparedInsert& insert, const std::string_view* row) {
            return tryInsert(insert, row, 2);
        },
        [](const std::string_view*) { return false; });
}

void deleteAllStudents(db::Database& database)
{
    database.exec(deleteStudentsSql());
}

void deleteAllTeachers(db::Database& database)
{
    database.exec(deleteTeachersSql());
}

} // namespace imports
