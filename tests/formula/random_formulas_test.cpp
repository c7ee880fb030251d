// Random formulas against a tree-walking reference: catches faults in
// precedence, associativity, register use and constant folding that hand-made
// cases miss. Fixed seeds keep every run the same.
#include "formula/compiled_expression.h"
#include "formula/expression_checker.h"
#include "formula/function_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace tessary {
namespace {

// One node of a formula tree; kind decides which fields count. A number uses value, a variable
// uses name, a binary node uses op, and a call uses function. A node owns its children, of which
// the first child_count are set. Four places are enough because test4 takes the most arguments
// among the functions generated here.
struct Node {
    enum class Kind { number, variable, binary, negate, call } kind = Kind::number;
    double value = 0;
    char name = 'a';
    char op = '+';
    std::string function;
    std::unique_ptr<Node> children[4];
    int child_count = 0;
};

// Higher binds tighter: 0 for + and -, 1 for *, / and %, 2 for ^.
int precedence(char op)
{
    return op == '+' || op == '-' ? 0 : op == '^' ? 2 : 1;
}

// Builds a random tree and writes it as text. make and text draw from the same random_ state, so a
// seed gives the same formula only if the calls are made in the same order.
class Generator {
public:
    explicit Generator(unsigned seed)
        : random_(seed)
    {
    }

    // Each level passes depth - 1 on, and at depth 0 only numbers and variables are chosen, which
    // ends the recursion. Of the ten choices one is a number, one a variable, five are binary, one
    // a negation and two are calls.
    std::unique_ptr<Node> make(int depth)
    {
        auto node = std::make_unique<Node>();
        const int choice = depth <= 0 ? pick(0, 1) : pick(0, 9);
        if (choice == 0) {
            static const double numbers[] = {0, 1, 2, 3, 0.5, 10, 2.75, 1000};
            node->value = numbers[pick(0, 7)];
        } else if (choice == 1) {
            node->kind = Node::Kind::variable;
            node->name = static_cast<char>('a' + pick(0, 2));
        } else if (choice <= 6) {
            node->kind = Node::Kind::binary;
            // +, - and * stand twice in the string and so come up twice as often as /, % and ^.
            node->op = "+-*/%^+-*"[pick(0, 8)];
            node->child_count = 2;
        } else if (choice == 7) {
            node->kind = Node::Kind::negate;
            node->child_count = 1;
        } else {
            static const char* const functions[] = {"sin", "sqrt", "fabs", "test2", "test4", "fact", "exp"};
            node->kind = Node::Kind::call;
            node->function = functions[pick(0, 6)];
            node->child_count
                = FunctionTable::global().argument_count(FunctionTable::global().index_of(node->function));
        }
        for (int i = 0; i < node->child_count; ++i)
            node->children[i] = make(depth - 1);
        return node;
    }

    std::string text(const Node& node)
    {
        switch (node.kind) {
        case Node::Kind::number: {
            // std::to_string writes six decimals, enough to hold the numbers used here exactly;
            // 2.75 becomes 2.750000.
            std::string s = std::to_string(node.value);
            return s;
        }
        case Node::Kind::variable:
            return std::string(1, node.name);
        case Node::Kind::negate:
            // The outer parentheses are needed because the checker refuses two operators in a row,
            // and the inner ones make the sign apply to the whole operand.
            return "(-(" + text(*node.children[0]) + "))";
        case Node::Kind::call: {
            std::string s = node.function + "(";
            for (int i = 0; i < node.child_count; ++i)
                s += (i ? "," : "") + text(*node.children[i]);
            return s + ")";
        }
        case Node::Kind::binary:
            break;
        }
        // The two sides are written in separate statements because text draws random numbers;
        // inside one expression the order of the calls would not be fixed.
        std::string left = text(*node.children[0]);
        std::string right = text(*node.children[1]);
        const Node& l = *node.children[0];
        const Node& r = *node.children[1];
        // One time in six both sides get parentheses they may not need, which must not change the
        // value.
        const bool extra = pick(0, 5) == 0;
        if (extra || (l.kind == Node::Kind::binary && precedence(l.op) < precedence(node.op)))
            left = "(" + left + ")";
        // The right side also needs parentheses at equal rank, since operators group from the
        // left: a-(b-c) without them would be read as (a-b)-c.
        if (extra || (r.kind == Node::Kind::binary && precedence(r.op) <= precedence(node.op)))
            right = "(" + right + ")";
        return left + node.op + right;
    }

private:
    // Both bounds are included. The standard fixes the numbers of mt19937 but not how the
    // distribution uses them, so another standard library may turn the same seed into another
    // formula.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    std::mt19937 random_;
};

struct DivisionByZero { };

// Computes the value straight from the tree, without text or compiler, so a fault in parsing,
// grouping or folding shows up as a difference. Function calls go through the same global table,
// so the functions themselves are not under test here.
double reference(const Node& node, const double* variables)
{
    switch (node.kind) {
    case Node::Kind::number:
        return node.value;
    case Node::Kind::variable:
        return variables[node.name - 'a'];
    case Node::Kind::negate:
        // Written as 0 - x because the checker stores a sign that way; for x = 0 this gives 0.0,
        // where -x would give -0.0.
        return 0 - reference(*node.children[0], variables);
    case Node::Kind::call: {
        double arguments[4];
        for (int i = 0; i < node.child_count; ++i)
            arguments[i] = reference(*node.children[i], variables);
        return FunctionTable::global().call_with(node.function, arguments, node.child_count);
    }
    case Node::Kind::binary:
        break;
    }
    const double a = reference(*node.children[0], variables);
    const double b = reference(*node.children[1], variables);
    switch (node.op) {
    case '+':
        return a + b;
    case '-':
        return a - b;
    case '*':
        return a * b;
    case '/':
        if (b == 0)
            throw DivisionByZero{};
        return a / b;
    case '%':
        // Comes before the test for infinity and NaN, so infinity % 0.5 throws instead of giving
        // NaN.
        if (std::trunc(b) == 0)
            throw DivisionByZero{};
        if (!std::isfinite(a) || !std::isfinite(b))
            return NAN;
        // std::fmod(-7, 7) is -0.0; adding 0.0 turns it into 0.0 and leaves other results alone.
        return std::fmod(std::trunc(a), std::trunc(b)) + 0.0;
    default:
        return std::pow(a, b);
    }
}

// NaN matches only NaN, and infinity only the same infinity. Otherwise the allowed error is 1e-12
// up to size 1 and grows with the value beyond that, so 1000 may be off by 1e-9.
bool close(double got, double expected)
{
    if (std::isnan(expected) || std::isnan(got))
        return std::isnan(expected) && std::isnan(got);
    if (std::isinf(expected) || std::isinf(got))
        return got == expected;
    if (expected == 0.0) // the sign of a zero shows in 1/y and in later steps
        return got == 0.0 && std::signbit(got) == std::signbit(expected);
    return std::fabs(got - expected) <= 1e-12 * std::max(1.0, std::fabs(expected));
}

TEST(RandomFormulas, EvaluateLikeTheReferenceTree)
{
    const double values[][3]
        = {{0, 1, 2}, {1.5, -2.25, 3}, {-0.0, 7, -1}, {2.5, 0.5, 100}, {-3, -3, 0.25}, {-0.0, -0.0, 0.0}};
    int compared = 0;
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        Generator generator(seed);
        // Depths run from 1 to 6 in turn, which mixes short formulas with deeply nested ones.
        const auto tree = generator.make(static_cast<int>(seed % 6) + 1);
        const std::string formula = "y=" + generator.text(*tree);

        ExpressionChecker checker(formula);
        const int code = checker.check();
        if (code == 10) // a literal 0 after "/" or "%": refused by the checker, fine
            continue;
        ASSERT_EQ(code, 0) << formula;
        CompiledExpression compiled(formula);
        // The normalised text is compiled too and must later give the same value as the text
        // itself.
        CompiledExpression stored(checker.normalised_text());
        ASSERT_TRUE(compiled.ok()) << formula;
        for (const auto& v : values) {
            for (CompiledExpression* expression : {&compiled, &stored}) {
                expression->set_variable("a", v[0]);
                expression->set_variable("b", v[1]);
                expression->set_variable("c", v[2]);
            }
            // Stays empty when the reference divides by zero; the compiled formula must then throw
            // as well.
            std::optional<double> expected;
            try {
                expected = reference(*tree, v);
            } catch (const DivisionByZero&) {
            }
            if (expected) {
                const double got = compiled.evaluate();
                ASSERT_TRUE(close(got, *expected)) << formula << " with a=" << v[0] << " b=" << v[1] << " c=" << v[2]
                                                   << ": " << got << " instead of " << *expected << "\n"
                                                   << compiled.describe();
                ASSERT_TRUE(close(stored.evaluate(), got)) << formula;
                ++compared;
            } else {
                EXPECT_THROW(compiled.evaluate(), ExpressionError) << formula;
            }
        }
    }
    // Refused formulas and divisions by zero are not counted. Of at most 3000*6 = 18000
    // comparisons more than 6000 must have taken place, or the test would pass while checking
    // little.
    EXPECT_GT(compared, 6000);
}

} // namespace
} // namespace tessary
