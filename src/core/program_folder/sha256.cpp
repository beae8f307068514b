/*
 * Computes SHA-256 with the x86-64 SHA instructions when cpuid reports them, and with
 * QCryptographicHash otherwise, including on every other platform. The choice is made once per
 * process and fixed in each Sha256 when it is built. On the processor path, add compresses whole
 * 64-byte blocks and keeps the rest in m_pending. hex then pads the last block, compresses it and
 * writes out the state.
 */
#include "core/program_folder/sha256.h"

#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace program_folder {

namespace {

#if defined(__x86_64__)

// These are aligned to 16 bytes because fourRounds reads four at a time with an aligned load.
alignas(16) const std::uint32_t kRoundConstants[64] = { 0x428a2f98, 0x71374491, 0xb5c0fbcf,
    0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be,
    0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6,
    0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8,
    0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
    0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b, 0xc24b8b70,
    0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08, 0x2748774c,
    0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814,
    0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2 };

bool processorHasShaInstructions()
{
    unsigned int a = 0, b = 0, c = 0, d = 0;
    // Leaf 1 reports SSSE3 and SSE4.1 in ECX, and leaf 7, subleaf 0, reports SHA in EBX. If either
    // query fails, that counts as no SHA instructions.
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const bool ssse3 = (c & bit_SSSE3) != 0;
    const bool sse41 = (c & bit_SSE4_1) != 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    return ssse3 && sse41 && (b & bit_SHA) != 0;
}

// Four rounds of SHA-256 with the message words `words` (the next four of
// the schedule), on the state kept as the instructions want it: ABEF and
// CDGH.
__attribute__((target("sha,sse4.1,ssse3"))) inline void fourRounds(
    __m128i& abef, __m128i& cdgh, __m128i words, int group)
{
    // Group g takes the four constants that start at 4g, so groups 0 to 15 cover all 64 rounds.
    // Each sha256rnds2 does two rounds with the low two words. The shuffle moves the high two
    // words down, and abef and cdgh swap roles between the calls.
    __m128i message = _mm_add_epi32(
        words, _mm_load_si128(reinterpret_cast<const __m128i*>(&kRoundConstants[4 * group])));
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
    message = _mm_shuffle_epi32(message, 0x0E);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
}

// The next four words of the message schedule, from the sixteen before them
// (w0 the oldest four).
__attribute__((target("sha,sse4.1,ssse3"))) inline __m128i nextWords(
    __m128i w0, __m128i w1, __m128i w2, __m128i w3)
{
    // The alignr takes the four words that start one word into w2, which are w2's last three and
    // w3's first.
    const __m128i sum = _mm_add_epi32(_mm_sha256msg1_epu32(w0, w1), _mm_alignr_epi8(w3, w2, 4));
    return _mm_sha256msg2_epu32(sum, w3);
}

__attribute__((target("sha,sse4.1,ssse3"))) void compressWithInstructions(
    std::uint32_t* state, const unsigned char* data, std::size_t blocks)
{
    // The words are big-endian.
    const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
    // The state arrives as a to h in order. These shuffles, alignr and blend regroup it into the
    // abef and cdgh vectors, and the end of the function undoes that.
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i w0 = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 0)), byteOrder);
        __m128i w1 = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16)), byteOrder);
        __m128i w2 = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 32)), byteOrder);
        __m128i w3 = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 48)), byteOrder);
        fourRounds(abef, cdgh, w0, 0);
        fourRounds(abef, cdgh, w1, 1);
        fourRounds(abef, cdgh, w2, 2);
        fourRounds(abef, cdgh, w3, 3);
        // The four vectors form a sliding window of sixteen words: each new quadruple overwrites
        // the oldest, so the arguments rotate.
        for (int group = 4; group < 16; group += 4) {
            w0 = nextWords(w0, w1, w2, w3);
            fourRounds(abef, cdgh, w0, group);
            w1 = nextWords(w1, w2, w3, w0);
            fourRounds(abef, cdgh, w1, group + 1);
            w2 = nextWords(w2, w3, w0, w1);
            fourRounds(abef, cdgh, w2, group + 2);
            w3 = nextWords(w3, w0, w1, w2);
            fourRounds(abef, cdgh, w3, group + 3);
        }
        // The block's result is added to the state as it stood before the block.
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    dcba = _mm_blend_epi16(feba, dchg, 0xF0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), dcba);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), hgfe);
}

#else

bool processorHasShaInstructions()
{
    return false;
}

void compressWithInstructions(std::uint32_t*, const unsigned char*, std::size_t) { }

#endif

} // namespace

bool Sha256::usesProcessorInstructions()
{
    // This is a function-local static, so cpuid is asked only once, on first use.
    static const bool has = processorHasShaInstructions();
    return has;
}

Sha256::Sha256()
    : m_processor(usesProcessorInstructions())
    , m_state { 0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab,
        0x5be0cd19 }
    , m_qt(QCryptographicHash::Sha256)
{
}

void Sha256::addBlocks(const unsigned char* blocks, std::size_t count)
{
    compressWithInstructions(m_state.data(), blocks, count);
}

void Sha256::add(const char* data, std::size_t size)
{
    if (!m_processor) {
        m_qt.addData(QByteArrayView(data, qsizetype(size)));
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    m_length += size;
    // Example: with 50 bytes pending and 20 added, 14 complete the block, which is compressed, and
    // the remaining 6 become the new pending bytes.
    if (m_pendingSize > 0) {
        const std::size_t taken = std::min(size, sizeof m_pending - m_pendingSize);
        std::memcpy(m_pending + m_pendingSize, bytes, taken);
        m_pendingSize += taken;
        bytes += taken;
        size -= taken;
        if (m_pendingSize < sizeof m_pending)
            return;
        addBlocks(m_pending, 1);
        m_pendingSize = 0;
    }
    // Whole blocks are compressed straight from the caller's bytes, and only a tail shorter than
    // 64 bytes is copied.
    addBlocks(bytes, size / 64);
    bytes += size / 64 * 64;
    m_pendingSize = size % 64;
    std::memcpy(m_pending, bytes, m_pendingSize);
}

std::string Sha256::hex()
{
    if (!m_processor)
        return m_qt.result().toHex().toStdString();
    // The end: a one bit, zeros up to 56 bytes of the last block, and the
    // length in bits, big-endian.
    const std::uint64_t bits = m_length * 8;
    unsigned char end[128] = { 0x80 };
    // Example: 10 bytes pending gives padding 46, and 10 + 46 + 8 = 64 fills one block. With 60
    // pending, padding is 60, and 60 + 60 + 8 = 128 fills two blocks.
    const std::size_t padding = (m_pendingSize < 56 ? 56 : 120) - m_pendingSize;
    for (int i = 0; i < 8; ++i)
        end[padding + std::size_t(i)] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    add(reinterpret_cast<const char*>(end), padding + 8);
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // Each state word gives eight digits, most significant first, for 64 in all.
    for (const std::uint32_t word : m_state) {
        for (int shift = 28; shift >= 0; shift -= 4)
            text += digits[(word >> shift) & 0xf];
    }
    return text;
}

} // namespace program_folder
