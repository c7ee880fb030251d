/*
 * Turns passwords into salted PBKDF2 hashes and checks them. The stored text has four parts joined
 * by `$`: scheme, iteration count, salt in hex and hash in hex. hash_password() writes it, and
 * parse() reads it back for both classify_password_hash() and verify_password().
 */
#include "school/passwords.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <array>

namespace tessary {

namespace {

const QString scheme = QStringLiteral("pbkdf2-sha256");
// Used for new hashes only. Checking takes the count from the stored text, so changing this leaves
// existing hashes usable while their count is within the limits below.
constexpr int default_iterations = 120000;
constexpr int min_iterations = 1000;
constexpr int max_iterations = 10000000;
constexpr int salt_bytes = 16;
constexpr int hash_bytes = 32;

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// `out` may be partly filled when this returns false, so it is to be read only after true.
bool parse(const QString& stored, Parsed& out)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != scheme)
        return false;
    bool number = false;
    out.iterations = parts[1].toInt(&number);
    if (!number || out.iterations < min_iterations || out.iterations > max_iterations)
        return false;
    const auto salt = QByteArray::fromHex(parts[2].toLatin1());
    const auto hash = QByteArray::fromHex(parts[3].toLatin1());
    // fromHex() skips characters that are not hex digits, so the lengths are compared as well: a
    // 32-byte hash must come from exactly 64 characters.
    if (salt.size() < 8 || hash.size() != hash_bytes || parts[2].size() != salt.size() * 2
        || parts[3].size() != hash_bytes * 2)
        return false;
    out.salt = salt;
    out.hash = hash;
    return true;
}

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, hash_bytes);
}

} // namespace

QString hash_password(const QString& password)
{
    // The generator fills 32-bit words, so 16 bytes of salt take 4 of them.
    std::array<quint32, salt_bytes / 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    const QByteArray salt(reinterpret_cast<const char*>(words.data()), salt_bytes);
    const QByteArray hash = derive(password, salt, default_iterations);
    return scheme + QLatin1Char('$') + QString::number(default_iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toHex()) + QLatin1Char('$') + QString::fromLatin1(hash.toHex());
}

StoredPassword classify_password_hash(const QString& stored)
{
    if (stored.trimmed().isEmpty())
        return StoredPassword::None;
    Parsed parsed;
    return parse(stored.trimmed(), parsed) ? StoredPassword::Valid : StoredPassword::Broken;
}

// Text that parse() refuses, blank text included, matches no password.
bool verify_password(const QString& password, const QString& stored)
{
    Parsed parsed;
    if (!parse(stored.trimmed(), parsed))
        return false;
    const QByteArray candidate = derive(password, parsed.salt, parsed.iterations);
    // Compare every byte, so the time does not tell how much matched.
    unsigned char difference = 0;
    // Both arrays hold `hash_bytes` bytes: parse() requires that size and derive() asks for it.
    for (int i = 0; i < hash_bytes; ++i)
        difference |= static_cast<unsigned char>(candidate[i] ^ parsed.hash[i]);
    return difference == 0;
}

} // namespace tessary
