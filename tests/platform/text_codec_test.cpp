#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <vector>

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

// Every character windows-1253 has, from its own table.
std::vector<QChar> windows_1253_characters()
{
    std::vector<QChar> characters;
    for (int b = 1; b < 256; ++b) {
        const QString c = decode_windows_1253(QByteArray(1, static_cast<char>(b)));
        if (c.at(0).unicode() < 0xF700 || c.at(0).unicode() > 0xF7FF) {
            characters.push_back(c.at(0));
        }
    }
    return characters;
}

TEST(TextCodec, EveryWindows1253CharacterAndPairRoundTrips)
{
    const std::vector<QChar> characters = windows_1253_characters();
    ASSERT_EQ(characters.size(), 255u - 17u); // 17 of the upper bytes stand for nothing
    int failures = 0;
    for (const QChar first : characters) {
        const QString one(first);
        EXPECT_TRUE(fits_windows_1253(one));
        EXPECT_EQ(decode_stored_text(encode_stored_text(one)), one) << one.toStdString();
        for (const QChar second : characters) {
            const QString pair = one + second;
            if (decode_stored_text(encode_stored_text(pair)) != pair && ++failures <= 10) {
                ADD_FAILURE() << "pair " << pair.toStdString() << " stored as "
                              << encode_stored_text(pair).toHex().toStdString();
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// Whatever bytes a file holds, the text read from them is written so that
// it reads back the same, and bytes that are not UTF-8 are written back as
// they came.
TEST(TextCodec, EveryByteAndPairOfBytesReadsBackAsItWasAfterASave)
{
    int failures = 0;
    const auto check = [&](const QByteArray& bytes) {
        const QString read = decode_stored_text(bytes);
        const QByteArray written = encode_stored_text(read);
        const QString again = decode_stored_text(written);
        const bool utf8 = QString::fromUtf8(bytes).toUtf8() == bytes;
        if ((again != read || (!utf8 && written != bytes)) && ++failures <= 10) {
            ADD_FAILURE() << bytes.toHex().toStdString() << " written as " << written.toHex().toStdString();
        }
    };
    for (int first = 0; first < 256; ++first) {
        check(QByteArray(1, static_cast<char>(first)));
        for (int second = 0; second < 256; ++second) {
            QByteArray pair(2, '\0');
            pair[0] = static_cast<char>(first);
            pair[1] = static_cast<char>(second);
            check(pair);
        }
    }
    EXPECT_EQ(failures, 0);
    // The attribute of a hand-made entity file: "Sp\xFFed" stays itself.
    const QByteArray speed("Sp\xff"
                           "ed");
    EXPECT_EQ(encode_stored_text(decode_stored_text(speed)), speed);
    EXPECT_EQ(encode_stored_text(decode_stored_text(QByteArray("\xaa\xd2\x81\x8d"))), QByteArray("\xaa\xd2\x81\x8d"));
}

TEST(TextCodec, WindowsMadeTextsThatLookLikeUtf8ReadAsWindows1253)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {QByteArray("\xd9\xb7m"), QStringLiteral("Ω·m")}, // UTF-8 would give an Arabic letter
        {QByteArray("\xc4\xbc"), QStringLiteral("ΔΌ")}, // UTF-8 would give "ļ"
        {QByteArray("\xc2\x80"), QStringLiteral("Β€")}, // UTF-8 would give a control character
        {QByteArray("\xc2\xa2"), QStringLiteral("¢")}, // but "ΒΆ" reads as UTF-8: "¢" is in our scripts
        {QByteArray("\xd5\xb8\xef\xf2 \xd3\xb7m"), QStringLiteral("ΥΈος Σ·m")},
        // Real UTF-8 in our scripts stays UTF-8.
        {QByteArray("\xce\xa9\xc2\xb7m"), QStringLiteral("Ω·m")},
        {QByteArray("caf\xc3\xa9 \xe2\x86\x92 \xe2\x89\xa4"), QStringLiteral("café → ≤")},
        // UTF-8 whose windows-1253 reading has bytes without a character.
        {QByteArray("\xf0\x9f\x98\x80"), QStringLiteral("😀")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode_stored_text(c.bytes), c.text) << c.bytes.toHex().toStdString();
    }
}

TEST(TextCodec, AmbiguousTextsAreWrittenInUtf8)
{
    // Their windows-1253 bytes are valid UTF-8, so they go out as UTF-8.
    for (const QString& text : {QStringLiteral("Ω·m"), QStringLiteral("ΔΌ"), QStringLiteral("ΒΆ")}) {
        EXPECT_TRUE(fits_windows_1253(text));
        EXPECT_EQ(encode_stored_text(text), text.toUtf8()) << text.toStdString();
    }
    // Plain Greek is not valid UTF-8 in windows-1253 and stays single-byte.
    EXPECT_EQ(encode_stored_text(QStringLiteral("Ωμ")), QByteArray("\xd9\xec"));
}

} // namespace
} // namespace tessary
