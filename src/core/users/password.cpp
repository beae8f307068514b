/*
 * Hashes and checks passwords with libsodium's crypto_pwhash string format. The library is set up
 * once, on first use. hashCost() supplies the work and memory limits, so a cheaper linked
 * definition changes only the cost, not the stored format.
 */
#include "core/users/password.h"
#include "core/users/hash_cost.h"

#include <sodium.h>
#include <stdexcept>

namespace users {
namespace {
void ensureSodium()
{
    // The static is set by the first call alone, so sodium_init runs once; a failure is kept, and
    // every later call throws too.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
}

QString hashPassword(const QString& password)
{
    ensureSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const HashCost cost = hashCost();
    if (crypto_pwhash_str(out, bytes.constData(), bytes.size(), cost.opsLimit, cost.memLimit) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The hash string is plain ASCII ending in a NUL within `out`, and fromLatin1 reads up to that
    // NUL.
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& password, const QString& storedHash)
{
    ensureSodium();
    const QByteArray hash = storedHash.toLatin1();
    // An empty value, or one too long to fit with its NUL in crypto_pwhash_STRBYTES, cannot be a
    // hash string and is refused before libsodium reads it.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), bytes.size()) == 0;
}

} // namespace users
