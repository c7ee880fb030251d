#pragma once
// Password hashes: PBKDF2-SHA256 with a random salt, stored as
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>". Only the hash is kept.

#include <QString>

namespace tessary {

enum class StoredPassword { None, Valid, Broken };

QString hash_password(const QString& password);
StoredPassword classify_password_hash(const QString& stored);
// False for a wrong password and for a broken hash.
bool verify_password(const QString& password, const QString& stored);

inline constexpr int min_password_length = 4;

} // namespace tessary
