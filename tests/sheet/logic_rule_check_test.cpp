/*
 * Checks which message logic_rule_refusal gives for a count of IF, THEN and ELSE rules, where an
 * empty text means the set is accepted.
 */
#include "sheet/logic_rule_check.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

TEST(LogicRuleCheck, RefusesEveryIncompleteRuleSetWithItsMessage)
{
    struct Case {
        LogicRuleCount count;
        const char* refusal;
    };
    // {0, 0, 0} lacks both IF and THEN and gives Msg42, so a missing IF is reported first.
    const Case cases[] = {
        {{0, 0, 0}, "Msg42"},
        {{0, 1, 1}, "Msg42"},
        {{2, 1, 0}, "Msg43"},
        {{1, 0, 0}, "Msg44"},
        {{1, 0, 1}, "Msg44"},
        {{1, 2, 0}, "Msg45"},
        {{1, 1, 2}, "Msg46"},
        {{1, 1, 0}, ""},
        {{1, 1, 1}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(logic_rule_refusal(c.count), QString::fromLatin1(c.refusal))
            << c.count.if_rules << " IF, " << c.count.then_rules << " THEN, " << c.count.else_rules << " ELSE";
    }
}

} // namespace
} // namespace tessary
