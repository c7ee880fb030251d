/*
 * Reads the texts typed in the relation dialogs, stores the numbers and conditions in the
 * relation, and writes history lines for coefficients and constant values. Number reading is
 * lenient: leading_integer() takes what it can and falls back to 0, so a dialog that wants to
 * refuse "2a" has to ask is_whole_coefficient() first. History lines carry the texts as typed, not
 * the numbers read from them. apply_conditions() is the one function here that refuses input, and
 * it does so before it stores anything.
 */
#include "run/relation_parameters.h"

#include "model/history_sink.h"
#include "model/sheet_relation.h"
#include "platform/language.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace tessary {

int leading_integer(const QString& typed)
{
    const std::string text = typed.trimmed().toStdString();
    int value = 0;
    const char* begin = text.data();
    // std::from_chars accepts a leading minus but no plus, so the plus is stepped over.
    if (!text.empty() && text[0] == '+') {
        ++begin;
    }
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    (void)end;
    // The end of the number is ignored: "2a" gives 2 and "0.3" gives 0. A number too large for int
    // also gives 0.
    return error == std::errc() ? value : 0;
}

TypedCoefficients read_coefficients(const QStringList& typed)
{
    TypedCoefficients result;
    static const char* const names[] = {"a:", "b:", "c:", "d:"};
    // Typing "3" and "-2" gives the values 3, -2, 0, 0 and the history "a:3b:-2". Texts after the
    // fourth are ignored.
    for (int i = 0; i < typed.size() && i < 4; ++i) {
        result.values[static_cast<size_t>(i)] = leading_integer(typed[i]);
        result.history += QLatin1String(names[i]) + typed[i];
    }
    return result;
}

bool is_whole_coefficient(const QString& typed)
{
    // An empty field is 0, as before.
    bool ok = false;
    // toInt() wants the whole text to be a number within int, unlike leading_integer(), which
    // stops at the first other character.
    typed.trimmed().toInt(&ok);
    return ok || typed.trimmed().isEmpty();
}

QString relation_history_name(SheetRelation& relation)
{
    Prototype* p = relation.prototype();
    const QString caption = p == nullptr ? QString() : p->get_caption().isEmpty() ? p->get_name() : p->get_caption();
    return caption + QLatin1Char('(') + relation.serial_text + QLatin1Char(')');
}

QStringList coefficient_texts(SheetRelation& relation)
{
    QStringList texts;
    Prototype* p = relation.prototype();
    if (p == nullptr)
        return texts;
    // The clamp keeps the loop inside the four values, whatever count the prototype reports.
    const int n = std::clamp(p->get_coefficient_count(), 0, 4);
    const int values[] = {p->get_coefficient1(), p->get_coefficient2(), p->get_coefficient3(), p->get_coefficient4()};
    for (int i = 0; i < n; ++i)
        texts << QString::number(values[i]);
    return texts;
}

void apply_coefficients(SheetRelation& relation, const QStringList& typed, HistorySink* history)
{
    Prototype* p = relation.prototype();
    if (p == nullptr)
        return;
    const TypedCoefficients c = read_coefficients(typed);
    // All four coefficients are written, so those without a typed text become 0.
    p->set_coefficients(c.values[0], c.values[1], c.values[2], c.values[3]);
    record_history(history,
        text(QStringLiteral("History"), QStringLiteral("Define Constants")) + QLatin1Char('\t')
            + relation_history_name(relation) + QLatin1Char('\t') + c.history);
}

void apply_constant_values(SheetRelation& relation, const QStringList& typed, HistorySink* history)
{
    ConstantControl* control = relation.constant_control();
    if (control == nullptr)
        return;
    QString line = text(QStringLiteral("History"), QStringLiteral("Define Constants")) + QLatin1Char('\t')
        + relation_history_name(relation) + QLatin1Char('\t');
    const QString labels[]
        = {text(QStringLiteral("Little")), text(QStringLiteral("More")), text(QStringLiteral("Much"))};
    for (int i = 0; i < 3; ++i) {
        const QString value = i < typed.size() ? typed[i] : QString();
        const double v = ConstantControl::parse_value(value);
        // A text that does not parse to a finite number stores 0, while the history line still
        // shows what was typed.
        control->values[static_cast<size_t>(i)] = std::isfinite(v) ? v : 0.0;
        line += QStringLiteral("   ") + labels[i] + QLatin1Char(':') + value;
    }
    record_history(history, line);
}

QString condition_operator(int entry)
{
    static const char* const operators[] = {">", ">=", "<", "<=", "=", "<>"};
    return entry >= 1 && entry <= 6 ? QLatin1String(operators[entry - 1]) : QString();
}

ConditionParts split_condition(const QString& text)
{
    const ParsedCondition parsed = parse_condition(text);
    return {parsed.op, parsed.number_text};
}

namespace {

// Empty when `value` lies in the range; otherwise the text that says so.
QString out_of_range(const QString& value, double display_minimum, double display_maximum)
{
    // Converting a double outside the range of long long is undefined, hence the clamp; infinities
    // and NaN become 0.
    const auto whole = [](double v) {
        return std::isfinite(v) ? static_cast<long long>(std::clamp(std::trunc(v), -1e15, 1e15)) : 0LL;
    };
    const long long lo = whole(display_minimum);
    const long long hi = whole(display_maximum);
    // Value and limits are compared as whole numbers: with a range of 0.5 to 9.9 the limits are 0
    // and 9, and "9.8" is read as 9 and accepted.
    const long long v = leading_integer(value);
    if (v < lo || v > hi)
        return text(QStringLiteral("Msg10")) + QString::number(lo) + QLatin1Char('-') + QString::number(hi);
    return {};
}

} // namespace

Status apply_conditions(SheetRelation& relation, int activation_entry, const QString& activation_value,
    int deactivation_entry, const QString& deactivation_value, double display_minimum, double display_maximum)
{
    const QString on = activation_value.trimmed();
    const QString off = deactivation_value.trimmed();
    if (on.isEmpty() && off.isEmpty())
        return Status::error(ErrorCode::Refused, text(QStringLiteral("Msg11")));
    // "none" in the deactivation row means no condition there, so it is neither checked against
    // the range nor stored.
    const bool use_off = !off.isEmpty() && off != QLatin1String("none");
    // Both values are checked before either is stored, so a refused second row cannot leave the
    // first one changed. The first value out of range supplies the message.
    for (const QString& value : {on.isEmpty() ? QString() : on, use_off ? off : QString()}) {
        if (value.isEmpty())
            continue;
        if (const QString refused = out_of_range(value, display_minimum, display_maximum); !refused.isEmpty())
            return Status::error(ErrorCode::Refused, refused);
    }
    // Entry 2 with "5" stores ">=5". An empty value or entry 0 leaves the stored condition of that
    // row as it is.
    if (!on.isEmpty() && activation_entry >= 1 && activation_entry <= 6) {
        relation.set_activation_condition(condition_operator(activation_entry) + on);
    }
    if (use_off && deactivation_entry >= 1 && deactivation_entry <= 6) {
        relation.set_deactivation_condition(condition_operator(deactivation_entry) + off);
    }
    return {};
}

void clear_conditions(SheetRelation& relation)
{
    relation.set_activation_condition(QStringLiteral("none"));
    relation.set_deactivation_condition(QStringLiteral("none"));
    if (Prototype* p = relation.prototype()) {
        // The run engine asks this flag for the activation condition but the text "none" for the
        // deactivation condition, so clearing the texts alone would not be enough.
        p->set_has_activation_condition(0);
    }
}

} // namespace tessary
