#pragma once

// The SHA-256 of bytes given a piece at a time, as the backups take it of
// every file while they copy it and again while they read the copy back. It
// uses the processor's SHA instructions where it has them (most x86-64
// processors since 2017), which hash a school's data several times as fast
// as Qt's own code, and Qt's own code elsewhere.

#include <QCryptographicHash>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace program_folder {

class Sha256
{
public:
    Sha256();

    void add(const char* data, std::size_t size);
    // The hash of everything added, in hexadecimal; nothing may be added
    // after it.
    std::string hex();

    // Whether this processor's SHA instructions are used.
    static bool usesProcessorInstructions();

private:
    void addBlocks(const unsigned char* blocks, std::size_t count);

    bool m_processor;
    std::array<std::uint32_t, 8> m_state;
    unsigned char m_pending[64];
    std::size_t m_pendingSize = 0;
    std::uint64_t m_length = 0;
    QCryptographicHash m_qt;
};

} // namespace program_folder
