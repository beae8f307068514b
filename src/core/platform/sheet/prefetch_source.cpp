/*
 * Wraps a ByteSource so a background thread reads ahead into a ring of blocks while the caller
 * consumes earlier ones. The thread fills blocks in ring order and counts them in m_full under the
 * mutex; read() drains one block at a time and hands it back by lowering m_full, and each side
 * waits on m_changed for the other. The inner source's end or exception sets m_finished, and the
 * exception reaches the caller only after every filled block is read.
 */
#include "core/platform/sheet/prefetch_source.h"

#include <algorithm>
#include <cstring>

namespace platform::sheet::detail {

PrefetchSource::PrefetchSource(ByteSource& inner, std::size_t blockSize, std::size_t blockCount)
    : m_inner(inner)
    , m_blocks(std::max<std::size_t>(blockCount, 2))
{
    for (auto& block : m_blocks)
        block.bytes.resize(std::max<std::size_t>(blockSize, 1));
    m_thread = std::thread([this] { run(); });
}

PrefetchSource::~PrefetchSource()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void PrefetchSource::run()
{
    std::size_t writeIndex = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stop || m_full < m_blocks.size(); });
            if (m_stop)
                return;
        }
        // The block at writeIndex is free: the reader never touches a block
        // that is not counted full.
        Block& block = m_blocks[writeIndex];
        block.size = 0;
        bool ended = false;
        std::exception_ptr failure;
        try {
            while (block.size < block.bytes.size()) {
                const std::size_t n = m_inner.read(
                    block.bytes.data() + block.size, block.bytes.size() - block.size);
                if (n == 0) {
                    ended = true;
                    break;
                }
                block.size += n;
            }
        } catch (...) {
            failure = std::current_exception();
            ended = true;
        }
        {
            const std::lock_guard lock(m_mutex);
            // An empty final block is not counted, so a waiting reader sees m_full at zero with
            // m_finished set and returns 0 or rethrows.
            if (block.size > 0)
                ++m_full;
            if (ended) {
                m_finished = true;
                m_failure = failure;
            }
        }
        m_changed.notify_all();
        if (ended)
            return;
        writeIndex = (writeIndex + 1) % m_blocks.size();
    }
}

std::size_t PrefetchSource::read(char* buffer, std::size_t size)
{
    if (size == 0)
        return 0;
    // A block goes back only on the call after it is read through: with 4096-byte blocks, reads of
    // 1000 return 1000 four times, then 96, and the sixth call releases the block.
    if (m_reading && m_readOffset == m_blocks[m_readIndex].size) {
        // The block is read through: handed back to the prefetching thread.
        {
            const std::lock_guard lock(m_mutex);
            --m_full;
        }
        m_changed.notify_all();
        m_reading = false;
        m_readIndex = (m_readIndex + 1) % m_blocks.size();
        m_readOffset = 0;
    }
    if (!m_reading) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_full > 0 || m_finished; });
        if (m_full == 0) {
            if (m_failure)
                std::rethrow_exception(m_failure);
            return 0;
        }
        m_reading = true;
    }
    const Block& block = m_blocks[m_readIndex];
    const std::size_t n = std::min(size, block.size - m_readOffset);
    std::memcpy(buffer, block.bytes.data() + m_readOffset, n);
    m_readOffset += n;
    return n;
}

} // namespace platform::sheet::detail
