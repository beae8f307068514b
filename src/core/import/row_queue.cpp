/*
 * Hands batches between a giving thread and a taking thread through one mutex and one condition
 * variable. push blocks while the queue is full. take waits up to a time limit for a batch or for
 * the end. finish marks the end and keeps the failure, and stop drops the batches so the giving
 * side's push fails.
 */
#include "import/row_queue.h"

namespace imports {

RowQueue::RowQueue(std::size_t capacity)
    : m_capacity(capacity < 1 ? 1 : capacity)
{
}

bool RowQueue::push(RowBatch&& batch)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_stopped || m_batches.size() < m_capacity; });
    if (m_stopped)
        return false;
    m_batches.push_back(std::move(batch));
    // The lock is released before notifying, so woken threads do not block at once on the mutex.
    lock.unlock();
    // Both sides wait on the same variable, so every waiter is woken.
    m_changed.notify_all();
    return true;
}

void RowQueue::finish(std::exception_ptr failure)
{
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_failure = std::move(failure);
    }
    m_changed.notify_all();
}

RowQueue::Taken RowQueue::take(RowBatch& batch, std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, wait, [&] { return m_finished || !m_batches.empty(); });
    // A finished queue still hands out its remaining batches and reports Finished only once it is
    // empty.
    if (m_batches.empty())
        return m_finished ? Taken::Finished : Taken::Nothing;
    batch = std::move(m_batches.front());
    m_batches.pop_front();
    lock.unlock();
    m_changed.notify_all();
    return Taken::Batch;
}

void RowQueue::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
        // Batches never taken are dropped here.
        m_batches.clear();
    }
    m_changed.notify_all();
}

std::exception_ptr RowQueue::failure() const
{
    const std::lock_guard lock(m_mutex);
    return m_failure;
}

} // namespace imports
