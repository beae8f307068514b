#pragma once

// Reads a ByteSource ahead on a thread of its own, so that unpacking a large
// part (inflating and checking it) runs beside the parsing of what was
// already unpacked. A few blocks are held at most, so memory stays bounded
// whatever the part's size.

#include "core/platform/sheet/xml_pull.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::sheet::detail {

class PrefetchSource : public ByteSource
{
public:
    // `inner` is read only by the prefetching thread from here on, until
    // this object is destroyed; it must outlive this object.
    explicit PrefetchSource(
        ByteSource& inner, std::size_t blockSize = 1 << 20, std::size_t blockCount = 4);
    // Stops the prefetching thread and waits for it, wherever it stands.
    ~PrefetchSource() override;

    PrefetchSource(const PrefetchSource&) = delete;
    PrefetchSource& operator=(const PrefetchSource&) = delete;

    // The inner source's bytes in order; a failure of the inner source is
    // thrown here, as the same exception, once the bytes before it are read.
    std::size_t read(char* buffer, std::size_t size) override;

private:
    struct Block
    {
        std::vector<char> bytes;
        std::size_t size = 0;
    };

    void run();

    ByteSource& m_inner;
    std::vector<Block> m_blocks;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_full = 0; // blocks filled and not yet read through
    std::size_t m_readIndex = 0; // the block being read
    std::size_t m_readOffset = 0;
    bool m_reading = false; // the reading side holds m_readIndex
    bool m_finished = false; // the inner source ended or failed
    bool m_stop = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

} // namespace platform::sheet::detail
