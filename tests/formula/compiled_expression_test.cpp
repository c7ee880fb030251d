/*
 * Compiles formula texts, binds variables and compares the result of evaluation with hand-worked
 * numbers, library results or expected error codes. Most tests go through run, which compiles a
 * text, sets variables by name and evaluates once; tests of errors, slots, copies and reuse drive
 * the CompiledExpression object themselves. Such an object is first asked whether it compiled,
 * then given values, then evaluated, and it can take new values and be evaluated again. Zeros and
 * NaN get separate checks, because ordinary comparison cannot tell 0.0 from -0.0 and never finds
 * NaN equal to itself.
 */
#include "formula/compiled_expression.h"
#include "formula/expression_checker.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tessary {
namespace {

using Values = std::vector<std::pair<std::string, double>>;
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Compiles the formula anew on each call, so no variable values carry over between calls. The
// check is EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value.
// After a failed compile the test therefore goes on to evaluate(), which throws the compile error.
double run(const std::string& formula, const Values& values = {})
{
    CompiledExpression expression(formula);
    EXPECT_TRUE(expression.ok()) << formula << ": " << expression.error().code();
    for (const auto& [name, value] : values)
        expression.set_variable(name, value);
    return expression.evaluate();
}

struct EvalCase {
    std::string formula;
    Values values;
    double expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EvalCase. A failing case is then named by its formula.
void PrintTo(const EvalCase& c, std::ostream* out)
{
    *out << c.formula;
}

class EvaluationTable : public testing::TestWithParam<EvalCase> { };

TEST_P(EvaluationTable, GivesTheValue)
{
    const EvalCase& c = GetParam();
    const double got = run(c.formula, c.values);
    // NaN needs its own branch because it compares unequal even to itself. EXPECT_DOUBLE_EQ allows
    // four units in the last place and takes 0.0 and -0.0 as equal; the sign of zero has a test of
    // its own further down.
    if (std::isnan(c.expected))
        EXPECT_TRUE(std::isnan(got)) << c.formula << " gave " << got;
    else
        EXPECT_DOUBLE_EQ(got, c.expected) << c.formula;
}

// Operators of equal rank group from the left, powers included: 2^3^2 is (2^3)^2 = 64, not 2^9 =
// 512. Remainder first cuts both operands to whole numbers, so 7.9%2.5 is 7%2 = 1, and its sign
// follows the left operand. The number 1.2.3 is read as 1.2, and pi is an ordinary variable that
// was never set, so pi*2 is 0.
INSTANTIATE_TEST_SUITE_P(Operators, EvaluationTable,
    testing::Values(EvalCase{"y = 2 * x", {{"x", 3}}, 6}, EvalCase{"y=-x", {{"x", 3}}, -3}, EvalCase{"y=2^3^2", {}, 64},
        EvalCase{"y=a^b^c", {{"a", 2}, {"b", 3}, {"c", 2}}, 64}, EvalCase{"y=2+3*4^2", {}, 50},
        EvalCase{"y=a+b*c^d", {{"a", 2}, {"b", 3}, {"c", 4}, {"d", 2}}, 50}, EvalCase{"y=10-4-3", {}, 3},
        EvalCase{"y=a-b-c", {{"a", 10}, {"b", 4}, {"c", 3}}, 3},
        EvalCase{"y=a/b/c", {{"a", 24}, {"b", 4}, {"c", 2}}, 3},
        EvalCase{"y=a/b*c", {{"a", 24}, {"b", 4}, {"c", 2}}, 12},
        EvalCase{"y=a-(b-c)", {{"a", 10}, {"b", 4}, {"c", 3}}, 9},
        EvalCase{"y=(a+b)*(c+d)", {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}, 21}, EvalCase{"y=7%3", {}, 1},
        EvalCase{"y=a%b", {{"a", 7}, {"b", 3}}, 1}, EvalCase{"y=7.9%2.5", {}, 1}, EvalCase{"y=-7%3", {}, -1},
        EvalCase{"y=a%b", {{"a", -7.9}, {"b", 3}}, -1}, EvalCase{"y=a%b", {{"a", 7}, {"b", -3}}, 1},
        EvalCase{"y=a%b*c", {{"a", 7}, {"b", 4}, {"c", 2}}, 6}, EvalCase{"y=1.2.3+0", {}, 1.2},
        EvalCase{"y=1.+x", {{"x", 1}}, 2}, EvalCase{"y=pi*2", {}, 0}, EvalCase{"y=x^1", {{"x", -2.5}}, -2.5},
        EvalCase{"y=1*x", {{"x", -0.0}}, -0.0}, EvalCase{"y=x^2", {{"x", -3}}, 9},
        EvalCase{"y=x^(0-3)", {{"x", 2}}, 0.125}, EvalCase{"y=(1*x+1)/(1*x+1)", {{"x", 4}}, 1},
        EvalCase{"y=1*(x+y)+(z+w)*1", {{"x", 1}, {"y", 2}, {"z", 3}, {"w", 4}}, 10},
        EvalCase{"y=1*(x+y)*(z+w)", {{"x", 1}, {"y", 2}, {"z", 3}, {"w", 4}}, 21}, EvalCase{"y=sqrt(0-1)", {}, nan},
        EvalCase{"y=log(x)", {{"x", 0}}, -inf}));

// fact cuts its argument to a whole number, so fact(3.7) is 3! = 6, fact(0.5) is 0! = 1, and
// fact(-2) is 0. Arguments may be whole expressions: 1+test4(a,b*2,(c),sin(0))*2 with a=1, b=2,
// c=3 is 1+(1+4+3+0)*2 = 17.
INSTANTIATE_TEST_SUITE_P(Calls, EvaluationTable,
    testing::Values(EvalCase{"y=fact(4)", {}, 24}, EvalCase{"y=fact(x)", {{"x", 4}}, 24}, EvalCase{"y=fact(-2)", {}, 0},
        EvalCase{"y=fact(3.7)", {}, 6}, EvalCase{"y=fact(0.5)", {}, 1}, EvalCase{"y=fact(0)", {}, 1},
        EvalCase{"y=test2(3,7)", {}, 7}, EvalCase{"y=test2(a,b)", {{"a", 3}, {"b", 7}}, 7},
        EvalCase{"y=test2(x,-1)", {{"x", -5}}, -1}, EvalCase{"y=test2(x,-1)", {{"x", 5}}, 5},
        EvalCase{"y=test4(a,2,b,4)", {{"a", 1}, {"b", 3}}, 10},
        EvalCase{"y=test3(a,b,c)", {{"a", 2}, {"b", 3}, {"c", 4}}, 24},
        EvalCase{"y=1+test4(a,b*2,(c),sin(0))*2", {{"a", 1}, {"b", 2}, {"c", 3}}, 17},
        EvalCase{"y=sin(t)+u", {{"t", 0}, {"u", 2}}, 2}, EvalCase{"y=bubu(zarvo(x))", {{"x", 1.5}}, 30},
        EvalCase{"y=2*test2(x+1,y*3)-1", {{"x", 1}, {"y", 1}}, 5}));

// Division and remainder by zero are reported by evaluation, and the
// expression stays usable for the next values.
TEST(CompiledExpression, ThrowsDivisionByZeroAndStaysUsable)
{
    // Remainder tests the divisor after cutting it to a whole number, so 0.5, 0.9 and -0.9 count
    // as zero. Both zeros count for division, and the error must also get out of a function
    // argument. The constant 0/0 still has to compile and may throw only when evaluated.
    const struct {
        std::string formula;
        double x;
    } cases[] = {{"y=x/(0)", 1}, {"y=x%0.5", 7}, {"y=1/x", 0}, {"y=1/x", -0.0}, {"y=3%x", 0.9}, {"y=3%x", -0.9},
        {"y=sin(1/x)", 0}, {"y=test2(1,7%x)", 0}, {"y=0/0", 0}};
    for (const auto& c : cases) {
        CompiledExpression expression(c.formula);
        ASSERT_TRUE(expression.ok()) << c.formula;
        // The formula 0/0 has no x; setting a name the formula does not use has no effect.
        expression.set_variable("x", c.x);
        try {
            expression.evaluate();
            ADD_FAILURE() << c.formula << " did not throw";
        } catch (const ExpressionError& error) {
            EXPECT_EQ(error.code(), 10) << c.formula;
            EXPECT_EQ(error.text(), "Division by zero") << c.formula;
        }
    }
    CompiledExpression again("y=1/x");
    // x has not been set and reads as 0, so this first evaluation divides by zero.
    EXPECT_THROW(again.evaluate(), ExpressionError);
    again.set_variable("x", 4);
    EXPECT_DOUBLE_EQ(again.evaluate(), 0.25);
}

TEST(CompiledExpression, RemainderHasADefinedResultForEveryOperand)
{
    const double int_min = INT_MIN;
    // These operands break a remainder done in int: INT_MIN % -1 overflows, and 1e20, NaN and
    // infinity do not fit an int at all. 3 % inf is expected to be NaN although std::fmod would
    // return 3. For -7 % 7 std::fmod returns -0.0, while the expected result is a positive zero.
    const struct {
        double a, b, expected;
    } cases[] = {
        {int_min, -1, 0},
        {int_min, 3, -2},
        {2147483647.0, 2, 1},
        {1e20, 7, std::fmod(1e20, 7)},
        {nan, 3, nan},
        {3, nan, nan},
        {inf, 3, nan},
        {3, inf, nan},
        {-inf, 3, nan},
        {-7, 7, 0},
    };
    for (const auto& c : cases) {
        const double got = run("y=a%b", {{"a", c.a}, {"b", c.b}});
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got)) << c.a << " % " << c.b;
        } else {
            // Exact equality is right here, because the remainder of two whole numbers carries no
            // rounding error.
            EXPECT_EQ(got, c.expected) << c.a << " % " << c.b;
            EXPECT_FALSE(std::signbit(got) && got == 0.0) << "a whole-number remainder has no negative zero";
        }
    }
}

// The compiler drops "+0", "-0", "*1" and turns "0-c*x" into "(-c)*x" only
// where no result changes, the sign of a zero included.
TEST(CompiledExpression, SimplifiesWithoutChangingTheSignOfZero)
{
    // -0.0 + 0 is 0.0, so dropping "+0" would return the wrong zero for x = -0.0, while x-0 keeps
    // -0.0 and may be shortened. In the same way 0-2*x at x = 0 is 0-0 = 0.0, but (-2)*x would be
    // -0.0. The longer formulas put such a part inside a product, power or call, where the wrong
    // sign could still reach the result. Rows with results such as -7 check that the value itself
    // survives.
    const struct {
        std::string formula;
        double x;
        double expected;
    } cases[] = {
        {"y=x+0", -0.0, 0.0},
        {"y=0+x", -0.0, 0.0},
        {"y=x-0", -0.0, -0.0},
        {"y=1*x", -0.0, -0.0},
        {"y=x*1", -0.0, -0.0},
        {"y=x/1", -0.0, -0.0},
        {"y=0-x", 0.0, 0.0},
        {"y=0-2*x", 0.0, 0.0},
        {"y=0-2*x", -0.0, 0.0},
        {"y=0-x*2", 0.0, 0.0},
        {"y=0-x/2", 0.0, 0.0},
        {"y=0-2/x", inf, 0.0},
        {"y=0-2*x+0", 0.0, 0.0},
        {"y=(0-2*x+0)*1", 0.0, 0.0},
        {"y=(0-2*x)*3", 0.0, 0.0},
        {"y=(0-2*x)*(0-1)", 0.0, -0.0},
        {"y=(0-2*x)*sin(x)", 0.0, 0.0},
        {"y=(0-2*x)*test2(x,x)", 0.0, 0.0},
        {"y=(0-2*x)*test2(x,x)*(x+0)", 0.0, 0.0},
        {"y=(x+0)^2", -0.0, 0.0},
        {"y=(x+0)^3", -0.0, 0.0},
        {"y=x^3", -0.0, -0.0},
        {"y=sin(x+0)", -0.0, 0.0},
        {"y=test2(x+0,-1)", -0.0, 0.0},
        {"y=0-2*x+0-5", 0.0, -5.0},
        {"y=0-2*x+0-5", 1.0, -7.0},
        {"y=0-2*x+5", 2.5, 0.0},
        {"y=(x+0)+(x+0)", -0.0, 0.0},
        {"y=0-(x+0)", -0.0, 0.0},
    };
    for (const auto& c : cases) {
        const double got = run(c.formula, {{"x", c.x}});
        EXPECT_EQ(got, c.expected) << c.formula << " at x=" << c.x;
        // EXPECT_EQ takes 0.0 and -0.0 as equal, so the sign bit is compared separately.
        EXPECT_EQ(std::signbit(got), std::signbit(c.expected)) << c.formula << " at x=" << c.x;
    }
    // With two variables the sign of the second zero decides whether the first one shows. For
    // (x+0)-z with x = -0.0 and z = 0.0 the right result is 0-0 = 0.0; without the "+0" it would
    // be -0.0-0.0 = -0.0.
    const struct {
        std::string formula;
        double x, z;
        double expected;
    } pairs[] = {
        {"y=(x+0)-z", -0.0, 0.0, 0.0},
        {"y=x+0-z", -0.0, 0.0, 0.0},
        {"y=z-(x+0)", 0.0, -0.0, -0.0},
        {"y=(x+0)+(z+0)", -0.0, -0.0, 0.0},
        {"y=x+0+z", -0.0, -0.0, 0.0},
        {"y=z+(x+0)", -0.0, -0.0, 0.0},
        {"y=(0-2*x)-z", 0.0, 0.0, 0.0},
        {"y=z-(0-2*x)", 0.0, -0.0, -0.0},
        {"y=(x+0-z)*3", -0.0, 0.0, 0.0},
        {"y=2*x^3+0-1*z^2+0*x+5", 0.0, 0.0, 5.0},
        {"y=2*x^3+0-1*z^2", -0.0, 0.0, 0.0},
    };
    for (const auto& c : pairs) {
        const double got = run(c.formula, {{"x", c.x}, {"z", c.z}});
        EXPECT_EQ(got, c.expected) << c.formula << " at x=" << c.x << ", z=" << c.z;
        EXPECT_EQ(std::signbit(got), std::signbit(c.expected)) << c.formula << " at x=" << c.x << ", z=" << c.z;
    }
}

// x^3 with a literal 3 is rounded once; pow may be a unit off, never more.
TEST(CompiledExpression, CubeIsPowerOfThree)
{
    // Covers both zeros, both infinities, results that overflow (1e200, and 1e103 whose cube is
    // 1e309) and results too small for a double (1e-200, 5e-324). In these cases the cube must
    // equal pow exactly, sign included.
    const double special[] = {0.0, -0.0, 1.0, -2.0, 3.0, 208069.0, inf, -inf, 1e200, -1e200, 1e-200, 5e-324, 1e103};
    for (const double x : special) {
        const double got = run("y=x^3", {{"x", x}});
        EXPECT_EQ(got, std::pow(x, 3.0)) << x;
        EXPECT_EQ(std::signbit(got), std::signbit(std::pow(x, 3.0))) << x;
    }
    EXPECT_TRUE(std::isnan(run("y=x^3", {{"x", nan}})));
    for (double x = -50.0; x < 50.0; x += 0.0371) {
        const double got = run("y=x^3", {{"x", x}});
        const double library = std::pow(x, 3.0);
        // The allowed gap is the distance from pow's result to the next double towards zero, so it
        // grows and shrinks with the size of the cube.
        EXPECT_LE(std::fabs(got - library), std::fabs(std::nextafter(library, 0.0) - library)) << x;
    }
    // Cubes that a double holds exactly, worked out by hand.
    const std::pair<double, double> exact[] = {
        {1.5, 3.375},
        {-2.5, -15.625},
        {-1.25, -1.953125},
        {0.5, 0.125},
        {12345.0, 1881365963625.0},
        {std::ldexp(1.0, -340), std::ldexp(1.0, -1020)},
        {std::ldexp(1.0, 341), std::ldexp(1.0, 1023)},
        {std::ldexp(1.0, 342), inf},
    };
    // The powers of two mark the edge of the range: the cube of 2^341 is 2^1023, the largest power
    // of two a double holds, and the cube of 2^342 is 2^1026, which must become infinity.
    for (const auto& [x, cube] : exact) {
        EXPECT_EQ(run("y=x^3", {{"x", x}}), cube) << x;
    }
}

// 170! is the largest factorial that fits a double; from 171 on the result is infinity. A loop
// that counted up to 1e300 would never end, so fact has to stop early for huge and infinite
// arguments.
TEST(CompiledExpression, FactorialEndsForHugeArguments)
{
    // Exact equality ties the result to the order of multiplication: 170! must be 169! with one
    // more factor, rounded once more.
    EXPECT_EQ(run("y=fact(170)"), run("y=fact(169)") * 170);
    EXPECT_EQ(run("y=fact(171)"), inf);
    EXPECT_EQ(run("y=fact(x)", {{"x", 1e9}}), inf);
    EXPECT_EQ(run("y=fact(x)", {{"x", 1e300}}), inf);
    EXPECT_EQ(run("y=fact(x)", {{"x", inf}}), inf);
    EXPECT_TRUE(std::isnan(run("y=fact(x)", {{"x", nan}})));
}

// Slots are numbered by where a name first stands in the text: b is 0, a is 1 and c is 2, and the
// second b adds none. A caller may look a slot up once and then set values by number.
TEST(CompiledExpression, BindsVariablesToSlotsInOrderOfFirstAppearance)
{
    CompiledExpression expression("y=b*sin(a)+b+c");
    ASSERT_TRUE(expression.ok());
    EXPECT_EQ(expression.lhs_name(), "y");
    EXPECT_EQ(expression.variables(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(expression.slot_of("c"), 2);
    EXPECT_EQ(expression.slot_of("nothing"), -1);
    expression.set_slot(expression.slot_of("b"), 2);
    expression.set_slot(expression.slot_of("c"), 5);
    // a is still 0, so this is 2*sin(0)+2+5 = 7.
    EXPECT_DOUBLE_EQ(expression.evaluate(), 7);
    expression.set_variable("a", std::asin(0.5));
    // A name the formula lacks is ignored; the next result, 2*0.5+2+5 = 8, shows that no slot was
    // touched.
    expression.set_variable("unknown", 100);
    EXPECT_DOUBLE_EQ(expression.evaluate(), 8);
    EXPECT_DOUBLE_EQ(expression.variable("b"), 2);
    EXPECT_DOUBLE_EQ(expression.slot_value(2), 5);
}

TEST(CompiledExpression, CopiesEvaluateIndependently)
{
    CompiledExpression first("y=x*2+1");
    CompiledExpression second = first;
    // Both objects get their value before either is evaluated, so shared storage would show up as
    // two equal results instead of 3 and 21.
    first.set_variable("x", 1);
    second.set_variable("x", 10);
    EXPECT_DOUBLE_EQ(first.evaluate(), 3);
    EXPECT_DOUBLE_EQ(second.evaluate(), 21);
}

// Text that never went through the checker (model files, plug-ins) compiles
// to an error, and evaluation throws that error instead of crashing.
TEST(CompiledExpression, MalformedTextCompilesToAnError)
{
    // The rows sit just past the rules they break where a limit is involved: 64 characters in one
    // name, and 100 nested parentheses. The code must be the same from error() after compiling and
    // in the exception thrown by evaluate().
    const struct {
        std::string formula;
        int code;
    } cases[] = {{"y=", 5}, {"y=x+", 5}, {"y=*x", 30}, {"y=()", 30}, {"y=2(3)", 20}, {"y=sin", 55}, {"y=(sin*(x))", 55},
        {"y=sin(x", 55}, {"y=x)", 56}, {"x+1", 70}, {"y=x=1", 65}, {"y=test2(1)", 75}, {"y=2x", 50},
        {"y=" + std::string(64, 'v'), 60}, {"y=" + std::string(100, '(') + "x" + std::string(100, ')'), 85}};
    for (const auto& c : cases) {
        CompiledExpression expression(c.formula);
        EXPECT_FALSE(expression.ok()) << c.formula;
        EXPECT_EQ(expression.error().code(), c.code) << c.formula;
        // A formula that failed to compile offers no slots, even where its text contains x.
        EXPECT_EQ(expression.slot_of("x"), -1);
        try {
            expression.evaluate();
            ADD_FAILURE() << c.formula << " evaluated";
        } catch (const ExpressionError& error) {
            EXPECT_EQ(error.code(), c.code) << c.formula;
        }
    }
}

// The compiler folds constant parts; a formula with its variables written as
// numbers must give exactly the value of the formula evaluated with them.
TEST(CompiledExpression, FoldingGivesTheValuesOfEvaluation)
{
    const std::vector<std::string> formulas = {"y=a*b+c", "y=a-b-c", "y=a^b^c", "y=a%b%c", "y=a/b/c", "y=(a+b)*(a-c)/b",
        "y=test4(a,b,c,a*b)", "y=test2(a,b)*fact(c)", "y=sin(a)*cos(b)+tan(c)", "y=a*b^2+c^1", "y=1*a+b*1-c^2",
        "y=sqrt(fabs(a-b*c))", "y=exp(a/b)-log10(c)", "y=a%c*b-(a-c)%b"};
    // 0.5 stands only for a, which is not a divisor in these formulas, so no remainder has a
    // divisor that is cut to zero and evaluation does not throw.
    const std::vector<std::vector<double>> values = {{2, 3, 4}, {7.5, 2, 3}, {0.5, 1.25, 3}, {9, 4, 2}};
    for (const std::string& formula : formulas) {
        for (const auto& v : values) {
            std::string literal = formula;
            const char names[] = {'a', 'b', 'c'};
            for (size_t i = 0; i < 3; ++i) {
                std::string number = std::to_string(v[i]);
                // The search starts at 2 to skip "y=". A replaced name becomes a number in
                // parentheses, such as (2.000000), which holds no letters and so cannot be matched
                // when the next name is replaced.
                for (size_t p = literal.find(names[i], 2); p != std::string::npos; p = literal.find(names[i], p + 1)) {
                    // only single-letter variables, not letters inside function names
                    const bool alone = (p == 0 || !std::isalpha(static_cast<unsigned char>(literal[p - 1])))
                        && (p + 1 == literal.size() || !std::isalnum(static_cast<unsigned char>(literal[p + 1])));
                    if (alone) {
                        literal.replace(p, 1, "(" + number + ")");
                        // Moves p to the closing parenthesis just inserted, so the search goes on
                        // behind the number.
                        p += number.size() + 1;
                    }
                }
            }
            CompiledExpression folded(literal);
            ASSERT_TRUE(folded.ok()) << literal;
            // No variable may be left; otherwise it would read as 0 and the comparison would test
            // something else.
            EXPECT_EQ(folded.variable_count(), 0) << literal;
            const double expected = folded.evaluate();
            // std::to_string keeps six decimals. Sending the values through the same text and back
            // gives both sides identical doubles, which the exact comparison below relies on.
            const double got = run(formula,
                {{"a", std::stod(std::to_string(v[0]))}, {"b", std::stod(std::to_string(v[1]))},
                    {"c", std::stod(std::to_string(v[2]))}});
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(got)) << formula;
            else
                EXPECT_EQ(got, expected) << formula << " vs " << literal;
        }
    }
}

TEST(CompiledExpression, FoldsConstantsIntoOneValue)
{
    CompiledExpression expression("y=2*3+sin(0)+fact(4)-test2(1,2)");
    ASSERT_TRUE(expression.ok());
    // 6 + 0 + 24 - test2(1, 2), with no variable left to bind.
    EXPECT_EQ(expression.variable_count(), 0);
    // test2 gives the larger argument, so the sum is 6+0+24-2 = 28.
    EXPECT_DOUBLE_EQ(expression.evaluate(), 28);
}

// The text the checker stores and the text as typed must compile to the same value. " y = - x * (
// - 2 )" with x = 3 gives 0-3*(0-2) = 6 either way.
TEST(CompiledExpression, AcceptsWhatTheCheckerStores)
{
    for (const std::string typed : {" y = - x * ( - 2 )", "y=test2(x,-1)+(+x)", "y=((-x))"}) {
        ExpressionChecker checker(typed);
        ASSERT_EQ(checker.check(), 0) << typed;
        CompiledExpression stored(checker.normalised_text());
        CompiledExpression raw(typed);
        ASSERT_TRUE(stored.ok());
        ASSERT_TRUE(raw.ok());
        stored.set_variable("x", 3);
        raw.set_variable("x", 3);
        EXPECT_DOUBLE_EQ(stored.evaluate(), raw.evaluate()) << typed;
    }
}

TEST(CompiledExpression, SurvivesDeepAndHugeText)
{
    // Each round opens two parentheses, the call's and a plain one, so 30 rounds nest 60 deep, and
    // the x in the middle is followed by 60 closing ones.
    std::string deep = "y=";
    for (int i = 0; i < 30; ++i)
        deep += "sin((1+";
    deep += "x";
    for (int i = 0; i < 30; ++i)
        deep += "))";
    CompiledExpression expression(deep);
    ASSERT_TRUE(expression.ok());
    expression.set_variable("x", 0.5);
    EXPECT_TRUE(std::isfinite(expression.evaluate()));

    // A long flat sum nests nothing, so its length alone must not be refused: one x plus 20000
    // more gives 20001.
    std::string long_sum = "y=x";
    for (int i = 0; i < 20000; ++i)
        long_sum += "+x";
    CompiledExpression sum(long_sum);
    ASSERT_TRUE(sum.ok());
    sum.set_variable("x", 1);
    EXPECT_DOUBLE_EQ(sum.evaluate(), 20001);

    // Both texts are unbalanced or empty inside and far too deep, yet the code is the one for
    // length: size is judged before structure.
    EXPECT_EQ(CompiledExpression("y=" + std::string(2000000, '(')).error().code(), 90);
    EXPECT_EQ(CompiledExpression("y=" + std::string(50000, '(') + std::string(50000, ')')).error().code(), 90);
}

} // namespace
} // namespace tessary
