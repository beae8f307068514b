#include "core/users/hash_cost.h"

#include <sodium.h>

namespace users {

// Interactive limits: a login stays quick on a school's office computer.
// Nothing else is defined in this file: a test program that links its own
// hashCost() then leaves this one out of the link.
HashCost hashCost()
{
    return { crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE };
}

} // namespace users
