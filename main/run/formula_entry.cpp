/*
 * Prepares what the formula keypad opens with, judges a typed formula against a relation and
 * stores an accepted one. check_formula_entry() parses first; only a text with code 0 goes on to
 * have its names matched with the members, so a verdict carries either a parse message or name
 * messages, not both. The opening text and the matching both take names from member_name(), so
 * they agree on what a member is called. apply_formula() checks nothing itself and expects the
 * normalised text of an accepted verdict.
 */
#include "run/formula_entry.h"

#include "formula/expression_checker.h"
#include "model/history_sink.h"
#include "model/sheet_relation.h"
#include "platform/language.h"
#include "platform/log.h"

#include <string>

namespace tessary {

namespace {

QString no_blanks(QString name)
{
    name.remove(QLatin1Char(' '));
    name.remove(QLatin1Char('\t'));
    return name;
}

// The relation's member attribute with `role` (the prototype's own copy,
// which the attach renames after the attached attribute); null when none.
const Attribute* member_attribute(SheetRelation& relation, MemberRole role)
{
    Prototype* p = relation.prototype();
    if (p == nullptr)
        return nullptr;
    const AttributeList& list = p->get_attributes();
    for (int i = 0; i < list.count() && i < max_relation_members; ++i) {
        const Attribute* a = list.get(i);
        if (a != nullptr && role_of(*a) == role)
            return a;
    }
    return nullptr;
}

// The attribute of an attached slider wins over the prototype's own copy; the name is empty when
// the role has neither.
QString member_name(SheetRelation& relation, MemberRole role)
{
    if (Slider* slider = relation.slider_in_role(role); slider != nullptr && slider->attribute() != nullptr)
        return slider->attribute()->name;
    const Attribute* a = member_attribute(relation, role);
    return a != nullptr ? a->name : QString();
}

int check_code(const std::string& text)
{
    ExpressionChecker checker(text);
    return checker.check();
}

// The first character at which the text turns wrong: the shortest prefix
// that already gives the final code. A text that only ends too early is
// wrong at its end.
int fault_position(const std::string& text, int code)
{
    if (code == expression_code::unexpected_end || code == expression_code::text_too_long)
        return static_cast<int>(text.size());
    // Each prefix is parsed from scratch by check_code(), which leaves the caller's checker alone.
    // If the first 4 bytes are the shortest prefix to give the code, the result is 3, the index of
    // the byte that broke the text.
    for (size_t k = 1; k < text.size(); ++k) {
        if (check_code(text.substr(0, k)) == code)
            return static_cast<int>(k) - 1;
    }
    return text.empty() ? 0 : static_cast<int>(text.size()) - 1;
}

} // namespace

FormulaEntryStart formula_entry_start(SheetRelation& relation)
{
    FormulaEntryStart start;
    const QString dependent = member_name(relation, MemberRole::Output);
    const QString independent = member_name(relation, MemberRole::Input);
    const QString stored = relation.prototype() != nullptr ? relation.prototype()->get_formula() : QString();
    start.initial_text = stored.isEmpty() ? dependent + QLatin1Char('=') + independent : stored;
    start.variables << independent << dependent;
    if (Prototype* p = relation.prototype()) {
        const AttributeList& list = p->get_attributes();
        // Entries 0 and 1 are skipped, and places 2 to 8 add at most seven further names. The
        // first null or "none" entry ends the list, even when a later entry has a name.
        for (int i = 2; i < list.count() && i <= 8; ++i) {
            const Attribute* a = list.get(i);
            if (a == nullptr || a->name == QLatin1String("none"))
                break;
            start.variables << a->name;
        }
    }
    return start;
}

// A code without a case gives an empty key. check_formula_entry() then adds no message, but the
// verdict is still refused because its code is not 0.
QString formula_message_key(int code)
{
    switch (code) {
    case 5:
        return QStringLiteral("Msg14");
    case 10:
        return QStringLiteral("Msg15");
    case 20:
        return QStringLiteral("Msg16");
    case 30:
        return QStringLiteral("Msg17");
    case 40:
        return QStringLiteral("Msg18");
    case 50:
    case 51:
        return QStringLiteral("Msg19");
    case 55:
        return QStringLiteral("Msg20");
    case 56:
        return QStringLiteral("Msg21");
    case 60:
        return QStringLiteral("Msg22");
    case 65:
        return QStringLiteral("Msg23");
    case 70:
        return QStringLiteral("Msg24");
    case expression_code::too_few_arguments:
    case expression_code::too_many_arguments:
        return QStringLiteral("Formula argument count");
    case expression_code::nested_too_deeply:
        return QStringLiteral("Formula nested too deeply");
    case expression_code::text_too_long:
        return QStringLiteral("Formula too long");
    case expression_code::too_many_variables:
        return QStringLiteral("Formula has too many variables");
    default:
        return {};
    }
}

FormulaVerdict check_formula_entry(SheetRelation& relation, const QString& typed)
{
    FormulaVerdict verdict;
    // The limit counts UTF-16 units and is applied before the conversion, so the UTF-8 text can
    // hold more bytes than that.
    const std::string text = typed.left(max_formula_entry_length).toStdString();
    ExpressionChecker checker(text);
    verdict.code = checker.check();
    if (verdict.code != 0) {
        trace(0, 0, "EVALA PROBLEM=%d", verdict.code);
        // fault_position() counts UTF-8 bytes while the verdict counts characters, so the bytes
        // before the fault are converted back and measured. With "ä=(" and a fault at byte 3, the
        // two characters before it give index 2.
        verdict.fault_at
            = QString::fromStdString(text.substr(0, static_cast<size_t>(fault_position(text, verdict.code)))).size();
        if (const QString key = formula_message_key(verdict.code); !key.isEmpty())
            verdict.message_keys << key;
        return verdict;
    }

    const std::vector<std::string>& names = checker.variables().names();
    const int members = relation.member_count;
    // This message stands alone because of the early return. The left-side check below does not
    // return, so "Msg35" and "Msg36" can appear together.
    if (names.size() > 1 && members == 2) {
        verdict.message_keys << QStringLiteral("Msg34");
        return verdict;
    }
    if (QString::fromStdString(checker.lhs_name()) != no_blanks(member_name(relation, MemberRole::Output)))
        verdict.message_keys << QStringLiteral("Msg35");

    // With four members the list holds the input and further variables 0 and 1. The output's name
    // is not added, so a formula cannot use its own result on the right.
    QStringList allowed{no_blanks(member_name(relation, MemberRole::Input))};
    for (int n = 0; n < members - 2; ++n)
        allowed << no_blanks(member_name(relation, further_variable(n)));
    if (members == 2) {
        // One variable, and it must be the input; "y=5" has none at all.
        if (names.empty() || QString::fromStdString(names.front()) != allowed.front())
            verdict.message_keys << QStringLiteral("Msg36");
    } else {
        for (const std::string& name : names) {
            if (!allowed.contains(QString::fromStdString(name))) {
                verdict.message_keys << QStringLiteral("Msg36");
                break;
            }
        }
    }
    if (verdict.message_keys.isEmpty())
        verdict.normalised = QString::fromStdString(checker.normalised_text());
    return verdict;
}

// Without a prototype nothing is stored and no history line is written. The line has three fields
// separated by tabs: the title, "caption(serial)" and the formula.
void apply_formula(SheetRelation& relation, const QString& normalised, HistorySink* history)
{
    Prototype* p = relation.prototype();
    if (p == nullptr)
        return;
    p->set_formula(normalised);
    const QString caption = p->get_caption().isEmpty() ? p->get_name() : p->get_caption();
    record_history(history,
        text(QStringLiteral("Equation Editor")) + QLatin1Char('\t') + caption + QLatin1Char('(') + relation.serial_text
            + QLatin1Char(')') + QLatin1Char('\t') + normalised);
}

} // namespace tessary
