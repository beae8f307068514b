#pragma once

// Rows handed from the thread that reads a sheet to the thread that stores
// them, so that unpacking and parsing the document runs beside the writing
// instead of before it. The queue holds a few batches at most: a reader that
// runs ahead waits, and memory stays that of those batches.

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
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
    void add(const QByteArray& text)
    {
        m_bytes.append(text.constData(), std::size_t(text.size()));
        m_ends.push_back(m_bytes.size());
    }
    std::size_t textCount() const { return m_ends.size(); }
    std::string_view text(std::size_t index) const
    {
        const std::size_t start = index == 0 ? 0 : m_ends[index - 1];
        return std::string_view(m_bytes).substr(start, m_ends[index] - start);
    }

private:
    std::string m_bytes;
    std::vector<std::size_t> m_ends;
};

class RowQueue
{
public:
    explicit RowQueue(std::size_t capacity);

    // Reading side. push() waits while the queue is full; it returns false,
    // dropping the batch, once the storing side has stopped.
    bool push(RowBatch&& batch);
    // No batch follows; `failure` (if any) is what ended the reading.
    void finish(std::exception_ptr failure = nullptr);

    // Storing side.
    enum class Taken
    {
        Batch, // `batch` holds the next rows
        Nothing, // none came within the wait
        Finished, // every batch was taken and the reading has ended
    };
    Taken take(RowBatch& batch, std::chrono::milliseconds wait);
    // The storing side gives up: the reading side's next push() fails.
    void stop();
    std::exception_ptr failure() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<RowBatch> m_batches;
    std::size_t m_capacity;
    bool m_finished = false;
    bool m_stopped = false;
    std::exception_ptr m_failure;
};

} // namespace imports
