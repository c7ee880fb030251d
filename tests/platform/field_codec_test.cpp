/*
 * Checks the binary field format from both sides: the exact bytes a writer emits, and how a reader
 * takes them back or refuses them. An int is four little-endian bytes, a text is a length that
 * includes its closing zero byte, and a blob is a size followed by raw bytes. Reads return plain
 * values, and an error is recorded in the reader, which then answers each later read with a
 * neutral value. A caller can therefore read a run of fields and check for failure once at the
 * end.
 */
#include "platform/field_codec.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace tessary {
namespace {

// Little-endian int32 by hand, independently of the writer.
QByteArray le(qint32 value)
{
    // The shifts work on the unsigned form, so a negative value gives its two's complement bytes:
    // -2 becomes FE FF FF FF.
    const auto bits = static_cast<quint32>(value);
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(static_cast<char>((bits >> shift) & 0xffU));
    return bytes;
}

TEST(FieldCodec, WritesTheByteLayoutOfEachField)
{
    FieldWriter out;
    out.write_int(-2);
    out.write_text(QStringLiteral("Ωa")); // windows-1253: 0xD9
    out.write_text(QString());
    out.write_blob(QByteArray("\0x", 2));
    // The text of two characters has length 3 because the zero byte counts, and an empty text is
    // length 1 and a lone zero byte. The blob's size is just 2, since nothing is added after its
    // bytes.
    const QByteArray expected
        = le(-2) + le(3) + QByteArray("\xD9\x61\0", 3) + le(1) + QByteArray(1, '\0') + le(2) + QByteArray("\0x", 2);
    EXPECT_EQ(out.take(), expected);
}

// The writer grows its buffer itself: fields that cross its growth steps
// come out whole and in order, and take() leaves it empty for the next use.
TEST(FieldCodec, ALongRunOfFieldsComesOutWholeAndTakeStartsAfresh)
{
    FieldWriter out;
    EXPECT_TRUE(out.take().isEmpty());
    QByteArray expected;
    for (int i = 0; i < 5000; ++i) {
        out.write_int(i);
        expected += le(i);
        const QByteArray text = QByteArray::number(i * 7);
        out.write_counted(text);
        // For i = 2 the text is "14", so the length written is 3, followed by the two digits and
        // the zero byte.
        expected += le(static_cast<qint32>(text.size() + 1)) + text + QByteArray(1, '\0');
    }
    // Compared inside EXPECT_TRUE, so that a mismatch does not print two very long arrays.
    EXPECT_TRUE(out.take() == expected);
    out.write_int(7);
    EXPECT_EQ(out.take(), le(7));
    EXPECT_TRUE(out.take().isEmpty());
}

TEST(FieldCodec, WhatIsWrittenReadsBack)
{
    const QString greek = QStringLiteral("Ταχύτητα");
    const QByteArray blob("\0\1\2\0", 4);
    FieldWriter out;
    out.write_int(std::numeric_limits<qint32>::min());
    out.write_int(std::numeric_limits<qint32>::max());
    out.write_text(greek);
    out.write_text(QString());
    out.write_counted("2.5");
    out.write_blob(blob);
    out.write_blob({});
    out.write_int(3); // a count of three ints
    for (int i = 0; i < 3; ++i)
        out.write_int(i * 10);
    const QByteArray bytes = out.take();

    FieldReader in(bytes);
    EXPECT_EQ(in.read_int(u"min"), std::numeric_limits<qint32>::min());
    EXPECT_EQ(in.read_int(u"max"), std::numeric_limits<qint32>::max());
    EXPECT_EQ(in.read_text(u"greek", 9), greek); // 8 bytes and the zero byte: just within the limit
    EXPECT_EQ(in.read_text(u"empty"), QString());
    EXPECT_EQ(in.read_counted(u"number"), QByteArray("2.5"));
    EXPECT_EQ(in.read_blob(u"blob"), blob);
    EXPECT_EQ(in.read_blob(u"empty blob"), QByteArray());
    // The count is checked against the maximum of 3 and against the bytes left. Exactly three ints
    // remain, so both checks pass at their limit.
    const qint32 count = in.read_count(u"count", field_int_bytes, 3);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(in.read_int(u"item"), i * 10);
    EXPECT_FALSE(in.failed());
    EXPECT_TRUE(in.status().ok());
    // No bytes left over means that each read consumed just what its write had produced.
    EXPECT_EQ(in.left(), 0);
}

// One malformed input with the failure it must cause. The offset is the reader's position at the
// refusal: 0 when the field could not be taken at all, 4 when the length or count had been read
// and was then rejected, 7 when the three text bytes had been passed as well.
struct HostileCase {
    const char* what;
    QByteArray bytes;
    // Reads one field and says whether it came back neutral (0 or empty).
    std::function<bool(FieldReader&)> read;
    FieldFailure::Kind kind;
    const char* message;
    qsizetype offset;
};

// These small functions share one signature so that the table can hold them. They all name the
// field "f", which is the prefix of each expected message.
bool reads_int(FieldReader& in)
{
    return in.read_int(u"f") == 0;
}
bool reads_text(FieldReader& in)
{
    return in.read_text(u"f").isNull();
}
// The limit of 4 counts the zero byte, so "abcd" with its length of 5 is refused although all its
// bytes are there.
bool reads_short_text(FieldReader& in)
{
    return in.read_text(u"f", 4).isNull();
}
bool reads_blob(FieldReader& in)
{
    return in.read_blob(u"f").isNull();
}
bool reads_count(FieldReader& in)
{
    return in.read_count(u"f", 4, 1000) == 0;
}
// With no maximum given the range ends at the largest int, so only the check for room can refuse a
// large positive count: 2147483647 items of 8 bytes need 17179869176 bytes, more than 32 bits can
// hold.
bool reads_wide_count(FieldReader& in)
{
    return in.read_count(u"f", 8) == 0;
}
bool reads_five_bytes(FieldReader& in)
{
    return in.read_bytes(u"f", 5).isNull();
}

TEST(FieldCodec, HostileInputIsRefusedBeforeAnyByteBeyondTheEndIsUsed)
{
    constexpr qint32 huge = std::numeric_limits<qint32>::max();
    // Lengths, sizes and counts are tested against the bytes left before they are used. Three
    // items of at least 4 bytes need 12, so 8 remaining bytes refuse the count before a caller
    // could loop over it or reserve memory for it.
    const HostileCase cases[] = {
        {"empty stream", {}, reads_int, FieldFailure::CutShort, "f: 4 bytes wanted, the stream has 0 left", 0},
        {"int cut short", QByteArray("\1\0\0", 3), reads_int, FieldFailure::CutShort,
            "f: 4 bytes wanted, the stream has 3 left", 0},
        {"text length beyond the end", le(10) + "abc", reads_text, FieldFailure::BadLength,
            "f: counted string of 10 bytes runs past the end of the stream (3 left)", 4},
        {"text length of the largest int", le(huge) + "ab", reads_text, FieldFailure::BadLength,
            "f: counted string of 2147483647 bytes runs past the end of the stream (2 left)", 4},
        {"text without its zero byte", le(3) + "abc", reads_text, FieldFailure::NoZeroByte,
            "f: counted string does not end with a zero byte", 7},
        {"zero text length", le(0), reads_text, FieldFailure::BadLength, "f: counted string length 0 is below 1", 4},
        {"negative text length", le(-5) + "abcd", reads_text, FieldFailure::BadLength,
            "f: counted string length -5 is below 1", 4},
        {"text over its limit", le(5) + QByteArray("abcd\0", 5), reads_short_text, FieldFailure::BadLength,
            "f: counted string of 5 bytes is longer than 4", 4},
        {"negative blob size", le(-1) + "abc", reads_blob, FieldFailure::BadSize, "f: blob size -1 is negative", 4},
        {"blob beyond the end", le(100) + "ab", reads_blob, FieldFailure::BadSize,
            "f: blob of 100 bytes runs past the end of the stream (2 left)", 4},
        {"negative count", le(-1), reads_count, FieldFailure::OutOfRange, "f: -1 is outside 0..1000", 4},
        {"count over its maximum", le(1001), reads_count, FieldFailure::OutOfRange, "f: 1001 is outside 0..1000", 4},
        {"more items than bytes", le(3) + QByteArray(8, 'x'), reads_count, FieldFailure::OutOfRange,
            "f: 3 needs at least 12 bytes, the stream has 8 left", 4},
        // The room needed does not overflow.
        {"the largest count", le(huge), reads_wide_count, FieldFailure::OutOfRange,
            "f: 2147483647 needs at least 17179869176 bytes, the stream has 0 left", 4},
        {"raw bytes beyond the end", QByteArray("abcd"), reads_five_bytes, FieldFailure::CutShort,
            "f: 5 bytes wanted, the stream has 4 left", 0},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        FieldReader in(c.bytes);
        EXPECT_TRUE(c.read(in)) << "a failed read returns a neutral value";
        ASSERT_TRUE(in.failed());
        EXPECT_EQ(in.failure().kind, c.kind);
        EXPECT_EQ(in.failure().offset, c.offset);
        EXPECT_EQ(in.status().code(), ErrorCode::BadFormat);
        EXPECT_EQ(in.status().message().toStdString(), c.message);
    }
}

TEST(FieldCodec, OnlyTheFirstFailureIsKeptAndLaterReadsReturnNothing)
{
    // A bad count, then fields that would read well on their own.
    FieldWriter out;
    out.write_int(-1);
    out.write_text(QStringLiteral("fine"));
    out.write_int(7);
    const QByteArray bytes = out.take();

    FieldReader in(bytes);
    in.set_place(QStringLiteral("object 3, slider 2"));
    EXPECT_EQ(in.read_count(u"probabilities", 5), 0);
    // The place is part of the recorded failure. Moving on to object 4 must not rename an error
    // that happened in object 3.
    in.set_place(QStringLiteral("object 4"));
    EXPECT_EQ(in.read_text(u"source"), QString());
    EXPECT_EQ(in.read_int(u"x"), 0);
    // Room for zero items would fit in any stream, so the refusal here comes from the earlier
    // failure.
    EXPECT_FALSE(in.check_room(u"sliders", 0, 1));
    in.fail(u"source", QStringLiteral("no entity is loaded"));

    EXPECT_EQ(in.failure().kind, FieldFailure::OutOfRange);
    EXPECT_EQ(in.failure().field, QStringLiteral("object 3, slider 2, probabilities"));
    EXPECT_EQ(in.status().message(), QStringLiteral("object 3, slider 2, probabilities: -1 is outside 0..2147483647"));
}

TEST(FieldCodec, ACallersRefusalIsAFailureLikeAnyOther)
{
    const QByteArray bytes = le(42) + le(1);
    FieldReader in(bytes);
    EXPECT_EQ(in.read_int(u"type code"), 42);
    in.fail(u"type code", QStringLiteral("42 where 3 was expected"));
    // The stream holds a valid 1 here, but after the caller's refusal the read gives 0.
    EXPECT_EQ(in.read_int(u"member count"), 0);
    EXPECT_EQ(in.failure().kind, FieldFailure::Refused);
    // The reader had consumed the four bytes of the type code when the caller refused it, so the
    // offset points just past that field.
    EXPECT_EQ(in.failure().offset, 4);
    EXPECT_EQ(in.status().message(), QStringLiteral("type code: 42 where 3 was expected"));
}

} // namespace
} // namespace tessary
