/*
 * Stores a workbook's shared strings as UTF-16 units appended to large blocks. Each string is
 * found by a 64-bit start: the block index in the high 32 bits and the offset in the low 32 bits.
 * add() checks the count and total-length limits before storing anything new, and at() takes a
 * string's end from the next string's start in the same block, or from the block's end.
 */
#pragma once

#include "core/platform/sheet/reader.h"

#include <algorithm>
#include <vector>

namespace platform::sheet::detail {

// The shared strings, held as UTF-16 in blocks so that growing never copies
// what is already held.
class SharedStrings
{
public:
    // Throws TooLarge past the limits on their number and their length.
    void add(const QString& text, const ReadLimits& limits)
    {
        if (qint64(m_starts.size()) >= limits.sharedStrings)
            throw TooLarge {};
        m_units += text.size();
        if (m_units > limits.sharedStringUnits)
            throw TooLarge {};
        const std::size_t length = std::size_t(text.size());
        // A string that does not fit the room left in the last block starts a new block reserved
        // to at least its length, so an insert never reallocates a block and no string spans two
        // blocks.
        if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < length) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(std::max(blockUnits, length));
        }
        auto& block = m_blocks.back();
        m_starts.push_back((quint64(m_blocks.size() - 1) << 32) | quint64(block.size()));
        block.insert(block.end(), text.utf16(), text.utf16() + length);
    }

    std::size_t size() const { return m_starts.size(); }

    QString at(std::size_t index) const
    {
        const quint64 start = m_starts[index];
        const std::size_t block = std::size_t(start >> 32);
        const std::size_t offset = std::size_t(start & 0xFFFFFFFFu);
        std::size_t end = m_blocks[block].size();
        // Starts are pushed in order, so the next start in the same block is this string's end; an
        // empty string gives equal start and end.
        if (index + 1 < m_starts.size() && (m_starts[index + 1] >> 32) == block)
            end = std::size_t(m_starts[index + 1] & 0xFFFFFFFFu);
        return QString(reinterpret_cast<const QChar*>(m_blocks[block].data() + offset),
            qsizetype(end - offset));
    }

private:
    static constexpr std::size_t blockUnits = 1 << 20;
    std::vector<std::vector<char16_t>> m_blocks;
    std::vector<quint64> m_starts;
    qint64 m_units = 0;
};

} // namespace platform::sheet::detail
