#pragma once

#include <cstddef>

namespace users {

// The work and memory one new password hash costs (libsodium's opslimit and
// memlimit).
struct HashCost
{
    unsigned long long opsLimit;
    std::size_t memLimit;
};

// The cost of every new hash: libsodium's interactive limits, defined in
// hash_cost.cpp. Test programs link a cheaper definition in its place
// (tests/support/minimum_hash_cost.cpp), so fixtures that create and log in
// users run quickly; the program is never built with it.
HashCost hashCost();

} // namespace users
