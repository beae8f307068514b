#pragma once
// Another connection to a database file that takes the write lock at once and
// holds it for a while on its own thread, as another program writing to the
// file would.

#include "core/app/config.h"
#include "core/db/database.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace testing {

class LockHolder
{
public:
    LockHolder(const QString& path, int holdMs)
    {
        m_thread = std::thread([this, path, holdMs] {
            db::Database database;
            try {
                database.open(path, app::databaseKey());
                database.exec("BEGIN EXCLUSIVE");
            } catch (const db::DbError&) {
                m_ready = true;
                return;
            }
            m_locked = true;
            m_ready = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            database.rollback();
        });
        while (!m_ready)
            std::this_thread::yield();
    }
    ~LockHolder() { m_thread.join(); }
    bool locked() const { return m_locked; }

private:
    std::thread m_thread;
    std::atomic<bool> m_ready { false };
    std::atomic<bool> m_locked { false };
};

} // namespace testing
