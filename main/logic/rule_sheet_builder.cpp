/*
 * Copies the logical part of a live sheet into a RuleSheet that refers to sliders and relations by
 * index instead of by pointer. build_rule_sheet() first numbers the sliders, then the logical
 * relations, and only then resolves members through the two pointer-to-index maps, because a
 * member may be the result of a relation that stands later in the list. Nothing is refused here: a
 * bad serial becomes -1 and a member that cannot be resolved stays Unattached, for the rule writer
 * to judge.
 */
#include "logic/rule_sheet_builder.h"

#include "run/sheet_model.h"

#include <array>
#include <limits>
#include <unordered_map>

namespace tessary {

namespace {

// The Greek name is UTF-8 and must be decoded as such; the other two are plain ASCII and are
// compared as Latin-1.
struct KeywordName {
    const char* keyword;
    const char* greek;
    const char* english;
};

// The palette names of the logical relations, for prototypes (of an older
// plug-in, say) that give no formula keyword.
constexpr std::array<KeywordName, 6> keyword_names{{
    {"IF", "ΑΝ", "IF"},
    {"THEN", "ΤΟΤΕ", "THEN"},
    {"ELSE", "Διαφορετικά", "ELSE"},
    {"and", "ΚΑΙ", "AND"},
    {"or", "Ή", "OR"},
    {"not", "ΟΧΙ", "NOT"},
}};

// The serial a rule names an object by. A serial read from a file that is
// not a plain decimal number gives -1, which the writer refuses: it would
// otherwise go into the Prolog text as it stands.
int rule_serial(const SheetObject& object)
{
    // The text wins over the number, which counts only when the text is empty; a number above the
    // int range gives -1 instead of being narrowed.
    const QString& text = object.serial_text;
    if (text.isEmpty())
        return object.serial <= static_cast<unsigned>(std::numeric_limits<int>::max()) ? static_cast<int>(object.serial)
                                                                                       : -1;
    // toInt() alone would also accept a sign or surrounding spaces, so "+5" or " 5" has to be
    // stopped here.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    }
    bool ok = false;
    const int serial = text.toInt(&ok);
    // Digits can still overflow: "2147483648" passes the loop but fails toInt() and gives -1.
    return ok ? serial : -1;
}

RuleSlider rule_slider(const SheetObject& object, const Slider& slider)
{
    RuleSlider rule;
    rule.serial = rule_serial(object);
    if (object.prototype())
        rule.type_name = object.prototype()->get_name();
    const Attribute* attribute = slider.attribute();
    rule.has_attribute = attribute != nullptr;
    // Without an attribute the remaining fields keep their defaults, so discrete stays true and
    // the value lists stay empty; has_attribute has to be looked at first.
    if (!attribute)
        return rule;
    rule.attribute_name = attribute->name;
    rule.discrete = attribute->is_discrete();
    rule.eventual = attribute->is_eventual();
    rule.maximum = attribute->maximum;
    rule.position = slider.position();
    const int values = attribute->value_count();
    // Both lists grow together, so index i means the same value in each.
    for (int i = 0; i < values; ++i) {
        rule.value_texts.push_back(attribute->value_text(i));
        rule.probabilities.push_back(attribute->probability(i));
    }
    return rule;
}

} // namespace

QString logical_keyword(Prototype& prototype)
{
    const QString formula = prototype.get_formula();
    // The match is exact in case: the formula "AND" is no keyword, but a prototype named "AND"
    // still yields "and" in the second loop.
    for (const KeywordName& k : keyword_names) {
        if (formula == QLatin1String(k.keyword))
            return formula;
    }
    const QString& name = prototype.get_name();
    for (const KeywordName& k : keyword_names) {
        if (name == QString::fromUtf8(k.greek) || name == QLatin1String(k.english))
            return QString::fromLatin1(k.keyword);
    }
    return {};
}

RuleSheet build_rule_sheet(SheetModel& model)
{
    RuleSheet sheet;
    std::unordered_map<const Slider*, int> slider_index;
    const SheetObjectList& objects = model.objects();
    for (int o = 0; o < objects.count(); ++o) {
        const SheetObject* object = objects.get(o);
        if (!object)
            continue;
        const SliderList& sliders = object->sliders();
        for (int s = 0; s < sliders.count(); ++s) {
            const Slider* slider = sliders.get(s);
            if (!slider)
                continue;
            // The index is taken before the push, so it is the place the slider is about to get.
            slider_index.emplace(slider, static_cast<int>(sheet.sliders.size()));
            sheet.sliders.push_back(rule_slider(*object, *slider));
        }
    }

    const SheetRelationList& relations = model.relations();
    std::vector<SheetRelation*> logical;
    std::unordered_map<const SheetRelation*, int> relation_index;
    for (int r = 0; r < relations.count(); ++r) {
        SheetRelation* relation = relations.get(r);
        if (!relation || !relation->prototype() || !is_logical(relation->kind))
            continue;
        const QString keyword = logical_keyword(*relation->prototype());
        if (keyword.isEmpty())
            continue;
        // logical and sheet.relations grow in step, so one index serves both.
        relation_index.emplace(relation, static_cast<int>(logical.size()));
        logical.push_back(relation);
        const Prototype& prototype = *relation->prototype();
        const QString shown = prototype.get_caption().isEmpty() ? prototype.get_name() : prototype.get_caption();
        sheet.relations.push_back(
            {keyword, {}, shown + QStringLiteral(" (") + relation->serial_text + QLatin1Char(')')});
    }

    for (std::size_t r = 0; r < logical.size(); ++r) {
        const SheetRelation& relation = *logical[r];
        // Every member the relation takes, attached or not.
        const int wanted = std::max(relation.members_needed(), relation.member_count);
        std::vector<RuleMember>& members = sheet.relations[r].members;
        // A relation that needs two members and has one attached still gets two entries, the
        // second Unattached.
        for (int i = 0; i < wanted; ++i) {
            const RelationMember* member = relation.member(i);
            RuleMember rule_member;
            if (member && member->slider) {
                if (const auto found = slider_index.find(member->slider); found != slider_index.end())
                    rule_member = RuleMember::slider(found->second);
            } else if (member && member->relation) {
                // A relation skipped by the loop above, such as one that is not logical, has no
                // index, and the member stays Unattached.
                if (const auto found = relation_index.find(member->relation); found != relation_index.end())
                    rule_member = RuleMember::result(found->second);
            }
            members.push_back(rule_member);
        }
    }
    return sheet;
}

} // namespace tessary
