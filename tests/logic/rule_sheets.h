/*
 * Builds rule sheets from plain values, without a model. Sliders and relations sit in two lists,
 * and a RuleMember points into one of them by index, so whoever changes the order of a list must
 * change the indexes too.
 */
#pragma once
// Small rule sheets shared by the rule-file tests and the engine tests.
#include "logic/rule_file.h"

namespace tessary::testing {

inline RuleSlider discrete(int serial, const QString& type, const QString& attribute, QStringList values, int position)
{
    RuleSlider slider;
    slider.serial = serial;
    slider.type_name = type;
    slider.attribute_name = attribute;
    slider.value_texts = std::move(values);
    // Highest valid position: {"off", "on"} gives 1 and an empty list gives -1. The position
    // itself isn't checked, so tests can ask for one out of range.
    slider.maximum = static_cast<double>(slider.value_texts.size() - 1);
    slider.position = position;
    return slider;
}

inline RuleSlider lamp(int position = 1)
{
    return discrete(1, "Lamp", "state", {"off", "on"}, position);
}

inline RuleSlider room(int position = 1, int serial = 2)
{
    return discrete(serial, "Room", "light", {"dark", "lit"}, position);
}

inline RuleSlider switch_up(int serial = 3)
{
    return discrete(serial, "Switch", "position", {"down", "up"}, 1);
}

inline RuleRelation relation(const QString& keyword, std::vector<RuleMember> members)
{
    return {keyword, std::move(members), {}};
}

// IF <slider 0> THEN <slider 1>.
inline RuleSheet simple_rule(RuleSlider condition, RuleSlider conclusion)
{
    RuleSheet sheet;
    sheet.sliders = {std::move(condition), std::move(conclusion)};
    sheet.relations = {relation("IF", {RuleMember::slider(0)}), relation("THEN", {RuleMember::slider(1)})};
    return sheet;
}

// IF (<first> and <second>) THEN <conclusion>; sliders in the order given.
inline RuleSheet and_rule(RuleSlider first, RuleSlider second, RuleSlider conclusion)
{
    RuleSheet sheet;
    sheet.sliders = {std::move(first), std::move(second), std::move(conclusion)};
    // The 1 in result(1) is the place of the "and" in this list.
    sheet.relations = {
        relation("IF", {RuleMember::result(1)}),
        relation("and", {RuleMember::slider(0), RuleMember::slider(1)}),
        relation("THEN", {RuleMember::slider(2)}),
    };
    return sheet;
}

} // namespace tessary::testing
