// The "Objects" stream: object and slider records against bytes built from
// the layout, the three format versions, and round trips.

#include "model_codec_test_support.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

using testing::Bytes;
using testing::FakeKinds;
using testing::w1253;

// A numeric object with two attribute sliders and the empty one.
ObjectRecord numeric_object()
{
    ObjectRecord object;
    object.id = 0;
    object.source = QStringLiteral("Ποσότητα");
    object.x = 10;
    object.y = 20;
    object.kind = 1;
    // The count includes the empty slider, which has no record of its own, so two entries in
    // sliders go with a count of 3.
    object.slider_count = 3;
    SliderRecord first;
    first.save_id = 1;
    first.attribute_index = 0;
    first.position = 35;
    first.member_role = -1;
    first.maximum = 100;
    first.value = 50;
    SliderRecord second;
    second.save_id = 2;
    second.attribute_index = 1;
    second.position = 70;
    second.locked = 1;
    second.member_role = 2;
    // In the ver081 layout a 1 here puts two more ints between this field and the four numbers.
    // The first slider leaves it at 0 and gets none.
    second.show_values = 1;
    second.start = 1.5;
    second.minimum = -10;
    second.maximum = 10;
    second.value = 1.0 / 3;
    object.sliders = {first, second};
    return object;
}

// Spells the layout out by hand, so a mistake shared by encoder and decoder cannot cancel out. The
// order is id, library flag, source, position, slider count, then for each slider its six ints and
// the texts of start, minimum, maximum and value. The object's kind is not among them; decoding is
// handed FakeKinds instead. A count of 3 is followed by two records only, since the empty slider
// takes no bytes. Whole numbers keep a trailing point, so 100 becomes "100.".
Bytes numeric_object_bytes()
{
    return Bytes()
        .i32(0)
        .i32(0)
        .counted(w1253(QStringLiteral("Ποσότητα")))
        .i32(10)
        .i32(20)
        .i32(3)
        // slider 1
        .i32(1)
        .i32(0)
        .i32(35)
        .i32(0)
        .i32(-1)
        .i32(0)
        .counted("0.")
        .counted("0.")
        .counted("100.")
        .counted("50.")
        // slider 2, showing its values: two more ints
        .i32(2)
        .i32(1)
        .i32(70)
        .i32(1)
        .i32(2)
        .i32(1)
        .i32(1)
        .i32(1)
        .counted("1.5")
        .counted("-10.")
        .counted("10.")
        .counted("0.3333333333");
}

// An abstract object: slider count 0, then its text.
ObjectRecord abstract_object()
{
    ObjectRecord object;
    object.id = 3;
    object.source = QStringLiteral("Σημείωση");
    object.x = -5;
    object.y = 400;
    object.kind = 5;
    // A picture is stored with a count of 0 as well, but its record ends there. The count alone
    // therefore does not tell whether a text follows.
    object.slider_count = 0;
    object.text = QStringLiteral("Να θυμηθώ");
    return object;
}

// The Greek texts are given as raw bytes here, which checks the code page without the w1253
// helper. QByteArray finds the length by the terminating zero, so this form suits only texts
// without a zero byte.
Bytes abstract_object_bytes()
{
    return Bytes()
        .i32(3)
        .i32(0)
        // "Σημείωση" in windows-1253, byte by byte
        .counted(QByteArray("\xD3\xE7\xEC\xE5\xDF\xF9\xF3\xE7"))
        .i32(-5)
        .i32(400)
        .i32(0)
        // "Να θυμηθώ"
        .counted(QByteArray("\xCD\xE1\x20\xE8\xF5\xEC\xE7\xE8\xFE"));
}

// A discrete entity: an EVENTUAL slider with four values, and a plain one.
ObjectRecord discrete_object()
{
    ObjectRecord object;
    object.id = 4;
    object.source = QStringLiteral("Κατάσταση");
    object.kind = 2;
    object.slider_count = 3;
    SliderRecord eventual;
    eventual.save_id = 5;
    eventual.position = 1;
    // Four values have the indices 0 to 3, so the maximum equals the last value index that is
    // written before the probabilities.
    eventual.maximum = 3;
    eventual.eventual = true;
    // Probabilities are stored with fewer digits than the other numbers: one third becomes
    // "0.33333" and 0.31666666 is rounded up to "0.31667".
    eventual.probabilities = {0.1, 0.25, 1.0 / 3, 0.31666666};
    SliderRecord plain;
    plain.save_id = 6;
    plain.attribute_index = 1;
    plain.position = 12;
    // This value and the next are large and small enough to be written with an exponent, as
    // "1.e+20" and "2.5e-07".
    plain.maximum = 1e20;
    plain.value = 2.5e-7;
    object.sliders = {eventual, plain};
    return object;
}

// Each slider of this object ends with one more int, the eventual flag, which the sliders of the
// numeric object do not have. After a 1 come the last value index, 3 for four values, and the
// probabilities; after a 0 the next record starts at once.
Bytes discrete_object_bytes()
{
    return Bytes()
        .i32(4)
        .i32(0)
        .counted(w1253(QStringLiteral("Κατάσταση")))
        .i32(0)
        .i32(0)
        .i32(3)
        .i32(5)
        .i32(0)
        .i32(1)
        .i32(0)
        .i32(-1)
        .i32(0)
        .counted("0.")
        .counted("0.")
        .counted("3.")
        .counted("0.")
        .i32(1) // eventual
        .i32(3) // last value index
        .counted("0.1")
        .counted("0.25")
        .counted("0.33333")
        .counted("0.31667")
        .i32(6)
        .i32(1)
        .i32(12)
        .i32(0)
        .i32(-1)
        .i32(0)
        .counted("0.")
        .counted("0.")
        .counted("1.e+20")
        .counted("2.5e-07")
        .i32(0); // not eventual: nothing follows
}

// A library entity (found by its file path) and a plain picture; the text
// of the path does not fit windows-1253 and is stored in UTF-8.
ObjectRecord library_object()
{
    ObjectRecord object;
    object.id = 7;
    // Stored as the second int of the record, 1 here and 0 for the other objects; the source then
    // holds a path instead of a name.
    object.library = true;
    object.source = QStringLiteral("C:\\Βιβλιοθήκη\\car.ent");
    object.kind = 1;
    object.slider_count = 1; // the empty slider alone
    return object;
}

// Sets neither a position nor a slider count; the expected bytes hold 0 for all three and then
// stop, with no text as the abstract object has.
ObjectRecord picture_object()
{
    ObjectRecord object;
    object.id = 8;
    object.source = QStringLiteral("Εικόνα");
    object.kind = 3;
    return object;
}

TEST(ModelCodecObjects, EncodesEachRecordFieldByField)
{
    struct Case {
        const char* what;
        ObjectRecord object;
        Bytes bytes;
    };
    const Case cases[] = {
        {"numeric object, two sliders and the empty one", numeric_object(), numeric_object_bytes()},
        {"abstract object with its text", abstract_object(), abstract_object_bytes()},
        {"discrete object with an EVENTUAL slider", discrete_object(), discrete_object_bytes()},
        {"library entity", library_object(),
            Bytes().i32(7).i32(1).counted(w1253(QStringLiteral("C:\\Βιβλιοθήκη\\car.ent"))).i32(0).i32(0).i32(1)},
        {"plain picture", picture_object(),
            Bytes().i32(8).i32(0).counted(w1253(QStringLiteral("Εικόνα"))).i32(0).i32(0).i32(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The leading 1 is the number of objects. The same bytes serve as the expected output and
        // as the decoder's input, so decoding is checked without relying on the encoder.
        const QByteArray expected = Bytes().i32(1).append(c.bytes);
        EXPECT_EQ(encode_objects({c.object}), expected);

        std::vector<ObjectRecord> decoded;
        DecodeFailure failure;
        ASSERT_TRUE(decode_objects(expected, ModelFormat::ver081, FakeKinds(), decoded, failure)) << failure.detail;
        ASSERT_EQ(decoded.size(), 1U);
        // Numbers come back as their stored digits.
        EXPECT_EQ(encode_objects(decoded), expected);
        // Fields are compared one by one because a whole record may differ after rounding: one
        // third comes back as 0.3333333333.
        EXPECT_EQ(decoded[0].source, c.object.source);
        EXPECT_EQ(decoded[0].text, c.object.text);
        EXPECT_EQ(decoded[0].sliders.size(), c.object.sliders.size());
    }
}

TEST(ModelCodecObjects, DecodesTheValuesThatWereWritten)
{
    // The discrete object is left to the second half, since its probabilities lose more digits
    // than the one value corrected below.
    const std::vector<ObjectRecord> objects{numeric_object(), abstract_object(), library_object(), picture_object()};
    std::vector<ObjectRecord> decoded;
    DecodeFailure failure;
    ASSERT_TRUE(decode_objects(encode_objects(objects), ModelFormat::ver081, FakeKinds(), decoded, failure));
    // These values have at most ten significant digits, except one third.
    std::vector<ObjectRecord> expected = objects;
    expected[0].sliders[1].value = 0.3333333333;
    EXPECT_TRUE(decoded == expected);

    const std::vector<ObjectRecord> discrete{discrete_object()};
    ASSERT_TRUE(decode_objects(encode_objects(discrete), ModelFormat::ver081, FakeKinds(), decoded, failure));
    // The vector still held the four objects of the first call, so a size of 1 also shows that
    // decoding replaces the old contents instead of appending.
    ASSERT_EQ(decoded.size(), 1U);
    // Exact comparison works here: the stored text "0.33333" and the literal 0.33333 give the same
    // double.
    EXPECT_EQ(decoded[0].sliders[0].probabilities, (std::vector<double>{0.1, 0.25, 0.33333, 0.31667}));
    EXPECT_TRUE(decoded[0].sliders[0].eventual);
    EXPECT_FALSE(decoded[0].sliders[1].eventual);
    EXPECT_TRUE(decoded[0].sliders[1].probabilities.empty());
    EXPECT_DOUBLE_EQ(decoded[0].sliders[1].maximum, 1e20);
    EXPECT_DOUBLE_EQ(decoded[0].sliders[1].value, 2.5e-7);
}

TEST(ModelCodecObjects, TextsThatDoNotFitTheCodePageAreStoredInUtf8)
{
    ObjectRecord object = abstract_object();
    // The arrow, the almost-equal sign and the Japanese characters have no place in windows-1253,
    // while the Greek letters do. The decoder is not told which encoding was used, so it has to
    // recognise UTF-8 from the bytes.
    object.text = QStringLiteral("Δύναμη → F = m·a ≈ 日本");
    const QByteArray bytes = encode_objects({object});
    EXPECT_TRUE(bytes.contains(object.text.toUtf8()));

    std::vector<ObjectRecord> decoded;
    DecodeFailure failure;
    ASSERT_TRUE(decode_objects(bytes, ModelFormat::ver081, FakeKinds(), decoded, failure));
    ASSERT_EQ(decoded.size(), 1U);
    EXPECT_EQ(decoded[0].text, object.text);
}

TEST(ModelCodecObjects, ReadsTheThreeSliderLayouts)
{
    // One slider record per layout, with show values where the layout has it.
    const auto object_with = [](const Bytes& slider) {
        // One object with id 9 at (1, 2). Its slider count of 2 stands for the single record
        // passed in plus the empty slider.
        return Bytes()
            .i32(1)
            .i32(9)
            .i32(0)
            .counted(w1253(QStringLiteral("Ποσότητα")))
            .i32(1)
            .i32(2)
            .i32(2)
            .append(slider);
    };
    // Stops after member_role, just before the place where show values may stand, so each case can
    // add what its version stores there.
    const auto slider_head = [] { return Bytes().i32(11).i32(0).i32(20).i32(1).i32(-1); };
    const auto numbers = [] { return Bytes().counted("1.").counted("0.").counted("10.").counted("2.5"); };
    struct Case {
        const char* what;
        ModelFormat format;
        Bytes bytes;
        int show_values;
    };
    // The ints 77 and -3 are arbitrary and must be passed over: a reader that did not skip them
    // would take 77 for the start of the number fields. The same show-values 1 in ver08 is
    // followed directly by the numbers, so the format argument decides how many ints are read.
    const Case cases[] = {
        {"ver07: no show-values int", ModelFormat::ver07, object_with(slider_head().append(numbers())), 0},
        {"ver08: show values 1 without further ints", ModelFormat::ver08,
            object_with(slider_head().i32(1).append(numbers())), 1},
        {"ver081: show values 0", ModelFormat::ver081, object_with(slider_head().i32(0).append(numbers())), 0},
        {"ver081: show values 1 skips two ints", ModelFormat::ver081,
            object_with(slider_head().i32(1).i32(77).i32(-3).append(numbers())), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ObjectRecord> decoded;
        DecodeFailure failure;
        ASSERT_TRUE(decode_objects(c.bytes, c.format, FakeKinds(), decoded, failure)) << failure.detail;
        ASSERT_EQ(decoded.size(), 1U);
        ASSERT_EQ(decoded[0].sliders.size(), 1U);
        const SliderRecord& slider = decoded[0].sliders[0];
        EXPECT_EQ(slider.save_id, 11);
        EXPECT_EQ(slider.position, 20);
        EXPECT_EQ(slider.locked, 1);
        EXPECT_EQ(slider.show_values, c.show_values);
        EXPECT_DOUBLE_EQ(slider.start, 1);
        EXPECT_DOUBLE_EQ(slider.maximum, 10);
        EXPECT_DOUBLE_EQ(slider.value, 2.5);
    }
}

TEST(ModelCodecObjects, NumbersAreReadWithoutTheProcessLocale)
{
    // Files written under a comma locale, with blanks, or with the three-digit
    // exponents of older C libraries.
    struct Case {
        const char* text;
        double value;
    };
    // A comma counts as a decimal point, a leading blank is ignored, a point may end the number,
    // and the exponents +020 and -005 mean 20 and -5.
    const Case cases[] = {{"2.5", 2.5}, {"2,5", 2.5}, {" 7.", 7}, {"1.e+020", 1e20}, {"-3.25e-005", -3.25e-5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text under test goes into start, the first number after the six slider ints. Show
        // values is 0, so no further ints come between.
        const Bytes bytes = Bytes()
                                .i32(1)
                                .i32(0)
                                .i32(0)
                                .counted(w1253(QStringLiteral("Ποσότητα")))
                                .i32(0)
                                .i32(0)
                                .i32(2)
                                .raw(Bytes().i32(1).i32(0).i32(1).i32(0).i32(-1).i32(0))
                                .counted(c.text)
                                .counted("0.")
                                .counted("0.")
                                .counted("0.");
        std::vector<ObjectRecord> decoded;
        DecodeFailure failure;
        ASSERT_TRUE(decode_objects(bytes, ModelFormat::ver081, FakeKinds(), decoded, failure)) << failure.detail;
        EXPECT_DOUBLE_EQ(decoded.at(0).sliders.at(0).start, c.value);
    }
}

TEST(ModelCodecObjects, WritesOnlyNumbersThatReadBack)
{
    // NaN and infinities would make the whole stream unreadable.
    ObjectRecord object = numeric_object();
    object.sliders[0].start = std::numeric_limits<double>::quiet_NaN();
    object.sliders[0].minimum = -std::numeric_limits<double>::infinity();
    object.sliders[0].maximum = std::numeric_limits<double>::infinity();
    // Rounded to ten digits the largest double becomes 1.797693135e308, which is beyond the range
    // of a double. Plain rounding would thus turn a finite value into one that overflows on
    // reading.
    object.sliders[0].value = std::numeric_limits<double>::max();
    std::vector<ObjectRecord> decoded;
    DecodeFailure failure;
    ASSERT_TRUE(decode_objects(encode_objects({object}), ModelFormat::ver081, FakeKinds(), decoded, failure))
        << failure.detail;
    const SliderRecord& slider = decoded.at(0).sliders.at(0);
    // NaN has no nearest number and is stored as 0. The infinities and the largest double keep
    // their sign and stay beyond 1e308 in size; the exact value is left open.
    EXPECT_EQ(slider.start, 0);
    EXPECT_LT(slider.minimum, -1e308);
    EXPECT_GT(slider.maximum, 1e308);
    EXPECT_GT(slider.value, 1e308);
}

TEST(ModelCodecObjects, SliderCountAlwaysAgreesWithTheRecordsWritten)
{
    struct Case {
        const char* what;
        int slider_count;
        size_t records;
        int written;
    };
    // The written count follows the records: two records give 3 whether the object claims 1 or 5.
    // Without records a positive count shrinks to 1, the empty slider alone, and a negative one
    // becomes 0.
    const Case cases[] = {
        {"count too small for the records", 1, 2, 3},
        {"count too large for the records", 5, 2, 3},
        {"count without records", 4, 0, 1},
        {"negative count", -2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRecord object = numeric_object();
        object.slider_count = c.slider_count;
        // The object starts with two records, so this either keeps both or drops them; it does not
        // add blank ones.
        object.sliders.resize(c.records);
        std::vector<ObjectRecord> decoded;
        DecodeFailure failure;
        ASSERT_TRUE(decode_objects(encode_objects({object}), ModelFormat::ver081, FakeKinds(), decoded, failure))
            << failure.detail;
        EXPECT_EQ(decoded.at(0).slider_count, c.written);
        EXPECT_EQ(decoded.at(0).sliders.size(), c.records);
    }
}

TEST(ModelCodecObjects, EventualProbabilitiesTellTheLastValueIndex)
{
    struct Case {
        const char* what;
        size_t given;
        size_t read;
    };
    // The stream holds the last index, not the count, so it cannot express an empty list: no
    // probabilities are read back as one value, at index 0. At most 101 values are kept, indices 0
    // to 100.
    const Case cases[] = {{"none: one value", 0, 1}, {"101 values", 101, 101}, {"more than 101", 150, 101}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRecord object = discrete_object();
        // The slider's maximum stays 3 in each case, so the number of values read depends on the
        // stored index and not on the maximum. A second slider follows, and a wrong length would
        // misplace it.
        object.sliders[0].probabilities.assign(c.given, 0.5);
        std::vector<ObjectRecord> decoded;
        DecodeFailure failure;
        ASSERT_TRUE(decode_objects(encode_objects({object}), ModelFormat::ver081, FakeKinds(), decoded, failure))
            << failure.detail;
        EXPECT_EQ(decoded.at(0).sliders.at(0).probabilities.size(), c.read);
    }
}

TEST(ModelCodecObjects, AnEmptyListIsACountOfZero)
{
    EXPECT_EQ(encode_objects({}), QByteArray(Bytes().i32(0)));
    // Starts with an object in the vector to show that decoding an empty stream clears what was
    // there before.
    std::vector<ObjectRecord> decoded{numeric_object()};
    DecodeFailure failure;
    EXPECT_TRUE(decode_objects(Bytes().i32(0), ModelFormat::ver07, FakeKinds(), decoded, failure));
    EXPECT_TRUE(decoded.empty());
}

} // namespace
} // namespace tessary
