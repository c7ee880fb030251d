#pragma once
// The checks behind the formula keypad of the user-defined function: the
// text it opens with, the names it offers, and whether a typed formula fits
// the relation's attached attributes. The dialog shows and collects text;
// apply_formula() is the one change it makes to the model.

#include <QString>
#include <QStringList>

namespace tessary {

class HistorySink;
class SheetRelation;

// The longest formula the keypad takes.
constexpr int max_formula_entry_length = 300;

struct FormulaEntryStart {
    // The stored formula, or "y=x" spelled with the attached attributes.
    QString initial_text;
    // Role 1, role 0, then the further member attributes up to "none".
    QStringList variables;
};
FormulaEntryStart formula_entry_start(SheetRelation& relation);

// The language key ("Msg14" ... "Msg24", or ours for 85/90/95) of a
// checker code; empty for codes that show nothing.
QString formula_message_key(int code);

struct FormulaVerdict {
    // The checker's code, 0 when the formula parsed.
    int code = 0;
    // Where the fault lies in the typed text (a character index).
    int fault_at = -1;
    // What to show, in order; empty when the formula is accepted.
    QStringList message_keys;
    // The checker's normalised text, set when accepted.
    QString normalised;
    bool accepted() const { return code == 0 && message_keys.isEmpty(); }
};
// Checks `typed` with the program's function table and matches its
// variables to the relation's members: the left side must be the role-0
// attribute ("Msg35"); with two members only one variable may stand on the
// right ("Msg34") and it must be the role-1 attribute ("Msg36"); with more
// members each variable must be one of the other attached attributes.
// Names are compared with their blanks and tabs removed.
FormulaVerdict check_formula_entry(SheetRelation& relation, const QString& typed);

// Stores an accepted formula (its normalised text) and writes the history
// line "Equation Editor".
void apply_formula(SheetRelation& relation, const QString& normalised, HistorySink* history);

} // namespace tessary
