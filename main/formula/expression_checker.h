#pragma once
// Checks a formula typed by a user ("name=expression") and produces the text
// that is stored: blanks and tabs removed, a "0" before every sign that
// directly follows "=" or "(" ('y=-x' becomes 'y=0-x').
//
//     ExpressionChecker checker(" y = -2 * x ");
//     if (checker.check() == 0)
//         store(checker.normalised_text());        // "y=0-2*x"
//     else
//         show(checker.error().code());            // 5, 10, 20 ... 80
//
// check() never throws. The codes are those of expression_code
// (expression_error.h); error().text() holds the error text, or the function's
// name when the fault lies in the argument list of a call. Beyond the codes a
// user can provoke by typing, hostile text gets 85 (more than 64 levels of
// parentheses and calls), 90 (over 64 KiB) and 95 (over 128 variables).

#include "formula/expression_error.h"
#include "formula/function_table.h"
#include "formula/variable_table.h"

#include <string>
#include <string_view>

namespace tessary {

class ExpressionChecker {
public:
    // `functions` may be null: every name is then a variable.
    explicit ExpressionChecker(std::string_view formula, const FunctionTable* functions = &FunctionTable::global());

    // 0 when the formula is sound, else the code of the first fault.
    int check();

    const ExpressionError& error() const { return error_; }
    // Valid after check() returned 0.
    const std::string& normalised_text() const { return normalised_; }
    // The text left of the first "=" (not checked; may be empty).
    const std::string& lhs_name() const { return lhs_; }
    // The variables in order of first appearance, function arguments included.
    const VariableTable& variables() const { return variables_; }

private:
    std::string formula_;
    const FunctionTable* functions_;
    std::string normalised_;
    std::string lhs_;
    VariableTable variables_;
    ExpressionError error_;
};

} // namespace tessary
