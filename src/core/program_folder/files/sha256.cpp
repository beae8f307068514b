#include "core/program_folder/files/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace program_folder {

namespace {

// Only when the library cannot give memory or has no SHA-256 at all.
[[noreturn]] void hashFailed()
{
    throw std::runtime_error("No checksum could be taken: OpenSSL's SHA-256 failed.");
}

// SHA-256 looked up once: a lookup for each of a school's thousands of
// small files would cost more than hashing them.
const EVP_MD* sha256Digest()
{
    static EVP_MD* const fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return fetched ? fetched : EVP_sha256();
}

} // namespace

Sha256::Sha256()
    : m_context(EVP_MD_CTX_new())
{
    if (!m_context || EVP_DigestInit_ex(m_context, sha256Digest(), nullptr) != 1) {
        EVP_MD_CTX_free(m_context);
        hashFailed();
    }
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(m_context);
}

void Sha256::add(const char* data, std::size_t size)
{
    if (size > 0 && EVP_DigestUpdate(m_context, data, size) != 1)
        hashFailed();
}

std::string Sha256::hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context, digest, &length) != 1
        || EVP_DigestInit_ex(m_context, sha256Digest(), nullptr) != 1)
        hashFailed();
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 0xf];
    }
    return text;
}

} // namespace program_folder
