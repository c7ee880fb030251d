#include "platform/text_codec.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

TEST(TextCodec, GreekIsStoredInWindows1253AndReadBack)
{
    const QString greek = QStringLiteral("Ταχύτητα αυτοκινήτου");
    const QByteArray stored = encode_stored_text(greek);
    EXPECT_EQ(stored.size(), greek.size()); // one byte a character
    EXPECT_EQ(static_cast<unsigned char>(stored.at(0)), 0xD4); // capital tau
    EXPECT_EQ(decode_stored_text(stored), greek);
}

TEST(TextCodec, TextOutsideTheCodePageFallsBackToUtf8WithoutLoss)
{
    const QString mixed = QStringLiteral("Vitesse réelle Ταχύτητα ção");
    EXPECT_FALSE(fits_windows_1253(mixed));
    const QByteArray stored = encode_stored_text(mixed);
    EXPECT_EQ(stored, mixed.toUtf8());
    EXPECT_EQ(decode_stored_text(stored), mixed);
}

TEST(TextCodec, PlainAsciiIsTheSameInBoth)
{
    EXPECT_EQ(encode_stored_text(QStringLiteral("speed")), QByteArray("speed"));
    EXPECT_EQ(decode_stored_text(QByteArray("speed")), QStringLiteral("speed"));
    EXPECT_EQ(decode_stored_text(QByteArray()), QString());
}

TEST(TextCodec, AGreekLetterAtTheEndOfAnAsciiTextIsKept)
{
    // Its windows-1253 byte is a UTF-8 lead byte with nothing after it.
    for (const QString& text : {QStringLiteral("Level ά"), QStringLiteral("Temp Ω"), QStringLiteral("x07ά")}) {
        const QByteArray stored = encode_stored_text(text);
        EXPECT_EQ(stored.size(), text.size());
        EXPECT_EQ(decode_stored_text(stored), text) << text.toStdString();
    }
}

} // namespace
} // namespace tessary
