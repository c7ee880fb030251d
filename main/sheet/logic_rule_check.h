#pragma once
// The check the logic view makes before it lays a logical model out: one
// IF rule, a THEN rule for it, at most one THEN and at most one ELSE.

#include <QString>

namespace tessary {

class SheetRelationList;

struct LogicRuleCount {
    int if_rules = 0;
    int then_rules = 0;
    int else_rules = 0;
};

LogicRuleCount count_logic_rules(const SheetRelationList& relations);

// The language key of the refusal ("Msg42" … "Msg46"), or an empty string
// when the rules may be laid out.
QString logic_rule_refusal(const LogicRuleCount& count);

} // namespace tessary
