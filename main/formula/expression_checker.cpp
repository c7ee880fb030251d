/*
 * Runs the shared parser in check mode without postfix output and keeps its error, the normalised
 * text, the left side and the variables.
 */
#include "formula/expression_checker.h"

#include "formula/expression_parser.h"

namespace tessary {

ExpressionChecker::ExpressionChecker(std::string_view formula, const FunctionTable* functions)
    : formula_(formula)
    , functions_(functions)
{
}

int ExpressionChecker::check()
{
    // A repeated check() starts from an empty table.
    variables_ = VariableTable();
    formula_parser::Parser parser(functions_, variables_, formula_parser::Mode::check, nullptr);
    error_ = parser.read_formula(formula_, normalised_, lhs_);
    return error_.code();
}

} // namespace tessary
