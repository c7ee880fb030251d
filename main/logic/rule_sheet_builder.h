#pragma once
// Reads the rule of logical modelling off a model sheet: every slider of
// every object (the facts of a student file follow their order) and every
// logical relation (IF, THEN, ELSE, and, or, not) with its members. A member
// the user has not attached yet is kept as such, so that the rule writer
// refuses the rule with its message before any file is written.
#include "logic/rule_file.h"

#include <QString>

namespace tessary {

class Prototype;
class SheetModel;

// The rule keyword of a logical relation prototype ("IF", "THEN", "ELSE",
// "and", "or", "not"), from its formula or, failing that, its name; empty
// for any other prototype.
QString logical_keyword(Prototype& prototype);

RuleSheet build_rule_sheet(SheetModel& model);

} // namespace tessary
