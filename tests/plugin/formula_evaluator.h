/*
 * Parses and computes in a single pass by recursive descent, without building a tree. evaluate
 * strips the prefix and calls sum, which goes through product and power to primary, one method for
 * each level of precedence, and primary goes back to sum for a parenthesis. They share the cursor
 * at_, which moves only past text already consumed, so each method continues where the last one
 * stopped.
 */
#pragma once
// A tiny evaluator of "y=..." formulas in x, enough to check that the
// formula texts of the functional relations mean what they should:
// + - * / ^ (right-associative, above * and /), parentheses, numbers, x,
// and sqrt, sin, cos, tan, log (natural), exp. No unary minus, like the
// texts it checks. Throws std::invalid_argument on anything else.

#include <QString>

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tessary::testing {

class FormulaEvaluator {
public:
    static double evaluate(const QString& formula, double x)
    {
        const std::string text = formula.toStdString();
        if (text.rfind("y=", 0) != 0) {
            throw std::invalid_argument("no y=");
        }
        FormulaEvaluator e(text.substr(2), x);
        const double v = e.sum();
        // sum stops at the first character it cannot use. In "y=2x" it returns 2 with the cursor
        // on x, and this test turns that into an error.
        if (e.at_ != e.text_.size()) {
            throw std::invalid_argument("trailing text: " + e.text_.substr(e.at_));
        }
        return v;
    }

private:
    FormulaEvaluator(std::string text, double x)
        : text_(std::move(text))
        , x_(x)
    {
    }

    bool take(char c)
    {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    double sum()
    {
        // The loop groups from the left: 0-2*x+0-5 at x = 3 is ((0 - 6) + 0) - 5 = -11.
        double v = product();
        for (;;) {
            if (take('+')) {
                v += product();
            } else if (take('-')) {
                v -= product();
            } else {
                return v;
            }
        }
    }

    double product()
    {
        double v = power();
        for (;;) {
            if (take('*')) {
                v *= power();
            } else if (take('/')) {
                v /= power();
            } else {
                return v;
            }
        }
    }

    double power()
    {
        const double base = primary();
        // The exponent is read by power itself, so 2^3^2 is 2^9 = 512.
        return take('^') ? std::pow(base, power()) : base;
    }

    double primary()
    {
        if (take('(')) {
            const double v = sum();
            if (!take(')')) {
                throw std::invalid_argument("missing )");
            }
            return v;
        }
        if (take('x')) {
            return x_;
        }
        // The digit test comes first because stod alone would also accept leading spaces, a sign,
        // "inf" or "nan".
        if (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            std::size_t used = 0;
            const double v = std::stod(text_.substr(at_), &used);
            at_ += used;
            return v;
        }
        for (const auto& [name, f] : functions()) {
            // No name is the start of another, so the order of the table does not matter.
            if (text_.compare(at_, name.size(), name) == 0) {
                at_ += name.size();
                // The argument is one primary, so sin(x)^2 squares the sine.
                return f(primary());
            }
        }
        throw std::invalid_argument("unexpected text: " + text_.substr(at_));
    }

    static const std::vector<std::pair<std::string, double (*)(double)>>& functions()
    {
        static const std::vector<std::pair<std::string, double (*)(double)>> table{
            {"sqrt", [](double v) { return std::sqrt(v); }}, {"sin", [](double v) { return std::sin(v); }},
            {"cos", [](double v) { return std::cos(v); }}, {"tan", [](double v) { return std::tan(v); }},
            {"log", [](double v) { return std::log(v); }}, {"exp", [](double v) { return std::exp(v); }}};
        return table;
    }

    std::string text_;
    std::size_t at_ = 0;
    double x_;
};

} // namespace tessary::testing
