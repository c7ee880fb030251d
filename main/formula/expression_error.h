#pragma once
// The one error type of the formula language: an integer code and a text.
// Only CompiledExpression::evaluate() throws it; the checker and the compiler
// hand it back as a value.

#include <exception>
#include <string>
#include <utility>

namespace tessary {

// Codes shared by the checker, the compiler and evaluation. The formula
// entry turns 5..70 into its message keys; 75 and 80 keep the entry open.
namespace expression_code {
inline constexpr int ok = 0;
inline constexpr int unexpected_end = 5;
inline constexpr int division_by_zero = 10;
inline constexpr int operator_expected = 20;
inline constexpr int operand_expected = 30;
inline constexpr int bad_number = 50;
inline constexpr int unclosed = 55;
inline constexpr int unopened = 56;
inline constexpr int token_too_long = 60;
inline constexpr int second_equals = 65;
inline constexpr int no_equals = 70;
inline constexpr int too_few_arguments = 75;
inline constexpr int too_many_arguments = 80;
// Our own limits: they keep hostile text (model files, plug-ins) from
// exhausting the stack or the memory.
inline constexpr int nested_too_deeply = 85;
inline constexpr int text_too_long = 90;
inline constexpr int too_many_variables = 95;
} // namespace expression_code

class ExpressionError : public std::exception {
public:
    ExpressionError() = default;
    ExpressionError(int code, std::string text)
        : code_(code)
        , text_(std::move(text))
    {
    }

    int code() const noexcept { return code_; }
    const std::string& text() const noexcept { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    int code_ = 0;
    std::string text_;
};

} // namespace tessary
