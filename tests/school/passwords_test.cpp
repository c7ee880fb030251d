/*
 * Hashing, checking and classifying of stored passwords are tested together: a text from
 * hash_password() must classify as Valid and verify against its own password, while damaged texts
 * must classify as Broken and verify against nothing.
 */
#include "school/passwords.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tessary {
namespace {

TEST(Passwords, HashVerifiesOnlyItsPasswordAndIsSalted)
{
    const QString hash = hash_password(QStringLiteral("κωδικός-1"));
    EXPECT_EQ(classify_password_hash(hash), StoredPassword::Valid);
    EXPECT_FALSE(hash.contains(QStringLiteral("κωδικός")));
    EXPECT_TRUE(verify_password(QStringLiteral("κωδικός-1"), hash));
    EXPECT_FALSE(verify_password(QStringLiteral("κωδικός-2"), hash));
    EXPECT_FALSE(verify_password(QString(), hash));
    // Hashing the same password again gives another text, so stored hashes can be checked with
    // verify_password() but not by comparing them.
    EXPECT_NE(hash_password(QStringLiteral("κωδικός-1")), hash);
}

TEST(Passwords, BrokenHashesNeverVerify)
{
    const QString good = hash_password(QStringLiteral("secret"));
    // The fields are joined by $, and the second is the iteration count. Several cases below spoil
    // one field and keep the others good.
    const QStringList parts = good.split(QLatin1Char('$'));
    const QString broken[] = {
        QStringLiteral("secret"),
        QStringLiteral("pbkdf2-sha256$$$"),
        parts[0] + QStringLiteral("$12$") + parts[2] + QLatin1Char('$') + parts[3], // too few iterations
        parts[0] + QStringLiteral("$99999999999$") + parts[2] + QLatin1Char('$') + parts[3],
        parts[0] + QLatin1Char('$') + parts[1] + QStringLiteral("$zz$") + parts[3],
        parts[0] + QLatin1Char('$') + parts[1] + QLatin1Char('$') + parts[2] + QLatin1Char('$') + parts[3].left(10),
        QStringLiteral("md5$1000$00$00"),
    };
    for (const QString& b : broken) {
        EXPECT_EQ(classify_password_hash(b), StoredPassword::Broken) << b.toStdString();
        EXPECT_FALSE(verify_password(QStringLiteral("secret"), b)) << b.toStdString();
    }
    // An empty text is None and not Broken, which keeps a missing password apart from a damaged
    // one.
    EXPECT_EQ(classify_password_hash(QString()), StoredPassword::None);
}

} // namespace
} // namespace tessary
