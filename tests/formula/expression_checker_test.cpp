/*
 * Runs formula texts through ExpressionChecker and compares the code, the error text, the
 * normalised text and the variable list with fixed expectations. CheckTable handles the cases that
 * fit one row, in three groups: sound texts, plain faults and faults around function calls. The
 * separate tests look at what a checker holds after check() has run, at a checker without
 * functions, and at the limits on length, nesting and variables. Code 0 means the text was
 * accepted; the other results are meaningful only after check().
 */
#include "formula/expression_checker.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tessary {
namespace {

// These texts are compared whole, so the line breaks at both ends belong to the expected message.
const std::string end_text = "\nUnexpected end of expression!\n";
const std::string operator_text = "\nOperator expected!\n";
const std::string operand_text = "\nOperand expected!\n";
const std::string number_text = "\nVariables must begin with a letter!\n";
const std::string equals_text = "\nEqual expected - not a function!\n";

struct CheckCase {
    std::string formula;
    int code;
    std::string text; // error text; ignored when code is 0
    std::string normalised; // checked only when code is 0
};

// Cuts the name at 60 bytes so that a failing case with a very long token stays readable.
void PrintTo(const CheckCase& c, std::ostream* out)
{
    *out << c.formula.substr(0, 60);
}

class CheckTable : public testing::TestWithParam<CheckCase> { };

// check() does the work and must come first; error() and normalised_text() only hand out what it
// found. The returned code and the stored one must agree, 0 included.
TEST_P(CheckTable, GivesCodeTextAndNormalisedText)
{
    const CheckCase& c = GetParam();
    ExpressionChecker checker(c.formula);
    EXPECT_EQ(checker.check(), c.code) << c.formula;
    EXPECT_EQ(checker.error().code(), c.code);
    if (c.code == 0)
        EXPECT_EQ(checker.normalised_text(), c.normalised) << c.formula;
    else
        EXPECT_EQ(checker.error().text(), c.text) << c.formula;
}

// std::string can repeat only a single char. This repeats longer pieces, such as a two-byte Greek
// letter or "sin(".
std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// A sign at the start of the right side or after an opening parenthesis gets a 0 in front, so -x
// is stored as 0-x. Function names are case-sensitive, which makes SIN a plain variable. Zero
// divisors in parentheses, and 0.5 after %, pass here and fail only on evaluation. A token may
// have 63 characters.
INSTANTIATE_TEST_SUITE_P(Sound, CheckTable,
    testing::Values(CheckCase{"y = 2 * x", 0, "", "y=2*x"}, CheckCase{"y\t=\tx", 0, "", "y=x"},
        CheckCase{"y=-x", 0, "", "y=0-x"}, CheckCase{"y=+x", 0, "", "y=0+x"}, CheckCase{"y=(-x)*2", 0, "", "y=(0-x)*2"},
        CheckCase{"y=((-x))", 0, "", "y=((0-x))"}, CheckCase{"y=sin(-x)", 0, "", "y=sin(0-x)"},
        // Only the top-level text is stored normalised; arguments are normalised when read.
        CheckCase{"y=test2(x,-1)", 0, "", "y=test2(x,-1)"}, CheckCase{"=x", 0, "", "=x"},
        CheckCase{"y=x/(0)", 0, "", "y=x/(0)"}, CheckCase{"y=x%0.5", 0, "", "y=x%0.5"},
        CheckCase{"y=SIN", 0, "", "y=SIN"}, CheckCase{"y=a,b", 0, "", "y=a,b"}, CheckCase{"y=.5", 0, "", "y=.5"},
        CheckCase{"y=1.2.3", 0, "", "y=1.2.3"}, CheckCase{"y=2^3^2", 0, "", "y=2^3^2"},
        CheckCase{"y=fact(4)+test4(1,2,3,4)+test3(1,2,3)", 0, "", "y=fact(4)+test4(1,2,3,4)+test3(1,2,3)"},
        CheckCase{"y=sin(cos(x))", 0, "", "y=sin(cos(x))"}, CheckCase{"y=x/1", 0, "", "y=x/1"},
        CheckCase{"y=" + std::string(63, 'v'), 0, "", "y=" + std::string(63, 'v')},
        // 63 Greek letters are 126 bytes: the limit counts characters.
        CheckCase{"y=" + repeat("α", 63), 0, "", "y=" + repeat("α", 63)},
        CheckCase{"y=" + std::string(63, '7'), 0, "", "y=" + std::string(63, '7')},
        CheckCase{"y=\xff\xfe+1", 0, "", "y=\xff\xfe+1"}));

// A written zero straight after / or % is refused in any spelling: 0, 0.0 or 00. Parentheses are
// matched in order and not just counted, so )y=(x gives 56 although it has one of each. There is
// no exponent form: 1e5 is a number followed by a letter, like 2x.
INSTANTIATE_TEST_SUITE_P(Faulty, CheckTable,
    testing::Values(CheckCase{"y=", 5, end_text, ""}, CheckCase{"y=x+", 5, end_text, ""},
        CheckCase{"y=x/0", 10, "DIV_BY_ZERO", ""}, CheckCase{"y=x%0", 10, "DIV_BY_ZERO", ""},
        CheckCase{"y=x/0.0", 10, "DIV_BY_ZERO", ""}, CheckCase{"y=x/00", 10, "DIV_BY_ZERO", ""},
        CheckCase{"y=2(3)", 20, operator_text, ""}, CheckCase{"y=(x)2", 20, operator_text, ""},
        CheckCase{"y=x(1)", 20, operator_text, ""}, CheckCase{"y=SIN(x)", 20, operator_text, ""},
        CheckCase{"y=(x)sin(x)", 20, operator_text, ""}, CheckCase{"y=*x", 30, operand_text, ""},
        CheckCase{"y=()", 30, operand_text, ""}, CheckCase{"y=x++", 30, operand_text, ""},
        CheckCase{"y=(+-x)", 30, operand_text, ""}, CheckCase{"y=2x", 50, number_text, ""},
        CheckCase{"y=1e5", 50, number_text, ""}, CheckCase{"y=1,5", 50, number_text, ""},
        CheckCase{"y=sin(x", 55, "", ""}, CheckCase{"y=((x)", 55, "", ""}, CheckCase{"y=x)", 56, "", ""},
        CheckCase{")y=(x", 56, "", ""}, CheckCase{"y=" + std::string(64, 'v'), 60, "TOO_BIG_TOKEN", ""},
        CheckCase{"y=" + repeat("α", 64), 60, "TOO_BIG_TOKEN", ""},
        CheckCase{"y=" + std::string(64, '7'), 60, "TOO_BIG_TOKEN", ""},
        CheckCase{"y=" + std::string(300, '\x80'), 60, "TOO_BIG_TOKEN", ""}, CheckCase{"y=x=1", 65, "", ""},
        CheckCase{"x+1", 70, equals_text, ""}, CheckCase{"", 70, equals_text, ""}));

// Faults inside a call carry the function's name as their text.
INSTANTIATE_TEST_SUITE_P(Calls, CheckTable,
    testing::Values(CheckCase{"y=test2(1)", 75, "test2", ""}, CheckCase{"y=test2(1,2,3)", 80, "test2", ""},
        CheckCase{"y=sin(1,2)", 80, "sin", ""}, CheckCase{"y=sin(2x)", 50, "sin", ""},
        CheckCase{"y=sin()", 5, "sin", ""}, CheckCase{"y=test2(,1)", 5, "test2", ""},
        CheckCase{"y=test2(x,-1)*test4(1,2,(3),sin(4))", 0, "", "y=test2(x,-1)*test4(1,2,(3),sin(4))"},
        CheckCase{"y=sin(x/0)", 10, "sin", ""}, CheckCase{"y=sin(test2(1))", 75, "sin", ""},
        CheckCase{"y=test2(1,(2,3))", 50, "test2", ""},
        // A function name must be followed by its own parenthesis.
        CheckCase{"y=sin", 55, "sin", ""}, CheckCase{"y=sin+1", 55, "sin", ""}, CheckCase{"y=(sin*(x))", 55, "sin", ""},
        CheckCase{"y=2*sin", 55, "sin", ""}));

TEST(ExpressionChecker, ListsVariablesInOrderOfFirstAppearance)
{
    // Repeated names are listed once and function names not at all. Names inside call arguments
    // take their place in reading order, so test4(d,c,b,a) lists d first. Greek names work like
    // Latin ones.
    const struct {
        std::string formula;
        std::vector<std::string> names;
    } cases[] = {
        {"y=a+b+a", {"a", "b"}},
        {"y=sin(t)+u", {"t", "u"}},
        {"y=test4(d,c,b,a)+a", {"d", "c", "b", "a"}},
        {"y=2*3", {}},
        {"Ε=ταχύτητα*χρόνος", {"ταχύτητα", "χρόνος"}},
        {"y=y0+(x-x)", {"y0", "x"}},
    };
    for (const auto& c : cases) {
        ExpressionChecker checker(c.formula);
        ASSERT_EQ(checker.check(), 0) << c.formula;
        EXPECT_EQ(checker.variables().names(), c.names) << c.formula;
    }
}

TEST(ExpressionChecker, KeepsTheNameLeftOfTheEquals)
{
    // Blanks are removed everywhere, even within a name, so "out put" becomes "output".
    ExpressionChecker checker(" out put = x ");
    ASSERT_EQ(checker.check(), 0);
    EXPECT_EQ(checker.lhs_name(), "output");
}

// With a null table sin is a name like x. Then sin(x) is a variable followed by a parenthesis and
// gets code 20, just like x(1).
TEST(ExpressionChecker, WithoutFunctionTableEveryNameIsAVariable)
{
    ExpressionChecker plain("y=sin*x", nullptr);
    EXPECT_EQ(plain.check(), 0);
    EXPECT_EQ(plain.variables().names(), (std::vector<std::string>{"sin", "x"}));
    ExpressionChecker call("y=sin(x)", nullptr);
    EXPECT_EQ(call.check(), 20);
}

// A second check() starts from a clean state: it must accept the text again and still count two
// variables.
TEST(ExpressionChecker, CanBeRunTwice)
{
    ExpressionChecker checker("y=a+b");
    ASSERT_EQ(checker.check(), 0);
    ASSERT_EQ(checker.check(), 0);
    EXPECT_EQ(checker.variables().count(), 2);
}

// Hostile text from model files and plug-ins: bounded, never a crash.
TEST(ExpressionChecker, BoundsNestingLengthAndVariables)
{
    // Up to 64 levels may be open at once, and calls and plain parentheses share that count: 32
    // times "sin((" passes and 33 times fails. Length is judged first, so 50000 pairs give 90
    // while 20000 pairs give 85. Three million blanks pass, so blanks do not count towards the
    // length.
    const struct {
        std::string formula;
        int code;
    } cases[] = {
        {"y=" + std::string(64, '(') + "x" + std::string(64, ')'), 0},
        {"y=" + std::string(65, '(') + "x" + std::string(65, ')'), 85},
        {"y=" + std::string(50000, '(') + "x" + std::string(50000, ')'), 90},
        {"y=" + std::string(20000, '(') + "x" + std::string(20000, ')'), 85},
        {"y=" + repeat("sin(", 64) + "x" + std::string(64, ')'), 0},
        {"y=" + repeat("sin(", 65) + "x" + std::string(65, ')'), 85},
        {"y=" + repeat("sin((", 32) + "x" + std::string(64, ')'), 0},
        {"y=" + repeat("sin((", 33) + "x" + std::string(66, ')'), 85},
        {"y=" + repeat("sin(", 10000) + "x" + std::string(10000, ')'), 85},
        {"y=" + repeat("x+", 400000) + "x", 90},
        {"y=" + repeat(" ", 3000000) + "x", 0},
    };
    for (const auto& c : cases) {
        ExpressionChecker checker(c.formula);
        // Only the first 80 bytes go into the message, since some of these texts are megabytes
        // long.
        EXPECT_EQ(checker.check(), c.code) << c.formula.substr(0, 80);
    }

    // Builds v0 to v127, exactly 128 different names, which is the limit; v128 would be the 129th
    // and gives code 95.
    std::string many = "y=v0";
    for (int i = 1; i < 128; ++i)
        many += "+v" + std::to_string(i);
    ExpressionChecker at_limit(many);
    EXPECT_EQ(at_limit.check(), 0);
    EXPECT_EQ(at_limit.variables().count(), 128);
    ExpressionChecker beyond(many + "+v128");
    EXPECT_EQ(beyond.check(), 95);
}

} // namespace
} // namespace tessary
