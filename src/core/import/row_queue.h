#pragma once

// Rows handed from one thread of an import to the next (reading the sheet,
// making the texts to store, storing them), so that unpacking and parsing
// the document runs beside the writing instead of before it. A queue holds
// a few batches at most: a side that runs ahead waits, and memory stays that
// of those batches.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace imports {

// Rows one after the other, each a fixed number of UTF-8 texts, kept in one
// buffer: a batch costs a few allocations, not one for each text.
class RowBatch
{
public:
    void reserve(std::size_t bytes, std::size_t texts)
    {
        m_bytes.reserve(bytes);
        m_ends.reserve(texts);
    }
    void add(std::string_view text)
    {
        m_bytes.append(text);
        m_ends.push_back(m_bytes.size());
    }
    // Adds the parts as one text, `separator` between each two.
    void addJoined(std::initializer_list<std::string_view> parts, char separator)
    {
        bool first = true;
        for (const std::string_view part : parts) {
            if (!first)
                m_bytes.push_back(separator);
            first = false;
            m_bytes.append(part);
        }
        m_ends.push_back(m_bytes.size());
    }
    std::size_t textCount() const { return m_ends.size(); }
    std::size_t byteCount() const { return m_bytes.size(); }
    std::string_view text(std::size_t index) const
    {
        const std::size_t start = index == 0 ? 0 : m_ends[index - 1];
        return std::string_view(m_bytes).substr(start, m_ends[index] - start);
    }

private:
    std::string m_bytes;
    std::vector<std::size_t> m_ends;
};

template <typename Rows> class BatchQueue
{
public:
    explicit BatchQueue(std::size_t capacity)
        : m_capacity(capacity < 1 ? 1 : capacity)
    {
    }

    // Giving side. push() waits while the queue is full; it returns false,
    // dropping the batch, once the taking side has stopped.
    bool push(Rows&& batch)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || m_batches.size() < m_capacity; });
        if (m_stopped)
            return false;
        m_batches.push_back(std::move(batch));
        lock.unlock();
        m_changed.notify_all();
        return true;
    }

    // No batch follows; `failure` (if any) is what ended the giving side.
    void finish(std::exception_ptr failure = nullptr)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
            m_failure = std::move(failure);
        }
        m_changed.notify_all();
    }

    // Taking side.
    enum class Taken
    {
        Batch, // `batch` holds the next rows
        Nothing, // none came within the wait
        Finished, // every batch was taken and the giving side has ended, or
                  // the queue was stopped
    };
    Taken take(Rows& batch, std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(
            lock, wait, [&] { return m_finished || m_stopped || !m_batches.empty(); });
        if (m_batches.empty())
            return m_finished || m_stopped ? Taken::Finished : Taken::Nothing;
        batch = std::move(m_batches.front());
        m_batches.pop_front();
        lock.unlock();
        m_changed.notify_all();
        return Taken::Batch;
    }

    // The taking side gives up: the giving side's next push() fails.
    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
            m_batches.clear();
        }
        m_changed.notify_all();
    }

    std::exception_ptr failure() const
    {
        const std::lock_guard lock(m_mutex);
        return m_failure;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Rows> m_batches;
    std::size_t m_capacity;
    bool m_finished = false;
    bool m_stopped = false;
    std::exception_ptr m_failure;
};

using RowQueue = BatchQueue<RowBatch>;

} // namespace imports
