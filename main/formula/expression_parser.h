#pragma once
// The reader shared by ExpressionChecker and CompiledExpression: blank
// removal, normalisation, the check state machine and, when compiling, the
// operator-precedence pass that writes the postfix form. Internal to engine/.

#include "formula/expression_error.h"
#include "formula/function_table.h"
#include "formula/variable_table.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessary::formula_parser {

inline constexpr int max_token_characters = 63;
inline constexpr int max_depth = 64; // parentheses and calls together
inline constexpr size_t max_text_bytes = 65536; // after blanks are removed

struct PostfixItem {
    enum class Kind : unsigned char { number, variable, binary, call };
    Kind kind = Kind::number;
    char op = 0; // binary: one of + - * / % ^
    int index = 0; // variable: slot; call: function index
    int argument_count = 0;
    double value = 0.0; // number
};

std::string remove_blanks(std::string_view text);
// Inserts "0" before a sign that directly follows "=" or "(".
std::string normalise(std::string_view text);

enum class Mode {
    check, // a literal 0 after "/" or "%" is an error (10)
    compile, // it is left for evaluation to report
};

class Parser {
public:
    // `functions` may be null. `postfix` may be null when only checking.
    Parser(const FunctionTable* functions, VariableTable& variables, Mode mode, std::vector<PostfixItem>* postfix);

    // Reads a whole "lhs=expression" text: removes blanks, counts the
    // parentheses, normalises, splits at "=" and reads the expression.
    ExpressionError read_formula(std::string_view text, std::string& normalised, std::string& lhs);

private:
    ExpressionError read_expression(std::string_view expression, int depth);
    ExpressionError read_call(std::string_view expression, size_t& position, int function, int depth);
    void push_operator(char op, size_t base);
    void close_parenthesis(size_t base);
    void flush_operators(size_t base);
    void emit(const PostfixItem& item);

    const FunctionTable* functions_;
    VariableTable& variables_;
    Mode mode_;
    std::vector<PostfixItem>* postfix_;
    std::vector<char> operators_; // shared by nested argument expressions
};

} // namespace tessary::formula_parser
