// The "Relations" stream: each kind block, labelled and plain links, against
// bytes built from the layout, and round trips.

#include "model_codec_test_support.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

using testing::Bytes;
using testing::FakeKinds;
using testing::w1253;

// Builds the fields common to all relations; the caller adds the block that belongs to the kind.
// The x of 100 + file_id is repeated in head(), so the two must be changed together.
RelationRecord relation(int file_id, const QString& name, int kind, std::vector<int> members)
{
    RelationRecord r;
    r.file_id = file_id;
    r.name = name;
    r.x = 100 + file_id;
    r.y = 50;
    r.kind = kind;
    r.members = std::move(members);
    return r;
}

// The bytes each relation starts with. Unlike an object record there is no library flag, and the
// kind itself is not stored: the int after this head numbers the block layout, for example 2 for
// kind 3 and 3 for kind 30.
Bytes head(int file_id, const QString& name)
{
    return Bytes().i32(file_id).counted(w1253(name)).i32(100 + file_id).i32(50);
}

// Pairs a record with its bytes, so the same list can drive the test of single records and the
// round trip of the whole list.
struct Case {
    const char* what;
    RelationRecord record;
    Bytes bytes;
};

std::vector<Case> cases()
{
    std::vector<Case> all;

    RelationRecord semi = relation(4, QStringLiteral("Μεγαλώνει-Μικραίνει"), 1, {1, 2});
    // Each optional text is stored as a flag, followed by the text only when the flag is 1. Here
    // the activation is present and the deactivation gives a lone 0. The last int of the block,
    // for the linked result, comes before the member count.
    semi.semi_quantitative = SemiQuantitativeBlock{1, 0, 2, {0, 5, 10}, QStringLiteral("x > 2"), std::nullopt, 0};
    all.push_back({"semi-quantitative, constant value, activation only", semi,
        head(4, semi.name)
            .i32(1)
            .i32(1)
            .i32(0)
            .i32(2)
            .counted("0.")
            .counted("5.")
            .counted("10.")
            .i32(1)
            .counted("x > 2")
            .i32(0)
            .i32(0)
            .i32(2)
            .i32(1)
            .i32(2)});

    RelationRecord linked = relation(5, QStringLiteral("Μεγαλώνει-Μικραίνει"), 1, {1, 5});
    linked.semi_quantitative = SemiQuantitativeBlock{0, 1, 9, {-1, 0, 1}, std::nullopt, QStringLiteral("Θ < 0"), 1};
    all.push_back({"semi-quantitative, constant slider, deactivation, result linked", linked,
        head(5, linked.name)
            .i32(1)
            .i32(0)
            .i32(1)
            .i32(9)
            .counted("-1.")
            .counted("0.")
            .counted("1.")
            .i32(0)
            .i32(1)
            .counted(w1253(QStringLiteral("Θ < 0")))
            .i32(1)
            .i32(2)
            .i32(1)
            .i32(5)});

    // No flag says that the label is missing. Apart from its id and x, this record differs from
    // the labelled link below only in its name up to the member count, so the name must tell the
    // reader what comes next.
    const RelationRecord plain = relation(6, QStringLiteral("Απλή σύνδεση"), 3, {0, 3});
    all.push_back({"plain link: no label", plain, head(6, plain.name).i32(2).i32(2).i32(0).i32(3)});

    const RelationRecord dashed = relation(7, QStringLiteral("Απλή διακεκομμένη"), 3, {3, 0});
    // The members are in falling order here, and the bytes keep that order: 3, then 0.
    all.push_back({"dashed link: no label", dashed, head(7, dashed.name).i32(2).i32(2).i32(3).i32(0)});

    RelationRecord labelled = relation(8, QStringLiteral("Επηρεάζει"), 3, {0, 3});
    labelled.label = QStringLiteral("αυξάνει");
    all.push_back({"labelled link: label after the member count", labelled,
        head(8, labelled.name).i32(2).i32(2).counted(w1253(QStringLiteral("αυξάνει"))).i32(0).i32(3)});

    RelationRecord function = relation(9, QStringLiteral("Συνάρτηση"), 30, {1, 2, 5});
    // The further names carry their own count, 2 here, ahead of the member count of 3. The missing
    // activation is a lone 0, and the deactivation a 1 with its text.
    function.user_function = UserFunctionBlock{0, QStringLiteral("a*b+c"), QStringLiteral("Χ"), QStringLiteral("Υ"),
        std::nullopt, QStringLiteral("t > 5"), {QStringLiteral("Ζ"), QStringLiteral("Ω")}};
    all.push_back({"user-defined function with two further names", function,
        head(9, function.name)
            .i32(3)
            .i32(0)
            .i32(1)
            .counted("a*b+c")
            .counted(w1253(QStringLiteral("Χ")))
            .counted(w1253(QStringLiteral("Υ")))
            .i32(0)
            .i32(1)
            .counted("t > 5")
            .i32(2)
            .counted(w1253(QStringLiteral("Ζ")))
            .counted(w1253(QStringLiteral("Ω")))
            .i32(3)
            .i32(1)
            .i32(2)
            .i32(5)});

    RelationRecord functional = relation(10, QStringLiteral("Αναλογία"), 31, {1, 2});
    // All four coefficients are written even though only two count, so the activation flag keeps
    // its place whatever the coefficient count is.
    functional.functional = FunctionalBlock{1, 2, {3, -1, 0, 0}, QStringLiteral("Χ > 0")};
    all.push_back({"functional with two coefficients", functional,
        head(10, functional.name)
            .i32(4)
            .i32(1)
            .i32(2)
            .i32(3)
            .i32(-1)
            .i32(0)
            .i32(0)
            .i32(1)
            .counted(w1253(QStringLiteral("Χ > 0")))
            .i32(2)
            .i32(1)
            .i32(2)});

    RelationRecord logical = relation(11, QStringLiteral("ΚΑΙ"), 2, {1, 12});
    // The flags run parallel to the members: {0, 1} beside {1, 12} marks member 12 as a result. In
    // the bytes they form a list with its own count, placed before the member count and the
    // members.
    logical.logical = LogicalBlock{1, {0, 1}};
    all.push_back({"logical with a linked result", logical,
        head(11, logical.name).i32(5).i32(1).i32(2).i32(0).i32(1).i32(2).i32(1).i32(12)});

    RelationRecord result = relation(12, QStringLiteral("ΑΝ"), 4, {2});
    // Uses block number 5 like the relation above, but its bytes have no list of flags: after the
    // linked int 0 come the member count 1 and member 2.
    result.logical = LogicalBlock{0, {}};
    all.push_back({"logical result, not linked", result, head(12, result.name).i32(5).i32(0).i32(1).i32(2)});

    // A single 0 after the head ends the record.
    const RelationRecord group = relation(13, QStringLiteral("Ομάδα"), 7, {});
    all.push_back({"kind without a block", group, head(13, group.name).i32(0)});
    return all;
}

TEST(ModelCodecRelations, EncodesEachKindBlockAndDecodesItBack)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const QByteArray expected = Bytes().i32(1).append(c.bytes);
        EXPECT_EQ(encode_relations({c.record}), expected);

        std::vector<RelationRecord> decoded;
        DecodeFailure failure;
        ASSERT_TRUE(decode_relations(expected, FakeKinds(), decoded, failure)) << failure.detail;
        ASSERT_EQ(decoded.size(), 1U);
        // Whole records can be compared because the numbers used in the cases are short enough to
        // survive being written as text.
        EXPECT_TRUE(decoded[0] == c.record);
        EXPECT_EQ(encode_relations(decoded), expected);
    }
}

TEST(ModelCodecRelations, AWholeListRoundTrips)
{
    std::vector<RelationRecord> relations;
    for (const Case& c : cases())
        relations.push_back(c.record);
    // With records of different lengths one after another, a reader that took one int too many or
    // too few would misread the next relation.
    const QByteArray bytes = encode_relations(relations);
    std::vector<RelationRecord> decoded;
    DecodeFailure failure;
    ASSERT_TRUE(decode_relations(bytes, FakeKinds(), decoded, failure)) << failure.detail;
    EXPECT_TRUE(decoded == relations);
    EXPECT_EQ(encode_relations(decoded), bytes);
}

TEST(ModelCodecRelations, WritesWhatTheReaderCanTake)
{
    // Blocks missing from a record are written with their defaults; fields
    // beyond what the layout holds are left out rather than making the
    // stream unreadable.
    RelationRecord labelled = relation(1, QStringLiteral("Επηρεάζει"), 3, {});
    RelationRecord semi = relation(2, QStringLiteral("Μεγαλώνει-Μικραίνει"), 1, {});
    RelationRecord function = relation(3, QStringLiteral("Συνάρτηση"), 30, {});
    // Nine names are given and the first seven come back, in their order.
    function.user_function.emplace().further_names = QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    RelationRecord functional = relation(4, QStringLiteral("Αναλογία"), 31, {});
    // The count of 9 exceeds the four coefficients the layout has room for and is written as 4.
    functional.functional = FunctionalBlock{0, 9, {1, 2, 3, 4}, std::nullopt};
    RelationRecord logical = relation(5, QStringLiteral("ΚΑΙ"), 2, {});
    // Two flags without any members: the flags follow the member list, so none come back.
    logical.logical = LogicalBlock{0, {1, 1}};

    std::vector<RelationRecord> decoded;
    DecodeFailure failure;
    ASSERT_TRUE(decode_relations(
        encode_relations({labelled, semi, function, functional, logical}), FakeKinds(), decoded, failure))
        << failure.detail;
    ASSERT_EQ(decoded.size(), 5U);
    EXPECT_EQ(decoded[0].label, QString());
    EXPECT_TRUE(decoded[1].semi_quantitative == SemiQuantitativeBlock{});
    EXPECT_EQ(decoded[2].user_function->further_names, (QStringList{"a", "b", "c", "d", "e", "f", "g"}));
    EXPECT_EQ(decoded[3].functional->coefficient_count, 4);
    EXPECT_EQ(decoded[3].functional->coefficients, (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_TRUE(decoded[4].logical->member_is_result.empty());

    // Coefficients beyond the count do not survive: with a count of 1, {1, 2, 3, 4} is read back
    // as {1, 0, 0, 0}.
    functional.functional->coefficient_count = 1;
    ASSERT_TRUE(decode_relations(encode_relations({functional}), FakeKinds(), decoded, failure));
    EXPECT_EQ(decoded.at(0).functional->coefficients, (std::array<int, 4>{1, 0, 0, 0}));
}

TEST(ModelCodecRelations, OnlyAFlagOfOneIsFollowedByItsText)
{
    // After block number 4 come six zeros: the first field, the coefficient count and the four
    // coefficients. The last 0 is the member count; a reader that expected a text after the flag 2
    // would use it up and find no member count.
    const QByteArray bytes = Bytes()
                                 .i32(1)
                                 .append(head(1, QStringLiteral("Αναλογία")))
                                 .i32(4)
                                 .i32(0)
                                 .i32(0)
                                 .i32(0)
                                 .i32(0)
                                 .i32(0)
                                 .i32(0)
                                 .i32(2) // activation flag other than 1: no text
                                 .i32(0);
    std::vector<RelationRecord> decoded;
    DecodeFailure failure;
    ASSERT_TRUE(decode_relations(bytes, FakeKinds(), decoded, failure)) << failure.detail;
    EXPECT_FALSE(decoded.at(0).functional->activation.has_value());
}

} // namespace
} // namespace tessary
