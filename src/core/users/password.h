#pragma once

#include <QString>

namespace users {

// Argon2id hash of a user's password, as stored in users.user_pass.
QString hashPassword(const QString& password);

// True when `password` matches the stored hash. A stored value that is not a
// hash never verifies.
bool verifyPassword(const QString& password, const QString& storedHash);

} // namespace users
