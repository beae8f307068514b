// Linked into the test programs (all but the test of hashing itself) in place
// of the program's own hashCost(): the least work and memory libsodium
// accepts, so a fixture's hashes and logins take a millisecond instead of a
// third of a second. Verification reads the cost from the stored hash, so it
// checks the same way either way.
#include "core/users/hash_cost.h"

#include <sodium.h>

namespace users {

HashCost hashCost()
{
    return { crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN };
}

} // namespace users
