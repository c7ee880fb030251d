/*
 * Counts the IF, THEN and ELSE rules among a sheet's relations by their prototypes' formulas, then
 * turns the counts into the key of the first condition that fails.
 */
#include "sheet/logic_rule_check.h"

#include "model/sheet_relation.h"

namespace tessary {

LogicRuleCount count_logic_rules(const SheetRelationList& relations)
{
    LogicRuleCount count;
    for (int i = 0; i < relations.count(); ++i) {
        const SheetRelation* relation = relations.get(i);
        // A relation without a prototype gets an empty formula and counts as no rule.
        const QString formula = relation->prototype() ? relation->prototype()->get_formula().trimmed() : QString();
        if (formula == QLatin1String("IF"))
            ++count.if_rules;
        else if (formula == QLatin1String("THEN"))
            ++count.then_rules;
        else if (formula == QLatin1String("ELSE"))
            ++count.else_rules;
    }
    return count;
}

QString logic_rule_refusal(const LogicRuleCount& count)
{
    // The order decides which message appears: no IF and two THEN rules give Msg42, not Msg45.
    if (count.if_rules == 0)
        return QStringLiteral("Msg42");
    if (count.if_rules > 1)
        return QStringLiteral("Msg43");
    if (count.then_rules == 0)
        return QStringLiteral("Msg44");
    if (count.then_rules > 1)
        return QStringLiteral("Msg45");
    if (count.else_rules > 1)
        return QStringLiteral("Msg46");
    return {};
}

} // namespace tessary
