// Coefficients and conditions as the dialogs hand them over.

#include "model_fixture.h"

#include "platform/language.h"
#include "run/relation_parameters.h"

namespace tessary::testing {
namespace {

TEST(RelationParameters, TypedCoefficients)
{
    const TypedCoefficients c = read_coefficients({QStringLiteral("3"), QStringLiteral("-2")});
    // Two texts fill the first two of four values and the rest stay 0. The history names only the
    // coefficients that were typed.
    EXPECT_EQ(c.values, (std::array<int, 4>{3, -2, 0, 0}));
    EXPECT_EQ(c.history, QStringLiteral("a:3b:-2"));
    // Digits count up to the first other character, so "12x" gives 12, while "x12" has no leading
    // number and gives 0. A number too large for an int gives 0 as well, not the largest int.
    for (const auto& [typed, value] :
        std::vector<std::pair<const char*, int>>{{"12x", 12}, {"x12", 0}, {"", 0}, {" +7", 7}, {"99999999999", 0}}) {
        EXPECT_EQ(leading_integer(QString::fromUtf8(typed)), value) << typed;
    }
}

TEST(RelationParameters, ConditionTextsSplitBackIntoTheirEntries)
{
    // An operator that begins like another, such as ">=" and ">", must still split into its own
    // entry, with nothing of it left in the value.
    for (int entry = 1; entry <= 6; ++entry) {
        const ConditionParts parts = split_condition(condition_operator(entry) + QStringLiteral("5"));
        EXPECT_EQ(parts.entry, entry);
        EXPECT_EQ(parts.value, QStringLiteral("5"));
    }
    EXPECT_EQ(split_condition(QStringLiteral("none")).entry, 0);
}

using ConditionDialogTest = ModelTest;

TEST_F(ConditionDialogTest, OkChecksAndStoresBothRows)
{
    SheetRelation& r = relation(semi_quantitative(QStringLiteral("y=a*x")));
    // The arguments are the entry and value of the activation row, the same for the deactivation
    // row, then the allowed range. An entry other than 0 needs a value.
    const Status empty = apply_conditions(r, 2, QString(), 1, QString(), 0, 10);
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.message(), text(QStringLiteral("Msg11")));

    const Status outside = apply_conditions(r, 2, QStringLiteral("11"), 0, QString(), 0, 10);
    EXPECT_FALSE(outside);
    EXPECT_EQ(outside.message(), text(QStringLiteral("Msg10")) + QStringLiteral("0-10"));
    // Here the activation row is valid and only the deactivation row is out of range.
    const Status outside_off = apply_conditions(r, 2, QStringLiteral("5"), 1, QStringLiteral("-3"), 0, 10);
    EXPECT_EQ(outside_off.message(), text(QStringLiteral("Msg10")) + QStringLiteral("0-10"));
    // Nothing is stored unless both rows pass, so the valid 5 of the call above must not have been
    // kept.
    EXPECT_EQ(r.prototype()->has_activation_condition(), 0);

    EXPECT_TRUE(apply_conditions(r, 2, QStringLiteral("5"), 3, QStringLiteral("8"), 0, 10));
    EXPECT_EQ(r.prototype()->get_activation_condition(), QStringLiteral(">=5"));
    EXPECT_EQ(r.prototype()->get_deactivation_condition(), QStringLiteral("<8"));
    EXPECT_EQ(split_condition(r.prototype()->get_activation_condition()).entry, 2);

    clear_conditions(r);
    EXPECT_EQ(r.prototype()->has_activation_condition(), 0);
    EXPECT_EQ(r.prototype()->get_deactivation_condition(), QStringLiteral("none"));
    // Without an activation condition the relation counts as active.
    EXPECT_TRUE(sheet.engine().relation_is_active(r));
}

} // namespace
} // namespace tessary::testing
