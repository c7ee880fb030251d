#pragma once
// The parameters a user sets on a relation, without their dialogs: the
// integer coefficients of a functional relation and the activation and
// deactivation conditions. The dialogs show and collect texts; these
// functions read and check them and store them in the relation.

#include "platform/status.h"

#include <QString>
#include <QStringList>

#include <array>

namespace tessary {

class HistorySink;
class SheetRelation;

// "caption(serial)" of a relation for history lines: the prototype's
// caption, its name when it has none.
QString relation_history_name(SheetRelation& relation);

// The leading decimal integer of a typed text; 0 when there is none.
int leading_integer(const QString& typed);

// The coefficients typed for a, b, c, d (missing ones are 0), and the
// history text "a:3b:-2" of the typed texts.
struct TypedCoefficients {
    std::array<int, 4> values{};
    QString history;
};
TypedCoefficients read_coefficients(const QStringList& typed);
// Whether `typed` is a whole number a coefficient can hold ("3", "-2",
// " +4 ", or nothing for 0); "0.3" and "2a" are not.
bool is_whole_coefficient(const QString& typed);

// The coefficients a relation shows in its dialog (GetCoefficient1..n).
QStringList coefficient_texts(SheetRelation& relation);
// The coefficients dialog's OK: stores the typed coefficients and writes
// the history line "Define Constants" with them.
void apply_coefficients(SheetRelation& relation, const QStringList& typed, HistorySink* history);

// The values dialog of the constant control: the three typed values
// ("1,5" is 1.5) become the values of positions 1..3.
void apply_constant_values(SheetRelation& relation, const QStringList& typed, HistorySink* history);

// The operator entries of the condition lists, 1..6: ">", ">=", "<",
// "<=", "=", "<>".
QString condition_operator(int entry);
// The entry (1..6) and the value text of a stored condition; entry 0 when
// the text has no operator.
struct ConditionParts {
    int entry = 0;
    QString value;
};
ConditionParts split_condition(const QString& text);

// What the condition dialog's OK does with its two rows. Each row is an
// operator entry (0: none chosen) and a typed value. Refused, with the text
// for the user, when both values are empty ("Msg11") or a value lies outside
// the attribute's display range ("Msg10" with the range); nothing is stored
// then.
Status apply_conditions(SheetRelation& relation, int activation_entry, const QString& activation_value,
    int deactivation_entry, const QString& deactivation_value, double display_minimum, double display_maximum);

// The "Deactivation" button: no conditions at all.
void clear_conditions(SheetRelation& relation);

} // namespace tessary
