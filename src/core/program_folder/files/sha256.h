#pragma once

// The SHA-256 of bytes given a piece at a time, as the backups take it of
// every file while they copy it and again while they read the copy back.
// OpenSSL's libcrypto, which the database's SQLCipher loads anyway, hashes:
// it uses the processor's SHA instructions where there are any, and its own
// vector code elsewhere, both several times as fast as Qt's.

#include <cstddef>
#include <string>

typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace program_folder {

class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(const char* data, std::size_t size);
    // The hash of everything added, in hexadecimal. What is added after it
    // starts a new hash: one object hashes many files in turn.
    std::string hex();

private:
    EVP_MD_CTX* m_context;
};

} // namespace program_folder
